/*
 * Records bus messages of three kinds in one common entry shape, then replays them through
 * KTMessenger frame by frame. The adding calls only store, and return the script so that they can
 * be chained. Nothing is sent until Play, which builds the message class that fits the entry's
 * category and leaves the entries in place for another run.
 */
#include "tools/MessageScript.h"

#include <algorithm>

#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"

namespace fixtures {

MessageScript& MessageScript::Game(uint32_t frame, GameCommand code, int32_t value)
{
    m_entries.push_back(
        {frame, MessageCategory::GameCommand, static_cast<int32_t>(code), value, {}, nullptr, nullptr});
    return *this;
}

MessageScript& MessageScript::Pointer(uint32_t frame, PointerCode code, int32_t value, const QFGeoPoint2D& at)
{
    m_entries.push_back(
        {frame, MessageCategory::Pointer, static_cast<int32_t>(code), value, at, nullptr, nullptr});
    return *this;
}

// The two pointers are stored as they are, so an object that a handler will use must still exist
// when Play runs.
MessageScript& MessageScript::Element(uint32_t frame, ElementCommand code, KTElement* element, int32_t value,
                                      void* second)
{
    m_entries.push_back(
        {frame, MessageCategory::ElementCommand, static_cast<int32_t>(code), value, {}, element, second});
    return *this;
}

uint32_t MessageScript::FrameCount() const
{
    // Entries may be added in any frame order, hence the maximum: messages in frames 4 and 2 give
    // 5, and an empty script gives 0.
    uint32_t count = 0;
    for (const Entry& entry : m_entries) count = std::max(count, entry.frame + 1);
    return count;
}

void MessageScript::Play(const std::function<void(uint32_t frame)>& endOfFrame) const
{
    const uint32_t frames = FrameCount();
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // Going through the whole list for each frame keeps the order of adding within a frame
        // without a sort.
        for (const Entry& entry : m_entries) {
            if (entry.frame != frame) continue;
            KTMessenger* bus = KTMessenger::GetInstance();
            switch (entry.category) {
                case MessageCategory::GameCommand: {
                    KTMessageCode message(static_cast<GameCommand>(entry.code), entry.value);
                    bus->Dispatch(message);
                    break;
                }
                case MessageCategory::Pointer: {
                    KTMessagePoint message(static_cast<PointerCode>(entry.code), entry.at, entry.value);
                    bus->Dispatch(message);
                    break;
                }
                // Only entries added by Element get here.
                default: {
                    KTMessageData message(static_cast<ElementCommand>(entry.code), entry.element, entry.value,
                                          entry.second);
                    bus->Dispatch(message);
                    break;
                }
            }
        }
        // Calling an empty std::function would throw, so the callback is optional only through
        // this test.
        if (endOfFrame) endOfFrame(frame);
    }
}

}  // namespace fixtures

#pragma once
// Messages of the bus by frame, for tests that drive the world as the game would: each frame's
// messages are dispatched in the order they were added, then the frame's end runs (a world
// step, the view's end of frame, ...). Frames without messages still end.

#include <cstdint>
#include <functional>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTCodes.h"

class KTElement;

namespace fixtures {

class MessageScript {
public:
    MessageScript& Game(uint32_t frame, GameCommand code, int32_t value = 0);
    MessageScript& Pointer(uint32_t frame, PointerCode code, int32_t value = 0, const QFGeoPoint2D& at = {});
    MessageScript& Element(uint32_t frame, ElementCommand code, KTElement* element, int32_t value = 0,
                           void* second = nullptr);
    // Frames 0 to the last one holding a message.
    uint32_t FrameCount() const;
    // Every frame's messages through the bus, then endOfFrame with the frame's number.
    void Play(const std::function<void(uint32_t frame)>& endOfFrame = {}) const;

private:
    struct Entry {
        uint32_t frame;
        MessageCategory category;
        int32_t code;
        int32_t value;
        QFGeoPoint2D at;
        KTElement* element;
        void* second;
    };
    std::vector<Entry> m_entries;
};

}  // namespace fixtures

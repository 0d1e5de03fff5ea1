/*
 * Turns the two drag values of a drop into live elements of the running world and hands the drop
 * to that world. AcceptDrop and Drop both go through Resolve; RejectDrop needs the world alone.
 */
#include "game/ui/KTWorldDropTarget.h"

#include "game/ui/KTDragValue.h"
#include "game/world/KTEngine.h"

namespace {

// True only with all three pointers set, so one test covers every reason to refuse.
struct Resolved {
    KTEngine* world = nullptr;
    KTWorldElement* object = nullptr;
    KTWorldElement* carrier = nullptr;
    explicit operator bool() const { return world && object && carrier; }
};

Resolved Resolve(uint64_t object, uint64_t payload)
{
    Resolved r;
    r.world = KTEngine::Current();
    if (!r.world || object == 0) return r;
    r.object = r.world->FindById(KTDragValue::ToElement(object));
    r.carrier = r.world->FindById(KTDragValue::ToElement(payload));
    return r;
}

}  // namespace

bool KTWorldDropTarget::AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                                   const QFGeoVector2D&, uint16_t& cursor)
{
    const Resolved r = Resolve(object, payload);
    if (!r) return false;
    // The world's -1 narrows to 65535 in the cast below. The cursor is written on a refusal by the
    // world too, but left untouched when resolving fails.
    int32_t worldCursor = -1;
    const bool accepted = r.world->AcceptDrop(position, *r.object, *r.carrier, worldCursor);
    cursor = static_cast<uint16_t>(worldCursor);
    return accepted;
}

void KTWorldDropTarget::Drop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                             const QFGeoVector2D&)
{
    if (const Resolved r = Resolve(object, payload)) r.world->Drop(position, *r.object, *r.carrier);
}

void KTWorldDropTarget::RejectDrop(const QFGeoPoint2D&, uint64_t, uint64_t, const QFGeoVector2D&)
{
    if (KTEngine* world = KTEngine::Current()) world->RejectDrop();
}

#pragma once
// The mission world as a drop target: a dragged object (with the character that carries it as
// the payload, both KTDragValue) dropped on the play ground is handed, thrown or carried there
// by the running world (KTEngine::AcceptDrop, Drop, RejectDrop). The two values are resolved
// for each call; without a world, without an object or when either element is gone, it refuses.

#include "game/ui/KTDropTarget.h"

class KTWorldDropTarget final : public KTDropTarget {
public:
    // The world's cursor id is passed on as it is: its -1 becomes CursorId::NoPending.
    bool AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                    const QFGeoVector2D& grabOffset, uint16_t& cursor) override;
    void Drop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
              const QFGeoVector2D& grabOffset) override;
    void RejectDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                    const QFGeoVector2D& grabOffset) override;
};

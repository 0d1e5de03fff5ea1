#pragma once
// A place that can take what the player drags: the interface's portraits, inventory strips,
// stock items and level controls, the card pages and the mission world. The drag-and-drop
// manager asks its targets in registration order; each registers itself (AddDropTarget) when
// made and unregisters when it goes.
//
// The dragged object and the payload are 64-bit values the source chose, 0 for none; a target
// reads them as its own kind of value (a world element travels as KTDragValue), and nobody
// keeps them beyond the call.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"

class KTDropTarget {
public:
    KTDropTarget() = default;
    virtual ~KTDropTarget() = default;
    KTDropTarget(const KTDropTarget&) = delete;
    KTDropTarget& operator=(const KTDropTarget&) = delete;

    // Whether the target takes the payload at the pointer position (screen pixels). It may write
    // the mouse cursor to show over it into cursor; CursorId::NoPending (as the manager presets
    // it) asks for none.
    virtual bool AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                            const QFGeoVector2D& grabOffset, uint16_t& cursor) = 0;
    // The target takes the payload; KTDragDropManager::GetDragSource names where it came from.
    virtual void Drop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                      const QFGeoVector2D& grabOffset) = 0;
    // The target refused the drop, which a target asked after it took.
    virtual void RejectDrop(const QFGeoPoint2D& /*position*/, uint64_t /*object*/, uint64_t /*payload*/,
                            const QFGeoVector2D& /*grabOffset*/)
    {
    }
    // Two operations every target leaves empty and the manager never calls.
    virtual void ReservedFirst() {}
    virtual void ReservedSecond() {}
};

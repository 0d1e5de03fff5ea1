#pragma once
// What the world's message handling hands over to the pointer, selection and order handling:
// the pointer's map point, hover and cursor, the click and hold handlers, the selection and the
// orders given to it. Elements are named by id (-1: none, or everybody where said).

#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"

class KTEngine;

class KTWorldOrders {
public:
    virtual ~KTWorldOrders() = default;
    // The pointer's map point and the area hovered, computed again for the pointer's position.
    virtual void UpdatePointer() = 0;
    virtual void UpdatePointerCursor() = 0;
    virtual void OnLeftClick() = 0;
    virtual void OnLeftDoubleClick() = 0;
    virtual void OnLeftHeld() = 0;
    virtual void OnRightClick() = 0;
    virtual void OnRightHeld() = 0;
    // The bus was reset: the drag, box, blocked and ignore-next-click states cleared.
    virtual void ResetPointerState() = 0;
    // A drag of the interface begins: the world's pointer is blocked and ignores the next click.
    virtual void BlockPointerForDrag() = 0;

    // The character selected alone or added, with its acknowledgement voice when asked.
    virtual void Select(int32_t id, bool adding, bool voice) = 0;
    // -1: everybody.
    virtual void Deselect(int32_t id) = 0;
    virtual void AlignSelectionWeapons() = 0;
    // The object (an element id) of the character's inventory strip used; forced for a gun's
    // double click.
    virtual void UseInventoryObject(int32_t pcId, int32_t objectId, bool forced) = 0;
    // Every selected character puts its held object away.
    virtual void PutAwayHeldObjects() = 0;
    virtual void ApplyPostureCommand(bool standing, bool targeting) = 0;
    virtual void MoveSelectionKeepingShape(const QFGeoPoint2D& point) = 0;
    // The character uses the object on the target.
    virtual void OrderUseObject(int32_t pcId, int32_t targetId, int32_t objectId) = 0;
};

// The world's own: the pointer, cursors, selection and orders of KTEnginePointer.cpp and
// KTEngineSelection.cpp.
class KTEngineOrders final : public KTWorldOrders {
public:
    explicit KTEngineOrders(KTEngine& world) : m_world(world) {}
    void UpdatePointer() override;
    void UpdatePointerCursor() override;
    void OnLeftClick() override;
    void OnLeftDoubleClick() override;
    void OnLeftHeld() override;
    void OnRightClick() override;
    void OnRightHeld() override;
    void ResetPointerState() override;
    void BlockPointerForDrag() override;
    void Select(int32_t id, bool adding, bool voice) override;
    void Deselect(int32_t id) override;
    void AlignSelectionWeapons() override;
    void UseInventoryObject(int32_t pcId, int32_t objectId, bool forced) override;
    void PutAwayHeldObjects() override;
    void ApplyPostureCommand(bool standing, bool targeting) override;
    void MoveSelectionKeepingShape(const QFGeoPoint2D& point) override;
    void OrderUseObject(int32_t pcId, int32_t targetId, int32_t objectId) override;

private:
    KTEngine& m_world;
};

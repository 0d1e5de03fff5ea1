#pragma once
// A character's card on the card pages: the attributes card over the drag layer, carrying the
// card's character (the owner made for the character record). On mission preparation and in the
// speakeasy the card is clicked or dragged with its character, a locked card (its character in a
// team slot) only clicked. In the sportsclub (card mode 1) the card takes the training pools'
// upgrades as pending levels on the row of their skill and gives them back: dragged off, or by a
// double click, which tells the page through game command WidgetValue with the upgrade's skill
// number.
//
// All cards share one table: the card mode and, for rows 0 to 4, the pool objects (by element
// id, found through the menu objects' registry; a pool that went names none). Main thread only.

#include <cstdint>

#include "game/ui/KTMenuDragItem.h"
#include "game/ui/KTUIRendererAttributes.h"

class KTWidgetUpgradePanel : public KTMenuDragItem<KTUIRendererAttributes> {
    using Drag = KTMenuDragItem<KTUIRendererAttributes>;
    using Focus = KTMenuFocusControl<KTUIRendererAttributes>;

public:
    // The card pages' resource of the card's first face.
    static constexpr int32_t kCardPicture = 199;
    static constexpr int32_t kSportsclubMode = 1;

    KTWidgetUpgradePanel() = default;
    // The upgrade is forgotten, never deleted: it is a pool's.
    ~KTWidgetUpgradePanel() override;

    // The shared table.
    static void SetCardMode(int32_t mode);
    static int32_t GetCardMode();
    // Row 0 to 4; null clears the entry.
    static void SetUpgradeObject(int32_t row, const KTElementObject* object);
    // Null while the entry names no live object.
    static KTElementObject* GetUpgradeObject(int32_t row);
    // Subtypes 36 to 40 train rows 0 to 4; anything else gives 5, no row.
    static int32_t GetSkillRow(int32_t skillNumber);

    void Update() override { m_renderer.SetState(GetState()); }
    QFDrawStatus CompareDrawn(int32_t state) override;
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
    // Pressed over the card.
    QFUIMessage* HandlePressed(const QFPointerEvent& event) override;
    void StartDrag() override;

    bool AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                    const QFGeoVector2D& grabOffset, uint16_t& cursor) override;
    void Drop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
              const QFGeoVector2D& grabOffset) override;
    void RejectDrop(const QFGeoPoint2D&, uint64_t, uint64_t, const QFGeoVector2D&) override {}

    // The element id of the upgrade being moved, -1 for none.
    int32_t UpgradeId() const { return m_upgrade; }

private:
    // The row of the pending slot under the screen point, 5 for none.
    int32_t PendingRowUnder(const QFGeoPoint2D& position);
    // The row an object trains, 5 for none (no object, no profile, not an upgrade's number).
    static int32_t RowOf(const KTElementObject* object);

    int32_t m_upgrade = -1;
};

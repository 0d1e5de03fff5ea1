/*
 * Lets skill upgrades be dragged onto and off a character's card as pending levels. All cards
 * share one static table with the mode and the element ids of the pool objects, one per row. In
 * sportsclub mode a press on a pending level stores its pool object's id in m_upgrade, StartDrag
 * takes the level off the card and drags that id, and Drop adds a level on the receiving card. A
 * double click takes a level off without a drag.
 */
#include "game/ui/KTWidgetUpgradePanel.h"

#include <array>

#include "QFLibNG/QFUIPointer.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementObject.h"

namespace {

constexpr int32_t kNoRow = KTUIRendererAttributes::kNoRow;
constexpr int32_t kFirstSkillNumber = int32_t(KTObjectSubtype::UpgradeShooting);

// What every card reads: the mode and the pool objects of rows 0 to 4 by element id.
struct CardTable {
    int32_t mode = 0;
    std::array<int32_t, KTUIRendererAttributes::kRows> objects{-1, -1, -1, -1, -1};
};

CardTable& Table()
{
    static CardTable table;
    return table;
}

void PostWidgetValue(int32_t skillNumber)
{
    KTMessageCode message(GameCommand::WidgetValue, skillNumber);
    KTMessenger::GetInstance()->Dispatch(message);
}

}  // namespace

KTWidgetUpgradePanel::~KTWidgetUpgradePanel() { m_upgrade = -1; }

void KTWidgetUpgradePanel::SetCardMode(int32_t mode) { Table().mode = mode; }

int32_t KTWidgetUpgradePanel::GetCardMode() { return Table().mode; }

void KTWidgetUpgradePanel::SetUpgradeObject(int32_t row, const KTElementObject* object)
{
    if (row < 0 || row >= KTUIRendererAttributes::kRows) return;
    // Only the id is kept, so GetUpgradeObject looks the object up afresh on each call and its
    // callers must handle null.
    Table().objects[size_t(row)] = KTMenuDragSupport::ElementIdOf(object);
}

KTElementObject* KTWidgetUpgradePanel::GetUpgradeObject(int32_t row)
{
    if (row < 0 || row >= KTUIRendererAttributes::kRows) return nullptr;
    return KTMenuObjects::Find(KTDragValue::FromElement(Table().objects[size_t(row)]));
}

int32_t KTWidgetUpgradePanel::GetSkillRow(int32_t skillNumber)
{
    // Rows follow the subtype numbers from UpgradeShooting: that one gives row 0, the third after
    // it row 3, and one below it -1, which becomes kNoRow.
    const int32_t row = skillNumber - kFirstSkillNumber;
    return row >= 0 && row < KTUIRendererAttributes::kRows ? row : kNoRow;
}

int32_t KTWidgetUpgradePanel::RowOf(const KTElementObject* object)
{
    if (!object || !object->profile) return kNoRow;
    return GetSkillRow(int32_t(object->profile->subtype));
}

int32_t KTWidgetUpgradePanel::PendingRowUnder(const QFGeoPoint2D& position)
{
    // The renderer takes points relative to the card's corner: with the box starting at x 100, a
    // pointer at 130 is passed as 30.
    return m_renderer.FindPendingRowAt(QFGeoPoint2D(position.x - m_box.min.x, position.y - m_box.min.y));
}

QFDrawStatus KTWidgetUpgradePanel::CompareDrawn(int32_t state)
{
    // Here 0 stands for nothing to show and -1 forces a clear before drawing. Otherwise the wanted
    // surface is compared with the one drawn for this frame number, and a card that becomes hidden
    // is cleared once its drawn value differs from 0.
    const int32_t wanted = state == QFUIRenderer::NoState ? 0 : m_renderer.GetDrawnStateSurface(state);
    if (wanted == -1) return QFDrawStatus::ClearAndDraw;
    if (wanted == m_renderer.Drawn(m_renderer.FrameNumber())) return QFDrawStatus::UpToDate;
    return wanted != 0 ? QFDrawStatus::Draw : QFDrawStatus::Clear;
}

QFUIMessage* KTWidgetUpgradePanel::HandlePointer(const QFPointerEvent& event)
{
    if (GetCardMode() == kSportsclubMode && IsVisible() && (event.edges & QFUIPointer::LeftDoubleClick)) {
        const int32_t row = PendingRowUnder(event.position);
        if (row != kNoRow) {
            // A pool that went leaves the level where it is.
            const KTElementObject* upgrade = GetUpgradeObject(row);
            if (upgrade && upgrade->profile) {
                const int32_t number = int32_t(upgrade->profile->subtype);
                m_renderer.RemovePendingLevel(GetSkillRow(number));
                PostWidgetValue(number);
            }
            // Forgets the object an earlier press picked, since its level may just have been
            // removed. The event still goes on to the drag handling below.
            m_upgrade = -1;
        }
    }
    return Drag::HandlePointer(event);
}

QFUIMessage* KTWidgetUpgradePanel::HandlePressed(const QFPointerEvent& event)
{
    if (GetCardMode() != kSportsclubMode) {
        if (m_renderer.IsLocked()) return Focus::HandlePressed(event);
        return Drag::HandlePressed(event);
    }
    // The pick is made only while no drag runs and no press is being tracked, so a further press
    // cannot replace the id that StartDrag will use.
    if (IsVisible() && !KTDragDropManager::GetInstance()->IsDragging() && !m_tracking) {
        const int32_t row = PendingRowUnder(event.position);
        const KTElementObject* upgrade = row == kNoRow ? nullptr : GetUpgradeObject(row);
        // A press beside the pending levels, or on one whose pool object is gone, only goes to the
        // focus handling and picks nothing to drag.
        if (!upgrade) return Focus::HandlePressed(event);
        m_upgrade = upgrade->Id();
    }
    return Drag::HandlePressed(event);
}

void KTWidgetUpgradePanel::StartDrag()
{
    const bool sportsclub = GetCardMode() == kSportsclubMode;
    if (sportsclub) {
        const int32_t row = RowOf(KTMenuObjects::Find(KTDragValue::FromElement(m_upgrade)));
        // The level leaves the card as the drag begins, so dropping it back on the same card adds
        // it again and leaves the total unchanged.
        if (row != kNoRow) m_renderer.RemovePendingLevel(row);
    }
    // Outside sportsclub mode the object value is 0, which AcceptDrop refuses, and the drag
    // carries just the owner's id as payload.
    KTDragDropManager::GetInstance()->BeginDrag(
        this, sportsclub ? KTDragValue::FromElement(m_upgrade) : 0,
        KTDragValue::FromElement(KTMenuDragSupport::ElementIdOf(Owner())),
        KTMenuDragSupport::HalfSize(m_dragPicture), m_dragPicture);
}

bool KTWidgetUpgradePanel::AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t,
                                      const QFGeoVector2D&, uint16_t&)
{
    if (!IsVisible() || object == 0) return false;
    const KTElementObject* dropped = KTMenuObjects::Find(object);
    if (!dropped || !dropped->profile || dropped->profile->type != KTObjectType::Upgrade) return false;
    return m_renderer.IsRowOpen(RowOf(dropped)) && !m_renderer.IsLocked() && m_box.ContainsHalfOpen(position);
}

void KTWidgetUpgradePanel::Drop(const QFGeoPoint2D&, uint64_t object, uint64_t, const QFGeoVector2D&)
{
    // Only the row is checked again here; visibility, lock and open row are tested in AcceptDrop,
    // which has to come first.
    const int32_t row = RowOf(KTMenuObjects::Find(object));
    if (row != kNoRow) m_renderer.AddPendingLevel(row);
}

/*
 * Keeps the level as the index of the widget's renderer and ties it to dragging: a drag takes one
 * level off, and a drop only sends a message, leaving the level as it is.
 */
#include "game/ui/KTWidgetLevel.h"

#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementObject.h"

KTWidgetLevel::~KTWidgetLevel() = default;

void KTWidgetLevel::SetLevel(uint32_t level)
{
    m_renderer.SetIndex(level);
    SetVisible(level != 0);
}

void KTWidgetLevel::Increase() { m_renderer.SetIndex(m_renderer.Index() + 1); }

bool KTWidgetLevel::Decrease()
{
    if (m_renderer.Index() == 0) return false;
    m_renderer.SetIndex(m_renderer.Index() - 1);
    return true;
}

void KTWidgetLevel::StartDrag()
{
    if (Decrease()) KTMenuDragItem::StartDrag();
}

bool KTWidgetLevel::AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                               const QFGeoVector2D&, uint16_t&)
{
    if (object == 0) return false;
    // Payload 0 names no character, so such an object is taken back only from a drag this widget
    // began.
    if (payload == 0 && KTDragDropManager::GetInstance()->GetDragSource() != this) return false;
    return m_box.ContainsHalfOpen(position);
}

void KTWidgetLevel::Drop(const QFGeoPoint2D&, uint64_t object, uint64_t, const QFGeoVector2D&)
{
    const KTElementObject* dropped = KTMenuObjects::Find(object);
    // An object that is not found or has no profile sends nothing.
    if (!dropped || !dropped->profile) return;
    KTMessageCode message(GameCommand::WidgetValue, static_cast<int32_t>(dropped->profile->subtype));
    KTMessenger::GetInstance()->Dispatch(message);
}

/*
 * Keeps the stock count in the renderer and the objects handed out in m_dragged. StartDrag moves a
 * fresh object into that list and takes one off the count, and Drop reverses both. A target that
 * keeps the object calls TakeDragged instead, which leaves the count reduced.
 */
#include "game/ui/KTWidgetStockItem.h"

#include <algorithm>
#include <utility>

#include "game/app/KTToolbox.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementObject.h"

KTWidgetStockItem::~KTWidgetStockItem() = default;

bool KTWidgetStockItem::Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id,
                               int32_t resource, const KTObjectProfile* profile, KTStateHuman* state,
                               int32_t dragPicture)
{
    const bool made = KTMenuDragItem::Create(name, box, id, resource, profile, state,
                                             profile ? dragPicture : NoDragPicture);
    if (!profile) SetVisible(false);
    return made;
}

void KTWidgetStockItem::AddCount(int32_t delta)
{
    uint32_t& count = m_renderer.Count();
    // Adding -1 as unsigned wraps modulo 2^32, so a count of 5 becomes 4. Counts from kUnlimited
    // up skip the sum.
    if (count < kUnlimited) count += static_cast<uint32_t>(delta);
    if (IsVisible()) {
        if (count == 0) {
            SetTooltipText(GetMenuText(kOutOfStockTip));
            SetVisible(false);
        }
    } else if (count != 0 && m_template) {
        // An item with nothing to hand out stays hidden.
        SetTooltipText(std::u16string());
        SetVisible(true);
    }
}

KTMenuObject KTWidgetStockItem::CreateObject() const
{
    if (!m_template || !m_template->profile) return nullptr;
    KTMenuObject object = KTMenuObjects::Make(m_template->profile);
    object->count = m_template->profile->amount;
    return object;
}

void KTWidgetStockItem::StartDrag()
{
    KTMenuObject fresh = CreateObject();
    if (!fresh) return;
    // The base class drags whatever m_template holds, so the fresh object stands in for that call.
    // The second swap restores the template and leaves the dragged object in fresh, ready for the
    // list.
    std::swap(m_template, fresh);
    KTMenuDragItem::StartDrag();
    std::swap(m_template, fresh);
    m_dragged.push_back(std::move(fresh));
    // Taking the last one brings the count to 0 and hides the item; a returned drop makes it 1 and
    // shows it again.
    AddCount(-1);
}

void KTWidgetStockItem::Drop(const QFGeoPoint2D&, uint64_t object, uint64_t, const QFGeoVector2D&)
{
    if (object == 0) return;
    AddCount(1);
    // The object is destroyed; one that is not ours was never ours to keep.
    TakeDragged(object);
}

KTMenuObject KTWidgetStockItem::TakeDragged(uint64_t object)
{
    const int32_t id = KTDragValue::ToElement(object);
    const auto found = std::find_if(m_dragged.begin(), m_dragged.end(),
                                    [id](const KTMenuObject& dragged) { return dragged->Id() == id; });
    if (found == m_dragged.end()) return nullptr;
    KTMenuObject taken = std::move(*found);
    m_dragged.erase(found);
    return taken;
}

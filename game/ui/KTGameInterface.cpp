/*
 * Forwards the game's calls to the interface root, which InitializeInterface builds and
 * DestroyInterface removes. Without a root these calls do nothing or give a neutral answer, so
 * callers need not ask first. Characters and objects reach the interface as element ids; calls
 * about one character find its portrait through PortraitOf and, for items, go on to the portrait's
 * inventory strip. The drag calls go to the drag-and-drop manager's single instance instead and do
 * not depend on the root.
 */
#include "game/ui/KTGameInterface.h"

#include "QFLibNG/QFFile.h"

#include "game/elements/KTElement.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTMovieEffect.h"
#include "game/ui/KTWidgetInventory.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/world/KTEngine.h"

KTGameInterface::KTGameInterface() = default;

KTGameInterface::~KTGameInterface() { DestroyInterface(); }

void KTGameInterface::InitializeInterface(const std::string& layout, const std::string& portraitBinding)
{
    // The old root goes before the new one is made. The tooltip font goes with it, so SetTooltips
    // has to be called again after each initialization.
    DestroyInterface();
    m_root = std::make_unique<KTUserInterface>();
    m_root->Initialize(layout.c_str(), portraitBinding.c_str());
}

bool KTGameInterface::RouteEvent(QFMouseRecord& mouse, uint8_t* keys, bool busy)
{
    // Reduces the root's answer to whether there was one; the pointer itself is not passed on.
    return m_root && m_root->RouteEvent(mouse, keys, busy ? 1 : 0) != nullptr;
}

QFGeoPoint2D KTGameInterface::GetPointerPosition()
{
    const QFUIPointer* pointer = m_root ? m_root->GetPointer() : nullptr;
    return pointer ? pointer->Position() : QFGeoPoint2D();
}

uint16_t KTGameInterface::GetPointerButtons()
{
    const QFUIPointer* pointer = m_root ? m_root->GetPointer() : nullptr;
    return pointer ? pointer->Edges() : 0;
}

void KTGameInterface::SetPointerPosition(const QFGeoPoint2D& position)
{
    if (m_root) m_root->SetPointerPosition(position);
}

void KTGameInterface::SetPointerHotSpot(const QFGeoPoint2D& hotSpot)
{
    if (m_root) m_root->SetPointerHotSpot(QFGeoVector2D(hotSpot));
}

void KTGameInterface::ResetInterfaceInput()
{
    if (m_root) m_root->Reset();
}

void KTGameInterface::SetTooltips(const std::string& fontName, uint32_t delay)
{
    // Without a root the call is dropped, not remembered: neither the font nor the delay is
    // applied to a root made later.
    if (!m_root) return;
    std::unique_ptr<QFFont> font = KTFontManager::Instance().GetFont(fontName);
    // The root lets go of the old font before it goes.
    m_root->SetTooltipFont(font.get());
    m_tooltipFont = std::move(font);
    m_root->SetTooltipDelay(delay);
}

void KTGameInterface::UpdateInterface()
{
    // The frame number advances only while a root exists, and it runs on when the root is
    // replaced.
    if (m_root) m_root->Update(m_frame++);
}

void KTGameInterface::UpdateClock(uint32_t value)
{
    // Only the low 16 bits reach the root: 65541 arrives as 5.
    if (m_root) m_root->UpdateClock(static_cast<uint16_t>(value));
}

void KTGameInterface::SetFloor(uint32_t band)
{
    if (m_root) m_root->SetFloor(band);
}

QFGeoBoundingBox2D KTGameInterface::GetPlayGround()
{
    return m_root ? m_root->GetPlayGround() : QFGeoBoundingBox2D();
}

void KTGameInterface::ReconfigureInterface()
{
    if (m_root) m_root->Reconfigure();
}

void KTGameInterface::DestroyInterface()
{
    // The root holds a bare pointer to the font that this object owns, so it is told to drop it
    // first, then destroyed, and only then is the font freed. Calling this twice does no harm, as
    // both pointers are null by then.
    if (m_root) m_root->SetTooltipFont(nullptr);
    m_root.reset();
    m_tooltipFont.reset();
}

void KTGameInterface::SetSurrenderState(uint8_t state)
{
    if (m_root) m_root->SetSurrenderState(state != 0);
}

void KTGameInterface::UnbindActor(KTElement* element)
{
    if (m_root && element) m_root->UnbindActor(element->ElementId());
}

void KTGameInterface::SetPortraitFlag(KTElement* element, uint8_t flag)
{
    if (m_root && element) m_root->SetPortraitFlag(element->ElementId(), flag);
}

namespace {

// Passes null through, so callers can chain it with PortraitOf and test once, at the end.
KTWidgetInventory* StripOf(KTWidgetPortrait* portrait) { return portrait ? portrait->Inventory() : nullptr; }

int32_t IdOf(KTElement* element) { return element ? element->ElementId() : -1; }

// Null for a negative id, without a current world, or when the world finds no such element. An id
// kept by the interface can therefore outlast its element.
KTElement* ElementOf(int32_t id)
{
    KTEngine* world = KTEngine::Current();
    KTWorldElement* found = world && id >= 0 ? world->FindById(id) : nullptr;
    return found ? found->AsElement() : nullptr;
}

}  // namespace

void KTGameInterface::RefreshPortrait(KTElement* element)
{
    KTWidgetPortrait* portrait = PortraitOf(element);
    if (!portrait) return;
    if (KTWidgetInventory* strip = StripOf(portrait)) strip->Refresh();
    portrait->ResetState();
}

void KTGameInterface::NotifySelectedInventories(void* value)
{
    // The word is the object taken in hand, or none.
    const auto* object = static_cast<KTElementObject*>(value);
    if (m_root) m_root->NotifySelectedInventories(object ? object->Id() : -1);
}

bool KTGameInterface::TakeStripPendingUse(KTElement* pc, KTElement*& target, KTElement*& object)
{
    KTWidgetInventory* strip = StripOf(PortraitOf(pc));
    int32_t gun = -1, ammunition = -1;
    // On false, target and object keep what the caller had in them. On true either may still be
    // null, if its element is no longer found.
    if (!strip || !strip->TakePendingReload(gun, ammunition)) return false;
    target = ElementOf(gun);
    object = ElementOf(ammunition);
    return true;
}

bool KTGameInterface::InventoryHasItemFor(KTElement* pc, KTElement* object)
{
    KTWidgetInventory* strip = StripOf(PortraitOf(pc));
    // A missing portrait or strip counts as yes, so only a strip that exists can say no.
    return !strip || strip->HasItemFor(IdOf(object));
}

void KTGameInterface::ResetInventoryItemFlag(KTElement* pc, KTElement* object)
{
    if (KTWidgetInventory* strip = StripOf(PortraitOf(pc))) strip->ResetItemFlag(IdOf(object));
}

void KTGameInterface::ClearPortraitSelection(KTElement* pc)
{
    // -1 is the id that stands for no element, as in IdOf.
    if (KTWidgetInventory* strip = StripOf(PortraitOf(pc))) strip->SelectItem(-1);
}

bool KTGameInterface::SerializePortrait(KTElement* pc, QFFile& file)
{
    KTWidgetPortrait* portrait = PortraitOf(pc);
    if (portrait) return portrait->Serialize(file);
    // A character without a portrait keeps the record's shape: a clear car flag and an empty
    // strip are written, and what is read goes nowhere.
    uint8_t car = 0;
    // The flag comes first and the strip second; changing this order would shift everything that
    // is read after it. A failed flag ends the record at once.
    if (file.ReadWriteValue(car) < 0) return false;
    // A temporary strip tied to no character; it exists only to write or read its part of the
    // record and goes when the function returns.
    KTWidgetInventory unbound;
    return unbound.Serialize(file);
}

std::unique_ptr<KTWorldMovieEffect> KTGameInterface::CreateMovieEffect()
{
    return std::make_unique<KTMovieEffect>();
}

bool KTGameInterface::IsDragging() { return KTDragDropManager::GetInstance()->IsDragging(); }

void KTGameInterface::DrawDragDrop(int32_t)
{
    KTDragDropManager* manager = KTDragDropManager::GetInstance();
    // Updated only during a drag, at the pointer's present position. Without a root that position
    // is a default point.
    if (manager->IsDragging()) manager->Update(GetPointerPosition());
}

void KTGameInterface::DeleteDragDropManager() { KTDragDropManager::DeleteInstance(); }

void KTGameInterface::CancelDrag() { KTDragDropManager::GetInstance()->CancelDrag(); }

// The common lookup for the portrait calls. Null covers a missing root, a null element, a
// character without a portrait, and a slot that is not a KTWidgetPortrait.
KTWidgetPortrait* KTGameInterface::PortraitOf(KTElement* element)
{
    if (!m_root || !element) return nullptr;
    return dynamic_cast<KTWidgetPortrait*>(m_root->GetPortraitOf(element->ElementId()));
}

KTElement* KTGameInterface::GetPortraitActor(uint16_t index)
{
    KTPortraitSlot* slot = m_root ? m_root->GetPortraitByIndex(index) : nullptr;
    KTEngine* world = KTEngine::Current();
    // The slot must be bound before its actor id is looked up. The cast below then also turns an
    // id the world no longer finds into null.
    if (!slot || !slot->IsBound() || !world) return nullptr;
    return dynamic_cast<KTElement*>(world->FindById(slot->BoundActor()));
}

bool KTGameInterface::HasPortrait(KTElement* element) { return PortraitOf(element) != nullptr; }

void KTGameInterface::ActivatePortrait(KTElement* element)
{
    if (KTWidgetPortrait* portrait = PortraitOf(element)) portrait->Activate();
}

void KTGameInterface::DeactivatePortrait(KTElement* element)
{
    if (KTWidgetPortrait* portrait = PortraitOf(element)) portrait->Deactivate();
}

void KTGameInterface::BindFreePortrait(KTElement* pc)
{
    // The cast gives null for a null pc and for an element that is not a player character, so the
    // one test below covers both.
    auto* character = dynamic_cast<KTElementActorPC*>(pc);
    // A character given its record again keeps the portrait it has.
    if (!m_root || !character || HasPortrait(pc)) return;
    // If no portrait is free, the character is left without one and the caller is not told.
    if (auto* portrait = dynamic_cast<KTWidgetPortrait*>(m_root->FindFreePortrait()))
        portrait->Bind(*character, -1);
}

bool KTGameInterface::IsPortraitVisible(KTElement* element)
{
    KTWidgetPortrait* portrait = PortraitOf(element);
    return portrait && portrait->IsVisible();
}

void KTGameInterface::SetPortraitVisible(KTElement* element, bool visible)
{
    if (KTWidgetPortrait* portrait = PortraitOf(element)) portrait->SetVisible(visible);
}

void KTGameInterface::SetPortraitRating(KTElement* element, int32_t rating)
{
    // Stored unsigned and cast back by GetPortraitRating, so a negative rating survives: -1 is
    // kept as 4294967295 and read as -1 again.
    if (KTWidgetPortrait* portrait = PortraitOf(element)) portrait->rating = static_cast<uint32_t>(rating);
}

int32_t KTGameInterface::GetPortraitRating(KTElement* element)
{
    KTWidgetPortrait* portrait = PortraitOf(element);
    return portrait ? static_cast<int32_t>(portrait->rating) : 0;
}

void KTGameInterface::SetPortraitRatingDisplay(KTElement* element, int32_t countdown)
{
    if (KTWidgetPortrait* portrait = PortraitOf(element)) portrait->ratingCountdown = countdown;
}

void KTGameInterface::UpdatePortraitLifeGauge(KTElement* pc, int32_t lifePoints)
{
    // Life points below zero are raised to 0 before the cast; -5 would otherwise reach the gauge
    // as 4294967291.
    if (KTWidgetPortrait* portrait = PortraitOf(pc))
        portrait->UpdateLifeGauge(lifePoints > 0 ? uint32_t(lifePoints) : 0);
}

void KTGameInterface::UpdatePortraitSkillGauge(KTElement* pc, KTElement* actor)
{
    KTWidgetPortrait* portrait = PortraitOf(pc);
    if (!portrait) return;
    // The actor's object: an object element's own profile, else what the actor holds.
    const KTObjectProfile* object = actor ? actor->GetObjectProfile() : nullptr;
    // Called with null as well, when there is no actor or it has no object, so the gauge also
    // learns that nothing is held.
    portrait->UpdateSkillGauge(object);
}

void KTGameInterface::UpdatePortraitGaugeByIndex(KTElement* pc, int32_t skill)
{
    if (KTWidgetPortrait* portrait = PortraitOf(pc)) portrait->UpdateGaugeByIndex(skill);
}

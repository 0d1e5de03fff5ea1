#pragma once
// The drag layer of the menus' draggable items: a focusable control that holds a template
// object (made from an object profile) and, for a character's items, an owner character made
// for a character state, and that starts a drag of the template once the pointer, button held,
// has moved 10 pixels from where it went down. While a drag runs, events over the hidden or
// pressed item that started it keep the drag alive (a move) or end it (the drop), for the item
// holds the pointer's capture. It is a drop target too, registered while it lives, that takes
// what is dropped inside its box.
//
// The menus have no world: the objects the items make are found by their drag values (element
// id + 1) in the menu objects' registry below, for as long as their maker keeps them. Main
// thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFUIPointer.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTDropTarget.h"
#include "game/ui/KTMenuFocusControl.h"

class KTElementActorPC;
class KTElementObject;
class KTObjectProfile;
class KTStateHuman;

// Objects made outside a world, registered while their owner keeps them.
struct KTMenuObjectDeleter {
    void operator()(KTElementObject* object) const;
};
using KTMenuObject = std::unique_ptr<KTElementObject, KTMenuObjectDeleter>;
struct KTMenuOwnerDeleter {
    void operator()(KTElementActorPC* pc) const;
};
using KTMenuOwner = std::unique_ptr<KTElementActorPC, KTMenuOwnerDeleter>;

namespace KTMenuObjects {
// A new object of the profile (an object a character carries, made with no world and no
// holder), registered; null without a profile.
KTMenuObject Make(const KTObjectProfile* profile);
// The object a drag value names: the running world's element, else a registered menu object;
// null for none.
KTElementObject* Find(uint64_t dragValue);
}  // namespace KTMenuObjects

// What the drag layer needs outside its template.
namespace KTMenuDragSupport {
// A character for the state, outside any world, at (0, 0, 0).
KTMenuOwner MakeOwner(KTStateHuman* state);
// The drag-and-drop manager drops: game command Drop.
void PostDrop();
// A pointer move at the position, unless the bus's last pointer position is that one.
void PostPointerMove(const QFGeoPoint2D& position);
// Half the picture's width and height.
QFGeoVector2D HalfSize(int32_t surface);
int32_t ElementIdOf(const KTElementObject* object);
int32_t ElementIdOf(const KTElementActorPC* pc);
}  // namespace KTMenuDragSupport

template <class Renderer>
class KTMenuDragItem : public KTMenuFocusControl<Renderer>, public KTDropTarget {
    using Focus = KTMenuFocusControl<Renderer>;

public:
    // Pixels the pointer moves, button held, before the item is dragged.
    static constexpr float DragDistance = 10;
    static constexpr int32_t NoDragPicture = -1;

    KTMenuDragItem() = default;
    ~KTMenuDragItem() override
    {
        if (m_registered) KTDragDropManager::GetInstance()->RemoveDropTarget(this);
    }

    // The template of the profile and the owner of the state (each when given), the drag
    // picture (a surface, NoDragPicture: never dragged), the drop target registered, then the
    // control made with its resource.
    virtual bool Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id,
                        int32_t resource, const KTObjectProfile* profile, KTStateHuman* state,
                        int32_t dragPicture)
    {
        m_template = KTMenuObjects::Make(profile);
        m_owner = state ? KTMenuDragSupport::MakeOwner(state) : nullptr;
        m_dragPicture = dragPicture;
        if (!m_registered) KTDragDropManager::GetInstance()->AddDropTarget(this);
        m_registered = true;
        return this->CreateWithResource(name, box, id, resource);
    }

    QFUIMessage* HandlePointer(const QFPointerEvent& event) override
    {
        if (m_dragPicture != NoDragPicture) {
            const int32_t state = this->State();
            const bool pressed = state == Focus::PressedOutside || state == Focus::PressedOn;
            if (this->IsVisible() && !pressed) m_tracking = false;
            if ((!this->IsVisible() || pressed) && KTDragDropManager::GetInstance()->IsDragging()) {
                if (!(event.edges & QFUIPointer::LeftHeld))
                    KTMenuDragSupport::PostDrop();
                else
                    KTMenuDragSupport::PostPointerMove(event.position);
            }
        }
        return Focus::HandlePointer(event);
    }

    // The drag is tracked before the press is handled.
    QFUIMessage* HandlePressed(const QFPointerEvent& event) override
    {
        if (!KTDragDropManager::GetInstance()->IsDragging() && this->IsVisible()) {
            if (!m_tracking) {
                m_tracking = true;
                m_dragStart = event.position;
            } else {
                const QFGeoVector2D moved = event.position - m_dragStart;
                if (moved.x * moved.x + moved.y * moved.y >= DragDistance * DragDistance) {
                    m_tracking = false;
                    StartDrag();
                }
            }
        }
        return Focus::HandlePressed(event);
    }

    // The template under the pointer, grabbed at the picture's centre, with the owner.
    virtual void StartDrag()
    {
        KTDragDropManager::GetInstance()->BeginDrag(
            this, KTDragValue::FromElement(KTMenuDragSupport::ElementIdOf(m_template.get())),
            KTDragValue::FromElement(KTMenuDragSupport::ElementIdOf(m_owner.get())),
            KTMenuDragSupport::HalfSize(m_dragPicture), m_dragPicture);
    }

    bool AcceptDrop(const QFGeoPoint2D& position, uint64_t, uint64_t, const QFGeoVector2D&,
                    uint16_t&) override
    {
        return this->m_box.ContainsHalfOpen(position);
    }
    void Drop(const QFGeoPoint2D&, uint64_t, uint64_t, const QFGeoVector2D&) override {}

    void SetDragPicture(int32_t surface) { m_dragPicture = surface; }
    int32_t DragPicture() const { return m_dragPicture; }
    KTElementObject* Template() const { return m_template.get(); }
    KTElementActorPC* Owner() const { return m_owner.get(); }
    bool IsTracking() const { return m_tracking; }

protected:
    KTMenuObject m_template;
    KTMenuOwner m_owner;
    int32_t m_dragPicture = NoDragPicture;
    bool m_tracking = false;
    QFGeoPoint2D m_dragStart;
    bool m_registered = false;
};

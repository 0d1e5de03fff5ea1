/*
 * Holds the part of the menu drag layer that needs complete element, messenger and world types, so
 * the template in the header gets by with forward declarations. Make enters each object in a map
 * of raw pointers and the deleter takes it out again, so ownership stays with KTMenuObject while
 * Find can look it up by id.
 */
#include "game/ui/KTMenuDragItem.h"

#include <map>

#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/ui/KTUIRendererPictures.h"
#include "game/world/KTEngine.h"

namespace {

// The menu objects alive, by element id.
std::map<int32_t, KTElementObject*>& Registry()
{
    static std::map<int32_t, KTElementObject*> objects;
    return objects;
}

}  // namespace

void KTMenuObjectDeleter::operator()(KTElementObject* object) const
{
    if (!object) return;
    // The entry goes first: the id is read from the object, and a leftover entry would make Find
    // return a dangling pointer.
    Registry().erase(object->Id());
    delete object;
}

void KTMenuOwnerDeleter::operator()(KTElementActorPC* pc) const { delete pc; }

KTMenuObject KTMenuObjects::Make(const KTObjectProfile* profile)
{
    if (!profile) return nullptr;
    KTMenuObject object(new KTElementObject(KTElementKind::Object));
    object->InitFromProfile(profile, nullptr, nullptr, 0);
    Registry()[object->Id()] = object.get();
    return object;
}

KTElementObject* KTMenuObjects::Find(uint64_t dragValue)
{
    const int32_t id = KTDragValue::ToElement(dragValue);
    if (id < 0) return nullptr;
    // The world wins over the registry; an element there that is not an object falls through to
    // it.
    if (KTEngine* world = KTEngine::Current())
        if (auto* object = dynamic_cast<KTElementObject*>(world->FindById(id))) return object;
    const auto found = Registry().find(id);
    return found == Registry().end() ? nullptr : found->second;
}

KTMenuOwner KTMenuDragSupport::MakeOwner(KTStateHuman* state)
{
    KTMenuOwner pc(new KTElementActorPC());
    pc->BindCharacter(state);
    return pc;
}

void KTMenuDragSupport::PostDrop()
{
    KTMessageCode drop(GameCommand::Drop);
    KTMessenger::GetInstance()->Dispatch(drop);
}

void KTMenuDragSupport::PostPointerMove(const QFGeoPoint2D& position)
{
    KTMessenger* bus = KTMessenger::GetInstance();
    // A held item calls this for its events during a drag, even those without movement.
    if (bus->currentPosition == position) return;
    KTMessagePoint move(PointerCode::Move, position);
    bus->Dispatch(move);
}

QFGeoVector2D KTMenuDragSupport::HalfSize(int32_t surface)
{
    const QFGeoVector2D size = ktui::PictureSize(surface);
    return QFGeoVector2D(size.x / 2, size.y / 2);
}

// A missing object gives -1, which as id + 1 travels as drag value 0.
int32_t KTMenuDragSupport::ElementIdOf(const KTElementObject* object) { return object ? object->Id() : -1; }

int32_t KTMenuDragSupport::ElementIdOf(const KTElementActorPC* pc) { return pc ? pc->Id() : -1; }

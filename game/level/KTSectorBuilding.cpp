/*
 * Keeps the occupants of a building as element ids and decides who may enter, who is visible and
 * which door is open to them. OnEnter and OnLeave update the list first and then adjust
 * visibility, because what is shown depends on whether a player character is inside. Portrait
 * messages go out last. The building part adds a requested door and a countdown: RequestDoor
 * starts it, Tick runs it down, and the door becomes passable at zero.
 */
#include "game/level/KTSectorBuilding.h"

#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTLevelWorld.h"

namespace {

// Ids are looked up on each use, so a tenant may resolve to null, and callers have to check for
// that.
KTLevelActor* Resolve(int32_t id)
{
    KTLevelWorld* world = KTLevelWorld::Current();
    return world ? world->FindActor(id) : nullptr;
}

// A message about no element would flag or unflag nobody's portrait, so an actor that is no
// world element is not announced.
void Announce(ElementCommand code, KTLevelActor& actor)
{
    KTElement* element = actor.AsElement();
    if (!element) return;
    KTMessageData message(code, element);
    KTMessenger::GetInstance()->Dispatch(message);
}

}  // namespace

bool KTSectorBuilding::Load(QFFile& file, KTFastFindGrid& grid, bool)
{
    uint16_t doorCount = 0;
    if (file.ReadWriteValue(doorCount) < 0) {
        return ReportError(false, "KTSectorBuilding", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    for (uint32_t i = 0; i < doorCount; ++i) {
        // The door stays owned here until its load succeeds, so a failed one is freed. Doors added
        // to the grid before the failure remain there.
        auto owned = std::make_unique<KTDoor>();
        if (!owned->Load(file, grid, this, "BUIL")) return false;
        KTDoor* door = owned.release();
        grid.Gates().Add(door);
    }
    return true;
}

bool KTSectorBuilding::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSectorBuilding");
    // When reading, this initial value is overwritten by the saved count, so clearing the list
    // afterwards does not affect the loop.
    uint16_t count = static_cast<uint16_t>(tenants.Count());
    if (file.ReadWriteValue(count) < 0) {
        return ReportError(false, "KTSectorBuilding", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    if (file.IsReading()) tenants.Clear();
    for (uint32_t i = 0; i < count; ++i) {
        int32_t tenant = file.IsReading() ? -1 : tenants.At(i);
        if (file.ReadWriteValue(tenant) < 0) {
            return ReportError(false, "KTSectorBuilding", __LINE__, "Serialize failed reason is %s",
                               file.ErrorText().c_str());
        }
        if (!file.IsReading()) continue;
        // A tenant nobody is would fill a place of the building for ever.
        if (!Resolve(tenant)) {
            ReportError(false, "KTSectorBuilding", __LINE__,
                        "ACHTUNG : Building %u : saved tenant %d is no element of the mission, dropped !", id,
                        tenant);
            // The id has already been consumed from the file, so dropping it leaves the next one
            // correctly aligned. The list may end up shorter than the saved count.
            continue;
        }
        tenants.Add(tenant);
    }
    return true;
}

bool KTSectorBuilding::CanEnter(const KTLevelActor*, uint8_t, uint8_t) { return tenants.Count() < capacity; }

bool KTSectorBuilding::CanProceed(const KTLevelActor*, const KTGateBase*) { return true; }

void KTSectorBuilding::ShowDownedTenants() const
{
    for (uint32_t i = 0; i < tenants.Count(); ++i) {
        KTLevelActor* tenant = Resolve(tenants.At(i));
        // Someone being carried is left out, so a body brought in on a player character's
        // shoulders stays hidden with its carrier.
        if (tenant && KTElementKind::IsHuman(tenant->KindWord()) &&
            (tenant->IsDead() || tenant->IsUnconscious()) && !tenant->IsCarried()) {
            tenant->SetShown(true);
        }
    }
}

void KTSectorBuilding::OnEnter(KTLevelActor* actor, KTGateBase* gate)
{
    (void)gate;
    if (!actor) return;
    tenants.Add(actor->ElementId());
    actor->SetShown(false);
    // Other actors are just listed and hidden; revealing the downed, taking in a carried element
    // and the portrait are tied to player characters.
    if (!KTElementKind::IsPlayerCharacter(actor->KindWord())) return;
    // The carried element becomes a tenant of its own and takes up a place as well. This happens
    // before the downed tenants are shown, so the list is complete by then.
    if (KTLevelActor* carried = actor->CarriedElement()) OnEnter(carried, nullptr);
    ShowDownedTenants();
    if (notify && active) Announce(ElementCommand::FlagPortrait, *actor);
}

void KTSectorBuilding::OnLeave(KTLevelActor* actor, KTGateBase* gate)
{
    (void)gate;
    if (!actor) return;
    // An actor that is not listed is still made visible and handled like any other leaver.
    const int32_t at = tenants.Find(actor->ElementId(), 1);
    if (at >= 0) tenants.RemoveAt(static_cast<uint32_t>(at));
    actor->SetShown(true);
    if (!KTElementKind::IsPlayerCharacter(actor->KindWord())) return;
    // The carried element must be off the list before the scan below; otherwise a carried player
    // character would still count as being inside.
    if (KTLevelActor* carried = actor->CarriedElement()) OnLeave(carried, nullptr);
    bool playerInside = false;
    for (uint32_t i = 0; i < tenants.Count() && !playerInside; ++i) {
        KTLevelActor* tenant = Resolve(tenants.At(i));
        playerInside = tenant && KTElementKind::IsPlayerCharacter(tenant->KindWord());
    }
    // With the last player character gone, the downed tenants revealed on entry are hidden again.
    // The leaver and its burden are no longer listed, so they stay visible.
    if (!playerInside) {
        for (uint32_t i = 0; i < tenants.Count(); ++i) {
            if (KTLevelActor* tenant = Resolve(tenants.At(i))) tenant->SetShown(false);
        }
    }
    if (notify && active) Announce(ElementCommand::UnflagPortrait, *actor);
}

// Places an actor inside without passing a door: no portrait message is sent and downed tenants
// are not revealed.
void KTSectorBuilding::AddTenant(KTLevelActor* actor)
{
    if (!actor) return;
    tenants.Add(actor->ElementId());
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    // Building interiors use the grid's last floor: with 4 floors the index is 3.
    actor->SetArea(static_cast<uint16_t>(grid ? grid->FloorCount() - 1 : 0), this);
    // The first link's end A serves as the map position; without links the actor keeps the
    // position it had.
    if (links.Count() > 0) actor->SetMapPoint(links.At(0).gate->endA);
    actor->SetShown(false);
}

int32_t KTSectorBuilding::CountLivingNPCs(int32_t& count) const
{
    if (tenants.Count() == 0) return 2;
    int32_t soldiers = 0, others = 0;
    for (uint32_t i = 0; i < tenants.Count(); ++i) {
        KTLevelActor* tenant = Resolve(tenants.At(i));
        // Unconscious NPCs still count; only the dead, the unresolved and non-NPCs are passed
        // over.
        if (!tenant || !KTElementKind::IsNpc(tenant->KindWord()) || tenant->IsDead()) continue;
        if (KTElementKind::IsSoldier(tenant->KindWord()))
            ++soldiers;
        else
            ++others;
    }
    // Soldiers take precedence: 2 soldiers and 3 others give a count of 2 and the result 0. The 3
    // are reported, with result 1, only when no living soldier is inside.
    if (soldiers > 0) {
        count = soldiers;
        return 0;
    }
    if (others > 0) {
        count = others;
        return 1;
    }
    count = 0;
    return 2;
}

void KTSectorBuildingPart::Tick()
{
    // Stopping at 0 keeps the unsigned or signed timer from running past the value that marks the
    // door as ready.
    if (switchTimer != 0) --switchTimer;
}

bool KTSectorBuildingPart::Serialize(QFFile& file)
{
    // The tenants come first in the record, then the door reference and the timer; reading and
    // writing share this order.
    if (!KTSectorBuilding::Serialize(file)) return false;
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) {
        return ReportError(false, "KTSectorBuilding", __LINE__, "Serialize failed reason is %s",
                           "no level is loaded");
    }
    if (!grid->SerializeDoorRef(file, requestedDoor)) return false;
    if (file.ReadWriteValue(switchTimer) < 0) {
        return ReportError(false, "KTSectorBuilding", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    return true;
}

bool KTSectorBuildingPart::IsBuildingPart() const { return true; }

// Capacity is not considered for a part, unlike in the base class.
bool KTSectorBuildingPart::CanEnter(const KTLevelActor*, uint8_t, uint8_t) { return true; }

bool KTSectorBuildingPart::CanProceed(const KTLevelActor*, const KTGateBase* gate)
{
    // While the countdown runs the passable door is null, so no actual gate matches and everyone
    // waits.
    return GetPassableDoor() == gate;
}

void KTSectorBuildingPart::OnLeave(KTLevelActor* actor, KTGateBase* gate)
{
    // The door used for leaving becomes the requested one, and the timer is left as it is.
    requestedDoor = gate;
    KTSectorBuilding::OnLeave(actor, gate);
}

void KTSectorBuildingPart::RequestDoor(KTGateBase* door)
{
    // An occupied part keeps its door. Repeating the current request does not restart the
    // countdown, so asking every tick cannot delay the opening.
    if (door == requestedDoor || tenants.Count() > 0) return;
    requestedDoor = door;
    switchTimer = SwitchTicks;
}

KTGateBase* KTSectorBuildingPart::GetPassableDoor() const
{
    return switchTimer == 0 ? requestedDoor : nullptr;
}

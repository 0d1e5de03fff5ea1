/*
 * Loads doors and decides what crossing one costs, who may pass, and which cursor the pointer
 * shows over it. Load reads the record, joins the door to the areas at its ends, gives the grid a
 * sector for the door's own outline and lets ApplyType finish end A and the cost. CanPass and the
 * cursor choice then read the same lock, key and restrictions, and SwapSides changes which of the
 * two restriction sets they see.
 */
#include "game/level/KTDoor.h"

#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/data/KTObjectProfile.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSectorDoor.h"
#include "game/level/KTSectorLift.h"
#include "game/level/KTSectorMotionArea.h"

KTDoor::KTDoor()
{
    kind = KTGateKind::Door;
    restricted = 1;
}

namespace {

struct RecordEnd {
    int16_t x = 0, y = 0;
    uint16_t sector = 0, floor = 0;
};

template <class T>
bool Read(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0;
}

// The sector an end of a door names: it must be a walkable area of the grid's table.
KTSectorMotionArea* EndArea(KTFastFindGrid& grid, const RecordEnd& end, const char* chunk)
{
    QFVector<KTSector*>& sectors = grid.Sectors();
    // The index is checked before the lookup, and a sector that is no walkable area counts as a
    // miss too. The table holds only the sectors read so far, so a door must be loaded after the
    // areas it names.
    KTSectorMotionArea* area = end.sector < sectors.Count() ? AsMotionArea(sectors.At(end.sector)) : nullptr;
    if (!area) {
        ReportError(
            true, "KTGate", __LINE__,
            "VERBOTEN : %s : a door end at (%d,%d) names sector %u, which is no walkable area of the %u "
            "sectors read so far !",
            chunk, end.x, end.y, end.sector, sectors.Count());
    }
    return area;
}

bool HasLooseCorners(const KTSector* sector)
{
    const auto* area = dynamic_cast<const KTSectorMotionArea*>(sector);
    return area && area->hasLooseCornerLines;
}

int32_t LiftTypeOf(const KTSector* sector)
{
    const auto* lift = dynamic_cast<const KTSectorLift*>(sector);
    return lift ? lift->liftType : 0;
}

bool Admits(KTSector* sector, const KTLevelActor* actor)
{
    // A sector that is no walkable area admits nobody.
    KTSectorMotionArea* area = AsMotionArea(sector);
    return area && area->CanEnter(actor, 0, 0);
}

}  // namespace

bool KTDoor::Load(QFFile& file, KTFastFindGrid& grid, KTSector* building, const char* chunk)
{
    // Bytes 3 and 7 are not used but must still be consumed, so that the outline starts at the
    // right place. Bytes 2, 4 and 5 fill one restriction set, 6, 8 and 9 the other: with 2 and 5
    // set, restrictions is 1 | 2 = 3.
    uint8_t bytes[10] = {};
    for (uint8_t& b : bytes) {
        if (!Read(file, b))
            return ReportError(false, "KTGate", __LINE__, "Serialize failed reason is %s",
                               file.ErrorText().c_str());
    }
    type = static_cast<KTDoorType>(bytes[0]);
    restricted = bytes[1];
    restrictions = (bytes[2] ? KTDoorRefuse::PlayerCharacters : 0) | (bytes[4] ? KTDoorRefuse::Soldiers : 0) |
                   (bytes[5] ? KTDoorRefuse::Civilians : 0);
    otherRestrictions = (bytes[6] ? KTDoorRefuse::PlayerCharacters : 0) |
                        (bytes[8] ? KTDoorRefuse::Soldiers : 0) | (bytes[9] ? KTDoorRefuse::Civilians : 0);

    auto sector = std::make_unique<KTSectorDoor>();
    const bool outlineRead = sector->Load(file, grid, false);
    RecordEnd b, a;
    int16_t px = 0, py = 0;
    const bool ok = outlineRead && Read(file, b.x) && Read(file, b.y) && Read(file, b.sector) &&
                    Read(file, b.floor) && Read(file, px) && Read(file, py) && Read(file, a.x) &&
                    Read(file, a.y) && Read(file, a.sector) && Read(file, a.floor);
    if (!ok) {
        if (outlineRead)
            ReportError(false, "KTGate", __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
        return false;
    }

    KTSectorMotionArea* areaB = EndArea(grid, b, chunk);
    KTSector* sectorA = building;
    // With a building, end A takes neither sector nor floor from the record: a grid of 3 floors
    // puts it on floor 2.
    uint16_t floorA = static_cast<uint16_t>(grid.FloorCount() - 1);
    if (!building) {
        sectorA = EndArea(grid, a, chunk);
        floorA = a.floor;
    }
    endB = KTMapPosition(b.x, b.y, b.floor, areaB);
    endA = KTMapPosition(a.x, a.y, floorA, sectorA);
    doorPoint = QFGeoPoint2D(px, py);
    if (areaB) areaB->AddLink(this, true);
    if (KTSectorMotionArea* areaA = AsMotionArea(sectorA)) areaA->AddLink(this, false);

    // A door without an outline gets no sector: doorSector stays null and the one made above is
    // freed on return.
    if (sector->outline.PointCount() > 0) {
        uint16_t floor = b.floor;
        // The door's sector goes on the higher of the two recorded floors, but an end A floor
        // equal to FloorCount is passed over: with 3 floors and B on 0, A on 2 gives 2, while A on
        // 3 gives 0.
        if (a.floor > floor && a.floor != grid.FloorCount()) floor = a.floor;
        if (floor > grid.FloorCount()) {
            ReportError(true, "KTGate", __LINE__,
                        "VERBOTEN : %s : the door at (%d,%d) lies on floor %u of %u !", chunk, px, py, floor,
                        grid.FloorCount());
        }
        sector->door = this;
        grid.RegisterSector(sector.get(), floor, true);
        doorSector = sector.release();  // the grid's sector table owns it now
    }
    ApplyType();
    return true;
}

void KTDoor::ApplyType()
{
    // Works from the ends and door point already set, and moves end A itself, so a second call
    // would push it out again.
    float push = 0.0f;
    if (type == KTDoorType::EntranceSetBack) push = 60.0f;
    if (type == KTDoorType::Lift && LiftTypeOf(endA.sector) == 3) push = 60.0f;
    if (type == KTDoorType::LiftSetBack && LiftTypeOf(endA.sector) == 3) push = 65.0f;
    if (push > 0.0f) {
        // With the door point at (0,0), end A at (30,40) has the direction (0.6,0.8); a push of 60
        // takes it to (66,88).
        QFGeoVector2D away = endA - doorPoint;
        away.Normalize(1.0f);
        endA.x += away.x * push;
        endA.y += away.y * push;
    }
    // Measured after the push, so setting end A back raises the cost. A distance of 80 costs 180
    // at an entrance; in the default case 130, or 1080 with loose corner lines at either end.
    const float distance = (endB - endA).Length(1.0f);
    switch (type) {
        case KTDoorType::Entrance:
        case KTDoorType::EntranceSetBack:
            crossingCost = distance + 100.0f;
            break;
        case KTDoorType::AdmittingFar:
            crossingCost = 500.0f;
            break;
        case KTDoorType::AdmittingNear:
            crossingCost = 200.0f;
            break;
        case KTDoorType::Reinforcement:
            break;  // set where reinforcement doors are made
        default:
            crossingCost =
                distance + (HasLooseCorners(endA.sector) || HasLooseCorners(endB.sector) ? 1000.0f : 50.0f);
            break;
    }
}

bool KTDoor::CanPass(uint8_t side, const KTLevelActor* actor, uint8_t allowReinforcement) const
{
    if (type == KTDoorType::Reinforcement && !allowReinforcement) return false;
    const uint32_t kindWord = actor ? actor->KindWord() : 0;
    // Without this flag the kind and admission tests are skipped, and only the lock can still
    // refuse.
    if (restricted) {
        if (KTElementKind::IsPlayerCharacter(kindWord)) {
            if (restrictions & KTDoorRefuse::PlayerCharacters) return false;
        } else if (KTElementKind::IsCivilian(kindWord)) {
            if (restrictions & KTDoorRefuse::Civilians) return false;
        } else if (KTElementKind::IsSoldier(kindWord)) {
            if (restrictions & KTDoorRefuse::Soldiers) return false;
        }
        switch (type) {
            case KTDoorType::Entrance:
            case KTDoorType::EntranceSetBack:
                if (KTElementKind::IsNpc(kindWord) && side != 0 && !Admits(endA.sector, actor)) return false;
                break;
            case KTDoorType::Lift:
            case KTDoorType::Admitting:
            case KTDoorType::LiftSetBack:
            case KTDoorType::AdmittingFar:
            case KTDoorType::AdmittingNear:
                if (!Admits(endA.sector, actor)) return false;
                break;
            default:
                if (KTElementKind::IsCivilian(kindWord) &&
                    (HasLooseCorners(endA.sector) || HasLooseCorners(endB.sector))) {
                    return false;
                }
                break;
        }
    }
    // A locked door without a key lets nobody through; with one, the actor must be a human holding
    // that key, so a null actor is refused.
    if (!locked) return true;
    if (!key) return false;
    return actor && KTElementKind::IsHuman(kindWord) && actor->HoldsObject(key);
}

bool KTDoor::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTDoor");
    if (file.ReadWriteValue(restrictions) < 0 || file.ReadWriteValue(locked) < 0) {
        return ReportError(false, "KTGate", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    return true;
}

void KTDoor::SwapSides()
{
    // CanPass reads only restrictions, so the change counts at once; a second call restores both.
    const int32_t kept = restrictions;
    restrictions = otherRestrictions;
    otherRestrictions = kept;
}

bool KTDoor::IsClosed() const { return patch && patch->currentState == 0; }

uint16_t KTDoor::ChoosePointerCursor(const QFVector<KTLevelElement*>& selected) const
{
    // Within this distance of the door point a player character can go and use the door.
    constexpr float kReach = 500.0f;
    // The first test that holds decides. A building part wins over an open door, and being out of
    // reach wins over a refusal or a lock.
    if (selected.Count() == 0) return CursorId::Pointer;
    if (endA.sector && (endA.sector->kind & KTSectorKind::BuildingPart)) return CursorId::DoorBuildingPart;
    if (!IsClosed()) return CursorId::DoorOpen;
    KTLevelWorld* world = KTLevelWorld::Current();
    if (!world || !world->IsPlayerCharacterNear(doorPoint, kReach)) return CursorId::DoorOutOfReach;
    if (restrictions & KTDoorRefuse::PlayerCharacters) return CursorId::DoorRefused;
    if (!locked) return CursorId::DoorClosed;
    if (!key) return CursorId::DoorRefused;
    // Keys are numbered from KeyA, and the held and missing cursors must follow the same order:
    // the key one after KeyA takes DoorKeyHeld + 1 or DoorKeyMissing + 1. A key outside the range
    // shows the plain pointer.
    const int32_t keyIndex = static_cast<int32_t>(key->subtype) - static_cast<int32_t>(KTObjectSubtype::KeyA);
    if (keyIndex < 0 || keyIndex >= CursorId::DoorKeyCursors) return CursorId::Pointer;
    for (uint32_t i = 0; i < selected.Count(); ++i) {
        // Selected elements that are no actors are skipped; one holder among the rest is enough.
        const auto* actor = dynamic_cast<const KTLevelActor*>(selected.At(i));
        if (actor && actor->HoldsObject(key)) return static_cast<uint16_t>(CursorId::DoorKeyHeld + keyIndex);
    }
    return static_cast<uint16_t>(CursorId::DoorKeyMissing + keyIndex);
}

void KTDoor::SetPointerCursor(const QFVector<KTLevelElement*>& selected) const
{
    const uint16_t cursor = ChoosePointerCursor(selected);
    if (KTLevelWorld* world = KTLevelWorld::Current()) world->SetPointerCursor(cursor);
}

/*
 * Loads a lift with its doors, decides by lift type who may enter, and holds actors back while the
 * lift is occupied or its timer runs. Load supplies the fixed data (type, doors, level), while
 * Serialize carries only the changing counts, flags and timer. CanProceed reads that state and
 * OnEnter clears it once the last counted occupant is gone.
 */
#include "game/level/KTSectorLift.h"

#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelActor.h"

bool KTSectorLift::Load(QFFile& file, KTFastFindGrid& grid, bool)
{
    uint8_t typeByte = 0;
    uint16_t doorCount = 0;
    if (file.ReadWriteValue(typeByte) < 0 || file.ReadWriteValue(doorCount) < 0) {
        return ReportError(false, "KTSectorLift", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    if (typeByte == 0) {
        ReportError(
            false, "KTSectorLift", __LINE__,
            "DIE EU-GESUNDHEITSMINISTER WARNEN : default lifts are no longer supported, please use a simple "
            "motion area with \"square\"-doors !");
        typeByte = KTLiftType::Everybody;
    }
    liftType = typeByte;
    for (uint32_t i = 0; i < doorCount; ++i) {
        // The unique_ptr frees a door whose record fails to load. Once released, the door is
        // reached through the grid's gate table, where doors read before a failure stay.
        auto owned = std::make_unique<KTDoor>();
        if (!owned->Load(file, grid, nullptr, "LIFT")) return false;
        KTDoor* door = owned.release();
        grid.Gates().Add(door);
        // Both comparisons are strict, so among doors with equal y the one read first is kept.
        if (!doorOfLargestY || door->endB.y > doorOfLargestY->endB.y) doorOfLargestY = door;
        if (!doorOfSmallestY || door->endB.y < doorOfSmallestY->endB.y) doorOfSmallestY = door;
    }
    int16_t level = 0;
    if (file.ReadWriteValue(level) < 0) {
        return ReportError(false, "KTSectorLift", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    liftLevel = level;
    return true;
}

bool KTSectorLift::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSectorLift");
    if (file.ReadWriteValue(pcCount) < 0 || file.ReadWriteValue(occupantCount) < 0 ||
        file.ReadWriteValue(typeFourDoorFlag) < 0 || file.ReadWriteValue(otherDoorFlag) < 0 ||
        file.ReadWriteValue(waitingTimer) < 0) {
        return ReportError(false, "KTSectorLift", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    return true;
}

bool KTSectorLift::CanEnter(const KTLevelActor* actor, uint8_t, uint8_t)
{
    const uint32_t kindWord = actor ? actor->KindWord() : 0;
    switch (liftType) {
        case KTLiftType::PlayersAndSoldiers:
            return KTElementKind::IsHuman(kindWord) && !KTElementKind::IsCivilian(kindWord);
        case KTLiftType::PlayersOnly:
            return KTElementKind::IsPlayerCharacter(kindWord);
        // Everybody, and also a type byte above 3, which Load accepts unchanged, ends here.
        default:
            return true;
    }
}

// Asking has a side effect: each call while the timer is nonzero takes one off and refuses. A
// timer of 3 refuses three calls, and the fourth reaches the occupancy test.
bool KTSectorLift::CanProceed(const KTLevelActor*, const KTGateBase* gate)
{
    const auto* door = dynamic_cast<const KTDoor*>(gate);
    // A door of type Lift is judged by otherDoorFlag; any other gate, null included, by
    // typeFourDoorFlag.
    const uint8_t flag = door && door->type == KTDoorType::Lift ? otherDoorFlag : typeFourDoorFlag;
    if (waitingTimer != 0) {
        --waitingTimer;
        return false;
    }
    return occupantCount == 0 || flag == 1;
}

void KTSectorLift::OnEnter(KTLevelActor* actor, KTGateBase* gate)
{
    KTSectorMotionArea::OnEnter(actor, gate);
    if ((liftType != KTLiftType::PlayersAndSoldiers && liftType != KTLiftType::PlayersOnly) || !gate ||
        gate->kind != KTGateKind::Door) {
        return;
    }
    // Counting out: the lift is free again once nobody is counted in.
    --occupantCount;
    if (actor && KTElementKind::IsPlayerCharacter(actor->KindWord())) {
        --pcCount;
        if (pcCount < 0) pcCount = 0;
    }
    // With two counted in, the first arrival leaves 1 and keeps the flags; the second reaches 0
    // and resets everything. The clamp stops extra arrivals from driving the count negative.
    if (occupantCount <= 0) {
        occupantCount = 0;
        waitingTimer = 0;
        typeFourDoorFlag = 0;
        otherDoorFlag = 0;
    }
}

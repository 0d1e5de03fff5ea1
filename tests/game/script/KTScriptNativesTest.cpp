// The native table against the slots compiled scripts call, and the bridge as assembled
// scripts see it: argument order, truth arguments, results and the argument top.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/KTMessenger.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTScriptHandle.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptMachine.h"
#include "game/script/KTScriptNatives.h"
#include "game/world/WorldFixture.h"
#include "support/TestSupport.h"
#include "tools/ScriptTestNatives.h"

namespace {

// Each slot as its row must read: name, argument count, each argument (t a truth value), and
// the result (n none, t truth, v a 32-bit value).
const char* const kTranscription[] = {
    "InitScriptGlobal 2:..:n",
    "SetScriptGlobal 2:..:n",
    "GetScriptGlobal 1:.:v",
    "GetActor 1:.:v",
    "GetGate 1:.:v",
    "GetPatch 1:.:v",
    "GetLocation 1:.:v",
    "GetSoundSource 1:.:v",
    "GetBuilding 1:.:v",
    "GetWay 1:.:v",
    "GetActorIndex 1:.:v",
    "GetGateIndex 1:.:v",
    "GetPatchIndex 1:.:v",
    "GetZoneIndex 1:.:v",
    "GetSoundSourceIndex 1:.:v",
    "GetBuildingIndex 1:.:v",
    "GetWayIndex 1:.:v",
    "ShowDialogue 1:.:n",
    "ScrollCameraTo 1:.:t",
    "MoveCameraTo 2:..:t",
    "JumpCameraTo 1:.:t",
    "OpenCodeEntry 0::n",
    "AddShortBriefing 2:.t:n",
    "AcknowledgeShortBriefing 1:.:n",
    "SetMissionParameter 1:.:n",
    "RequestVictoryCheck 0::n",
    "Start 0::t",
    "Thanx 0::t",
    "IncrementSequenceLevel 0::v",
    "RecordScrollCameraTo 1:.:t",
    "RecordJumpCameraTo 1:.:t",
    "RecordActionAvailable 3:..t:t",
    "RecordCharacterAvailable 2:.t:t",
    "RecordLockCameraOn 1:.:t",
    "RecordClearCameraLock 0::t",
    "RecordPlayDialog 1:.:t",
    "RecordMoveCameraTo 2:..:t",
    "RecordSendMessage 2:..:n",
    "RecordSendMessageWithArguments 4:....:n",
    "RecordMove 3:...:t",
    "RecordEnterGame 4:....:t",
    "RecordLeaveGame 4:....:t",
    "RecordTurnTo 2:..:t",
    "RecordPlayAnim 2:..:t",
    "RecordPlayAnimLoop 2:..:t",
    "RecordPlayAnimFreeze 2:..:t",
    "RecordLockAI 1:.:t",
    "RecordUnlockAI 1:.:t",
    "RecordLockUser 0::t",
    "RecordUnLockUser 0::t",
    "RecordTimer 1:.:t",
    "RecordSeekActor 4:....:t",
    "ReservedNative52 1:.:t",
    "RecordSurrender 1:.:t",
    "RecordReplaceAnim 3:...:t",
    "RecordRestoreAnim 2:..:t",
    "RecordSpeakVariant 4:...t:t",
    "ReservedNative57 3:...:t",
    "RecordEnterBuilding 3:...:t",
    "RecordLeaveCorpse 1:.:t",
    "RewindAnimation 1:.:t",
    "RecordSpeak 3:..t:t",
    "RecordSeekActorMessage 6:......:t",
    "RecordSeekActorMessageWithArguments 8:........:t",
    "GetSelf 0::v",
    "GetScriptObjectCount 0::v",
    "IsActorAnimation 1:.:t",
    "IsActorObject 1:.:t",
    "IsActorCharacter 1:.:t",
    "IsActorPC 1:.:t",
    "IsActorNPC 1:.:t",
    "IsActorSoldier 1:.:t",
    "IsActorCivilian 1:.:t",
    "Not 1:.:t",
    "AreEqual 2:..:t",
    "IsActorDead 1:.:t",
    "IsActorKO 1:.:t",
    "IsActorTied 1:.:t",
    "IsActorHS 1:.:t",
    "GetActorPosture 1:.:v",
    "SetActorPosture 2:..:n",
    "GetActorDirection 1:.:v",
    "SetActorDirection 2:..:t",
    "GetActorLocation 1:.:v",
    "SetActorLocation 2:..:t",
    "IsCharacterInside 2:..:t",
    "IsActorInSector 2:..:t",
    "GetMovementStyle 1:.:v",
    "GetAction 1:.:v",
    "InflictPain 3:..t:n",
    "StopActor 1:.:t",
    "NPCSeesActor 2:..:t",
    "GetMessengerToggle 0::t",
    "SetMessengerToggle 1:t:n",
    "CallFilterAIEvent 3:...:t",
    "SendMessage 2:..:n",
    "SendMessageWithArguments 4:....:n",
    "ReservedNative97 0::v",
    "Select 1:.:t",
    "Deactivate 1:.:t",
    "Activate 1:.:t",
    "SetActionAvailable 3:..t:t",
    "SetCharacterAvailable 2:..:t",
    "SetIllumination 3:...:t",
    "GetIllumination 2:..:v",
    "IsAnyCivilianDead 0::t",
    "IsAnySoldierDead 0::t",
    "GetMaxSoldierAlertLevel 0::v",
    "GetMaxCivilianAlertLevel 0::v",
    "SetAlertState 2:..:t",
    "GetAlertState 1:.:v",
    "SetAIState 2:..:t",
    "GetAIState 1:.:v",
    "SetAttitude 2:..:t",
    "GetAttitude 1:.:v",
    "SetAILevel 3:...:t",
    "StareAtActor 3:..t:n",
    "StareAtLocation 3:..t:n",
    "SetPatrolPath 2:..:n",
    "SetPost 3:...:n",
    "LockAI 2:.t:n",
    "UnlockAI 1:.:n",
    "ForceBattleDecision 2:..:n",
    "ReservedNative123 2:..:n",
    "SetPathWalkingStyle 2:..:n",
    "IsAnimationActive 1:.:t",
    "SetAnimationState 2:.t:t",
    "IsPatchPlaying 1:.:t",
    "PlayPatch 2:..:t",
    "StopPatch 1:.:t",
    "StopLoopingSounds 0::t",
    "UpdateSoundListener 0::t",
    "EnableSoundSource 1:.:t",
    "StopSoundSource 1:.:t",
    "RemoveSoundSource 1:.:t",
    "CleanActorFromBuilding 1:.:t",
    "RemoveActorFromScriptZone 2:..:t",
    "AddActorToScriptZone 2:..:t",
    "ReservedNative138 1:.:n",
    "PutActorInsideBuilding 2:..:n",
    "SetBuildingState 2:.t:n",
    "IsAnyCharacterInside 1:.:v",
    "ReservedNative142 0::v",
    "GetDistance 2:..:v",
    "Random 1:.:v",
    "PrintNumber 1:.:n",
    "GetNumberOfCampaignValues 0::v",
    "BeamMe 2:..:n",
    "SetInvisible 2:.t:n",
    "IsInvisible 1:.:t",
    "GetDoorFirstFlag 1:.:t",
    "IsDoorUnlockable 1:.:t",
    "GetDoorSecondFlag 1:.:t",
    "GetDoorThirdFlag 1:.:t",
    "SetDoorFirstFlag 2:.t:n",
    "SetDoorUnlockable 2:..:n",
    "SetDoorSecondFlag 2:.t:n",
    "SetDoorThirdFlag 2:.t:n",
    "ReservedNative158 3:...:n",
    "SetDoorActivation 2:t.:n",
    "GetCampaignValue 1:.:v",
    "SetCampaignValue 2:..:n",
    "GetNPCCustomValue 2:..:v",
    "SetNPCCustomValue 3:...:n",
    "GetBeamMe 1:.:v",
    "ShowPopupText 1:.:n",
    "RecordDisplayPopupText 1:.:n",
    "GetNumberOfActorsInSector 1:.:v",
    "GetActorInSector 2:..:v",
    "ReservedNative169 2:..:t",
    "ReservedNative170 1:.:t",
    "ReservedNative171 0::v",
    "RecordMoveNear 4:....:t",
    "ComputeLocationBetween 3:...:v",
    "GetNumberOfPCs 0::v",
    "GetPCByIndex 1:.:v",
    "SwitchToAlertPath 1:.:n",
    "CreateRepulsivePoint 4:....:v",
    "SetPatrolBand 1:.:n",
    "RecordFreezeAll 1:t:n",
    "RemoveRepulsivePoint 1:.:n",
    "AreAllPCsInside 1:.:t",
    "AreAllEnemiesInsideHS 1:.:t",
    "IsBonusItemPickedUp 1:.:t",
    "GetDifficultyLevel 0::v",
    "IsActorActive 1:.:t",
    "SetAttachedActive 2:.t:n",
    "GetNumberOfLivingPCs 0::v",
    "AreAllLivingPCsInside 1:.:t",
    "IsPCSelected 1:.:t",
    "GetNumberOfSelectedPCs 0::v",
    "GetSelectedPC 1:.:v",
    "MakePCCrouched 1:.:n",
    "LockRealDoor 2:.t:n",
    "IsRealDoorLocked 1:.:t",
    "ReservedNative195 1:.:t",
    "GetPCType 1:.:v",
    "SelectPC 2:.t:n",
    "HasAnyActionSelected 1:.:t",
    "GetActorActionState 1:.:v",
    "SetActorActionState 2:..:n",
    "FadeOutIn 1:.:n",
    "ReservedNative202 2:..:n",
    "ForbidNPCRemark 3:..t:n",
    "MarkBuilding 1:.:n",
    "GetLightZone 1:.:v",
    "GetLightZoneIndex 1:.:v",
    "SetSectorHeight 2:..:n",
    "ResetSectorHeight 1:.:n",
    "HasObjectOfProfile 2:..:t",
    "RecordTurn 2:..:t",
    "RecordSitDown 1:.:t",
    "AddShortBriefingMarked 2:.t:n",
    "SetSpeakMessage 2:..:n",
    "SetRealDoorState 2:.t:n",
    "RecordLockRealDoor 2:.t:n",
    "RecordSetRealDoorState 2:.t:n",
    "RecordActorSetRealDoorState 4:..t.:n",
    "RecordStopActor 1:.:n",
    "IlluminateRoom 2:.t:n",
    "ReservedNative220 2:..:n",
    "ShowActor 1:.:n",
    "HideActor 1:.:n",
    "ShowAllActorInZone 1:.:n",
    "HideAllActorInZone 1:.:n",
    "SetAllDisplayFlags 0::n",
    "ClearAllDisplayFlags 0::n",
    "SetGroupColour 4:....:n",
    "ResetPatch 1:.:n",
    "AddObjectToInventory 2:..:n",
    "SetDoorKey 2:..:n",
    "RecordDestroyTarget 1:.:t",
    "SetSpeakMessageOnce 2:..:n",
    "GetLegalStatus 1:.:v",
    "SetLegalStatus 2:..:n",
    "MakeCivilianHostage 2:.t:n",
    "MakeCivilianPrey 2:.t:n",
    "RemoveObjectFromInventory 2:..:n",
    "SetTargetValue 2:.t:n",
    "IsActorHoldingWeapon 1:.:t",
    "IsEscortable 1:.:t",
    "SetEscortable 2:.t:n",
    "AddExclamationToDiary 3:...:n",
    "AddExclamationToDiaryNamed 4:....:n",
    "AddPopupTextToDiary 1:.:n",
    "RecordSpeakSubtitled 3:..t:t",
    "RecordSpeakVariantSubtitled 4:...t:t",
    "IsActorVIP 1:.:t",
    "RemoveProfileFromInventory 2:..:t",
    "AddPopupTextToDiaryNamed 3:...:n",
    "CanTakeObject 2:..:t",
    "RecordAddExclamationToDiary 3:...:t",
    "RecordAddExclamationToDiaryNamed 4:....:t",
    "RecordAddPopupTextToDiary 1:.:t",
    "RecordAddPopupTextToDiaryNamed 3:...:t",
    "AreAllMafiaMissionsDone 0::t",
    "AutoSaveGame 0::n",
    "SetTargetDestroyed 2:..:t",
    "SetFleePoint 2:..:t",
    "IsInventoryEmpty 1:.:t",
    "NeverGiveUpNeverSurrender 2:.t:t",
    "GetNumberOfCivilianVictims 0::v",
    "MoveActor 2:.t:n",
    "RecordMoveActor 2:.t:t",
};

// Turns one row into the same text form as the transcription, so a single string comparison checks
// the name, the argument count, the truth mask and the result kind together, and a failure prints
// both spellings. A row named SetActionAvailable with three arguments, mask 4 and a truth result
// gives "SetActionAvailable 3:..t:t".
std::string Shape(const KTNativeRow& row)
{
    std::string shape = std::string(row.name) + " " + std::to_string(row.arguments) + ":";
    // Bit i of the mask belongs to argument i, counted from the first in script order, so the
    // lowest bit gives the leftmost mark. With two arguments, mask 2 reads ".t" and mask 1 reads
    // "t.". Bits at or above the argument count are not looked at and do not show in the text.
    for (int i = 0; i < row.arguments; ++i) shape += (row.truthMask >> i) & 1 ? 't' : '.';
    // Whatever is neither None nor Truth becomes 'v', so a further result kind would read as a
    // value here until it gets a letter of its own.
    const char result = row.result == KTNativeResult::None    ? 'n'
                        : row.result == KTNativeResult::Truth ? 't'
                                                              : 'v';
    // The second colon is written even when there are no arguments, which is why such a row reads
    // "0::n" with nothing between the colons.
    return shape + ":" + result;
}

// Checks the table in two ways: row by row against the transcription, then by totals that were
// written down separately. A mistake made alike in a row and in its transcription passes the first
// check but still upsets a total, unless another one balances it. Changing a native therefore
// means changing its row, its line in the transcription and the totals it counts in.
TEST(KTScriptNativeTable, EveryRowReadsAsItsSlotIsTranscribed)
{
    // The transcription's length comes from its own lines, so a line too many or too few stops the
    // build. This also keeps the loop below, which runs to kCount, inside the array.
    static_assert(std::size(kTranscription) == KTScriptNatives::kCount);
    const auto& rows = KTScriptNatives::Rows();
    // The argument counts index this array directly, so it has room for 0 to 8 only. A native with
    // nine arguments needs a longer array here, a longer list of expected numbers and a higher
    // bound in the loop that compares them.
    int byArguments[9] = {}, truthNatives = 0, truth = 0, none = 0, value = 0;
    // The checks in the loop are EXPECTs, so one run reports every row that differs instead of
    // stopping at the first.
    for (int slot = 0; slot < KTScriptNatives::kCount; ++slot) {
        const KTNativeRow& row = rows[slot];
        // A row is found by its position but also carries its slot number; the two must agree, or
        // a row inserted in the middle would shift all those after it.
        EXPECT_EQ(row.slot, slot);
        EXPECT_EQ(Shape(row), kTranscription[slot]) << "slot " << slot;
        // Looking the name up must lead back to the same slot. Two rows sharing a name would fail
        // here, since one name can give only one slot.
        EXPECT_EQ(KTScriptNatives::SlotOf(row.name), slot) << row.name;
        ++byArguments[row.arguments];
        // Counts rows, not arguments: a row adds one however many bits its mask has.
        truthNatives += row.truthMask != 0;
        truth += row.result == KTNativeResult::Truth;
        none += row.result == KTNativeResult::None;
        value += row.result == KTNativeResult::Value;
    }
    // The totals by arguments and results; 38 rows take a truth argument.
    const int expected[9] = {30, 117, 79, 23, 13, 0, 1, 0, 1};
    // The expected numbers add up to 30 + 117 + 79 + 23 + 13 + 1 + 1 = 264 rows. The single row
    // with six arguments is RecordSeekActorMessage and the single one with eight is
    // RecordSeekActorMessageWithArguments.
    for (int n = 0; n <= 8; ++n) EXPECT_EQ(byArguments[n], expected[n]) << n << " arguments";
    EXPECT_EQ(truthNatives, 38);
    // The three result kinds exclude each other, so their totals must give the same sum as the
    // argument counts: 122 + 87 + 55 = 264. A new native raises one number in each of the two
    // groups.
    EXPECT_EQ(truth, 122);
    EXPECT_EQ(none, 87);
    EXPECT_EQ(value, 55);
    // An unknown name must give -1 and not 0, because 0 is a real slot, that of InitScriptGlobal.
    EXPECT_EQ(KTScriptNatives::SlotOf("NoSuchNative"), -1);
}

// A world with one registered player character, and a machine with the game's natives bound
// to a class whose functions call them.
class Bridge : public ::testing::Test {
protected:
    // The order matters: the program is loaded before a machine binds to a class in it, and the
    // world has its player character before any script runs. If an ASSERT fails here, the test
    // body is skipped but TearDown still runs; it then resets pointers that may be null, which
    // does nothing.
    void SetUp() override
    {
        // The program is reached through a static call and so outlives a single test; each test
        // starts by shutting down whatever an earlier one left.
        QFSimpleVirtualMachine::Shutdown();
        std::string error;
        ASSERT_TRUE(scripttest::LoadScript(kScript, QFSimpleVirtualMachine::Program(), error)) << error;
        world = std::make_unique<KTEngine>(nullptr, 800, 600);
        auto* pc = new worldtest::TestElement(KTElementKind::PlayerCharacter);
        world->AddElement(pc, true, true, -1);
        // The handle is made from the element's id once the world has the element, so that a
        // script given this handle names something the world can find.
        pcHandle = KTScriptHandle::Element(pc->Id());
        machine = std::make_unique<KTScriptMachine>();
        // The name must match the "class Bridge" line at the head of kScript.
        ASSERT_TRUE(machine->Bind("Bridge"));
    }
    // Undoes SetUp backwards: the machine goes while the world still stands, and the shared
    // program is shut down last.
    void TearDown() override
    {
        machine.reset();
        world.reset();
        QFSimpleVirtualMachine::Shutdown();
    }
    // Calls one function of the script class and gives back what it returned. One 4-byte argument
    // is pushed on each call, also for functions such as Truths and DoorKey that never read it;
    // the others fetch it with "getparam S0, 0".
    int32_t Run(const char* function, uint32_t argument = 0)
    {
        machine->PushParameter(&argument, 4);
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot stand in a
        // function that returns int32_t.
        EXPECT_TRUE(machine->CallFunction(function));
        // Starts at -1, which no test here expects, so a result that was never written cannot pass
        // for a right one.
        int32_t result = -1;
        machine->GetReturnValue(&result);
        return result;
    }

    // In each function the natives' arguments are pushed with nativeparam, first argument first,
    // and a native is called by name or by slot number. The S operands go up in steps of 4, and
    // the first number after beginfunction is 4 more than the highest one used: S12 goes with 16.
    // Neighbouring literals join without a break, so each script line needs its own "\n".
    static constexpr const char* kScript =
        "class Bridge\n"
        // The player character under slot 63's eight arguments: IsActorPC finds it on top again.
        // Style and receiver 0 in third and fifth place let the sixth, 999, be refused.
        "function Order frame 4\n"
        " beginfunction 12, 0\n"
        " getparam S0, 0\n"
        " nativeparam S0\n"
        " assignconsti S4, 11\n nativeparam S4\n assignconsti S4, 12\n nativeparam S4\n"
        " assignconsti S4, 0\n nativeparam S4\n assignconsti S4, 14\n nativeparam S4\n"
        " assignconsti S4, 0\n nativeparam S4\n assignconsti S4, 999\n nativeparam S4\n"
        " assignconsti S4, 17\n nativeparam S4\n assignconsti S4, 18\n nativeparam S4\n"
        " nativecall RecordSeekActorMessageWithArguments\n"
        " nativecall 69\n"
        " nativegetreturn S8\n"
        " returnvalue S8\n"
        // A truth argument of 5 sets the display toggle, and the toggle reads back as 1; one
        // of 0 clears it: 10 * 1 + 0.
        "function Truths frame 4\n"
        " beginfunction 12, 0\n"
        " assignconsti S4, 5\n"
        " nativeparam S4\n nativecall SetMessengerToggle\n"
        " nativecall GetMessengerToggle\n nativegetreturn S0\n"
        " assignconsti S4, 0\n"
        " nativeparam S4\n nativecall SetMessengerToggle\n"
        " nativecall GetMessengerToggle\n nativegetreturn S4\n"
        " assignconsti S8, 10\n muli S0, S0, S8\n addi S0, S0, S4\n"
        " returnvalue S0\n"
        // IsActorPC leaves 1, then a native without a result leaves 0: 10 * 1 + 0.
        "function NoResult frame 4\n"
        " beginfunction 16, 0\n"
        " getparam S0, 0\n"
        " nativeparam S0\n nativecall IsActorPC\n nativegetreturn S8\n"
        " assignconsti S4, 3\n nativeparam S4\n nativecall SetMissionParameter\n"
        " nativegetreturn S4\n"
        " assignconsti S12, 10\n muli S8, S8, S12\n addi S8, S8, S4\n"
        " returnvalue S8\n"
        // Slot 230 by its number, with a door handle of 7 that names no door and a key of 8.
        "function DoorKey frame 4\n"
        " beginfunction 8, 0\n"
        " assignconsti S0, 7\n assignconsti S4, 8\n"
        " nativeparam S0\n nativeparam S4\n nativecall 230\n"
        " returnvalue S4\n"
        // Slot 63 called with one argument of its eight: it takes none of them.
        "function Missing frame 4\n"
        " beginfunction 8, 0\n"
        " getparam S0, 0\n"
        " nativeparam S0\n nativecall 63\n nativecall 69\n nativegetreturn S4\n"
        " returnvalue S4\n";

    // Declared first, so it collects from before SetUp and is destroyed after the world and the
    // machine. The counts in a test run on over several calls of Run.
    testsupport::CollectWarnings warnings;
    std::unique_ptr<KTEngine> world;
    // Declared after the world, so that even without TearDown the machine would be destroyed
    // before it.
    std::unique_ptr<KTScriptMachine> machine;
    uint32_t pcHandle = 0;
};

// Nine arguments of 4 bytes are pushed, 36 bytes in all. Slot 63 must take exactly 32 of them to
// leave the player character's handle for IsActorPC, which takes the last 4. Taking seven
// arguments would leave the 11 on top, and taking nine would leave no handle at all.
TEST_F(Bridge, ANativeTakesItsArgumentsInScriptOrderAndLeavesTheTopWhereItWas)
{
    EXPECT_EQ(Run("Order", pcHandle), 1);
    // The number in the text shows the order: 999 was pushed sixth. Were the eight read backwards,
    // the sixth would be the 0 pushed third.
    EXPECT_EQ(warnings.Count("Script Error: ID for custom event is 999, must be >= 1000."), 1u);
    EXPECT_EQ(machine->NativeTop(), 0);
}

// The script returns ten times the first reading of the toggle plus the second. A 5 handed through
// unchanged to the reading would give 50, and a toggle that was not cleared again would give 11.
TEST_F(Bridge, TruthArgumentsArriveAsZeroOrOne)
{
    // The messenger is one shared instance, so the toggle is put into a known state first and the
    // instance is deleted at the end, leaving nothing for later tests.
    KTMessenger::GetInstance()->displayToggle = false;
    EXPECT_EQ(Run("Truths"), 10);
    EXPECT_FALSE(KTMessenger::GetInstance()->displayToggle);
    KTMessenger::DeleteInstance();
}

// Were the 1 from IsActorPC still there after SetMissionParameter, the sum would be 11.
TEST_F(Bridge, ANativeWithoutAResultLeavesZero) { EXPECT_EQ(Run("NoResult", pcHandle), 10); }

// Slot 63 needs 32 bytes and finds the 4 of a single argument. Because it leaves them alone, the
// IsActorPC that follows still gets the player character's handle and answers 1; the script also
// runs on to its end after the report.
TEST_F(Bridge, ANativeShortOfArgumentsIsReportedAndTakesNone)
{
    EXPECT_EQ(Run("Missing", pcHandle), 1);
    EXPECT_TRUE(
        warnings.Saw("native 63 \"RecordSeekActorMessageWithArguments\" takes 8 arguments but 4 bytes"));
}

// The native table is shared by all machines and lives as long as at least one of them does. The
// test follows it through that life: built with the fixture's machine, kept while a second one
// comes and goes, emptied with the last, and built again for the next.
TEST_F(Bridge, TheLastMachineTakesTheTableAndTheNextBuildsItAfresh)
{
    // This warning serves as the sign that slot 230 really reached SetDoorKey, since the script's
    // own return value, the key 8, would be the same without it.
    const char* const invalidDoor = "OJE ! Script Error (SetDoorKey) : Invalid door.";
    EXPECT_EQ(VMCore::NativeCount(), KTScriptNatives::kCount);
    // Two runs give two warnings, so the message is repeated on each call and the third one at the
    // end can be counted on.
    Run("DoorKey");
    Run("DoorKey");
    EXPECT_EQ(warnings.Count(invalidDoor), 2u);
    {
        KTScriptMachine second;  // the table stands: it is not built again
        EXPECT_EQ(VMCore::NativeCount(), KTScriptNatives::kCount);
    }
    // The second machine is already gone with its block, so this is the last one and the table
    // must go with it.
    machine.reset();
    EXPECT_EQ(VMCore::MachineCount(), 0);
    EXPECT_EQ(VMCore::NativeCount(), 0);
    machine = std::make_unique<KTScriptMachine>();
    // The new machine has no class yet and must be bound again. The script itself need not be
    // loaded again, since only the machine was dropped and Shutdown has not been called.
    ASSERT_TRUE(machine->Bind("Bridge"));
    EXPECT_EQ(VMCore::NativeCount(), KTScriptNatives::kCount);
    // The table built afresh reaches the same native.
    Run("DoorKey");
    // The count includes the two warnings from before the table was emptied, so 3 means exactly
    // one more.
    EXPECT_EQ(warnings.Count(invalidDoor), 3u);
}

}  // namespace

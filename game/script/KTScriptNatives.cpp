/*
 * Binds each numbered script slot to the native function behind it and answers lookups on that
 * table. Built makes the rows at compile time from a native and its stated arguments, truth mask
 * and result, and SlotsInOrder proves that a row's position equals its slot, so the functions
 * below can index by slot without a search. Wrappers copies out the callable column, SlotOf goes
 * from a name to a slot, and ArgumentsMissing reads a row to word its warning about a short call.
 * The table is constant, so no call needs to come first and none changes what another sees.
 */
#include "game/script/KTScriptNatives.h"

#include "QFLibNG/QFErrorReporter.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTNativeWrapper.h"
#include "game/script/KTRecordingNatives.h"
#include "game/script/KTScriptAINatives.h"
#include "game/script/KTScriptActorNatives.h"
#include "game/script/KTScriptCampaignNatives.h"
#include "game/script/KTScriptElementNatives.h"
#include "game/script/KTScriptIndexNatives.h"
#include "game/script/KTScriptInventoryNatives.h"
#include "game/script/KTScriptLevelNatives.h"
#include "game/script/KTScriptMissionNatives.h"
#include "game/script/KTScriptObjectNatives.h"
#include "game/script/KTScriptPCNatives.h"
#include "game/script/KTScriptPlaceNatives.h"
#include "game/script/KTScriptStateNatives.h"

namespace KTScriptNatives {

namespace {

// Short names for the result column, the last template argument of Built in each row. N marks a
// native that gives the script nothing back. Its wrapper still hands back 0, so a script that
// reads the result of such a call, for example slot 95, SendMessage, sees the same 0 that a false
// answer would give.
constexpr KTNativeResult N = KTNativeResult::None;
// T marks a yes or no answer, handed back as exactly 0 or 1, so a script may compare two such
// results directly. It is not kept for questions: slot 18, ScrollCameraTo, is an action and has a
// truth result too. Changing a row from T to another kind changes what scripts receive, even if
// the native itself stays the same.
constexpr KTNativeResult T = KTNativeResult::Truth;
// V marks a number or handle that is handed back as it is, not as 0 or 1. The column decides this,
// not the name: slot 141, IsAnyCharacterInside, is V, while slot 149, IsInvisible, is T. The
// number just before the result is the truth mask, with bit i for argument i counted from zero.
// Slot 56 takes four arguments with mask 0x08, which is bit 3, so only its last is a truth value;
// slot 159 has 0x01, so only its first is.
constexpr KTNativeResult V = KTNativeResult::Value;

// Slot, name, arguments, truth arguments, result and the native of every slot.
constexpr std::array<KTNativeRow, kCount> kRows = {{
    Built<0, &KTScriptObjectNatives::InitScriptGlobal, 2, 0, N>("InitScriptGlobal"),
    Built<1, &KTScriptObjectNatives::SetScriptGlobal, 2, 0, N>("SetScriptGlobal"),
    Built<2, &KTScriptObjectNatives::GetScriptGlobal, 1, 0, V>("GetScriptGlobal"),
    Built<3, &KTScriptObjectNatives::GetActor, 1, 0, V>("GetActor"),
    Built<4, &KTScriptObjectNatives::GetGate, 1, 0, V>("GetGate"),
    Built<5, &KTScriptObjectNatives::GetPatch, 1, 0, V>("GetPatch"),
    Built<6, &KTScriptObjectNatives::GetLocation, 1, 0, V>("GetLocation"),
    Built<7, &KTScriptMissionNatives::GetSoundSource, 1, 0, V>("GetSoundSource"),
    Built<8, &KTScriptObjectNatives::GetBuilding, 1, 0, V>("GetBuilding"),
    Built<9, &KTScriptObjectNatives::GetWay, 1, 0, V>("GetWay"),
    Built<10, &KTScriptIndexNatives::GetActorIndex, 1, 0, V>("GetActorIndex"),
    Built<11, &KTScriptIndexNatives::GetGateIndex, 1, 0, V>("GetGateIndex"),
    Built<12, &KTScriptIndexNatives::GetPatchIndex, 1, 0, V>("GetPatchIndex"),
    Built<13, &KTScriptIndexNatives::GetZoneIndex, 1, 0, V>("GetZoneIndex"),
    Built<14, &KTScriptIndexNatives::GetSoundSourceIndex, 1, 0, V>("GetSoundSourceIndex"),
    Built<15, &KTScriptIndexNatives::GetBuildingIndex, 1, 0, V>("GetBuildingIndex"),
    Built<16, &KTScriptIndexNatives::GetWayIndex, 1, 0, V>("GetWayIndex"),
    Built<17, &KTScriptObjectNatives::ShowDialogue, 1, 0, N>("ShowDialogue"),
    Built<18, &KTScriptPlaceNatives::ScrollCameraTo, 1, 0, T>("ScrollCameraTo"),
    Built<19, &KTScriptPlaceNatives::MoveCameraTo, 2, 0, T>("MoveCameraTo"),
    Built<20, &KTScriptPlaceNatives::JumpCameraTo, 1, 0, T>("JumpCameraTo"),
    Built<21, &KTScriptObjectNatives::OpenCodeEntry, 0, 0, N>("OpenCodeEntry"),
    Built<22, &KTScriptCampaignNatives::AddShortBriefing, 2, 0x02, N>("AddShortBriefing"),
    Built<23, &KTScriptCampaignNatives::AcknowledgeShortBriefing, 1, 0, N>("AcknowledgeShortBriefing"),
    Built<24, &KTScriptObjectNatives::SetMissionParameter, 1, 0, N>("SetMissionParameter"),
    Built<25, &KTScriptMissionNatives::RequestVictoryCheck, 0, 0, N>("RequestVictoryCheck"),
    Built<26, &KTRecordingNatives::Start, 0, 0, T>("Start"),
    Built<27, &KTRecordingNatives::Thanx, 0, 0, T>("Thanx"),
    Built<28, &KTRecordingNatives::IncrementSequenceLevel, 0, 0, V>("IncrementSequenceLevel"),
    Built<29, &KTRecordingNatives::RecordScrollCameraTo, 1, 0, T>("RecordScrollCameraTo"),
    Built<30, &KTRecordingNatives::RecordJumpCameraTo, 1, 0, T>("RecordJumpCameraTo"),
    Built<31, &KTRecordingNatives::RecordActionAvailable, 3, 0x04, T>("RecordActionAvailable"),
    Built<32, &KTRecordingNatives::RecordCharacterAvailable, 2, 0x02, T>("RecordCharacterAvailable"),
    Built<33, &KTRecordingNatives::RecordLockCameraOn, 1, 0, T>("RecordLockCameraOn"),
    Built<34, &KTRecordingNatives::RecordClearCameraLock, 0, 0, T>("RecordClearCameraLock"),
    Built<35, &KTRecordingNatives::RecordPlayDialog, 1, 0, T>("RecordPlayDialog"),
    Built<36, &KTRecordingNatives::RecordMoveCameraTo, 2, 0, T>("RecordMoveCameraTo"),
    Built<37, &KTRecordingNatives::RecordSendMessage, 2, 0, N>("RecordSendMessage"),
    Built<38, &KTRecordingNatives::RecordSendMessageWithArguments, 4, 0, N>("RecordSendMessageWithArguments"),
    Built<39, &KTRecordingNatives::RecordMove, 3, 0, T>("RecordMove"),
    Built<40, &KTRecordingNatives::RecordEnterGame, 4, 0, T>("RecordEnterGame"),
    Built<41, &KTRecordingNatives::RecordLeaveGame, 4, 0, T>("RecordLeaveGame"),
    Built<42, &KTRecordingNatives::RecordTurnTo, 2, 0, T>("RecordTurnTo"),
    Built<43, &KTRecordingNatives::RecordPlayAnim, 2, 0, T>("RecordPlayAnim"),
    Built<44, &KTRecordingNatives::RecordPlayAnimLoop, 2, 0, T>("RecordPlayAnimLoop"),
    Built<45, &KTRecordingNatives::RecordPlayAnimFreeze, 2, 0, T>("RecordPlayAnimFreeze"),
    Built<46, &KTRecordingNatives::RecordLockAI, 1, 0, T>("RecordLockAI"),
    Built<47, &KTRecordingNatives::RecordUnlockAI, 1, 0, T>("RecordUnlockAI"),
    Built<48, &KTRecordingNatives::RecordLockUser, 0, 0, T>("RecordLockUser"),
    Built<49, &KTRecordingNatives::RecordUnLockUser, 0, 0, T>("RecordUnLockUser"),
    Built<50, &KTRecordingNatives::RecordTimer, 1, 0, T>("RecordTimer"),
    Built<51, &KTRecordingNatives::RecordSeekActor, 4, 0, T>("RecordSeekActor"),
    Built<52, &KTScriptMissionNatives::ReservedNative52, 1, 0, T>("ReservedNative52"),
    Built<53, &KTRecordingNatives::RecordSurrender, 1, 0, T>("RecordSurrender"),
    Built<54, &KTRecordingNatives::RecordReplaceAnim, 3, 0, T>("RecordReplaceAnim"),
    Built<55, &KTRecordingNatives::RecordRestoreAnim, 2, 0, T>("RecordRestoreAnim"),
    Built<56, &KTRecordingNatives::RecordSpeakVariant, 4, 0x08, T>("RecordSpeakVariant"),
    Built<57, &KTScriptMissionNatives::ReservedNative57, 3, 0, T>("ReservedNative57"),
    Built<58, &KTRecordingNatives::RecordEnterBuilding, 3, 0, T>("RecordEnterBuilding"),
    Built<59, &KTRecordingNatives::RecordLeaveCorpse, 1, 0, T>("RecordLeaveCorpse"),
    Built<60, &KTScriptElementNatives::RewindAnimation, 1, 0, T>("RewindAnimation"),
    Built<61, &KTRecordingNatives::RecordSpeak, 3, 0x04, T>("RecordSpeak"),
    Built<62, &KTRecordingNatives::RecordSeekActorMessage, 6, 0, T>("RecordSeekActorMessage"),
    Built<63, &KTRecordingNatives::RecordSeekActorMessageWithArguments, 8, 0, T>(
        "RecordSeekActorMessageWithArguments"),
    Built<64, &KTScriptMissionNatives::GetSelf, 0, 0, V>("GetSelf"),
    Built<65, &KTScriptObjectNatives::GetScriptObjectCount, 0, 0, V>("GetScriptObjectCount"),
    Built<66, &KTScriptElementNatives::IsActorAnimation, 1, 0, T>("IsActorAnimation"),
    Built<67, &KTScriptElementNatives::IsActorObject, 1, 0, T>("IsActorObject"),
    Built<68, &KTScriptElementNatives::IsActorCharacter, 1, 0, T>("IsActorCharacter"),
    Built<69, &KTScriptElementNatives::IsActorPC, 1, 0, T>("IsActorPC"),
    Built<70, &KTScriptElementNatives::IsActorNPC, 1, 0, T>("IsActorNPC"),
    Built<71, &KTScriptElementNatives::IsActorSoldier, 1, 0, T>("IsActorSoldier"),
    Built<72, &KTScriptElementNatives::IsActorCivilian, 1, 0, T>("IsActorCivilian"),
    Built<73, &KTScriptObjectNatives::Not, 1, 0, T>("Not"),
    Built<74, &KTScriptObjectNatives::AreEqual, 2, 0, T>("AreEqual"),
    Built<75, &KTScriptStateNatives::IsActorDead, 1, 0, T>("IsActorDead"),
    Built<76, &KTScriptStateNatives::IsActorKO, 1, 0, T>("IsActorKO"),
    Built<77, &KTScriptStateNatives::IsActorTied, 1, 0, T>("IsActorTied"),
    Built<78, &KTScriptStateNatives::IsActorHS, 1, 0, T>("IsActorHS"),
    Built<79, &KTScriptActorNatives::GetActorPosture, 1, 0, V>("GetActorPosture"),
    Built<80, &KTScriptActorNatives::SetActorPosture, 2, 0, N>("SetActorPosture"),
    Built<81, &KTScriptActorNatives::GetActorDirection, 1, 0, V>("GetActorDirection"),
    Built<82, &KTScriptActorNatives::SetActorDirection, 2, 0, T>("SetActorDirection"),
    Built<83, &KTScriptActorNatives::GetActorLocation, 1, 0, V>("GetActorLocation"),
    Built<84, &KTScriptActorNatives::SetActorLocation, 2, 0, T>("SetActorLocation"),
    Built<85, &KTScriptPlaceNatives::IsCharacterInside, 2, 0, T>("IsCharacterInside"),
    Built<86, &KTScriptStateNatives::IsActorInSector, 2, 0, T>("IsActorInSector"),
    Built<87, &KTScriptActorNatives::GetMovementStyle, 1, 0, V>("GetMovementStyle"),
    Built<88, &KTScriptStateNatives::GetAction, 1, 0, V>("GetAction"),
    Built<89, &KTScriptActorNatives::InflictPain, 3, 0x04, N>("InflictPain"),
    Built<90, &KTScriptActorNatives::StopActor, 1, 0, T>("StopActor"),
    Built<91, &KTScriptAINatives::NPCSeesActor, 2, 0, T>("NPCSeesActor"),
    Built<92, &KTScriptMissionNatives::GetMessengerToggle, 0, 0, T>("GetMessengerToggle"),
    Built<93, &KTScriptMissionNatives::SetMessengerToggle, 1, 0x01, N>("SetMessengerToggle"),
    Built<94, &KTScriptAINatives::CallFilterAIEvent, 3, 0, T>("CallFilterAIEvent"),
    Built<95, &KTScriptMissionNatives::SendMessage, 2, 0, N>("SendMessage"),
    Built<96, &KTScriptMissionNatives::SendMessageWithArguments, 4, 0, N>("SendMessageWithArguments"),
    Built<97, &KTScriptMissionNatives::ReservedNative97, 0, 0, V>("ReservedNative97"),
    Built<98, &KTScriptPCNatives::Select, 1, 0, T>("Select"),
    Built<99, &KTScriptElementNatives::Deactivate, 1, 0, T>("Deactivate"),
    Built<100, &KTScriptElementNatives::Activate, 1, 0, T>("Activate"),
    Built<101, &KTScriptActorNatives::SetActionAvailable, 3, 0x04, T>("SetActionAvailable"),
    Built<102, &KTScriptActorNatives::SetCharacterAvailable, 2, 0, T>("SetCharacterAvailable"),
    Built<103, &KTScriptActorNatives::SetIllumination, 3, 0, T>("SetIllumination"),
    Built<104, &KTScriptActorNatives::GetIllumination, 2, 0, V>("GetIllumination"),
    Built<105, &KTScriptAINatives::IsAnyCivilianDead, 0, 0, T>("IsAnyCivilianDead"),
    Built<106, &KTScriptAINatives::IsAnySoldierDead, 0, 0, T>("IsAnySoldierDead"),
    Built<107, &KTScriptAINatives::GetMaxSoldierAlertLevel, 0, 0, V>("GetMaxSoldierAlertLevel"),
    Built<108, &KTScriptAINatives::GetMaxCivilianAlertLevel, 0, 0, V>("GetMaxCivilianAlertLevel"),
    Built<109, &KTScriptAINatives::SetAlertState, 2, 0, T>("SetAlertState"),
    Built<110, &KTScriptAINatives::GetAlertState, 1, 0, V>("GetAlertState"),
    Built<111, &KTScriptAINatives::SetAIState, 2, 0, T>("SetAIState"),
    Built<112, &KTScriptAINatives::GetAIState, 1, 0, V>("GetAIState"),
    Built<113, &KTScriptAINatives::SetAttitude, 2, 0, T>("SetAttitude"),
    Built<114, &KTScriptAINatives::GetAttitude, 1, 0, V>("GetAttitude"),
    Built<115, &KTScriptAINatives::SetAILevel, 3, 0, T>("SetAILevel"),
    Built<116, &KTScriptAINatives::StareAtActor, 3, 0x04, N>("StareAtActor"),
    Built<117, &KTScriptAINatives::StareAtLocation, 3, 0x04, N>("StareAtLocation"),
    Built<118, &KTScriptAINatives::SetPatrolPath, 2, 0, N>("SetPatrolPath"),
    Built<119, &KTScriptAINatives::SetPost, 3, 0, N>("SetPost"),
    Built<120, &KTScriptAINatives::LockAI, 2, 0x02, N>("LockAI"),
    Built<121, &KTScriptAINatives::UnlockAI, 1, 0, N>("UnlockAI"),
    Built<122, &KTScriptAINatives::ForceBattleDecision, 2, 0, N>("ForceBattleDecision"),
    Built<123, &KTScriptObjectNatives::ReservedNative123, 2, 0, N>("ReservedNative123"),
    Built<124, &KTScriptAINatives::SetPathWalkingStyle, 2, 0, N>("SetPathWalkingStyle"),
    Built<125, &KTScriptElementNatives::IsAnimationActive, 1, 0, T>("IsAnimationActive"),
    Built<126, &KTScriptElementNatives::SetAnimationState, 2, 0x02, T>("SetAnimationState"),
    Built<127, &KTScriptElementNatives::IsPatchPlaying, 1, 0, T>("IsPatchPlaying"),
    Built<128, &KTScriptElementNatives::PlayPatch, 2, 0, T>("PlayPatch"),
    Built<129, &KTScriptElementNatives::StopPatch, 1, 0, T>("StopPatch"),
    Built<130, &KTScriptMissionNatives::StopLoopingSounds, 0, 0, T>("StopLoopingSounds"),
    Built<131, &KTScriptMissionNatives::UpdateSoundListener, 0, 0, T>("UpdateSoundListener"),
    Built<132, &KTScriptMissionNatives::EnableSoundSource, 1, 0, T>("EnableSoundSource"),
    Built<133, &KTScriptMissionNatives::StopSoundSource, 1, 0, T>("StopSoundSource"),
    Built<134, &KTScriptMissionNatives::RemoveSoundSource, 1, 0, T>("RemoveSoundSource"),
    Built<135, &KTScriptPlaceNatives::CleanActorFromBuilding, 1, 0, T>("CleanActorFromBuilding"),
    Built<136, &KTScriptPlaceNatives::RemoveActorFromScriptZone, 2, 0, T>("RemoveActorFromScriptZone"),
    Built<137, &KTScriptPlaceNatives::AddActorToScriptZone, 2, 0, T>("AddActorToScriptZone"),
    Built<138, &KTScriptMissionNatives::ReservedNative138, 1, 0, N>("ReservedNative138"),
    Built<139, &KTScriptLevelNatives::PutActorInsideBuilding, 2, 0, N>("PutActorInsideBuilding"),
    Built<140, &KTScriptLevelNatives::SetBuildingState, 2, 0x02, N>("SetBuildingState"),
    Built<141, &KTScriptPlaceNatives::IsAnyCharacterInside, 1, 0, V>("IsAnyCharacterInside"),
    Built<142, &KTScriptMissionNatives::ReservedNative142, 0, 0, V>("ReservedNative142"),
    Built<143, &KTScriptPlaceNatives::GetDistance, 2, 0, V>("GetDistance"),
    Built<144, &KTScriptMissionNatives::Random, 1, 0, V>("Random"),
    Built<145, &KTScriptMissionNatives::PrintNumber, 1, 0, N>("PrintNumber"),
    Built<146, &KTScriptCampaignNatives::GetNumberOfCampaignValues, 0, 0, V>("GetNumberOfCampaignValues"),
    Built<147, &KTScriptStateNatives::BeamMe, 2, 0, N>("BeamMe"),
    Built<148, &KTScriptStateNatives::SetInvisible, 2, 0x02, N>("SetInvisible"),
    Built<149, &KTScriptStateNatives::IsInvisible, 1, 0, T>("IsInvisible"),
    Built<150, &KTScriptLevelNatives::GetDoorFirstFlag, 1, 0, T>("GetDoorFirstFlag"),
    Built<151, &KTScriptLevelNatives::IsDoorUnlockable, 1, 0, T>("IsDoorUnlockable"),
    Built<152, &KTScriptLevelNatives::GetDoorSecondFlag, 1, 0, T>("GetDoorSecondFlag"),
    Built<153, &KTScriptLevelNatives::GetDoorThirdFlag, 1, 0, T>("GetDoorThirdFlag"),
    Built<154, &KTScriptLevelNatives::SetDoorFirstFlag, 2, 0x02, N>("SetDoorFirstFlag"),
    Built<155, &KTScriptLevelNatives::SetDoorUnlockable, 2, 0, N>("SetDoorUnlockable"),
    Built<156, &KTScriptLevelNatives::SetDoorSecondFlag, 2, 0x02, N>("SetDoorSecondFlag"),
    Built<157, &KTScriptLevelNatives::SetDoorThirdFlag, 2, 0x02, N>("SetDoorThirdFlag"),
    Built<158, &KTScriptMissionNatives::ReservedNative158, 3, 0, N>("ReservedNative158"),
    Built<159, &KTScriptLevelNatives::SetDoorActivation, 2, 0x01, N>("SetDoorActivation"),
    Built<160, &KTScriptCampaignNatives::GetCampaignValue, 1, 0, V>("GetCampaignValue"),
    Built<161, &KTScriptCampaignNatives::SetCampaignValue, 2, 0, N>("SetCampaignValue"),
    Built<162, &KTScriptAINatives::GetNPCCustomValue, 2, 0, V>("GetNPCCustomValue"),
    Built<163, &KTScriptAINatives::SetNPCCustomValue, 3, 0, N>("SetNPCCustomValue"),
    Built<164, &KTScriptObjectNatives::GetBeamMe, 1, 0, V>("GetBeamMe"),
    Built<165, &KTScriptCampaignNatives::ShowPopupText, 1, 0, N>("ShowPopupText"),
    Built<166, &KTRecordingNatives::RecordDisplayPopupText, 1, 0, N>("RecordDisplayPopupText"),
    Built<167, &KTScriptLevelNatives::GetNumberOfActorsInSector, 1, 0, V>("GetNumberOfActorsInSector"),
    Built<168, &KTScriptLevelNatives::GetActorInSector, 2, 0, V>("GetActorInSector"),
    Built<169, &KTScriptMissionNatives::ReservedNative169, 2, 0, T>("ReservedNative169"),
    Built<170, &KTScriptMissionNatives::ReservedNative170, 1, 0, T>("ReservedNative170"),
    Built<171, &KTScriptMissionNatives::ReservedNative171, 0, 0, V>("ReservedNative171"),
    Built<172, &KTRecordingNatives::RecordMoveNear, 4, 0, T>("RecordMoveNear"),
    Built<173, &KTScriptPlaceNatives::ComputeLocationBetween, 3, 0, V>("ComputeLocationBetween"),
    Built<174, &KTScriptPCNatives::GetNumberOfPCs, 0, 0, V>("GetNumberOfPCs"),
    Built<175, &KTScriptPCNatives::GetPCByIndex, 1, 0, V>("GetPCByIndex"),
    Built<176, &KTScriptAINatives::SwitchToAlertPath, 1, 0, N>("SwitchToAlertPath"),
    Built<177, &KTScriptAINatives::CreateRepulsivePoint, 4, 0, V>("CreateRepulsivePoint"),
    Built<178, &KTScriptAINatives::SetPatrolBand, 1, 0, N>("SetPatrolBand"),
    Built<179, &KTRecordingNatives::RecordFreezeAll, 1, 0x01, N>("RecordFreezeAll"),
    Built<180, &KTScriptAINatives::RemoveRepulsivePoint, 1, 0, N>("RemoveRepulsivePoint"),
    Built<181, &KTScriptPlaceNatives::AreAllPCsInside, 1, 0, T>("AreAllPCsInside"),
    Built<182, &KTScriptPlaceNatives::AreAllEnemiesInsideHS, 1, 0, T>("AreAllEnemiesInsideHS"),
    Built<183, &KTScriptInventoryNatives::IsBonusItemPickedUp, 1, 0, T>("IsBonusItemPickedUp"),
    Built<184, &KTScriptCampaignNatives::GetDifficultyLevel, 0, 0, V>("GetDifficultyLevel"),
    Built<185, &KTScriptElementNatives::IsActorActive, 1, 0, T>("IsActorActive"),
    Built<186, &KTScriptLevelNatives::SetAttachedActive, 2, 0x02, N>("SetAttachedActive"),
    Built<187, &KTScriptPCNatives::GetNumberOfLivingPCs, 0, 0, V>("GetNumberOfLivingPCs"),
    Built<188, &KTScriptPCNatives::AreAllLivingPCsInside, 1, 0, T>("AreAllLivingPCsInside"),
    Built<189, &KTScriptPCNatives::IsPCSelected, 1, 0, T>("IsPCSelected"),
    Built<190, &KTScriptPCNatives::GetNumberOfSelectedPCs, 0, 0, V>("GetNumberOfSelectedPCs"),
    Built<191, &KTScriptPCNatives::GetSelectedPC, 1, 0, V>("GetSelectedPC"),
    Built<192, &KTScriptPCNatives::MakePCCrouched, 1, 0, N>("MakePCCrouched"),
    Built<193, &KTScriptLevelNatives::LockRealDoor, 2, 0x02, N>("LockRealDoor"),
    Built<194, &KTScriptLevelNatives::IsRealDoorLocked, 1, 0, T>("IsRealDoorLocked"),
    Built<195, &KTScriptMissionNatives::ReservedNative195, 1, 0, T>("ReservedNative195"),
    Built<196, &KTScriptPCNatives::GetPCType, 1, 0, V>("GetPCType"),
    Built<197, &KTScriptPCNatives::SelectPC, 2, 0x02, N>("SelectPC"),
    Built<198, &KTScriptPCNatives::HasAnyActionSelected, 1, 0, T>("HasAnyActionSelected"),
    Built<199, &KTScriptActorNatives::GetActorActionState, 1, 0, V>("GetActorActionState"),
    Built<200, &KTScriptActorNatives::SetActorActionState, 2, 0, N>("SetActorActionState"),
    Built<201, &KTScriptMissionNatives::FadeOutIn, 1, 0, N>("FadeOutIn"),
    Built<202, &KTScriptMissionNatives::ReservedNative202, 2, 0, N>("ReservedNative202"),
    Built<203, &KTScriptAINatives::ForbidNPCRemark, 3, 0x04, N>("ForbidNPCRemark"),
    Built<204, &KTScriptLevelNatives::MarkBuilding, 1, 0, N>("MarkBuilding"),
    Built<205, &KTScriptObjectNatives::GetLightZone, 1, 0, V>("GetLightZone"),
    Built<206, &KTScriptObjectNatives::GetLightZoneIndex, 1, 0, V>("GetLightZoneIndex"),
    Built<207, &KTScriptLevelNatives::SetSectorHeight, 2, 0, N>("SetSectorHeight"),
    Built<208, &KTScriptLevelNatives::ResetSectorHeight, 1, 0, N>("ResetSectorHeight"),
    Built<209, &KTScriptInventoryNatives::HasObjectOfProfile, 2, 0, T>("HasObjectOfProfile"),
    Built<210, &KTRecordingNatives::RecordTurn, 2, 0, T>("RecordTurn"),
    Built<211, &KTRecordingNatives::RecordSitDown, 1, 0, T>("RecordSitDown"),
    Built<212, &KTScriptCampaignNatives::AddShortBriefingMarked, 2, 0x02, N>("AddShortBriefingMarked"),
    Built<213, &KTScriptAINatives::SetSpeakMessage, 2, 0, N>("SetSpeakMessage"),
    Built<214, &KTScriptLevelNatives::SetRealDoorState, 2, 0x02, N>("SetRealDoorState"),
    Built<215, &KTRecordingNatives::RecordLockRealDoor, 2, 0x02, N>("RecordLockRealDoor"),
    Built<216, &KTRecordingNatives::RecordSetRealDoorState, 2, 0x02, N>("RecordSetRealDoorState"),
    Built<217, &KTRecordingNatives::RecordActorSetRealDoorState, 4, 0x04, N>("RecordActorSetRealDoorState"),
    Built<218, &KTRecordingNatives::RecordStopActor, 1, 0, N>("RecordStopActor"),
    Built<219, &KTScriptLevelNatives::IlluminateRoom, 2, 0x02, N>("IlluminateRoom"),
    Built<220, &KTScriptMissionNatives::ReservedNative220, 2, 0, N>("ReservedNative220"),
    Built<221, &KTScriptStateNatives::ShowActor, 1, 0, N>("ShowActor"),
    Built<222, &KTScriptStateNatives::HideActor, 1, 0, N>("HideActor"),
    Built<223, &KTScriptStateNatives::ShowAllActorInZone, 1, 0, N>("ShowAllActorInZone"),
    Built<224, &KTScriptStateNatives::HideAllActorInZone, 1, 0, N>("HideAllActorInZone"),
    Built<225, &KTScriptStateNatives::SetAllDisplayFlags, 0, 0, N>("SetAllDisplayFlags"),
    Built<226, &KTScriptStateNatives::ClearAllDisplayFlags, 0, 0, N>("ClearAllDisplayFlags"),
    Built<227, &KTScriptMissionNatives::SetGroupColour, 4, 0, N>("SetGroupColour"),
    Built<228, &KTScriptLevelNatives::ResetPatch, 1, 0, N>("ResetPatch"),
    Built<229, &KTScriptInventoryNatives::AddObjectToInventory, 2, 0, N>("AddObjectToInventory"),
    Built<230, &KTScriptLevelNatives::SetDoorKey, 2, 0, N>("SetDoorKey"),
    Built<231, &KTRecordingNatives::RecordDestroyTarget, 1, 0, T>("RecordDestroyTarget"),
    Built<232, &KTScriptAINatives::SetSpeakMessageOnce, 2, 0, N>("SetSpeakMessageOnce"),
    Built<233, &KTScriptAINatives::GetLegalStatus, 1, 0, V>("GetLegalStatus"),
    Built<234, &KTScriptAINatives::SetLegalStatus, 2, 0, N>("SetLegalStatus"),
    Built<235, &KTScriptAINatives::MakeCivilianHostage, 2, 0x02, N>("MakeCivilianHostage"),
    Built<236, &KTScriptAINatives::MakeCivilianPrey, 2, 0x02, N>("MakeCivilianPrey"),
    Built<237, &KTScriptInventoryNatives::RemoveObjectFromInventory, 2, 0, N>("RemoveObjectFromInventory"),
    Built<238, &KTScriptInventoryNatives::SetTargetValue, 2, 0x02, N>("SetTargetValue"),
    Built<239, &KTScriptStateNatives::IsActorHoldingWeapon, 1, 0, T>("IsActorHoldingWeapon"),
    Built<240, &KTScriptAINatives::IsEscortable, 1, 0, T>("IsEscortable"),
    Built<241, &KTScriptAINatives::SetEscortable, 2, 0x02, N>("SetEscortable"),
    Built<242, &KTScriptCampaignNatives::AddExclamationToDiary, 3, 0, N>("AddExclamationToDiary"),
    Built<243, &KTScriptCampaignNatives::AddExclamationToDiaryNamed, 4, 0, N>("AddExclamationToDiaryNamed"),
    Built<244, &KTScriptCampaignNatives::AddPopupTextToDiary, 1, 0, N>("AddPopupTextToDiary"),
    Built<245, &KTRecordingNatives::RecordSpeakSubtitled, 3, 0x04, T>("RecordSpeakSubtitled"),
    Built<246, &KTRecordingNatives::RecordSpeakVariantSubtitled, 4, 0x08, T>("RecordSpeakVariantSubtitled"),
    Built<247, &KTScriptStateNatives::IsActorVIP, 1, 0, T>("IsActorVIP"),
    Built<248, &KTScriptInventoryNatives::RemoveProfileFromInventory, 2, 0, T>("RemoveProfileFromInventory"),
    Built<249, &KTScriptCampaignNatives::AddPopupTextToDiaryNamed, 3, 0, N>("AddPopupTextToDiaryNamed"),
    Built<250, &KTScriptInventoryNatives::CanTakeObject, 2, 0, T>("CanTakeObject"),
    Built<251, &KTRecordingNatives::RecordAddExclamationToDiary, 3, 0, T>("RecordAddExclamationToDiary"),
    Built<252, &KTRecordingNatives::RecordAddExclamationToDiaryNamed, 4, 0, T>(
        "RecordAddExclamationToDiaryNamed"),
    Built<253, &KTRecordingNatives::RecordAddPopupTextToDiary, 1, 0, T>("RecordAddPopupTextToDiary"),
    Built<254, &KTRecordingNatives::RecordAddPopupTextToDiaryNamed, 3, 0, T>(
        "RecordAddPopupTextToDiaryNamed"),
    Built<255, &KTScriptCampaignNatives::AreAllMafiaMissionsDone, 0, 0, T>("AreAllMafiaMissionsDone"),
    Built<256, &KTScriptCampaignNatives::AutoSaveGame, 0, 0, N>("AutoSaveGame"),
    Built<257, &KTScriptInventoryNatives::SetTargetDestroyed, 2, 0, T>("SetTargetDestroyed"),
    Built<258, &KTScriptAINatives::SetFleePoint, 2, 0, T>("SetFleePoint"),
    Built<259, &KTScriptInventoryNatives::IsInventoryEmpty, 1, 0, T>("IsInventoryEmpty"),
    Built<260, &KTScriptAINatives::NeverGiveUpNeverSurrender, 2, 0x02, T>("NeverGiveUpNeverSurrender"),
    Built<261, &KTScriptMissionNatives::GetNumberOfCivilianVictims, 0, 0, V>("GetNumberOfCivilianVictims"),
    Built<262, &KTScriptStateNatives::MoveActor, 2, 0x02, N>("MoveActor"),
    Built<263, &KTRecordingNatives::RecordMoveActor, 2, 0x02, T>("RecordMoveActor"),
}};

// Walks the table in the compiler and stops at the first row that breaks a rule: its slot must
// equal its position, its argument count must not pass kMostArguments, and its native must not be
// null. It compares only what the rows say. Names are not looked at, so a misspelt or repeated
// name passes here and shows up only in SlotOf or in a warning's text.
constexpr bool SlotsInOrder()
{
    // The loop runs over kCount, not over the rows written out, so a row left off the end is
    // caught as well. The array would fill the gap with a zeroed row, and at i = 263 its slot 0
    // does not match. A row dropped from the middle fails sooner: without row 52, position 52
    // would hold slot 53. The limit of eight arguments is reached by slot 63, and it is also the
    // number of bits in truthMask, so raising it calls for a wider mask.
    for (int32_t i = 0; i < kCount; ++i)
        if (kRows[i].slot != i || kRows[i].arguments > kMostArguments || !kRows[i].native) return false;
    // Reached only when all 264 rows have passed, since a single bad row returns false from inside
    // the loop.
    return true;
}
// Stops the build when the table is out of step, so a wrong row can't reach a running game.
// Scripts are compiled against slot numbers, so a row put in the middle would shift the ones after
// it and make existing scripts call other natives. Renumbering the rows to satisfy this check
// would hide that shift, not cure it. A new native goes at the end, as slot 264, together with a
// kCount of 265.
static_assert(SlotsInOrder(), "row i is slot i, and each has its native");

}  // namespace

// Gives the table itself by reference, not a copy. The array is constant and lives as long as the
// program, so a caller may keep the reference or a pointer to a row, and need not guard it against
// changes. Because position equals slot, Rows()[144] is the row of Random.
const std::array<KTNativeRow, kCount>& Rows() { return kRows; }

// Builds a fresh list in which the index is the slot, so whoever calls natives by number can use
// that number directly: entry 64 is the wrapper of GetSelf. The list belongs to the caller.
// Replacing an entry in it leaves the table and any list handed out earlier as they were, and each
// call pays for a new allocation, so it is better fetched once than for each native call.
std::vector<VMNativeFunction> Wrappers()
{
    // Sized to the full count at once, so that the loop can assign by index. With space only
    // reserved, the entries would not exist yet and writing to wrappers[i] would be undefined.
    std::vector<VMNativeFunction> wrappers(kCount);
    // Copies only the callable. The argument count, mask and result kind stay behind in the table,
    // since each wrapper was built for its own row and needs none of them passed in. No entry is
    // left null, because the static_assert has already refused a row without a native.
    for (int32_t i = 0; i < kCount; ++i) wrappers[i] = kRows[i].native;
    // The vector is moved or built in place on return, so the 264 entries are not copied a second
    // time.
    return wrappers;
}

// Finds a slot by comparing the name with each row in turn, exactly and with regard to case:
// "GetSelf" gives 64, "getself" gives -1. The names carry no class or namespace in front, so
// "KTScriptMissionNatives::GetSelf" is not found either. The cost grows with the slot, up to 264
// comparisons for an unknown name, which suits a lookup done once better than one repeated for
// each call.
int32_t SlotOf(std::string_view name)
{
    // Rows are visited in slot order and the first match wins. If two rows ever had the same name,
    // the lower slot would answer and the higher one could not be reached by name, though it would
    // still work by number. The comparison measures row.name up to its terminator, so a row must
    // not have a null name.
    for (const KTNativeRow& row : kRows)
        if (name == row.name) return row.slot;
    // Slot 0 is a real native, InitScriptGlobal, so 0 can't stand for a failed search. A caller
    // must test for -1 before using the answer as an index into Rows() or Wrappers(). An empty
    // name ends here too, since no row has one.
    return -1;
}

// Reports a native call that can't be carried out for want of arguments and supplies the result to
// hand back in its place. The slot is checked against the table before it is used, so a bad number
// yields a vaguer message, not a read outside the array. Nothing here touches the argument stack;
// top is used only in the text.
uint32_t ArgumentsMissing(int32_t slot, int32_t top)
{
    // The range test stands before the indexing, and && and ?: evaluate only what is needed, so
    // kRows is not read for a negative slot or for 264 and above. The "?" keeps the %s below
    // supplied with a real string in that case.
    const char* name = slot >= 0 && slot < kCount ? kRows[slot].name : "?";
    // The same test is needed again, as this is a second read of the table. An unknown slot has no
    // argument count, so 0 is shown for it. The small unsigned count in the row is widened to
    // int32_t here, which matches the %d it is printed with.
    const int32_t wanted = slot >= 0 && slot < kCount ? kRows[slot].arguments : 0;
    // Argument count and stack fill are printed in different units, arguments and bytes, so the
    // two numbers are not to be compared directly. ArgumentsMissing(95, 4) reports that native 95
    // "SendMessage" takes 2 arguments but 4 bytes were pushed; slot 300 would be shown as "?" with
    // 0 arguments. The line number passed along is that of this call, so it is the slot and name
    // in the text that tell one failing native from another.
    ReportError(false, "KTScript", __LINE__,
                "Script Error: native %d \"%s\" takes %d arguments but %d bytes were pushed; nothing is done",
                slot, name, wanted, top);
    // The 0 is the same for each result kind: nothing for N, false for T, and for V a plain 0,
    // which the handle natives also use for no object. The script therefore carries on with an
    // ordinary value, and only the warning shows that the native did not run.
    return 0;
}

}  // namespace KTScriptNatives

/*
 * Turns values of six enums into text spelled like their enumerators. The overloads share one
 * name, so a caller writes Name(code) and the type of the argument picks the table. A value that
 * matches no case comes back as its decimal number, so a failure message still shows something
 * useful. The functions keep no state and can be called in any order.
 */
#pragma once
// Names of the shared codes, so that test logs and failures read as behaviour.

#include <string>

#include "game/app/KTCodes.h"

namespace apptest {

// Inline, so several test files can include this header without clashing definitions. The result
// is a std::string by value because the text may be a literal or a number built on the spot.
inline std::string Name(GameCommand code)
{
    // There is deliberately no default: a compiler that warns about unhandled enumerators can then
    // point at a code added without a name. A default would silence that warning.
    switch (code) {
        // ElementCommand and EndCode also have a None that gives the same text, so a log that
        // mixes the enums has to say which one it is printing.
        case GameCommand::None:
            return "None";
        case GameCommand::ScrollDown:
            return "ScrollDown";
        case GameCommand::ScrollUp:
            return "ScrollUp";
        case GameCommand::ScrollRight:
            return "ScrollRight";
        case GameCommand::ScrollLeft:
            return "ScrollLeft";
        case GameCommand::QuickSave:
            return "QuickSave";
        case GameCommand::QuickLoad:
            return "QuickLoad";
        case GameCommand::AlternateModeOn:
            return "AlternateModeOn";
        // This text is also the tail of "SecondScrollFlagOn", so a test should compare the whole
        // string rather than search for a part of it.
        case GameCommand::ScrollFlagOn:
            return "ScrollFlagOn";
        case GameCommand::ClickFlagOn:
            return "ClickFlagOn";
        case GameCommand::ToggleSlowFrames:
            return "ToggleSlowFrames";
        case GameCommand::AlternateModeOff:
            return "AlternateModeOff";
        case GameCommand::ScrollFlagOff:
            return "ScrollFlagOff";
        case GameCommand::ClickFlagOff:
            return "ClickFlagOff";
        case GameCommand::ToggleDebugOverlay:
            return "ToggleDebugOverlay";
        case GameCommand::SpareKey:
            return "SpareKey";
        case GameCommand::ToggleRecording:
            return "ToggleRecording";
        case GameCommand::InterfaceTookInput:
            return "InterfaceTookInput";
        case GameCommand::SecondScrollFlagOn:
            return "SecondScrollFlagOn";
        case GameCommand::SecondScrollFlagOff:
            return "SecondScrollFlagOff";
        case GameCommand::BlockInput:
            return "BlockInput";
        case GameCommand::UnblockInput:
            return "UnblockInput";
        case GameCommand::Refresh:
            return "Refresh";
        case GameCommand::ActionDone:
            return "ActionDone";
        case GameCommand::Screenshot:
            return "Screenshot";
        case GameCommand::EnterCode:
            return "EnterCode";
        // Contains "EnterCode" in full, so a search for that text in a log would find both
        // commands.
        case GameCommand::EndEnterCode:
            return "EndEnterCode";
        case GameCommand::InGameMenu:
            return "InGameMenu";
        case GameCommand::ToggleDisplay:
            return "ToggleDisplay";
        case GameCommand::Minimise:
            return "Minimise";
        // EndCode has an enumerator of the same name, and both overloads return the same text for
        // it.
        case GameCommand::ToCampaignMap:
            return "ToCampaignMap";
        case GameCommand::LeaveMission:
            return "LeaveMission";
        case GameCommand::ResetInput:
            return "ResetInput";
        case GameCommand::ToggleSlowedWorld:
            return "ToggleSlowedWorld";
        case GameCommand::DragBegins:
            return "DragBegins";
        case GameCommand::Drop:
            return "Drop";
        case GameCommand::ElementEvent:
            return "ElementEvent";
        case GameCommand::WidgetValue:
            return "WidgetValue";
        case GameCommand::QuitButton:
            return "QuitButton";
        case GameCommand::InterfaceToggle:
            return "InterfaceToggle";
        case GameCommand::HeldKey:
            return "HeldKey";
        // Kept apart from InterfaceToggle by the prefix alone; a mismatch between the two shows
        // only there.
        case GameCommand::SecondInterfaceToggle:
            return "SecondInterfaceToggle";
        case GameCommand::FloorToggle:
            return "FloorToggle";
        case GameCommand::SetFloorFromView:
            return "SetFloorFromView";
    }
    // Reached only when no case matched, since each case returns. The explicit cast is needed
    // because a scoped enum does not turn into a number by itself; being signed, it prints a code
    // of -1 as "-1".
    return std::to_string(int32_t(code));
}

// Has its own overload because equal numbers can mean different things in different enums; casting
// a pointer code to GameCommand to reuse the table above would give a wrong name.
inline std::string Name(PointerCode code)
{
    switch (code) {
        case PointerCode::Move:
            return "Move";
        // "Wheel" is a code of its own further down and the beginning of this text, so the two
        // must be compared in full.
        case PointerCode::WheelStep:
            return "WheelStep";
        case PointerCode::Buttons:
            return "Buttons";
        case PointerCode::Wheel:
            return "Wheel";
        case PointerCode::Place:
            return "Place";
    }
    return std::to_string(int32_t(code));
}

// A new element command needs its case here; until then it prints as a bare number, and an
// expectation written with its name fails.
inline std::string Name(ElementCommand code)
{
    switch (code) {
        case ElementCommand::None:
            return "None";
        case ElementCommand::BandCheck:
            return "BandCheck";
        case ElementCommand::BandNotice:
            return "BandNotice";
        // Ends in "BandNotice", the text of the case above, so only the prefix tells the two
        // notices apart.
        case ElementCommand::SecondBandNotice:
            return "SecondBandNotice";
        case ElementCommand::ArmAction:
            return "ArmAction";
        case ElementCommand::DisarmAction:
            return "DisarmAction";
        case ElementCommand::SelectionDone:
            return "SelectionDone";
        case ElementCommand::BandAnswer:
            return "BandAnswer";
        case ElementCommand::ArmOtherAction:
            return "ArmOtherAction";
        case ElementCommand::PortraitOperationOn:
            return "PortraitOperationOn";
        case ElementCommand::PortraitOperationOff:
            return "PortraitOperationOff";
        case ElementCommand::SelectAlone:
            return "SelectAlone";
        // The variants with voice add a suffix to the plain name. A comparison that looks only at
        // the beginning would take this for SelectAlone; the same holds for AddToSelection and
        // CentreAndSelect.
        case ElementCommand::SelectAloneWithVoice:
            return "SelectAloneWithVoice";
        case ElementCommand::AddToSelection:
            return "AddToSelection";
        case ElementCommand::AddToSelectionWithVoice:
            return "AddToSelectionWithVoice";
        case ElementCommand::CentreAndSelect:
            return "CentreAndSelect";
        case ElementCommand::CentreAndSelectWithVoice:
            return "CentreAndSelectWithVoice";
        case ElementCommand::Deselect:
            return "Deselect";
        case ElementCommand::Dropped:
            return "Dropped";
        case ElementCommand::Stance:
            return "Stance";
        case ElementCommand::DeveloperKey:
            return "DeveloperKey";
        case ElementCommand::CallReinforcements:
            return "CallReinforcements";
        case ElementCommand::RefreshPortrait:
            return "RefreshPortrait";
        case ElementCommand::NotifyInventories:
            return "NotifyInventories";
        case ElementCommand::FlagPortrait:
            return "FlagPortrait";
        case ElementCommand::UnflagPortrait:
            return "UnflagPortrait";
        // Differs from UnflagPortrait by more than a plural: "All" stands in the middle, so
        // neither text contains the other.
        case ElementCommand::UnflagAllPortraits:
            return "UnflagAllPortraits";
    }
    return std::to_string(int32_t(code));
}

// The two failures carry their destination in the name, so a wrong ending in a test shows whether
// the title or the map was chosen.
inline std::string Name(EndCode code)
{
    switch (code) {
        case EndCode::None:
            return "None";
        case EndCode::FailedToTitle:
            return "FailedToTitle";
        case EndCode::Accomplished:
            return "Accomplished";
        case EndCode::FailedToMap:
            return "FailedToMap";
        case EndCode::ToCampaignMap:
            return "ToCampaignMap";
        case EndCode::Restart:
            return "Restart";
        case EndCode::QuitToTitle:
            return "QuitToTitle";
        case EndCode::Load:
            return "Load";
        case EndCode::Save:
            return "Save";
    }
    return std::to_string(int32_t(code));
}

// The text names only the mode asked for, so the order of calls, such as PauseAll before
// ResumeAll, has to come from the log that collects it.
inline std::string Name(SoundMode code)
{
    switch (code) {
        case SoundMode::PauseAll:
            return "PauseAll";
        case SoundMode::ResumeAll:
            return "ResumeAll";
        case SoundMode::Menu:
            return "Menu";
        case SoundMode::Game:
            return "Game";
        case SoundMode::SlowMotion:
            return "SlowMotion";
        case SoundMode::NormalSpeed:
            return "NormalSpeed";
        case SoundMode::MusicOff:
            return "MusicOff";
    }
    return std::to_string(int32_t(code));
}

// The parameter is a jingle rather than a code, but unknown values are treated as in the other
// overloads.
inline std::string Name(Jingle jingle)
{
    switch (jingle) {
        case Jingle::MissionWon:
            return "MissionWon";
        // The two lost missions have separate names, so a test can tell which side's jingle was
        // chosen and not just that the mission was lost.
        case Jingle::MissionLostSideZero:
            return "MissionLostSideZero";
        case Jingle::MissionLostOtherSide:
            return "MissionLostOtherSide";
        case Jingle::SlowMotionStart:
            return "SlowMotionStart";
        case Jingle::SlowMotionAbort:
            return "SlowMotionAbort";
        case Jingle::SlowMotionEnd:
            return "SlowMotionEnd";
        case Jingle::PcSkillIncrease:
            return "PcSkillIncrease";
        case Jingle::PcJailed:
            return "PcJailed";
        case Jingle::SwitchUpstairs:
            return "SwitchUpstairs";
        case Jingle::SwitchDownstairs:
            return "SwitchDownstairs";
        case Jingle::Recruit:
            return "Recruit";
        case Jingle::CriminalIncrease:
            return "CriminalIncrease";
        case Jingle::CriminalDecrease:
            return "CriminalDecrease";
        case Jingle::ConqueredSportsclub:
            return "ConqueredSportsclub";
        case Jingle::ConqueredWeaponery:
            return "ConqueredWeaponery";
        case Jingle::ConqueredSpeakeasy:
            return "ConqueredSpeakeasy";
        case Jingle::ConqueredTribunal:
            return "ConqueredTribunal";
        case Jingle::ConqueredNewspaper:
            return "ConqueredNewspaper";
    }
    // Keeps an unnamed jingle visible in a log as its number, where an empty text would look as if
    // nothing had been played.
    return std::to_string(int32_t(jingle));
}

}  // namespace apptest

#pragma once
// The codes that travel between subsystems: bus commands, pointer codes, element commands, end
// codes, title and campaign-map results, sound modes, cursor ids and key slots. Each family is
// one scoped type, so a code of one family cannot be passed where another is meant; families
// on which callers do arithmetic (cursor ids, key slots, pointer button bits) are named
// constants instead. Codes not named here are still valid values: senders in other subsystems
// may pass any number the receiver understands (static_cast from the stored integer).

#include <cstdint>

// Which kind of message of the bus a KTMessage is.
enum class MessageCategory : int32_t { GameCommand = 0, Pointer = 1, ElementCommand = 2 };

// Game commands: category 0 of the bus.
enum class GameCommand : int32_t {
    None = 0,
    // The view scrolls: edge scrolling and the four held scroll keys.
    ScrollDown = 1,
    ScrollUp = 2,
    ScrollRight = 3,
    ScrollLeft = 4,
    QuickSave = 5,
    QuickLoad = 6,  // the bus disarms an armed action first
    // The alternate mode: selections add to the selection, the quick load takes the older quick
    // save, the screenshot and the world's clicks take their alternate form.
    AlternateModeOn = 7,
    // The world's scrolling reads this flag; what it changes there is the world's own.
    ScrollFlagOn = 8,
    // The world's left click and the screenshot read this flag; its meaning there is theirs.
    ClickFlagOn = 9,
    ToggleSlowFrames = 10,
    AlternateModeOff = 11,
    ScrollFlagOff = 12,
    ClickFlagOff = 13,  // dropped when the click flag is already clear
    ToggleDebugOverlay = 14,
    SpareKey = 15,  // key slot 25; delivered with no handling in the shell
    ToggleRecording = 17,
    InterfaceTookInput = 18,
    // A second flag of the world's scrolling, like ScrollFlagOn.
    SecondScrollFlagOn = 19,
    SecondScrollFlagOff = 20,
    BlockInput = 21,    // the running mission also switches the software cursor off
    UnblockInput = 22,  // and back on, re-centring the interface pointer
    Refresh = 26,       // after a selection change or an actor's action
    ActionDone = 27,    // followed by Refresh
    Screenshot = 28,
    EnterCode = 29,
    EndEnterCode = 30,  // followed by ResetInput
    InGameMenu = 31,
    ToggleDisplay = 32,  // the bus writes the new state (0 or 1) into the value
    Minimise = 33,       // the task-switch chords; followed by ResetInput
    ToCampaignMap = 34,
    LeaveMission = 35,  // posted for the interface's quit button; the world handles it
    ResetInput = 39,    // the bus resets, the mission clears key and pointer states
    ToggleSlowedWorld = 40,
    DragBegins = 41,
    Drop = 42,
    ElementEvent = 43,  // a KTMessageElementEvent
    WidgetValue = 44,
    QuitButton = 45,
    InterfaceToggle = 46,
    HeldKey = 47,  // key slot 13: value 1 on the press, 0 on the release
    SecondInterfaceToggle = 48,
    FloorToggle = 49,       // followed by SetFloorFromView with the same value
    SetFloorFromView = 50,  // the interface's floor from the view's band
};

// Pointer messages: category 1 of the bus; positions in screen pixels.
enum class PointerCode : int32_t {
    Move = 1,
    WheelStep = 2,  // dropped by the bus: never delivered
    Buttons = 3,    // the value holds PointerButton bits
    Wheel = 4,      // the value is the wheel delta
    Place = 5,      // moves the positions like Move
};

// Bits of a button message's value.
namespace PointerButton {
constexpr int32_t LeftClick = 0x01;
constexpr int32_t RightClick = 0x02;
constexpr int32_t LeftDoubleClick = 0x08;
constexpr int32_t RightDoubleClick = 0x10;
constexpr int32_t LeftHeld = 0x40;
constexpr int32_t RightHeld = 0x80;
}  // namespace PointerButton

// Element commands: category 2 of the bus, about one world element or none.
enum class ElementCommand : int32_t {
    None = 0,
    // Without an element: the mission answers with BandAnswer (value v) when no player
    // character has band flag v.
    BandCheck = 1,
    // Without an element the mission always answers with BandAnswer; the world gives them
    // their meaning.
    BandNotice = 3,
    SecondBandNotice = 4,
    ArmAction = 5,  // the value is the armed action's; the cursor pulses
    DisarmAction = 6,
    SelectionDone = 7,  // after every delivered selection command
    BandAnswer = 8,
    ArmOtherAction = 9,
    PortraitOperationOn = 11,
    PortraitOperationOff = 12,
    SelectAlone = 13,
    SelectAloneWithVoice = 14,
    AddToSelection = 15,
    AddToSelectionWithVoice = 16,
    CentreAndSelect = 17,
    CentreAndSelectWithVoice = 18,
    Deselect = 19,
    Dropped = 22,             // never delivered
    Stance = 38,              // value 0 crouching, 1 standing
    DeveloperKey = 39,        // key slot 24
    CallReinforcements = 41,  // a player character's reinforcement countdown ran out
    RefreshPortrait = 42,
    NotifyInventories = 46,  // the second pointer goes to the selected portraits' strips
    // A notifying building sends these when a player character enters and leaves it.
    FlagPortrait = 49,
    UnflagPortrait = 50,
    UnflagAllPortraits = 51,
};

// Commands of the actors that the world hands out in sequence elements.
enum class ActorCommand : int32_t {
    SeparateOverlap = 69,  // a human standing inside another steps out of it
};

// What ends a mission's frame loop, or what the next pass does.
enum class EndCode : int32_t {
    None = 0,           // the mission goes on
    FailedToTitle = 1,  // mission failed; then the title menu
    Accomplished = 2,
    FailedToMap = 3,  // mission failed; then the campaign map
    ToCampaignMap = 4,
    Restart = 5,      // reload the "Restart" savegame
    QuitToTitle = 6,  // save "Continue", back to the title menu; also when the program quits
    Load = 7,         // load the savegame of the end argument
    Save = 8,         // save into the slot of the end argument
};

// The title page's result.
enum class TitleResult : int32_t { None = 0, Quit = 1, Play = 2, Load = 3, ShowAgain = 4 };

// The campaign map's result: any value but BackToTitle and Quit goes on into the mission.
enum class MapResult : int32_t { BackToTitle = 1, Quit = 2, Play = 3 };

// Modes of the sound system.
enum class SoundMode : int32_t {
    PauseAll = 0,
    ResumeAll = 1,
    Menu = 2,
    Game = 3,
    SlowMotion = 4,
    NormalSpeed = 5,
    MusicOff = 6,
};

// The jingles the sound system plays: the mission's end, the characters' and the campaign's
// events, the slowed world's and the floor switches.
enum class Jingle : int32_t {
    MissionWon = 0,
    MissionLostSideZero = 1,
    MissionLostOtherSide = 2,
    PcSkillIncrease = 3,
    PcJailed = 4,
    // The slowed world's.
    SlowMotionStart = 5,
    SlowMotionAbort = 6,
    SlowMotionEnd = 7,
    SwitchUpstairs = 8,
    SwitchDownstairs = 9,
    Recruit = 10,
    CriminalIncrease = 11,
    CriminalDecrease = 12,
    ConqueredSportsclub = 13,
    ConqueredWeaponery = 14,
    ConqueredSpeakeasy = 15,
    ConqueredTribunal = 16,
    ConqueredNewspaper = 17,
};

// Cursor ids of the interface's cursor resources; callers compute ids from bases, so these are
// plain numbers.
namespace CursorId {
constexpr uint16_t Pointer = 17;  // the default pointer
// Over a door, for the selected characters.
constexpr uint16_t DoorClosed = 220;   // closed and free to open
constexpr uint16_t DoorRefused = 221;  // player characters refused, or locked without a key
constexpr uint16_t DoorOpen = 222;
constexpr uint16_t DoorKeyHeld = 224;       // + 0..9: locked, a selected character holds key a..j
constexpr uint16_t DoorKeyMissing = 234;    // + 0..9: locked, nobody selected holds key a..j
constexpr uint16_t DoorKeyCursors = 10;     // keys a..j have cursors of their own
constexpr uint16_t DoorBuildingPart = 244;  // a door into a building part
constexpr uint16_t DoorOutOfReach = 368;    // no player character near enough
constexpr uint16_t NoPending = 0xFFFF;      // no cursor asked for
}  // namespace CursorId

// The input translator's 27 key slots; 0..15 are the entries of the player's key set.
namespace KeySlot {
constexpr int ScrollUp = 0;
constexpr int ScrollDown = 1;
constexpr int ScrollLeft = 2;
constexpr int ScrollRight = 3;
constexpr int FirstUnit = 4;  // 4..8: the PCs of the interface's unit slots 0..4
constexpr int UnitCount = 5;
constexpr int SelectAll = 9;
constexpr int DeselectAll = 10;
constexpr int Crouch = 11;
constexpr int Stand = 12;
constexpr int HeldCommand = 13;
constexpr int QuickSave = 14;
constexpr int QuickLoad = 15;
constexpr int InGameMenu = 18;
constexpr int Recording = 19;  // developer set
constexpr int Screenshot = 20;
constexpr int CodeEntry = 21;
constexpr int SlowFrames = 22;    // developer set
constexpr int DebugOverlay = 23;  // developer set
constexpr int DeveloperKey = 24;  // developer set
constexpr int Spare = 25;
constexpr int SlowedWorld = 26;
constexpr int Count = 27;
}  // namespace KeySlot

// What an actor is told when its path request cannot be made.
namespace ActorCode {
constexpr uint32_t StopUnextractable = 8;  // the current action's stop code: stuck in an obstacle
constexpr uint32_t IdleWaiting = 600;      // the idle action taken instead
}  // namespace ActorCode

#pragma once
// The codes that travel between subsystems: bus commands, pointer codes, element commands, end
// codes, title and campaign-map results, sound modes, cursor ids and key slots. Each family is
// one scoped type, so a code of one family cannot be passed where another is meant; families
// on which callers do arithmetic (cursor ids, key slots, pointer button bits) are named
// constants instead. Codes not named here are still valid values: senders in other subsystems
// may pass any number the receiver understands (static_cast from the stored integer).
// The families that the tests name are made from lists of their own (KT*.def beside this
// header), so that a code added there has its name too.

#include <cstdint>

#include "QFLibNG/QFUIPointer.h"

// Which kind of message of the bus a KTMessage is.
enum class MessageCategory : int32_t { GameCommand = 0, Pointer = 1, ElementCommand = 2 };

// Game commands: category 0 of the bus.
enum class GameCommand : int32_t {
#define KT_CODE(name, value) name = value,
#include "game/app/KTGameCommands.def"
#undef KT_CODE
};

// Pointer messages: category 1 of the bus; positions in screen pixels.
enum class PointerCode : int32_t {
#define KT_CODE(name, value) name = value,
#include "game/app/KTPointerCodes.def"
#undef KT_CODE
};

// Bits of a button message's value: the interface pointer's edge bits.
namespace PointerButton {
constexpr int32_t LeftClick = QFUIPointer::LeftClick;
constexpr int32_t RightClick = QFUIPointer::RightClick;
constexpr int32_t LeftDoubleClick = QFUIPointer::LeftDoubleClick;
constexpr int32_t RightDoubleClick = QFUIPointer::RightDoubleClick;
constexpr int32_t LeftHeld = QFUIPointer::LeftHeld;
constexpr int32_t RightHeld = QFUIPointer::RightHeld;
}  // namespace PointerButton

// Element commands: category 2 of the bus, about one world element or none.
enum class ElementCommand : int32_t {
#define KT_CODE(name, value) name = value,
#include "game/app/KTElementCommands.def"
#undef KT_CODE
};

// Commands of the actors that the world hands out in sequence elements.
enum class ActorCommand : int32_t {
    Nothing = 0,       // done on reception
    ArrivalCheck = 2,  // done when the actor stands at the target, else ended
    ScriptMessage = 14,
    ScriptMessageAlt = 15,
    ScriptAnimationOnce = 20,
    ScriptAnimationLoop = 21,
    ScriptAnimationRepeat = 22,
    ScriptAnimationHold = 23,
    WaitForever = 24,
    Idle = 25,
    WaitTicks = 26,
    WaitTicksAlt = 27,
    WaitForSector = 28,
    WaitForDoorClosed = 29,
    PlayIdleAction = 30,  // the idle playing its own action (field 26)
    StopAction = 31,
    GoTo = 32,
    Follow = 33,
    PlanMovement = 34,
    Walking = 35,
    WaitingForPath = 36,
    ScriptTeleport = 37,
    Teleport = 38,
    Turn = 39,  // face field 7, or the command's location
    TurnInPlace = 40,
    TurnAlt = 41,
    CrossLink = 42,
    // The humans' commands.
    OpenDoor = 43,  // the door of field 32
    CloseDoor = 44,
    ToggleDoor = 45,
    Crouch = 46,
    Kneel = 47,
    StandUp = 48,
    TakeInHand = 49,  // the object of field 2
    PutAway = 50,     // the held object
    RaiseWeapon = 51,
    LowerWeapon = 52,
    Fire = 53,
    Reload = 54,
    Throw = 55,             // field 1 at field 0's element or at the command's location
    CollectInPassing = 56,  // the partner object
    PickUp = 57,            // the object of field 1
    PutDown = 58,
    Strike = 59,
    TieUp = 60,
    Chloroform = 61,
    Handcuff = 62,
    EndAtOnce = 63,
    Activate = 64,
    Bribe = 65,
    FacePartner = 66,
    UseObject = 67,
    Gesture = 68,
    Hit = 69,              // a damage command
    SeparateOverlap = 69,  // a human standing inside another steps out of it: a hit of nothing
    HitPlain = 70,
    HitFromDirection = 71,
    Revive = 72,
    RaiseHands = 73,
    Rest = 75,
    Disarm = 80,
    // The non-player characters' commands: a talk taken from a character, the step-by-step
    // turn, a spoken remark, the escort's start and end and the NPC shown; the others are the
    // AI's acts.
    Talk = 15,
    NpcTurnSteps = 74,
    NpcAct76 = 76,
    SayRemark = 77,
    NpcAct92 = 92,
    NpcAct93 = 93,
    NpcAct118 = 118,
    NpcAct119 = 119,
    NpcAct120 = 120,
    NpcAct121 = 121,
    NpcAct122 = 122,
    NpcAct123 = 123,
    EscortStart = 125,
    EscortEnd = 126,
    ShowNpc = 127,
    NpcAct129 = 129,
    NpcAct130 = 130,
    NpcAct131 = 131,
    NpcAct138 = 138,
    // The civilians' and the soldiers' own acts of the AI (the civilian's pose for a photograph
    // is NpcAct76).
    CivilianAct117 = 117,
    SoldierAct132 = 132,  // an aim
    SoldierAct133 = 133,
    SoldierAct134 = 134,
    SoldierAct135 = 135,
    SoldierAct136 = 136,
    SoldierAct137 = 137,
    GetUp = 94,
    CloseMovement = 98,  // a movement's closing element
    Treat = 102,
    LiftBody = 103,
    DropBody = 104,
    MobileGo = 149,  // a mobile element moves again
    MobileStop = 150,
    MobileActivate = 151,  // a mobile element and its parts enter the world
    MobileDeactivate = 152,
    QueueAnimation = 156,
    CancelAnimation = 157,
    // The scripts' names of codes above, where they name them otherwise, and the codes only
    // they record.
    InteractMessage = 15,
    DestroyTarget = 69,
    Surrender = 73,
    SitDown = 74,
    Speak = 77,
    ChangeSector = 100,  // the sector left (field 28) and entered (field 29)
    LeaveCorpse = 104,
    LockAI = 125,
    UnlockAI = 126,
    ReplaceAnimation = 156,  // field 33 by field 34
    RestoreAnimation = 157,
    StopActor = 160,
};

// Commands that name no actor, run by the world itself when their sequence starts them (the
// scripts record them).
enum class WorldCommand : int32_t {
    LockUser = 4,      // the player's input is blocked
    UnlockUser = 5,    // and unblocked
    ScrollCamera = 6,  // the camera moves to the point; done when it arrives
    JumpCamera = 7,    // the view jumps to the point
    DisplayMap = 8,
    Timer = 10,         // done once its field 9 has counted down the world steps
    PlayDialog = 11,    // the dialogue page runs the dialogue of field 24
    LockCameraOn = 12,  // the camera follows the element
    ClearCameraLock = 13,
    SendMessage = 14,       // the mission script's "ProcessMessage" gets fields 10, 11 and 12
    DisplayPopupText = 16,  // the popup shows the text of field 23
    FreezeAll = 17,         // the world's freeze flag takes field 35
    LockRealDoor = 18,      // the door patch of field 36 is locked by field 37
    SetRealDoorState = 19,  // and opened or closed by field 38
    FreezeAllAlt = 24,
    AddExclamationToDiary = 78,  // the diary's line for the speaker of field 0
    AddPopupTextToDiary = 79,
    MoveActor = 81,           // the element of field 1 is nudged along y by field 7
    ActionAvailable = 96,     // the actor's action of field 15 is offered (field 16) or withdrawn
    CharacterAvailable = 97,  // the actor's activated flag takes field 17
    // Run at once when queued without an actor, with nothing for the world to do: they end.
    InteractMessage = 15,
    LastImmediate = 161,
};

// What ends a mission's frame loop, or what the next pass does.
enum class EndCode : int32_t {
#define KT_CODE(name, value) name = value,
#include "game/app/KTEndCodes.def"
#undef KT_CODE
};

// The title page's result.
enum class TitleResult : int32_t { None = 0, Quit = 1, Play = 2, Load = 3, ShowAgain = 4 };

// The campaign map's result: any value but BackToTitle and Quit goes on into the mission.
enum class MapResult : int32_t { BackToTitle = 1, Quit = 2, Play = 3 };

// Modes of the sound system.
enum class SoundMode : int32_t {
#define KT_CODE(name, value) name = value,
#include "game/app/KTSoundModes.def"
#undef KT_CODE
};

// The jingles the sound system plays: the mission's end, the characters' and the campaign's
// events, the slowed world's and the floor switches.
enum class Jingle : int32_t {
#define KT_CODE(name, value) name = value,
#include "game/app/KTJingles.def"
#undef KT_CODE
};

// The groups of the menu sound bank, by the kind of control that plays them. Within each group
// the position of the sample is the sound: MenuSound::Activate and MenuSound::PointerOver (the
// pointer coming over a control, or a list's or slider's step).
enum class MenuSoundBank : int32_t { Buttons = 2, Sliders = 11, Lists = 20, EditFields = 42 };
namespace MenuSound {
constexpr int32_t Activate = 0;
constexpr int32_t PointerOver = 1;
}  // namespace MenuSound

// Cursor ids of the interface's cursor resources; callers compute ids from bases, so these are
// plain numbers.
namespace CursorId {
constexpr uint16_t Pointer = 17;  // the default pointer
// Over a human, for a character with a plaster in hand (healing, or nothing to heal) or with
// empty hands over a body to take up.
constexpr uint16_t Plaster = 320;
constexpr uint16_t PlasterRefused = 321;
constexpr uint16_t TakeBody = 172;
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
// The world's cursors: off the level, a hand-over, a throw or drop, a raised gun's target in or
// out of its cone, a grenade thrown at the point itself before its fuse burns, and the objects
// in hand.
constexpr uint16_t OffLevel = 164;
constexpr uint16_t GiveTo = 168;
constexpr uint16_t GiveRefused = 169;
constexpr uint16_t Throw = 170;
constexpr uint16_t ThrowRefused = 171;
constexpr uint16_t AimInCone = 175;
constexpr uint16_t AimOutOfCone = 176;
constexpr uint16_t GrenadeAtPoint = 218;
constexpr uint16_t GrenadeClamped = 219;
constexpr uint16_t HeldBribe = 350;
constexpr uint16_t HeldPlaster = 352;
constexpr uint16_t HeldClub = 353;
constexpr uint16_t HeldChloroform = 354;
constexpr uint16_t HeldGun = 355;
constexpr uint16_t HeldKnife = 356;
constexpr uint16_t HeldKnuckle = 357;
constexpr uint16_t HeldRope = 358;
// Over a non-player character, for the object in hand: the act possible, then refused.
constexpr uint16_t NpcDisarm = 172;  // empty hands, its hands raised
constexpr uint16_t NpcKnuckle = 206;
constexpr uint16_t NpcKnuckleRefused = 207;
constexpr uint16_t NpcChloroform = 210;
constexpr uint16_t NpcChloroformRefused = 211;
constexpr uint16_t NpcClub = 212;
constexpr uint16_t NpcClubRefused = 213;
constexpr uint16_t NpcThrowKnife = 214;
constexpr uint16_t NpcThrowKnifeRefused = 215;
constexpr uint16_t NpcRope = 216;
constexpr uint16_t NpcRopeRefused = 217;
constexpr uint16_t NpcHandcuff = 318;
constexpr uint16_t NpcHandcuffRefused = 319;
constexpr uint16_t NpcTalk = 341;  // empty hands, a speak message
constexpr uint16_t NpcKnife = 374;
constexpr uint16_t NpcKnifeRefused = 375;
// Over a civilian, for a player character: lead it away (another leads it already), a bribe in
// hand that pays the price (or falls short), and a talk.
constexpr uint16_t CivilianEscort = 314;
constexpr uint16_t CivilianEscortTaken = 315;
constexpr uint16_t CivilianBribe = 324;
constexpr uint16_t CivilianBribeShort = 325;
constexpr uint16_t CivilianTalk = 326;
// Over a target, for a player character with empty hands: opened with the code object it
// carries (or lacks), and worked by hand.
constexpr uint16_t TargetOpen = 322;
constexpr uint16_t TargetOpenRefused = 323;
constexpr uint16_t TargetHand = 172;
// Over a character's inventory strip: a free place for the dragged object, and ammunition over
// a gun of the strip, the reload possible or refused, by calibre.
constexpr uint16_t StripPlace = 172;
constexpr uint16_t ReloadRevolver = 328;
constexpr uint16_t ReloadRevolverRefused = 329;
constexpr uint16_t ReloadShotgun = 330;
constexpr uint16_t ReloadShotgunRefused = 331;
constexpr uint16_t ReloadMachineGun = 332;
constexpr uint16_t ReloadMachineGunRefused = 333;
constexpr uint16_t ReloadRifle = 334;
constexpr uint16_t ReloadRifleRefused = 335;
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

// How a sprite steps its animation each tick, as the elements and sequences ask for it.
namespace PlayMode {
constexpr uint32_t Loop = 0;          // reports the end of each cycle
constexpr uint32_t LoopEndless = 1;   // never reports
constexpr uint32_t FramePerStep = 2;  // one frame a step, reports the wrap
constexpr uint32_t Pairs = 3;         // two frames at a time
constexpr uint32_t RandomWait = 4;    // waits a random while at its first tick
constexpr uint32_t FromKeyFrame = 5;  // a loop that starts at the key frame
constexpr uint32_t OnceHold = 6;      // once, then holds the last frame
constexpr uint32_t Frozen = 7;        // nothing moves
constexpr uint32_t HoldFirst = 8;
constexpr uint32_t HoldLast = 9;
constexpr uint32_t Backwards = 10;      // from the last frame to the first
constexpr uint32_t PairsOnceHold = 11;  // pairs once, then holds
}  // namespace PlayMode

// What playing or advancing a sprite's animation answers.
namespace PlayResult {
constexpr uint32_t Done = 0;  // the end mark (or the key frame) is reached
constexpr uint32_t Started = 1;
constexpr uint32_t Running = 2;
constexpr uint32_t CycleEnd = 3;
}  // namespace PlayResult

// Which sprite scripts a sprite loads: the kind chooses the folder.
namespace SpriteScriptKind {
constexpr uint32_t Character = 0;  // characters and titbits (Data\Characters)
constexpr uint32_t Animation = 2;  // targets and effects (Data\Animations)
constexpr uint32_t Carried = 3;    // bullets, carried weapons and grenades (Data\Characters)
}  // namespace SpriteScriptKind

// The frame holder's draw modes (a render parameter of the sprite's Draw).
namespace KTFrameDrawMode {
constexpr uint32_t NoShadow = 0;
constexpr uint32_t Silhouette = 1;
constexpr uint32_t Tinted = 2;  // the render parameters' tint colour
constexpr uint32_t Red = 3;
constexpr uint32_t Shadowed = 4;  // shadows in the shadow colour; the default
}  // namespace KTFrameDrawMode

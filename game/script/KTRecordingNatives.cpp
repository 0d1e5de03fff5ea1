/*
 * Lets a mission script record a sequence: Start opens an empty one at level 1, the natives append
 * elements that carry a command and numbered fields, and Thanx hands the whole to the world's
 * sequence manager. Script handles are checked first; a failed check warns, appends nothing and
 * gives false where the native has a result. The state between calls lives in KTScript: the
 * sequence, the level that becomes the group of the next element, and the reserved positions from
 * which later walks start. A walk can append several elements and move the level on.
 */
#include "game/script/KTRecordingNatives.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTCodes.h"
#include "game/elements/KTElementActor.h"
#include "game/level/KTDoor.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPositionInterface.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldElement.h"

namespace KTRecordingNatives {

using KTScriptNatives::Warn;

namespace {

using Generic = KTSequenceElementGeneric;
using Movement = KTSequenceElementMovement;

// Both command enums end up in the same int32_t type of an element. The two overloads let a
// recording name either one without a cast, while a value of another enum does not compile.
constexpr int32_t Code(WorldCommand c) { return static_cast<int32_t>(c); }
constexpr int32_t Code(ActorCommand c) { return static_cast<int32_t>(c); }
// Serves as "no actor" for the world's own commands and as "no stop element" in the walks;
// PatchIndex and GateIndex also give it when there is no world.
constexpr int32_t kNone = KTSequenceElement::NoElement;

// The fields of the recorded elements, by what the executing side reads there.
constexpr int32_t kSpeakerField = 0;
// A number here must stay equal to the one the executing side looks up. Fields hold ids, table
// indices, points and plain values rather than pointers.
constexpr int32_t kMovedField = 1;
constexpr int32_t kDirectionField = 7;
constexpr int32_t kTicksField = 9;
constexpr int32_t kMessageField = 10;  // and its two arguments after it
constexpr int32_t kPointField = 13;
constexpr int32_t kScrollField = 14;
constexpr int32_t kActionField = 15;
constexpr int32_t kOfferedField = 16;
constexpr int32_t kActivatedField = 17;
constexpr int32_t kSpeechField = 19;
constexpr int32_t kSpeechKindField = 20;
constexpr int32_t kVariantField = 21;
constexpr int32_t kNameField = 22;
constexpr int32_t kPopupTextField = 23;
constexpr int32_t kDialogueField = 24;
constexpr int32_t kDialogueSecondField = 25;
constexpr int32_t kAnimationField = 26;
constexpr int32_t kDoorGateField = 32;
constexpr int32_t kReplacedField = 33;
constexpr int32_t kReplacementField = 34;
constexpr int32_t kFreezeField = 35;
constexpr int32_t kDoorPatchField = 36;
constexpr int32_t kLockField = 37;
constexpr int32_t kOpenField = 38;

// The actors' commands the recordings name otherwise.
constexpr int32_t kSeekActor = Code(ActorCommand::Follow);
constexpr int32_t kTurn = Code(ActorCommand::Turn);
constexpr int32_t kPlayAnim = Code(ActorCommand::ScriptAnimationOnce);
constexpr int32_t kPlayAnimLoop = Code(ActorCommand::ScriptAnimationLoop);
constexpr int32_t kPlayAnimFreeze = Code(ActorCommand::ScriptAnimationRepeat);

// Speech: the ids below this are an NPC's own lines; the kinds tell the interface how to say
// it (a flag and subtitles choose among four).
constexpr uint32_t kNpcSpeechLimit = 28;
// The four kinds differ by fixed steps: the flag adds 16 and subtitles add 32. So 12 becomes 28
// with the flag, 44 with subtitles and 60 with both.
constexpr int32_t kSpeechKind = 12, kSpeechKindFlagged = 28;
constexpr int32_t kSubtitledKind = 44, kSubtitledKindFlagged = 60;
// Written by the speech natives that take no variant, so the variant field is present in every
// speech element.
constexpr int32_t kNoVariant = -1;
constexpr int32_t kOwnName = -1;

// Every walk of a recording.
constexpr int32_t kMotion = 19;
constexpr float kSpeed = 1.0f;
// A style is two bits. Bit 0 sets the run flag (styles 1 and 3), and styles from 2 up give the
// steps of a built walk a command class. Style 3 therefore runs and has the class; 4 and above are
// refused.
constexpr uint32_t kHighestStyle = 3;
constexpr uint32_t kRunFlag = Movement::RunFlag;
constexpr uint32_t kOffMapFlag = KTSequenceElement::MayLeaveMapFlag;
// Styles 2 and 3 give the walk's steps these classes.
constexpr int32_t kMoveClass = 6;
// Used by RecordMoveNear, whose walk takes a stopping distance; kMoveClass is for RecordMove,
// which walks with a distance of 0.
constexpr int32_t kMoveNearClass = 7;
constexpr float kDoorRadiusSquared = 90000.0f;
// Half of this turns a direction round: 3 gives 3 + 8 = 11, and 12 gives 20 % 16 = 4.
constexpr int32_t kDirections = 16;
// Passed by a script as the direction of RecordEnterGame or RecordLeaveGame, it asks for the
// direction the actor has at the moment of recording.
constexpr int32_t kOwnFacing = -1;
// The lowest message value RecordSeekActorMessageWithArguments accepts: 1000 passes, 999 is
// refused. The other message natives do not test their value against it.
constexpr int32_t kCustomEvents = 1000;

// Each of these texts is reported by at least two natives, so changing one changes the warning of
// all its users.
const char* const kNotStarted =
    "Script Error: To create a sequence you must initialize the sequence at first";
const char* const kNotStartedFireAt =
    "Script Error: to declare a fire at sequence you must initialize the sequence at first";
const char* const kNotStartedPlayAnim =
    "Script Error: to declare a play anim sequence you must initialize the sequence at first";
const char* const kIllegalActor = "Script Error: You tried to create a move sequence with an illegal actor";
const char* const kIllegalLocationType =
    "Script Error: You tried to create a move sequence with an illegal location type";
const char* const kIllegalStyle = "Script Error: You tried to create a move sequence with an illegal style";
const char* const kIllegalStyleAch =
    "ACH ! Script Error : You tried to create a move sequence with an illegal style";
const char* const kNotARealDoor =
    "O JE ! Script Error: Trying to open/close a patch that appears not to be a real door.";
const char* const kNotAnActorThing = "Script Error: trying to do a play anim on a non actor thing.";

// Level 0 means that no recording is open. Start sets 1, so an open recording has a level of at
// least 1.
bool Open() { return KTScript::RecordingLevel() != 0; }
int32_t Level() { return static_cast<int32_t>(KTScript::RecordingLevel()); }

// A failed check: its warning, and false.
bool Refuse(int32_t line, const char* text)
{
    Warn(line, "%s", text);
    return false;
}

// What a handle names: registered, or any element at all (the checks that ask only for one).
KTWorldElement* Registered(uint32_t handle) { return KTScript::Element(handle); }
// Use this where an element need not be in the registry; Registered gives null for one the
// registry does not hold. Natives choose between the two on purpose per check, so swapping them
// changes which handles a script may pass.
KTWorldElement* Any(uint32_t handle) { return KTScript::AnyElement(handle); }
// This and the tests below accept null and answer false, so a native can test a lookup's result
// once and refuse a bad handle and a wrong kind together.
bool InHumanCategory(const KTWorldElement* e)
{
    return e && KTElementKind::CategoryOf(e->Kind()) == KTElementCategory::Human;
}
bool IsHuman(const KTWorldElement* e) { return e && KTElementKind::IsHuman(e->Kind()); }
bool IsNpc(const KTWorldElement* e) { return e && KTElementKind::IsNpc(e->Kind()); }
bool IsPc(const KTWorldElement* e) { return e && KTElementKind::IsPlayerCharacter(e->Kind()); }
bool IsTarget(const KTWorldElement* e) { return e && KTElementKind::IsTarget(e->Kind()); }
// Null becomes kNone, which is how a message without a receiver gets its actor id.
int32_t IdOf(const KTWorldElement* e) { return e ? e->Id() : kNone; }

// The point a location names; null for none and for a line or a zone.
const KTMapPointRef* PointOf(uint32_t location)
{
    // The kind is asked first, so Point is called only for a location of kind 0.
    return KTScript::LocationKind(location) == 0 ? KTScript::Point(location) : nullptr;
}
// Gives a copy, so the walks keep their target whatever later happens to the location.
KTMapPosition PositionOf(const KTMapPointRef& point) { return {point.x, point.y, point.layer, point.sector}; }

// The real door a handle names, or null.
KTPatch* RealDoor(uint32_t handle)
{
    KTPatch* patch = KTScript::Patch(handle);
    return patch && patch->realDoor ? patch : nullptr;
}
int32_t PatchIndex(KTPatch* patch)
{
    // An element names a patch by its index in the grid's table. The index is looked up while
    // recording, so it holds only as long as the table keeps its order.
    KTEngine* world = KTScript::World();
    return world ? world->Grid().Patches().Find(patch, 1) : kNone;
}
int32_t GateIndex(KTGateBase* gate)
{
    KTEngine* world = KTScript::World();
    return world ? world->Grid().Gates().Find(gate, 1) : kNone;
}

std::unique_ptr<Generic> NewGeneric(int32_t type, int32_t actorId = kNone)
{
    // The element gets the level of this moment as its group. A caller must therefore create it
    // before it moves the level, and one made without an actor id belongs to the world itself.
    return std::make_unique<Generic>(Level(), type, actorId);
}
bool RecordPlain(int32_t type, int32_t actorId, const char* native)
{
    // For commands that need no field. RecordCheck takes the element over and appends it, or
    // reports under the native's name when no recording is open, which is why several callers do
    // not test Open themselves.
    return KTScript::RecordCheck(std::make_unique<KTSequenceElement>(Level(), type, actorId), native);
}

// The camera natives' checks, then their point.
const KTMapPointRef* CameraPoint(uint32_t location, int32_t line)
{
    // The recording is tested before the location, so a script that makes both mistakes hears of
    // the missing Start first. The kind of location is looked at only when both have passed.
    const char* refusal = nullptr;
    if (!Open())
        refusal = kNotStartedFireAt;
    else if (location == 0)
        refusal = "JETZT GEHT'S LOS ! Script error : Trying to move the camera to NULL !";
    if (refusal) {
        Refuse(line, refusal);
        return nullptr;
    }
    const KTMapPointRef* point = PointOf(location);
    if (!point) Refuse(line, "Script Error: Wrong kind of location for this operation");
    return point;
}

// Shared by all camera natives. The line is the caller's, so a warning points to the native and
// not to this helper.
bool RecordCamera(uint32_t location, int32_t type, const int32_t* scroll, const char* native, int32_t line)
{
    const KTMapPointRef* point = CameraPoint(location, line);
    if (!point) return false;
    auto element = NewGeneric(type);
    element->AddField(kPointField, QFGeoPoint2D(point->x, point->y));
    // A null pointer leaves the field out, while a pointer to 0 writes it with the value 0.
    // RecordJumpCameraTo relies on the first, RecordScrollCameraTo on the second.
    if (scroll) element->AddField(kScrollField, *scroll);
    return KTScript::RecordCheck(std::move(element), native);
}

// Expects an actor that the caller has already checked: it is used without a null test. The speech
// id's limit for NPCs is also the caller's business.
bool RecordSpeech(KTWorldElement* actor, uint32_t speech, int32_t variant, bool flag, bool subtitled,
                  const char* native)
{
    auto element = NewGeneric(Code(ActorCommand::Speak), actor->Id());
    element->AddField(kSpeechField, static_cast<int32_t>(speech));
    element->AddField(kVariantField, variant);
    // For example, a flagged line with subtitles takes kSubtitledKindFlagged, 60, and a plain one
    // without them kSpeechKind, 12.
    const int32_t kind = subtitled ? (flag ? kSubtitledKindFlagged : kSubtitledKind)
                                   : (flag ? kSpeechKindFlagged : kSpeechKind);
    element->AddField(kSpeechKindField, kind);
    return KTScript::RecordCheck(std::move(element), native);
}

// The three animation natives differ only in the type they pass and in their checks; the animation
// number goes into the element as the script gave it. The actor must not be null.
bool RecordAnimation(KTWorldElement* actor, int32_t type, int32_t animation, const char* native)
{
    auto element = NewGeneric(type, actor->Id());
    element->AddField(kAnimationField, animation);
    return KTScript::RecordCheck(std::move(element), native);
}

void RecordMessage(uint32_t actor, int32_t value, int32_t first, int32_t second, const char* native,
                   int32_t line)
{
    KTWorldElement* receiver = nullptr;
    // Handle 0 is a valid choice and means a message without a receiver. Any other handle must
    // lead to an element in the human category; one that names nothing is refused and does not
    // turn into a message without a receiver.
    if (actor != 0) {
        receiver = Any(actor);
        if (!InHumanCategory(receiver)) {
            Refuse(line, "Script Error : trying to send a message to non actor object.");
            return;
        }
    }
    auto element = NewGeneric(Code(WorldCommand::SendMessage), IdOf(receiver));
    // All three fields are written even for RecordSendMessage, which passes 0 for both arguments,
    // so fields 10, 11 and 12 are there in every message element.
    element->AddField(kMessageField, value);
    element->AddField(kMessageField + 1, first);
    element->AddField(kMessageField + 2, second);
    KTScript::RecordCheck(std::move(element), native);
}

// The field tells the two users apart: kLockField for locking and kOpenField for opening, each
// with its own command. Only a patch flagged as a real door gets through, and the patch is stored
// by index.
void RecordDoor(uint32_t door, int32_t type, int32_t field, bool value, const char* native, int32_t line)
{
    KTPatch* patch = RealDoor(door);
    if (!patch) {
        Refuse(line, kNotARealDoor);
        return;
    }
    auto element = NewGeneric(type);
    element->AddField(kDoorPatchField, PatchIndex(patch));
    element->AddField(field, value);
    KTScript::RecordCheck(std::move(element), native);
}

// ---- Walks ----

uint32_t FlagsOf(uint32_t style, uint32_t base) { return base | ((style & 1) ? kRunFlag : 0); }

// Gives null for a null element as well as for one that is not an actor, so callers test the
// result once.
KTElementActor* ActorOf(KTWorldElement* element) { return dynamic_cast<KTElementActor*>(element); }
int32_t FacingOf(KTWorldElement* element)
{
    KTElementActor* actor = ActorOf(element);
    // An element that is not an actor faces direction 0.
    return actor ? actor->Placement().direction : 0;
}

// The builder's walk from start to the target at the recording level, the steps' classes set
// for styles 2 and 3 and the level left at the last step's group. Without a route nothing is
// appended and the level stays where it was.
bool RecordWalk(int32_t actorId, const KTMapPosition& start, const KTMapPosition& target, float stop,
                uint32_t style, int32_t raisedClass)
{
    KTSequence* sequence = KTScript::RecordedSequence();
    if (!sequence) return false;
    // The count before building is the index of the first new step. It serves twice below: to see
    // whether a route was found and to find where the new steps begin.
    const uint32_t before = sequence->ElementCount();
    int32_t level = Level();
    // The builder moves level on as it adds groups and leaves it one past the last. Starting at 3
    // with steps in groups 3, 4 and 5, it comes back as 6.
    sequence->BuildMovementSequence(level, actorId, kMotion, start, target, kNone, stop, FlagsOf(style, 0),
                                    kSpeed);
    // This false comes without a warning; the script learns of the missing route only from the
    // result.
    if (sequence->ElementCount() == before) return false;
    if (style >= 2)
        for (uint32_t i = before; i < sequence->ElementCount(); ++i)
            sequence->ElementAt(i).commandClass = raisedClass;
    // One less than the builder's level is the group of the last step, 5 in the case above. The
    // next element then joins that group unless the script calls IncrementSequenceLevel first;
    // setting 6 here would skip that choice.
    KTScript::SetRecordingLevel(static_cast<uint32_t>(level - 1));
    return true;
}

// The seek element; false (reported) for a refused actor or target or when no recording is
// open.
bool RecordSeek(uint32_t actor, uint32_t target, uint32_t style, float distance, const char* native,
                KTSequenceElement** appended)
{
    // Both handles must name registered elements, and the walker must be human while the target
    // may be of any kind. The style is not tested here, so callers must refuse those above
    // kHighestStyle first.
    KTWorldElement* walker = Registered(actor);
    KTWorldElement* sought = Registered(target);
    if (!IsHuman(walker) || !sought) return Refuse(__LINE__, kIllegalActor);
    // The target is kept by id and no route is built now: the recording holds one element, and the
    // level stays as it is.
    auto element = Movement::Approach(Level(), kSeekActor, walker->Id(), kMotion, sought->Id(), distance,
                                      FlagsOf(style, 0));
    // Taken before the move, because the unique_ptr is null afterwards. Once RecordCheck succeeds
    // the sequence owns the element, so this pointer is for use straight away and must not be kept
    // or deleted.
    KTSequenceElement* kept = element.get();
    if (!KTScript::RecordCheck(std::move(element), native)) return false;
    if (appended) *appended = kept;
    return true;
}

bool RecordSeekWithMessage(uint32_t actor, uint32_t target, uint32_t style, float distance, uint32_t receiver,
                           int32_t value, int32_t first, int32_t second, bool withArguments)
{
    // The name is chosen once, so that warnings and RecordCheck speak of the native the script
    // really called.
    const char* native = withArguments ? "RecordSeekActorMessageWithArguments" : "RecordSeekActorMessage";
    KTWorldElement* told = nullptr;
    // Receiver, style and value are all checked before the seek is recorded. A refusal after that
    // point would leave a seek without its message in the sequence.
    if (receiver != 0) {
        told = Any(receiver);
        if (!InHumanCategory(told)) {
            Warn(__LINE__, "Script Error: Wrong parameters for %s method", native);
            return false;
        }
    }
    if (style > kHighestStyle) return Refuse(__LINE__, kIllegalStyleAch);
    // The value is signed, so a negative one is refused too; the text prints it unsigned, -1 as
    // 4294967295.
    if (withArguments && value < kCustomEvents) {
        Warn(__LINE__, "Script Error: ID for custom event is %u, must be >= 1000.",
             static_cast<uint32_t>(value));
        return false;
    }
    KTSequenceElement* seek = nullptr;
    if (!RecordSeek(actor, target, style, distance, native, &seek)) return false;
    // The group is 1 and not the recording's level, since the message is the first element of a
    // sequence of its own.
    auto message = std::make_unique<Generic>(1, Code(WorldCommand::SendMessage), IdOf(told));
    message->AddField(kMessageField, value);
    message->AddField(kMessageField + 1, first);
    message->AddField(kMessageField + 2, second);
    // The message hangs on the seek as its follow-up rather than standing in the recorded
    // sequence. The seek element owns that small sequence, so nothing else has to release it.
    seek->followUp = std::make_unique<KTSequence>();
    KTSequenceElement::AddToSequence(std::move(message), *seek->followUp);
    return true;
}

// The point beyond the map's edge seen from the point along the direction.
QFGeoPoint2D OutsideFrom(const QFGeoPoint2D& point, int32_t direction)
{
    // Both points begin as the given point, so without a world the result is that point itself.
    QFGeoPoint2D edge = point, outside = point;
    if (KTEngine* world = KTScript::World())
        world->Grid().FindLevelEdgeExit(edge, outside, point, static_cast<uint32_t>(direction));
    return outside;
}

}  // namespace

// ---- The recording ----

bool Start()
{
    // A sequence still held by KTScript blocks a new one, so Thanx must come between two calls of
    // Start. The running recording is left untouched.
    if (KTScript::RecordedSequence())
        return Refuse(__LINE__,
                      "Script error in Start: you cannont start a new record sequence while another "
                      "is still being recorded.");
    KTScript::SetRecordedSequence(std::make_unique<KTSequence>());
    // From here on Open answers true. Reservations are cleared as well, so no walk starts from a
    // place that belongs to an earlier recording.
    KTScript::SetRecordingLevel(1);
    KTScript::ClearReservedPositions();
    return true;
}

bool Thanx()
{
    if (!Open())
        return Refuse(__LINE__, "Script Error in Thanx: End a sequence recording without ever started it.");
    // The sequence is taken out first, then the recording is closed and its reservations cleared.
    // All this happens for an empty sequence too, so the script can call Start again afterwards.
    std::unique_ptr<KTSequence> sequence = KTScript::TakeRecordedSequence();
    KTScript::CloseRecording();
    KTScript::ClearReservedPositions();
    KTEngine* world = KTScript::World();
    // An empty sequence gets a warning and is dropped, yet the native still gives true; false
    // means only that nothing was being recorded. On registration the manager becomes the owner.
    if (!sequence || sequence->ElementCount() == 0)
        Warn(__LINE__, "Script Error: Trying to launch an empty sequence.");
    else if (world)
        world->SequenceManager().RegisterSequence(std::move(sequence));
    return true;
}

uint32_t IncrementSequenceLevel()
{
    // Gives the level in force afterwards, or 0 when no recording is open.
    uint32_t level = KTScript::RecordingLevel();
    if (level < 1) {
        Warn(__LINE__, "Trying to increment the sequence level without starting a sequence");
        return 0;
    }
    KTSequence* sequence = KTScript::RecordedSequence();
    // The level rises only if the last element already uses it, so no group stays empty. After
    // Start a call leaves 1; after an element in group 1 it gives 2, and a second call in a row
    // still gives 2.
    if (sequence && sequence->ElementCount() > 0 &&
        sequence->ElementAt(sequence->ElementCount() - 1).group == static_cast<int32_t>(level))
        KTScript::SetRecordingLevel(++level);
    return level;
}

// ---- Elements without a walk ----

void RecordStopActor(uint32_t actor)
{
    KTWorldElement* element = Registered(actor);
    if (!element) {
        Refuse(__LINE__, "Script Error: Trying to stop an invalid actor by record.");
        return;
    }
    // Tested apart from the null case only to give its own warning; the other natives that use
    // InHumanCategory let it cover both.
    if (!InHumanCategory(element)) {
        Refuse(__LINE__, "Script Error: Trying to stop an 'actor' who has no legs.");
        return;
    }
    RecordPlain(Code(ActorCommand::StopActor), element->Id(), "RecordStopActor");
}

bool RecordLeaveCorpse(uint32_t taker)
{
    // Only a player character is accepted, and the command is recorded on the one who carries, not
    // on the corpse.
    KTWorldElement* element = Any(taker);
    if (!IsPc(element))
        return Refuse(__LINE__, "Script Error: In RecordLeaveCorpse, the taker is not a valid actor");
    return RecordPlain(Code(ActorCommand::LeaveCorpse), element->Id(), "RecordLeaveCorpse");
}

bool RecordSitDown(uint32_t actor)
{
    KTWorldElement* element = Any(actor);
    if (!InHumanCategory(element))
        return Refuse(__LINE__, "ACHTUNG : Script error (\"RecordSitDown\") : invalid actor !");
    return RecordPlain(Code(ActorCommand::SitDown), element->Id(), "RecordSitDown");
}

bool RecordSurrender(uint32_t actor)
{
    KTWorldElement* element = Registered(actor);
    if (!element) return Refuse(__LINE__, "OJE ! Script Error (RecordSurrender) : Invalid actor.");
    if (!IsHuman(element))
        return Refuse(__LINE__, "OJE ! Script Error (RecordSurrender) : Actor not a human.");
    return RecordPlain(Code(ActorCommand::Surrender), element->Id(), "RecordSurrender");
}

bool RecordLockAI(uint32_t actor)
{
    // Asks for a registered element, where RecordSitDown takes any. RecordUnlockAI makes the same
    // checks and records the opposite command.
    KTWorldElement* element = Registered(actor);
    if (!InHumanCategory(element))
        return Refuse(__LINE__, "Script Error: Wrong parameters for lock AI method");
    return RecordPlain(Code(ActorCommand::LockAI), element->Id(), "RecordLockAI");
}

bool RecordUnlockAI(uint32_t actor)
{
    KTWorldElement* element = Registered(actor);
    if (!InHumanCategory(element))
        return Refuse(__LINE__, "Script Error: Wrong parameters for unlock AI method");
    return RecordPlain(Code(ActorCommand::UnlockAI), element->Id(), "RecordUnlockAI");
}

bool RecordLockUser()
{
    // Tested here because this native has no other argument check and wants its own text.
    // RecordPlain would also refuse without a recording.
    if (!Open()) return Refuse(__LINE__, kNotStartedFireAt);
    return RecordPlain(Code(WorldCommand::LockUser), kNone, "RecordLockUser");
}

bool RecordUnLockUser()
{
    if (!Open()) return Refuse(__LINE__, kNotStartedFireAt);
    return RecordPlain(Code(WorldCommand::UnlockUser), kNone, "RecordUnLockUser");
}

bool RecordClearCameraLock()
{
    // Has no test of its own: RecordCheck, reached through RecordPlain, deals with a recording
    // that is not open.
    return RecordPlain(Code(WorldCommand::ClearCameraLock), kNone, "RecordClearCameraLock");
}

bool RecordLockCameraOn(uint32_t element)
{
    KTWorldElement* followed = Any(element);
    if (!InHumanCategory(followed))
        return Refuse(__LINE__, "Script Error (RecordLockCameraOn) : Illegal actor");
    // The command belongs to the world, so the actor id is kNone and the followed element goes in
    // as the element's second id.
    return KTScript::RecordCheck(std::make_unique<KTSequenceElementDerived>(
                                     Level(), Code(WorldCommand::LockCameraOn), kNone, followed->Id()),
                                 "RecordLockCameraOn");
}

bool RecordDestroyTarget(uint32_t target)
{
    KTWorldElement* element = Registered(target);
    if (!element) return Refuse(__LINE__, "OJE ! Script Error (RecordDestroyTarget) : Invalid actor.");
    if (!IsTarget(element))
        return Refuse(__LINE__, "OJE ! Script Error (RecordDestroyTarget) : Actor not a target.");
    // Recorded as a damage element on the target, with none for the other ids and zero for all
    // amounts; the command alone says what is to happen.
    return KTScript::RecordCheck(
        std::make_unique<KTSequenceElementDamage>(Level(), Code(ActorCommand::DestroyTarget), element->Id(),
                                                  kNone, kNone, 0, 0, 0.0f),
        "RecordDestroyTarget");
}

bool RecordPlayDialog(int32_t dialogue)
{
    auto element = NewGeneric(Code(WorldCommand::PlayDialog));
    element->AddField(kDialogueField, dialogue);
    // The script has no argument for the second field, so it is always 0.
    element->AddField(kDialogueSecondField, 0);
    return KTScript::RecordCheck(std::move(element), "RecordPlayDialog");
}

bool RecordScrollCameraTo(uint32_t location)
{
    // The same command as RecordMoveCameraTo with a scroll value of 0. It needs a variable because
    // RecordCamera takes the value by pointer.
    const int32_t scroll = 0;
    return RecordCamera(location, Code(WorldCommand::ScrollCamera), &scroll, "RecordScrollCameraTo",
                        __LINE__);
}

bool RecordMoveCameraTo(uint32_t location, int32_t scroll)
{
    return RecordCamera(location, Code(WorldCommand::ScrollCamera), &scroll, "RecordMoveCameraTo", __LINE__);
}

bool RecordJumpCameraTo(uint32_t location)
{
    // Null keeps the scroll field out of the element.
    return RecordCamera(location, Code(WorldCommand::JumpCamera), nullptr, "RecordJumpCameraTo", __LINE__);
}

bool RecordTimer(int32_t ticks)
{
    auto element = NewGeneric(Code(WorldCommand::Timer));
    element->AddField(kTicksField, ticks);
    return KTScript::RecordCheck(std::move(element), "RecordTimer");
}

void RecordFreezeAll(bool freeze)
{
    auto element = NewGeneric(Code(WorldCommand::FreezeAll));
    element->AddField(kFreezeField, freeze);
    KTScript::RecordCheck(std::move(element), "RecordFreezeAll");
}

void RecordDisplayPopupText(int32_t text)
{
    auto element = NewGeneric(Code(WorldCommand::DisplayPopupText));
    element->AddField(kPopupTextField, text);
    KTScript::RecordCheck(std::move(element), "RecordDisplayPopupText");
}

bool RecordSpeak(uint32_t actor, uint32_t speech, bool flag)
{
    if (!Open())
        return Refuse(__LINE__,
                      "Script Error: to declare a speak sequence you must initialize the sequence at first");
    KTWorldElement* element = Any(actor);
    if (!IsHuman(element))
        return Refuse(__LINE__, "Script Error: trying to do a record speak on a non-human.");
    // For an NPC, 27 is the highest id that passes. The id is unsigned, so a script's -1 arrives
    // as 4294967295 and is refused as well. Other humans have no limit here.
    if (IsNpc(element) && speech >= kNpcSpeechLimit) {
        Warn(__LINE__, "Script Error: ID for speak is %u, must be < %u.", speech, kNpcSpeechLimit);
        return false;
    }
    return RecordSpeech(element, speech, kNoVariant, flag, false, "RecordSpeak");
}

bool RecordSpeakVariant(uint32_t actor, uint32_t speech, int32_t variant, bool flag)
{
    if (!Open())
        return Refuse(
            __LINE__,
            "Script Error: to declare a speak PC sequence you must initialize the sequence at first");
    KTWorldElement* element = Any(actor);
    if (!IsHuman(element))
        return Refuse(__LINE__, "Script Error: trying to do a record speak on a non-human.");
    // Differs from RecordSpeak in that the script's variant is written where that one writes
    // kNoVariant.
    return RecordSpeech(element, speech, variant, flag, false, "RecordSpeakVariant");
}

bool RecordSpeakSubtitled(uint32_t actor, uint32_t speech, bool flag)
{
    if (!Open())
        return Refuse(__LINE__,
                      "Script Error (RecordSpeakSubtitled) : to declare a speak sequence you must "
                      "initialize the sequence at first");
    KTWorldElement* element = Any(actor);
    if (!IsHuman(element))
        return Refuse(__LINE__,
                      "Script Error (RecordSpeakSubtitled) : trying to do a record speak on a non-human.");
    if (IsNpc(element) && speech >= kNpcSpeechLimit) {
        Warn(__LINE__, "Script Error ( RecordSpeakSubtitled) : ID for speak is %u, must be < %u.", speech,
             kNpcSpeechLimit);
        return false;
    }
    // The true before the name asks for subtitles and leads to kind 44, or 60 with the flag. The
    // checks are those of RecordSpeak.
    return RecordSpeech(element, speech, kNoVariant, flag, true, "RecordSpeakSubtitled");
}

bool RecordSpeakVariantSubtitled(uint32_t actor, uint32_t speech, int32_t variant, bool flag)
{
    if (!Open())
        return Refuse(__LINE__,
                      "Script Error (RecordSpeakVariantSubtitled) : to declare a speak PC sequence you "
                      "must initialize the sequence at first");
    KTWorldElement* element = Any(actor);
    // A handle that names nothing gets its own warning here; the other speech natives report it as
    // a non-human.
    if (!element) return Refuse(__LINE__, "Script Error (RecordSpeakVariantSubtitled) : Invalid actor !");
    if (!IsHuman(element))
        return Refuse(
            __LINE__,
            "Script Error (RecordSpeakVariantSubtitled) : trying to do a record speak on a non-human.");
    return RecordSpeech(element, speech, variant, flag, true, "RecordSpeakVariantSubtitled");
}

bool RecordPlayAnim(uint32_t actor, int32_t animation)
{
    KTWorldElement* element = Any(actor);
    // The actor is tested before the recording, so when both are wrong the script is told about
    // the actor. RecordPlayAnimFreeze tests them the other way round.
    if (!element) return Refuse(__LINE__, "Script error in RecordPlayAnim: trying yto use an invalid actor.");
    if (!Open()) return Refuse(__LINE__, kNotStartedPlayAnim);
    // Targets can be animated as well as elements of the human category.
    if (!InHumanCategory(element) && !IsTarget(element)) return Refuse(__LINE__, kNotAnActorThing);
    return RecordAnimation(element, kPlayAnim, animation, "RecordPlayAnim");
}

bool RecordPlayAnimLoop(uint32_t actor, int32_t animation)
{
    KTWorldElement* element = Any(actor);
    if (!element)
        return Refuse(__LINE__, "Script error in RecordPlayAnimLoop: trying yto use an invalid actor.");
    if (!Open()) return Refuse(__LINE__, kNotStartedPlayAnim);
    // Any registered element may loop an animation, whatever its kind. The two lookups separate a
    // handle that names nothing from an element that exists outside the registry.
    if (!Registered(actor)) return Refuse(__LINE__, kNotAnActorThing);
    return RecordAnimation(element, kPlayAnimLoop, animation, "RecordPlayAnimLoop");
}

bool RecordPlayAnimFreeze(uint32_t actor, int32_t animation)
{
    if (!Open()) return Refuse(__LINE__, kNotStartedPlayAnim);
    KTWorldElement* element = Any(actor);
    if (!InHumanCategory(element) && !IsTarget(element))
        return Refuse(__LINE__, "Script Error: trying to do a play anim on neither an actor nor a target.");
    // Recorded with ActorCommand::ScriptAnimationRepeat, the command this recording calls
    // kPlayAnimFreeze.
    return RecordAnimation(element, kPlayAnimFreeze, animation, "RecordPlayAnimFreeze");
}

bool RecordTurnTo(uint32_t actor, uint32_t location)
{
    KTWorldElement* element = Any(actor);
    if (!InHumanCategory(element))
        return Refuse(__LINE__, "ACHTUNG : Script error (\"RecordTurnTo\") : invalid actor !");
    const KTMapPointRef* point = PointOf(location);
    if (!point) return Refuse(__LINE__, "ACHTUNG : Script error in \"RecordTurnTo\" : invalid location !");
    auto turn = NewGeneric(kTurn, element->Id());
    // Only the point is written. RecordTurn uses the same command with a direction field, so the
    // presence of that field is what distinguishes the two elements.
    turn->AddField(kPointField, QFGeoPoint2D(point->x, point->y));
    return KTScript::RecordCheck(std::move(turn), "RecordTurnTo");
}

bool RecordTurn(uint32_t actor, int32_t direction)
{
    KTWorldElement* element = Any(actor);
    if (!InHumanCategory(element))
        return Refuse(__LINE__, "ACHTUNG : Script error (\"RecordTurn\") : invalid actor !");
    auto turn = NewGeneric(kTurn, element->Id());
    // The point field is written here too, as (0, 0), so every turn element has one. The direction
    // is stored unchanged.
    turn->AddField(kPointField, QFGeoPoint2D(0.0f, 0.0f));
    turn->AddField(kDirectionField, direction);
    return KTScript::RecordCheck(std::move(turn), "RecordTurn");
}

bool RecordReplaceAnim(uint32_t actor, int32_t animation, int32_t replacement)
{
    KTWorldElement* element = Any(actor);
    if (!InHumanCategory(element))
        return Refuse(__LINE__,
                      "Script Error: You tried to create a replace-anim sequence with an illegal actor");
    auto replace = NewGeneric(Code(ActorCommand::ReplaceAnimation), element->Id());
    // RecordRestoreAnim names the animation in this same field, so a script undoes a replacement
    // by passing the animation that was replaced, not its replacement.
    replace->AddField(kReplacedField, animation);
    replace->AddField(kReplacementField, replacement);
    return KTScript::RecordCheck(std::move(replace), "RecordReplaceAnim");
}

bool RecordRestoreAnim(uint32_t actor, int32_t animation)
{
    if (!Open()) return Refuse(__LINE__, kNotStarted);
    KTWorldElement* element = Any(actor);
    if (!InHumanCategory(element))
        return Refuse(__LINE__,
                      "Script Error: You tried to create a restore-anim sequence with an illegal actor");
    auto restore = NewGeneric(Code(ActorCommand::RestoreAnimation), element->Id());
    restore->AddField(kReplacedField, animation);
    return KTScript::RecordCheck(std::move(restore), "RecordRestoreAnim");
}

bool RecordActionAvailable(uint32_t actor, int32_t action, bool available)
{
    KTWorldElement* element = Any(actor);
    if (!InHumanCategory(element))
        return Refuse(__LINE__,
                      "Script Error: You tried to create a action available sequence with an illegal actor");
    // A command of the world, but recorded with the character's id as the element's actor. The
    // action and the truth value travel as two separate fields.
    auto offer = NewGeneric(Code(WorldCommand::ActionAvailable), element->Id());
    offer->AddField(kActionField, action);
    offer->AddField(kOfferedField, available);
    return KTScript::RecordCheck(std::move(offer), "RecordActionAvailable");
}

bool RecordCharacterAvailable(uint32_t actor, bool available)
{
    KTWorldElement* element = Any(actor);
    if (!InHumanCategory(element))
        return Refuse(__LINE__, "Script Error (RecordCharacterAvailable) : Illegal actor");
    auto activate = NewGeneric(Code(WorldCommand::CharacterAvailable), element->Id());
    activate->AddField(kActivatedField, available);
    return KTScript::RecordCheck(std::move(activate), "RecordCharacterAvailable");
}

void RecordSendMessage(uint32_t actor, int32_t value)
{
    // Gives 0 for both arguments; otherwise the same path as RecordSendMessageWithArguments.
    RecordMessage(actor, value, 0, 0, "RecordSendMessage", __LINE__);
}

void RecordSendMessageWithArguments(uint32_t actor, int32_t value, int32_t first, int32_t second)
{
    RecordMessage(actor, value, first, second, "RecordSendMessageWithArguments", __LINE__);
}

void RecordLockRealDoor(uint32_t door, bool lock)
{
    RecordDoor(door, Code(WorldCommand::LockRealDoor), kLockField, lock, "RecordLockRealDoor", __LINE__);
}

void RecordSetRealDoorState(uint32_t door, bool open)
{
    RecordDoor(door, Code(WorldCommand::SetRealDoorState), kOpenField, open, "RecordSetRealDoorState",
               __LINE__);
}

bool RecordAddExclamationToDiary(uint32_t pc, int32_t exclamation, int32_t variant)
{
    if (!Open())
        return Refuse(
            __LINE__,
            "NEIN ! Script Error (RecordAddExclamationToDiary) : You must initialize the sequence at first");
    KTWorldElement* element = Registered(pc);
    if (!IsPc(element))
        return Refuse(__LINE__,
                      "OJE ! Script Error (RecordAddExclamationToDiary) : Invalid actor (only PCs allowed).");
    auto line = NewGeneric(Code(WorldCommand::AddExclamationToDiary));
    line->AddField(kSpeechField, exclamation);
    line->AddField(kVariantField, variant);
    // The speaker goes into a field instead of the element's actor id, which stays kNone because
    // the diary command is the world's. No name field is written for a player character.
    line->AddField(kSpeakerField, element->Id());
    return KTScript::RecordCheck(std::move(line), "RecordAddExclamationToDiary");
}

bool RecordAddExclamationToDiaryNamed(uint32_t npc, int32_t name, int32_t exclamation, int32_t variant)
{
    if (!Open())
        return Refuse(__LINE__,
                      "NEIN ! Script Error (RecordAddExclamationToDiaryNamed) : You must initialize the "
                      "sequence at first");
    KTWorldElement* element = Registered(npc);
    if (!IsNpc(element))
        return Refuse(
            __LINE__,
            "OJE ! Script Error (RecordAddExclamationToDiaryNamed) : Invalid actor (only NPCs allowed).");
    auto line = NewGeneric(Code(WorldCommand::AddExclamationToDiary));
    line->AddField(kSpeechField, exclamation);
    line->AddField(kVariantField, variant);
    // An NPC's line carries a name chosen by the script; apart from it, the element has the same
    // fields as that of a player character.
    line->AddField(kNameField, name);
    line->AddField(kSpeakerField, element->Id());
    return KTScript::RecordCheck(std::move(line), "RecordAddExclamationToDiaryNamed");
}

bool RecordAddPopupTextToDiary(int32_t text)
{
    if (!Open())
        return Refuse(
            __LINE__,
            "NEIN ! Script Error (RecordAddPopupTextToDiary) : You must initialize the sequence at first");
    auto line = NewGeneric(Code(WorldCommand::AddPopupTextToDiary));
    line->AddField(kPopupTextField, text);
    // This native has no name argument, so -1 is written where RecordAddPopupTextToDiaryNamed puts
    // the script's name.
    line->AddField(kNameField, kOwnName);
    return KTScript::RecordCheck(std::move(line), "RecordAddPopupTextToDiary");
}

bool RecordAddPopupTextToDiaryNamed(uint32_t human, int32_t name, int32_t text)
{
    if (!Open())
        return Refuse(__LINE__,
                      "NEIN ! Script Error (RecordAddPopupTextToDiaryNamed) : You must initialize the "
                      "sequence at first");
    if (!IsHuman(Registered(human)))
        return Refuse(
            __LINE__,
            "OJE ! Script Error (RecordAddPopupTextToDiaryNamed) : Invalid actor (only humans allowed).");
    auto line = NewGeneric(Code(WorldCommand::AddPopupTextToDiary));
    line->AddField(kPopupTextField, text);
    line->AddField(kNameField, name);
    return KTScript::RecordCheck(std::move(line), "RecordAddPopupTextToDiaryNamed");
}

bool RecordMoveActor(uint32_t actor, bool up)
{
    if (!Open())
        return Refuse(__LINE__,
                      "NEIN ! Script Error (RecordMoveActor) : You must initialize the sequence at first");
    KTWorldElement* element = Registered(actor);
    if (!element) return Refuse(__LINE__, "Script Error (RecordMoveActor) : Invalid actor.");
    auto move = NewGeneric(Code(WorldCommand::MoveActor));
    move->AddField(kMovedField, element->Id());
    // The truth value becomes 1 for up and 0 for down, in the field that holds a direction in
    // RecordTurn. The actor is named by a field here as well.
    move->AddField(kDirectionField, up ? 1 : 0);
    return KTScript::RecordCheck(std::move(move), "RecordMoveActor");
}

// ---- Walks ----

bool RecordMove(uint32_t actor, uint32_t location, uint32_t style)
{
    KTWorldElement* walker = Any(actor);
    if (!walker) return Refuse(__LINE__, "Script error in RecordMove: invalid actor.");
    if (!Open()) return Refuse(__LINE__, kNotStarted);
    if (location == 0)
        return Refuse(__LINE__,
                      "Script Error: You tried to create a move sequence with a location that was NULL");
    const KTMapPointRef* point = PointOf(location);
    if (!point) return Refuse(__LINE__, kIllegalLocationType);
    if (!InHumanCategory(walker)) return Refuse(__LINE__, kIllegalActor);
    const KTMapPosition target = PositionOf(*point);
    // The start comes from the recording's reserved positions and not from where the actor stands
    // now, since nothing recorded so far has been played. Two walks in a row can thus join: the
    // second begins where the first ends.
    const KTMapPosition start = KTScript::FindReservedLocation(walker->Id(), target);
    if (style > kHighestStyle) return Refuse(__LINE__, kIllegalStyle);
    // A stop distance of 0 means walking up to the point itself.
    return RecordWalk(walker->Id(), start, target, 0.0f, style, kMoveClass);
}

bool RecordMoveNear(uint32_t actor, uint32_t location, uint32_t style, int32_t distance)
{
    if (!Open()) return Refuse(__LINE__, kNotStarted);
    if (location == 0)
        return Refuse(__LINE__,
                      "Script Error: You tried to create a move-near sequence with a location that was NULL");
    const KTMapPointRef* point = PointOf(location);
    if (!point)
        return Refuse(__LINE__,
                      "Script Error: You tried to create a move-near sequence with an illegal location type");
    KTWorldElement* walker = Any(actor);
    if (!InHumanCategory(walker))
        return Refuse(__LINE__,
                      "Script Error: You tried to create a move-near sequence with an illegal actor");
    // From here the path is that of RecordMove; only the stop distance and the class for styles 2
    // and 3 differ.
    const KTMapPosition target = PositionOf(*point);
    const KTMapPosition start = KTScript::FindReservedLocation(walker->Id(), target);
    if (style > kHighestStyle) return Refuse(__LINE__, kIllegalStyleAch);
    return RecordWalk(walker->Id(), start, target, static_cast<float>(distance), style, kMoveNearClass);
}

// Finds the door nearest to the location and leaves the walk to RecordMove, which also checks the
// actor, the recording and the style.
bool RecordEnterBuilding(uint32_t actor, uint32_t location, uint32_t style)
{
    const KTMapPointRef* point = PointOf(location);
    KTEngine* world = KTScript::World();
    if (!point || !world)
        return Refuse(__LINE__, "Script Error: Trying to walk into a building using a wrong location type.");
    const KTDoor* nearest = nullptr;
    // Squared distances are compared, so no root is needed. The limit is 300 * 300 = 90000.
    float best = kDoorRadiusSquared;
    QFVector<KTGateBase*>& gates = world->Grid().Gates();
    for (uint32_t i = 0; i < gates.Count(); ++i) {
        const auto* door =
            gates.At(i)->kind == KTGateKind::Door ? dynamic_cast<const KTDoor*>(gates.At(i)) : nullptr;
        if (!door) continue;
        const float d = (door->doorPoint - QFGeoPoint2D(point->x, point->y)).LengthSquared(1.0f);
        // Must be strictly less: a door 180 across and 240 down has 32400 + 57600 = 90000 and is
        // just too far. Of two doors equally near, the earlier in the table stays.
        if (d < best) {
            best = d;
            nearest = door;
        }
    }
    if (!nearest) {
        // The coordinates are cut to whole numbers and to 16 bits for the text: 812.7 prints as
        // 812, and -1 as 65535.
        Warn(__LINE__,
             "Script Error: Trying to walk into a building, but no door found in a radius of 300 points "
             "around (%u, "
             "%u)",
             static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int32_t>(point->x))),
             static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int32_t>(point->y))));
        return false;
    }
    // RecordMove takes a location handle, so the door's endA is copied into a new point and given
    // to KTScript, which owns it from then on.
    auto entrance = std::make_unique<KTMapPointRef>();
    static_cast<KTMapPosition&>(*entrance) = nearest->endA;
    return RecordMove(actor, KTScript::AddLocation(std::move(entrance)), style);
}

bool RecordSeekActor(uint32_t actor, uint32_t target, uint32_t style, float distance)
{
    // Tested here because RecordSeek does not look at the style.
    if (style > kHighestStyle) return Refuse(__LINE__, kIllegalStyle);
    return RecordSeek(actor, target, style, distance, "RecordSeekActor", nullptr);
}

bool RecordSeekActorMessage(uint32_t actor, uint32_t target, uint32_t style, float distance,
                            uint32_t receiver, int32_t value)
{
    // The final false turns off the lower limit on the message value and selects this native's
    // name for warnings.
    return RecordSeekWithMessage(actor, target, style, distance, receiver, value, 0, 0, false);
}

bool RecordSeekActorMessageWithArguments(uint32_t actor, uint32_t target, uint32_t style, float distance,
                                         uint32_t receiver, int32_t value, int32_t first, int32_t second)
{
    return RecordSeekWithMessage(actor, target, style, distance, receiver, value, first, second, true);
}

bool RecordEnterGame(uint32_t actor, uint32_t location, int32_t direction, uint32_t style)
{
    const KTMapPointRef* point = PointOf(location);
    if (!point) return Refuse(__LINE__, kIllegalLocationType);
    KTWorldElement* walker = Any(actor);
    if (!InHumanCategory(walker)) return Refuse(__LINE__, kIllegalActor);
    const KTMapPosition target = PositionOf(*point);
    std::vector<int32_t>& movers = KTScript::Movers();
    std::vector<KTMapPosition>& reached = KTScript::ReachedPositions();
    // Movers and reached positions are parallel lists: entry i of one belongs to entry i of the
    // other. Whoever adds to one must add to the other, as below.
    const auto at = std::find(movers.begin(), movers.end(), walker->Id());
    if (at != movers.end()) {
        // The actor already has a place in this recording, so only its reservation changes; it is
        // not put outside the map a second time.
        reached[static_cast<size_t>(at - movers.begin())] = target;
    } else {
        movers.push_back(walker->Id());
        reached.push_back(target);
        KTEngine* world = KTScript::World();
        KTElementActor* placed = ActorOf(walker);
        if (world && placed) {
            // The actor is placed at once, while recording, so that it already stands outside when
            // the sequence begins. The facing must be read before the placement below is changed.
            const int32_t from = direction == kOwnFacing ? FacingOf(walker) : direction;
            const QFGeoPoint2D outside = OutsideFrom(target, from);
            // The floor is measured at the target, not outside the map, and its height serves for
            // the outside point.
            const float h = world->Grid().GetPointOnFloor(target).z;
            // An actor that had left the map is brought back into the world before its position is
            // set, and its mark is cleared.
            if (placed->leftMap) {
                placed->SetInWorld(true);
                placed->leftMap = 0;
            }
            KTPositionInterface& placement = placed->Placement();
            // The height is added to y and also kept as z: an outside point (100, 200) with height
            // 30 gives (100, 230, 30).
            placement.worldPosition = QFVector3(outside.x, outside.y + h, h);
            placement.layer = target.layer;
            placement.sector = target.sector;
            // Names the world position as the valid one before Update runs, so the order of these
            // two steps matters.
            placement.placementFlags = KTPlacementValid::World;
            placement.Update();
        }
    }
    if (style > kHighestStyle) return Refuse(__LINE__, kIllegalStyleAch);
    // One straight step to the target instead of a built route, because the walk begins beyond the
    // map's edge; that is also why it needs kOffMapFlag. The level stays unchanged.
    auto walk = Movement::ToPoint(Level(), Code(ActorCommand::GoTo), walker->Id(), kMotion,
                                  QFGeoPoint2D(target.x, target.y), kNone, 0.0f, FlagsOf(style, kOffMapFlag));
    return KTScript::RecordCheck(std::move(walk), "RecordEnterGame");
}

bool RecordLeaveGame(uint32_t actor, uint32_t location, int32_t direction, uint32_t style)
{
    if (!Open()) return Refuse(__LINE__, kNotStarted);
    const KTMapPointRef* point = PointOf(location);
    if (!point) return Refuse(__LINE__, kIllegalLocationType);
    KTWorldElement* walker = Any(actor);
    if (!InHumanCategory(walker)) return Refuse(__LINE__, kIllegalActor);
    const KTMapPosition target = PositionOf(*point);
    // Looks the walker up without FindReservedLocation, which is called only for one that has no
    // entry yet.
    std::vector<int32_t>& movers = KTScript::Movers();
    const auto at = std::find(movers.begin(), movers.end(), walker->Id());
    // A walker of the recording leaves from its reservation, which stays as it is.
    const KTMapPosition start = at != movers.end()
                                    ? KTScript::ReachedPositions()[static_cast<size_t>(at - movers.begin())]
                                    : KTScript::FindReservedLocation(walker->Id(), target);
    if (style > kHighestStyle) return Refuse(__LINE__, kIllegalStyleAch);
    KTSequence* sequence = KTScript::RecordedSequence();
    if (!sequence) return false;
    // Both the route and the last step get these flags, so the actor may cross the edge.
    const uint32_t flags = FlagsOf(style, kOffMapFlag);
    int32_t level = Level();
    sequence->BuildMovementSequence(level, walker->Id(), kMotion, start, target, kNone, 0.0f, flags, kSpeed);
    const int32_t from = direction == kOwnFacing ? FacingOf(walker) : direction;
    // The opposite side to the one RecordEnterGame uses for the same direction: 3 enters from side
    // 3 but leaves towards 11.
    const QFGeoPoint2D outside = OutsideFrom(target, (from + kDirections / 2) % kDirections);
    // After the builder, level is one past its last group, so the step outside follows the route.
    // If there was no route, level is unchanged and this step is all that is recorded.
    KTSequenceElement::AddToSequence(Movement::ToPoint(level, Code(ActorCommand::GoTo), walker->Id(), kMotion,
                                                       outside, kNone, 0.0f, flags),
                                     *sequence);
    // Not one less, as in RecordWalk, because the last step stands at level itself. With a route
    // in groups 2 and 3, the step outside and the recording level are both 4.
    KTScript::SetRecordingLevel(static_cast<uint32_t>(level));
    return true;
}

void RecordActorSetRealDoorState(uint32_t actor, uint32_t door, bool open, uint32_t style)
{
    KTPatch* patch = RealDoor(door);
    if (!patch) {
        Refuse(__LINE__, kNotARealDoor);
        return;
    }
    KTWorldElement* walker = Any(actor);
    if (!IsHuman(walker) || patch->doors.Count() == 0) {
        Refuse(__LINE__, kNotARealDoor);
        return;
    }
    // The patch's first gate stands for the door. The count was tested above, so there is one; it
    // must also be a KTDoor for the walk builder.
    auto* gate = dynamic_cast<KTDoor*>(patch->doors.At(0));
    if (!gate) {
        Refuse(__LINE__, kNotARealDoor);
        return;
    }
    if (style > kHighestStyle) {
        Refuse(__LINE__, kIllegalStyleAch);
        return;
    }
    KTSequence* sequence = KTScript::RecordedSequence();
    int32_t level = Level();
    KTSequenceManager* manager = KTScript::World() ? &KTScript::World()->SequenceManager() : nullptr;
    // The start is the position the sequence manager holds for the actor, not a reservation as in
    // the other walks. Without a world or an entry it is a default position.
    KTSequenceActor* mover = manager ? manager->FindActor(walker->Id()) : nullptr;
    const KTMapPosition start = mover ? mover->SequenceMapPosition() : KTMapPosition();
    if (sequence)
        sequence->BuildMovementSequenceToDoor(level, walker->Id(), kMotion, start, gate, kNone, 0.0f,
                                              FlagsOf(style, kOffMapFlag), kSpeed);
    // With a route built, this element lands in the group after it, so the actor reaches the door
    // before using it.
    auto use = std::make_unique<Generic>(
        level++, open ? Code(ActorCommand::OpenDoor) : Code(ActorCommand::CloseDoor), walker->Id());
    // The gate goes in by its index in the grid's gate table, whereas RecordDoor stores the patch.
    use->AddField(kDoorGateField, GateIndex(gate));
    KTScript::RecordCheck(std::move(use), "RecordActorSetRealDoorState");
}

}  // namespace KTRecordingNatives

/*
 * Builds an armed character from a row of the soldier profiles and adds its own rules around the
 * NPC class it extends. LoadFromLevel finds the row, has InitFromProfile create the character
 * record, and only then adds the carried objects, because the inventory lives in that record.
 * During play NoteThreat gathers who noticed the soldier, Update consumes that note to move
 * attentionMeter, and PrepareOverheadIcons draws the result. Die and OnHit both end in AwardTo,
 * which pays experience to player characters only. Side, class bits and the exemption of cops from
 * the legal status change all come from CharacterType.
 */
#include "game/elements/KTElementActorSoldier.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFWideLine.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTFastFindGrid.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"

namespace {
constexpr const char* kSource = "KTelementactorsoldier";

// Callers return this result as their own failure. The line reported is the one inside this
// helper, so the error text is what tells one failed read from another.
bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// The frame of the full meter's picture by the attitude.
constexpr uint16_t kAttitudeFrames[KTElementActorSoldier::AttitudeCount] = {0, 4, 5, 2, 1, 3};
// The class bits of the element operation's mask.
constexpr uint32_t kGangsterBit = 1u << 3;
constexpr uint32_t kHallickBit = 1u << 2;
constexpr uint32_t kOtherSoldierBit = 1u << 4;
int32_t Code(ActorCommand command) { return static_cast<int32_t>(command); }
// The substate in which a seeking soldier is off its guard.
constexpr int32_t kSeekingOffGuardSubstate = 42;
// The legal statuses the soldier reads: a blow counts as aggression at 0 and 1; 2 marks a soldier
// drawn into a fight on the police campaign; 3 is a lawful fighter.
constexpr int32_t kLegalFighting = 2, kLegalFighter = 3;
// The campaign whose calm soldiers become fighters once engaged.
constexpr int32_t kPoliceCampaign = 1;

// The plain idle: the standing row of the profile.
constexpr int32_t kIdle = KTActorAction::None;
}  // namespace

// The soldier starts without a profile or character record; until InitFromProfile runs, the
// methods below fall back on their null checks.
KTElementActorSoldier::KTElementActorSoldier(bool shown)
    : KTElementActorNPC(KTElementKind::Soldier, shown, KTAIClass::Malignity)
{
    m_classCode = KTElementClassCode::Soldier;
    SetInWorld(true);
}

// Members are destroyed before the base class destructor runs, so the inherited raw pointer has to
// be cleared here, while m_record still exists.
KTElementActorSoldier::~KTElementActorSoldier()
{
    // The character record goes with the soldier; nothing may reach it afterwards.
    character = nullptr;
}

KTCharacterType KTElementActorSoldier::CharacterType() const
{
    return profile ? profile->characterType : KTCharacterType::None;
}

// ---- Binding ----

void KTElementActorSoldier::SetHighlightColours()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    // Without a draw manager the colour is packed for 16 bits a pixel, so the outline bytes are
    // filled in either case.
    const uint16_t colour = draw ? draw->PackRGB(OutlineRed, OutlineGreen, OutlineBlue)
                                 : QFWideLine::PackRGB(16, OutlineRed, OutlineGreen, OutlineBlue);
    // Three copies of the 16-bit colour, low byte first: 0x1234 would fill the six bytes as 34 12
    // 34 12 34 12.
    for (uint32_t i = 0; i < 3; ++i) {
        outlineColours[2 * i] = static_cast<uint8_t>(colour & 0xFF);
        outlineColours[2 * i + 1] = static_cast<uint8_t>(colour >> 8);
    }
}

// Binds the profile in a fixed order: the record is made and published through character before
// the body is set up, and the world is told last, so it receives a finished soldier. A null world
// skips the joining.
void KTElementActorSoldier::InitFromProfile(const KTSoldierProfile* soldierProfile, KTEngine* world)
{
    profile = soldierProfile;
    // m_record owns the record and character only points at it. Assigning here destroys an earlier
    // record, so the next line must follow at once to keep character from pointing at freed
    // memory.
    m_record = std::make_unique<KTStateHuman>(soldierProfile);
    character = m_record.get();
    SetHighlightColours();
    SetUpBody(soldierProfile, OutlineMargin, BaseSightRange);
    SetHighlightColours();
    if (world) world->AddElement(this, true, true, -1);
}

// ---- Level data ----

bool KTElementActorSoldier::LoadFromLevel(QFFile& file, KTEngine& world)
{
    // The profile id stands before the NPC's part of the record, so it is read first and looked up
    // before anything else is consumed.
    uint32_t id = 0;
    if (file.ReadWriteValue(id) < 0) return Failed(file);
    const KTSoldierProfile* found = KTProfileManager::GetInstance()->FindSoldierProfile(id);
    if (!found) {
        // No character can be made without its row.
        KTLevelLoad::ReportMissingProfile("soldiers", id);
        return false;
    }
    if (!KTElementActorNPC::LoadFromLevel(file, world)) return false;
    uint32_t unused = 0;
    // Read only to move the file past these four bytes; leaving it out would shift every later
    // field of the record.
    if (file.ReadWriteValue(unused) < 0) return Failed(file);
    // Binding comes before the object loop because the carried objects enter the character record
    // made here. No world is passed, so this call does not add the soldier to one.
    InitFromProfile(found, nullptr);
    uint8_t objects = 0;
    if (file.ReadWriteValue(objects) < 0) return Failed(file);
    // The count includes empty entries: with 3 entries of which the second is NoObject, the loop
    // reads only the id of the second and still goes on to the third.
    for (uint8_t i = 0; i < objects; ++i) {
        uint32_t objectId = 0;
        if (file.ReadWriteValue(objectId) < 0) return Failed(file);
        // An entry of no object carries nothing more.
        if (objectId == NoObject) continue;
        uint8_t levelByte = 0;
        uint32_t count = 0;
        if (file.ReadWriteValue(levelByte) < 0 || file.ReadWriteValue(count) < 0) return Failed(file);
        // The lookup waits until the level byte and count are read, so that skipping an unknown
        // object leaves the file at the start of the next entry.
        const KTObjectProfile* object = KTProfileManager::GetInstance()->FindObjectProfile(objectId);
        if (!object) {
            // The soldier goes without it; the rest of the record is still read.
            ReportError(false, kSource, __LINE__, "VERBOTEN : Soldier object profile 0x%08X does not exist !",
                        static_cast<unsigned>(objectId));
            continue;
        }
        // Unlike an unknown profile, an object that cannot be added ends the load of the whole
        // soldier.
        if (!AddLevelObject(*object, levelByte, count, world)) return false;
    }
    uint8_t levelAttitude = 0;
    if (file.ReadWriteValue(levelAttitude) < 0) return Failed(file);
    // Widened from one byte and not checked against AttitudeCount; PrepareOverheadIcons does that
    // check before it indexes the frame table.
    attitude = levelAttitude;
    StartIdleAction(levelIdleAction);
    return true;
}

bool KTElementActorSoldier::AddLevelObject(const KTObjectProfile& object, uint8_t levelByte, uint32_t count,
                                           KTEngine& world)
{
    // Created as not shown. Ownership passes to the world once the world lists the object, which
    // decides below who may delete it.
    auto* carried = new KTElementObject(KTElementKind::Object, false);
    // The object joins the world and the soldier's inventory as it is made.
    if (!carried->InitFromProfile(&object, this, &world, 0) || world.IndexOf(carried) < 0) {
        // Delete only what the world does not list; if setup failed after the object had joined,
        // the world still holds the pointer and deleting it here would leave that pointer
        // dangling.
        if (world.IndexOf(carried) < 0) delete carried;
        return false;
    }
    carried->recordFlag = levelByte;
    // The level's count matters for keys and key codes alone; other types keep the count their
    // setup gave them.
    if (object.type == KTObjectType::Key || object.type == KTObjectType::KeyCode)
        carried->count = static_cast<int32_t>(count);
    return true;
}

// ---- Savegame ----

bool KTElementActorSoldier::Serialize(QFFile& file)
{
    // The same calls serve reading and writing, so the order of signature, meter, noticing id and
    // NPC part is the savegame's layout and must not change on one side only.
    SerializeClassSignature(file, ClassName);
    if (file.ReadWriteValue(attentionMeter) < 0) return Failed(file);
    // A reference that fails reports itself; the record goes on.
    if (file.ReadWriteValue(noticingId) < 0) Failed(file);
    return KTElementActorNPC::Serialize(file);
}

// ---- The tick ----

void KTElementActorSoldier::UpdateAttentionMeter()
{
    // A full meter keeps its noticing character.
    if (attentionMeter >= Full) return;
    // Past 140 the meter no longer needs a noticing character and climbs by itself, from 141 to
    // 201 in 60 ticks. At exactly 140 it still needs one.
    if (attentionMeter > FastUntil) {
        ++attentionMeter;
    } else if (KTElementActorHuman* pc = FindHuman(noticingId); pc && pc->character) {
        // A charisma level of 2 adds 3 a tick, so the meter goes 0, 3, 6 and so on to 141, where
        // the slow climb takes over.
        attentionMeter += pc->character->GetSkillLevel(KTSkill::Charisma) + 1;
    } else {
        // One tick without a noticing character drops a meter of 140 or less straight to zero;
        // there is no gradual decay.
        attentionMeter = 0;
    }
    // The note is valid for one tick: NoteThreat must name a character again before the next
    // update for the fast phase to continue.
    noticingId = -1;
}

bool KTElementActorSoldier::Update()
{
    // Runs first, so the meter uses the notes gathered since the last tick before the NPC part can
    // change the soldier's state.
    UpdateAttentionMeter();
    const KTEngine* world = KTEngine::Current();
    // Only statuses 0 and 1 are raised, and only for soldiers who are not cops. Once at 2 the
    // condition no longer holds, so this step neither repeats nor lowers the status when the fight
    // ends.
    if (!HasCharacterType2() && world && world->campaignSideVariant == kPoliceCampaign && legalStatus >= 0 &&
        legalStatus < kLegalFighting && IsEngaged())
        legalStatus = kLegalFighting;
    return KTElementActorNPC::Update();
}

void KTElementActorSoldier::NoteThreat(int32_t pcId)
{
    // Only a soldier in the Default state collects notes. One that turns to seeking gets no new
    // note, so a meter still at 140 or below falls back to zero.
    if (IsOutOfAction() || AI().state != KTAIState::Default) return;
    KTElementActorHuman* pc = FindHuman(pcId);
    if (!pc) return;
    // A missing character or profile ranks as 0, which still counts against another 0.
    const auto rank = [](const KTElementActorHuman* human) {
        const KTCharacterProfile* p = human && human->character ? human->character->GetProfile() : nullptr;
        return p ? p->civilianValue : 0;
    };
    KTElementActorHuman* noted = FindHuman(noticingId);
    // Calls with ranks 3, 2 and 3 leave the third character noted: the 2 is too low and the equal
    // rank replaces the first. An id that no longer finds a human is treated as no note.
    if (!noted || rank(pc) >= rank(noted)) noticingId = pcId;
}

// ---- Overhead icons ----

void KTElementActorSoldier::PrepareOverheadIcons(bool& skip)
{
    // With bubbleDisplay at 0 the icon disappears at meter 0 and again at 201, once the meter is
    // full; a nonzero bubbleDisplay shows it at those values too.
    if ((KTEngine::bubbleDisplay != 0 || (attentionMeter >= 1 && attentionMeter <= 200)) &&
        !IsOutOfAction()) {
        // Integer division gives frames 0 to 6 below 140: a meter of 75 shows frame 3. From 140 on
        // the attitude picks the frame, so attitude 1 shows frame 4, and an attitude of 6 or more
        // shows none.
        if (attentionMeter < FastUntil)
            ShowOverheadIconFrame(AttentionRecord, FillingPicture,
                                  static_cast<uint16_t>(attentionMeter / 20));
        else if (attitude < AttitudeCount)
            ShowOverheadIconFrame(AttentionRecord, FullPicture, kAttitudeFrames[attitude]);
        // skip is only ever cleared here, never set, so an icon asked for by the caller or by the
        // NPC part is not lost.
        skip = false;
    }
    KTElementActorNPC::PrepareOverheadIcons(skip);
    // Lawful fighters are left out because IsEngaged is true for them whatever their AI does,
    // which would keep the icon up constantly. Side 1 never shows it.
    if (!IsUnconscious() && !IsDead() && legalStatus != kLegalFighter && IsEngaged() && GetSide() != 1) {
        ShowOverheadIconFrame(StatusRecord, EngagedPicture, 0);
        skip = false;
    }
}

// ---- Interactions and actions ----

bool KTElementActorSoldier::AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t actorId)
{
    // A hidden soldier or one outside the world is refused before the NPC part looks at the
    // request.
    if (!IsDisplayed() || !InWorld()) return false;
    return KTElementActorNPC::AcceptsInteraction(kind, point, actorId);
}

bool KTElementActorSoldier::Interact(int32_t mode, const QFGeoPoint2D& point, int32_t actorId, uint16_t flags)
{
    const KTEngine* world = KTEngine::Current();
    // A planned interaction outside the slowed world is answered here: the acting character's
    // current action is stopped and true is returned, so the NPC part never starts it.
    if ((flags & PlanFlag) && (!world || !world->SlowedWorld())) {
        if (KTElementActorHuman* pc = FindHuman(actorId)) pc->StopCurrentAction(ActorInterrupt);
        return true;
    }
    return KTElementActorNPC::Interact(mode, point, actorId, flags);
}

int32_t KTElementActorSoldier::RunAction(KTOrder* order)
{
    // Tested before the order, so a dormant soldier keeps any order pending instead of finishing
    // it, and carries on with it once awake.
    if (dormant) return KTActionStatus::Running;
    if (!order) return KTActionStatus::Finished;
    return KTElementActorNPC::RunAction(order);
}

void KTElementActorSoldier::GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA,
                                                   uint32_t& maskB, uint32_t& maskC)
{
    const int32_t type = command.type;
    if (type == Code(ActorCommand::PickUp) || type == Code(ActorCommand::NpcAct130) ||
        type == Code(ActorCommand::NpcAct131) || type == Code(ActorCommand::SoldierAct135) ||
        type == Code(ActorCommand::SoldierAct136)) {
        // These commands get fixed masks; all three outputs are written because the NPC part is
        // not asked.
        maskA = 1;
        maskB = 1;
        maskC = 0;
        return;
    }
    KTElementActorNPC::GetCommandRequirements(command, maskA, maskB, maskC);
}

int32_t KTElementActorSoldier::GetCommandClass(const KTSequenceElement& command)
{
    // A class already stored in the command wins. This method does not store its own answer, so a
    // command left at ClassNotComputed is worked out again on each call.
    if (command.commandClass != KTSequenceElement::ClassNotComputed) return command.commandClass;
    const int32_t type = command.type;
    // The range test relies on the enumerators from SoldierAct133 to SoldierAct137 keeping their
    // numeric order; SoldierAct132 stays outside it with its own class.
    if (type == Code(ActorCommand::PickUp) || type == Code(ActorCommand::Rest) ||
        (type >= Code(ActorCommand::SoldierAct133) && type <= Code(ActorCommand::SoldierAct137)))
        return 8;
    if (type == Code(ActorCommand::SoldierAct132)) return 7;
    return KTElementActorNPC::GetCommandClass(command);
}

// ---- Death, blows and experience ----

void KTElementActorSoldier::AwardTo(int32_t pcId, const KTObjectProfile* object)
{
    // The check for a player character matters here as well as in Die, since OnHit passes its
    // attacker id on unchecked.
    KTElementActorHuman* pc = FindHuman(pcId);
    if (!pc || !object || !KTElementKind::IsPlayerCharacter(pc->Kind())) return;
    pc->AwardPoints(static_cast<int32_t>(object->skill), object->values49and50[0]);
}

void KTElementActorSoldier::Die(int32_t killerId, int32_t weaponId)
{
    // The death takes place whoever caused it; the returns below only withhold the experience.
    KTElementActorNPC::Die(killerId, weaponId);
    KTEngine* world = KTEngine::Current();
    KTWorldElement* weapon = world && weaponId >= 0 ? world->FindById(weaponId) : nullptr;
    KTElementActorHuman* killer = FindHuman(killerId);
    if (!weapon || !killer || !KTElementKind::IsPlayerCharacter(killer->Kind())) return;
    // A bullet answers the profile of the gun that fired it.
    const KTObjectProfile* object = weapon->GetObjectProfile();
    if (object && (object->type == KTObjectType::Gun || object->type == KTObjectType::Club ||
                   object->type == KTObjectType::Throwable))
        AwardTo(killerId, object);
}

void KTElementActorSoldier::OnHit(int32_t lifeDamage, int32_t stunDamage, int32_t attackerId,
                                  int32_t weaponId)
{
    if (IsDead()) return;
    // Taken before the NPC part applies the damage, so that only the change from conscious to
    // unconscious counts. A second dose on a sleeping soldier earns nothing.
    const bool wasUnconscious = IsUnconscious();
    KTElementActorNPC::OnHit(lifeDamage, stunDamage, attackerId, weaponId);
    // A hit that kills leaves here too; experience for a kill belongs to Die.
    if (IsDead() || wasUnconscious || !IsUnconscious()) return;
    KTEngine* world = KTEngine::Current();
    KTWorldElement* weapon = world && weaponId >= 0 ? world->FindById(weaponId) : nullptr;
    const KTObjectProfile* object = weapon ? weapon->GetObjectProfile() : nullptr;
    if (object && object->subtype == static_cast<KTObjectSubtype>(DruggingSubtype))
        AwardTo(attackerId, object);
}

void KTElementActorSoldier::Heal(int32_t lifeGain, int32_t stunLoss)
{
    // Healing never brings back the dead; an unconscious soldier is still passed on.
    if (IsDead()) return;
    KTElementActorNPC::Heal(lifeGain, stunLoss);
}

// ---- Side, class and state ----

int32_t KTElementActorSoldier::GetMaxHealth() const
{
    // Narrowed to a signed 16-bit value, so a maximum life has to stay at 32767 or less to come
    // out positive.
    return profile ? static_cast<int16_t>(profile->maximumLife) : KTElementActorNPC::GetMaxHealth();
}

// A soldier without a profile has type None and so counts as side 0, the gangsters' side.
int32_t KTElementActorSoldier::GetSide() const
{
    switch (CharacterType()) {
        case KTCharacterType::None:
        case KTCharacterType::Gangster:
            return 0;
        case KTCharacterType::Hallick:
            return 2;
        default:
            return 1;
    }
}

// Type None falls to the default here, so such a soldier answers to bit 4 although GetSide puts it
// with the gangsters. A mask of 0x18 matches gangsters and the default types but not hallicks.
bool KTElementActorSoldier::MatchesClassMask(uint32_t mask) const
{
    switch (CharacterType()) {
        case KTCharacterType::Gangster:
            return (mask & kGangsterBit) != 0;
        case KTCharacterType::Hallick:
            return (mask & kHallickBit) != 0;
        default:
            return (mask & kOtherSoldierBit) != 0;
    }
}

bool KTElementActorSoldier::HasCharacterType2() const { return CharacterType() == KTCharacterType::Cop; }

// Being helpless is not being off guard: dead and unconscious soldiers answer false. Seeking
// counts only in the one substate, while Default and Wondering count in all.
bool KTElementActorSoldier::IsOffGuard() const
{
    if (IsDead() || IsUnconscious()) return false;
    const KTArtificialIntelligence& ai = AI();
    if (ai.state == KTAIState::Default || ai.state == KTAIState::Wondering) return true;
    return ai.state == KTAIState::Seeking && ai.substate == kSeekingOffGuardSubstate;
}

// Names the accepted states one by one, so a new AI state is refused until it is added here.
bool KTElementActorSoldier::IsReadyToFight() const
{
    if (IsDead() || IsUnconscious() || IsCarried() || !InWorld()) return false;
    const uint16_t posture = GetPosture();
    if (posture == KTHumanPosture::Tied || posture == CarriedTiedPosture) return false;
    const int32_t state = AI().state;
    return state == KTAIState::Default || state == KTAIState::Wondering || state == KTAIState::Seeking ||
           state == KTAIState::Attacking;
}

// A lawful fighter is engaged regardless of its AI. For others the AI's flag is read only while
// seeking or attacking, so a flag left over in another state has no effect.
bool KTElementActorSoldier::IsEngaged() const
{
    if (legalStatus == kLegalFighter) return true;
    const KTArtificialIntelligence& ai = AI();
    if (ai.state == KTAIState::Seeking || ai.state == KTAIState::Attacking) return ai.engaged != 0;
    return false;
}

bool KTElementActorSoldier::CanReact() const
{
    const uint16_t posture = Posture();
    if (IsDead() || IsUnconscious() || posture == KTHumanPosture::Tied || posture == CarriedTiedPosture ||
        captorId >= 0 || !InWorld())
        return false;
    const int32_t state = AI().state;
    // A range test, so it depends on the numeric order of the KTAIState values; a state inserted
    // between Default and Attacking would be accepted without further change.
    return state >= KTAIState::Default && state <= KTAIState::Attacking;
}

int32_t KTElementActorSoldier::GetSkillLevel2() const
{
    return character ? static_cast<int32_t>(character->GetSkillLevel(KTSkill::CloseCombat)) : 0;
}

int32_t KTElementActorSoldier::GetSkillLevel0() const
{
    return character ? static_cast<int32_t>(character->GetSkillLevel(KTSkill::Shooting)) : 0;
}

// ---- Weapons ----

void KTElementActorSoldier::TakeWeaponInHand()
{
    if (!character || character->GetItems().empty()) return;
    KTEngine* world = KTEngine::Current();
    int32_t firearm = -1, club = -1;
    // The whole list is walked because a club found early must not hide a later gun. For a club,
    // then guns 30 and 31, the choice is gun 30. Items without an object profile are passed over.
    for (int32_t id : character->GetItems()) {
        KTWorldElement* item = world ? world->FindById(id) : nullptr;
        const KTObjectProfile* object = item ? item->GetObjectProfile() : nullptr;
        if (!object) continue;
        if (firearm < 0 && object->type == KTObjectType::Gun) firearm = id;
        if (club < 0 && object->type == KTObjectType::Club) club = id;
    }
    const int32_t chosen = firearm >= 0 ? firearm : club;
    if (chosen < 0) return;
    // Through the hand, so that the object shows in the figure's hand (its held sprite follows
    // the holder's animations; a lying object's sprite has none of them and would be let go).
    SetHeldObject(chosen);
    StartIdleAction(kIdle);
}

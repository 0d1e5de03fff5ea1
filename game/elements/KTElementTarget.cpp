/*
 * Carries a map target that characters can shoot, strike, open or use by hand and that an
 * explosion can set off, with a script deciding what follows. Loading reads its level record,
 * prepares the sprite and surfaces and binds the script class. A click runs through the acceptance
 * test and the cursor choice to Interact, which queues or records a sequence; the command in that
 * sequence later comes back through ReceiveCommand, and Activate passes it to the script. The
 * activation flags decide at each stage what is possible, and the sprite's row tells whether the
 * target has been worked already. Saving therefore keeps the animation next to the flags and the
 * script's state.
 */
#include "game/elements/KTElementTarget.h"

#include <memory>
#include <utility>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "QFLibNG/QFWideLine.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTObjectScriptProxy.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSightObstacle.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/KTEngine.h"

namespace {

constexpr const char* kSource = "KTelementtarget";
constexpr const char* kNoClassName = "Script error: a scripted object had no valid script class name.";
constexpr const char* kMissingClass =
    "ICH GLAUB' DEIN SCHWEIN PFEIFT : Structural error in KTM, an Actor has got a script reference that does "
    "not exist !";
// The targets' outline colour: red.
constexpr uint8_t kOutlineRed = 255, kOutlineGreen = 0, kOutlineBlue = 0;

// The field of the scripts' animation commands that names the animation.
constexpr int32_t kAnimationField = 26;

// Being constexpr, the result can stand as a case label in HandleCommand as well as a command code
// for new sequence elements.
constexpr int32_t Code(ActorCommand c) { return static_cast<int32_t>(c); }

// What ReportError returns becomes the caller's own result, so a failed step reports and leaves in
// one statement.
bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, kSource, line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

bool Short(int32_t line, const char* what)
{
    return ReportError(false, kSource, line, "The target record ends inside its %s", what);
}

// The length test comes first, so a value cut off by the end of the data is refused before the
// read: a float needs four bytes, and three remaining ones fail.
bool ReadFloat(QFFile& file, float& value)
{
    return qffields::Remaining(file) >= sizeof value && file.ReadWriteValue(value) >= 0;
}

// The element that acts in a command: the partner of a derived command, the attacker of a hit,
// else the command's target element.
int32_t ActingElement(const KTSequenceElement& command)
{
    // In the hand command built by Interact the target is the receiver and the character is the
    // partner. The partner must be looked at before the target element, or the script would not be
    // told who acted.
    if (const auto* derived = dynamic_cast<const KTSequenceElementDerived*>(&command)) return derived->value;
    if (const auto* damage = dynamic_cast<const KTSequenceElementDamage*>(&command))
        return damage->attackerId;
    return command.targetElement;
}

// A null profile is of no type, so callers can pass the held profile on without testing it.
bool IsType(const KTObjectProfile* profile, KTObjectType type) { return profile && profile->type == type; }

}  // namespace

KTElementTarget::KTElementTarget() : KTElementFX(KTElementKind::Target)
{
    SetClassCode(KTElementClassCode::Target);
    alwaysShown = 1;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    // Without a draw manager the colour is packed for a 16-bit surface, so a target can be
    // constructed before any display exists.
    const uint16_t colour = draw ? draw->PackRGB(kOutlineRed, kOutlineGreen, kOutlineBlue)
                                 : QFWideLine::PackRGB(16, kOutlineRed, kOutlineGreen, kOutlineBlue);
    // The packed colour is stored low byte first: 0xF800, for instance, would become 0x00 followed
    // by 0xF8.
    outlineColours[0] = static_cast<uint8_t>(colour & 0xFF);
    outlineColours[1] = static_cast<uint8_t>(colour >> 8);
    m_placement.direction = 0;
    m_placement.targetDirection = 0;
    m_sprite->RegisterFrameSounds();
    // Row 0 is what Intact tests, so a fresh target counts as not yet worked.
    m_sprite->row = 0;
    m_sprite->frame = 0;
}

KTElementTarget::~KTElementTarget() = default;

KTElementActorHuman* KTElementTarget::FindHuman(int32_t id) { return KTElementActorHuman::FindHuman(id); }

// The reads follow the order of the record, so moving one shifts the meaning of everything after
// it. A record that ends early makes the load fail at that point, with the members read so far
// left as they are. Derived positions, the surfaces and the first animation come after the last
// read.
bool KTElementTarget::LoadFromLevel(QFFile& file, KTEngine& world)
{
    KTFastFindGrid& grid = world.Grid();
    m_sprite->grid = &grid;
    int16_t x = 0, y = 0, z = 0;
    uint32_t direction = 0, initialAnimation = 0;
    uint16_t areaIndex = 0xFFFF, sectorIndex = 0, layer = 0;
    if (!qffields::Read(file, x) || !qffields::Read(file, y) || !qffields::Read(file, z))
        return Short(__LINE__, "place");
    if (!qffields::Read(file, direction) || !qffields::Read(file, initialAnimation) ||
        !qffields::Read(file, areaIndex))
        return Short(__LINE__, "animation");
    // The low four bits keep the direction in 0 to 15; a stored 18 becomes 2.
    m_placement.targetDirection = static_cast<int32_t>(direction & 15);
    // Index 0xFFFF stands for no projection area. Any other index must name an existing one, or
    // the load fails.
    if (areaIndex != 0xFFFF) {
        if (areaIndex >= grid.ProjectionAreas().Count())
            return ReportError(
                false, kSource, __LINE__, "The target record at (%d,%d) names projection area %u of %u", x, y,
                static_cast<unsigned>(areaIndex), static_cast<unsigned>(grid.ProjectionAreas().Count()));
        KTSightObstacle* area = grid.ProjectionAreas().At(areaIndex);
        // A target outside its area, or an area without the projection flag, is reported but does
        // not stop the load; the area is set all the same.
        if (!(area->flags & ProjectionAreaFlag) || !area->screenBox.Contains(QFGeoPoint2D(x, y)))
            ReportError(false, kSource, __LINE__, "ALARM ! Target (%d,%d) not lying on projection area !", x,
                        y);
        m_placement.SetProjectionArea(area);
    }
    // The record holds y as seen on the map, and the world's y has the height added: a record of
    // (100, 200, 30) gives the world position (100, 230, 30).
    m_placement.worldPosition = QFVector3(x, static_cast<float>(y) + z, z);
    // Marks the world position as the valid one; the placement's Update after the last read works
    // from it.
    m_placement.placementFlags = KTPlacementValid::World;
    if (!qffields::Read(file, sectorIndex) || !qffields::Read(file, layer)) return Short(__LINE__, "sector");
    SetSectorByIndex(sectorIndex);
    m_placement.layer = layer;
    std::string graphics[2];
    for (std::string& text : graphics)
        if (!SerializeString(file, text)) return Short(__LINE__, "graphics");
    if (!qffields::Read(file, activationFlags)) return Short(__LINE__, "activation flags");
    // The code object is looked up once, here. If no profile is found the pointer stays null, and
    // AcceptsInteraction then does not offer opening.
    if (activationFlags & OpenFlag) {
        KTProfileManager* profiles = KTProfileManager::GetInstance();
        codeProfile =
            profiles ? profiles->FindObjectProfile(KTProfileManager::ParseProfileId(CodeProfile)) : nullptr;
    }
    int16_t ix = 0, iy = 0;
    uint16_t interactionSector = 0, interactionLayer = 0;
    if (!qffields::Read(file, ix) || !qffields::Read(file, iy) || !qffields::Read(file, interactionSector) ||
        !qffields::Read(file, interactionLayer))
        return Short(__LINE__, "interaction position");
    // The position starts without a sector. An index outside the grid's sectors is reported and
    // leaves it null, while the load goes on.
    interactionPosition = KTMapPosition(ix, iy, interactionLayer, nullptr);
    if (interactionSector < grid.Sectors().Count())
        interactionPosition.sector = grid.Sectors().At(interactionSector);
    else
        ReportError(false, kSource, __LINE__,
                    "VERBOTEN : Target (%d,%d) interaction sector %u names no sector !", x, y,
                    static_cast<unsigned>(interactionSector));
    uint16_t count = 0;
    // Each outline point takes two 16-bit values, four bytes, so 10 points need 40 bytes. Checking
    // the whole block beforehand is what lets the loop read its points without testing each
    // result.
    if (!qffields::Read(file, count) || static_cast<uint64_t>(count) * 4 > qffields::Remaining(file))
        return Short(__LINE__, "outline");
    outline.clear();
    for (uint32_t i = 0; i < count; ++i) {
        int16_t px = 0, py = 0;
        qffields::Read(file, px);
        qffields::Read(file, py);
        outline.emplace_back(px, py);
    }
    uint8_t shaded = 0;
    if (!qffields::Read(file, shaded)) return Short(__LINE__, "shading");
    shadedDraw = shaded ? 1 : 0;
    // The graphics must be loaded before the sizes are asked for the outline surface and before
    // the first animation is set.
    m_sprite->LoadGraphics(SpriteScriptKind::Animation, graphics[0], graphics[1], "");
    if (!ReadScriptClass(file)) return false;
    uint8_t debris = 0;
    if (!qffields::Read(file, debris)) return Short(__LINE__, "debris");
    debrisPoints.clear();
    if (debris) {
        uint32_t points = 0;
        // A debris point is three floats, 12 bytes. The product is taken in 64 bits because the
        // count has 32: a count of 357913942 would wrap to 8 bytes in 32 bits and slip past the
        // check.
        if (!qffields::Read(file, debrisType) || !qffields::Read(file, points) ||
            static_cast<uint64_t>(points) * 12 > qffields::Remaining(file))
            return Short(__LINE__, "debris");
        for (uint32_t i = 0; i < points; ++i) {
            float px = 0.0f, py = 0.0f, pz = 0.0f;
            if (!ReadFloat(file, px) || !ReadFloat(file, py) || !ReadFloat(file, pz))
                return Short(__LINE__, "debris");
            // The height is added to y as for the target's own place: (10, 20, 5) becomes (10, 25,
            // 5).
            debrisPoints.emplace_back(px, py + pz, pz);
        }
    }
    if (!qffields::Read(file, npcDetection) || !qffields::Read(file, shown)) return Short(__LINE__, "flags");

    m_placement.Update();
    // The previous positions are copied after the update, so the target does not seem to have
    // moved in its first tick.
    m_placement.previousWorldPosition = m_placement.worldPosition;
    m_placement.previousMapPosition = m_placement.mapPosition;
    m_sprite->SetHeightOffset(nullptr, false);
    FrameSurface();
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) {
        const uint16_t w = m_sprite->GetAlignedWidth(), h = m_sprite->GetHeight();
        // A negative handle means that no outline surface exists yet. A sprite without width or
        // height gets none.
        if (outlineSurface < 0 && w > 0 && h > 0) {
            // The surface is wider than the sprite by the margin, but exactly as high.
            outlineSurface =
                draw->CreateSurface(static_cast<uint16_t>(w + OutlineMargin), h, QFSURFACE_SYSTEMMEMORY);
            // The key matches the frame holder's, so the same colour counts as transparent in
            // both; without a frame holder it is 0.
            if (outlineSurface >= 0)
                draw->SetColorKey(outlineSurface,
                                  KTFrameHolder::Instance() ? KTFrameHolder::Instance()->GetColourKey() : 0);
        }
    }
    // Set after ReadScriptClass has run the script's Initialize, so the record's animation is the
    // one that stands when the load ends.
    animation = initialAnimation;
    m_sprite->SetAnimation(animation, -1);
    return true;
}

// The block is one byte, followed by a class name if the byte is not 0. A target without a class
// is valid and loads on.
bool KTElementTarget::ReadScriptClass(QFFile& file)
{
    uint8_t hasClass = 0;
    if (!qffields::Read(file, hasClass)) return Short(__LINE__, "script block");
    if (!hasClass) return true;
    std::string name;
    if (!SerializeString(file, name)) return Short(__LINE__, "script class name");
    if (name.empty()) return ReportError(true, kSource, __LINE__, kNoClassName);
    // The name is kept even while scripts are switched off; in that case nothing is bound here and
    // scriptObject is not set.
    scriptClass = name;
    if (!ScriptsOn()) return true;
    if (!BindClass(name)) return ReportError(true, kSource, __LINE__, kMissingClass);
    // The target is its own script object. The pointer is set once the class is bound, and before
    // Initialize, which is called through it.
    scriptObject = this;
    KTObjectScriptProxy(scriptObject).Initialize();
    return true;
}

// The activation must be a single flag, not a mask: a combination such as ShotFlag with HandFlag
// matches no case and calls nothing.
void KTElementTarget::Activate(int32_t activation, int32_t actingId)
{
    const KTObjectScriptProxy script(scriptObject);
    switch (static_cast<uint32_t>(activation)) {
        case ShotFlag:
            script.ActivatedByShot(actingId);
            break;
        case OpenFlag:
            script.ActivatedByOpen(actingId);
            break;
        case HandFlag:
            script.ActivatedByHand(actingId);
            break;
        case ExplodedFlag:
            script.ActivatedByExploded(actingId);
            break;
        case HitFlag:
            script.ActivatedByHit(actingId);
            break;
        default:
            break;
    }
}

// Both values are remembered besides being shown: Update advances the sprite with the mode, and
// Serialize writes the two.
void KTElementTarget::PlayAnimation(uint32_t id, uint32_t mode)
{
    animation = id;
    animationMode = mode;
    m_sprite->SetAnimation(id, -1);
}

void KTElementTarget::SetAnimation(uint32_t id) { PlayAnimation(id, PlayMode::HoldLast); }

// Being shot at or used by hand makes a target count here; one that can just be opened, struck or
// blown up does not, nor does one from a proto level.
bool KTElementTarget::IsActivatable() const
{
    return !fromProtoLevel && (activationFlags & (ShotFlag | HandFlag)) != 0;
}

void KTElementTarget::SpawnDebris()
{
    for (const QFVector3& point : debrisPoints) {
        // The remainder plus one gives each point at least one piece and at most
        // MostDebrisPerPoint: with a limit of 4, a random 10 gives 10 % 4 + 1 = 3. A target
        // without debris points throws nothing.
        const int32_t pieces = QFRandom() % MostDebrisPerPoint + 1;
        for (int32_t i = 0; i < pieces; ++i) KTTitbit::Launch(static_cast<int32_t>(debrisType), point, -1);
    }
}

bool KTElementTarget::Update()
{
    // Out of the world the animation stands still, yet the update still answers true.
    if (InWorld()) m_sprite->AdvanceAnimation(animationMode);
    return true;
}

// There is no separate flag for a worked target: it counts as worked once its animation shows a
// row other than 0. A script that leaves the sprite on row 0 therefore leaves the target open to
// another activation.
bool KTElementTarget::Intact() const { return m_sprite->row == 0; }

// A frame that cannot be drawn counts as a miss.
bool KTElementTarget::HitsPicture(const QFGeoPoint2D& point)
{
    // The frame surface holds the frame as it was last drawn: the current one is drawn first.
    if (!RenderFrame(false)) return false;
    return m_sprite->HitTest(point, static_cast<uint32_t>(m_frameSurface), false);
}

// The cheap tests come first and the picture test last, because that one draws the frame anew.
bool KTElementTarget::AcceptsInteraction(uint32_t mode, const QFGeoPoint2D& point, int32_t actorId)
{
    if (!InWorld() || !IsDisplayed()) return false;
    if (mode != ActorInteraction) return false;
    KTElementActorHuman* pc = FindHuman(actorId);
    if (!pc) return false;
    // A held object decides alone: a gun needs ShotFlag, a club HitFlag, and anything else refuses
    // the click. Opening and hand use are for empty hands.
    if (pc->HeldObject()) {
        const KTObjectProfile* held = pc->HeldProfile();
        if (IsType(held, KTObjectType::Gun)) return (activationFlags & ShotFlag) && HitsPicture(point);
        if (IsType(held, KTObjectType::Club)) return (activationFlags & HitFlag) && HitsPicture(point);
        return false;
    }
    KTEngine* world = KTEngine::Current();
    // An active selection blocks opening and hand use; shooting and striking were already settled
    // above.
    if (world && world->IsSelectionActive()) return false;
    // Opening is offered without asking whether the character carries the code object.
    // SetInteractionCursor shows that difference, and Interact then does nothing for a character
    // without it.
    const bool offered = ((activationFlags & OpenFlag) && codeProfile) || (activationFlags & HandFlag);
    return offered && HitsPicture(point);
}

// The choice follows the same order as Interact, opening before hand use, so that the cursor
// announces what the click will do. Whatever fits no case keeps the plain pointer.
void KTElementTarget::SetInteractionCursor(int32_t mode, int32_t actorId)
{
    uint16_t cursor = CursorId::Pointer;
    KTElementActorHuman* pc = FindHuman(actorId);
    if (mode == static_cast<int32_t>(ActorInteraction) && pc) {
        if (!pc->HeldObject()) {
            if (activationFlags & OpenFlag)
                cursor = pc->FindInventoryByProfile(codeProfile) >= 0 ? CursorId::TargetOpen
                                                                      : CursorId::TargetOpenRefused;
            else if (activationFlags & HandFlag)
                cursor = CursorId::TargetHand;
        } else if (IsType(pc->HeldProfile(), KTObjectType::Gun)) {
            // The aim cone changes the cursor but not the acceptance: Interact issues the shot
            // either way.
            cursor = pc->CanAimAtElement(*this) ? CursorId::AimInCone : CursorId::AimOutOfCone;
        } else if (IsType(pc->HeldProfile(), KTObjectType::Club)) {
            switch (static_cast<KTObjectSubtype>(pc->HeldSubtype())) {
                case KTObjectSubtype::Knuckle:
                case KTObjectSubtype::Blackjack:
                    cursor = CursorId::NpcKnuckle;
                    break;
                case KTObjectSubtype::Knife:
                    cursor = CursorId::NpcKnife;
                    break;
                default:
                    cursor = CursorId::NpcClub;
                    break;
            }
        }
    }
    if (KTEngine* world = KTEngine::Current()) world->SetPointerCursor(cursor);
}

// Ownership moves inwards: the act goes into a sequence, the sequence becomes the walk's
// follow-up, and the walk is handed back. The caller therefore has one element to queue or record,
// and the act comes after the walk.
std::unique_ptr<KTSequenceElement> KTElementTarget::WalkToAct(int32_t pcId,
                                                              std::unique_ptr<KTSequenceElement> act)
{
    auto then = std::make_unique<KTSequence>();
    then->AddElement(std::move(act));
    auto walk = std::make_unique<KTSequenceElementMovement>(1, Code(ActorCommand::Follow), pcId, 0u, 1.0f);
    // The walk ends at the interaction position from the record, not at the target's own place.
    walk->targetPosition = interactionPosition;
    walk->followUp = std::move(then);
    return walk;
}

// The result tells whether the click was taken, not whether anything was started. Shots and
// strikes go to the sequence manager at once; opening and hand use can instead be recorded for an
// armed action.
bool KTElementTarget::Interact(int32_t mode, const QFGeoPoint2D& /*point*/, int32_t actorId, uint16_t flags)
{
    KTMessenger* bus = KTMessenger::GetInstance();
    KTElementActorHuman* pc = FindHuman(actorId);
    // The second click of a double click only makes the walk a run.
    if ((flags & DoubleClickFlag) && !bus->actionArmed) {
        if (pc) pc->SetMovementStyle(true, false);
        return true;
    }
    if (mode != static_cast<int32_t>(ActorInteraction) || !pc) return false;
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!manager) return false;
    if (pc->HeldObject()) {
        const KTObjectProfile* held = pc->HeldProfile();
        if (IsType(held, KTObjectType::Gun)) {
            // Shot from where the character stands.
            auto shot = std::make_unique<KTSequenceElementGeneric>(1, Code(ActorCommand::Fire), actorId);
            // The shooter is the command's receiver, so the target has to travel as a field.
            shot->AddField(KTCommandField::TargetElement, Id());
            manager->CreateSequence(std::move(shot));
            return true;
        }
        if (IsType(held, KTObjectType::Club)) {
            // The character receives the strike and the target is its partner, the reverse of the
            // hand command below.
            manager->CreateSequence(WalkToAct(actorId, std::make_unique<KTSequenceElementDerived>(
                                                           1, Code(ActorCommand::Strike), actorId, Id())));
            return true;
        }
        return false;
    }
    KTEngine* world = KTEngine::Current();
    KTWorldElement* nearest = world ? world->NearestSelectedPC(m_placement.worldPosition, true) : nullptr;
    // With several characters selected, the one nearest to the target takes the click and the
    // others decline, so a single character sets off.
    if (!nearest || nearest->Id() != actorId) return false;
    std::unique_ptr<KTSequenceElement> walk;
    if (activationFlags & OpenFlag) {
        // Without the code object nothing is done, not even by hand.
        if (pc->FindInventoryByProfile(codeProfile) >= 0)
            walk = WalkToAct(actorId, std::make_unique<KTSequenceElementDerived>(
                                          1, Code(ActorCommand::Activate), actorId, Id()));
    } else if (activationFlags & HandFlag) {
        // The target itself receives the act when the character arrives.
        walk = WalkToAct(actorId, std::make_unique<KTSequenceElementDerived>(1, Code(ActorCommand::UseObject),
                                                                             Id(), actorId));
    }
    // The click is used up although nothing starts, for instance when the character lacks the code
    // object.
    if (!walk) return true;
    auto* character = dynamic_cast<KTElementActorPC*>(pc);
    // Recording needs a player character. For another human the walk starts at once even while an
    // action is armed.
    if (bus->actionArmed && character) {
        // Recorded for the slot the armed action names, and the recording ends.
        auto* recorded = new KTSequence();
        recorded->AddElement(std::move(walk));
        // The slot number comes from the armed action, so it must be read before the disarming
        // message below goes out.
        character->SetSequenceSlot(recorded, nullptr, static_cast<uint32_t>(bus->armedActionValue), 0);
        KTMessageData done(ElementCommand::DisarmAction, nullptr);
        bus->Dispatch(done);
        return true;
    }
    manager->CreateSequence(std::move(walk));
    return true;
}

// A target without the flag ignores the damage. One that has it reacts once while intact, or each
// time if it repeats. Intactness is tested before the script runs, since the script may change the
// row.
void KTElementTarget::ActivateByDamage(uint32_t flag, KTSequenceElement& command)
{
    if (!(activationFlags & flag) || !(repeat || Intact())) return;
    Activate(flag, ActingElement(command));
    // Debris follows every accepted activation, so a repeating target sheds pieces again each
    // time.
    SpawnDebris();
}

bool KTElementTarget::ReceiveCommand(KTSequenceElement& command)
{
    // The target is the scripts' current self while it handles a command: the activations it
    // makes run on its behalf.
    const int32_t previous = CurrentElement();
    SetCurrentElement(Id());
    HandleCommand(command);
    SetCurrentElement(previous);
    return true;
}

// A known command is marked done at once, even if the flags or the row refuse it, so a sequence
// does not wait for a target that will not react. An unknown type leaves before that, its state
// untouched.
void KTElementTarget::HandleCommand(KTSequenceElement& command)
{
    switch (command.type) {
        case Code(ActorCommand::ScriptAnimationOnce):
            PlayAnimation(static_cast<uint32_t>(command.FieldOr(kAnimationField, 0)), PlayMode::Loop);
            break;
        case Code(ActorCommand::ScriptAnimationLoop):
            PlayAnimation(static_cast<uint32_t>(command.FieldOr(kAnimationField, 0)), PlayMode::LoopEndless);
            break;
        case Code(ActorCommand::ScriptAnimationRepeat):
            PlayAnimation(static_cast<uint32_t>(command.FieldOr(kAnimationField, 0)), PlayMode::OnceHold);
            break;
        case Code(ActorCommand::UseObject):
            // Hand use needs an intact target even if it repeats, and throws no debris; that is
            // why it does not go through ActivateByDamage.
            if ((activationFlags & HandFlag) && Intact()) Activate(HandFlag, ActingElement(command));
            break;
        // Each kind of hit has its own flag: Hit stands for an explosion, HitPlain for a blow,
        // HitFromDirection for a shot. A shot at a target with just HitFlag is marked done without
        // activating it.
        case Code(ActorCommand::Hit):
            ActivateByDamage(ExplodedFlag, command);
            break;
        case Code(ActorCommand::HitPlain):
            ActivateByDamage(HitFlag, command);
            break;
        case Code(ActorCommand::HitFromDirection):
            ActivateByDamage(ShotFlag, command);
            break;
        default:
            return;
    }
    command.SetState(KTCommandState::Done, 1);
}

// One sequence of steps serves both saving and loading, so their order is the format: signature,
// script state, the three members, then the base class. The outline and debris points are not
// written here; they come from the level record.
bool KTElementTarget::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTElementTarget");
    // A target without a script object still steps over a state that a savegame holds.
    KTScriptable unbound;
    KTScriptable& state = scriptObject ? *scriptObject : unbound;
    // The last argument holds only while scripts are on and the target's own script object is
    // bound.
    if (!state.SerializeSavedState(file, ScriptsOn() && scriptObject && scriptObject->IsBound()))
        return Failed(file, __LINE__);
    // The animation must be read before the sprite is set from it below, as Intact depends on the
    // row that results.
    if (file.ReadWriteValue(animation) < 0 || file.ReadWriteValue(animationMode) < 0 ||
        file.ReadWriteValue(activationFlags) < 0)
        return Failed(file, __LINE__);
    // The sprite shows what was saved, not the level's first animation: a worked target stays
    // worked (and is not activated again) after a load.
    if (file.IsReading() && m_sprite->HasAnimation(animation)) m_sprite->SetAnimation(animation, -1);
    return KTElementFX::Serialize(file);
}

/*
 * Runs one actor from its level or savegame record through its ticks. Each update applies a
 * pending teleport, takes the first order of the current command, runs it as an action, and lets
 * the resulting status end the order or refuse the command. An actor with nothing to do gets an
 * idle command, made here but owned by the sequence manager, so command and order pointers here
 * are borrowed and may change during a tick. Script messages enter through the command handler,
 * and the bound script class hears of animation changes at the end of the update.
 */
#include "game/elements/KTElementActor.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/level/KTActorScriptProxy.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSightObstacle.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {
constexpr const char* kSource = "KTelementactor";
constexpr const char* kMissingClass =
    "ICH GLAUB' DEIN SCHWEIN PFEIFT : Structural error in KTM, an Actor has got a script reference that does "
    "not exist !";
// A projection area a character may be placed on has this flag.
constexpr uint32_t kWalkableAreaFlag = 0x4;

bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// The command types are stored as plain integers; being constexpr, the conversion can also serve
// as a case label below.
constexpr int32_t Code(ActorCommand c) { return static_cast<int32_t>(c); }
}  // namespace

// The sprite works on the base's m_placement, which exists by then because bases are constructed
// before members.
KTElementActor::KTElementActor(uint32_t kind, bool shown) : KTElement(kind, shown), sprite(m_placement)
{
    lightLevel = 0.0f;
    SetInWorld(true);
}

// Defaulted here because the header only declares KTSequence, and destroying followUpSequence
// needs the complete type.
KTElementActor::~KTElementActor() = default;

QFGeoPoint2D KTElementActor::GetPlacementPoint() const { return m_placement.mapPosition; }

QFGeoBoundingBox2D KTElementActor::Footprint() const
{
    // Where the actor stands: the grid's area tests, the pathfinder and the group orders all
    // take boxes on the map, while the placement keeps the box about the actor.
    const QFGeoPoint2D& at = m_placement.mapPosition;
    // The kept box is relative to the actor: one reaching from -5 to 5 in x, with the actor at x
    // 100, becomes 95 to 105.
    QFGeoBoundingBox2D box = m_placement.footprintBox.Offset(QFGeoVector2D(at.x, at.y));
    // The validity is copied explicitly, so an invalid footprint stays invalid wherever the actor
    // stands.
    box.valid = m_placement.footprintBox.valid;
    return box;
}

bool KTElementActor::IsMoving() const
{
    const QFGeoPoint2D& goal = m_placement.targetPoint;
    // A goal of exactly (0, 0) means no destination. An actor at (40, 60) with goal (0, 60) is
    // moving, with goal (0, 0) it is not.
    return goal != m_placement.mapPosition && !(goal.x == 0.0f && goal.y == 0.0f);
}

// The reads follow the level record field by field, so their order and widths are the format. A
// failed read returns at once and leaves what was already set in the placement.
bool KTElementActor::LoadFromLevel(QFFile& file, KTEngine& /*world*/)
{
    int16_t x = 0, y = 0;
    uint32_t direction = 0;
    uint16_t areaIndex = 0, sectorIndex = 0, layer = 0;
    int32_t soundValue = 0;
    if (file.ReadWriteValue(x) < 0 || file.ReadWriteValue(y) < 0) return Failed(file);
    // Set before the area is looked up, since the containment test below uses the map point.
    m_placement.SetMapPoint(QFGeoPoint2D(x, y));
    if (file.ReadWriteValue(direction) < 0 || file.ReadWriteValue(levelIdleAction) < 0 ||
        file.ReadWriteValue(areaIndex) < 0 || file.ReadWriteValue(sectorIndex) < 0 ||
        file.ReadWriteValue(layer) < 0 || file.ReadWriteValue(soundValue) < 0)
        return Failed(file);
    // Only the low four bits count, giving 0 to 15: a stored 18 becomes 2. The target direction
    // gets the same value, so no turn is pending.
    m_placement.direction = static_cast<int32_t>(direction & 15);
    m_placement.targetDirection = m_placement.direction;

    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    KTSightObstacle* area = nullptr;
    // 0xFFFF stands for no area and passes without a warning; other indices must lie within the
    // grid's table.
    if (areaIndex != 0xFFFF) {
        if (grid && areaIndex < grid->ProjectionAreas().Count()) {
            area = grid->ProjectionAreas().At(areaIndex);
        } else {
            // An index past the table names no area: the actor stands on none.
            ReportError(false, kSource, __LINE__, "VERBOTEN : Projection area index %u names no area !",
                        static_cast<unsigned>(areaIndex));
        }
    }
    // This only warns: the area is still given to the placement and the load goes on.
    if (area && (!(area->flags & kWalkableAreaFlag) || !area->mapBox.Contains(m_placement.mapPosition)))
        ReportError(false, kSource, __LINE__, "ALARM ! Actor (%d,%d) not lying on projection area !", x, y);
    m_placement.SetProjectionArea(area);
    SetSectorByIndex(sectorIndex);
    m_placement.layer = layer;
    m_placement.material = soundValue;
    return true;
}

// One routine both reads and writes, so the sequence of fields is the savegame format and a change
// here affects both directions.
bool KTElementActor::Serialize(QFFile& file)
{
    KTSequenceManager* manager = KTSequenceManager::Current();
    // Checked before the file is touched, because the command and order pointers can only be
    // stored and resolved through the manager.
    if (!manager)
        return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", "no sequence manager");
    SerializeClassSignature(file, ClassName);
    if (file.ReadWriteValue(currentOrderId) < 0 || file.ReadWriteValue(lightOverrideTicks) < 0 ||
        file.ReadWriteValue(reportedAction) < 0 || file.ReadWriteValue(stance) < 0 ||
        file.ReadWriteValue(dormant) < 0 || file.ReadWriteValue(gateFlag) < 0 ||
        file.ReadWriteValue(newOrder) < 0 || file.ReadWriteValue(lastStatus) < 0 ||
        file.ReadWriteValue(waitTicks) < 0)
        return Failed(file);
    if (!plannedTargetPosition.Serialize(file)) return false;
    if (!manager->SerializeElementPointer(file, currentCommand) ||
        !manager->SerializeElementPointer(file, idleCommand) ||
        !manager->SerializeOrderPointer(file, currentOrder))
        return false;
    // When writing, the flag tells whether a follow-up exists; when reading, the file's value
    // replaces it and decides whether an empty sequence is made to read into.
    uint8_t hasFollowUp = followUpSequence ? 1 : 0;
    if (file.ReadWriteValue(startedThisTick) < 0 || file.ReadWriteValue(hasFollowUp) < 0) return Failed(file);
    if (file.IsReading()) {
        followUpSequence.reset();
        if (hasFollowUp) followUpSequence = std::make_unique<KTSequence>();
    }
    if (followUpSequence && !followUpSequence->Serialize(file, false)) return false;
    if (!SerializeString(file, scriptClass)) return false;
    // Binds only on reading, and only if no class was set before, so an actor already bound keeps
    // its script.
    if (file.IsReading() && !scriptClassSet && !scriptClass.empty() && ScriptsOn()) {
        scriptClassSet = 1;
        if (!BindClass(scriptClass)) {
            // The scripts of this mission lack the class the savegame names: the load fails and
            // the game goes on.
            ReportError(false, kSource, __LINE__, kMissingClass);
            return false;
        }
        scriptObject = this;
    }
    // Comes after the binding, because IsBound() must already give its final answer for the saved
    // script state.
    if (!SerializeSavedState(file, IsBound())) return false;
    SerializeClassSignature(file, ClassName);
    return KTElement::Serialize(file);
}

bool KTElementActor::Update()
{
    // 1. Pending teleports.
    if (pending2D) {
        // The old place is kept before the jump, so UpdateBonds sees the teleport as a move from
        // there. Step 4 then levels the two, and the jump is not counted again as this tick's
        // walking.
        m_placement.previousMapPosition = m_placement.mapPosition;
        m_placement.previousWorldPosition = m_placement.worldPosition;
        ApplyPendingPosition();
        UpdateBonds();
    } else if (pending3D) {
        m_placement.previousMapPosition = m_placement.mapPosition;
        m_placement.previousWorldPosition = m_placement.worldPosition;
        ApplyPendingPosition3D();
        UpdateBonds();
    }
    // 2. The current command's first order; a command without orders is over.
    KTSequenceElement* const commandAtStart = currentCommand;
    currentOrder = currentCommand ? currentCommand->FirstOrder() : nullptr;
    if (currentCommand && !currentOrder) EndOrder();
    // 3. Nothing to do: a dormant actor rests, any other starts its idle.
    if (!currentOrder) {
        if (dormant) {
            UpdateBonds();
            UpdateLightLevel();
            // Previous and current place are made equal, so a resting actor shows no movement.
            m_placement.previousMapPosition = m_placement.mapPosition;
            m_placement.previousWorldPosition = m_placement.worldPosition;
            return true;
        }
        // The order may still be null afterwards, so the steps below test it again.
        StartIdleAction(KTActorAction::None);
    }
    // 4. Where the actor stood before this tick's action.
    m_placement.previousWorldPosition = m_placement.worldPosition;
    m_placement.previousMapPosition = m_placement.mapPosition;
    // 5. A new order has its first tick.
    if (currentOrder && currentOrder->serial != currentOrderId) {
        newOrder = 1;
        currentOrderId = currentOrder->serial;
    }
    // 6. The action.
    KTSequenceElement* const ran = currentCommand;
    KTOrder* const ranOrder = currentOrder;
    lastStatus = RunAction(currentOrder);
    startedThisTick = 0;
    // 7. Waiting commands.
    if (currentCommand) {
        const int32_t type = currentCommand->type;
        // The test comes before the countdown: with waitTicks 2 the first two ticks count down to
        // 0 and the third ends the command.
        if (type == Code(ActorCommand::WaitTicks) || type == Code(ActorCommand::WaitTicksAlt)) {
            if (waitTicks == 0)
                currentCommand->SetState(KTCommandState::Done);
            else
                --waitTicks;
        } else if ((type == Code(ActorCommand::WaitForSector) && AreaLetsProceed(*currentCommand)) ||
                   (type == Code(ActorCommand::WaitForDoorClosed) && DoorNotOpen(*currentCommand))) {
            currentCommand->SetState(KTCommandState::Done);
        }
    }
    // 8. The order has had its tick; the lines crossed are told.
    newOrder = 0;
    UpdateBonds();
    // 9. Light.
    const bool moved = m_placement.mapPosition != m_placement.previousMapPosition;
    if (moved && lightOverrideTicks == 0) UpdateLightLevel();
    // The tick that brings the count to 0 already ends with the computed level: from 3, two ticks
    // end at full light and the third at the zone's light.
    if (lightOverrideTicks > 0) {
        lightLevel = FullLight;
        if (--lightOverrideTicks == 0) UpdateLightLevel();
    }
    // 10. What the action's status asks. A command that ended meanwhile (the action or the
    // waiting test ended it, or a new one took its place) is left as it is.
    if (ranOrder && currentCommand == ran && currentOrder == ranOrder) {
        if (lastStatus == KTActionStatus::KeyFrame)
            currentOrder->reached = 1;
        else if (lastStatus == KTActionStatus::Finished)
            EndOrder();
    }
    // The command may have been destroyed during the tick, so the manager is asked whether it is
    // alive before its state is read. A state that is already final is not overwritten, and an
    // actor that began the tick without a command has nothing to refuse.
    if (lastStatus == KTActionStatus::Refused && commandAtStart) {
        KTSequenceManager* manager = KTSequenceManager::Current();
        if (manager && manager->IsElementAlive(commandAtStart) &&
            !KTCommandState::IsFinal(commandAtStart->state))
            commandAtStart->SetState(KTCommandState::Refused);
    }
    // 11. The script hears of a new action.
    if (IsBound() && ScriptsOn() && static_cast<int32_t>(sprite.animation) != reportedAction) {
        // The script gets the new and the old animation, so reportedAction is updated only after
        // the call.
        KTActorScriptProxy(scriptObject, Id())
            .ActionChange(static_cast<int32_t>(sprite.animation), reportedAction);
        reportedAction = static_cast<int32_t>(sprite.animation);
    }
    return true;
}

void KTElementActor::StartIdleAction(int32_t action)
{
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!manager) return;
    std::unique_ptr<KTSequenceElement> command;
    if (action == KTActorAction::None) {
        command = std::make_unique<KTSequenceElement>(0, Code(ActorCommand::Idle), Id());
    } else {
        // Kept in its own type until the action code is added as field 26, then moved into the
        // base pointer.
        auto generic =
            std::make_unique<KTSequenceElementGeneric>(0, Code(ActorCommand::PlayIdleAction), Id());
        generic->AddField(26, action);
        command = std::move(generic);
    }
    command->commandClass = IdleClass;
    // The plain pointer must be taken before the move below, which hands ownership to the manager
    // and leaves command null.
    idleCommand = command.get();
    manager->CreateSequence(std::move(command));
}

void KTElementActor::SetScriptClass(const std::string& name)
{
    // Marks the class as set, which keeps a later savegame read from binding it a second time.
    scriptClassSet = 1;
    scriptClass = name;
    if (!BindClass(name)) {
        ReportError(true, kSource, __LINE__, kMissingClass);
        return;
    }
    scriptObject = this;
    // An NPC is loaded from the level by now, and its handler runs on its behalf.
    KTActorScriptProxy(scriptObject, Id()).Initialize(KTElementKind::IsNpc(m_kind));
}

// Works both ways: the carried body follows, and so does the holder if this actor is itself being
// carried. Neither looks for a free place or takes over the facing. A negative holder id means
// nobody.
void KTElementActor::MoveCarriedAlong()
{
    if (KTLevelActor* carried = CarriedElement())
        if (KTElement* body = carried->AsElement()) body->MoveLike(*this, false, false, false);
    const int32_t holder = HolderId();
    KTEngine* world = KTEngine::Current();
    if (holder < 0 || !world) return;
    if (KTWorldElement* found = KTElement::FindById(holder, world->Elements()))
        if (KTElement* carrier = found->AsElement()) carrier->MoveLike(*this, false, false, false);
}

void KTElementActor::HandleScriptMessage(KTSequenceElement& command)
{
    switch (command.type) {
        case Code(ActorCommand::ScriptMessage):
        case Code(ActorCommand::ScriptMessageAlt):
            // Without a script class the message is dropped with a warning, yet the command still
            // ends as done.
            if (!IsBound())
                ReportError(false, kSource, __LINE__,
                            "Can't process a send message command on a npc without a script class");
            else
                KTActorScriptProxy(scriptObject, Id())
                    .ProcessMessage(command.FieldOr(10, 0), command.FieldOr(11, 0), command.FieldOr(12, 0));
            command.SetState(KTCommandState::Done);
            break;
        case Code(ActorCommand::StopAction):
            StopCurrentAction(6);
            break;
        case Code(ActorCommand::ScriptTeleport):
            // The running action is stopped before the move and the idle starts after it, so no
            // old order goes on from the new place.
            StopCurrentAction(8);
            if (KTEngine* world = KTEngine::Current()) world->developerSwitches |= KTEngine::TeleportSwitch;
            m_placement.SetMapPosition(command.targetPosition);
            // The placement is brought up to date before the carried elements move, because they
            // copy their position from it.
            m_placement.Update();
            if (KTElementKind::IsPlayerCharacter(m_kind)) MoveCarriedAlong();
            StartIdleAction(KTActorAction::None);
            break;
        case Code(ActorCommand::QueueAnimation):
            // A command without field 33 queues the code for no action, 600.
            sprite.QueueAnimation(static_cast<uint32_t>(command.FieldOr(33, KTActorAction::None)));
            command.SetState(KTCommandState::Done);
            break;
        case Code(ActorCommand::CancelAnimation):
            sprite.CancelAnimation();
            command.SetState(KTCommandState::Done);
            break;
        // Other command types are left untouched, their state included.
        default:
            break;
    }
}

#include "game/sequences/KTSequenceElement.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceManager.h"

namespace {
int32_t g_nextId = 0;

bool Failed(QFFile& file)
{
    return ReportError(false, "KTsequenceelement", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

// The scripts' commands reach the actor as script messages, not as commands to plan.
bool IsScriptMessage(int32_t type)
{
    switch (type) {
        case 14:
        case 15:
        case 31:
        case 37:
        case 156:
        case 157:
        case static_cast<int32_t>(ActorCommand::MobileGo):
        case static_cast<int32_t>(ActorCommand::MobileStop):
        case static_cast<int32_t>(ActorCommand::MobileActivate):
        case static_cast<int32_t>(ActorCommand::MobileDeactivate):
            return true;
        default:
            return false;
    }
}
}  // namespace

KTSequenceElement::KTSequenceElement(int32_t group_, int32_t type_, int32_t actorId_)
    : id(g_nextId++), type(type_), group(group_), actorId(actorId_)
{
}

KTSequenceElement::KTSequenceElement(uint8_t kind_)
    : kind(kind_), id(NoElement), type(0), group(0), actorId(NoElement)
{
}

KTSequenceElement::~KTSequenceElement() = default;

int32_t KTSequenceElement::NextId() { return g_nextId; }
void KTSequenceElement::ResetIds(int32_t next) { g_nextId = next; }

KTOrder& KTSequenceElement::InsertOrder(uint32_t position, std::unique_ptr<KTOrder> order)
{
    order->movement = this;
    if (position > m_orders.size()) position = static_cast<uint32_t>(m_orders.size());
    return **m_orders.insert(m_orders.begin() + position, std::move(order));
}

KTOrder& KTSequenceElement::AddOrder(uint32_t action)
{
    auto order = std::make_unique<KTOrder>();
    order->animation = action;
    return AppendOrder(std::move(order));
}

void KTSequenceElement::RemoveOrderAt(uint32_t position)
{
    if (position < m_orders.size()) m_orders.erase(m_orders.begin() + position);
}

KTOrder* KTSequenceElement::NextOrder()
{
    if (m_orders.empty()) return nullptr;
    m_orders.erase(m_orders.begin());
    if (plannedOrderCount > 0) --plannedOrderCount;
    return FirstOrder();
}

void KTSequenceElement::SetState(int32_t newState, uint16_t /*flag*/)
{
    state = newState;
    if (!KTCommandState::IsFinal(newState)) return;
    if (newState != KTCommandState::Done) m_orders.clear();
    KTSequenceManager* manager = KTSequenceManager::Current();
    // The chain that waited behind this command takes its turn again.
    if (KTSequenceElement* chained = waiting) {
        waiting = nullptr;
        if (manager) manager->QueueElement(*chained);
    }
    if (!m_told) {
        m_told = 1;
        if (KTSequenceActor* actor = manager && actorId != NoElement ? manager->FindActor(actorId) : nullptr)
            actor->OnCommandEnded(*this);
    }
    if (newState == KTCommandState::Done && sequence) sequence->OnElementDone();
}

void KTSequenceElement::Cancel(uint32_t /*level*/)
{
    if (!KTCommandState::IsFinal(state)) SetState(KTCommandState::Ended);
}

void KTSequenceElement::SetMoveStyle(bool run, bool crouch)
{
    if (!crouch && type == static_cast<int32_t>(ActorCommand::Crouch))
        type = static_cast<int32_t>(ActorCommand::Nothing);
    if (next && next->actorId == actorId) next->SetMoveStyle(run, crouch);
    if (waiting && waiting->actorId == actorId) waiting->SetMoveStyle(run, crouch);
}

bool KTSequenceElement::IsBlocking() const
{
    switch (type) {
        case 2:
        case 32:
        case 33:
        case 35:
        case 42:
        case 100:
            return true;
        default:
            return false;
    }
}

void KTSequenceElement::ChainBehind(KTSequenceElement& running)
{
    KTSequenceElement* last = &running;
    while (last->waiting) last = last->waiting;
    if (last == this) return;
    last->waiting = this;
    if (!m_orders.empty()) {
        m_orders.clear();
        needsReexecution = 1;
    }
    state = KTCommandState::Waiting;
}

void KTSequenceElement::MoveChain(KTSequenceElement& other)
{
    KTSequenceElement* chain = waiting;
    waiting = nullptr;
    if (!chain || chain == &other) return;
    KTSequenceElement* last = &other;
    while (last->waiting) last = last->waiting;
    last->waiting = chain;
}

void KTSequenceElement::StartDirect()
{
    if (actorId == NoElement) {
        if (KTActorlessCommands* world = KTActorlessCommands::Current()) world->RunSequence(*this);
        return;
    }
    KTSequenceManager* manager = KTSequenceManager::Current();
    KTSequenceActor* actor = manager && actorId != NoElement ? manager->FindActor(actorId) : nullptr;
    if (!actor) return;
    if (IsScriptMessage(type))
        actor->HandleScriptMessage(*this);
    else
        actor->ReceiveCommand(*this);
}

bool KTSequenceElement::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSequenceElement");
    uint32_t count = OrderCount();
    if (file.ReadWriteValue(id) < 0 || file.ReadWriteValue(type) < 0 || file.ReadWriteValue(group) < 0 ||
        file.ReadWriteValue(actorId) < 0 || file.ReadWriteValue(state) < 0 ||
        file.ReadWriteValue(commandClass) < 0 || file.ReadWriteValue(needsReexecution) < 0 ||
        file.ReadWriteValue(postureAtReception) < 0 || file.ReadWriteValue(stanceAtReception) < 0 ||
        file.ReadWriteValue(targetElement) < 0 || file.ReadWriteValue(flags) < 0 ||
        file.ReadWriteValue(stopDistance) < 0 || file.ReadWriteValue(direction) < 0 ||
        file.ReadWriteValue(crossingAction) < 0 || file.ReadWriteValue(argument) < 0 ||
        file.ReadWriteValue(count) < 0)
        return Failed(file);
    if (!targetPosition.Serialize(file)) return false;
    if (file.IsReading()) {
        // Each order takes at least its 30 bytes: a count the file cannot hold is refused before
        // anything is made of it.
        const int64_t left = static_cast<int64_t>(file.Size()) - static_cast<int64_t>(file.Position());
        if (static_cast<int64_t>(count) * 30 > left)
            return ReportError(false, "KTsequenceelement", __LINE__, "Serialize failed reason is %s",
                               "more orders than the file holds");
        m_orders.clear();
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (file.IsReading()) AppendOrder(std::make_unique<KTOrder>());
        KTOrder& order = OrderAt(i);
        if (file.ReadWriteValue(order.animation) < 0 || file.ReadWriteValue(order.target.x) < 0 ||
            file.ReadWriteValue(order.target.y) < 0 || file.ReadWriteValue(order.arrivalDistance) < 0 ||
            file.ReadWriteValue(order.directionOffset) < 0 || file.ReadWriteValue(order.targetElement) < 0 ||
            file.ReadWriteValue(order.reached) < 0 || file.ReadWriteValue(order.serial) < 0)
            return Failed(file);
    }
    return SerializeOwn(file);
}

KTSequenceElementDerived::KTSequenceElementDerived(int32_t group_, int32_t type_, int32_t actorId_,
                                                   int32_t value_)
    : KTSequenceElement(group_, type_, actorId_), value(value_)
{
    kind = KTSequenceKind::Derived;
}

bool KTSequenceElementDerived::SerializeOwn(QFFile& file)
{
    return file.ReadWriteValue(value) < 0 ? Failed(file) : true;
}

KTSequenceElementGeneric::KTSequenceElementGeneric(int32_t group_, int32_t type_, int32_t actorId_)
    : KTSequenceElement(group_, type_, actorId_)
{
    kind = KTSequenceKind::Generic;
}

bool KTSequenceElementGeneric::FindField(int32_t field, int32_t& value) const
{
    const auto it = m_fields.find(field);
    if (it == m_fields.end()) return false;
    value = it->second;
    return true;
}

bool KTSequenceElementGeneric::SerializeOwn(QFFile& file)
{
    uint32_t count = static_cast<uint32_t>(m_fields.size());
    if (file.ReadWriteValue(count) < 0) return Failed(file);
    if (!file.IsReading()) {
        for (auto& [field, value] : m_fields) {
            int32_t f = field;
            if (file.ReadWriteValue(f) < 0 || file.ReadWriteValue(value) < 0) return Failed(file);
        }
        return true;
    }
    const int64_t left = static_cast<int64_t>(file.Size()) - static_cast<int64_t>(file.Position());
    if (static_cast<int64_t>(count) * 8 > left)
        return ReportError(false, "KTsequenceelement", __LINE__, "Serialize failed reason is %s",
                           "more fields than the file holds");
    m_fields.clear();
    for (uint32_t i = 0; i < count; ++i) {
        int32_t field = 0, value = 0;
        if (file.ReadWriteValue(field) < 0 || file.ReadWriteValue(value) < 0) return Failed(file);
        m_fields[field] = value;
    }
    return true;
}

KTSequenceElementDamage::KTSequenceElementDamage(int32_t group_, int32_t type_, int32_t victimId,
                                                 int32_t attacker, int32_t object, int32_t life, int32_t stun,
                                                 float push)
    : KTSequenceElement(group_, type_, victimId),
      attackerId(attacker),
      objectId(object),
      lifeDamage(life),
      stunDamage(stun),
      knockback(push)
{
    kind = KTSequenceKind::Damage;
}

bool KTSequenceElementDamage::SerializeOwn(QFFile& file)
{
    if (file.ReadWriteValue(attackerId) < 0 || file.ReadWriteValue(objectId) < 0 ||
        file.ReadWriteValue(lifeDamage) < 0 || file.ReadWriteValue(stunDamage) < 0 ||
        file.ReadWriteValue(knockback) < 0)
        return Failed(file);
    return true;
}

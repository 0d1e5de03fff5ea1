/*
 * Plans a walk as a chain of gates, always expanding the open gate at the front of a list ordered
 * by f, the cost so far plus the estimated rest. Both searches run Reset, then Seed with the gates
 * leaving the start area, then follow connections, where Reach stores cost, direction and parent
 * in the gate and Insert queues it. Chain finally walks the parents back into crossing order.
 * Because these values live in the grid's gates, a second search overwrites the first one's.
 */
#include "game/level/KTLinkSearch.h"

#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTMapPosition.h"
#include "game/level/KTSectorMotionArea.h"

namespace {

float Distance(const QFGeoPoint2D& a, const QFGeoPoint2D& b) { return (b - a).Length(1.0f); }

// A connection leads nowhere new when it is the one the gate was reached by, or when it joins
// two gates on the side the search leaves from.
bool LeadsBack(const KTGateBase* s, const KTGateConnection* c, bool towardsA)
{
    if (c == s->parent) return true;
    return towardsA ? c->first->endB.sector == c->second->endB.sector
                    : c->first->endA.sector == c->second->endA.sector;
}

// Makes o reached from s through c at cost u, facing away from the sector it is entered from.
void Reach(KTGateBase* o, const KTGateBase* s, KTGateConnection* c, float u, bool towardsA,
           const QFGeoPoint2D& goal)
{
    o->parent = c;
    o->g = u;
    const KTSector* arrival = towardsA ? s->endA.sector : s->endB.sector;
    // Direction 0 means entering at end A and leaving by B, 1 the reverse; the estimate to the
    // goal is therefore taken from the end the actor comes out at.
    o->direction = o->endA.sector == arrival ? 0 : 1;
    if (!o->open) o->h = Distance(o->direction == 0 ? o->endB : o->endA, goal);
    o->f = u + o->h + o->crossingCost + o->extraCost;
    // The mark stays set after the gate is taken from the list, until the next Reset; it means
    // that g and h hold values of this search, not that the gate is queued.
    o->open = 1;
}

}  // namespace

void KTLinkSearch::Reset()
{
    m_open.clear();
    QFVector<KTGateBase*>& gates = m_grid.Gates();
    for (uint32_t i = 0; i < gates.Count(); ++i) {
        gates.At(i)->open = 0;
        // Chain walks until it meets a null parent, so one left from an earlier search would lead
        // it into an old path.
        gates.At(i)->parent = nullptr;
    }
}

void KTLinkSearch::Insert(KTGateBase* gate)
{
    // Among equal f values the latest insertion comes first; a gate met on the way is not
    // listed twice.
    for (auto it = m_open.begin(); it != m_open.end(); ++it) {
        if (*it == gate) return;
        // A gate of f 5 put into a list of 3, 5, 8 lands in second place, ahead of the other 5.
        if (!(gate->f > (*it)->f)) {
            m_open.insert(it, gate);
            return;
        }
    }
    m_open.push_back(gate);
}

void KTLinkSearch::Seed(const KTLevelActor* actor, const KTMapPosition& start, const QFGeoPoint2D& goal,
                        uint8_t allowReinforcement, uint8_t restrictedEntry)
{
    KTSectorMotionArea* area = AsMotionArea(start.sector);
    // A start outside a motion area seeds nothing, so the open list stays empty and the search
    // answers false.
    if (!area) return;
    for (uint32_t i = 0; i < area->links.Count(); ++i) {
        const KTAreaLink link = area->links.At(i);
        KTGateBase* gate = link.gate;
        if (!gate->CanPass(link.side, actor, allowReinforcement)) continue;
        // Side 1 means that the area lies at the gate's B end and crossing leads to A; the same
        // value becomes the gate's direction.
        KTSectorMotionArea* far = AsMotionArea(link.side == 1 ? gate->endA.sector : gate->endB.sector);
        if (!far || !far->CanEnter(actor, 0, restrictedEntry)) continue;
        gate->open = 1;
        gate->parent = nullptr;
        gate->direction = link.side;
        if (link.side == 1) {
            gate->g = Distance(start, gate->endB);
            gate->h = Distance(gate->endA, goal);
        } else {
            gate->g = Distance(start, gate->endA);
            gate->h = Distance(gate->endB, goal);
        }
        // With 30 to walk to the near end, 50 from the far end to the goal and a crossing cost of
        // 5, f is 85.
        gate->f = gate->g + gate->h + gate->crossingCost + gate->extraCost;
        Insert(gate);
    }
}

bool KTLinkSearch::Chain(QFList<KTGateBase*>& result, KTGateBase* last, uint32_t limit)
{
    // Gathered in a list of its own, so that a chain over the limit leaves the result untouched.
    QFList<KTGateBase*> chain;
    chain.PushFront(last);
    KTGateBase* current = last;
    for (uint32_t links = 0; current->parent; ++links) {
        // The test comes before each step, so a limit of 101 accepts 101 parent links, which is
        // 102 gates, and refuses one more.
        if (links == limit) return false;
        current = current->parent->Other(current);
        chain.PushFront(current);
    }
    // Pushing from the back keeps the order: gates a, b put before an existing x give a, b, x.
    for (int32_t i = static_cast<int32_t>(chain.Count()) - 1; i >= 0; --i) result.PushFront(chain.At(i));
    return true;
}

bool KTLinkSearch::FindPath(QFList<KTGateBase*>& result, const KTLevelActor* actor,
                            const KTMapPosition& start, const KTMapPosition& goal, uint8_t allowReinforcement,
                            uint8_t restrictedEntry)
{
    Reset();
    Seed(actor, start, goal, allowReinforcement, restrictedEntry);
    while (!m_open.empty()) {
        KTGateBase* s = m_open.front();
        m_open.pop_front();
        const bool towardsA = s->direction == 1;
        // The goal is tested when a gate is taken from the list, not when it is reached, so a
        // route with a smaller f still comes first.
        if ((towardsA ? s->endA.sector : s->endB.sector) == goal.sector)
            return Chain(result, s, MaxParentLinks);
        QFVector<KTGateConnection*>& connections = towardsA ? s->connectionsA : s->connectionsB;
        for (uint32_t i = 0; i < connections.Count(); ++i) {
            KTGateConnection* c = connections.At(i);
            if (LeadsBack(s, c, towardsA)) continue;
            KTGateBase* o = c->Other(s);
            // Crossing s is paid for on moving on: g 30, connection 20 and crossing cost 5 give
            // 55.
            const float u = s->g + c->cost + s->crossingCost + s->extraCost;
            // A gate already reached is taken again only at a lower cost; on a tie the earlier
            // parent stays.
            if (o->open && !(u < o->g)) continue;
            Reach(o, s, c, u, towardsA, goal);
            // Further gates are expanded with reinforcement entries refused.
            if (o->CanPass(o->direction, actor, 0)) Insert(o);
        }
    }
    return false;
}

bool KTLinkSearch::FindPathToGate(QFList<KTGateBase*>& result, const KTLevelActor* actor,
                                  const KTMapPosition& start, KTDoor* target, uint8_t allowReinforcement,
                                  uint8_t restrictedEntry)
{
    if (!target) return false;
    Reset();
    const QFGeoPoint2D goal = target->doorPoint;
    Seed(actor, start, goal, allowReinforcement, restrictedEntry);
    // Parents only ever form a chain through distinct gates; a longer walk would be a loop.
    const uint32_t limit = m_grid.Gates().Count();
    KTGateBase* found = nullptr;
    while (!m_open.empty() && !found) {
        KTGateBase* s = m_open.front();
        m_open.pop_front();
        if (s == target) {
            found = s;
            break;
        }
        const bool towardsA = s->direction == 1;
        QFVector<KTGateConnection*>& connections = towardsA ? s->connectionsA : s->connectionsB;
        for (uint32_t i = 0; i < connections.Count(); ++i) {
            KTGateConnection* c = connections.At(i);
            if (LeadsBack(s, c, towardsA)) continue;
            KTGateBase* o = c->Other(s);
            // Unlike in FindPath, the crossing and extra costs of s weigh only in its f: g 30 and
            // connection 20 give 50 whatever the crossing costs.
            const float u = s->g + c->cost;
            if (o->open && !(u < o->g)) continue;
            Reach(o, s, c, u, towardsA, goal);
            // Tested after Reach, which sets the parent Chain needs, and before CanPass, so a door
            // reached over a connection is found even if the actor may not pass it.
            if (o == target) {
                found = o;
                break;
            }
            if (o->CanPass(o->direction, actor, allowReinforcement)) Insert(o);
        }
    }
    if (!found) return false;
    QFList<KTGateBase*> chain;
    if (!Chain(chain, found, limit)) return false;
    // The target is the chain's last gate. If it was itself a seed, nothing remains, and the
    // answer is true with no gates added.
    chain.RemoveAt(static_cast<int32_t>(chain.Count()) - 1);
    for (int32_t i = static_cast<int32_t>(chain.Count()) - 1; i >= 0; --i) result.PushFront(chain.At(i));
    return true;
}

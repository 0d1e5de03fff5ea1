#pragma once
// The best-first search over the gate graph that plans a walk from sector to sector: the nodes
// are the grid's gates, the edges the connections between gates that share a sector. It
// answers the gates to cross in order; the ways inside each sector are the pathfinder's. The
// search values live in the gates, so one search runs at a time, on the main thread.

#include <cstdint>
#include <list>

#include "QFLibNG/QFList.h"

class KTDoor;
class KTFastFindGrid;
class KTGateBase;
class KTLevelActor;
class KTMapPosition;
class QFGeoPoint2D;

class KTLinkSearch {
public:
    // A chain from start to goal may hold at most this many parent links.
    static constexpr uint32_t MaxParentLinks = 101;

    explicit KTLinkSearch(KTFastFindGrid& grid) : m_grid(grid) {}

    // The gates from the start's sector to the goal's, in crossing order, put at the front of
    // the list. Without a chain, or with one longer than the cap, the answer is false and the
    // list is left as it was.
    bool FindPath(QFList<KTGateBase*>& result, const KTLevelActor* actor, const KTMapPosition& start,
                  const KTMapPosition& goal, uint8_t allowReinforcement, uint8_t restrictedEntry);
    // The gates to cross before reaching the target door, in order (the door itself is not in
    // the list).
    bool FindPathToGate(QFList<KTGateBase*>& result, const KTLevelActor* actor, const KTMapPosition& start,
                        KTDoor* target, uint8_t allowReinforcement, uint8_t restrictedEntry);

private:
    void Reset();
    void Seed(const KTLevelActor* actor, const KTMapPosition& start, const QFGeoPoint2D& goal,
              uint8_t allowReinforcement, uint8_t restrictedEntry);
    void Insert(KTGateBase* gate);
    // Walks the parents from the result gate back to a seed; false when the chain is longer
    // than the limit (the list is then left as it was).
    static bool Chain(QFList<KTGateBase*>& result, KTGateBase* last, uint32_t limit);

    KTFastFindGrid& m_grid;
    std::list<KTGateBase*> m_open;  // by f, smallest first
};

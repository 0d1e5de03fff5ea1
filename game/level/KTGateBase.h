#pragma once
// The common base of the level's gates (doors, jump gates, reinforcement gates, the doors of
// patches). A gate joins two walkable areas at two strap points: end A lies in one area, end B
// in the other. The grid owns its gates and saves them as their position in its gate table;
// after loading, every two gates that share an area are joined by a connection, and those
// connections are the edges of the link search.

#include <cstdint>

#include "QFLibNG/QFVector.h"
#include "game/level/KTMapPosition.h"

class KTFastFindGrid;
class KTGateBase;
class KTLevelActor;
class KTSector;
class QFFile;

// Joins two gates through the area they share; cost is the distance between the two strap
// points that lie in it.
struct KTGateConnection {
    KTGateBase* first = nullptr;
    KTGateBase* second = nullptr;
    KTSector* sector = nullptr;
    float cost = 0.0f;

    KTGateBase* Other(const KTGateBase* gate) const { return gate == first ? second : first; }
};

namespace KTGateKind {
constexpr int32_t Base = 0;
constexpr int32_t Door = 1;
constexpr int32_t Jump = 2;
}  // namespace KTGateKind

class KTGateBase {
public:
    // Strap points closer than this (squared) count as standing at them.
    static constexpr float StrapRadiusSquared = 400.0f;

    int32_t kind = KTGateKind::Base;
    uint8_t restricted = 0;
    KTMapPosition endA;
    KTMapPosition endB;
    float crossingCost = 0.0f;
    float extraCost = 0.0f;
    QFVector<KTGateConnection*> connectionsA;  // not owned: the level keeps the records
    QFVector<KTGateConnection*> connectionsB;

    // The link search's own values; they mean nothing between searches.
    float g = 0.0f, h = 0.0f, f = 0.0f;
    uint8_t open = 0;
    uint8_t direction = 0;  // 1: crossed from end B to end A
    KTGateConnection* parent = nullptr;

    KTGateBase() = default;
    virtual ~KTGateBase() = default;
    KTGateBase(const KTGateBase&) = delete;
    KTGateBase& operator=(const KTGateBase&) = delete;

    // side 0 crosses from end A to end B, side 1 the other way. The base lets nobody pass.
    virtual bool CanPass(uint8_t side, const KTLevelActor* actor, uint8_t allowReinforcement) const;
    // The gate's savegame part; the base saves nothing.
    virtual bool Serialize(QFFile& file);

    // A connection for every pairing of ends (A-A, A-B, B-A, B-B) that lie in the same sector;
    // each new record goes to the caller's list, which owns it.
    void LinkGates(KTGateBase& other, QFVector<KTGateConnection*>& owned);
    bool IsAtStrapPoint(const KTMapPosition& position) const;
    // Warns about every strap point where an actor of the first size class does not fit.
    void CheckStrapPoints(KTFastFindGrid& grid) const;
};

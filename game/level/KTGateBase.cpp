/*
 * Builds the connections between gates that share a sector and answers distance and clearance
 * questions about a gate's two ends. LinkGates fills the connection lists of both gates at once,
 * so it has to run once for each pair; a second call would add the same connections again. The
 * virtual methods here are the defaults of a gate that lets nobody through and has no state to
 * save.
 */
#include "game/level/KTGateBase.h"

#include "QFLibNG/QFErrorReporter.h"
#include "game/level/KTFastFindGrid.h"

bool KTGateBase::CanPass(uint8_t, const KTLevelActor*, uint8_t) const { return false; }

bool KTGateBase::Serialize(QFFile&) { return true; }

void KTGateBase::LinkGates(KTGateBase& other, QFVector<KTGateConnection*>& owned)
{
    struct Pairing {
        KTMapPosition* mine;
        QFVector<KTGateConnection*>* myList;
        KTMapPosition* theirs;
        QFVector<KTGateConnection*>* theirList;
    };
    const Pairing pairings[] = {
        {&endA, &connectionsA, &other.endA, &other.connectionsA},
        {&endA, &connectionsA, &other.endB, &other.connectionsB},
        {&endB, &connectionsB, &other.endA, &other.connectionsA},
        {&endB, &connectionsB, &other.endB, &other.connectionsB},
    };
    for (const Pairing& p : pairings) {
        if (p.mine->sector != p.theirs->sector) continue;
        auto* connection = new KTGateConnection;
        connection->first = &other;
        connection->second = this;
        connection->sector = p.mine->sector;
        connection->cost = (*p.theirs - *p.mine).Length(1.0f);
        // One record goes into three lists, but only this one owns it; the gates hold plain
        // pointers that are valid as long as the owner keeps the record.
        owned.Add(connection);
        p.myList->Add(connection);
        p.theirList->Add(connection);
    }
}

bool KTGateBase::IsAtStrapPoint(const KTMapPosition& position) const
{
    for (const KTMapPosition* end : {&endA, &endB}) {
        // The sector is compared first, so a position close by in another sector does not count.
        // The limit is inclusive: a squared distance of exactly 400, or 20 units, still passes.
        if (position.sector == end->sector && (position - *end).LengthSquared(1.0f) <= StrapRadiusSquared)
            return true;
    }
    return false;
}

void KTGateBase::CheckStrapPoints(KTFastFindGrid& grid) const
{
    if (kind != KTGateKind::Door && kind != KTGateKind::Jump) return;
    const QFPointList2D& extents = grid.SizeClassHalfExtents();
    // Without size classes the box shrinks to the strap point itself. With half extents of 6 and
    // 4, a point at (100,50) is tested as 94 to 106 by 46 to 54.
    const QFGeoPoint2D half = extents.Count() > 0 ? extents.At(0) : QFGeoPoint2D(0.0f, 0.0f);
    for (const KTMapPosition* end : {&endB, &endA}) {
        const QFGeoBoundingBox2D box(end->x - half.x, end->y - half.y, end->x + half.x, end->y + half.y);
        if (!grid.IsAreaFree(box, end->layer)) {
            // Going through int32_t first keeps a negative coordinate defined; -1 is printed as
            // 65535.
            ReportError(false, "KTGate", __LINE__, "WARNING: Door strap point at (%u,%u) is not accessible!",
                        static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int32_t>(end->x))),
                        static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int32_t>(end->y))));
        }
    }
}

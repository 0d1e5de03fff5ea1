/*
 * Numbers elements from one shared counter, settles their draw order, and answers position queries
 * from the placement when there is one.
 */
#include "game/world/KTWorldElement.h"

#include "QFLibNG/QFVector3.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTPositionInterface.h"

namespace {
int32_t g_nextId = 0;
}

// The post-increment hands out the counter's present value: after ResetIds(5) the next two
// elements get 5 and 6.
KTWorldElement::KTWorldElement(uint32_t kind) : m_kind(kind), m_id(g_nextId++) {}

int32_t KTWorldElement::NextId() { return g_nextId; }
void KTWorldElement::ResetIds(int32_t next) { g_nextId = next; }

bool KTDrawsBefore(KTWorldElement& a, KTWorldElement& b)
{
    if (a.IsBehind(b)) return true;
    if (b.IsBehind(a)) return false;
    // With neither behind the other, ids 7 and 9 give true one way and false the other.
    return a.Id() < b.Id();
}

bool KTWorldElement::GetQueryPoint3D(QFVector3& out) const
{
    // Asking for the placement changes nothing; only the accessor is not const.
    KTPlacementElement* placed = const_cast<KTWorldElement*>(this)->AsPlacement();
    if (!placed) return false;
    out = placed->Placement().worldPosition;
    return true;
}

QFGeoPoint2D KTWorldElement::GetScreenPosition() const
{
    if (KTPlacementElement* placed = const_cast<KTWorldElement*>(this)->AsPlacement())
        return placed->Placement().mapPosition;
    QFGeoPoint2D point;
    uint16_t floor = 0;
    QFGeoBoundingBox2D area;
    // The result is ignored: the default Standing leaves the point as constructed.
    Standing(point, floor, area);
    return point;
}

#pragma once
// What element placement asks of the mission world: its element list and the compound
// obstacle elements. The world installs itself while a mission runs.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"

class KTLevelMobile;
class KTPlacementElement;
class QFGeoVectorPolygon2D;

class KTPlacementWorld {
public:
    virtual ~KTPlacementWorld() = default;

    virtual uint32_t ElementCount() const = 0;
    virtual KTPlacementElement* ElementAt(uint32_t index) const = 0;
    // The element of that id, or null.
    virtual KTPlacementElement* FindElement(int32_t id) const = 0;
    // The elements that may stand inside the box, in the order of the element list. Every
    // element whose map position lies in the box must be among them; the whole list will do.
    virtual void ElementsNear(const QFGeoBoundingBox2D& box, std::vector<KTPlacementElement*>& out) const;

    // A compound obstacle element met by the grid: its element id and its outline, or null.
    virtual int32_t MobileElementId(const KTLevelMobile& mobile) const = 0;
    virtual const QFGeoVectorPolygon2D* CompoundOutline(const KTLevelMobile& mobile) const = 0;

    // The world of the running mission, or null.
    static KTPlacementWorld* Current();
    static void SetCurrent(KTPlacementWorld* world);
};

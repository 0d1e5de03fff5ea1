#pragma once
// Stand-ins for the world elements and the mission world as element placement asks them: an
// element that answers with its placement and records the shapes it was asked for.

#include <map>
#include <vector>

#include "QFLibNG/QFGeoVectorPolygon2D.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTPlacementWorld.h"
#include "game/level/KTPositionInterface.h"
#include "game/level/KTRepulsivePoint.h"
#include "game/level/KTSectorLine.h"

namespace leveltest {

// A character (kind 12 by default) or an object (kind 3) with one repulsive point of its own.
class StandInElement : public KTPlacementElement {
public:
    int32_t id;
    uint32_t kind;
    uint8_t anticollision = 1;
    bool excluded = false;
    int32_t linkedHuman = -1;
    float inner = 10.0f, ramp = 15.0f;
    KTPositionInterface placement;
    KTRepulsivePoint point;
    int collectCalls = 0;

    StandInElement(int32_t id_, uint32_t kind_, QFGeoPoint2D at, uint16_t floor = 0)
        : id(id_), kind(kind_), placement(kind_)
    {
        placement.footprintBox = QFGeoBoundingBox2D(-5, -5, 5, 5);
        placement.layer = floor;
        placement.SetMapPoint(at);
        placement.ResetBlocked();
    }

    int32_t ElementId() const override { return id; }
    uint32_t KindWord() const override { return kind; }
    uint8_t AnticollisionByte() const override { return anticollision; }
    KTPositionInterface& Placement() override { return placement; }
    bool IsExcludedFromAnticollision() const override { return excluded; }
    int32_t LinkedHumanId() const override { return linkedHuman; }
    void CollectShape(KTGridList<KTRepulsivePoint>& points, KTGridList<KTSectorLine>&,
                      const KTPlacementElement&) override
    {
        ++collectCalls;
        point.Set(placement.mapPosition, inner, ramp, this);
        points.Append(&point);
    }

    // Starts a motion towards the target as the sprite does.
    void WalkTo(QFGeoPoint2D target)
    {
        placement.targetPoint = target;
        placement.arrivalThreshold = 0.0f;
        placement.detour = 0;
        placement.motionFlags = 0;
        placement.UpdateHeading(true);
        placement.ResetBlocked();
    }
};

// Installs itself as the running mission's world while alive.
class StandInPlacementWorld : public KTPlacementWorld {
public:
    std::vector<KTPlacementElement*> elements;
    std::map<const KTLevelMobile*, int32_t> mobileIds;
    std::map<const KTLevelMobile*, const QFGeoVectorPolygon2D*> outlines;

    StandInPlacementWorld() { SetCurrent(this); }
    ~StandInPlacementWorld() override { SetCurrent(nullptr); }
    uint32_t ElementCount() const override { return static_cast<uint32_t>(elements.size()); }
    KTPlacementElement* ElementAt(uint32_t i) const override { return elements[i]; }
    KTPlacementElement* FindElement(int32_t id) const override
    {
        for (KTPlacementElement* e : elements) {
            if (e->ElementId() == id) return e;
        }
        return nullptr;
    }
    int32_t MobileElementId(const KTLevelMobile& mobile) const override
    {
        auto it = mobileIds.find(&mobile);
        return it == mobileIds.end() ? -1 : it->second;
    }
    const QFGeoVectorPolygon2D* CompoundOutline(const KTLevelMobile& mobile) const override
    {
        auto it = outlines.find(&mobile);
        return it == outlines.end() ? nullptr : it->second;
    }
};

}  // namespace leveltest

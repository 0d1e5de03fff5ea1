#pragma once
// A walkable area of one floor. Characters stand in motion areas and pass from one to another
// only through gates, which the area keeps as its links. The area also keeps the raised
// surfaces elements can stand on (projection areas) and the loose corner polylines along its
// walls. Lifts and buildings are motion areas with behaviour of their own.

#include <cstdint>

#include "QFLibNG/QFPointList2D.h"
#include "QFLibNG/QFVector.h"
#include "game/level/KTSectorZone.h"

class KTGateBase;
class KTGreyZone;
class KTJumpLine;
class KTLevelActor;
class KTSightObstacle;

// side 1: the area holds the gate's end B; side 0: its end A.
struct KTAreaLink {
    KTGateBase* gate = nullptr;
    uint8_t side = 0;
};

class KTSectorMotionArea : public KTSectorZone {
public:
    static constexpr uint32_t Kind = KTSectorKind::Walkable | KTSectorKind::ZoneFamily;  // 0x3

    QFVector<KTAreaLink> links;
    QFVector<KTSightObstacle*> projectionAreas;  // not owned
    uint8_t hasLooseCornerLines = 0;
    QFVector<QFPointList2D*> cornerPolylines;  // owned
    QFVector<KTJumpLine*> landingJumpLines;    // the jump lines landing here; not owned
    KTGreyZone* greyZone = nullptr;            // the zone that hides this area; the grid's
    QFVector<KTGreyZone*> doorGreyZones;       // zones whose door opens onto this area
    uint16_t pathAreaIndex = 0xFFFF;           // the pathfinder's index of the area on its floor

    KTSectorMotionArea() { kind = Kind; }
    ~KTSectorMotionArea() override;

    // Debug display: the loose corner polylines, and the outlines of the restricted doors.
    void Draw(QFDrawManager& draw, int32_t surface, const QFGeoBoundingBox2D& view, uint16_t colour) override;
    void DrawLinks(QFDrawManager& draw, int32_t surface, const QFGeoBoundingBox2D& view,
                   uint16_t colour) override;
    void BuildRepulsivePoints(QFVector<KTRepulsivePoint*>& points) override;
    void SetPointerCursor(int32_t mode, const QFVector<KTLevelElement*>& selected) override;

    // Who may step into the area (the link search asks the far side of a gate): a restricted
    // entry is refused where loose corner lines run.
    virtual bool CanEnter(const KTLevelActor* actor, uint8_t reserved, uint8_t restricted);
    // Whether an actor waiting at the gate may go on into the area.
    virtual bool CanProceed(const KTLevelActor* actor, const KTGateBase* gate);
    // An actor passing a gate leaves the old area, changes area, then enters the new one.
    virtual void OnEnter(KTLevelActor* actor, KTGateBase* gate);
    virtual void OnLeave(KTLevelActor* actor, KTGateBase* gate);

    void AddLink(KTGateBase* gate, bool side);
    // Grey zones: the door zones are told whether this area's own zone is empty. An area
    // without a zone of its own tells nothing.
    void AddGreyZone(KTGreyZone* zone);
    void NotifyGreyZones();
    bool HasEmptyGreyZone() const;
    bool IsLinkedTo(const KTSector* other) const;
    bool HasDoorLink() const;
    // The first link whose gate's end B lies at least the distance away (the larger of |dx| and
    // |dy|); null when none does.
    KTGateBase* FindDistantLink(const QFGeoPoint2D& point, float distance) const;
    // The projection area under the point: the highest of those whose box and sight area hold it.
    KTSightObstacle* FindProjectionAreaAt(const QFGeoPoint2D& point) const;
    // The way from a to b along the first corner polyline: a's projection, the corner points
    // between, b's projection. False (nothing appended) without a polyline of two points.
    bool PathAlongCornerLine(QFPointList2D& path, bool& forward, const QFGeoPoint2D& a,
                             const QFGeoPoint2D& b) const;
    // An area with loose corner lines is walked along its first corner polyline; any other
    // along its outline.
    bool NearestOutlinePoint(const QFGeoPoint2D& a, const QFGeoPoint2D& b, QFPointList2D& path,
                             bool& forward) const override;
};

// The area when the sector is a motion area (or a lift or building), else null.
KTSectorMotionArea* AsMotionArea(KTSector* sector);

#pragma once
// The obstacle line along a sector's outline edge: it bends the steps of moving elements that
// come closer than its band, with a hard zone up to a and a soft ramp from a to a + b.

#include <cstdint>

#include "game/level/KTGridLine.h"

class KTSectorLine : public KTGridLine {
public:
    static constexpr uint32_t Kind = KTLineKind::SectorLine | KTLineKind::Obstacle;  // 130

    float bandEnd = 0.0f;
    float bandStart = 0.0f;
    float slope = 0.0f;
    float offset = 0.0f;
    QFGeoVector2D normal;        // unit, towards the side the line repels into
    QFGeoVector2D direction;     // unit, from p1 to p2
    KTSector* sector = nullptr;  // the sector whose edge this is; not the owner

    KTSectorLine()
    {
        kind = Kind;
        m_sectorLine = this;
    }

    // Takes the sector's kind bit 1 and active flag; no owner, so crossing it tells nobody.
    void Set(const QFGeoPoint2D& p1, const QFGeoPoint2D& p2, float a, float b, KTSector* sector_);
    void SetRamp(float a, float b);

    // d: the signed distance of P from the line, along the normal.
    bool InRange(const QFGeoPoint2D& P, float& d) const;
    // M: the new step; L: the proposed step; C: where the element stands; P: the proposed
    // position (not read); s: the step length; d: InRange's value for P; r: the element's radius.
    bool Deflect(QFGeoVector2D& M, const QFGeoVector2D& L, const QFGeoPoint2D& C, const QFGeoPoint2D& P,
                 float s, float d, float r) const;

    void Draw(QFDrawManager& draw, const QFGeoBoundingBox2D& view, uint16_t colour) override;
};

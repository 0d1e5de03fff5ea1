#pragma once
// A round obstacle, optionally limited to an angular sector between two directions: a hard
// inner disc and a ramp around it bend the steps of moving elements.

#include <cstdint>

#include "game/level/KTMapPoint.h"

class KTRepulsivePoint : public KTMapPoint {
public:
    // Kind bit 4: all directions, the angular sector is ignored.
    static constexpr uint32_t AllDirections = 4;
    static constexpr uint32_t Kind = 7;
    static constexpr uint32_t RecordSize = 48;

    QFGeoVector2D directionA;
    QFGeoVector2D directionB;
    float outerRadius = 0.0f;
    float slope = 0.0f;
    float offset = 0.0f;
    float innerRadius = 0.0f;
    uint8_t reflex = 0;  // the angular sector is wider than a half-turn
    uint8_t actsOnPCs = 1;
    uint8_t actsOnSoldiers = 1;
    uint8_t actsOnCivilians = 1;
    uint32_t id;
    const void* owner = nullptr;  // whatever made the point; not owned

    // Takes the next repulsive point id.
    KTRepulsivePoint();

    void Set(const QFGeoPoint2D& position, float inner, float ramp, const void* owner_);
    void SetRadii(float inner, float ramp);
    void SetSector(const QFGeoVector2D& A, const QFGeoVector2D& B);

    bool InRange(const QFGeoPoint2D& P, float& d) const;
    // The arguments are those of KTSectorLine::Deflect.
    bool Deflect(QFGeoVector2D& M, const QFGeoVector2D& L, const QFGeoPoint2D& C, const QFGeoPoint2D& P,
                 float s, float d, float r) const;

    // 48 bytes: x, y, reflex, A, B, outer, slope, offset, inner, id, the three acts-on bytes.
    bool Serialize(QFFile& archive) override;
};

#pragma once
// A level debug drawing that draws nothing: the base of the tests' recording doubles, which
// replace only the operations they watch. Targets always lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/level/KTLevelDebugDraw.h"

namespace testsupport {

class SilentDebugDraw : public KTLevelDebugDraw {
public:
    void SetTarget(int32_t, const QFGeoBoundingBox2D&) override {}
    void DrawPolygon(const QFGeoVectorPolygon2D&, uint32_t, uint32_t) override {}
    void DrawPath(const std::vector<std::unique_ptr<KTWayPoint>>&, uint32_t) override {}
    bool LockTarget() override { return true; }
    void UnlockTarget() override {}
    void DrawCircle(const QFGeoPoint2D&, float, uint16_t) override {}
    void DrawArc(const QFGeoPoint2D&, float, const QFGeoVector2D&, const QFGeoVector2D&, uint16_t) override {}
    void FillRect(const QFGeoBoundingBox2D&, uint16_t) override {}
    void DrawDottedLine(const QFGeoPoint2D&, const QFGeoPoint2D&, float&, float, float, uint16_t) override {}
    void DrawTravellingDot(const QFGeoPoint2D&, const QFGeoPoint2D&, float&, float, uint16_t) override {}
};

}  // namespace testsupport

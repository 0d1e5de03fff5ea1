#pragma once
// A lit region around a light source: the light falls off linearly from the centre to the
// zone's radius and is kept within 0..1. Actors keep the light zones they stand in; the zone's
// own lines tell it when one steps in or out.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTSector.h"

class KTLightZone : public KTSector {
public:
    static constexpr uint32_t Kind = KTSectorKind::LightZone;  // 0x4000
    static constexpr uint32_t LineKind = 2056;                 // light zone line, reports crossings

    // The level's light where no zone shines: 0.5 until a level sets it.
    static float ambientLight;

    float strength = 0.0f;
    float radius = 0.0f;
    QFVector3 centre;
    QFGeoPoint2D centre2D;  // the source seen on the map: (x, y - z)

    KTLightZone() : KTSector(Kind) {}

    // The light record: outline, centre, strength, the sectors it lights. Registers the zone and
    // its lines on the floor of every linked sector; a link naming no sector of the grid's table
    // stops loading with a report naming the chunk. False when nothing was registered (the
    // caller keeps the zone then) or the record was short.
    bool Load(QFFile& file, KTFastFindGrid& grid, bool clamp) override;
    // Debug display: the outline, and a 4 x 4 mark at the map centre on the back buffer.
    void Draw(QFDrawManager& draw, int32_t surface, const QFGeoBoundingBox2D& view, uint16_t colour) override;
    void BuildLines(QFVector<KTGridLine*>& lines) override;
    void OnElementCrossed(KTLevelElement* element) override;
    void RemoveFromElement(KTLevelElement* element);

    // The light at a map point (2-D distance to the map centre) and at a 3-D point.
    float LightAt(const QFGeoPoint2D& point) const;
    float StrengthAt(const QFVector3& point) const;

private:
    float LightAtDistance(float distance) const;
};

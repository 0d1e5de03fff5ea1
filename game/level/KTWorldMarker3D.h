#pragma once
// The looping marker drawn at the place of every non-player character hidden from the scene,
// blended by that character's marker intensity. One sprite, one drawing surface and one frame
// serve every place drawn in a frame of the mission world.

#include <cstdint>
#include <memory>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "game/level/KTMarkerModel.h"

class KTWorldMarker3D : public KTMarkerModel {
public:
    static constexpr uint32_t FrameResource = 177;
    static constexpr uint16_t FrameCount = 21;

    KTWorldMarker3D(std::unique_ptr<KTLevelSprite> sprite, KTLevelCanvas& canvas, KTLevelFrames& frames);

    // Builds the animation and the drawing surface, once the level is loaded.
    void RenderModel();
    // Intensity 1 to 100; 100 draws the marker opaque.
    void Draw(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& screen,
              const QFGeoPoint2D& mapPoint, int16_t layer, uint16_t intensity);

    uint16_t Frame() const { return m_frame; }

private:
    uint32_t m_lastFrameCounter = 0;
    uint16_t m_frame = 0;
};

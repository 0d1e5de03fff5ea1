#pragma once
// The marker that swings from frame 0 to 8 and back, one step every third frame of the mission
// world, drawn at the elements the mission world marks, in one of two looks. One sprite, one
// drawing surface and one frame serve every place drawn in a frame.

#include <cstdint>
#include <memory>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "game/level/KTMarkerModel.h"

class KTBlinkMarker : public KTMarkerModel {
public:
    static constexpr uint32_t FrameResource = 6;
    static constexpr uint16_t FrameCount = 9;

    KTBlinkMarker(std::unique_ptr<KTLevelSprite> sprite, KTLevelCanvas& canvas, KTLevelFrames& frames);

    // Builds the animation and the drawing surface, once the level is loaded.
    void Prepare();
    // flag chooses the look: animation row 1 when true, row 0 when false.
    void Draw(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& screen,
              const QFGeoPoint2D& mapPoint, int16_t layer, uint8_t flag);

    uint16_t Frame() const { return m_frame; }
    bool Rising() const { return m_rising != 0; }

private:
    uint32_t m_lastStep = 0;
    uint8_t m_rising = 1;
    uint16_t m_frame = 0;
};

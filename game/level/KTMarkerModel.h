#pragma once
// What both markers share: one sprite, one drawing surface and one frame serving every place
// drawn in a frame; the model is a two-row animation table, row 0 filled from a frame
// resource, a surface of the frame's size and a footprint centred on the map position.

#include <cstdint>
#include <memory>

#include "QFLibNG/QFGeoBoundingBox2D.h"

class KTLevelCanvas;
class KTLevelFrames;
class KTLevelSprite;

class KTMarkerModel {
public:
    KTMarkerModel(std::unique_ptr<KTLevelSprite> sprite, KTLevelCanvas& canvas, KTLevelFrames& frames);
    virtual ~KTMarkerModel();
    KTMarkerModel(const KTMarkerModel&) = delete;
    KTMarkerModel& operator=(const KTMarkerModel&) = delete;

    int32_t SurfaceId() const { return m_surface; }

protected:
    // Builds the model; a surface made before is deleted first.
    void PrepareModel(uint32_t resource, uint16_t frameCount);
    // Places the sprite at the map point on that layer and draws that frame into the surface.
    // True, with the rectangles to blit from and to, when it shows in the view.
    bool DrawToSurface(const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& screen,
                       const QFGeoPoint2D& mapPoint, int16_t layer, uint16_t row, uint16_t frame,
                       QFGeoBoundingBox2D& source, QFGeoBoundingBox2D& destination);

    std::unique_ptr<KTLevelSprite> m_sprite;
    KTLevelCanvas& m_canvas;
    KTLevelFrames& m_frames;
    int32_t m_surface = -1;
};

#pragma once
// The short animations on the floor where the player ordered the selected characters to go.
// One sprite and one drawing surface serve every mark: for each mark the sprite is placed, set
// to the mark's frame, rendered into the surface and blitted onto the scene. A mark in view
// steps on every even frame of the mission world and disappears after its last frame; a mark
// out of view waits.

#include <cstdint>
#include <memory>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFList.h"

class KTLevelCanvas;
class KTLevelFrames;
class KTLevelSprite;
class QFFile;

class KTGroundMark {
public:
    static constexpr uint32_t FrameResource = 68;
    static constexpr uint16_t FrameCount = 6;

    struct Mark {
        QFGeoPoint2D point;  // the top-left corner of the frame, in map pixels
        uint16_t step = 0;   // the frame to draw next
        int16_t layer = 0;
    };

    // The sprite is made without an owning element; canvas and frames are the draw manager and
    // the frame holder in use, and must outlive the marks.
    KTGroundMark(std::unique_ptr<KTLevelSprite> sprite, KTLevelCanvas& canvas, KTLevelFrames& frames);
    virtual ~KTGroundMark();
    KTGroundMark(const KTGroundMark&) = delete;
    KTGroundMark& operator=(const KTGroundMark&) = delete;

    // Builds the mark animation and the drawing surface, once the level is loaded.
    void Prepare();
    // A mark centred on the point.
    bool AddMark(const QFGeoPoint2D& point, int16_t layer);
    bool Draw(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& screen);
    bool Serialize(QFFile& file);

    QFList<Mark>& Marks() { return m_marks; }
    int32_t SurfaceId() const { return m_surface; }

private:
    std::unique_ptr<KTLevelSprite> m_sprite;
    int32_t m_surface = -1;
    KTLevelCanvas& m_canvas;
    KTLevelFrames& m_frames;
    QFList<Mark> m_marks;
};

#pragma once
// A rectangle of the map with a 1-bit mask that hides part of the level picture, the inside of
// a room, under a grey tint until a player character is inside. A plain zone counts the PCs of
// the motion areas that point to it; a door zone follows its door patch and the area at the
// end of the door that governs it (end A while the door is open, end B while it is closed).
// The drawing passes paint what the pending flags ask and clear them.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"

class KTFastFindGrid;
class KTPatch;
class KTSectorMotionArea;
class QFFile;
class QFSurfaceHost;

class KTGreyZone : public QFGeoBoundingBox2D {
public:
    // The largest mask a record may carry.
    static constexpr uint32_t MaxMaskBytes = 16u << 20;

    uint32_t maskSize = 0;
    std::vector<uint8_t> mask;  // rows from the top, the most significant bit first
    int32_t viewSurface = -1;
    int32_t levelSurface = -1;
    int32_t occupants = 0;
    uint8_t hidePending = 1;
    uint8_t revealPending = 0;
    uint8_t visited = 0;
    uint8_t doorZone = 0;
    uint8_t doorOpen = 0;
    int32_t patchIndex = -1;
    KTPatch* patch = nullptr;  // not owned
    uint8_t endBEmpty = 1;
    KTSectorMotionArea* endBArea = nullptr;
    uint8_t endAEmpty = 1;
    KTSectorMotionArea* endAArea = nullptr;

    // Reads the zone record. A plain zone becomes the grey zone of every area it lists. A record
    // whose mask lacks rows the rectangle needs, or that is cut short, is refused with a report:
    // false, and no area points to the zone.
    bool Load(QFFile& file, KTFastFindGrid& grid);

    uint32_t Width() const { return static_cast<uint32_t>(max.x - min.x); }
    uint32_t Height() const { return static_cast<uint32_t>(max.y - min.y); }
    uint32_t BytesPerRow() const { return (Width() + 7) / 8; }

    void SetSurfaces(int32_t view, int32_t level);
    void Enter();
    void Leave();
    void ResetVisibility();
    // The drawing pass for the view at origin o of the given size; true when it drew. The view
    // surface may hold the view turned about a wrap point: view point (x, y) is drawn at
    // ((x + wrap.x) mod width, (y + wrap.y) mod height) of the surface.
    bool Draw(QFSurfaceHost& host, const QFGeoPoint2D& origin, const QFGeoPoint2D& viewSize,
              const QFGeoPoint2D& wrap = QFGeoPoint2D());
    // Redraws the hidden zone inside a just restored region of the view (view coordinates).
    bool DrawMask(QFSurfaceHost& host, const QFGeoPoint2D& origin, const QFGeoBoundingBox2D& region,
                  const QFGeoPoint2D& wrap = QFGeoPoint2D());
    void OnDoorOpened();
    void OnDoorClosed();
    void OnAreaChanged(KTSectorMotionArea* area, bool empty);
    // Binds a door zone to its patch and its door's two areas; a plain zone returns at once.
    void LinkDoor(KTFastFindGrid& grid);
    bool Serialize(QFFile& file);

    // The tinted grey of a pixel in the screen's layout (16: 5-6-5, 15: 5-5-5).
    static uint16_t Tint(uint16_t pixel, uint16_t colour, uint16_t bitDepth);
    // The mission's tint colours for the side played: before and after the zone was visited.
    static void SetTintColours(uint16_t fresh, uint16_t visited);
    static void GetTintColours(uint16_t& fresh, uint16_t& visited);
    uint16_t TintColour() const;

private:
    void Blit(QFSurfaceHost& host, const QFGeoPoint2D& destination, const QFGeoPoint2D& source,
              const QFGeoPoint2D& skip, const QFGeoPoint2D& size, bool hide, const QFGeoPoint2D& wrap);
    void UpdatePatchFlag();
};

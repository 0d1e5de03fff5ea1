#pragma once
// What the marks drawn over the level ask of the sprites subsystem: an animated sprite with
// its placement, and the frame holder that turns frame resources into frame sets. The sprites
// subsystem implements both; the mission world hands them in.

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFPointList2D.h"

class KTLevelSprite {
public:
    virtual ~KTLevelSprite() = default;

    virtual void CreateAnimationTable(uint32_t rows) = 0;
    // Fills one animation row with count consecutive frames from first, each shown for
    // duration + 1 ticks and moving by step, frame i drawn at offsets[i] (none past the list).
    virtual void FillRow(uint32_t row, uint32_t first, uint32_t count, uint16_t duration, uint16_t step,
                         const QFPointList2D& offsets) = 0;
    virtual uint16_t GetFrameWidth() const = 0;
    virtual uint16_t GetFrameHeight() const = 0;

    // The placement: local footprint box, half extents (the footprint's maximum corner), and
    // the anchor (screen = map - anchor).
    virtual void SetFootprint(const QFGeoBoundingBox2D& box) = 0;
    virtual QFGeoPoint2D GetHalfExtents() const = 0;
    virtual void SetAnchor(const QFGeoPoint2D& anchor) = 0;
    // The screen position rounded down; only the screen position is then valid.
    virtual void SetScreenPoint(const QFGeoPoint2D& point) = 0;
    virtual void SetMapPoint(const QFGeoPoint2D& point) = 0;
    virtual void SetLayer(int16_t layer) = 0;
    // The map position from the screen position, and the other way.
    virtual void ApplyMapPosition() = 0;
    virtual void ApplyScreenPosition() = 0;
    virtual void ApplyHeight() = 0;

    // Recomputes the screen rectangle; whether it meets the view box.
    virtual bool IsInView(const QFGeoBoundingBox2D& view) = 0;
    // The frame to draw next: animation row and frame index.
    virtual void SetFrame(uint16_t row, uint16_t frame) = 0;
    // Renders the current frame into the surface.
    virtual bool Draw(int32_t surface, bool drawFlag) = 0;
    // The part of the frame inside the view box: where it lies in the drawing surface (source)
    // and on the screen (destination, relative to the view and moved by offset, the view's
    // corner on the screen). False when nothing of it shows.
    virtual bool ClipToView(const QFGeoBoundingBox2D& view, QFGeoBoundingBox2D& source,
                            QFGeoBoundingBox2D& destination, const QFGeoPoint2D& offset) = 0;
};

class KTLevelFrames {
public:
    virtual ~KTLevelFrames() = default;
    // The first frame of a picture resource's states in the frame holder, their number and each
    // state's offset inside its picture.
    virtual uint32_t GetSurfaceFromResource(uint32_t resource, uint32_t& count, QFPointList2D& offsets) = 0;
    virtual uint16_t GetColourKey() const = 0;
};

// The draw manager's calls the marks make; KTDrawManagerCanvas passes them to a QFDrawManager.
class KTLevelCanvas {
public:
    virtual ~KTLevelCanvas() = default;
    virtual int32_t CreateSurface(uint16_t width, uint16_t height) = 0;
    virtual bool DeleteSurface(int32_t id) = 0;
    virtual bool BlitSoftware(int32_t source, const QFGeoBoundingBox2D& sourceBox, int32_t target,
                              const QFGeoBoundingBox2D& targetBox, uint16_t blitValue, uint16_t colourKey,
                              uint32_t flags) = 0;
    virtual bool AlphaBlit(int32_t source, const QFGeoBoundingBox2D& sourceBox, int32_t target,
                           const QFGeoBoundingBox2D& targetBox, int32_t alpha, uint32_t flags) = 0;
    virtual bool BlitTranslucent(int32_t source, const QFGeoBoundingBox2D& sourceBox, int32_t target,
                                 const QFGeoBoundingBox2D& targetBox, uint16_t percent, uint32_t flags) = 0;
};

class QFDrawManager;
class KTDrawManagerCanvas : public KTLevelCanvas {
public:
    explicit KTDrawManagerCanvas(QFDrawManager& manager) : m_manager(manager) {}
    int32_t CreateSurface(uint16_t width, uint16_t height) override;
    bool DeleteSurface(int32_t id) override;
    bool BlitSoftware(int32_t source, const QFGeoBoundingBox2D& sourceBox, int32_t target,
                      const QFGeoBoundingBox2D& targetBox, uint16_t blitValue, uint16_t colourKey,
                      uint32_t flags) override;
    bool AlphaBlit(int32_t source, const QFGeoBoundingBox2D& sourceBox, int32_t target,
                   const QFGeoBoundingBox2D& targetBox, int32_t alpha, uint32_t flags) override;
    bool BlitTranslucent(int32_t source, const QFGeoBoundingBox2D& sourceBox, int32_t target,
                         const QFGeoBoundingBox2D& targetBox, uint16_t percent, uint32_t flags) override;

private:
    QFDrawManager& m_manager;
};

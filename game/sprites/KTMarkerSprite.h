#pragma once
// The sprite of a marker drawn over the level (the ground marks, the blinking marker, the 3-D
// world marker): a sprite with a table of its own, driven through the level's sprite calls.

#include "game/level/KTLevelSprite.h"
#include "game/sprites/KTSprite.h"

class KTMarkerSprite : public KTLevelSprite {
public:
    KTMarkerSprite() : m_sprite(0) {}

    KTSprite& Sprite() { return m_sprite; }

    void CreateAnimationTable(uint32_t rows) override { m_sprite.CreateAnimationTable(rows); }
    void FillRow(uint32_t row, uint32_t first, uint32_t count, uint16_t duration, uint16_t step,
                 const QFPointList2D& offsets) override;
    // The surface the frames are drawn into is as wide as the widest frame rounded up to whole
    // codes of four pixels, and as high as the highest.
    uint16_t GetFrameWidth() const override { return m_sprite.GetAlignedWidth(); }
    uint16_t GetFrameHeight() const override { return m_sprite.GetHeight(); }
    void SetFootprint(const QFGeoBoundingBox2D& box) override { m_sprite.placement.footprintBox = box; }
    QFGeoPoint2D GetHalfExtents() const override { return m_sprite.placement.GetHalfExtents(); }
    void SetAnchor(const QFGeoPoint2D& anchor) override
    {
        m_sprite.placement.anchor = QFGeoVector2D(anchor.x, anchor.y);
    }
    void SetScreenPoint(const QFGeoPoint2D& point) override { m_sprite.placement.SetScreenPoint(point); }
    void SetMapPoint(const QFGeoPoint2D& point) override { m_sprite.placement.SetMapPoint(point); }
    void SetLayer(int16_t layer) override { m_sprite.placement.layer = static_cast<uint16_t>(layer); }
    void ApplyMapPosition() override { m_sprite.placement.ApplyMapPosition(); }
    void ApplyScreenPosition() override { m_sprite.placement.ApplyScreenPosition(); }
    void ApplyHeight() override;
    bool IsInView(const QFGeoBoundingBox2D& view) override { return m_sprite.IsInView(view); }
    void SetFrame(uint16_t row, uint16_t frame) override
    {
        m_sprite.row = row;
        m_sprite.frame = frame;
    }
    bool Draw(int32_t surface, bool drawFlag) override;
    bool ClipToView(const QFGeoBoundingBox2D& view, QFGeoBoundingBox2D& source,
                    QFGeoBoundingBox2D& destination, const QFGeoPoint2D& offset) override
    {
        return m_sprite.ClipToView(view, source, destination, offset);
    }

private:
    KTSprite m_sprite;
};

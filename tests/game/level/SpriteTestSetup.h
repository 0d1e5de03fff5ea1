#pragma once
// Stand-ins for the sprites subsystem, the draw manager and the mission world's view, as the
// marks drawn over the level ask them. They record what they are asked.

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "game/level/KTLevelSprite.h"
#include "game/level/KTMissionView.h"

namespace leveltest {

// A sprite whose frame is 32 x 16; its screen box is the frame at its screen position, and it
// lies in the view box when that box holds the screen position.
class RecordingSprite : public KTLevelSprite {
public:
    struct Drawn {
        uint16_t row, frame;
        int32_t surface;
    };
    uint16_t width = 32, height = 16;
    uint32_t tableRows = 0;
    std::vector<std::vector<uint32_t>> filled;  // row, first frame, count, duration, step, offsets
    QFGeoBoundingBox2D footprint;
    QFGeoPoint2D anchor, screen, map;
    int16_t layer = -1;
    uint16_t row = 0, frame = 0;
    std::vector<Drawn> drawn;  // the frames asked for, in order
    std::vector<std::string> calls;

    void CreateAnimationTable(uint32_t rows) override { tableRows = rows; }
    void FillRow(uint32_t r, uint32_t first, uint32_t count, uint16_t duration, uint16_t step,
                 const QFPointList2D& rowOffsets) override
    {
        filled.push_back({r, first, count, duration, step, rowOffsets.Count()});
    }
    uint16_t GetFrameWidth() const override { return width; }
    uint16_t GetFrameHeight() const override { return height; }
    void SetFootprint(const QFGeoBoundingBox2D& box) override { footprint = box; }
    QFGeoPoint2D GetHalfExtents() const override { return footprint.max; }
    void SetAnchor(const QFGeoPoint2D& a) override { anchor = a; }
    void SetScreenPoint(const QFGeoPoint2D& p) override
    {
        screen = QFGeoPoint2D(std::floor(p.x), std::floor(p.y));
        calls.push_back("screen");
    }
    void SetMapPoint(const QFGeoPoint2D& p) override
    {
        map = p;
        calls.push_back("map");
    }
    void SetLayer(int16_t l) override { layer = l; }
    void ApplyMapPosition() override
    {
        map = QFGeoPoint2D(screen.x + anchor.x, screen.y + anchor.y);
        calls.push_back("apply map");
    }
    void ApplyScreenPosition() override
    {
        screen = QFGeoPoint2D(map.x - anchor.x, map.y - anchor.y);
        calls.push_back("apply screen");
    }
    void ApplyHeight() override { calls.push_back("height"); }
    bool IsInView(const QFGeoBoundingBox2D& view) override { return view.Contains(screen); }
    void SetFrame(uint16_t r, uint16_t f) override
    {
        row = r;
        frame = f;
    }
    bool Draw(int32_t surface, bool) override
    {
        drawn.push_back({row, frame, surface});
        return true;
    }
    // The frame at its screen position, kept when it shows on a screen whose view corner lies at
    // the offset within an 800 x 600 screen.
    bool ClipToView(const QFGeoBoundingBox2D&, QFGeoBoundingBox2D& source, QFGeoBoundingBox2D& destination,
                    const QFGeoPoint2D& offset) override
    {
        offsets.push_back(offset);
        source = QFGeoBoundingBox2D(0, 0, width, height);
        destination = QFGeoBoundingBox2D(screen.x, screen.y, screen.x + width, screen.y + height);
        return QFGeoBoundingBox2D(offset.x, offset.y, offset.x + 800, offset.y + 600).Intersects(destination);
    }
    std::vector<QFGeoPoint2D> offsets;  // asked of ClipToView, in order
    std::vector<uint16_t> Frames() const
    {
        std::vector<uint16_t> out;
        for (const Drawn& d : drawn) out.push_back(d.frame);
        return out;
    }
};

class StandInFrames : public KTLevelFrames {
public:
    std::vector<uint32_t> resources;
    uint32_t GetSurfaceFromResource(uint32_t resource, uint32_t& count, QFPointList2D& offsets) override
    {
        resources.push_back(resource);
        count = 3;  // three states, each with its offset
        offsets.Clear();
        for (uint32_t i = 0; i < count; ++i) offsets.Add(QFGeoPoint2D(float(i), 0));
        return 1000 + resource;
    }
    uint16_t GetColourKey() const override { return 0xF81F; }
};

class RecordingCanvas : public KTLevelCanvas {
public:
    struct Blit {
        std::string kind;
        int32_t source, target;
        QFGeoBoundingBox2D sourceBox, targetBox;
        int32_t a, b;  // software: blit value, colour key; alpha: alpha surface; translucent: percent
        uint32_t flags;
    };
    int32_t nextId = 7;
    std::vector<std::pair<uint16_t, uint16_t>> created;
    std::vector<int32_t> deleted;
    std::vector<Blit> blits;

    int32_t CreateSurface(uint16_t w, uint16_t h) override
    {
        created.emplace_back(w, h);
        return nextId++;
    }
    bool DeleteSurface(int32_t id) override
    {
        deleted.push_back(id);
        return true;
    }
    bool BlitSoftware(int32_t s, const QFGeoBoundingBox2D& sb, int32_t t, const QFGeoBoundingBox2D& tb,
                      uint16_t value, uint16_t key, uint32_t flags) override
    {
        blits.push_back({"software", s, t, sb, tb, value, key, flags});
        return true;
    }
    bool AlphaBlit(int32_t s, const QFGeoBoundingBox2D& sb, int32_t t, const QFGeoBoundingBox2D& tb,
                   int32_t alpha, uint32_t flags) override
    {
        blits.push_back({"alpha", s, t, sb, tb, alpha, 0, flags});
        return true;
    }
    bool BlitTranslucent(int32_t s, const QFGeoBoundingBox2D& sb, int32_t t, const QFGeoBoundingBox2D& tb,
                         uint16_t percent, uint32_t flags) override
    {
        blits.push_back({"translucent", s, t, sb, tb, percent, 0, flags});
        return true;
    }
};

// Installs itself as the running mission's view while alive.
class StandInView : public KTMissionView {
public:
    uint32_t counter = 0;
    uint16_t blitValue = 0x1234;
    StandInView() { SetCurrent(this); }
    ~StandInView() override { SetCurrent(nullptr); }
    uint32_t FrameCounter() const override { return counter; }
    uint16_t BlitValue() const override { return blitValue; }
};

}  // namespace leveltest

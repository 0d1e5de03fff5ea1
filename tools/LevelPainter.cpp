/*
 * Paints a level into a 565 picture and collects masks for walls and blocks that can hide what
 * stands behind them. PaintLevel makes one Painter, whose constructor fills in the ground and
 * gathers the doors. Run then lays floors, walls, door frames, leaves, blocks and roofs over one
 * another, later ones covering earlier ones. Walls on an area's south side and tall blocks also go
 * through AddMask, which packs their pixels with MaskByteMap. Map units serve directly as pixels,
 * and height moves a point up the picture by the same amount.
 */
#include "tools/LevelPainter.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace fixtures {

namespace {

using Points = std::vector<std::pair<float, float>>;

// A fixed hash of a position: the textures' grain, the same on every run.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed)
{
    // Unsigned products wrap, which is well defined. The shifts mix high bits into the low ones,
    // on which the callers' remainders depend.
    uint32_t h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

struct Rgb {
    int32_t r, g, b;
};

// Shade can push a channel below 0 or above 255, so the clamping is done here, where the colour is
// narrowed.
uint16_t Pack(Rgb c)
{
    const auto clamp = [](int32_t v) { return uint32_t(std::clamp(v, 0, 255)); };
    return Rgb565(clamp(c.r), clamp(c.g), clamp(c.b));
}

Rgb Unpack(uint16_t c)
{
    const int32_t r = (c >> 11) & 0x1F, g = (c >> 5) & 0x3F, b = c & 0x1F;
    // Scales the channels to 0..255, so a full 31 or 63 becomes 255 and a 5-bit 16 becomes 131.
    return {r * 255 / 31, g * 255 / 63, b * 255 / 31};
}

Rgb Shade(Rgb c, int32_t d) { return {c.r + d, c.g + d, c.b + d}; }

// A signed grain of up to +-amount at the position.
int32_t Grain(uint32_t x, uint32_t y, uint32_t seed, int32_t amount)
{
    // Amount 3 takes the remainder by 7, which is 0..6, and shifts it to -3..3.
    return int32_t(Hash(x, y, seed) % uint32_t(2 * amount + 1)) - amount;
}

Points ToPoints(const OutlineRecord& outline)
{
    Points points;
    for (const auto& [x, y] : outline) points.emplace_back(float(x), float(y));
    return points;
}

// Even-odd test: counts the edges that a ray from the point towards larger x crosses, an odd count
// meaning inside. In a square from 0 to 10 the point (5, 5) lies left of the edge at x 10 but not
// of the one at x 0, so it flips once.
bool Inside(const Points& points, float x, float y)
{
    bool in = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
        const auto& a = points[i];
        const auto& b = points[j];
        // Testing both ends with the same strict comparison counts a shared corner once and skips
        // level edges, so the division below has no zero divisor.
        if ((a.second > y) != (b.second > y) &&
            x < (b.first - a.first) * (y - a.second) / (b.second - a.second) + a.first)
            in = !in;
    }
    return in;
}

// A half-open box: x1 and y1 lie just outside, so boxes that merely touch do not intersect.
struct Box {
    int32_t x0, y0, x1, y1;
    bool Intersects(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    bool Contains(int32_t x, int32_t y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

Box BoundsOf(const OutlineRecord& outline)
{
    // Inverted start values: an empty outline leaves a box that contains and intersects nothing.
    // The largest corner becomes the open end, so corners from 10 to 20 cover pixels 10 to 19.
    Box b{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& [x, y] : outline)
        b.x0 = std::min<int32_t>(b.x0, x), b.y0 = std::min<int32_t>(b.y0, y),
        b.x1 = std::max<int32_t>(b.x1, x), b.y1 = std::max<int32_t>(b.y1, y);
    return b;
}

// The floor textures, by the material a zone carries: 0 (the default) wood, odd codes stone,
// other codes metal.
enum class Texture { Wood, Stone, Metal };
Texture TextureOf(uint32_t material)
{
    if (material == 0) return Texture::Wood;
    return material % 2 ? Texture::Stone : Texture::Metal;
}

// The pattern follows picture coordinates, not the area's, so neighbouring areas and door
// thresholds of the same texture join without a seam.
uint16_t FloorPixel(Texture texture, uint32_t x, uint32_t y)
{
    switch (texture) {
        case Texture::Wood: {
            // Planks of 12 rows, 96 long, their ends staggered from row to row.
            const uint32_t row = y / 12, along = x + Hash(row, 0, 11) % 96, plank = along / 96;
            if (y % 12 == 11 || along % 96 == 0) return Pack({78, 50, 28});
            // One tone for the whole plank, then streaks five pixels long and one high.
            const Rgb base = Shade({150, 100, 58}, Grain(plank, row, 12, 14));
            return Pack(Shade(base, Grain(x / 5, y, 13, 5)));
        }
        case Texture::Stone: {
            // Flagstones of 32 x 32, every other course moved by half a stone.
            const uint32_t course = y / 32, along = x + (course % 2) * 16, stone = along / 32;
            if (y % 32 < 2 || along % 32 < 2) return Pack({72, 70, 64});
            const Rgb base = Shade({128, 124, 114}, Grain(stone, course, 21, 12));
            return Pack(Shade(base, Grain(x, y, 22, 6)));
        }
        case Texture::Metal: {
            // Plates of 64 with a diamond tread.
            if (x % 64 == 0 || y % 64 == 0) return Pack({60, 64, 70});
            // u and v count along the two diagonals. Adding 64 keeps the unsigned difference from
            // wrapping and, being a multiple of 8, leaves the remainder alone.
            const uint32_t u = (x + y) % 8, v = (x + 64 - y % 64) % 8;
            const bool tread = (x / 4 + y / 4) % 2 ? u == 0 : v == 0;
            return Pack(Shade({108, 114, 122}, tread ? 26 : Grain(x, y, 31, 4)));
        }
    }
    return paint::Ground;
}

class Painter {
    // A door's opening reaches this far through the walls on both sides of its box.
    static constexpr int32_t kOpening = 24;
    struct Door {
        Box box;
        bool alongX;  // the passage runs along x (the door opens a wall along y)
        // A box from x 100 to 110 with its passage along x reaches from 76 to 134; its y range
        // stays.
        Box Reach() const
        {
            return alongX ? Box{box.x0 - kOpening, box.y0, box.x1 + kOpening, box.y1}
                          : Box{box.x0, box.y0 - kOpening, box.x1, box.y1 + kOpening};
        }
    };

public:
    // Keeps references to level and zones, so both must outlive the painter. The pixels are sized
    // before Set writes to them, and the doors are gathered before Walls asks for their openings.
    Painter(const ProtoLevelRecord& level, const LevelZonesRecord& zones, uint16_t width, uint16_t height)
        : m_level(level), m_zones(zones), m_w(width), m_h(height)
    {
        m_out.picture.width = width;
        m_out.picture.height = height;
        m_out.picture.pixels.resize(size_t{width} * height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) Set(int32_t(x), int32_t(y), PaintedGround(x, y));
        CollectDoors();
    }

    // Meant for a single call, since the result is moved out of the painter at the end.
    PaintedLevel Run()
    {
        // Counts down to floor 0, which is painted last and covers the higher indexes. Testing
        // before the decrement lets the unsigned index stop at 0.
        for (size_t f = m_level.floors.size(); f-- > 0;) {
            for (const MotionGroupRecord& g : m_level.floors[f]) Area(g);
            // After the floor's areas, because a wall's face rises over the ground north of it and
            // an area painted later would cover it.
            for (const MotionGroupRecord& g : m_level.floors[f]) Walls(g, uint16_t(f));
        }
        // The gathered doors carry no floor number, so their frames wait until the floors are
        // done.
        for (const Door& door : m_doors) DoorFrame(door);
        for (const PatchRecord& patch : m_zones.patches)
            if (patch.realDoor) Leaf(patch);
        for (size_t i = 0; i < m_level.obstacles.size(); ++i) Block(m_level.obstacles[i], uint16_t(i));
        for (const BuildingEntry& b : m_level.buildings)
            if (b.kind == 0)
                for (const DoorRecord& entrance : b.doors) Roof(entrance);
        return std::move(m_out);
    }

private:
    void Set(int32_t x, int32_t y, uint16_t c)
    {
        if (x >= 0 && y >= 0 && x < m_w && y < m_h) m_out.picture.pixels[size_t(y) * m_w + size_t(x)] = c;
    }
    uint16_t Get(int32_t x, int32_t y) const { return m_out.picture.pixels[size_t(y) * m_w + size_t(x)]; }
    // Works on the colour already there, so a second call on the same pixel makes it darker still.
    void Darken(int32_t x, int32_t y)
    {
        if (x >= 0 && y >= 0 && x < m_w && y < m_h) Set(x, y, Mix565(Get(x, y), 0x0000, 0.45f));
    }

    // Every door with an outline: a building's, a door list's, a lift's.
    void CollectDoors()
    {
        const auto add = [this](const DoorRecord& d) {
            // Fewer than three corners enclose nothing. The longer axis between points a and b is
            // taken as the way through; a tie counts as along y.
            if (d.outline.size() >= 3)
                m_doors.push_back({BoundsOf(d.outline), std::abs(d.ax - d.bx) > std::abs(d.ay - d.by)});
        };
        for (const BuildingEntry& b : m_level.buildings)
            for (const DoorRecord& d : b.doors) add(d);
        for (const LiftRecord& l : m_level.lifts)
            for (const DoorRecord& d : l.doors) add(d);
    }

    void Area(const MotionGroupRecord& g)
    {
        const Box box = BoundsOf(g.outline);
        // The material zones only where they meet the area: most pixels take the default.
        struct Zone {
            Box box;
            Points outline;
            uint32_t material;
        };
        std::vector<Zone> zones;
        for (const MaterialRecord& m : m_level.materials)
            if (BoundsOf(m.outline).Intersects(box))
                zones.push_back({BoundsOf(m.outline), ToPoints(m.outline), m.material});
        const uint32_t fallback = m_level.defaultMaterials.empty() ? 0 : m_level.defaultMaterials[0];
        ForPolygonPixels(ToPoints(g.outline), m_w, m_h, [&](int32_t x, int32_t y) {
            if (g.lift) {
                Set(x, y, ShaftPixel(box, x, y));
                return;
            }
            uint32_t material = fallback;
            // No early exit: where zones overlap, the last one in the list wins. The box test
            // spares the costlier polygon test, which looks at the pixel's centre.
            for (const Zone& z : zones)
                if (z.box.Contains(x, y) && Inside(z.outline, float(x) + 0.5f, float(y) + 0.5f))
                    material = z.material;
            Set(x, y, FloorPixel(TextureOf(material), uint32_t(x), uint32_t(y)));
        });
    }

    // A lift's shaft: dark, two rails along its sides and rungs between them.
    static uint16_t ShaftPixel(const Box& box, int32_t x, int32_t y)
    {
        // For a box from x 0 to 100 the rails fill 16..21 and 78..83; the - 1 makes the two sides
        // mirror each other.
        const int32_t fromLeft = x - box.x0, fromRight = box.x1 - 1 - x;
        if ((fromLeft >= 16 && fromLeft < 22) || (fromRight >= 16 && fromRight < 22)) return paint::Rail;
        if (fromLeft > 22 && fromRight > 22 && (y - box.y0) % 24 < 3)
            return Mix565(paint::Shaft, paint::Rail, 0.4f);
        return paint::Shaft;
    }

    // Whether a wall's foot point lies in a door's opening: the door's box reaches that far
    // along its passage.
    bool WallPixelFree(int32_t x, int32_t y) const
    {
        // Callers pass the point on the wall's foot line, not the pixel being painted, so a door
        // in a wall along x takes out the wall's full height above it.
        for (const Door& d : m_doors)
            if (d.Reach().Contains(x, y)) return false;
        return true;
    }

    void Walls(const MotionGroupRecord& g, uint16_t floor)
    {
        const Box area = BoundsOf(g.outline);
        // The walls' shadows first, so that none falls on another wall's band.
        for (const auto& s : g.segments) {
            const int32_t ax = s[0], ay = s[1], bx = s[2], by = s[3];
            // A segment that is not level is treated as upright at ax, so segments have to run
            // along an axis.
            if (ay == by) {
                for (int32_t x = std::min(ax, bx) - kWallThickness / 2;
                     x < std::max(ax, bx) + kWallThickness / 2; ++x)
                    if (WallPixelFree(x, ay)) Darken(x, ay + kWallThickness / 2);
            } else {
                for (int32_t y = std::min(ay, by) - kWallFace + 3; y < std::max(ay, by) + kWallThickness / 2;
                     ++y)
                    if (WallPixelFree(ax, y)) Darken(ax + kWallThickness / 2, y);
            }
        }
        for (const auto& s : g.segments) {
            const int32_t ax = s[0], ay = s[1], bx = s[2], by = s[3];
            if (ay == by) {
                // A wall along x: its face rises from its foot line, its top edge lit.
                const int32_t x0 = std::min(ax, bx) - kWallThickness / 2,
                              x1 = std::max(ax, bx) + kWallThickness / 2;
                const int32_t top = ay - kWallFace, bottom = ay + kWallThickness / 2;
                // A wall along the area's lower side hides what stands north of it, so it gets a
                // mask as well.
                const bool south = ay >= area.y1;
                // One byte per pixel of the wall's box, row after row; door gaps stay 0.
                std::vector<uint8_t> covered;
                if (south) covered.assign(size_t(x1 - x0) * size_t(bottom - top), 0);
                for (int32_t y = top; y < bottom; ++y)
                    for (int32_t x = x0; x < x1; ++x) {
                        if (!WallPixelFree(x, ay)) continue;
                        const int32_t row = y - top;
                        // Three lit rows, then mortar in rows 9, 16, 23 and so on, seven apart,
                        // ending above the foot line.
                        const uint16_t c = row < 3                                    ? paint::WallTop
                                           : row >= 3 && (row - 3) % 7 == 6 && y < ay ? paint::Mortar
                                                                                      : paint::Wall;
                        Set(x, y, c);
                        if (south) covered[size_t(row) * size_t(x1 - x0) + size_t(x - x0)] = 1;
                    }
                if (south)
                    AddMask(floor, {{float(x0), float(ay)}, {float(x1), float(ay)}}, {}, x0, top, x1 - x0,
                            bottom - top, covered, {});
            } else {
                // A wall along y: its top seen from above, lit on its left, rising as high.
                const int32_t x0 = ax - kWallThickness / 2, x1 = ax + kWallThickness / 2;
                const int32_t top = std::min(ay, by) - kWallFace,
                              bottom = std::max(ay, by) + kWallThickness / 2;
                for (int32_t y = top; y < bottom; ++y)
                    for (int32_t x = x0; x < x1; ++x) {
                        if (!WallPixelFree(ax, y)) continue;
                        Set(x, y, x - x0 < 2 || y - top < 3 ? paint::WallTop : paint::Wall);
                    }
            }
        }
    }

    // A door's opening: a wooden threshold through the walls it opens, and the frame's posts
    // on both sides of the passage, as high as the walls, their tops lit.
    void DoorFrame(const Door& door)
    {
        const Box t = door.Reach();
        for (int32_t y = t.y0; y < t.y1; ++y)
            for (int32_t x = t.x0; x < t.x1; ++x)
                Set(x, y, FloorPixel(Texture::Wood, uint32_t(x), uint32_t(y)));
        // The box given is the post's foot; the drawing starts kWallFace higher, and its first 3
        // rows are lit.
        const auto post = [this](int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
            for (int32_t y = y0 - kWallFace; y < y1; ++y)
                for (int32_t x = x0; x < x1; ++x)
                    Set(x, y, y < y0 - kWallFace + 3 ? paint::WallTop : paint::DoorFrame);
        };
        if (door.alongX) {
            post(t.x0, t.y0 - 6, t.x1, t.y0);
            post(t.x0, t.y1, t.x1, t.y1 + 6);
        } else {
            post(t.x0 - 6, t.y0, t.x0, t.y1);
            post(t.x1, t.y0, t.x1 + 6, t.y1);
        }
    }

    // A real door's leaf over the footprint its closed state takes, a darker rim round it.
    void Leaf(const PatchRecord& patch)
    {
        const OutlineRecord& closed = patch.states[0].sectors[0];
        if (closed.size() < 3) return;
        // The leaf fills the bounding box, so a slanted footprint still gives an upright
        // rectangle.
        const Box b = BoundsOf(closed);
        const uint16_t rim = Mix565(paint::DoorLeaf, 0x0000, 0.4f);
        for (int32_t y = b.y0; y < b.y1; ++y)
            for (int32_t x = b.x0; x < b.x1; ++x)
                Set(x, y, x == b.x0 || y == b.y0 || x + 1 == b.x1 || y + 1 == b.y1 ? rim : paint::DoorLeaf);
    }

    // A sight obstacle as a block standing on its footprint: its shadow cast to the lower
    // right, its sides swept up to its top, its top lit along its upper edge.
    void Block(const KTSightObstacleRecord& o, uint16_t index)
    {
        if (o.corners.size() < 3) return;
        Points foot;
        for (const auto& c : o.corners) foot.emplace_back(c.x, c.y);
        const float base = o.box[2], top = o.box[5], rise = top - base;
        // Written this way, the test turns away a NaN height along with zero and negative ones.
        if (!(rise > 0)) return;
        const auto shifted = [&foot](float dx, float dy) {
            Points p = foot;
            for (auto& q : p) q.first += dx, q.second += dy;
            return p;
        };
        // The shadow: the footprint swept along the light's fall, darkening what lies there.
        std::vector<uint8_t> shade(size_t(m_w) * size_t(m_h), 0);
        // A rise of 40 gives 20 steps, the last copy shifted by (20, 10).
        const int32_t steps = int32_t(std::ceil(rise * 0.5f));
        for (int32_t s = 0; s <= steps; ++s)
            ForPolygonPixels(shifted(float(s), float(s) * 0.5f), m_w, m_h,
                             [&](int32_t x, int32_t y) { shade[size_t(y) * size_t(m_w) + size_t(x)] = 1; });
        // The overlapping copies were marked first, so that a pixel is darkened once and not once
        // per copy.
        for (size_t i = 0; i < shade.size(); ++i)
            if (shade[i]) Darken(int32_t(i % size_t(m_w)), int32_t(i / size_t(m_w)));
        // The block's picture, and which pixels it covers.
        Box cover{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        std::vector<std::pair<int32_t, int32_t>> drawn;
        const auto mark = [&](int32_t x, int32_t y) {
            drawn.emplace_back(x, y);
            cover.x0 = std::min(cover.x0, x), cover.y0 = std::min(cover.y0, y);
            cover.x1 = std::max(cover.x1, x + 1), cover.y1 = std::max(cover.y1, y + 1);
        };
        // Slices from the bottom up, one pixel apart. A slice covers the one before it except for
        // a strip at the lower edge, and these strips form the visible side, lighter towards the
        // top.
        for (int32_t z = 0; z < int32_t(rise); ++z) {
            const float t = float(z) / rise;
            const uint16_t side = Mix565(Mix565(paint::BlockSide, 0x0000, 0.35f), paint::BlockSide, t);
            ForPolygonPixels(shifted(0, -(base + float(z))), m_w, m_h, [&](int32_t x, int32_t y) {
                Set(x, y, side);
                mark(x, y);
            });
        }
        const Points roof = shifted(0, -top);
        ForPolygonPixels(roof, m_w, m_h, [&](int32_t x, int32_t y) {
            // Looks two rows above the pixel's centre: if that point is outside the roof, the
            // pixel belongs to the lit upper rim.
            const bool edge = !Inside(roof, float(x) + 0.5f, float(y) - 1.5f);
            Set(x, y, edge ? paint::WallTop : paint::BlockTop);
            mark(x, y);
        });
        // Low blocks get no mask. With nothing drawn, cover is still inverted and has no usable
        // size.
        if (top < kMaskedBlockHeight || drawn.empty()) return;
        // Its mask: points north of the footprint's lower edge stand behind it.
        std::vector<uint8_t> covered(size_t(cover.x1 - cover.x0) * size_t(cover.y1 - cover.y0), 0);
        for (const auto& [x, y] : drawn)
            covered[size_t(y - cover.y0) * size_t(cover.x1 - cover.x0) + size_t(x - cover.x0)] = 1;
        const uint16_t floor = o.areaByte ? uint16_t(o.layer) : 0;
        // Taken from the footprint on the ground, not from the raised picture, because the mask's
        // line marks where the block stands.
        const Points edge = LowerEdge(foot);
        AddMask(floor, edge, edge, cover.x0, cover.y0, cover.x1 - cover.x0, cover.y1 - cover.y0, covered,
                {index});
    }

    // The polygon's lower edge as a polyline over x: at each corner's x, the largest y there.
    static Points LowerEdge(const Points& polygon)
    {
        // A square from (0, 0) to (10, 10) has the distinct x values 0 and 10 and yields the edge
        // (0, 10), (10, 10).
        std::vector<float> xs;
        for (const auto& p : polygon) xs.push_back(p.first);
        std::sort(xs.begin(), xs.end());
        xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
        Points edge;
        for (float x : xs) {
            float lowest = -1e9f;
            for (size_t i = 0; i < polygon.size(); ++i) {
                const auto& a = polygon[i];
                const auto& b = polygon[(i + 1) % polygon.size()];
                // Edges that do not span x have no y there. An upright edge takes its larger y,
                // which also avoids a zero divisor.
                if (x < std::min(a.first, b.first) || x > std::max(a.first, b.first)) continue;
                const float y = a.first == b.first
                                    ? std::max(a.second, b.second)
                                    : a.second + (x - a.first) * (b.second - a.second) / (b.first - a.first);
                lowest = std::max(lowest, y);
            }
            edge.emplace_back(x, lowest);
        }
        return edge;
    }

    // A building's roof south of its entrance, tiled in courses with a ridge along its middle.
    void Roof(const DoorRecord& entrance)
    {
        if (entrance.outline.size() < 3) return;
        const Box door = BoundsOf(entrance.outline);
        // 224 wide and centred on the entrance's point a, not on its box.
        const int32_t cx = entrance.ax, x0 = cx - 112, x1 = cx + 112;
        const int32_t y0 = door.y1 + kWallThickness, y1 = y0 + 152, ridge = (y0 + y1) / 2;
        // Twelve shadow columns right of the roof, stepping down a row every two columns.
        for (int32_t s = 1; s <= 12; ++s)
            for (int32_t y = y0 + s / 2; y < y1 + s / 2; ++y) Darken(x1 + s - 1, y);
        for (int32_t x = x0; x < x1 + 12; ++x) Darken(x, y1 + 5);
        for (int32_t y = y0; y < y1; ++y)
            for (int32_t x = x0; x < x1; ++x) {
                const int32_t fromRidge = std::abs(y - ridge);
                uint16_t c;
                // The ridge is 5 rows thick. Elsewhere a dark row every 10 parts the courses,
                // upright joints come every 18 pixels and move by 9 per course, and the slope
                // north of the ridge is lighter than the southern one.
                if (fromRidge < 3 || y - y0 < 2)
                    c = paint::RoofRidge;
                else if ((y - y0) % 10 == 0 || (x + ((y - y0) / 10) * 9) % 18 == 0)
                    c = Mix565(paint::Roof, 0x0000, 0.35f);
                else
                    c = Pack(Shade(Unpack(paint::Roof),
                                   (y < ridge ? 12 : -10) + Grain(x / 18, (y - y0) / 10, 41, 8)));
                Set(x, y, c);
            }
    }

    void AddMask(uint16_t floor, const Points& outline1, const Points& outline2, int32_t x, int32_t y,
                 int32_t w, int32_t h, const std::vector<uint8_t>& covered,
                 const std::vector<uint16_t>& obstacles)
    {
        MaskRecord m;
        m.floor = floor;
        // A wall's mask gets 1 and a block's 1 + 2 + 16 = 19; the second and third flags depend on
        // whether their lists have entries.
        m.flags = KTMaskOutline1 | (outline2.empty() ? 0 : KTMaskOutline2) |
                  (obstacles.empty() ? 0 : KTMaskObstacles);
        for (const auto& [px, py] : outline1) m.outline1.emplace_back(int16_t(px), int16_t(py));
        for (const auto& [px, py] : outline2) m.outline2.emplace_back(int16_t(px), int16_t(py));
        m.x = int16_t(x), m.y = int16_t(y), m.width = int16_t(w), m.height = int16_t(h);
        m.byteMap = MaskByteMap(covered, uint16_t(w), uint16_t(h));
        m.obstacles = obstacles;
        m_out.masks.push_back(std::move(m));
    }

    static constexpr uint8_t KTMaskOutline1 = 1, KTMaskOutline2 = 2, KTMaskObstacles = 16;

    const ProtoLevelRecord& m_level;
    const LevelZonesRecord& m_zones;
    int32_t m_w, m_h;
    std::vector<Door> m_doors;
    PaintedLevel m_out;
};

}  // namespace

uint16_t PaintedGround(uint32_t x, uint32_t y)
{
    // Packed earth: a fine grain, and here and there a pebble.
    const uint32_t h = Hash(x / 2, y / 2, 1);
    // The hash is taken per 2 x 2 cell, so a pebble is two pixels wide; about one cell in 211 has
    // one.
    if (h % 211 == 0) return Pack({44, 44, 38});
    return Pack(Shade(Unpack(paint::Ground), Grain(x, y, 2, 3)));
}

PaintedLevel PaintLevel(const ProtoLevelRecord& level, const LevelZonesRecord& zones, uint16_t width,
                        uint16_t height)
{
    return Painter(level, zones, width, height).Run();
}

// Averages the block of source pixels behind a target pixel. From 100 wide down to 30, target
// column 1 reads source columns 3 to 5.
Picture565 ShrinkPicture(const Picture565& picture, uint16_t width, uint16_t height)
{
    Picture565 out{width, height, std::vector<uint16_t>(size_t{width} * height, 0)};
    if (picture.width == 0 || picture.height == 0) return out;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t sx0 = x * picture.width / width, sy0 = y * picture.height / height;
            // At least one source pixel is read, so n is not 0 even when the target is larger than
            // the source.
            const uint32_t sx1 = std::max(sx0 + 1, (x + 1) * picture.width / width);
            const uint32_t sy1 = std::max(sy0 + 1, (y + 1) * picture.height / height);
            uint32_t r = 0, g = 0, b = 0, n = 0;
            for (uint32_t sy = sy0; sy < sy1; ++sy)
                for (uint32_t sx = sx0; sx < sx1; ++sx) {
                    const uint16_t c = picture.pixels[size_t(sy) * picture.width + sx];
                    // The channels are summed apart, since a sum of packed values would carry from
                    // one into the next; n / 2 below rounds to the nearest.
                    r += (c >> 11) & 0x1F, g += (c >> 5) & 0x3F, b += c & 0x1F, ++n;
                }
            out.pixels[size_t(y) * width + x] = static_cast<uint16_t>(
                (((r + n / 2) / n) << 11) | (((g + n / 2) / n) << 5) | ((b + n / 2) / n));
        }
    return out;
}

// Packs the covered pixels at one bit each and run-length codes them row by row. A row is a length
// byte and then packets: 0x80 | n with one byte to repeat n times, or n with n bytes as they are.
// The bytes FF FF FF 01 02 02 become 06 83 FF 01 01 82 02.
std::string MaskByteMap(const std::vector<uint8_t>& covered, uint16_t width, uint16_t height)
{
    // Rounded up: 20 pixels take 3 bytes, the last 4 bits staying 0.
    const uint32_t groups = (uint32_t(width) + 7) / 8;
    std::string map;
    for (uint32_t y = 0; y < height; ++y) {
        std::vector<uint8_t> bytes(groups, 0);
        // The leftmost pixel is the top bit: x 10 sets 0x20 in byte 1.
        for (uint32_t x = 0; x < width; ++x)
            if (covered[size_t(y) * width + x]) bytes[x / 8] |= uint8_t(0x80u >> (x % 8));
        std::string row;
        for (uint32_t g = 0; g < groups;) {
            // Counts stop at 0x7F because the top bit tells a run from a literal packet.
            uint32_t same = 1;
            while (g + same < groups && same < 0x7F && bytes[g + same] == bytes[g]) ++same;
            if (same >= 2) {
                row += char(0x80 | same);
                row += char(bytes[g]);
                g += same;
                continue;
            }
            // A literal packet up to the next run of two.
            uint32_t count = 1;
            while (g + count < groups && count < 0x7F &&
                   !(g + count + 1 < groups && bytes[g + count] == bytes[g + count + 1]))
                ++count;
            row += char(count);
            for (uint32_t k = 0; k < count; ++k) row += char(bytes[g + k]);
            g += count;
        }
        // A row entry's length is one byte: a row too long for it is cut, and covers less.
        if (row.size() > 255) row.resize(255);
        map += char(row.size());
        map += row;
    }
    return map;
}

}  // namespace fixtures

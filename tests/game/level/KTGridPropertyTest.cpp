// Every collection query against a scan of all objects, on random levels and random queries.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "QFLibNG/QFRandom.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTSectorLine.h"
#include "game/level/KTSectorZone.h"
#include "tools/LevelGridBuilder.h"

namespace {

float Unit() { return static_cast<float>(QFRandom()) / static_cast<float>(QF_RAND_MAX); }
// Coordinates on a 4-unit lattice now and then, so that ends, edges and cell borders coincide.
float Coord(float range)
{
    // Cells are 64 wide, so the lattice also hits their borders: 130.7 becomes 128, where the
    // third column starts.
    const float v = Unit() * range;
    return QFRandom() % 4 == 0 ? std::floor(v / 4.0f) * 4.0f : v;
}

// What the scan needs to know about a line. The pointer is used after Compile, so the line has to
// outlive that step at the same address.
struct Placed {
    KTGridLine* line;
    uint16_t floor;
};
struct PlacedSector {
    KTSector* sector;
    uint16_t floor;
};

// A multiset drops the order, which may differ between grid and scan, but keeps repeats, so an
// object gathered twice fails the comparison. The entries before the given index are left out.
template <class T>
std::multiset<T*> AsSet(const KTGridList<T>& list, uint32_t from)
{
    std::multiset<T*> out;
    for (uint32_t i = from; i < list.Count(); ++i) out.insert(list[i]);
    return out;
}

}  // namespace

// The test keeps its own list of everything placed, asks the grid, and scans that list under the
// same conditions. Reseeding for each level makes a failing seed repeatable by itself.
TEST(GridProperty, CollectionsEqualABruteForceScan)
{
    // The last level is wider than a row of cells holds bits in one word.
    for (uint32_t seed : {1u, 77u, 4242u, 90210u}) {
        SCOPED_TRACE(seed);
        QFSeedRandom(seed);
        const uint32_t columns = (seed == 90210u ? 120 : 8) + QFRandom() % 10, mapRows = 6 + QFRandom() % 10;
        fixtures::LevelGridBuilder b(columns, mapRows, 2);
        const float width = columns * 64.0f, height = mapRows * 64.0f;
        const uint32_t kinds[] = {130, 131, 8, 12, 2056, 24};
        std::vector<Placed> lines;
        std::vector<PlacedSector> sectors;
        for (int i = 0; i < 400; ++i) {
            const uint16_t floor = static_cast<uint16_t>(QFRandom() % 3);
            // One line in five may run up to 300 units along each axis and so cross several cells,
            // yet it must be gathered once.
            const float length = QFRandom() % 5 == 0 ? 300.0f : 60.0f;
            const QFGeoPoint2D p1(Coord(width), Coord(height));
            const QFGeoPoint2D p2(std::clamp(p1.x + (Unit() * 2 - 1) * length, 0.0f, width),
                                  std::clamp(p1.y + (Unit() * 2 - 1) * length, 0.0f, height));
            KTGridLine* line = b.Line(floor, p1, p2, kinds[QFRandom() % 6]);
            if (QFRandom() % 7 == 0) line->SetActive(0);
            lines.push_back({line, floor});
        }
        for (int i = 0; i < 40; ++i) {
            const uint16_t floor = static_cast<uint16_t>(QFRandom() % 3);
            const QFGeoPoint2D c(Coord(width), Coord(height));
            std::vector<QFGeoPoint2D> outline;
            const int n = 3 + QFRandom() % 4;
            // Corners at rising angles, 20 to 170 units from the centre, give outlines that may be
            // concave and may reach past the level's edge.
            for (int k = 0; k < n; ++k) {
                const float angle = static_cast<float>(k) * 6.2831853f / static_cast<float>(n);
                const float r = 20 + Unit() * 150;
                outline.emplace_back(std::floor(c.x + r * std::cos(angle)),
                                     std::floor(c.y + r * std::sin(angle)));
            }
            KTSector* zone = b.Zone(floor, outline);
            if (QFRandom() % 5 == 0) zone->active = 0;
            if (QFRandom() % 3 == 0) zone->kind |= 0x100;
            sectors.push_back({zone, floor});
        }
        auto grid = b.Compile();
        // The zones' own lines are in the grid too.
        for (PlacedSector& s : sectors) {
            // The test holds no pointers to these lines, so it finds them by the sector they name
            // and gives them that sector's floor. Left out of the list, they would turn up in the
            // grid's answers but not in the scan's.
            for (uint32_t i = 0; i < grid->Lines().Count(); ++i) {
                KTGridLine* line = grid->Lines().At(i);
                if (line->AsSectorLine() && line->AsSectorLine()->sector == s.sector) {
                    lines.push_back({line, s.floor});
                }
            }
        }

        KTGridLine* before = lines.front().line;  // already in the caller's list
        const uint32_t masks[] = {0, 2, 8, 130, 4, 2048};
        for (int q = 0; q < 1500; ++q) {
            const uint16_t floor = static_cast<uint16_t>(QFRandom() % 3);
            const uint32_t mask = masks[QFRandom() % 6];
            // All bits of the mask must be set in the kind: 8 matches 8, 12, 2056 and 24, 130
            // matches 130 and 131, and 0 matches every kind.
            auto passes = [&](const Placed& p) {
                return p.floor == floor && p.line->IsActive() && (p.line->kind & mask) == mask;
            };

            const float x0 = Coord(width + 100) - 50, y0 = Coord(height + 100) - 50;
            const float size = QFRandom() % 4 == 0 ? Unit() * 400 : Unit() * 130;
            const QFGeoBoundingBox2D box(x0, y0, x0 + size * Unit(), y0 + size * Unit());
            KTGridList<KTGridLine> found;
            found.Append(before);
            grid->GatherLinesInRect(found, floor, box, mask);
            // The line put in beforehand must stay first and not be added again, so the scan
            // leaves it out and the comparison starts at entry 1.
            ASSERT_EQ(found[0], before);
            std::multiset<KTGridLine*> expected;
            for (const Placed& p : lines) {
                if (p.line != before && passes(p) && box.IntersectsSegment(p.line->segment))
                    expected.insert(p.line);
            }
            ASSERT_EQ(AsSet(found, 1), expected)
                << "box " << box.min.x << "," << box.min.y << " - " << box.max.x << "," << box.max.y;

            const QFGeoSegment2D segment(QFGeoPoint2D(Coord(width), Coord(height)),
                                         QFGeoPoint2D(Coord(width), Coord(height)));
            // The list starts empty here, so the line excluded above is an ordinary candidate
            // again.
            found.Clear();
            grid->GatherLinesAlongSegment(found, floor, segment, mask);
            expected.clear();
            for (const Placed& p : lines) {
                if (passes(p) && p.line->segment.Crosses(segment)) expected.insert(p.line);
            }
            ASSERT_EQ(AsSet(found, 0), expected);

            const QFGeoPoint2D point(Coord(width + 20) - 10, Coord(height + 300) - 10);
            const uint32_t sectorMask = QFRandom() % 2 ? 0x42 : 0x142;
            KTGridList<KTSector> at;
            grid->CollectSectorsAt(at, static_cast<int16_t>(floor), point, sectorMask);
            std::multiset<KTSector*> inside;
            // Points reach 290 units below the map. The grid has four rows more than the map, 256
            // units, so the last 34 lie off its cells, where no sector may be found even if an
            // outline extends there.
            const bool onCells =
                point.x >= 0 && point.x < width && point.y >= 0 && point.y < (mapRows + 4) * 64.0f;
            for (const PlacedSector& s : sectors) {
                if (onCells && s.floor == floor && s.sector->active &&
                    (s.sector->kind & sectorMask) == sectorMask && s.sector->outline.ContainsPoint(point)) {
                    inside.insert(s.sector);
                }
            }
            ASSERT_EQ(AsSet(at, 0), inside) << point.x << "," << point.y;
        }
    }
}

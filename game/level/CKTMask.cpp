/*
 * Loads a mask record, turns its run-length byte map into bit words for drawing, and answers
 * whether a point is hidden by the mask. Load fills outlines, box, byte map and obstacles in the
 * record's order, then has PrepareCoveredBits build the words from box and byte map. The
 * hidden-point tests use only outlines and obstacles, never the byte map. DecodeRow unpacks the
 * same row format one row a call, from a map the caller passes in.
 */
#include "game/level/CKTMask.h"

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFGeoLine2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTSightObstacle.h"

namespace {

template <class T>
bool Read(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0 ||
           ReportError(false, "CKTMask", __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

using KTLevelChunkRead::Left;

bool ReadOutline(QFFile& file, QFPointList2D& outline)
{
    uint16_t count = 0;
    if (!Read(file, count)) return false;
    // Each point takes two 16-bit numbers, so 100 points need 400 bytes; a count the data cannot
    // hold is refused before any point is added.
    if (static_cast<uint64_t>(count) * 4 > Left(file)) {
        return ReportError(false, "CKTMask", __LINE__,
                           "Serialize failed reason is %s : %u outline points do not fit", "MASK", count);
    }
    for (uint32_t i = 0; i < count; ++i) {
        int16_t x = 0, y = 0;
        if (!Read(file, x) || !Read(file, y)) return false;
        outline.Add(QFGeoPoint2D(x, y));
    }
    return true;
}

}  // namespace

bool CKTMask::Load(QFFile& file, KTFastFindGrid& grid)
{
    // Points and obstacles are added to the lists, not put in place of them, so Load expects a
    // fresh mask. A false answer leaves whatever was read by then in the mask.
    uint8_t flags = 0;
    if (!Read(file, flags)) return false;
    kind = flags;
    if ((kind & KTMaskFlags::Outline1) && !ReadOutline(file, outline1)) return false;
    if ((kind & KTMaskFlags::Outline2) && !ReadOutline(file, outline2)) return false;
    int16_t x = 0, y = 0, w = 0, h = 0;
    uint16_t size = 0;
    if (!Read(file, x) || !Read(file, y) || !Read(file, w) || !Read(file, h) || !Read(file, size))
        return false;
    bounds = QFGeoBoundingBox2D(x, y, static_cast<float>(x) + w, static_cast<float>(y) + h);
    if (size > Left(file)) {
        return ReportError(
            false, "CKTMask", __LINE__,
            "Serialize failed reason is MASK : a byte map of %u bytes does not fit in the %u left", size,
            Left(file));
    }
    byteMap.resize(size);
    if (size > 0 && file.ReadWrite(byteMap.data(), size) < 0) {
        return ReportError(false, "CKTMask", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    if (kind & KTMaskFlags::Obstacles) {
        uint16_t count = 0;
        if (!Read(file, count)) return false;
        // A count of zero is reported but does not stop the load: the loop below does nothing and
        // the bits are still prepared.
        if (count == 0) {
            kind &= ~KTMaskFlags::Outline2;
            ReportError(false, "CKTMask", __LINE__, "VERBOTEN : Obstacle-mask with no obstacle associated !");
        }
        QFVector<KTSightObstacle*>& level = grid.SightObstaclesInFileOrder();
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t index = 0;
            if (!Read(file, index)) return false;
            if (index >= level.Count()) {
                return ReportError(
                    false, "CKTMask", __LINE__,
                    "VERBOTEN : MASK : obstacle %u named by a mask is not among the %u of the level !", index,
                    level.Count());
            }
            obstacles.Add(level.At(index));
        }
    }
    PrepareCoveredBits();
    return true;
}

void CKTMask::PrepareCoveredBits()
{
    coveredBits.clear();
    coveredWordsPerRow = 0;
    const float boxWidth = bounds.max.x - bounds.min.x, boxHeight = bounds.max.y - bounds.min.y;
    // A box without area leaves the words empty; writing the test as a negated > catches a NaN
    // side too.
    if (!(boxWidth > 0) || !(boxHeight > 0)) return;
    const auto width = static_cast<uint32_t>(std::min(boxWidth, 65535.0f));
    const auto height = static_cast<uint32_t>(std::min(boxHeight, 65535.0f));
    // Width 100 gives 100 / 64 + 2 = 3 words: columns 0 to 99 fill words 0 and 1, and word 2 stays
    // clear.
    coveredWordsPerRow = width / 64 + 2;
    coveredBits.assign(size_t{coveredWordsPerRow} * height, 0);
    // Each row entry read as the draws read it: packets until the entry's end, the map's end or
    // the box's width; pattern bytes past the map's end cover nothing.
    const size_t size = byteMap.size();
    size_t offset = 0;
    for (uint32_t row = 0; row < height && offset < size; ++row) {
        uint64_t* words = coveredBits.data() + size_t{row} * coveredWordsPerRow;
        // The length byte counts the bytes after itself. For the entry 2, 0x82, 0xF0 the header
        // asks for 2 groups of one repeated pattern, so columns 0 to 3 and 8 to 11 are covered,
        // and the next row starts 3 bytes on.
        const size_t rowEnd = offset + 1 + byteMap[offset];
        size_t p = offset + 1;
        uint32_t column = 0;
        while (p < rowEnd && p < size && column < width) {
            const uint8_t header = byteMap[p++];
            const uint32_t groups = header & 0x7Fu;
            const bool solid = (header & 0x80u) != 0;
            const size_t data = p;
            p += solid ? 1 : groups;
            for (uint32_t g = 0; g < groups && column < width; ++g, column += 8) {
                const size_t at = solid ? data : data + g;
                const uint8_t pattern = at < size ? byteMap[at] : 0;
                for (uint32_t bit = 0; bit < 8; ++bit) {
                    const uint32_t x = column + bit;
                    // The pattern's highest bit is its first column, while words count from the
                    // lowest bit: column 70 is bit 6 of word 1.
                    if (x < width && ((pattern >> (7 - bit)) & 1u)) words[x / 64] |= uint64_t{1} << (x % 64);
                }
            }
        }
        offset = rowEnd;
    }
}

// The range test reads only the first and last points, so the outline must run towards larger x.
// With an outline from (0,10) to (10,20), the point (5,12) is behind, as the outline stands at 15
// there.
bool CKTMask::Behind(const QFPointList2D& outline, const QFGeoPoint2D& p)
{
    // An outline needs a segment to stand for anything.
    const uint32_t n = outline.Count();
    if (n < 2) return false;
    if (p.x < outline.At(0).x || p.x > outline.At(n - 1).x) return false;
    uint32_t k = 1;
    while (k < n - 1 && outline.At(k).x < p.x) ++k;
    // Past the first piece, a.x < p.x <= b.x holds after the search, so only the first piece can
    // be vertical here.
    const QFGeoPoint2D& a = outline.At(k - 1);
    const QFGeoPoint2D& b = outline.At(k);
    // A vertical piece of outline stands at one x: take its lower end.
    const float y = a.x == b.x ? (a.y > b.y ? a.y : b.y) : QFGeoLine2D(a, b).YAt(p.x);
    return y > p.y;
}

bool CKTMask::HitTest(const QFGeoPoint2D& point) const { return Behind(outline1, point); }

bool CKTMask::HitTestOutline2(const QFGeoPoint2D& point) const { return Behind(outline2, point); }

bool CKTMask::IsOpaqueAt(const QFVector3& p, bool useUnderside) const
{
    const QFGeoPoint2D p2(p.x, p.y);
    // Not tied to the kind flag: with no outline 2 loaded the list is empty and Behind answers
    // false.
    if (HitTestOutline2(p2)) return true;
    if (kind & KTMaskFlags::Obstacles) {
        for (uint32_t i = 0; i < obstacles.Count(); ++i) {
            const KTSightObstacle* o = obstacles.At(i);
            if (!o->mapBox.Contains(p2) || !o->outline.ContainsPoint(p2)) continue;
            // The top must be more than 0.1 above the point, so that a point resting on the
            // surface is not hidden by it.
            if (useUnderside) {
                if (o->basePlane.HeightAt(p2.x, p2.y) > p.z) return true;
            } else if (o->topPlane.HeightAt(p2.x, p2.y) > p.z + 0.1f) {
                return true;
            }
        }
    }
    return false;
}

bool CKTMask::IsOpaqueAt(const QFGeoPoint2D& point, bool useUnderside) const
{
    return IsOpaqueAt(QFVector3(point.x, point.y, 0.0f), useUnderside);
}

size_t CKTMask::DecodeRow(const std::vector<uint8_t>& map, size_t offset, uint32_t groups,
                          std::vector<uint8_t>& pixels)
{
    pixels.assign(static_cast<size_t>(groups) * 8, 0);
    if (offset >= map.size()) return map.size();
    const size_t length = map[offset];
    const size_t end = offset + 1 + length;
    // An entry running past the map's end is not decoded at all: the pixels stay clear and the
    // answer ends a walk over the rows.
    if (end > map.size()) return map.size();
    size_t at = offset + 1;
    uint32_t group = 0;
    while (at < end && group < groups) {
        const uint8_t control = map[at++];
        const uint32_t count = control & 0x7F;
        const bool run = (control & 0x80) != 0;
        uint8_t pattern = 0;
        for (uint32_t g = 0; g < count && group < groups; ++g, ++group) {
            // A repeat packet reads its pattern with the first group and keeps it; otherwise each
            // group reads its own.
            if (run ? g == 0 : true) {
                if (at >= end) return end;
                pattern = map[at++];
            }
            for (uint32_t bit = 0; bit < 8; ++bit) pixels[group * 8 + bit] = (pattern >> (7 - bit)) & 1;
        }
        // A run's pattern byte is there even when the row had no room for its groups.
        if (run && count == 0 && at < end) ++at;
    }
    return end;
}

/*
 * Reads the pathfinder's graph into nested tables and then checks the indexes that link them. Each
 * list is preceded by a 16-bit count, which is tested against the bytes left before the list is
 * sized. Corners, edges and passages refer to each other by position, so the links are checked
 * only after the last table is in. A failed read stops at once and leaves the record partly
 * filled.
 */
#include "game/level/KTPathGraphRecord.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/level/KTLevelChunkRead.h"

namespace {

using KTLevelChunkRead::Left;

// Reads a u16 count whose items take at least itemBytes each: the count must fit in what is
// left of the file before anything is sized from it.
bool ReadCount(QFFile& file, uint16_t& count, uint32_t itemBytes)
{
    if (file.ReadWriteValue(count) < 0) {
        return ReportError(false, "KTPathFinder", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    // For example, 3 edges of at least 26 bytes need 78 bytes left in the file. This is a lower
    // bound, since items with lists of their own can be longer, so the later reads are still
    // checked one by one.
    if (static_cast<uint64_t>(count) * itemBytes > Left(file)) {
        return ReportError(false, "KTPathFinder", __LINE__,
                           "Serialize failed reason is %u graph entries of %u bytes do not fit in %u bytes",
                           count, itemBytes, Left(file));
    }
    return true;
}

template <class T>
bool ReadValue(QFFile& file, T& value)
{
    if (file.ReadWriteValue(value) >= 0) return true;
    return ReportError(false, "KTPathFinder", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

template <class T>
bool ReadList(QFFile& file, std::vector<T>& list)
{
    uint16_t n = 0;
    if (!ReadCount(file, n, sizeof(T))) return false;
    // Replaces what the list held, so a record can be read again.
    list.assign(n, T{});
    for (T& v : list) {
        if (!ReadValue(file, v)) return false;
    }
    return true;
}

bool ReadRef(QFFile& file, KTPathGraphRecord::CornerRef& ref)
{
    // The file order is layer, area, group, position; the chain stops at the first value that
    // fails.
    return ReadValue(file, ref.layer) && ReadValue(file, ref.area) && ReadValue(file, ref.group) &&
           ReadValue(file, ref.position);
}

void Refuse(const char* what, uint32_t index, uint32_t size)
{
    ReportError(true, "KTPathFinder", __LINE__,
                "VERBOTEN : MOVE : the pathfinder's graph names %s %u of %u !", what, index, size);
}

void RefuseCorner(const KTPathGraphRecord::CornerRef& ref)
{
    ReportError(
        true, "KTPathFinder", __LINE__,
        "VERBOTEN : MOVE : the pathfinder's graph names corner %u of group %u of area %u on floor %u, which "
        "does not exist !",
        ref.position, ref.group, ref.area, ref.layer);
}

}  // namespace

const KTPathGraphRecord::Corner* KTPathGraphRecord::Find(const CornerRef& ref) const
{
    // Each level is checked before it is indexed, as the size of the next one depends on it. The
    // pointer returned points into these vectors and does not outlive another Read.
    if (ref.layer >= layers.size()) return nullptr;
    const Layer& layer = layers[ref.layer];
    if (ref.area >= layer.areas.size()) return nullptr;
    const Area& area = layer.areas[ref.area];
    if (ref.group >= area.groups.size()) return nullptr;
    const Group& group = area.groups[ref.group];
    return ref.position < group.corners.size() ? &group.corners[ref.position] : nullptr;
}

bool KTPathGraphRecord::Read(QFFile& file)
{
    uint16_t n = 0;
    if (!ReadCount(file, n, 8)) return false;
    sizeClasses.assign(n, HalfExtent{});
    for (HalfExtent& e : sizeClasses) {
        if (!ReadValue(file, e.x) || !ReadValue(file, e.y)) return false;
    }
    if (!ReadCount(file, n, 2)) return false;
    layers.assign(n, Layer{});
    for (Layer& layer : layers) {
        // The same n is overwritten at every depth. That works because each loop walks a vector
        // that has already been sized and does not look at n again.
        if (!ReadCount(file, n, 2)) return false;
        layer.areas.assign(n, Area{});
        for (Area& area : layer.areas) {
            if (!ReadCount(file, n, 2)) return false;
            area.groups.assign(n, Group{});
            for (Group& group : area.groups) {
                // The smallest corner takes 20 bytes: two list counts of 2, six coordinates of 2
                // and a mask of 4.
                if (!ReadCount(file, n, 20)) return false;
                group.corners.assign(n, Corner{});
                for (Corner& c : group.corners) {
                    // The fields are read in file order, with side B before side A.
                    if (!ReadList(file, c.freeQuadrants) || !ReadValue(file, c.x) || !ReadValue(file, c.y) ||
                        !ReadValue(file, c.sideBx) || !ReadValue(file, c.sideBy) ||
                        !ReadValue(file, c.sideAx) || !ReadValue(file, c.sideAy) ||
                        !ReadValue(file, c.conditionMask) || !ReadList(file, c.edges)) {
                        return false;
                    }
                }
            }
        }
    }
    // The smallest edge takes 26 bytes: two corner references of 8, the cost and the mask of 4
    // each, and a list count of 2.
    if (!ReadCount(file, n, 26)) return false;
    edges.assign(n, Edge{});
    for (Edge& e : edges) {
        if (!ReadRef(file, e.target) || !ReadRef(file, e.owner) || !ReadValue(file, e.cost) ||
            !ReadValue(file, e.conditionMask) || !ReadList(file, e.passages)) {
            return false;
        }
    }
    if (!ReadCount(file, n, 1)) return false;
    passages.assign(n, Passage{});
    for (Passage& p : passages) {
        if (!ReadValue(file, p.kind)) return false;
        // Such a passage is its kind byte alone, with nothing after it to read. This is why the
        // count above allows for only 1 byte per passage.
        if (p.kind == NoPassage) continue;
        if (!ReadValue(file, p.targetQuadrants) || !ReadList(file, p.ownerQuadrants) ||
            !ReadList(file, p.targetQuadrantList)) {
            return false;
        }
    }

    // Every reference between the tables, checked once here.
    for (const Edge& e : edges) {
        for (const CornerRef* ref : {&e.target, &e.owner}) {
            if (!Find(*ref)) RefuseCorner(*ref);
        }
        for (uint16_t p : e.passages) {
            if (p >= passages.size()) Refuse("passage", p, static_cast<uint32_t>(passages.size()));
        }
    }
    for (const Layer& layer : layers) {
        for (const Area& area : layer.areas) {
            for (const Group& group : area.groups) {
                for (const Corner& c : group.corners) {
                    // Corners are read before the edges they name, so these indexes could not be
                    // checked while reading.
                    for (uint16_t e : c.edges) {
                        if (e >= edges.size()) Refuse("edge", e, static_cast<uint32_t>(edges.size()));
                    }
                }
            }
        }
    }
    return true;
}

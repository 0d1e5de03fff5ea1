#pragma once
// The elements of a world filed by where they stand, so that a step asking for the elements
// near a point reads a few cells instead of the whole element list. Every placement filed here
// tells the buckets of each move of its map point and of its world point (KTPlacementTracker),
// so the filing is never behind, whatever path moved the point. Each cell keeps the world
// points of its elements beside them, so that a query can pass over most of what a cell holds
// without reading the elements themselves.

#include <cassert>
#include <cstdint>
#include <limits>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTPositionInterface.h"

class KTPlacementElement;

// Told by a placement whenever its map point or its world point changes.
class KTPlacementTracker {
public:
    virtual ~KTPlacementTracker() = default;
    virtual void PlacementMoved(KTPositionInterface& placement) = 0;
};

class KTPlacementBuckets final : public KTPlacementTracker {
public:
    // Square cells of the level grid's size.
    static constexpr float CellSize = 64.0f;

    KTPlacementBuckets() = default;
    KTPlacementBuckets(const KTPlacementBuckets&) = delete;
    KTPlacementBuckets& operator=(const KTPlacementBuckets&) = delete;

    // The cells cover the box from (0, 0) to the size; a point beyond it, a negative one or one
    // that is not a number is filed in the nearest edge cell, so every point has a cell. The
    // elements filed are filed again.
    void Resize(float width, float height);
    // Whether the cells were made for that size (a size that is not a number counts as made, so
    // that asking again does not file everything again).
    bool Covers(float width, float height) const;

    // Files the element under its map point, with its order; its placement tells these buckets
    // of its moves until it is taken out. An element already filed is only given the order.
    void Add(KTPlacementElement& element, uint32_t order);
    void Remove(KTPlacementElement& element);
    // The order an element is handed out in (its place in the world's list).
    void SetOrder(KTPlacementElement& element, uint32_t order);
    uint32_t Count() const { return m_count; }
    // The lowest and highest world height any filed placement has told since the cells were
    // made (never narrowed by a move, so always a bound); false when nothing was filed.
    bool HeightRange(float& low, float& high) const
    {
        low = m_lowZ;
        high = m_highZ;
        return m_lowZ <= m_highZ;
    }

    // Every element filed in a cell the box meets, by order: among them every filed element
    // whose map point lies in the box. An invalid box gives every element.
    void Collect(const QFGeoBoundingBox2D& box, std::vector<KTPlacementElement*>& out) const;
    // An element as the unordered walk hands it out: with its order, its kind and its
    // placement's world point when it last told these buckets, which a caller can test before
    // it reads anything of the element.
    struct Filed {
        uint32_t order;
        uint32_t kind;
        KTPlacementElement* element;
        const KTPositionInterface* placement;  // the element's
        QFVector3 world;
    };
    // The same elements with their orders, in no particular order: for callers that order only
    // what they keep.
    void CollectUnordered(const QFGeoBoundingBox2D& box, std::vector<Filed>& out) const
    {
        ForEachKept(
            box, [](const QFVector3&) { return true; }, [&out](const Filed& filed) { out.push_back(filed); });
    }
    // Of those, visit(filed) for each whose kept world point keep(world point) accepts: the
    // cells are read, the elements' entries only for what is kept.
    template <class Keep, class Visit>
    void ForEachKept(const QFGeoBoundingBox2D& box, Keep keep, Visit visit) const;

    void PlacementMoved(KTPositionInterface& placement) override;

private:
    struct Entry {
        KTPlacementElement* element = nullptr;           // null for a free entry
        const KTPositionInterface* placement = nullptr;  // the element's, which tells these buckets
        uint32_t cell = 0;
        uint32_t place = 0;  // index in the cell's list
        uint32_t order = 0;
        uint32_t kind = 0;  // the element's, which never changes
    };
    // What a cell holds of an element: its entry and its world point.
    struct Slot {
        uint32_t entry;
        QFVector3 world;
    };
    uint32_t CellOf(float x, float y) const;
    uint32_t Column(float x) const;
    uint32_t Row(float y) const;
    void File(uint32_t entry, uint32_t cell);
    void Widen(const QFVector3& world);
    void Unfile(uint32_t entry);

    float m_width = 0.0f, m_height = 0.0f;
    uint32_t m_columns = 1, m_rows = 1;
    std::vector<std::vector<Slot>> m_cells{1};
    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_free;
    uint32_t m_count = 0;
    // A height that is not a number widens nothing, so these stay numbers.
    float m_lowZ = std::numeric_limits<float>::infinity();
    float m_highZ = -std::numeric_limits<float>::infinity();
    mutable std::vector<uint32_t> m_found;
};

template <class Keep, class Visit>
void KTPlacementBuckets::ForEachKept(const QFGeoBoundingBox2D& box, Keep keep, Visit visit) const
{
    const auto take = [this, &keep, &visit](const Slot& slot) {
        // Every move is told, so the world point a cell keeps is the placement's.
        assert(slot.world.x == m_entries[slot.entry].placement->worldPosition.x &&
               slot.world.y == m_entries[slot.entry].placement->worldPosition.y &&
               slot.world.z == m_entries[slot.entry].placement->worldPosition.z);
        if (!keep(slot.world)) return;
        const Entry& entry = m_entries[slot.entry];
        visit(Filed{entry.order, entry.kind, entry.element, entry.placement, slot.world});
    };
    if (!box.valid) {
        for (const std::vector<Slot>& cell : m_cells)
            for (const Slot& slot : cell) take(slot);
        return;
    }
    const uint32_t c0 = Column(box.min.x), c1 = Column(box.max.x);
    const uint32_t r0 = Row(box.min.y), r1 = Row(box.max.y);
    // Each cell's slots lie apart from the others': their loads are all started before the
    // first is read, so that they wait together, not one after another.
    for (uint32_t r = r0; r <= r1; ++r)
        for (uint32_t c = c0; c <= c1; ++c)
            __builtin_prefetch(m_cells[static_cast<size_t>(r) * m_columns + c].data());
    for (uint32_t r = r0; r <= r1; ++r)
        for (uint32_t c = c0; c <= c1; ++c)
            for (const Slot& slot : m_cells[static_cast<size_t>(r) * m_columns + c]) take(slot);
}

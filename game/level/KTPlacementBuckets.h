#pragma once
// The elements of a world filed by where they stand, so that a step asking for the elements
// near a point reads a few cells instead of the whole element list. Every placement filed here
// tells the buckets of each move of its map point (KTPlacementTracker), so the filing is never
// behind, whatever path moved the point.

#include <cstdint>
#include <utility>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"

class KTPlacementElement;
class KTPositionInterface;

// Told by a placement whenever its map point changes.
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

    // Every element filed in a cell the box meets, by order: among them every filed element
    // whose map point lies in the box. An invalid box gives every element.
    void Collect(const QFGeoBoundingBox2D& box, std::vector<KTPlacementElement*>& out) const;
    // The same elements with their orders, in no particular order: for callers that order only
    // what they keep.
    void CollectUnordered(const QFGeoBoundingBox2D& box,
                          std::vector<std::pair<uint32_t, KTPlacementElement*>>& out) const;

    void PlacementMoved(KTPositionInterface& placement) override;

private:
    struct Entry {
        KTPlacementElement* element = nullptr;  // null for a free entry
        uint32_t cell = 0;
        uint32_t place = 0;  // index in the cell's list
        uint32_t order = 0;
    };
    uint32_t CellOf(float x, float y) const;
    uint32_t Column(float x) const;
    uint32_t Row(float y) const;
    void File(uint32_t entry, uint32_t cell);
    void Unfile(uint32_t entry);

    float m_width = 0.0f, m_height = 0.0f;
    uint32_t m_columns = 1, m_rows = 1;
    std::vector<std::vector<uint32_t>> m_cells{1};
    std::vector<Entry> m_entries;
    std::vector<uint32_t> m_free;
    uint32_t m_count = 0;
    mutable std::vector<uint32_t> m_found;
};

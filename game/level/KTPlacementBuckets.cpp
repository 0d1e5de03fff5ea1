/*
 * Keeps elements in a grid of square cells by map point and answers box queries from the cells the
 * box meets. An element has an entry whose index stays fixed while it is filed; its placement
 * stores that index, and the entry stores its cell and its place there. These links must change
 * together, which is why filing and unfiling go through one pair of helpers. Moves reach the
 * buckets through the tracker set on the placement.
 */
#include "game/level/KTPlacementBuckets.h"

#include <algorithm>
#include <cmath>

#include "game/level/KTPlacementElement.h"
#include "game/level/KTPositionInterface.h"

namespace {

// The cell index of a coordinate among count cells, computed in floats so that no value
// converts out of range.
uint32_t CellIndex(float v, uint32_t count)
{
    const float c = std::floor(v / KTPlacementBuckets::CellSize);
    if (!(c >= 0.0f)) return 0;  // negative, or not a number
    // With 3 cells, 150 falls in cell 2, and 200 would give 3 and is held at 2. Comparing before
    // the cast also takes care of infinity.
    if (c >= static_cast<float>(count - 1)) return count - 1;
    return static_cast<uint32_t>(c);
}

uint32_t CellsFor(float side)
{
    // A level of no size, or of one no grid could have, is one strip of cells on that axis.
    constexpr float MaxSide = 1 << 20;
    if (!(side > 0.0f)) return 1;
    // A side of 100 gives 2 cells, the last one partly used. The cap limits an axis to 16384
    // cells.
    return static_cast<uint32_t>(std::ceil(std::min(side, MaxSide) / KTPlacementBuckets::CellSize));
}

}  // namespace

uint32_t KTPlacementBuckets::Column(float x) const { return CellIndex(x, m_columns); }
uint32_t KTPlacementBuckets::Row(float y) const { return CellIndex(y, m_rows); }
uint32_t KTPlacementBuckets::CellOf(float x, float y) const { return Row(y) * m_columns + Column(x); }

bool KTPlacementBuckets::Covers(float width, float height) const
{
    // NaN never equals itself, so it needs its own test.
    auto same = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
    return same(width, m_width) && same(height, m_height);
}

void KTPlacementBuckets::Resize(float width, float height)
{
    m_width = width;
    m_height = height;
    m_columns = CellsFor(width);
    m_rows = CellsFor(height);
    // This empties all cells, so the cell and place in every entry are stale until File sets them
    // again below.
    m_cells.assign(static_cast<size_t>(m_columns) * m_rows, {});
    m_lowZ = std::numeric_limits<float>::infinity();
    m_highZ = -std::numeric_limits<float>::infinity();
    for (uint32_t i = 0; i < m_entries.size(); ++i) {
        Entry& entry = m_entries[i];
        if (!entry.element) continue;
        const QFGeoPoint2D& p = entry.placement->mapPosition;
        File(i, CellOf(p.x, p.y));
    }
}

void KTPlacementBuckets::File(uint32_t index, uint32_t cell)
{
    Entry& entry = m_entries[index];
    entry.cell = cell;
    // The size before the push is the index the new slot will get.
    entry.place = static_cast<uint32_t>(m_cells[cell].size());
    m_cells[cell].push_back({index, entry.placement->worldPosition});
    Widen(entry.placement->worldPosition);
}

void KTPlacementBuckets::Widen(const QFVector3& world)
{
    // A point that is not a number fails both tests and leaves the range as it was.
    if (world.z < m_lowZ) m_lowZ = world.z;
    if (world.z > m_highZ) m_highZ = world.z;
}

void KTPlacementBuckets::Unfile(uint32_t index)
{
    const Entry& entry = m_entries[index];
    std::vector<Slot>& cell = m_cells[entry.cell];
    // The last slot fills the gap, so removal costs the same however full the cell is. Taking
    // place 1 out of four moves the slot at place 3 there, and its entry must be told. If the slot
    // is itself the last, the copy changes nothing.
    const Slot last = cell.back();
    cell[entry.place] = last;
    m_entries[last.entry].place = entry.place;
    cell.pop_back();
}

void KTPlacementBuckets::Add(KTPlacementElement& element, uint32_t order)
{
    KTPositionInterface& placement = element.Placement();
    if (placement.tracking.tracker == this) {
        m_entries[placement.tracking.entry].order = order;
        return;
    }
    uint32_t index;
    // Freed indexes are reused and entries are never shifted, because slots and placements refer
    // to them by index.
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<uint32_t>(m_entries.size());
        m_entries.emplace_back();
    }
    m_entries[index].element = &element;
    m_entries[index].placement = &placement;
    m_entries[index].order = order;
    m_entries[index].kind = element.KindWord();
    // File reads the placement through the entry, so the entry has to be filled in first.
    File(index, CellOf(placement.mapPosition.x, placement.mapPosition.y));
    placement.tracking.tracker = this;
    placement.tracking.entry = index;
    ++m_count;
}

void KTPlacementBuckets::Remove(KTPlacementElement& element)
{
    KTPositionInterface& placement = element.Placement();
    if (placement.tracking.tracker != this) return;
    const uint32_t index = placement.tracking.entry;
    // Must come before the entry is cleared, as it needs the cell and place kept there.
    Unfile(index);
    m_entries[index] = Entry{};
    m_free.push_back(index);
    placement.tracking.tracker = nullptr;
    placement.tracking.entry = 0;
    --m_count;
}

void KTPlacementBuckets::SetOrder(KTPlacementElement& element, uint32_t order)
{
    const KTPositionInterface& placement = element.Placement();
    if (placement.tracking.tracker == this) m_entries[placement.tracking.entry].order = order;
}

void KTPlacementBuckets::PlacementMoved(KTPositionInterface& placement)
{
    const uint32_t index = placement.tracking.entry;
    const Entry& entry = m_entries[index];
    const uint32_t cell = CellOf(placement.mapPosition.x, placement.mapPosition.y);
    // Within the same cell only the kept world point is refreshed; the slot stays where it is.
    if (cell == entry.cell) {
        m_cells[cell][entry.place].world = placement.worldPosition;
        Widen(placement.worldPosition);
        return;
    }
    Unfile(index);
    File(index, cell);
}

void KTPlacementBuckets::Collect(const QFGeoBoundingBox2D& box, std::vector<KTPlacementElement*>& out) const
{
    // A scratch list kept between calls to save allocations. It is shared state even though the
    // method is const, so calls on one object must not overlap.
    m_found.clear();
    if (!box.valid) {
        for (uint32_t i = 0; i < m_entries.size(); ++i)
            if (m_entries[i].element) m_found.push_back(i);
    } else {
        // Both ends are included: x from 60 to 130 covers columns 0 to 2 when there are that many.
        const uint32_t c0 = Column(box.min.x), c1 = Column(box.max.x);
        const uint32_t r0 = Row(box.min.y), r1 = Row(box.max.y);
        for (uint32_t r = r0; r <= r1; ++r)
            for (uint32_t c = c0; c <= c1; ++c)
                for (const Slot& slot : m_cells[static_cast<size_t>(r) * m_columns + c])
                    m_found.push_back(slot.entry);
    }
    // Cells yield elements in filing order, so the world's order has to be restored here.
    std::sort(m_found.begin(), m_found.end(),
              [this](uint32_t a, uint32_t b) { return m_entries[a].order < m_entries[b].order; });
    // Results are appended; what the caller already had in the list stays.
    for (uint32_t i : m_found) out.push_back(m_entries[i].element);
}

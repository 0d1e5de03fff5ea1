#pragma once
// The engine's array collection: items in one contiguous block, with the same search memory
// and stale flag as QFList. Nothing in the template reads the stale flag: it tells an owner
// that the items changed since its last search.
//
// Indexes outside the vector are refused with a warning and change nothing; At then hands out
// a value-initialised spare item.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"

template <class T>
class QFVector {
public:
    QFVector() = default;
    QFVector(const QFVector& other) : m_items(other.m_items) {}
    QFVector& operator=(const QFVector& other)
    {
        if (this != &other) {
            Clear();
            m_items = other.m_items;
            m_stale = 1;
        }
        return *this;
    }

    uint32_t Count() const { return static_cast<uint32_t>(m_items.size()); }

    T& At(uint32_t index)
    {
        if (!InRange(index, false, __LINE__)) {
            m_spare = T{};
            return m_spare;
        }
        return m_items[index];
    }
    const T& At(uint32_t index) const
    {
        if (!InRange(index, false, __LINE__)) {
            m_spare = T{};
            return m_spare;
        }
        return m_items[index];
    }
    bool SetAt(uint32_t index, const T& item)
    {
        if (!InRange(index, false, __LINE__)) return false;
        m_items[index] = item;
        return true;
    }

    void Add(const T& item)
    {
        m_items.push_back(item);
        m_stale = 1;
    }
    bool Insert(const T& item, uint32_t index)
    {
        if (!InRange(index, true, __LINE__)) return false;
        m_items.insert(m_items.begin() + index, item);
        m_stale = 1;
        return true;
    }
    bool RemoveAt(uint32_t index)
    {
        if (!InRange(index, false, __LINE__)) return false;
        m_items.erase(m_items.begin() + index);
        m_stale = 1;
        return true;
    }
    void Clear()
    {
        m_items.clear();
        m_stale = 1;
    }

    // Returns the index of the first match (from the front) or the last (from the back), -1 when
    // none. Unlike QFList, a miss leaves the stale flag clear too.
    int32_t Find(const T& item, uint8_t fromFront)
    {
        m_stale = 0;
        m_sought = item;
        m_fromFront = fromFront ? 1 : 0;
        const int32_t n = static_cast<int32_t>(m_items.size());
        int32_t found = -1;
        if (m_fromFront) {
            int32_t i = 0;
            while (i < n && !(m_items[i] == m_sought)) ++i;
            if (i < n) found = i;
        } else {
            int32_t k = n;
            while (k > 0 && !(m_items[k - 1] == m_sought)) --k;
            if (k >= 1) found = k - 1;
        }
        m_foundIndex = found;
        return found;
    }

    // Both accept the vector itself as the source: its items are taken before anything moves.
    void Append(const QFVector& other) { InsertListAt(other, Count()); }
    bool InsertListAt(const QFVector& other, uint32_t index)
    {
        if (!InRange(index, true, __LINE__)) return false;
        const std::vector<T> items = other.m_items;
        m_items.insert(m_items.begin() + index, items.begin(), items.end());
        m_stale = 1;
        return true;
    }

    bool IsStale() const { return m_stale != 0; }
    bool SearchedFromFront() const { return m_fromFront != 0; }
    int32_t FoundIndex() const { return m_foundIndex; }
    const T& SoughtItem() const { return m_sought; }

private:
    // Places to insert at include the end; items to address do not.
    bool InRange(uint32_t index, bool endAllowed, int32_t line) const
    {
        if (index < Count() || (endAllowed && index == Count())) return true;
        ReportError(false, "QFVector", line, "Index %u is out of range (count %u)", index, Count());
        return false;
    }

    std::vector<T> m_items;
    uint8_t m_stale = 1;
    uint8_t m_fromFront = 1;
    int32_t m_foundIndex = -1;
    T m_sought{};
    mutable T m_spare{};
};

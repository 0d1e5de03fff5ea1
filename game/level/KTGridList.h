#pragma once
// The output list of the grid's collectors: object pointers in one contiguous block. Clearing
// keeps the storage, so a caller that keeps its list across queries allocates nothing once the
// list has grown to its working size.

#include <cstdint>
#include <vector>

template <class T>
class KTGridList {
public:
    uint32_t Count() const { return static_cast<uint32_t>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    T* operator[](uint32_t index) const { return m_items[index]; }
    T* At(uint32_t index) const { return index < m_items.size() ? m_items[index] : nullptr; }

    void Append(T* item) { m_items.push_back(item); }
    // Searched from the front, over the entries that were there before too.
    bool Contains(const T* item) const
    {
        for (T* p : m_items) {
            if (p == item) return true;
        }
        return false;
    }
    void AppendUnique(T* item)
    {
        if (!Contains(item)) m_items.push_back(item);
    }
    void RemoveAt(uint32_t index)
    {
        if (index < m_items.size()) m_items.erase(m_items.begin() + index);
    }
    // Keeps the first count entries.
    void Truncate(uint32_t count)
    {
        if (count < m_items.size()) m_items.resize(count);
    }
    void Clear() { m_items.clear(); }
    void Reserve(uint32_t count) { m_items.reserve(count); }

    // Keeps, from index first on, the entries the test accepts, in their order; the entries
    // before first are neither tested nor moved.
    template <class Test>
    void KeepFrom(uint32_t first, Test test)
    {
        size_t w = first;
        for (size_t r = first; r < m_items.size(); ++r) {
            if (test(m_items[r])) m_items[w++] = m_items[r];
        }
        m_items.resize(w);
    }

    typename std::vector<T*>::const_iterator begin() const { return m_items.begin(); }
    typename std::vector<T*>::const_iterator end() const { return m_items.end(); }

private:
    std::vector<T*> m_items;
};

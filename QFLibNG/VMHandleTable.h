#pragma once
// Script values are 4 bytes, so a game object a script holds ("Actor", "Location", "Scroll")
// is a 32-bit id resolved through this table, never an address. Ids are never reused: a
// stale id resolves to nothing rather than to a newer object.

#include <cstdint>
#include <unordered_map>

template <typename T>
class VMHandleTable {
public:
    // 0 is no object.
    uint32_t Add(T* object)
    {
        if (!object) return 0;
        uint32_t id = ++m_last;
        m_objects[id] = object;
        return id;
    }
    T* Get(uint32_t id) const
    {
        auto it = m_objects.find(id);
        return it == m_objects.end() ? nullptr : it->second;
    }
    void Remove(uint32_t id) { m_objects.erase(id); }
    void Clear() { m_objects.clear(); }
    size_t Size() const { return m_objects.size(); }

private:
    std::unordered_map<uint32_t, T*> m_objects;
    uint32_t m_last = 0;
};

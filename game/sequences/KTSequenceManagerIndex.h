#pragma once
// The sequence manager's indexes of its held elements: an open-addressing table in one array,
// so that registering and deleting a sequence allocates nothing per element and a look-up is a
// probe or two. A slot whose value is null is free: the values are elements, never null.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

class KTSequenceElement;

template <class Key>
class KTSequenceManagerIndex {
public:
    // The element of that key, or null.
    KTSequenceElement* Find(Key key) const
    {
        if (m_size == 0) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (!slot.value) return nullptr;
            if (slot.key == key) return slot.value;
        }
    }
    // False (and nothing changed) when the key is there already.
    bool Insert(Key key, KTSequenceElement* value)
    {
        if ((m_size + 1) * 2 > m_slots.size()) Grow();
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (!slot.value) {
                slot = {key, value};
                ++m_size;
                return true;
            }
            if (slot.key == key) return false;
        }
    }
    // Takes the key out when it names that value; false otherwise.
    bool Erase(Key key, const KTSequenceElement* value)
    {
        if (m_size == 0) return false;
        size_t i = Home(key);
        for (;; i = (i + 1) & m_mask) {
            const Slot& slot = m_slots[i];
            if (!slot.value) return false;
            if (slot.key == key) break;
        }
        if (m_slots[i].value != value) return false;
        // The entries after the hole that it cuts off from their home move back into it.
        for (size_t j = (i + 1) & m_mask; m_slots[j].value; j = (j + 1) & m_mask) {
            const size_t home = Home(m_slots[j].key);
            if (((j - home) & m_mask) >= ((j - i) & m_mask)) {
                m_slots[i] = m_slots[j];
                i = j;
            }
        }
        m_slots[i] = Slot{};
        --m_size;
        return true;
    }
    void Clear()
    {
        m_slots.clear();
        m_mask = 0;
        m_size = 0;
    }
    size_t Size() const { return m_size; }

private:
    struct Slot {
        Key key{};
        KTSequenceElement* value = nullptr;
    };
    size_t Home(Key key) const
    {
        uint64_t bits = 0;
        if constexpr (std::is_pointer_v<Key>)
            bits = reinterpret_cast<uintptr_t>(key) >> 4;  // an address: its low bits are alignment
        else
            bits = static_cast<uint32_t>(key);
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
    }
    void Grow()
    {
        std::vector<Slot> old(std::max<size_t>(16, m_slots.size() * 2));
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        m_size = 0;
        for (const Slot& slot : old)
            if (slot.value) Insert(slot.key, slot.value);
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_size = 0;
};

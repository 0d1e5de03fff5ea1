#pragma once
// The sequence manager's indexes of its held elements: an open-addressing table in one array,
// so that registering and deleting a sequence allocates nothing per element and a look-up is a
// probe or two. A slot whose value is null is free: the values are elements, never null; one
// whose value is the mark Gone() held an entry taken out, and a probe goes on past it.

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
            if (slot.key == key && slot.value != Gone()) return slot.value;
        }
    }
    // False (and nothing changed) when the key is there already.
    bool Insert(Key key, KTSequenceElement* value)
    {
        if ((m_size + m_gone + 1) * 2 > m_slots.size()) Rehash();
        Slot* reuse = nullptr;
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (slot.value == Gone()) {
                if (!reuse) reuse = &slot;
                continue;
            }
            if (!slot.value) {
                if (reuse)
                    --m_gone;
                else
                    reuse = &slot;
                *reuse = {key, value};
                ++m_size;
                return true;
            }
            if (slot.key == key) return false;
        }
    }
    // Takes the key out when it names that value; false otherwise. The slot is marked, not
    // emptied: a deletion of a sequence takes its elements out by the thousand, and marking
    // moves no other entry; the marks go with the next rehash.
    bool Erase(Key key, const KTSequenceElement* value)
    {
        if (m_size == 0) return false;
        for (size_t i = Home(key);; i = (i + 1) & m_mask) {
            Slot& slot = m_slots[i];
            if (!slot.value) return false;
            if (slot.key != key || slot.value == Gone()) continue;
            if (slot.value != value) return false;
            slot.value = Gone();
            --m_size;
            ++m_gone;
            return true;
        }
    }
    void Clear()
    {
        m_slots.clear();
        m_mask = 0;
        m_size = 0;
        m_gone = 0;
    }
    size_t Size() const { return m_size; }

private:
    struct Slot {
        Key key{};
        KTSequenceElement* value = nullptr;
    };
    // The mark of a slot whose entry was taken out: never an element's address.
    static KTSequenceElement* Gone() { return reinterpret_cast<KTSequenceElement*>(uintptr_t{1}); }
    size_t Home(Key key) const
    {
        uint64_t bits = 0;
        if constexpr (std::is_pointer_v<Key>)
            bits = reinterpret_cast<uintptr_t>(key) >> 4;  // an address: its low bits are alignment
        else
            bits = static_cast<uint32_t>(key);
        return static_cast<size_t>((bits * 0x9E3779B97F4A7C15ull) >> 32) & m_mask;
    }
    // Builds the table anew without the marks, twice as large unless the marks took most of it.
    void Rehash()
    {
        size_t size = std::max<size_t>(16, m_slots.size());
        if ((m_size + 1) * 4 > size) size *= 2;
        std::vector<Slot> old(size);
        old.swap(m_slots);
        m_mask = m_slots.size() - 1;
        m_size = 0;
        m_gone = 0;
        for (const Slot& slot : old)
            if (slot.value && slot.value != Gone()) Insert(slot.key, slot.value);
    }

    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    size_t m_size = 0;
    size_t m_gone = 0;  // the marked slots
};

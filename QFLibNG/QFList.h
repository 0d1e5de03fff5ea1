#pragma once
// The engine's general list: a doubly linked list mostly addressed by index. A remembered
// cursor (the node last reached and its index) makes a loop over 0, 1, 2, ... cost one step per
// access; the list also remembers its last search. Every reading operation moves the cursor,
// so even a read needs exclusive access.
//
// Indexes outside the list are refused with a warning instead of being walked: the list then
// stays as it was, and At hands out a value-initialised spare item.

#include <cstdint>

#include "QFLibNG/QFErrorReporter.h"

template <class T>
class QFList {
public:
    QFList() { m_sentinel.next = m_sentinel.prev = &m_sentinel; }
    QFList(const QFList& other) : QFList() { AppendAll(other); }
    QFList& operator=(const QFList& other)
    {
        if (this != &other) {
            Clear();
            AppendAll(other);
        }
        return *this;
    }
    ~QFList() { Clear(); }

    uint32_t Count() const { return m_count; }

    // Walks to the node at the index from the first node, the cursor or the end, whichever is
    // nearest by the integer bounds below.
    bool SeekTo(int32_t index)
    {
        if (!InRange(index, m_count, __LINE__)) return false;
        const int32_t n = static_cast<int32_t>(m_count);
        const int32_t c = m_cursorIndex;
        if (m_stale) {
            if (index <= (n + 1) / 2)
                Forward(m_sentinel.next, index);
            else
                Back(&m_sentinel, n - index);
        } else if (index < c) {
            if (index < (c + 1) / 2)
                Forward(m_sentinel.next, index);
            else
                Back(m_cursor, c - index);
        } else if (index > c) {
            if (index < (c + n) / 2)
                Forward(m_cursor, index - c);
            else
                Back(&m_sentinel, n - index);
        }
        m_cursorIndex = index;
        m_stale = 0;
        return true;
    }

    T& At(int32_t index)
    {
        if (!SeekTo(index)) {
            m_spare = T{};
            return m_spare;
        }
        return m_cursor->item;
    }

    // Returns the index of the first match (from the front) or the last (from the back), -1 when
    // none; a miss leaves the cursor stale.
    int32_t Find(const T& item, uint8_t fromFront)
    {
        m_sought = item;
        m_fromFront = fromFront ? 1 : 0;
        const int32_t n = static_cast<int32_t>(m_count);
        int32_t found = -1;
        if (m_fromFront) {
            Node* node = m_sentinel.next;
            int32_t i = 0;
            while (i < n && !(node->item == m_sought)) {
                ++i;
                node = node->next;
            }
            if (i < n) {
                found = i;
                m_cursor = node;
            }
        } else {
            Node* node = m_sentinel.prev;
            int32_t k = n;
            while (k > 0 && !(node->item == m_sought)) {
                --k;
                node = node->prev;
            }
            if (k >= 1) {
                found = k - 1;
                m_cursor = node;
            }
        }
        m_foundIndex = found;
        if (found < 0) {
            m_stale = 1;
        } else {
            m_stale = 0;
            m_cursorIndex = found;
        }
        return found;
    }

    void Append(const T& item) { LinkBefore(&m_sentinel, item); }
    void PushFront(const T& item) { LinkBefore(m_sentinel.next, item); }
    bool InsertAt(const T& item, int32_t index)
    {
        if (index == static_cast<int32_t>(m_count)) {
            Append(item);
            return true;
        }
        if (!SeekTo(index)) return false;
        LinkBefore(m_cursor, item);
        return true;
    }
    void AddUnique(const T& item)
    {
        if (Find(item, 1) == -1) Append(item);
    }
    bool RemoveAt(int32_t index)
    {
        if (!SeekTo(index)) return false;
        Node* node = m_cursor;
        node->prev->next = node->next;
        node->next->prev = node->prev;
        delete node;
        --m_count;
        m_stale = 1;
        return true;
    }
    void Clear()
    {
        Node* node = m_sentinel.next;
        while (node != &m_sentinel) {
            Node* next = node->next;
            delete node;
            node = next;
        }
        m_sentinel.next = m_sentinel.prev = &m_sentinel;
        m_count = 0;
        m_stale = 1;
    }
    // Exchanges the items, not the nodes; the cursor ends on the first index.
    bool Swap(int32_t first, int32_t second)
    {
        if (!InRange(first, m_count, __LINE__) || !InRange(second, m_count, __LINE__)) return false;
        SeekTo(first);
        Node* firstNode = m_cursor;
        SeekTo(second);
        T saved = m_cursor->item;
        m_cursor->item = firstNode->item;
        SeekTo(first);
        m_cursor->item = saved;
        return true;
    }

    bool IsStale() const { return m_stale != 0; }
    int32_t CursorIndex() const { return m_cursorIndex; }
    bool SearchedFromFront() const { return m_fromFront != 0; }
    int32_t FoundIndex() const { return m_foundIndex; }
    const T& SoughtItem() const { return m_sought; }
    // Nodes stepped over by every walk so far: the cost that the cursor is there to keep low.
    uint64_t StepsWalked() const { return m_steps; }

private:
    struct Node {
        Node* next = nullptr;
        Node* prev = nullptr;
        T item{};
    };

    static bool InRange(int32_t index, uint32_t count, int32_t line)
    {
        if (index >= 0 && static_cast<uint32_t>(index) < count) return true;
        ReportError(false, "QFList", line, "Index %d is out of range (count %u)", index, count);
        return false;
    }
    void Forward(Node* from, int32_t steps)
    {
        for (int32_t i = 0; i < steps; ++i) from = from->next;
        m_cursor = from;
        m_steps += static_cast<uint64_t>(steps);
    }
    void Back(Node* from, int32_t steps)
    {
        for (int32_t i = 0; i < steps; ++i) from = from->prev;
        m_cursor = from;
        m_steps += static_cast<uint64_t>(steps);
    }
    void LinkBefore(Node* at, const T& item)
    {
        Node* node = new Node{at, at->prev, item};
        at->prev->next = node;
        at->prev = node;
        ++m_count;
        m_stale = 1;
    }
    void AppendAll(const QFList& other)
    {
        for (const Node* node = other.m_sentinel.next; node != &other.m_sentinel; node = node->next)
            Append(node->item);
    }

    Node m_sentinel;
    uint32_t m_count = 0;
    Node* m_cursor = nullptr;
    uint8_t m_stale = 1;
    int32_t m_cursorIndex = 0;
    uint8_t m_fromFront = 1;
    int32_t m_foundIndex = -1;
    T m_sought{};
    T m_spare{};
    uint64_t m_steps = 0;
};

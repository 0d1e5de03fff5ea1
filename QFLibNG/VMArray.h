#pragma once
// A byte block of script storage (globals, members, locals, temporaries, parameters).

#include <cstdint>
#include <cstring>
#include <vector>

class VMArray {
public:
    // n below 1 empties the block; otherwise it becomes n zero bytes, keeping the first
    // min(old, n) bytes when keep is set.
    void Resize(int32_t n, bool keep)
    {
        if (n < 1) {
            m_bytes.clear();
            return;
        }
        if (keep) {
            m_bytes.resize(static_cast<size_t>(n), 0);
        } else {
            m_bytes.assign(static_cast<size_t>(n), 0);
        }
    }
    uint8_t* At(int32_t offset) { return m_bytes.data() + offset; }
    const uint8_t* At(int32_t offset) const { return m_bytes.data() + offset; }
    void CopyIn(int32_t offset, const void* source, int32_t n)
    {
        std::memcpy(At(offset), source, static_cast<size_t>(n));
    }
    void Append(const void* source, int32_t n)
    {
        const auto* p = static_cast<const uint8_t*>(source);
        m_bytes.insert(m_bytes.end(), p, p + n);
    }
    void Clear() { m_bytes.clear(); }
    void Swap(VMArray& other) { m_bytes.swap(other.m_bytes); }

    uint8_t* Data() { return m_bytes.data(); }
    int32_t Size() const { return static_cast<int32_t>(m_bytes.size()); }

private:
    std::vector<uint8_t> m_bytes;
};

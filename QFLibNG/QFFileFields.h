#pragma once
// Fixed-width little-endian fields through QFFile, one call per field. Each read first checks
// that the field fits in what is left of the file, so a short file fails cleanly.

#include <cstdint>
#include <type_traits>

#include "QFLibNG/QFFile.h"

namespace qffields {

inline uint32_t Remaining(const QFFile& file)
{
    return file.Position() < file.Size() ? file.Size() - file.Position() : 0;
}

template <class T>
bool Read(QFFile& file, T& value)
{
    static_assert(std::is_integral_v<T> && sizeof(T) <= 8);
    if (Remaining(file) < sizeof(T)) return false;
    uint8_t bytes[sizeof(T)];
    if (file.ReadWrite(bytes, sizeof(T)) != 0) return false;
    std::make_unsigned_t<T> v = 0;
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<std::make_unsigned_t<T>>(bytes[i]) << (8 * i);
    value = static_cast<T>(v);
    return true;
}

template <class T>
bool Write(QFFile& file, T value)
{
    static_assert(std::is_integral_v<T> && sizeof(T) <= 8);
    uint8_t bytes[sizeof(T)];
    auto v = static_cast<std::make_unsigned_t<T>>(value);
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<uint8_t>(v >> (8 * i));
    return file.ReadWrite(bytes, sizeof(T)) == 0;
}

// Reads count bytes only when they are all there.
inline bool ReadBytes(QFFile& file, void* data, uint32_t count)
{
    if (Remaining(file) < count) return false;
    return count == 0 || file.ReadWrite(data, count) == 0;
}

inline bool Skip(QFFile& file, uint32_t count)
{
    if (Remaining(file) < count) return false;
    return count == 0 || file.Seek(static_cast<int32_t>(count), 1) == 0;
}

}  // namespace qffields

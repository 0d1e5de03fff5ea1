// The row walk of the packed stream writers, shared by every instruction set's file: each
// includes it inside its own unnamed namespace after defining Load16, FillRow (a row of the
// fill), WriteRow (a row of its run between the fill) and the rules Copy, NoShadow, Silhouette,
// Shadow and Then555 for its lanes. It includes nothing itself.

inline uint16_t* AdvanceRow(uint16_t* p, int64_t bytes)
{
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(p) + bytes);
}

// Each row: its run through WriteRow (the fill on both sides of it), or the fill alone.
template <class Rule>
bool Unpack(const void* data, size_t bytes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
            uint16_t fill, const Rule& rule)
{
    const uint8_t* stream = static_cast<const uint8_t*>(data);
    const uint8_t* end = stream + (bytes & ~size_t{1});
    bool intact = true;
    for (uint32_t y = 0; y < height; ++y) {
        bool written = false;
        if (intact && end - stream >= 4) {
            const uint16_t first = Load16(stream), last = Load16(stream + 2);
            if (first == 0xFFFF && last == 0xFFFF) {
                stream += 4;
            } else if (first <= last && last < width &&
                       size_t(end - stream - 4) / 2 >= size_t(last - first) + 1) {
                const size_t count = size_t(last - first) + 1;
                WriteRow(stream + 4, target, width, first, count, fill, rule);
                stream += 4 + 2 * count;
                written = true;
            } else {
                intact = false;
            }
        } else {
            intact = false;
        }
        if (!written) FillRow(target, width, fill);
        target = AdvanceRow(target, 2 * int64_t{width} + skip);
    }
    return intact;
}

inline uint16_t Convert555(uint16_t v, uint16_t leave)
{
    return v == leave ? v : static_cast<uint16_t>(((v & 0xFFC0) >> 1) | (v & 0x1F));
}

bool UnpackWith(QFStreamRule rule, const QFStreamRuleValues& v, const void* stream, size_t bytes,
                uint16_t* target, int32_t skip, uint16_t width, uint16_t height)
{
    switch (rule) {
        case QFStreamRule::Copy:
            return Unpack(stream, bytes, target, skip, width, height, v.fill, Copy{});
        case QFStreamRule::NoShadow:
            return Unpack(stream, bytes, target, skip, width, height, v.fill, NoShadow{v.x});
        case QFStreamRule::Silhouette:
            return Unpack(stream, bytes, target, skip, width, height, v.fill, Silhouette{v.x, v.fill, v.c});
        case QFStreamRule::Shadow:
            return Unpack(stream, bytes, target, skip, width, height, v.fill, Shadow{v.s});
        case QFStreamRule::CopyTo555:
            return Unpack(stream, bytes, target, skip, width, height, Convert555(v.fill, v.s),
                          Then555<Copy>{Copy{}, v.s});
        case QFStreamRule::ShadowTo555:
            return Unpack(stream, bytes, target, skip, width, height, Convert555(v.fill, v.s),
                          Then555<Shadow>{Shadow{v.s}, v.s});
    }
    return false;
}

// The row walk of the packed stream writers, shared by every instruction set's file: each
// includes it inside its own unnamed namespace after defining Load16, the rules Copy, NoShadow,
// Silhouette, Shadow and Then555 for its lanes, and declaring
//   template <class Rule> bool Unpack(stream, bytes, target, skip, width, height, fill, rule),
// which it defines afterwards by calling Walk with row writers of its own. It includes nothing
// itself.

inline uint16_t* AdvanceRow(uint16_t* p, int64_t bytes)
{
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(p) + bytes);
}

// Each row through the row writer: rows.Run(run, row, first, last) for a run between the fill,
// rows.Fill(row) for an empty row. The first row that breaks the format or runs past the data
// ends the stream: it and every row after it are filled, and the walk answers false.
template <class Rows>
bool Walk(const void* data, size_t bytes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
          const Rows& rows)
{
    const uint8_t* stream = static_cast<const uint8_t*>(data);
    const uint8_t* end = stream + (bytes & ~size_t{1});
    const int64_t step = 2 * int64_t{width} + skip;
    uint32_t y = 0;
    for (; y < height; ++y, target = AdvanceRow(target, step)) {
        if (end - stream < 4) break;
        const uint32_t first = Load16(stream), last = Load16(stream + 2);
        // The run's bytes with its header; an empty row (0xFFFF, 0xFFFF) is never last < width.
        const size_t used = 4 + 2 * (size_t(last) - first + 1);
        if (first <= last && last < width && used <= size_t(end - stream)) {
            rows.Run(stream + 4, target, first, last);
            stream += used;
        } else if (first == 0xFFFF && last == 0xFFFF) {
            rows.Fill(target);
            stream += 4;
        } else {
            break;
        }
    }
    const bool intact = y == height;
    for (; y < height; ++y, target = AdvanceRow(target, step)) rows.Fill(target);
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

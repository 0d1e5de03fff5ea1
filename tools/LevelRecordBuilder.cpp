/*
 * Appends level geometry records to one growing byte string. The methods write through the shared
 * m_out and return the builder, so calls chain and the order of calls is the order of the bytes.
 * Nothing marks where a record starts or ends, so a caller must write records in the order their
 * reader expects.
 */
#include "tools/LevelRecordBuilder.h"

#include <cstring>

namespace fixtures {

LevelRecordBuilder& LevelRecordBuilder::U16(uint16_t v)
{
    m_out.U16(v);
    return *this;
}

LevelRecordBuilder& LevelRecordBuilder::U32(uint32_t v)
{
    m_out.U32(v);
    return *this;
}

LevelRecordBuilder& LevelRecordBuilder::Bytes(const std::string& bytes)
{
    m_out.Bytes(bytes);
    return *this;
}

LevelRecordBuilder& LevelRecordBuilder::F32(float v)
{
    uint32_t bits;
    // Copies the float's bit pattern; a plain conversion would write its rounded value instead.
    // 1.0f goes out as 0x3F800000.
    std::memcpy(&bits, &v, sizeof bits);
    return U32(bits);
}

LevelRecordBuilder& LevelRecordBuilder::Outline(const std::vector<std::pair<int16_t, int16_t>>& points)
{
    // The count keeps 16 bits while the loop writes every point, so an outline may hold at most
    // 65535 points.
    U16(static_cast<uint16_t>(points.size()));
    for (const auto& [x, y] : points) U16(static_cast<uint16_t>(x)).U16(static_cast<uint16_t>(y));
    return *this;
}

LevelRecordBuilder& LevelRecordBuilder::Segment(int16_t x1, int16_t y1, int16_t x2, int16_t y2)
{
    return U16(static_cast<uint16_t>(x1))
        .U16(static_cast<uint16_t>(y1))
        .U16(static_cast<uint16_t>(x2))
        .U16(static_cast<uint16_t>(y2));
}

LevelRecordBuilder& LevelRecordBuilder::Bond(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t areaA,
                                             uint16_t areaB)
{
    return Segment(x1, y1, x2, y2).U16(areaA).U16(areaB);
}

LevelRecordBuilder& LevelRecordBuilder::MapPoint(int16_t x, int16_t y)
{
    return U16(static_cast<uint16_t>(x)).U16(static_cast<uint16_t>(y));
}

LevelRecordBuilder& LevelRecordBuilder::MapPointRef(int16_t x, int16_t y, uint16_t sector, uint16_t layer)
{
    return MapPoint(x, y).U16(sector).U16(layer);
}

// The fields follow without padding: 8 bytes of position, 1 for reflex, 32 for the eight floats, 4
// for the id and 3 flags make 48.
LevelRecordBuilder& LevelRecordBuilder::RepulsivePoint(const RepulsivePointRecord& r)
{
    F32(r.x).F32(r.y);
    m_out.U8(r.reflex);
    F32(r.ax).F32(r.ay).F32(r.bx).F32(r.by);
    F32(r.outer).F32(r.slope).F32(r.offset).F32(r.inner);
    U32(r.id);
    m_out.U8(r.pcs).U8(r.soldiers).U8(r.civilians);
    return *this;
}

}  // namespace fixtures

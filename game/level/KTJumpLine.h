#pragma once
// One jumpable edge of a jump zone. Lines come in pairs, one in each of two zones, joined by a
// jump gate; the line's area is where a jump from it lands.

#include <cstdint>

#include "QFLibNG/QFVector.h"
#include "game/level/KTGridLine.h"

class KTJumpGate;
class KTJumpZone;
class QFFile;

class KTJumpLine : public KTGridLine {
public:
    static constexpr uint32_t Kind = KTLineKind::Jump;  // 1024
    // The record: six i16 fields and the u16 zone index.
    static constexpr uint32_t RecordBytes = 7 * 2;

    KTJumpLine* partner = nullptr;
    KTJumpGate* gate = nullptr;  // owned by the grid's gate table
    KTJumpZone* zone = nullptr;  // owned by the grid's sector table
    uint16_t landingFloor = 0;
    float startHeight = 0.0f;
    float endHeight = 0.0f;
    uint8_t pairValue = 0;
    uint8_t usable = 0;

    KTJumpLine() { kind = Kind; }
    ~KTJumpLine() override = default;

    // The line record: both ends with their heights, then the index of the line's zone among
    // the zones of the same chunk; the line joins that zone. Answers the bytes read, 0 when the
    // record is short or names no zone of the list (reported).
    uint32_t Load(QFFile& file, const QFVector<KTJumpZone*>& zones);
    QFGeoPoint2D Midpoint() const;
};

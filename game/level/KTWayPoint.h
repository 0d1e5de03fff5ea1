#pragma once
// One point of a way of the network of ways: a place, and either command data for the
// travellers or the name of a script class bound to the point while scripts are on.

#include <cstdint>
#include <string>
#include <vector>

#include "game/level/KTMapPosition.h"
#include "game/level/KTScriptable.h"

class KTWayPoint : public KTMapPosition, public KTScriptable {
public:
    static constexpr uint32_t HeadBytes = 11;

    uint8_t hasScript = 0;
    uint16_t dataLength = 0;
    std::vector<uint8_t> commandData;
    std::string scriptName;

    KTWayPoint() = default;
    ~KTWayPoint() override = default;

    // The way-point record: x, y (signed 16-bit), sector index, layer, the script flag, the data
    // length and the data. Answers the bytes read, 0 when the record is short (reported). With
    // scripts on, a script name binds its class and runs its "Initialize"; a class the program
    // lacks is fatal.
    uint32_t Load(QFFile& file);
    // The class signature, then the bound script's state; the place comes from the level.
    bool Serialize(QFFile& file) override;
};

#pragma once
// One point of a way of the network of ways: a place, and either command data for the
// travellers or the name of a script class bound to the point.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/level/KTMapPosition.h"

class KTWayPoint : public KTMapPosition {
public:
    static constexpr uint32_t HeadBytes = 11;

    uint8_t hasScript = 0;
    uint16_t dataLength = 0;
    std::vector<uint8_t> commandData;
    std::string scriptName;

    // The scripts' part, installed by the scripting layer: binding a point to its class (false
    // when the class does not exist) and saving or restoring the bound script's state. Without
    // a binder scripts are off: a script name is kept and not bound.
    using Binder = std::function<bool(KTWayPoint&, const std::string&)>;
    using StateSaver = std::function<bool(KTWayPoint&, QFFile&)>;
    static Binder binder;
    static StateSaver stateSaver;

    KTWayPoint() = default;
    virtual ~KTWayPoint() = default;

    // The way-point record: x, y (signed 16-bit), sector index, layer, the script flag, the data
    // length and the data. Answers the bytes read, 0 when the record is short (reported).
    uint32_t Load(QFFile& file);
    // The class signature, then the bound script's state; the place comes from the level.
    bool Serialize(QFFile& file) override;
};

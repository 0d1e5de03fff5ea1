#pragma once
// A soldier or a character the player can recruit: a character profile with its menu text.

#include <cstdint>

#include "game/data/KTCharacterProfile.h"

class KTSoldierProfile : public KTCharacterProfile {
public:
    // The first 33 data rows of soldiers.csv have menu texts 233, 235, ... 297 as display names
    // and 234, 236, ... 298 as display text ids.
    static constexpr int32_t kNamedRows = 33;
    static constexpr int32_t DisplayNameText(int32_t row) { return 2 * row + 231; }
    static constexpr int32_t DisplayTextId(int32_t row) { return 2 * row + 232; }

    int32_t displayTextId = -1;  // -1: the row has none
    uint32_t secondId = 0;
};

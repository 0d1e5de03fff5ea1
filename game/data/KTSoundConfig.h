#pragma once
// The player's sound settings, kept in each player profile: five levels of 0 to 9 and the two
// switches of the sound set-up. The sound system reads the current player's copy.

#include <cstdint>

class QFFile;

struct KTSoundConfig {
    uint16_t musicLevel = 9;
    uint16_t dialogueLevel = 9;
    uint16_t effectsLevel = 9;
    uint16_t speechLevel = 9;
    uint16_t fifthLevel = 5;  // kept and saved; nothing reads it
    uint8_t threeD = 0;
    uint8_t lowQuality = 0;

    // The class signature, the two switches, then the levels dialogue, speech, effects, music
    // and the fifth. False with a warning on a failed field.
    bool Serialize(QFFile& file);
};

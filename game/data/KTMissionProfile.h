#pragma once
// One mission of the campaign: its id, its two level files, texts and numbers, the missions
// played before it, its place on the campaign map and four colours.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The places of the campaign map; End means none.
enum class KTMissionLocation : int32_t {
    GrandHotel = 0,
    Factory = 1,
    Port = 2,
    Brothel = 3,
    TrainStation = 4,
    Appartment = 5,
    Motel = 6,
    Restaurant = 7,
    End = 8,
};

class KTMissionProfile {
public:
    // Every colour starts as red 225, green 240, blue 255 packed for the current screen.
    KTMissionProfile();

    // Two characters in the low 16 bits, the first in the lowest byte.
    static constexpr uint32_t MakeId(char first, char second)
    {
        return uint32_t(uint8_t(first)) | uint32_t(uint8_t(second)) << 8;
    }
    bool IsPoliceMission() const { return (id & 0xFF) == 'P'; }
    bool IsNumberedMission() const
    {
        const uint32_t second = (id >> 8) & 0xFF;
        return second >= '0' && second <= '9';
    }
    // Colour 14 or 15 on side 1, 16 or 17 on side 0, the second of each pair when the flag is set.
    uint16_t ColourFor(int32_t side, bool flag) const
    {
        return colours[(side == 1 ? 0 : 2) + (flag ? 1 : 0)];
    }

    uint32_t id = 0;
    std::string protoLevelName;   // Data\Levels\<name>.lwp
    std::string missionFileName;  // Data\Levels\<name>.lwm
    std::string text3;
    // The level picture stacks the floors as bands of this height with this gap between them.
    int32_t bandHeight = 0;
    int32_t bandGap = 0;
    std::string text6, text7, text8;
    float ambientLight = 0.0f;  // the level's base light is (this + 10) x 0.05
    std::vector<uint32_t> prerequisites;
    KTMissionLocation location = KTMissionLocation::End;
    int32_t newspaperPicture = 0;       // a state of the newspaper page's picture
    std::array<uint16_t, 4> colours{};  // columns 14 to 17
    int32_t number13 = 0;
};

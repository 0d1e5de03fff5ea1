#pragma once
// What the game data reads of the localized mission resources that the menu pages load: the
// current mission's description, with its number of short briefings and the text table that
// holds their lines.

#include <cstdint>

class KTMissionResources {
public:
    struct Description {
        int32_t briefingCount = 0;
        uint32_t textTable = 0;
    };

    virtual ~KTMissionResources() = default;

    // False when there is no current mission resource.
    virtual bool GetCurrentMission(Description& description) = 0;

    // Null while the menus' localized resources are not there: then there is no current
    // mission resource.
    static KTMissionResources* Get();
    static void Set(KTMissionResources* resources);
};

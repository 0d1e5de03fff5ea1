#pragma once
// One place of the campaign map: its owners on each side, the characters that can be recruited
// there and what it offers once won.

#include <cstdint>
#include <vector>

#include "game/data/KTMissionProfile.h"

enum class KTMapOwner : int32_t {
    Vantorre = 0,
    Police = 1,
    Hallick = 2,
    End = 3,  // none
};

enum class KTMapResource : int32_t {
    SpeakEasy = 0,
    Weaponry = 1,
    Newspaper = 2,
    Tribunal = 3,
    PoliceHQ = 4,
    MafiaHQ = 5,
    SportsClub = 6,
    End = 7,  // none
};

class KTMapEntry {
public:
    KTMissionLocation location = KTMissionLocation::End;
    KTMapOwner ownerSide0 = KTMapOwner::End;
    KTMapOwner ownerSide1 = KTMapOwner::End;
    std::vector<uint32_t> characters;  // soldier profile ids offered here
    std::vector<KTMapResource> resources;
};

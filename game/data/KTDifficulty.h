#pragma once
// The current player's difficulty: 0 easy, 1 normal, 2 hard. It scales the campaign's
// reputation changes and the skill levels of new character records. The player profiles
// answer it; until they give a source, a new profile's 1 holds.

#include <cstdint>
#include <functional>

class KTDifficulty {
public:
    static constexpr int32_t kEasy = 0;
    static constexpr int32_t kNormal = 1;
    static constexpr int32_t kHard = 2;

    static int32_t GetCurrent();
    // An empty source puts the default back.
    static void SetSource(std::function<int32_t()> source);
};

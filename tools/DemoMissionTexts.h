#pragma once
// The demo tree's localized mission resources and the pictures of its loading screen:
// "Data\Text\1033\LWLevel<id>.lwd" for each demo mission, "Data\Sounds\Exclamations\actor<id>.dat"
// for each demo character profile, the texts they name (added to "Data\Text\Level.res" by the
// demo resources) and "Data\Interface\Loading.pak".

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "QFLibNG/QFMissionRecord.h"
#include "tools/PictureFiles.h"
#include "tools/WavFiles.h"

namespace demo {

// One demo mission's texts: its text table (title, short text, briefing), its result texts
// (debriefing title, newspaper headline), its failed mission's result text, its popup texts
// and its short briefings.
struct DemoMissionTexts {
    const char* id;
    std::vector<std::u16string> texts;
    std::vector<std::u16string> results;
    std::u16string failure;
    std::vector<std::u16string> popups;
    std::vector<std::u16string> briefings;
};
const std::vector<DemoMissionTexts>& DemoMissions();

// "Data/Sounds/<id><suffix>" for each demo mission, its samples (22050 Hz, mono, 16 bits) made by
// phrase from the mission's index; false, naming the file, when one cannot be written.
bool WriteMissionSounds(const std::filesystem::path& root, const std::string& suffix,
                        const std::function<std::vector<int16_t>(size_t, const fixtures::WavFormat&)>& phrase,
                        std::string& error);

// The TEXT resources of the demo mission at that index: first id of its five tables (texts,
// results, failure, popups, briefings, in that order).
inline constexpr uint32_t kDemoMissionTextBase = 6000;
inline constexpr uint32_t MissionTextResource(size_t index, uint32_t table)
{
    return kDemoMissionTextBase + 10 * uint32_t(index) + table;
}
// The description of the demo mission at that index, with the resource ids above.
QFMissionRecord DemoMissionRecord(size_t index);

// The loading screen's pictures, 800 x 600: the harbour town at dusk, the same town by night,
// and the order in which night falls (the lit windows first, then the sky from the moon out).
fixtures::Picture565 LoadingDuskPicture();
fixtures::Picture565 LoadingNightPicture();
fixtures::Picture565 LoadingOrderPicture();

bool WriteDemoMissionTexts(const std::filesystem::path& root, std::string& error);

}  // namespace demo

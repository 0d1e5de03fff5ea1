#pragma once
// The demo tree's dialogue and popups: the sixteen speakers' portraits (five mouths each, from
// shut to wide open), the demo mission's dialogue of three sentences with a short voice per
// sentence in "Data\Text", and the words of the dialogue's and popups' buttons.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "QFLibNG/QFMissionRecord.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace demo {

// The dialogue's texts and voices: TEXT and WAVE resources of "Data\Text\Level.res".
inline constexpr uint32_t kDemoDialogueTexts = 6500;
inline constexpr uint32_t kDemoDialogueVoices = 6501;

struct DemoSentence {
    const char16_t* text;
    const char* voice;  // a file of "Data\Text"
    uint32_t speaker;
    double pitch;  // the voice's tone
    uint32_t syllables;
};
const std::vector<DemoSentence>& DemoDialogueSentences();

// The dialogue records of the demo mission at that index: the first mission has the dialogue,
// the others none.
std::vector<QFMissionItem> DemoDialogueRecords(size_t missionIndex);

// A speaker's portrait with its mouth in that state (0 shut to 4 wide open).
fixtures::Picture565 SpeakerPortrait(uint32_t speaker, int32_t mouth);

// The portraits into the interface's resource file.
void AddDialoguePictures(fixtures::ResFileBuilder& interface);
// The dialogue's texts and voice names into the level's resource file.
void AddDialogueResources(fixtures::ResFileBuilder& level);
// The buttons' words into the menu texts, which grow to hold them.
void AddDialogueMenuTexts(std::vector<std::u16string>& menu);
// The voices, into "Data/Text" below the root.
bool WriteDemoDialogueVoices(const std::filesystem::path& root, std::string& error);

}  // namespace demo

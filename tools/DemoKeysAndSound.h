#pragma once
// The demo tree's pictures and words of the key configuration and sound options pages: the
// sound slider's step in its seven looks, and the pages' button, choice and label texts.

#include <string>
#include <vector>

#include "tools/ResFileBuilder.h"

namespace demo {

// The slider step's pictures, into the interface's resource file.
void AddSoundStepPictures(fixtures::ResFileBuilder& interface);
// The pages' texts into the menu texts, which grow to hold them.
void AddKeysAndSoundTexts(std::vector<std::u16string>& menu);

}  // namespace demo

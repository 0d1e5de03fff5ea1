#pragma once
// The demo tree's resource files and start picture: "Data\Interface\Default.res",
// "Data\Text\Level.res", "Data\Sounds\Exclamations\actors.res" and "Data\Interface\Start.sxt";
// the bitmap font "Data\Interface\Fonts\Demo.fnt", the system font "DemoText.fnt" beside it and
// the font table "manager.cfg" naming the game's fonts over the two.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace demo {

// Ids of the demo resources.
enum DemoResource : uint32_t {
    kDemoBlinkMarker = 6,  // the markers' frames: 9, 6 and 21 states
    kDemoGroundMark = 68,
    kDemoWorldMarker = 177,
    kDemoPointerCursor = 17,  // the cursor the entry selects after start-up
    kDemoArrowCursor = 100,
    kDemoButton = 202,     // 200 is the character card's second face
    kDemoLogo = 7300,      // the first mission's picture, the others after it (300 is the diary's markers)
    kDemoBoxButton = 167,  // the message box's buttons: disabled, normal, lit, pressed
    kDemoBoxPanel = 252,   // the message box's framed panel
    kDemoExclamationSounds = 5000,
    kDemoExclamationTexts = 5001,
};

inline constexpr const char* kDemoBitmapFont = "Data/Interface/Fonts/Demo.fnt";
inline constexpr const char* kDemoSystemFont = "Data/Interface/Fonts/DemoText.fnt";
// The subtitles' shadow: the same faces in black.
inline constexpr const char* kDemoShadowFont = "Data/Interface/Fonts/DemoBlack.fnt";
inline constexpr const char* kDemoShadowSystemFont = "Data/Interface/Fonts/DemoTextBlack.fnt";
// The disabled menu buttons' faces, in grey.
inline constexpr const char* kDemoGreyFont = "Data/Interface/Fonts/DemoGrey.fnt";
inline constexpr const char* kDemoGreySystemFont = "Data/Interface/Fonts/DemoTextGrey.fnt";
inline constexpr const char* kDemoFontTable = "Data/Interface/Fonts/manager.cfg";
// The menu texts the demo holds: 0 to 497.
inline constexpr size_t kDemoMenuTexts = 498;
// The names the font table gives, each a bitmap font in mode 0.
inline constexpr const char* kDemoFontNames[] = {"Default",
                                                 "MenuText",
                                                 "Tooltips",
                                                 "SubTitle",
                                                 "SubtitleBlack",
                                                 "Titbits",
                                                 "Version",
                                                 "MenuButtonEnabled",
                                                 "MenuButtonDisabled",
                                                 "MenuOptionsEnabled",
                                                 "MenuOptionsDisabled",
                                                 "FloorTitle",
                                                 "FloorTitleBlack",
                                                 "PortraitName",
                                                 "Loading",
                                                 "Ammunition",
                                                 "AmmunitionBlack",
                                                 "Newspaper",
                                                 "MissionTitle",
                                                 "PopupScroll",
                                                 "ListDefault",
                                                 "ListFocused",
                                                 "ListSelected",
                                                 "EditField",
                                                 "Attributs",
                                                 "AttributDisabled",
                                                 "Dialogue",
                                                 "Diary",
                                                 "ActiveShortBriefing",
                                                 "InactiveShortBriefing",
                                                 "InfoScroll"};

bool WriteDemoResources(const std::filesystem::path& root, std::string& error);

}  // namespace demo

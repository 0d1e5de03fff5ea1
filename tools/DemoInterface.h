#pragma once
// The demo tree's in-game interface: "Data\Configuration\interface_configuration.xml" (a band
// below the map for 640, 800 and 1024 pixels wide screens, with the stance, surrender, clock,
// quit, bubble and floor controls and four portrait places with face, life gauge, stars, name
// car button and inventory strip), "interface_portrait_binding.xml"
// and the controls' pictures in "Data\Interface\Interface.res", the portraits in
// "Portraits.res".

#include <cstdint>
#include <filesystem>
#include <string>

namespace demo {

// Ids of the pictures in Interface.res.
enum DemoInterfaceResource : int32_t {
    kDemoStandButton = 1100,
    kDemoCrouchButton = 1101,
    kDemoSurrenderToggle = 1102,
    kDemoBubbleToggle = 1103,
    kDemoFloorToggle = 1104,
    kDemoQuitButton = 1105,
    kDemoSlowButton = 1106,
    kDemoClockFace = 1107,  // 30 steps of the slowed-world reserve used
    kDemoPanel = 1110,      // +0 for 1024, +1 for 800, +2 for 640 pixels wide
    kDemoSlotFrame = 1120,  // an empty portrait place: normal, under the pointer
    kDemoLifeGauge = 1121,  // one colour row per per cent, red at 0 to green at 100, for both looks
    kDemoLifeFrame = 1122,  // the gauge's frame: active, inactive
    kDemoStars = 1123,      // a full star, a bonus star, a missing one
    kDemoCarButton = 1124,
    kDemoItems = 1125,          // the inventory strips' objects: 4 states per picture index
    kDemoForbiddenMark = 345,   // on an object the character's side may not use
    kDemoRatingSideZero = 386,  // the rating icon by the campaign's side
    kDemoRatingOtherSide = 387,
    kDemoPortraits = 1200,  // + the profile's place in the binding; menu portraits at +100
};

inline constexpr const char* kDemoInterfaceResources = "Interface.res";
// The portraits the binding names, beside it.
inline constexpr const char* kDemoPortraitResources = "Portraits.res";

bool WriteDemoInterface(const std::filesystem::path& root, std::string& error);

}  // namespace demo

#pragma once
// The program as it starts: the engine's start-up objects, the running missions, the game data,
// the sound system, the mission world, the developer console and the running mission's pages
// installed as their services (every other seam its stand-in), the drag-and-drop manager as the
// bus's, the world's elements made by their classes through the element factory, then the
// application shell's run.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class KTMenuServices;
class KTMissionServices;
class KTWorldServices;

// What a caller may put in place of the program's own parts (a test that plays the demo
// through its own menus and watches the missions end); null takes the program's.
struct KTProgramParts {
    KTMissionServices* missions = nullptr;
    KTMenuServices* menus = nullptr;
};

// Runs the program with the world given, the menus' text displays its companions; the exit code.
// A seed makes the run's random numbers repeat (a test's); without one the program takes the
// time, as it does for a player.
int32_t KTRunProgram(const std::vector<std::string>& arguments, KTWorldServices& world,
                     const KTProgramParts& parts = {}, std::optional<uint32_t> seed = std::nullopt);

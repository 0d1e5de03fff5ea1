#pragma once
// Builders of sprite-script files (.lws): profiles of animation records of frame records, laid
// out field by field as the sprite scriptor reads them and written under their scrambled names;
// the scriptor's test cases; and the demo's humans.lws with the profiles the demo tables name.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/SpriteBankFiles.h"

namespace fixtures {

struct ScriptFrame {
    uint32_t number = 0;
    uint16_t duration = 0;
    int16_t step = 0;
    int16_t x = 0;
    int16_t y = 0;
    uint16_t sound = 0;
};

struct ScriptAnimation {
    uint16_t id = 0;
    uint16_t keyFrame = 0;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    std::vector<ScriptFrame> frames;
};

struct ScriptProfile {
    std::string name;  // at most 31 characters; longer names are cut to the field
    uint16_t width = 0;
    uint16_t height = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    std::vector<ScriptAnimation> animations;
};

struct SpriteScript {
    uint32_t stamp = 0x4B4E4142;  // the builders' sprite bank stamp
    std::vector<ScriptProfile> profiles;

    std::string Bytes() const;
};

// folder ("Data/Characters" or "Data/Animations") / the scrambled name + ".lws", below root.
std::filesystem::path SpriteScriptPath(const std::filesystem::path& root, const std::string& folder,
                                       const std::string& name);
bool WriteSpriteScript(const std::filesystem::path& root, const std::string& folder, const std::string& name,
                       const SpriteScript& script, std::string& error);

// One animation of count frames from first, each of the duration and step.
ScriptAnimation RunOfFrames(uint16_t id, uint32_t first, uint32_t count, uint16_t duration, int16_t step);

// ---- The scriptor's test cases, by name: "two-profiles" (profiles "first" and "second"),
// "duplicate-id" (two records of id 5, key frames 1 and 2), "durations" (steps 3 and 5 with
// durations 0 and 1, id 1), "negative-step" (one frame of step -3, id 2), "odd-even" (rows of 3
// and 4 frames, ids 3 and 4). Frames are numbers of the demo bank.
std::vector<std::string> SpriteScriptCaseNames();
bool SpriteScriptCase(const std::string& name, SpriteScript& script);

// ---- The demo's humans ----
inline constexpr const char* kDemoHumansScript = "humans";
// Animation ids of the demo profiles: 16 rows each, one per direction.
inline constexpr uint16_t kDemoStandAnimation = 0;
inline constexpr uint16_t kDemoWalkAnimation = 19;
inline constexpr uint16_t kDemoRunAnimation = 20;
// What the demo's figures play beside those: on the standing frames the stand, the idling
// variant, the rests into and out of idling (2 to 4) and the turn; on the walking frames the
// walk's start and stop, the walk on stairs (20) and, faster, the run's start, loop and stop and
// the changes between walk and run; on the standing frames too the idles of an area without an
// outline of its own (452 standing, 374 otherwise); and a pick-up's kneeling (5), reaching for
// the object (406) and standing up again (6); the knock-downs standing and crouched (370, 371),
// the fall of a deadly hit (372) and the getting up (378); and the fall of a hit in a cornered
// area (455). With a revolver in hand, the rows a soldier's commands play: taking it in hand and
// putting it away (54, 55, 79, 80), the blow, the crouch and the rise (56 to 59), standing with it
// (78), reloading (81, 82), the hit (83), raising and lowering it (84, 85, 88, 89) and firing
// (86, 87, 90, 91); crouched with empty hands (7). The flinches of a shot that does not fell:
// standing with empty hands (27) or a revolver (94) and crouched (28); and lying unconscious
// (373). The hands raised, lowered and held up of a surrender (430 to 432).
// clang-format off
inline constexpr uint16_t kDemoStandingAnimations[] = {
    kDemoStandAnimation, 1, 2, 3, 4, 26, 374, 452, 5, 406, 6, 370, 371, 372, 378, 455,
    54, 55, 56, 57, 58, 59, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 7,
    27, 28, 94, 373, 430, 431, 432};
// clang-format on
// The push that opens or closes a door with empty hands, on the standing frames: the door moves
// on its key frame; and the same push with a revolver in hand.
inline constexpr uint16_t kDemoDoorAnimation = 405;
inline constexpr uint16_t kDemoDoorWithRevolverAnimation = 95;
inline constexpr uint16_t kDemoDoorAnimations[] = {kDemoDoorAnimation, kDemoDoorWithRevolverAnimation};
// The walks, then the steps into and out of a cornered link and the walks round a cornered
// area's outline (the rooms have loose corner lines), walked on the walking frames.
// Then, with a revolver in hand, the crouched and upright moves (60 to 77), and with empty
// hands the crouched moves (8 to 16): the crouched walk, its start and stop, the rises from it
// to a walk or a run and the changes from a walk into it.
inline constexpr uint16_t kDemoMovingAnimations[] = {17,  kDemoWalkAnimation,
                                                     18,  kDemoRunAnimation,
                                                     21,  22,
                                                     23,  24,
                                                     25,  450,
                                                     451, 453,
                                                     454, 459,
                                                     460, 60,
                                                     61,  62,
                                                     63,  64,
                                                     65,  66,
                                                     67,  68,
                                                     69,  70,
                                                     71,  72,
                                                     73,  74,
                                                     75,  76,
                                                     77,  8,
                                                     9,   10,
                                                     11,  12,
                                                     13,  14,
                                                     15,  16};
// The moves among those that run.
constexpr bool DemoRuns(uint16_t id)
{
    return id == kDemoRunAnimation || (id >= 21 && id <= 25) || id == 11 || id == 15 || id == 63 ||
           id == 67 || (id >= 73 && id <= 76);
}
// The animations the figures play crouching, empty-handed and with the revolver: the crouched
// rest and hand action, the crouched weapon handling and aim, and the crouched walks with their
// starts and stops. The rises from a crouch to a walk or a run walk upright.
constexpr bool DemoCrouches(uint16_t id)
{
    switch (id) {
        case 7:
        case 8:
        case 9:
        case 12:
        case 14:
        case 16:
        case 406:
        case 59:
        case 60:
        case 61:
        case 64:
        case 66:
        case 68:
        case 79:
        case 80:
        case 82:
        case 88:
        case 89:
        case 90:
        case 91:
            return true;
        default:
            return false;
    }
}
// The changes of posture: getting down into the crouch (5, 57) and standing up from it (6, 58).
constexpr bool DemoGetsDown(uint16_t id) { return id == 5 || id == 57; }
constexpr bool DemoStandsUp(uint16_t id) { return id == 6 || id == 58; }
std::vector<std::string> DemoHumanProfiles();
// The kind of figure a profile of the demo humans is drawn as, by its name.
DemoFigureKind DemoHumanKind(const std::string& profile);
// The character figures the demo tables name as the characters' sprite files: the humans'
// script is written under each of them too.
std::vector<std::string> DemoHumanFigures();
SpriteScript DemoHumansScript();
bool WriteDemoHumans(const std::filesystem::path& root, std::string& error);

// ---- The demo's titbits ----
// The script files and profiles of the window splinters ("splinter window", "Eclats d'objets":
// flights 510 to 513, landings 515 to 518), the grenade ("grenade", "Grenade": 535), blood
// ("blood_red", "Sang Rouge": 500 and 501) and the bullet ("Bullet", "Bullet": the flight 531,
// which the spent case plays too, and the impact 530 of kDemoImpactFrames frames of
// kDemoImpactFrameTicks ticks each), over the demo bank's titbit frames. Every animation has 16
// rows, one per direction; a flight's row pairs each picture with its shadow.
inline constexpr uint32_t kDemoImpactFrames = 3;
inline constexpr uint16_t kDemoImpactFrameTicks = 2;
struct DemoTitbitScript {
    std::string file;
    SpriteScript script;
};
std::vector<DemoTitbitScript> DemoTitbitScripts();
bool WriteDemoTitbits(const std::filesystem::path& root, std::string& error);

// ---- The demo's objects ----
// "objects": a profile per object of the demo tables by its name (animation 0 lying, 530
// landed, 531 flying with its shadow), over the bank's object frames; "Weapons": the held
// sprite of each of the seven figures ("MAFIA Short Weapon", ...) with every animation the
// humans play, in the same frame counts and durations; "Grenade": "BONUS ThrowingGrenade".
inline constexpr const char* kDemoObjectsScript = "objects";
std::vector<DemoTitbitScript> DemoObjectScripts();
bool WriteDemoObjects(const std::filesystem::path& root, std::string& error);

// ---- The demo's effects ----
// "Data/Animations"' script "demo_fx": profile "glow" (24 x 24, animation 0: the demo bank's
// glow cycle from its 1 x 1 start frame) and profile "cart" (40 x 24, animation 0: the cart's
// picture), each animation in 16 rows, one per direction. WriteDemoEffects writes both scripts.
inline constexpr const char* kDemoEffectsScript = "demo_fx";
SpriteScript DemoEffectsScript();
// "Data/Animations"' script "patches": profile "door" of the demo's patches, animations 1
// (closed), 2 (open), 3 (opening), 4 (closing), 5 (hatch closed) and 6 (hatch open).
SpriteScript DemoPatchesScript();
bool WriteDemoEffects(const std::filesystem::path& root, std::string& error);

}  // namespace fixtures

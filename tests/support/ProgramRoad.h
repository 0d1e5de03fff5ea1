#pragma once
// Running the whole program in the test process: the process-wide state it leaves set is reset
// before and after, and a player thread pushes key or window events while a mission runs.

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "game/app/KTEngineServices.h"
#include "game/app/KTServices.h"
#include "game/menus/KTMissionPageServices.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "platform/PlatformAudio.h"
#include "tools/SilentInterface.h"

class KTMenuManager;

namespace testsupport {

// Search paths, the application's flags and the input system as a fresh process has them;
// afterwards also no file-not-found callback.
void ResetProgramState();
void EndProgramState();

// KTApplication::Run with no arguments while a player pushes the events, again and again, each
// time a mission is running, and a reader leaves the pages over it (the diary by its quit);
// checks that the run ended within 20 seconds. sawMission tells whether a mission ran.
int32_t RunProgramWhilePushing(const std::atomic<bool>& missionRunning, const std::vector<SDL_Event>& events,
                               std::atomic<bool>& sawMission);

// A player who reads the pages a running mission opens over its interface (the demo mission's
// popup text and dialogue at its start, the newspaper after a win, the result page after a
// loss): each page is left with its key once it has been on top for that many passes of the
// menus' loop, Return for a popup or a mission result (its OK), Escape for any other. The diary
// is left by its quit button, and the question that follows answered yes with Return. What the
// pages showed is kept. Installed as the menus' pass hook for its lifetime (main thread); a
// hook of its own that takes over may hand it the passes of the pages it leaves alone.
class PagesReader {
public:
    explicit PagesReader(uint32_t passes = 10);
    ~PagesReader();
    PagesReader(const PagesReader&) = delete;
    PagesReader& operator=(const PagesReader&) = delete;

    // One pass of the menus' loop with that page list on top.
    void Read(KTMenuManager& manager);
    // No menus' loop has run a pass for that long: no page is open.
    bool IdleFor(std::chrono::milliseconds span) const;

    std::vector<std::u16string> popups;  // each popup page's text
    int32_t dialogues = 0;               // dialogue pages opened
    bool voiceHeard = false;             // a dialogue page's voice was playing
    int32_t newspapers = 0;              // newspaper pages opened
    int32_t results = 0;                 // mission result pages opened
    int32_t diaries = 0;                 // diaries opened

private:
    const void* m_shown = nullptr;
    uint32_t m_passes = 0;
    uint32_t m_limit;
    bool m_quitting = false;  // the diary's quit was pressed: its question is answered yes
    std::atomic<std::chrono::steady_clock::rep> m_lastPass{0};
};

// The program's own start-up, frame holder, sound system (on SDL's dummy audio device) and
// running mission's pages for a road over a copy of the demo tree with an empty intro; each road
// brings its own game data, missions and menus.
class ProgramRoadServices {
public:
    // Copies the demo tree into folder, resets the program's state and installs the services.
    bool Install(const std::filesystem::path& folder, KTGameDataServices& data, KTMissionServices& missions,
                 KTMenuServices& menus, std::string& error);
    void Uninstall();

    KTEngineServices engine;
    KTFrameHolderServices sprites;
    platform::MixerAudioLibrary mixer;
    KTSound sound{mixer};
    KTMissionPageServices pages;
    fixtures::SilentInterface ui;

private:
    std::optional<KTServiceScope> m_installed;
};

}  // namespace testsupport

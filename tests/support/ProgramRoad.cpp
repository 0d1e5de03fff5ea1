#include "support/ProgramRoad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "QFLibNG/QFFile.h"
#include "game/app/KTApplication.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuDialogue.h"
#include "game/menus/KTMenuDiary.h"
#include "game/menus/KTMenuMissionResult.h"
#include "game/menus/KTMenuNewspaper.h"
#include "game/menus/KTMessageBox.h"
#include "game/menus/KTPopup.h"
#include "game/ui/KTMenuManager.h"
#include "platform/PlatformInput.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"

namespace testsupport {

void ResetProgramState()
{
    ClearSearchPaths();
    KTApplication::ResetFlags();
    platform::InputSystem::Get().ResetForTests();
}

void EndProgramState()
{
    ResetProgramState();
    SetFileNotFoundCallback(nullptr);
}

bool ProgramRoadServices::Install(const std::filesystem::path& folder, KTGameDataServices& data,
                                  KTMissionServices& missions, KTMenuServices& menus, std::string& error)
{
    if (!CopyDemoTree(folder, error)) return false;
    EmptyIntroSlideShow(folder);
    ResetProgramState();
    KTServiceSet services;
    services.startup = &engine;
    services.gameData = &data;
    services.missions = &missions;
    services.menus = &menus;
    services.sprites = &sprites;
    services.sound = &sound;
    services.ui = &ui;
    services.pages = &pages;
    m_installed.emplace(services);
    return true;
}

void ProgramRoadServices::Uninstall()
{
    m_installed.reset();
    // The next road's tree is read afresh.
    KTLocalizedResources::DestroyInstance();
    EndProgramState();
}

PagesReader::PagesReader(uint32_t passes) : m_limit(passes)
{
    KTMenuManager::SetPassHook([this](KTMenuManager& manager) { Read(manager); });
}

void PagesReader::Read(KTMenuManager& manager)
{
    m_lastPass = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::vector<KTMenuPage*>* top = manager.TopList();
    KTMenuPage* page = top && !top->empty() ? top->front() : nullptr;
    const auto* popup = dynamic_cast<const KTPopup*>(page);
    const auto* dialogue = dynamic_cast<const KTMenuDialogue*>(page);
    const auto* result = dynamic_cast<const KTMenuMissionResult*>(page);
    auto* diary = dynamic_cast<KTMenuDiary*>(page);
    const bool question = m_quitting && dynamic_cast<const KTMessageBox*>(page);
    if (page != m_shown) {
        m_shown = page;
        m_passes = 0;
        if (popup) popups.push_back(popup->Text());
        if (dialogue) ++dialogues;
        if (result) ++results;
        if (dynamic_cast<const KTMenuNewspaper*>(page)) ++newspapers;
        if (diary) ++diaries;
    }
    KTSound* sound = KTSound::GetInstance();
    if (dialogue && sound && sound->dialogue.handle != 0) voiceHeard = true;
    // Pressed again every so many passes: a page built where the one before stood looks the
    // same here, and must still be left.
    if (!page || ++m_passes % m_limit != 0) return;
    if (diary) {
        // The question runs in a loop of its own under this call.
        m_quitting = true;
        diary->OnMessage(QFUIMessage{QFUIMessageCode::Activated,
                                     static_cast<QFControl*>(&diary->QuitButton()), 0, nullptr});
        m_quitting = false;
        return;
    }
    for (SDL_EventType type : {SDL_KEYDOWN, SDL_KEYUP}) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = popup || result || question ? SDL_SCANCODE_RETURN : SDL_SCANCODE_ESCAPE;
        SDL_PushEvent(&event);
    }
}

PagesReader::~PagesReader() { KTMenuManager::SetPassHook(nullptr); }

bool PagesReader::IdleFor(std::chrono::milliseconds span) const
{
    const std::chrono::steady_clock::time_point last{std::chrono::steady_clock::duration(m_lastPass.load())};
    return std::chrono::steady_clock::now() - last >= span;
}

int32_t RunProgramWhilePushing(const std::atomic<bool>& missionRunning, const std::vector<SDL_Event>& events,
                               std::atomic<bool>& sawMission)
{
    std::atomic<bool> done{false};
    // Polls a condition until it holds or the program is done.
    auto waitFor = [&](auto condition) {
        while (!done && !condition()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    // SDL's queue holds no event: the input thread has taken every one pushed.
    auto queueEmpty = [] {
        return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0;
    };
    // The diary that Escape opens is quit, its question answered yes; no event comes while a
    // page is open.
    PagesReader reader;
    std::thread player([&] {
        while (!done) {
            waitFor([&] { return missionRunning.load(); });
            if (done) break;
            sawMission = true;
            // Each event once the input thread took the one before.
            for (SDL_Event e : events) {
                waitFor([&] { return reader.IdleFor(std::chrono::milliseconds(100)); });
                SDL_PushEvent(&e);
                waitFor(queueEmpty);
            }
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = KTApplication::Run({});
    done = true;
    player.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    return code;
}

}  // namespace testsupport

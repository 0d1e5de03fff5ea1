#pragma once
// A player of the whole program's road, run in the test process: a list of steps "when page P is
// open (or the mission is in state S), do A", each within a budget of frames. The conditions and
// the actions are read on the main thread, at the head of every pass of the menus' loops and
// after every step of the mission world; the actions go in as SDL events only (SDL_PushEvent:
// keys, buttons, mouse motion to a control's centre or to a map point), pushed by a thread of
// the player's own, each once the input thread took the one before and the main thread made
// two passes after it; meanwhile the main thread waits for them, so that a held key lasts two
// passes of the stepped clock and no more. A step that misses its budget fails the test naming the step,
// writes the last frame as "<test>-<step>.tga" into the given folder and asks the program to quit.
//
// It learns of pages through the menu manager's page observer (every open and close, kept in
// order), of the mission through RoadWorld, the program's world watched, and of videos through
// the frames they show. Controls are found
// by name on the page on top; a text button's name is its label.

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <typeinfo>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/world/KTWorldServices.h"

class KTEngine;
class KTMenuManager;
class KTMenuPage;
class QFControl;

namespace testsupport {

// One input of an action.
struct RoadInput {
    enum class Kind { KeyDown, KeyUp, MoveTo, ButtonDown, ButtonUp };
    Kind kind = Kind::KeyDown;
    SDL_Scancode key = SDL_SCANCODE_UNKNOWN;
    uint8_t button = SDL_BUTTON_LEFT;
    QFGeoPoint2D at;  // MoveTo: the screen point
    // The main thread makes a pass before the next input goes (false where it waits for keys
    // of its own, as the console does).
    bool settle = true;
};
using RoadInputs = std::vector<RoadInput>;

RoadInput KeyInput(RoadInput::Kind kind, SDL_Scancode key, bool settle = true);
// A press and a release.
RoadInputs Tap(SDL_Scancode key, bool settle = true);
// Each letter, digit or blank of the text tapped, a capital with the shift key held.
RoadInputs TypeText(const std::string& text, bool settle = true);
// The pointer to the screen point, and a left click there.
RoadInputs ClickAt(const QFGeoPoint2D& point);
RoadInputs operator+(RoadInputs a, const RoadInputs& b);

// What a condition and an action see: the top page of the pass (null after a world step) and
// its manager, and the running mission's world (null outside a mission).
struct RoadView {
    KTMenuManager* manager = nullptr;
    KTMenuPage* page = nullptr;
    KTEngine* world = nullptr;
    bool worldStep = false;   // called after a step of the world, not from a menus' pass
    int32_t videoFrame = -1;  // the frame a video just showed (then no page and no step)
    uint32_t pagePasses = 0;  // the passes the page has been on top, this one included
};

// The page's child of that name (exact), null when none.
QFControl* FindControl(KTMenuPage& page, const std::u16string& name);
// The centre of its box.
QFGeoPoint2D CentreOf(const QFControl& control);
// The screen point of the map point through the world's view; false outside the play ground.
bool ScreenPointOf(const KTEngine& world, const QFGeoPoint2D& mapPoint, QFGeoPoint2D& screen);

class RoadPlayer {
public:
    using Condition = std::function<bool(const RoadView&)>;
    using Action = std::function<RoadInputs(const RoadView&)>;
    struct Step {
        std::string name;
        Condition when;
        Action act;
        uint32_t budget = 600;  // frames
        // Taken again each time its condition holds (a page of its kind that comes again and
        // again), until the next step's condition holds; its budget then runs for both.
        bool repeated = false;
        uint32_t times = 0;  // how often it was taken
    };

    // Frames of a failed step go into folder.
    explicit RoadPlayer(std::filesystem::path folder);
    ~RoadPlayer();
    RoadPlayer(const RoadPlayer&) = delete;
    RoadPlayer& operator=(const RoadPlayer&) = delete;

    void Add(Step step);
    const Step& StepAt(size_t index) const { return m_steps[index]; }
    const Step* StepNamed(const std::string& name) const;
    // The common steps: on a page of class T (with the extra test when given).
    // A page is taken for open once it has been on top for that many passes, as a player sees
    // it first (a page may also ignore keys in its first moments).
    static constexpr uint32_t kPageSettlePasses = 10;
    template <class T>
    static Condition OnPage(std::function<bool(T&)> also = nullptr)
    {
        return [also](const RoadView& v) {
            T* page = v.page && v.pagePasses >= kPageSettlePasses ? dynamic_cast<T*>(v.page) : nullptr;
            return page && (!also || also(*page));
        };
    }
    // The page on top has a control of that name.
    static Condition HasControl(std::u16string name);
    // Click on the top page's control of that name (the step fails when there is none).
    static Action Click(std::u16string name);
    static Action Keys(RoadInputs inputs);

    // Called by the program's hooks on the main thread.
    void OnPass(KTMenuManager& manager);
    void OnWorldStep(KTEngine& world);
    void OnVideoFrame(uint32_t frame);

    // Every step done.
    bool Finished() const { return m_next >= m_steps.size() && !m_failed; }
    bool Failed() const { return m_failed; }
    size_t StepsDone() const { return m_next; }
    uint32_t Frames() const { return m_frames; }
    // The pages opened and closed, in order: "+Class name" and "-Class name" (the window's name
    // after the blank, when it has one).
    const std::vector<std::string>& PageLog() const { return m_pageLog; }
    // Only the opened pages' classes, in order.
    std::vector<std::string> OpenedPages() const;
    // The world the player's steps last saw (main thread; null outside a mission).
    void SetWorld(KTEngine* world) { m_world = world; }

    // A page's label in the log.
    static std::string PageLabel(const KTMenuPage& page);

private:
    void Frame(const RoadView& view);
    void Fail(const std::string& why);
    void Pusher(std::stop_token stop);
    void Push(const RoadInput& input);

    std::filesystem::path m_folder;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    uint32_t m_stepStart = 0;
    std::atomic<uint32_t> m_frames{0};
    bool m_failed = false;
    KTEngine* m_world = nullptr;
    std::vector<std::string> m_pageLog;
    const KTMenuPage* m_topPage = nullptr;
    uint32_t m_topPasses = 0;

    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::deque<RoadInput> m_pending;
    std::atomic<bool> m_pushing{false};
    // Passes the main thread may make before the next input is in.
    static constexpr int32_t kPassesPerInput = 2;
    std::atomic<int32_t> m_credits{0};
    // Passes between a click and the next press: more than a page's double-click window.
    static constexpr uint32_t kClickGap = 160;
    std::atomic<uint32_t> m_lastClick{0};
    std::jthread m_thread;
};

// The program's world, watched: after every step the road player takes its turn.
class RoadWorld : public KTWorldServices {
public:
    explicit RoadWorld(RoadPlayer& player) : m_player(player) {}
    EndCode UpdateWorld() override;
    void CreateWorld() override;
    void DeleteWorld() override;
    std::atomic<int32_t> steps{0}, missions{0};
    std::vector<EndCode> ends;  // the end code of every step that ended a mission

private:
    RoadPlayer& m_player;
};

// Every warning of the run, kept under a lock (the pathfinder's thread reports too).
class RoadWarnings {
public:
    RoadWarnings();
    ~RoadWarnings();
    RoadWarnings(const RoadWarnings&) = delete;
    RoadWarnings& operator=(const RoadWarnings&) = delete;
    // The warnings that contain none of the allowed texts.
    std::vector<std::string> Unexpected(const std::vector<std::string>& allowed) const;
    std::vector<std::string> All() const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

// The back buffer as a 24-bit TGA (top row first); false when it cannot be read or written.
bool WriteScreenTga(const std::filesystem::path& path);

}  // namespace testsupport

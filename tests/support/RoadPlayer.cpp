/*
 * Plays a scripted road through the running program: the main thread decides what to do, and a
 * second thread sends it as SDL events. Menu passes, world steps and video frames each become a
 * RoadView and meet in Frame, which tests the current step and queues the inputs its action
 * returns. Pusher takes them from the queue one by one, and Push waits until each is taken. The
 * two threads keep in step through m_pushing, which says that inputs are going in, and m_credits,
 * the passes the main thread may still make. A player has to outlive the RoadWorld that reports to
 * it.
 */
#include "support/RoadPlayer.h"

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTApplication.h"
#include "game/app/KTCinematic.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuPage.h"
#include "game/world/KTEngine.h"
#include "support/SurfacePixels.h"

namespace testsupport {

namespace {

// SDL numbers letters in a row from A and digits from 1 to 9, so an offset finds the key: 'c'
// gives A + 2. Zero comes after 9 in SDL's order and needs a case of its own. Both cases of a
// letter give the same key; TypeText adds the shift.
SDL_Scancode ScancodeOf(char c)
{
    if (c >= 'a' && c <= 'z') return SDL_Scancode(SDL_SCANCODE_A + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return SDL_Scancode(SDL_SCANCODE_A + (c - 'A'));
    if (c >= '1' && c <= '9') return SDL_Scancode(SDL_SCANCODE_1 + (c - '1'));
    if (c == '0') return SDL_SCANCODE_0;
    if (c == ' ') return SDL_SCANCODE_SPACE;
    return SDL_SCANCODE_UNKNOWN;
}

// Peeking with no buffer counts the waiting events and leaves them in the queue.
bool SdlQueueEmpty() { return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 0; }

// The condition is tested before the clock, so one that already holds succeeds whatever the limit.
// False means the time ran out; the callers here ignore that and go on, so a stalled thread delays
// the road but does not hang it.
template <class Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// For labels and messages: each UTF-16 unit beyond ASCII becomes one '?', so a surrogate pair
// gives two.
std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) out += c < 128 ? char(c) : '?';
    return out;
}

// The step's name as a file name.
std::string FileNamePart(const std::string& text)
{
    std::string out;
    // isalnum is undefined for negative values, which a plain char can have; hence the cast.
    for (char c : text) out += (std::isalnum(static_cast<unsigned char>(c)) ? c : '-');
    return out;
}

}  // namespace

RoadInput KeyInput(RoadInput::Kind kind, SDL_Scancode key, bool settle)
{
    RoadInput input;
    input.kind = kind;
    input.key = key;
    input.settle = settle;
    return input;
}

RoadInputs Tap(SDL_Scancode key, bool settle)
{
    return {KeyInput(RoadInput::Kind::KeyDown, key, settle), KeyInput(RoadInput::Kind::KeyUp, key, settle)};
}

// "Ab" becomes shift down, A down, A up, shift up, B down, B up. Shift is released after each
// capital, so it never reaches a following small letter.
RoadInputs TypeText(const std::string& text, bool settle)
{
    RoadInputs inputs;
    for (char c : text) {
        const SDL_Scancode key = ScancodeOf(c);
        EXPECT_NE(key, SDL_SCANCODE_UNKNOWN) << "no key types '" << c << "'";
        // The test has failed by now, but the rest of the text is still typed.
        if (key == SDL_SCANCODE_UNKNOWN) continue;
        // A capital with the shift key held.
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital) inputs.push_back(KeyInput(RoadInput::Kind::KeyDown, SDL_SCANCODE_LSHIFT, settle));
        inputs = inputs + Tap(key, settle);
        if (capital) inputs.push_back(KeyInput(RoadInput::Kind::KeyUp, SDL_SCANCODE_LSHIFT, settle));
    }
    return inputs;
}

// The move comes first because the button events Push builds carry no position: the click lands
// wherever the cursor then stands.
RoadInputs ClickAt(const QFGeoPoint2D& point)
{
    RoadInput move;
    move.kind = RoadInput::Kind::MoveTo;
    move.at = point;
    RoadInput down;
    down.kind = RoadInput::Kind::ButtonDown;
    RoadInput up;
    up.kind = RoadInput::Kind::ButtonUp;
    return {move, down, up};
}

// The left list is a copy of its own, extended and handed back, so neither of the caller's lists
// changes.
RoadInputs operator+(RoadInputs a, const RoadInputs& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Looks at direct children only, not at theirs, and the first match wins when names repeat.
QFControl* FindControl(KTMenuPage& page, const std::u16string& name)
{
    for (uint32_t i = 0; i < page.ChildCount(); ++i)
        if (QFControl* child = page.ChildAt(i); child && child->Name() == name) return child;
    return nullptr;
}

// Cut to whole pixels, since mouse motion goes in whole steps: edges at 10 and 25 give 17.
QFGeoPoint2D CentreOf(const QFControl& control)
{
    const QFGeoBoundingBox2D& box = control.Box();
    return QFGeoPoint2D(float(int32_t((box.min.x + box.max.x) / 2)),
                        float(int32_t((box.min.y + box.max.y) / 2)));
}

// The view's position is the map point shown at the screen's origin, so subtracting it is the
// whole conversion. The result is written to screen even when the answer is false.
bool ScreenPointOf(const KTEngine& world, const QFGeoPoint2D& mapPoint, QFGeoPoint2D& screen)
{
    const QFGeoPoint2D origin = world.View().Position();
    screen = QFGeoPoint2D(mapPoint.x - origin.x, mapPoint.y - origin.y);
    return world.PlayGroundBox().Contains(screen);
}

// The hooks hold this pointer, so the player cannot be copied or moved while they are set. The
// thread starts last, when the members it uses are ready.
RoadPlayer::RoadPlayer(std::filesystem::path folder) : m_folder(std::move(folder))
{
    KTMenuManager::SetPassHook([this](KTMenuManager& manager) { OnPass(manager); });
    KTMenuManager::SetPageObserver([this](const KTMenuPage& page, bool opened) {
        m_pageLog.push_back((opened ? "+" : "-") + PageLabel(page));
        // A page built where the one before stood is a new page all the same.
        m_topPage = nullptr;
    });
    SetCinematicFrameObserver([this](uint32_t frame) { OnVideoFrame(frame); });
    m_thread = std::jthread([this](std::stop_token stop) { Pusher(stop); });
}

// Assigning an empty jthread joins the old one, so the thread is gone before the members it uses
// are destroyed. The hooks are cleared as well, or a later pass would call into a dead player.
RoadPlayer::~RoadPlayer()
{
    m_thread.request_stop();
    m_wake.notify_all();
    m_thread = std::jthread();
    KTMenuManager::SetPassHook(nullptr);
    KTMenuManager::SetPageObserver(nullptr);
    SetCinematicFrameObserver(nullptr);
}

// Adding may move the steps in memory, so a pointer from StepNamed or a reference from StepAt is
// good only until the next Add.
void RoadPlayer::Add(Step step) { m_steps.push_back(std::move(step)); }

const RoadPlayer::Step* RoadPlayer::StepNamed(const std::string& name) const
{
    for (const Step& step : m_steps)
        if (step.name == name) return &step;
    return nullptr;
}

RoadPlayer::Condition RoadPlayer::HasControl(std::u16string name)
{
    return [name](const RoadView& v) { return v.page && FindControl(*v.page, name); };
}

// The control is looked up when the step is taken, not when the road is written, so its page need
// not exist yet. If it is missing, the test fails and nothing is clicked, but Frame has already
// counted the step as taken.
RoadPlayer::Action RoadPlayer::Click(std::u16string name)
{
    return [name](const RoadView& v) -> RoadInputs {
        QFControl* control = v.page ? FindControl(*v.page, name) : nullptr;
        EXPECT_NE(control, nullptr) << "no control \"" << Narrow(name) << "\" on the page";
        if (!control) return {};
        return ClickAt(CentreOf(*control));
    };
}

RoadPlayer::Action RoadPlayer::Keys(RoadInputs inputs)
{
    return [inputs](const RoadView&) { return inputs; };
}

std::string RoadPlayer::PageLabel(const KTMenuPage& page)
{
    const char* mangled = typeid(page).name();
    int status = 0;
    // The demangler allocates its result with malloc, so it is released with free. If demangling
    // fails, the mangled name serves as the label.
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                 std::free);
    std::string label = status == 0 && plain ? plain.get() : mangled;
    if (!page.Name().empty()) label += " " + Narrow(page.Name());
    return label;
}

std::vector<std::string> RoadPlayer::OpenedPages() const
{
    std::vector<std::string> opened;
    // The class name lies between the sign and the first blank. In "+KTMenuDiary main" the blank
    // is at 12, so 11 characters from position 1 are kept; without a blank the rest of the entry
    // is.
    for (const std::string& entry : m_pageLog)
        if (entry[0] == '+')
            opened.push_back(entry.substr(
                1, entry.find(' ') == std::string::npos ? std::string::npos : entry.find(' ') - 1));
    return opened;
}

void RoadPlayer::OnPass(KTMenuManager& manager)
{
    RoadView view;
    view.manager = &manager;
    const std::vector<KTMenuPage*>* top = manager.TopList();
    view.page = top && !top->empty() ? top->front() : nullptr;
    view.world = m_world;
    // The count starts again when the top page changes, or when the observer has cleared m_topPage
    // because a page opened or closed. The first pass counts as 1, so OnPage holds from the tenth.
    if (view.page != m_topPage) {
        m_topPage = view.page;
        m_topPasses = 0;
    }
    view.pagePasses = ++m_topPasses;
    Frame(view);
}

void RoadPlayer::OnWorldStep(KTEngine& world)
{
    // Kept for the menu passes and video frames that follow, whose views take their world from
    // here.
    m_world = &world;
    RoadView view;
    view.world = &world;
    view.worldStep = true;
    Frame(view);
}

void RoadPlayer::OnVideoFrame(uint32_t frame)
{
    RoadView view;
    view.world = m_world;
    view.videoFrame = int32_t(frame);
    Frame(view);
}

void RoadPlayer::Frame(const RoadView& view)
{
    // While inputs go in, the main thread keeps in step with them: a pass for each input
    // taken, so that the stepped clock does not run on while a key is held (the pages would
    // see it repeat).
    if (m_pushing) {
        // One credit pays for one frame. The wait also ends when the last input is in, and after
        // two seconds in any case, so that the program runs on if the pusher is stuck.
        WaitFor([this] { return m_credits > 0 || !m_pushing; }, std::chrono::milliseconds(2000));
        if (m_credits > 0) --m_credits;
    }
    // Counted even when the road is finished or failed, because Push measures the gap between
    // clicks in these frames.
    const uint32_t frame = ++m_frames;
    if (m_failed || m_next >= m_steps.size()) return;
    // The step before is still going in: this one's frames start once it is in.
    if (m_pushing) {
        m_stepStart = frame;
        return;
    }
    // Zero means that no step has started yet; frames count from 1, so it is never a real start.
    if (m_stepStart == 0) m_stepStart = frame;
    // A repeated step gives way once the next one can be taken.
    if (m_steps[m_next].repeated && m_next + 1 < m_steps.size() && m_steps[m_next + 1].when(view)) ++m_next;
    Step& step = m_steps[m_next];
    if (step.when(view)) {
        // Taken before it acts: an action that runs a page's loop under it sees the next step.
        ++step.times;
        // A repeated step stays current, so one placed last is taken again and again and Finished
        // never becomes true.
        if (!step.repeated) ++m_next;
        m_stepStart = frame;
        RoadInputs inputs = step.act ? step.act(view) : RoadInputs{};
        if (!inputs.empty()) {
            // The flag and the inputs change under one lock. Pusher clears the flag under the same
            // lock when the queue is empty, so it cannot clear it for inputs just added.
            std::lock_guard guard(m_mutex);
            m_pushing = true;
            m_pending.insert(m_pending.end(), inputs.begin(), inputs.end());
            m_wake.notify_all();
        }
        return;
    }
    // Counted from when the step before was taken or its inputs were in; a repeated step starts
    // afresh each time it is taken. With a start at frame 100 and a budget of 600, frame 700 still
    // passes and 701 fails.
    if (frame - m_stepStart > step.budget)
        Fail("road step \"" + step.name + "\" missed its budget of " + std::to_string(step.budget) +
             " frames");
}

void RoadPlayer::Fail(const std::string& why)
{
    // Set first, so that the passes made while the program quits test no more steps. m_next stays
    // on the missed step, whose name goes into the picture's: test "Road.Win" and step "open
    // diary" give "Road-Win-open-diary.tga".
    m_failed = true;
    ADD_FAILURE() << why;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "road";
    const std::filesystem::path picture =
        m_folder / (FileNamePart(name) + "-" + FileNamePart(m_steps[m_next].name) + ".tga");
    if (WriteScreenTga(picture)) std::cerr << "the last frame: " << picture.string() << "\n";
    KTApplication::RequestQuit();
}

void RoadPlayer::Pusher(std::stop_token stop)
{
    for (;;) {
        RoadInput input;
        {
            std::unique_lock lock(m_mutex);
            // After a stop request this returns false only when the queue is empty, so inputs
            // already queued are still pushed before the thread ends.
            if (!m_wake.wait(lock, stop, [this] { return !m_pending.empty(); })) return;
            input = m_pending.front();
            m_pending.pop_front();
        }
        // Pushed without the lock, since Push can wait for seconds on the other threads.
        Push(input);
        std::lock_guard guard(m_mutex);
        // The last input is in: the main thread runs freely again, and credits left over do not
        // count towards the next action.
        if (m_pending.empty()) {
            m_pushing = false;
            m_credits = 0;
        }
    }
}

void RoadPlayer::Push(const RoadInput& input)
{
    QFThreadedInput* threaded = QFThreadedInput::GetInstance();
    SDL_Event event{};
    switch (input.kind) {
        case RoadInput::Kind::KeyDown:
        case RoadInput::Kind::KeyUp:
            event.type = input.kind == RoadInput::Kind::KeyDown ? SDL_KEYDOWN : SDL_KEYUP;
            event.key.keysym.scancode = input.key;
            break;
        case RoadInput::Kind::ButtonDown:
        case RoadInput::Kind::ButtonUp:
            event.type = input.kind == RoadInput::Kind::ButtonDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
            event.button.button = input.button;
            break;
        case RoadInput::Kind::MoveTo: {
            // The device reports movements: from where the cursor stands now.
            const QFGeoPoint2D at = threaded ? threaded->GetCursorPosition() : QFGeoPoint2D(0, 0);
            event.type = SDL_MOUSEMOTION;
            // With the cursor at (300, 200) and a target of (320, 190) this reports 20 and -10.
            // Without an input thread the start is taken as (0, 0).
            event.motion.xrel = int32_t(input.at.x) - int32_t(at.x);
            event.motion.yrel = int32_t(input.at.y) - int32_t(at.y);
            // The cursor is already there, so there is no movement to report and nothing to wait
            // for.
            if (event.motion.xrel == 0 && event.motion.yrel == 0) return;
            break;
        }
    }
    // A press soon after the last click would make a double click of it (the interface counts
    // its updates, and a page's are ten times as many): the main thread makes the passes first.
    if (input.kind == RoadInput::Kind::ButtonDown) {
        // If 30 frames have passed since the last release, the main thread gets 130 credits and
        // the press waits until they are spent. m_lastClick starts at 0, so a press in the first
        // 160 frames is held back too.
        const uint32_t since = m_frames - m_lastClick.load();
        if (since < kClickGap) {
            m_credits = int32_t(kClickGap - since);
            WaitFor([&] { return m_credits == 0; }, std::chrono::milliseconds(10000));
        }
    }
    // Read before the push: the input thread may take the event at once, and a count read
    // afterwards would already include that pass.
    const uint32_t passes = threaded ? threaded->PassCount() : 0;
    SDL_PushEvent(&event);
    // Taken by the input thread: out of SDL's queue and queued by a pass of its own.
    WaitFor([&] { return SdlQueueEmpty() && (!threaded || threaded->PassCount() != passes); },
            std::chrono::milliseconds(1000));
    // The gap to the next press is measured from the release.
    if (input.kind == RoadInput::Kind::ButtonUp) m_lastClick = m_frames.load();
    // Then two passes of the main thread, so that a page that reads keys once a frame sees it.
    m_credits = kPassesPerInput;
    // Without settle the next input goes as soon as the input thread has this one; the credits are
    // then set anew, not added up.
    if (input.settle) WaitFor([&] { return m_credits == 0; }, std::chrono::milliseconds(2000));
}

// The player's turn comes after the step, so its conditions see the state that step left, and it
// is skipped when there is no world.
EndCode RoadWorld::UpdateWorld()
{
    const EndCode code = KTWorldServices::UpdateWorld();
    ++steps;
    if (code != EndCode::None) ends.push_back(code);
    if (KTEngine* world = World()) m_player.OnWorldStep(*world);
    return code;
}

void RoadWorld::CreateWorld()
{
    ++missions;
    KTWorldServices::CreateWorld();
    // Handed over after the base class has run, when World() can return the new world.
    m_player.SetWorld(World());
}

void RoadWorld::DeleteWorld()
{
    // The player forgets the world before it is deleted; otherwise the next menu pass would put a
    // dangling pointer into its view.
    m_player.SetWorld(nullptr);
    KTWorldServices::DeleteWorld();
}

RoadWarnings::RoadWarnings()
{
    // The callback holds this pointer until the destructor clears it.
    SetWarningCallback([this](const std::string& text) {
        std::lock_guard guard(m_mutex);
        m_texts.push_back(text);
    });
}

RoadWarnings::~RoadWarnings() { SetWarningCallback(nullptr); }

std::vector<std::string> RoadWarnings::Unexpected(const std::vector<std::string>& allowed) const
{
    std::vector<std::string> out;
    // All returns a copy made under the lock, so the search does not hold up threads that report
    // meanwhile. An allowed text may match anywhere in a warning; with an empty list each warning
    // is unexpected.
    for (const std::string& text : All()) {
        bool known = false;
        for (const std::string& a : allowed) known = known || text.find(a) != std::string::npos;
        if (!known) out.push_back(text);
    }
    return out;
}

std::vector<std::string> RoadWarnings::All() const
{
    std::lock_guard guard(m_mutex);
    return m_texts;
}

bool WriteScreenTga(const std::filesystem::path& path)
{
    QFDrawManager* dm = QFDrawManager::GetInstance();
    if (!dm) return false;
    const QFGeoVector2D size = dm->GetSurfaceSize(0);
    const int32_t width = int32_t(size.x), height = int32_t(size.y);
    if (width <= 0 || height <= 0) return false;
    const std::vector<uint16_t> pixels = ReadSurfacePixels(*dm, 0, QFGeoBoundingBox2D(0, 0, size.x, size.y));
    if (pixels.size() != size_t(width) * size_t(height)) return false;
    // A depth of 15 means five bits for each colour; any other depth is read as 5-6-5, with six
    // bits for green.
    const bool fiveSixFive = dm->GetBitDepth() != 15;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Width and height go in low byte first: 800 is written as 0x20, 0x03.
    const uint8_t header[18] = {0,
                                0,
                                2,  // uncompressed true colour
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                0,
                                uint8_t(width & 0xFF),
                                uint8_t(width >> 8),
                                uint8_t(height & 0xFF),
                                uint8_t(height >> 8),
                                24,
                                0x20};  // the top row first
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (uint16_t c : pixels) {
        uint8_t r, g, b;
        if (fiveSixFive) {
            // Scaled so that the highest value reaches 255: a five-bit 31 gives 255 and 16 gives
            // 131.
            r = uint8_t(((c >> 11) & 0x1F) * 255 / 31);
            g = uint8_t(((c >> 5) & 0x3F) * 255 / 63);
        } else {
            r = uint8_t(((c >> 10) & 0x1F) * 255 / 31);
            g = uint8_t(((c >> 5) & 0x1F) * 255 / 31);
        }
        b = uint8_t((c & 0x1F) * 255 / 31);
        // TGA stores blue first.
        const char bgr[3] = {char(b), char(g), char(r)};
        out.write(bgr, 3);
    }
    // A file that could not be opened also ends up here as false, since writes to a failed stream
    // do nothing.
    return bool(out);
}

}  // namespace testsupport

#pragma once
// Running a menu page in its manager's modal loop on the headless screen, as a player would:
// a script of steps, one queued at the head of each pass (a click at a control's centre, a key
// by scan code pressed, held or let go, a mouse button clicked, held or let go where the pointer
// is, a move, or nothing), the stepped clock moved on by one pass each time, and a budget of passes after
// which the driver reports the page that would not close and closes every page, so that the
// loop returns. MenuScreenTest is the screen, clock, input thread and resource file a page test
// runs over.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/app/KTApplication.h"
#include "game/app/KTToolbox.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuPage.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformInput.h"
#include "support/HeadlessScreen.h"
#include "support/TestSupport.h"
#include "support/UiTestPage.h"

namespace menutest {

struct PageStep {
    enum Kind { Nothing, Click, Key, Point, KeyDown, KeyUp, Button, Move, ButtonDown, ButtonUp };
    Kind kind = Nothing;
    const QFControl* control = nullptr;
    uint32_t scanCode = 0;
    // Button: the mouse button (0 left, 1 right, 2 middle); Move: the relative motion.
    uint32_t button = 0;
    int32_t dx = 0, dy = 0;

    static PageStep ClickOn(const QFControl& control) { return Make(Click, &control); }
    static PageStep Press(uint32_t scanCode) { return Make(Key, nullptr, scanCode); }
    // The pointer to the control's centre, no button.
    static PageStep PointAt(const QFControl& control) { return Make(Point, &control); }
    static PageStep Wait() { return {}; }
    // A key that goes down (and stays down until its KeyUp).
    static PageStep HoldKey(uint32_t scanCode) { return Make(KeyDown, nullptr, scanCode); }
    static PageStep ReleaseKey(uint32_t scanCode) { return Make(KeyUp, nullptr, scanCode); }
    // A press and release of the mouse button where the pointer is.
    static PageStep ClickButton(uint32_t button)
    {
        PageStep step = Make(Button);
        step.button = button;
        return step;
    }
    // A mouse button that goes down where the pointer is (and stays down until its ReleaseButton).
    static PageStep HoldButton(uint32_t button)
    {
        PageStep step = Make(ButtonDown);
        step.button = button;
        return step;
    }
    static PageStep ReleaseButton(uint32_t button)
    {
        PageStep step = Make(ButtonUp);
        step.button = button;
        return step;
    }
    static PageStep MoveBy(int32_t dx, int32_t dy)
    {
        PageStep step = Make(Move);
        step.dx = dx;
        step.dy = dy;
        return step;
    }

private:
    static PageStep Make(Kind kind, const QFControl* control = nullptr, uint32_t scanCode = 0)
    {
        PageStep step;
        step.kind = kind;
        step.control = control;
        step.scanCode = scanCode;
        return step;
    }
};

class PageDriver {
public:
    // The input thread is not started: the driver queues its records.
    PageDriver(QFThreadedInput& input, platform::SteppedClock& clock) : m_input(input), m_clock(clock) {}
    ~PageDriver() { KTMenuManager::SetPassHook(nullptr); }
    PageDriver(const PageDriver&) = delete;
    PageDriver& operator=(const PageDriver&) = delete;

    // Called at the head of every pass of every loop (nested ones too), after the driver's own
    // step: the manager whose loop runs and the pass number from 1.
    std::function<void(KTMenuManager&, uint32_t)> onPass;

    // Opens the page modally and centred; false (with a test failure naming the page) when it
    // was still open after the budget.
    bool Run(KTMenuPage& page, std::vector<PageStep> steps, uint32_t budget = 200)
    {
        return RunLoop(
            ToNarrowString(page.Name()), [&page] { page.Open(1, 1); }, std::move(steps), budget);
    }
    // The same around a runner that opens its pages itself (one after the other, or none): the
    // steps and the budget go on across its loops, the name is the runner's for the report.
    bool RunLoop(const std::string& name, const std::function<void()>& open, std::vector<PageStep> steps,
                 uint32_t budget = 200)
    {
        m_steps = std::move(steps);
        m_next = 0;
        m_passes = 0;
        m_timedOut = false;
        KTMenuManager::SetPassHook([this, budget, name](KTMenuManager& manager) {
            ++m_passes;
            if (m_passes > budget) {
                ADD_FAILURE() << "the page \"" << name << "\" is still open after " << budget << " passes";
                m_timedOut = true;
                manager.CloseAll();
                return;
            }
            if (m_next < m_steps.size()) Queue(manager, m_steps[m_next++]);
            if (onPass) onPass(manager, m_passes);
            m_clock.Advance(KTMenuManager::kPassMs);
        });
        open();
        KTMenuManager::SetPassHook(nullptr);
        return !m_timedOut;
    }

    uint32_t Passes() const { return m_passes; }
    // The steps not queued yet.
    size_t StepsLeft() const { return m_steps.size() - m_next; }

private:
    void Mouse(uint32_t offset, uint32_t data)
    {
        QFInputRecord r;
        r.offset = offset;
        r.data = data;
        m_input.QueueEvent(QFInputEvent::Mouse, r);
    }
    void Keyboard(uint32_t scanCode, uint32_t data)
    {
        QFInputRecord r;
        r.offset = scanCode;
        r.data = data;
        m_input.QueueEvent(QFInputEvent::Keyboard, r);
    }
    void Queue(KTMenuManager& manager, const PageStep& step)
    {
        if (step.kind == PageStep::Key) {
            Keyboard(step.scanCode, 0x80);
            Keyboard(step.scanCode, 0);
        } else if (step.kind == PageStep::KeyDown || step.kind == PageStep::KeyUp) {
            Keyboard(step.scanCode, step.kind == PageStep::KeyDown ? 0x80 : 0);
        } else if (step.kind == PageStep::Button) {
            Mouse(platform::kMouseButton0 + step.button, 0x80);
            Mouse(platform::kMouseButton0 + step.button, 0);
        } else if (step.kind == PageStep::ButtonDown || step.kind == PageStep::ButtonUp) {
            Mouse(platform::kMouseButton0 + step.button, step.kind == PageStep::ButtonDown ? 0x80 : 0);
        } else if (step.kind == PageStep::Move) {
            Mouse(platform::kMouseX, uint32_t(step.dx));
            Mouse(platform::kMouseY, uint32_t(step.dy));
        } else if ((step.kind == PageStep::Click || step.kind == PageStep::Point) && step.control) {
            const QFUIPointer* pointer = manager.GetUIRoot()->GetPointer();
            const QFGeoPoint2D at = pointer ? pointer->Position() : QFGeoPoint2D(0, 0);
            const QFGeoPoint2D centre = step.control->Box().Center();
            Mouse(platform::kMouseX, uint32_t(int32_t(centre.x - at.x)));
            Mouse(platform::kMouseY, uint32_t(int32_t(centre.y - at.y)));
            if (step.kind == PageStep::Click) {
                Mouse(platform::kMouseButton0, 0x80);
                Mouse(platform::kMouseButton0, 0);
            }
        }
    }

    QFThreadedInput& m_input;
    platform::SteppedClock& m_clock;
    std::vector<PageStep> m_steps;
    size_t m_next = 0;
    uint32_t m_passes = 0;
    bool m_timedOut = false;
};

// The headless 800 x 600 screen in 5-6-5, a stepped clock, an input thread that is not started,
// the toolkit test page's resource file and an active application.
class MenuScreenTest : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        testsupport::HeadlessScreenTest::SetUp();
        platform::SetClock(&clock);
        KTApplication::ResetFlags();
        KTApplication::SetActive(true);
        files = std::make_unique<uipage::UiTestPageFiles>();
        input = std::make_unique<QFThreadedInput>();
        driver = std::make_unique<PageDriver>(*input, clock);
    }
    void TearDown() override
    {
        driver.reset();
        input.reset();
        files.reset();
        KTApplication::ResetFlags();
        platform::SetClock(nullptr);
        testsupport::HeadlessScreenTest::TearDown();
    }

    // A page test's own resource file in place of the toolkit test page's: written, read by a
    // fresh resource manager, with a fresh input thread and driver; false when it cannot be read.
    bool UseResourceFile(const std::filesystem::path& path, const std::string& bytes)
    {
        testsupport::WriteFile(path, bytes);
        driver.reset();
        input.reset();
        files->resources.reset();
        files->resources = std::make_unique<QFResourceManager>();
        if (!files->resources->AddResourceFile(path)) return false;
        input = std::make_unique<QFThreadedInput>();
        driver = std::make_unique<PageDriver>(*input, clock);
        return true;
    }

    platform::SteppedClock clock{50'000'000};
    std::unique_ptr<uipage::UiTestPageFiles> files;
    std::unique_ptr<QFThreadedInput> input;
    std::unique_ptr<PageDriver> driver;
};

}  // namespace menutest

// The options page and the graphics options over a resource file and a profile of our own, run
// by the page driver on the headless screen: the information text for an injected processor and
// memory, the page's column, a new screen size that rebuilds the page at once (also with a
// running mission, whose interface and view follow), the switches' bytes, OK and Cancel.
#include "game/menus/KTMenuOptions.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFUIPointer.h"
#include "game/app/KTGame.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/app/MissionTestSetup.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/menus/KTMenuGraphics.h"
#include "game/menus/KTMenuKeyConfig.h"
#include "game/menus/KTMenuSound.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTMenuManager.h"
#include "game/world/PatternedWorld.h"
#include "platform/PlatformCpu.h"
#include "platform/PlatformInput.h"
#include "support/PageDriver.h"
#include "support/SilentPages.h"
#include "support/SurfacePixels.h"
#include "tools/FontFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace {

namespace fs = std::filesystem;
using menutest::PageStep;

fixtures::Picture565 Plain(uint16_t w, uint16_t h, uint16_t colour)
{
    return {w, h, std::vector<uint16_t>(size_t(w) * h, colour)};
}

// A processor named by its leaves, with or without a cycle counter; the counter moves on by
// exactly 2400 million cycles between two looks, so the one-second measure reads 2400 MHz.
class FakeCpu : public platform::CpuLeaves {
public:
    bool HasIdentification() override { return true; }
    platform::CpuRegisters Query(uint32_t leaf) override
    {
        platform::CpuRegisters r;
        if (leaf == 0) {
            r.eax = 1;
            std::memcpy(&r.ebx, "Marr", 4);
            std::memcpy(&r.edx, "owga", 4);
            std::memcpy(&r.ecx, "teCP", 4);
        } else if (leaf == 1) {
            r.edx = cycleCounter ? 1u << 4 : 0;
        }
        return r;
    }
    uint64_t CycleCounter() override { return (looks++) * 2400000000ull; }
    bool cycleCounter = false;
    uint64_t looks = 0;
};

// The millisecond clock moves on at every look, as the clock measure's busy wait needs.
class CreepingClock : public platform::Clock {
public:
    explicit CreepingClock(platform::SteppedClock& inner) : m_inner(inner) {}
    uint32_t TickCount() override
    {
        m_inner.AdvanceMicroseconds(250);
        return m_inner.TickCount();
    }
    uint64_t PerformanceCounter() override { return m_inner.PerformanceCounter(); }
    uint64_t PerformanceFrequency() override { return m_inner.PerformanceFrequency(); }
    void Sleep(uint32_t ms) override { m_inner.Advance(ms); }

private:
    platform::SteppedClock& m_inner;
};

// Watches the bus for the input reset a display change asks for.
class ResetWatcher : public KTMessageListener {
public:
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* code = dynamic_cast<KTMessageCode*>(&message);
            code && code->code == GameCommand::ResetInput)
            ++resets;
        return false;
    }
    int resets = 0;
};

// An interface whose layout, read again, gives a play ground of the screen's width above a
// 100-pixel band.
class ReconfiguredInterface : public fixtures::SilentInterface {
public:
    void ReconfigureInterface() override
    {
        ++reconfigured;
        const QFDrawManager* draw = QFDrawManager::GetInstance();
        ground = QFGeoBoundingBox2D(0, 0, float(draw->GetWidth()), float(draw->GetHeight() - 100));
    }
    QFGeoBoundingBox2D GetPlayGround() override { return ground; }
    int reconfigured = 0;
    QFGeoBoundingBox2D ground;
};

class KTMenuOptionsTest : public menutest::MenuScreenTest {
protected:
    void SetUp() override
    {
        menutest::MenuScreenTest::SetUp();
        const fs::path root = files->dir.Path();
        std::vector<std::string> buttons;
        for (uint16_t colour : {0x4208, 0x8410, 0xC618, 0x2104})
            buttons.push_back(fixtures::PictureRecord(Plain(96, 32, colour), 0));
        std::vector<std::string> boxes;
        for (int i = 0; i < 8; ++i)
            boxes.push_back(fixtures::PictureRecord(Plain(200, 24, uint16_t(0x0841 * i)), 0));
        std::vector<std::u16string> texts(60, u"text");
        texts[42] = u"Processor";
        texts[43] = u"Memory";
        texts[44] = u"MB";
        texts[45] = u"MHz";
        fixtures::ResFileBuilder res;
        res.States("BTTN", KTMenuOptions::kButtonPicture, 0, 0b1111, buttons)
            .PictureList(KTMenuGraphics::kChoicePicture, 0, boxes)
            .Picture(KTMenuOptions::kBackground, 0, fixtures::PictureRecord(Plain(800, 600, 0x0001), 0))
            .Picture(KTMenuGraphics::kBackground, 0, fixtures::PictureRecord(Plain(800, 600, 0x0002), 0))
            .Text(QFResourceManager::kMenuTexts, texts);
        ASSERT_TRUE(UseResourceFile(root / "options.res", res.Build()));

        here = std::make_unique<testsupport::CurrentDirIn>(root);
        fs::create_directories(root / "data/interface/fonts");
        fixtures::BitmapFontFixture spec = fixtures::BlockFont(u" abcdefghijklmnopqrstuvwxyz", 8, 4);
        testsupport::WriteFile(root / "data/interface/fonts/p.fnt", fixtures::BitmapFontFile(spec));
        std::string table;
        for (const char* name : {"Default", "MenuButtonEnabled", "MenuButtonDisabled", "MissionTitle",
                                 "MenuOptionsEnabled", "MenuOptionsDisabled"})
            table += std::string(name) + " : p.fnt ,\r\n";
        testsupport::WriteFile(root / "data/interface/fonts/p.cfg", table);
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\p.cfg"));

        // Without a cycle counter nothing waits a second on the clock.
        platform::SetCpuLeaves(&cpu);
        profiles = std::make_unique<KTPlayerProfileManager>("Saves");
        profiles->CreateProfile(u"p", 1);
        profiles->SelectProfile(0);
        KTPlayerProfileManager::SetInstance(profiles.get());
    }
    void TearDown() override
    {
        KTPlayerProfileManager::SetInstance(nullptr);
        profiles.reset();
        platform::SetMemoryStatus(nullptr);
        platform::SetCpuLeaves(nullptr);
        KTMenuManager::SetPassHook(nullptr);
        here.reset();
        menutest::MenuScreenTest::TearDown();
    }

    KTGraphicConfig& Stored() { return profiles->GetCurrentProfile()->graphics; }

    static KTMenuPage* Top(KTMenuManager& manager)
    {
        const std::vector<KTMenuPage*>* top = manager.TopList();
        return top && !top->empty() ? top->front() : nullptr;
    }
    // A click at the control's centre, queued as the driver queues one.
    void Click(KTMenuManager& manager, const QFControl& control)
    {
        PointAt(manager, control);
        ClickHere();
    }
    void PointAt(KTMenuManager& manager, const QFControl& control)
    {
        const QFUIPointer* pointer = manager.GetUIRoot()->GetPointer();
        const QFGeoPoint2D at = pointer ? pointer->Position() : QFGeoPoint2D(0, 0);
        const QFGeoPoint2D centre = control.Box().Center();
        Mouse(platform::kMouseX, uint32_t(int32_t(centre.x - at.x)));
        Mouse(platform::kMouseY, uint32_t(int32_t(centre.y - at.y)));
    }
    void ClickHere()
    {
        Mouse(platform::kMouseButton0, 0x80);
        Mouse(platform::kMouseButton0, 0);
    }
    void Key(uint32_t scanCode)
    {
        for (uint32_t data : {0x80u, 0u}) {
            QFInputRecord r;
            r.offset = scanCode;
            r.data = data;
            input->QueueEvent(QFInputEvent::Keyboard, r);
        }
    }

    // What the player does to a page once it is on top (after a few idle passes): false when
    // the page on top is not the one the move is for yet.
    using Move = std::function<bool(KTMenuManager&, KTMenuPage*)>;
    // Runs the options page over the moves, one after the other; its answer.
    bool PlayOptions(std::vector<Move> moves)
    {
        size_t next = 0;
        uint32_t idle = 0;
        driver->onPass = [&](KTMenuManager& manager, uint32_t) {
            if (next >= moves.size() || ++idle < 3) return;
            KTMenuPage* top = Top(manager);
            if (top && moves[next](manager, top)) {
                ++next;
                idle = 0;
            }
        };
        bool answer = false;
        EXPECT_TRUE(driver->RunLoop(
            "options", [&] { answer = KTMenuOptions::Run(nullptr); }, {}, 400));
        driver->onPass = nullptr;
        EXPECT_EQ(next, moves.size()) << "moves left undone";
        return answer;
    }
    // Moves on one kind of page: the options page and the pages it opens.
    template <class Page>
    static Move On(const std::function<void(KTMenuManager&, Page&)>& act)
    {
        return [act](KTMenuManager& manager, KTMenuPage* page) {
            auto* wanted = dynamic_cast<Page*>(page);
            if (wanted) act(manager, *wanted);
            return wanted != nullptr;
        };
    }
    Move OnOptions(const std::function<void(KTMenuManager&, KTMenuOptions&)>& act) { return On(act); }
    Move OnGraphics(const std::function<void(KTMenuManager&, KTMenuGraphics&)>& act) { return On(act); }
    // The graphics page run alone, by the steps; its answer.
    bool PlayGraphics(const std::function<std::vector<PageStep>(KTMenuGraphics&)>& steps)
    {
        KTMenuManager manager(0, KTMenuGraphics::kBackground, KTMenuGraphics::kFill, nullptr, nullptr);
        KTMenuGraphics page(&manager);
        EXPECT_TRUE(page.Build());
        std::vector<PageStep> script{PageStep::Wait(), PageStep::Wait()};
        for (const PageStep& step : steps(page)) {
            script.push_back(step);
            script.push_back(PageStep::Wait());
        }
        EXPECT_TRUE(driver->Run(page, script));
        page.RestoreBackground();
        return page.IsChanged();
    }

    FakeCpu cpu;
    std::unique_ptr<testsupport::CurrentDirIn> here;
    std::unique_ptr<KTPlayerProfileManager> profiles;

private:
    void Mouse(uint32_t offset, uint32_t data)
    {
        QFInputRecord r;
        r.offset = offset;
        r.data = data;
        input->QueueEvent(QFInputEvent::Mouse, r);
    }
};

TEST_F(KTMenuOptionsTest, TheInformationTextIsExactForTheInjectedMachine)
{
    platform::MemoryStatus memory;
    memory.totalPhysical = uint64_t(8192) << 20;
    platform::SetMemoryStatus(&memory);
    struct Case {
        bool cycleCounter;
        std::u16string text;
    } cases[] = {
        {true, u"Processor : MarrowgateCP, 2400 MHz\nMemory : 8192 MB"},
        // Without a cycle counter the clock is not measured.
        {false, u"Processor : MarrowgateCP, 0 MHz\nMemory : 8192 MB"},
    };
    CreepingClock creeping(clock);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cycleCounter);
        cpu.cycleCounter = c.cycleCounter;
        platform::SetClock(&creeping);
        EXPECT_EQ(KTMenuOptions::GetSystemInfoText(), c.text);
        platform::SetClock(&clock);
    }
    // The page shows it under its title, over its own picture whatever the screen showed.
    const QFGeoBoundingBox2D screen(0, 0, 800, 600);
    draw->Fill(0, &screen, 0x5555, 0);
    KTMenuManager manager(0, KTMenuOptions::kBackground, KTMenuOptions::kFill, nullptr, nullptr);
    KTMenuOptions page(&manager);
    ASSERT_TRUE(page.Build());
    EXPECT_EQ(testsupport::ReadSurfacePixels(*draw, manager.GetUIRoot()->GetBackgroundSurface(),
                                             QFGeoBoundingBox2D(5, 5, 6, 6)),
              std::vector<uint16_t>{0x0001});
    EXPECT_EQ(page.Information().GetRenderer().Text(), cases[1].text);
    EXPECT_LT(page.Title().Box().min.y, page.Information().Box().min.y);
    // The four buttons stand in a column, graphics on top, whose lower right corner lies 30 and
    // 25 pixels inside the page's.
    const KTMenuTextButton* column[] = {&page.GraphicsButton(), &page.SoundButton(), &page.KeysButton(),
                                        &page.BackButton()};
    for (int i = 1; i < 4; ++i) EXPECT_EQ(column[i]->Box().min.y, column[i - 1]->Box().max.y + 2) << i;
    EXPECT_EQ(page.BackButton().Box().max, QFGeoPoint2D(770, 575));
}

TEST_F(KTMenuOptionsTest, EscapeOrBackLeavesAndNothingPressedAnswersFalse)
{
    const std::vector<Move> ways[] = {
        {OnOptions([this](KTMenuManager&, KTMenuOptions&) { Key(QFScanCode::Escape); })},
        {OnOptions([this](KTMenuManager& m, KTMenuOptions& page) { Click(m, page.BackButton()); })},
        // The sound and keys pages left untouched change nothing.
        {OnOptions([this](KTMenuManager& m, KTMenuOptions& page) { Click(m, page.SoundButton()); }),
         On<KTMenuSound>([this](KTMenuManager&, KTMenuSound&) { Key(QFScanCode::Escape); }),
         OnOptions([this](KTMenuManager& m, KTMenuOptions& page) { Click(m, page.KeysButton()); }),
         On<KTMenuKeyConfig>(
             [this](KTMenuManager& m, KTMenuKeyConfig& page) { Click(m, page.BackButton()); }),
         OnOptions([this](KTMenuManager&, KTMenuOptions&) { Key(QFScanCode::Escape); })},
    };
    for (const std::vector<Move>& moves : ways) EXPECT_FALSE(PlayOptions(moves));
    EXPECT_EQ(QFDrawManager::GetInstance()->GetWidth(), 800);
}

// A press on the sound page counts as a change of the options, even when that page is left by
// Cancel.
TEST_F(KTMenuOptionsTest, APressOnTheSoundPageCountsAsAChange)
{
    EXPECT_TRUE(PlayOptions({
        OnOptions([this](KTMenuManager& m, KTMenuOptions& page) { Click(m, page.SoundButton()); }),
        // A choice takes the pointer first, then the click.
        On<KTMenuSound>([this](KTMenuManager& m, KTMenuSound& page) { PointAt(m, page.Choice(1, 1)); }),
        On<KTMenuSound>([this](KTMenuManager&, KTMenuSound&) { ClickHere(); }),
        On<KTMenuSound>([this](KTMenuManager&, KTMenuSound&) { Key(QFScanCode::Escape); }),
        OnOptions([this](KTMenuManager&, KTMenuOptions&) { Key(QFScanCode::Escape); }),
    }));
}

// A new size switches the display at once; the options page closes and opens again at the new
// size (a fresh page, which saw no change itself), and the run still answers true.
TEST_F(KTMenuOptionsTest, ANewSizeRebuildsThePageAtOnceAtThatSize)
{
    bool rebuiltFresh = false;
    QFGeoBoundingBox2D rebuiltBox;
    const bool answer = PlayOptions({
        OnOptions([this](KTMenuManager& m, KTMenuOptions& page) { Click(m, page.GraphicsButton()); }),
        OnGraphics([this](KTMenuManager& m, KTMenuGraphics& page) { Click(m, page.SizeChoice(1)); }),
        OnGraphics([this](KTMenuManager&, KTMenuGraphics&) { Key(QFScanCode::Return); }),
        OnOptions([&](KTMenuManager&, KTMenuOptions& page) {
            rebuiltFresh = !page.IsChanged();
            rebuiltBox = page.GetBox();
            Key(QFScanCode::Escape);
        }),
    });
    EXPECT_TRUE(answer);
    EXPECT_TRUE(rebuiltFresh);
    EXPECT_FALSE(KTMenuOptions::IsRebuildPending());
    EXPECT_EQ(QFDrawManager::GetInstance()->GetWidth(), 1024);
    EXPECT_EQ(QFDrawManager::GetInstance()->GetHeight(), 768);
    EXPECT_EQ(Stored().screenSize, QFGeoPoint2D(1024, 768));
    // Centred on the new screen.
    EXPECT_EQ(rebuiltBox.min, QFGeoPoint2D(112, 84));
}

TEST_F(KTMenuOptionsTest, SwitchesAloneAnswerTrueWithoutARebuild)
{
    bool samePage = false;
    const bool answer = PlayOptions({
        OnOptions([this](KTMenuManager& m, KTMenuOptions& page) { Click(m, page.GraphicsButton()); }),
        OnGraphics([this](KTMenuManager& m, KTMenuGraphics& page) { Click(m, page.Switch(2)); }),
        OnGraphics([this](KTMenuManager&, KTMenuGraphics&) { Key(QFScanCode::Return); }),
        // A second visit, left with Cancel, changes nothing more.
        OnOptions([this](KTMenuManager& m, KTMenuOptions& page) { Click(m, page.GraphicsButton()); }),
        OnGraphics([this](KTMenuManager&, KTMenuGraphics& page) {
            EXPECT_FALSE(page.Switch(2).IsOn());
            Key(QFScanCode::Escape);
        }),
        OnOptions([&](KTMenuManager&, KTMenuOptions& page) {
            samePage = page.IsChanged();
            Key(QFScanCode::Escape);
        }),
    });
    EXPECT_TRUE(answer);
    EXPECT_TRUE(samePage) << "the page that ran the graphics page is still the one open";
    EXPECT_EQ(Stored().zeroStrengthEffects, 0);
    EXPECT_EQ(QFDrawManager::GetInstance()->GetWidth(), 800);
}

// With a running mission a new size reconfigures the interface, the world's view takes the
// play ground the new layout gives, and the mission's input is reset.
TEST_F(KTMenuOptionsTest, WithARunningMissionTheInterfaceAndTheViewFollowTheNewSize)
{
    KTKeyConfig keyConfig;
    testsupport::SilentPages pages;
    ReconfiguredInterface ui;
    KTServiceSet seams;
    seams.pages = &pages;
    seams.ui = &ui;
    apptest::BeginMissionTest(clock, seams, keyConfig);
    KTApplication::SetActive(true);
    {
        auto game = std::make_unique<KTGame>(nullptr, input.get(), nullptr);
        std::unique_ptr<KTEngine> world = worldtest::MakePatternedWorld(*draw, *host, 800, 500, 2000, 2000);
        ResetWatcher bus;
        KTMessenger::GetInstance()->AddListener(&bus);
        EXPECT_TRUE(PlayOptions({
            OnOptions([this](KTMenuManager& m, KTMenuOptions& page) { Click(m, page.GraphicsButton()); }),
            OnGraphics([this](KTMenuManager& m, KTMenuGraphics& page) { Click(m, page.SizeChoice(1)); }),
            OnGraphics([this](KTMenuManager&, KTMenuGraphics&) { Key(QFScanCode::Return); }),
            OnOptions([this](KTMenuManager&, KTMenuOptions&) { Key(QFScanCode::Escape); }),
        }));
        EXPECT_EQ(ui.reconfigured, 1);
        EXPECT_EQ(world->View().Size(), QFGeoVector2D(1024, 668));
        EXPECT_EQ(world->View().ScreenOffset(), QFGeoPoint2D(0, 0));
        EXPECT_EQ(bus.resets, 1);
        KTMessenger::GetInstance()->RemoveListener(&bus);
        world.reset();
        game.reset();
    }
    apptest::EndMissionTest();
    platform::SetClock(&clock);
}

TEST_F(KTMenuOptionsTest, TheSwitchesMapOntoTheirBytes)
{
    struct Case {
        int32_t index;
        uint8_t KTGraphicConfig::*byte;
    } cases[] = {
        {0, &KTGraphicConfig::elementDisplaySwitch},
        {1, &KTGraphicConfig::spareSwitch},
        {2, &KTGraphicConfig::zeroStrengthEffects},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Stored() = KTGraphicConfig();
        Stored().*c.byte = 0;
        KTGraphicConfig config;
        EXPECT_EQ(&KTMenuGraphics::SwitchByte(config, c.index), &(config.*c.byte));
        // Shown off alone, and a press turns it on in the working copy, which OK stores.
        bool others = true;
        const bool changed = PlayGraphics([&](KTMenuGraphics& page) {
            for (const Case& o : cases) {
                if (o.index == c.index) {
                    EXPECT_FALSE(page.Switch(o.index).IsOn());
                } else {
                    others = others && page.Switch(o.index).IsOn();
                }
            }
            return std::vector<PageStep>{PageStep::ClickOn(page.Switch(c.index)),
                                         PageStep::Press(QFScanCode::Return)};
        });
        EXPECT_TRUE(others);
        EXPECT_TRUE(changed);
        EXPECT_EQ(Stored().*c.byte, 1);
        // A second press turns it off again (the press of a box that is on).
        PlayGraphics([&](KTMenuGraphics& page) {
            return std::vector<PageStep>{PageStep::ClickOn(page.Switch(c.index)),
                                         PageStep::Press(QFScanCode::Return)};
        });
        EXPECT_EQ(Stored().*c.byte, 0);
    }
}

TEST_F(KTMenuOptionsTest, TheSizeChoicesAndWhatOkAndCancelKeep)
{
    struct Case {
        const char* name;
        float storedWidth, storedHeight;
        int32_t choice;  // -1: none pressed
        uint32_t leaveBy;
        bool answer;
        QFGeoPoint2D kept;
    } cases[] = {
        {"OK without a press", 800, 600, -1, QFScanCode::Return, false, {800, 600}},
        {"keypad Enter as OK", 800, 600, 1, QFScanCode::KeypadEnter, true, {1024, 768}},
        {"the checked size pressed again", 800, 600, 0, QFScanCode::Return, true, {800, 600}},
        {"a size, then Cancel", 800, 600, 1, QFScanCode::Escape, true, {800, 600}},
        {"1024 stores 768", 1024, 600, 1, QFScanCode::Return, true, {1024, 768}},
        {"back to 800 x 600", 1024, 768, 0, QFScanCode::Return, true, {800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Stored().screenSize = QFGeoPoint2D(c.storedWidth, c.storedHeight);
        const bool answer = PlayGraphics([&](KTMenuGraphics& page) {
            const int32_t checked = c.storedWidth == 800 ? 0 : 1;
            EXPECT_TRUE(page.SizeChoice(checked).IsOn());
            EXPECT_FALSE(page.SizeChoice(1 - checked).IsOn());
            std::vector<PageStep> steps;
            if (c.choice >= 0) steps.push_back(PageStep::ClickOn(page.SizeChoice(c.choice)));
            steps.push_back(PageStep::Press(c.leaveBy));
            return steps;
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(Stored().screenSize, c.kept);
    }
}

// A stored width the page does not offer checks no size and warns; it stays until a size is
// picked. The width counts as a whole number.
TEST_F(KTMenuOptionsTest, AnUnknownWidthChecksNoSizeAndWarns)
{
    struct Case {
        float width;
        bool first, second;
    } cases[] = {
        {640, false, false},
        {std::numeric_limits<float>::quiet_NaN(), false, false},
        {1e30f, false, false},
        {1024.7f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Stored().screenSize = QFGeoPoint2D(c.width, 480);
        testsupport::CollectWarnings warnings;
        const bool answer = PlayGraphics([&](KTMenuGraphics& page) {
            EXPECT_EQ(page.SizeChoice(0).IsOn(), c.first);
            EXPECT_EQ(page.SizeChoice(1).IsOn(), c.second);
            return std::vector<PageStep>{PageStep::Press(QFScanCode::Return)};
        });
        EXPECT_EQ(warnings.Count("Warning, unknown screen resolution."), c.first || c.second ? 0u : 1u);
        EXPECT_FALSE(answer);
        EXPECT_EQ(Stored().screenSize.y, 480.0f);
    }
}

// OK after a press empties the input queue and puts the page's pointer where the cursor is.
TEST_F(KTMenuOptionsTest, ApplyingClearsTheQueueAndTakesTheCursor)
{
    KTMenuManager manager(0, KTMenuGraphics::kBackground, KTMenuGraphics::kFill, nullptr, nullptr);
    KTMenuGraphics page(&manager);
    ASSERT_TRUE(page.Build());
    page.OnMessage(
        QFUIMessage{QFUIMessageCode::Activated, static_cast<QFControl*>(&page.SizeChoice(1)), 0, nullptr});
    input->SetCursorPosition(QFGeoPoint2D(123, 45));
    Key(QFScanCode::Escape);
    page.Apply();
    EXPECT_EQ(input->EventCount(), 0u);
    ASSERT_NE(manager.GetUIRoot()->GetPointer(), nullptr);
    EXPECT_EQ(manager.GetUIRoot()->GetPointer()->Position(), QFGeoPoint2D(123, 45));
    EXPECT_EQ(Stored().screenSize, QFGeoPoint2D(1024, 768));
}

}  // namespace

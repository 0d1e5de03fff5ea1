#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFWidget.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/ui/KTCharacterPortraits.h"
#include "game/ui/KTGameInterface.h"
#include "game/ui/KTMenuRenderedControls.h"
#include "game/ui/KTPortraitSlot.h"
#include "game/ui/KTUserInterface.h"
#include "game/ui/KTWidgetButtons.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/world/KTEngine.h"
#include "support/DemoTreeCopy.h"
#include "support/HeadlessScreen.h"
#include "support/TestSupport.h"
#include "tools/InterfaceLayoutFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

using namespace fixtures;

namespace {

// The pictures of the fixture's resource file, 8 x 6 each.
constexpr int32_t kPushRes = 10, kToggleRes = 11, kClockRes = 12;

std::vector<std::string> Solid(int count, uint16_t colour)
{
    std::vector<std::string> records;
    for (int i = 0; i < count; ++i)
        records.push_back(
            PictureRecord(Picture565{8, 6, std::vector<uint16_t>(48, uint16_t(colour + i))}, 0));
    return records;
}

// Menu text n reads "t<n>".
std::u16string Text(int32_t id)
{
    const std::string s = "t" + std::to_string(id);
    return std::u16string(s.begin(), s.end());
}

// What the bus carried: kind, code and value.
struct Sent {
    int32_t kind, code, value;
    bool operator==(const Sent&) const = default;
};
class Recorder : public KTMessageListener {
public:
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* c = dynamic_cast<KTMessageCode*>(&message)) sent.push_back({0, int32_t(c->code), c->value});
        if (auto* d = dynamic_cast<KTMessageData*>(&message)) sent.push_back({2, int32_t(d->code), d->value});
        return false;
    }
    std::vector<Sent> sent;
};

class UserInterface : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        cwd = std::make_unique<testsupport::CurrentDirIn>(dir.Path());
        std::vector<std::u16string> texts;
        for (int32_t id = 0; id < 500; ++id) texts.push_back(Text(id));
        ResFileBuilder b;
        b.States("BTTN", kPushRes, 0, 0b1111, Solid(4, 0x0800))
            .States("NPTF", kToggleRes, 0, 0b111111, Solid(6, 0x1000))
            .PictureList(kClockRes, 0, Solid(30, 0x2000))
            .Text(QFResourceManager::kMenuTexts, texts);
        testsupport::WriteFile(dir / "Data/Interface/ui.res", b.Build());
        resources = std::make_unique<QFResourceManager>();
        data.graphics.screenSize = QFGeoPoint2D(800, 600);
        KTServiceSet set;
        set.gameData = &data;
        services = std::make_unique<KTServiceScope>(set);
        KTMessenger::DeleteInstance();
        KTMessenger::GetInstance()->AddListener(&bus);
    }
    void TearDown() override
    {
        root.reset();
        KTMessenger::DeleteInstance();
        services.reset();
        resources.reset();
        cwd.reset();
        HeadlessScreenTest::TearDown();
    }

    // The layout written under its name, read by a fresh root with an empty binding file.
    KTUserInterface& Load(const std::vector<LayoutNode>& elements, const std::string& resource = "ui.res")
    {
        Write("layout", InterfaceLayout(resource, elements));
        Write("binding", InterfaceLayout("", {}));
        root = std::make_unique<KTUserInterface>();
        root->Initialize("Data\\Configuration\\layout.xml", "Data\\Configuration\\binding.xml");
        return *root;
    }
    void Write(const std::string& name, const std::string& text)
    {
        testsupport::WriteFile(dir / ("Data/Configuration/" + name + ".xml"), text);
    }
    void SetWidth(float width) { data.graphics.screenSize = QFGeoPoint2D(width, width * 3 / 4); }
    std::vector<float> WindowCorners()
    {
        std::vector<float> xs;
        for (uint32_t i = 0; i < root->WidgetCount(); ++i) xs.push_back(root->WidgetAt(i)->GetBox().min.x);
        return xs;
    }
    QFControl* Find(const std::u16string& name)
    {
        std::vector<QFControl*> found;
        root->FindControls(name, found);
        return found.empty() ? nullptr : found.front();
    }
    // A left click at the control's corner.
    QFUIMessage* Click(QFControl& control)
    {
        QFPointerEvent event;
        event.position = QFGeoPoint2D(control.Box().min.x + 1, control.Box().min.y + 1);
        event.edges = QFUIPointer::LeftClick;
        return control.HandlePointer(event);
    }

    testsupport::ScratchDir dir;
    std::unique_ptr<testsupport::CurrentDirIn> cwd;
    std::unique_ptr<QFResourceManager> resources;
    apptest::GameDataDouble data;
    std::unique_ptr<KTServiceScope> services;
    Recorder bus;
    std::unique_ptr<KTUserInterface> root;
};

// A "Multiple" keeps the frame of the screen width: 1024 the first, 800 the second, 640 the
// third; without a frame for the width no window is added; another width keeps the nearest.
TEST_F(UserInterface, MultipleKeepsTheFrameOfTheWidth)
{
    const LayoutNode three = LayoutMultiple(
        {LayoutFrame("1", "0", "9", "9"), LayoutFrame("2", "0", "9", "9"), LayoutFrame("3", "0", "9", "9")});
    const LayoutNode two = LayoutMultiple({LayoutFrame("1", "0", "9", "9"), LayoutFrame("2", "0", "9", "9")});
    struct Case {
        float width;
        const LayoutNode& multiple;
        std::vector<float> corners;
    } cases[] = {
        {1024, three, {1}}, {800, three, {2}}, {640, three, {3}},
        {640, two, {}},     {800, two, {2}},   {700, three, {3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        SetWidth(c.width);
        Load({LayoutFrame("50", "0", "60", "9"), c.multiple});
        std::vector<float> expected{50};
        expected.insert(expected.end(), c.corners.begin(), c.corners.end());
        EXPECT_EQ(WindowCorners(), expected);
    }
}

TEST_F(UserInterface, AFourthFrameOfAMultipleIsIgnoredWithAWarning)
{
    testsupport::CollectWarnings warnings;
    SetWidth(1024);
    Load({LayoutMultiple({LayoutFrame("1", "0", "9", "9"), LayoutFrame("2", "0", "9", "9"),
                          LayoutFrame("3", "0", "9", "9"), LayoutFrame("4", "0", "9", "9")})});
    EXPECT_EQ(WindowCorners(), std::vector<float>{1});
    EXPECT_TRUE(warnings.Saw("at most three frames"));
}

// Anchoring on 800 x 600: "-" from the screen's right or bottom edge, "+" from the frame's
// corner, no mark absolute; the play ground likewise against (0, 0).
TEST_F(UserInterface, AnchoredValuesOnTheScreen)
{
    Load({LayoutFrame("100", "+500", "-0", "-0",
                      {LayoutControl("Separator", "-40", "510", "minus", "10"),
                       LayoutControl("Separator", "+40", "+5", "plus", "10"),
                       LayoutControl("Separator", "40", "-10", "bare", "10"),
                       LayoutControl("FloorTitle", "+4", "+6")}),
          LayoutPlayGround("0", "0", "-0", "-120")});
    struct Case {
        const char16_t* name;
        float x, y;
    } cases[] = {{u"minus", 760, 510}, {u"plus", 140, 505}, {u"bare", 40, 590}};
    for (const Case& c : cases) {
        QFControl* control = Find(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Box().min, QFGeoPoint2D(c.x, c.y));
        // The size comes from the picture.
        EXPECT_EQ(control->Box().max, QFGeoPoint2D(c.x + 8, c.y + 6));
    }
    EXPECT_EQ(root->WidgetAt(0)->GetBox().min, QFGeoPoint2D(100, 500));
    EXPECT_EQ(root->WidgetAt(0)->GetBox().max, QFGeoPoint2D(800, 600));
    const QFGeoBoundingBox2D ground = root->GetPlayGround();
    EXPECT_TRUE(ground.IsValid());
    EXPECT_EQ(ground.min, QFGeoPoint2D(0, 0));
    EXPECT_EQ(ground.max, QFGeoPoint2D(800, 480));
    // The floor title's point is relative to the frame and used as it stands.
    EXPECT_EQ(root->FloorTitlePoint(), QFGeoPoint2D(4, 6));
}

// Reconfigure moves the windows to the new anchors and keeps their controls and size; a
// "Multiple" is built anew for the new width, and the play ground follows.
TEST_F(UserInterface, ReconfigureMovesWindowsAndRebuildsAMultiple)
{
    Load({LayoutFrame("-200", "-100", "-100", "-0", {LayoutControl("Separator", "+1", "+1", "sep", "10")}),
          LayoutMultiple(
              {LayoutFrame("1", "0", "9", "9", {LayoutControl("Separator", "+0", "+0", "wide", "10")}),
               LayoutFrame("2", "0", "9", "9", {LayoutControl("Separator", "+0", "+0", "mid", "10")})}),
          LayoutPlayGround("0", "0", "-0", "-100")});
    QFWidget* first = root->WidgetAt(0);
    EXPECT_EQ(first->GetBox().min, QFGeoPoint2D(600, 500));
    ASSERT_NE(Find(u"mid"), nullptr);
    SetWidth(1024);
    root->Reconfigure();
    ASSERT_EQ(root->WidgetCount(), 2u);
    EXPECT_EQ(root->WidgetAt(0), first);
    EXPECT_EQ(first->GetBox().min, QFGeoPoint2D(824, 668));
    EXPECT_EQ(first->GetBox().max, QFGeoPoint2D(924, 768));
    ASSERT_EQ(first->ChildCount(), 1u);
    EXPECT_EQ(first->ChildAt(0)->Box().min, QFGeoPoint2D(825, 669));
    EXPECT_EQ(Find(u"mid"), nullptr);
    ASSERT_NE(Find(u"wide"), nullptr);
    EXPECT_EQ(root->WidgetAt(1)->GetBox().min.x, 1);
    EXPECT_EQ(root->GetPlayGround().max, QFGeoPoint2D(1024, 668));
}

// The binding: "NONE" is tag 0, the later of two equal names counts, an unknown tag takes
// "DEF", and without "DEF" an entry (0, 0) is made for it. A destroyed root empties the table.
TEST_F(UserInterface, PortraitBinding)
{
    Load({LayoutPortraitBinding({{"NONE", 5, 6}, {"ANNA", 1, 2}, {"ANNA", 3, 4}, {"DEF", 7, 8}})});
    EXPECT_EQ(KTCharacterTag("none"), 0u);
    EXPECT_EQ(KTCharacterTag("ANNA"), uint32_t('A' | 'N' << 8 | 'N' << 16 | 'A' << 24));
    EXPECT_EQ(KTCharacterTag("DEF"), uint32_t('D' | 'E' << 8 | 'F' << 16));
    EXPECT_EQ(KTUserInterface::GetPortraitResource(0), 5);
    EXPECT_EQ(KTUserInterface::GetPortraitResource(KTCharacterTag("ANNA")), 3);
    EXPECT_EQ(KTUserInterface::GetMenuPortraitResource(KTCharacterTag("ANNA")), 4);
    EXPECT_EQ(KTUserInterface::GetPortraitResource(KTCharacterTag("BERT")), 7);
    EXPECT_EQ(KTUserInterface::GetMenuPortraitResource(KTCharacterTag("BERT")), 8);
    root.reset();
    EXPECT_TRUE(KTCharacterPortraits().empty());
    EXPECT_EQ(KTUserInterface::GetPortraitResource(KTCharacterTag("ANNA")), 0);
    ASSERT_EQ(KTCharacterPortraits().count(KTCharacterTag("DEF")), 1u);
    EXPECT_EQ(KTCharacterPortraits()[KTCharacterTag("DEF")].mres, 0);
    KTCharacterPortraits().clear();
}

// Each element makes its class with its name, text and tooltip, and a click sends its
// message: the toggles tell the new state (1 = now unchecked).
TEST_F(UserInterface, EachElementMakesItsControlAndSendsItsMessage)
{
    KTEngine::bubbleDisplay = 0;
    Load({LayoutFrame(
        "0", "400", "-0", "-0",
        {LayoutControl("Standing", "0", "400", "Stand", "10"),
         LayoutControl("Crouching", "10", "400", "Crouch", "10"),
         LayoutControl("Surrender", "20", "400", "ignored", "11"),
         LayoutControl("Bubble", "30", "400", "Bubble", "11"),
         LayoutControl("FloorChange", "40", "400", "ignored", "11"),
         LayoutControl("QuitMission", "50", "400", "QuitMission", "10"),
         LayoutControl("Separator", "60", "400", "Line", "10"),
         LayoutNode{"Clock",
                    {},
                    {LayoutControl("Sensitive", "70", "400", "Slow", "10"),
                     LayoutControl("Decorative", "80", "400", "Clock", "12")}},
         LayoutNode{"RadioGroup", {}, {LayoutControl("Formation", "90", "400", "Formation", "10")}},
         LayoutControl("Character", "100", "400", "Slot1", "10")})});
    struct Case {
        const char16_t* name;
        bool (*isClass)(QFControl*);
        int32_t tooltip;  // 0: none
        Sent click;       // kind -1: sends nothing
    };
    const Case cases[] = {
        {u"Stand", [](QFControl* c) { return dynamic_cast<KTWidgetButton*>(c) != nullptr; }, 192, {2, 38, 1}},
        {u"Crouch",
         [](QFControl* c) { return dynamic_cast<KTWidgetButton*>(c) != nullptr; },
         191,
         {2, 38, 0}},
        {u"Surrender",
         [](QFControl* c) { return dynamic_cast<KTWidgetToggle*>(c) != nullptr; },
         479,
         {0, 48, 0}},
        {u"Bubble",
         [](QFControl* c) { return dynamic_cast<KTWidgetActionToggle*>(c) != nullptr; },
         478,
         {0, 46, 1}},
        {u"FloorSwitch",
         [](QFControl* c) { return dynamic_cast<KTWidgetActionToggle*>(c) != nullptr; },
         480,
         {0, 49, 0}},
        {u"Slow",
         [](QFControl* c) { return dynamic_cast<KTWidgetActionButton*>(c) != nullptr; },
         477,
         {0, 40, 0}},
        {u"Clock",
         [](QFControl* c) { return dynamic_cast<KTMenuIconButton*>(c) != nullptr; },
         477,
         {-1, 0, 0}},
        {u"Line",
         [](QFControl* c) {
             return dynamic_cast<KTMenuIconButtonBase*>(c) != nullptr && !dynamic_cast<KTMenuIconButton*>(c);
         },
         0,
         {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        QFControl* control = Find(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->Name(), c.name);
        EXPECT_TRUE(c.isClass(control));
        EXPECT_EQ(control->HasTooltip(), c.tooltip != 0);
        if (c.tooltip) {
            EXPECT_EQ(control->TooltipText(), Text(c.tooltip));
            EXPECT_TRUE(control->HasTooltipFill());
            EXPECT_EQ(control->TooltipFillColour(), 0);
        }
        bus.sent.clear();
        Click(*control);
        std::vector<Sent> expected;
        if (c.click.kind >= 0) expected.push_back(c.click);
        // The floor switch is followed by the floor from the view, with the same value.
        if (c.click.code == 49) expected.push_back({0, 50, 0});
        EXPECT_EQ(bus.sent, expected);
    }
    // The radio group makes no control, a character its portrait; the quit button starts hidden.
    EXPECT_EQ(Find(u"Formation"), nullptr);
    EXPECT_NE(dynamic_cast<KTWidgetPortrait*>(Find(u"Slot")), nullptr);
    QFControl* quit = root->GetQuitMissionControl();
    ASSERT_NE(quit, nullptr);
    EXPECT_FALSE(quit->IsVisible());
    EXPECT_TRUE(root->WidgetAt(0)->IsChildHidden(quit));
    root->ShowQuitMission(true);
    EXPECT_TRUE(quit->IsVisible());
    EXPECT_FALSE(root->WidgetAt(0)->IsChildHidden(quit));
    bus.sent.clear();
    Click(*quit);
    EXPECT_EQ(bus.sent, (std::vector<Sent>{{0, 45, 0}}));
}

// "Bubble" starts checked exactly while the world's bubble flag is clear; SetSurrenderState
// shows the mode without sending 48.
TEST_F(UserInterface, BubbleFollowsTheFlagAndSurrenderStateSendsNothing)
{
    const std::vector<LayoutNode> layout{LayoutFrame(
        "0", "0", "99", "99",
        {LayoutControl("Bubble", "0", "0", "Bubble", "11"), LayoutControl("Surrender", "20", "0", "", "11"),
         LayoutControl("Surrender", "40", "0", "", "11")})};
    for (uint8_t flag : {0, 1}) {
        KTEngine::bubbleDisplay = flag;
        Load(layout);
        auto* bubble = dynamic_cast<KTWidgetActionToggle*>(Find(u"Bubble"));
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->IsChecked(), flag == 0);
    }
    KTEngine::bubbleDisplay = 0;
    bus.sent.clear();
    root->SetSurrenderState(true);
    std::vector<QFControl*> toggles;
    root->FindControls(u"Surrender", toggles);
    ASSERT_EQ(toggles.size(), 2u);
    for (QFControl* t : toggles) EXPECT_TRUE(dynamic_cast<KTWidgetToggle*>(t)->IsChecked());
    EXPECT_TRUE(bus.sent.empty());
}

// The floor switch and title by the world's bands and the mission's code.
TEST_F(UserInterface, SetFloorByBandsAndMission)
{
    Load({LayoutFrame("0", "0", "99", "99", {LayoutControl("FloorChange", "0", "0", "", "11")})});
    auto* floorSwitch = dynamic_cast<KTWidgetActionToggle*>(Find(u"FloorSwitch"));
    ASSERT_NE(floorSwitch, nullptr);
    struct Mission : apptest::GameDataDouble {
        uint32_t code = 0;
        KTMissionEntry* GetCurrentMission() override { return nullptr; }
        uint32_t GetMissionIdOf(KTMissionEntry*) override { return code; }
    } mission;
    KTServiceSet set;
    set.gameData = &mission;
    KTServiceScope scope(set);
    auto Code = [](char a, char b) { return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8; };
    mission.code = Code('M', '1');

    struct Case {
        int32_t bandHeight;  // 0: one band
        uint32_t band;
        bool visible, checked;
        int32_t text;
    } cases[] = {
        {0, 0, false, false, 383},  {0, 3, false, false, 383},  {480, 0, true, true, 384},
        {480, 1, true, false, 383}, {480, 2, true, false, 384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bandHeight * 10 + int(c.band));
        KTEngine world(host.get(), 320, 240);
        world.levelSize = QFGeoVector2D(640, 1536);
        world.View().SetBands(c.bandHeight, c.bandHeight ? 32 : 0);
        ASSERT_EQ(world.GetLevelBandCount(), c.bandHeight ? 3u : 1u);
        root->SetFloor(c.band);
        EXPECT_EQ(floorSwitch->IsVisible(), c.visible);
        if (c.visible) {
            EXPECT_EQ(floorSwitch->IsChecked(), c.checked);
        }
        EXPECT_EQ(root->FloorTitle(), Text(c.text));
    }

    // Every code of the table, band 1 and another band.
    KTEngine world(host.get(), 320, 240);
    world.levelSize = QFGeoVector2D(640, 1536);
    world.View().SetBands(480, 32);
    const struct {
        char a, b;
        int32_t band1, other;
    } table[] = {
        {'M', '1', 383, 384}, {'M', '2', 385, 386}, {'M', 'A', 381, 382}, {'M', 'B', 375, 376},
        {'M', 'F', 369, 370}, {'M', 'L', 367, 368}, {'M', 'M', 371, 372}, {'M', 'P', 377, 378},
        {'M', 'R', 373, 374}, {'M', 'T', 379, 380}, {'P', '1', 403, 404}, {'P', '2', 405, 406},
        {'P', 'A', 387, 388}, {'P', 'B', 393, 394}, {'P', 'F', 399, 400}, {'P', 'L', 401, 402},
        {'P', 'M', 397, 398}, {'P', 'P', 395, 396}, {'P', 'R', 391, 392}, {'P', 'T', 389, 390},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(std::string(1, t.a) + t.b);
        mission.code = Code(t.a, t.b);
        root->SetFloor(1);
        EXPECT_EQ(root->FloorTitle(), Text(t.band1));
        root->SetFloor(0);
        EXPECT_EQ(root->FloorTitle(), Text(t.other));
    }
    // An unknown code warns and keeps the title.
    testsupport::CollectWarnings warnings;
    mission.code = Code('X', 'Y');
    root->SetFloor(1);
    EXPECT_TRUE(warnings.Saw("ACH ! (KTUserInterface::SetFloor) Unknown mission ID."));
    EXPECT_EQ(root->FloorTitle(), Text(390));
}

// The clock's step at reserves 1499, 50 and 49 reaches every control whose name begins with
// "Clock".
TEST_F(UserInterface, ClockStepsReachEveryClock)
{
    Load({LayoutFrame("0", "0", "99", "99",
                      {LayoutNode{"Clock",
                                  {},
                                  {LayoutControl("Decorative", "0", "0", "Clock", "12"),
                                   LayoutControl("Decorative", "10", "0", "Clock2", "12")}}})});
    std::vector<QFControl*> clocks;
    root->FindControls(u"Clock", clocks);
    ASSERT_EQ(clocks.size(), 2u);
    for (auto [reserve, step] : {std::pair{1499u, 0}, {50u, 28}, {49u, 29}}) {
        root->UpdateClock(uint16_t((1499u - reserve) / 50u));
        for (QFControl* clock : clocks) EXPECT_EQ(dynamic_cast<KTMenuIconButton*>(clock)->GetValue(), step);
    }
}

// Bad XML and a resource that is not a plain file name end the program naming the file.
TEST_F(UserInterface, BadFilesAreFatal)
{
    Write("broken", "<Interface><Frame></Interface>");
    root = std::make_unique<KTUserInterface>();
    auto report =
        testsupport::ExpectFatal([&] { root->Initialize("Data\\Configuration\\broken.xml", nullptr); },
                                 "Unable to parse configuration file (%s)");
    EXPECT_TRUE(report.has_value());
    testsupport::ExpectFatal([&] { root->Load("Data\\Configuration\\missing.xml"); },
                             "Unable to parse configuration file (%s)");
    for (const char* resource : {"../ui.res", "sub/ui.res", "sub\\ui.res", "/tmp/ui.res", "C:ui.res"}) {
        SCOPED_TRACE(resource);
        Write("unsafe", InterfaceLayout(resource, {}));
        testsupport::CollectWarnings reports;
        auto unsafe =
            testsupport::ExpectFatal([&] { root->Load("Data\\Configuration\\unsafe.xml"); },
                                     "VERBOTEN : resource file %s named by %s is not a plain file name !");
        ASSERT_TRUE(unsafe.has_value());
        EXPECT_TRUE(reports.Saw("Data\\Configuration\\unsafe.xml"));
    }
}

}  // namespace

namespace {

// A portrait as the root sees it: a control named "Slot..." with the character bound by id.
class FakePortrait : public KTMenuIconButtonBase, public KTPortraitSlot {
public:
    explicit FakePortrait(const std::u16string& name, int32_t actor = -1) : bound(actor) { SetName(name); }
    bool IsBound() const override { return bound >= 0; }
    int32_t BoundActor() const override { return bound; }
    void Unbind() override { bound = -1; }
    void SelectItem(int32_t object) override { selected = object; }
    void SetCarFlag(uint8_t value) override { car = value; }
    int32_t bound, selected = -2;
    uint8_t car = 9;
};

}  // namespace

// The portraits are the controls whose name begins with "Slot", window by window.
TEST_F(UserInterface, PortraitQueries)
{
    Load({LayoutFrame("0", "0", "99", "99"), LayoutFrame("100", "0", "199", "99")});
    auto* a = new FakePortrait(u"Slot1", 7);
    auto* b = new FakePortrait(u"Slot2");
    auto* c = new FakePortrait(u"SlotX", 7);
    auto* d = new FakePortrait(u"Other", 8);
    root->WidgetAt(1)->AddChild(c);
    root->WidgetAt(0)->AddChild(a);
    root->WidgetAt(0)->AddChild(d);
    root->WidgetAt(0)->AddChild(b);
    QFList<KTPortraitSlot*> slots;
    root->CollectSlots(slots);
    ASSERT_EQ(slots.Count(), 3u);
    EXPECT_EQ(slots.At(0), a);
    EXPECT_EQ(slots.At(1), b);
    EXPECT_EQ(slots.At(2), c);
    EXPECT_EQ(root->GetPortraitByIndex(2), c);
    EXPECT_EQ(root->GetPortraitByIndex(3), nullptr);
    EXPECT_EQ(root->FindFreePortrait(), b);
    EXPECT_EQ(root->GetPortraitOf(7), a);
    EXPECT_EQ(root->GetPortraitOf(8), nullptr);
    root->SetPortraitFlag(7, 1);
    EXPECT_EQ(a->car, 1);
    EXPECT_EQ(c->car, 1);
    EXPECT_EQ(b->car, 9);

    // Only bound portraits whose actor is selected mark the object; none at all without a
    // selection.
    KTEngine world(host.get(), 320, 240);
    root->NotifySelectedInventories(5);
    EXPECT_EQ(a->selected, -2);
    EXPECT_EQ(b->selected, -2);
    world.Selection() = {7};
    root->NotifySelectedInventories(5);
    EXPECT_EQ(a->selected, 5);
    EXPECT_EQ(c->selected, 5);
    EXPECT_EQ(b->selected, -2);

    // Unbinding lets go of the first portrait of the actor only.
    root->UnbindActor(7);
    EXPECT_FALSE(a->IsBound());
    EXPECT_TRUE(c->IsBound());
    EXPECT_EQ(root->FindFreePortrait(), a);
}

// The game's interface owns the mission's root: the pointer is the root's (it follows the
// mouse inside the screen and turns buttons into edges), an event over a control is taken,
// the play ground is the layout's, and the root goes with DestroyInterface.
TEST_F(UserInterface, GameInterfaceAnswersThroughItsRoot)
{
    Write("layout",
          InterfaceLayout("ui.res", {LayoutFrame("0", "-100", "-0", "-0",
                                                 {LayoutControl("Standing", "+0", "+0", "Standing", "10")}),
                                     LayoutPlayGround("0", "0", "-0", "-100")}));
    Write("binding", InterfaceLayout("", {}));
    KTGameInterface game;
    EXPECT_EQ(game.Root(), nullptr);
    EXPECT_FALSE(game.GetPlayGround().IsValid());
    game.InitializeInterface("Data\\Configuration\\layout.xml", "Data\\Configuration\\binding.xml");
    ASSERT_NE(game.Root(), nullptr);
    EXPECT_EQ(game.GetPlayGround().max, QFGeoPoint2D(800, 500));

    using namespace PointerButton;
    uint8_t keys[256] = {};
    QFMouseRecord none;
    game.SetPointerPosition(QFGeoPoint2D(100, 100));  // no pointer before the first event
    EXPECT_EQ(game.GetPointerPosition(), QFGeoPoint2D(0, 0));
    EXPECT_FALSE(game.RouteEvent(none, keys, true));
    game.SetPointerPosition(QFGeoPoint2D(100, 100));
    struct Move {
        int16_t dx, dy;
        QFGeoPoint2D after;
        bool taken;
    } moves[] = {// Inside the band's window the interface takes the event, over its control or not.
                 {25, -40, {125, 60}, false},
                 {1000, 1000, {799, 599}, true},
                 {-799, -98, {0, 501}, true}};
    for (const Move& m : moves) {
        QFMouseRecord mouse;
        mouse.dx = m.dx;
        mouse.dy = m.dy;
        EXPECT_EQ(game.RouteEvent(mouse, keys, false), m.taken) << m.dx;
        EXPECT_EQ(game.GetPointerPosition(), m.after) << m.dx;
    }
    QFMouseRecord down;
    down.button0 = 1;
    game.RouteEvent(down, keys, false);
    EXPECT_EQ(game.GetPointerButtons(), LeftHeld);
    down.button0 = 0;
    bus.sent.clear();
    game.RouteEvent(down, keys, false);
    EXPECT_EQ(game.GetPointerButtons(), LeftClick);
    EXPECT_EQ(bus.sent, (std::vector<Sent>{{2, 38, 1}}));
    game.ResetInterfaceInput();
    EXPECT_EQ(game.GetPointerButtons(), 0);
    EXPECT_FALSE(game.IsDragging());

    game.DestroyInterface();
    EXPECT_EQ(game.Root(), nullptr);
    EXPECT_FALSE(game.RouteEvent(none, keys, false));
}

// The demo tree's layout: at each width the band below the map holds every control of the
// interface, the map takes the rest of the screen, and every demo character has a portrait of
// its own besides the default.
TEST_F(UserInterface, TheDemoLayoutBuildsTheBandAtEveryWidth)
{
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    for (float width : {640.0f, 800.0f, 1024.0f}) {
        SCOPED_TRACE(width);
        SetWidth(width);
        root = std::make_unique<KTUserInterface>();
        root->Initialize(KTUserInterface::LayoutFile, KTUserInterface::BindingFile);
        ASSERT_EQ(root->WidgetCount(), 1u);
        const float height = width * 3 / 4;
        EXPECT_EQ(root->WidgetAt(0)->GetBox().min, QFGeoPoint2D(0, height - 120));
        EXPECT_EQ(root->GetPlayGround().max, QFGeoPoint2D(width, height - 120));
        for (const char16_t* name : {u"Standing", u"Crouching", u"Surrender", u"Bubble", u"FloorSwitch",
                                     u"Clock", u"SlowMotion", u"QuitMission"}) {
            QFControl* control = Find(name);
            ASSERT_NE(control, nullptr);
            // Inside the band, with a picture of its own.
            EXPECT_GE(control->Box().min.y, height - 120);
            EXPECT_LE(control->Box().max.x, width);
            EXPECT_GT(control->Box().max.x, control->Box().min.x);
        }
        EXPECT_EQ(root->FloorTitlePoint(), QFGeoPoint2D(12, 12));
    }
    const int32_t fallback = KTUserInterface::GetPortraitResource(KTCharacterTag("DEF"));
    EXPECT_NE(fallback, 0);
    for (const char* code : {"GAN1", "GAN4", "FED1", "FED4"}) {
        EXPECT_NE(KTUserInterface::GetPortraitResource(KTCharacterTag(code)), fallback) << code;
        EXPECT_NE(KTUserInterface::GetMenuPortraitResource(KTCharacterTag(code)), 0) << code;
    }
}

/*
 * Checks the character portraits by building a whole interface in a scratch directory from
 * generated pictures, layout and binding, then driving it as the game would. A character takes a
 * slot when it is given its record; tests then call Update or HandlePointer and read the outcome
 * from widget state, screen pixels or the messages a listener recorded. The pictures are flat
 * colours, so one pixel tells which picture was drawn. Interface services, messenger, service
 * scope and drag manager are global, so set-up and tear-down must keep their order.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/ScreenFixture.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTArchiveVersions.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageElementEvent.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTMessengerWorld.h"
#include "game/app/KTServices.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/navigation/PathTestSetup.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTGameInterface.h"
#include "game/ui/KTWidgetInventory.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/world/PathWorld.h"
#include "support/TestSupport.h"
#include "tools/InterfaceLayoutFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

using namespace fixtures;

namespace {

// The fixture's pictures. The gauge picture's row n is colour kGaugeBase + n; the slots lie at
// (20, 30) and (120, 30) of a frame at (100, 400).
enum : int32_t { kSlot = 10, kGauge = 11, kGaugeFrame = 12, kStars = 13, kCar = 14, kFace = 15 };
// Pixels of this colour are left out when a picture is drawn: the gauge frame is filled with it
// inside, and the colours of the band are still read there.
constexpr uint16_t kKey = 0x07C0;
// The gauge colours run from 0x0100 to 0x0164, clear of the other bases, so a pixel less
// kGaugeBase is the row it came from.
constexpr uint16_t kGaugeBase = 0x0100, kSlotColour = 0x2000, kFrameEdge = 0x4000, kFaceColour = 0x6000;
constexpr uint16_t kStarFull = 0x8000, kStarBonus = 0x8800, kStarMissing = 0x9000, kIconColour = 0xA000;
constexpr float kFrameX = 100, kFrameY = 400;
constexpr float kSlotX = kFrameX + 20, kSlotY = kFrameY + 30;
// Parts relative to the slot: face 20 x 20, gauge (0, 22) 12 x 10, stars (24, 0) 4 x 4, car
// (0, 34), name box (0, 34)-(20, 44).
constexpr float kGaugeX = kSlotX, kGaugeY = kSlotY + 22, kStarsX = kSlotX + 24, kStarsY = kSlotY;

std::string Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    return PictureRecord(Picture565{w, h, std::vector<uint16_t>(size_t(w) * h, colour)}, 0);
}

std::string GaugePicture()
{
    // One row for each percentage from 0 to 100, hence 101 rows; the width is that of the gauge.
    Picture565 p{12, 101, {}};
    for (uint16_t row = 0; row <= 100; ++row)
        for (int x = 0; x < 12; ++x) p.pixels.push_back(uint16_t(kGaugeBase + row));
    return PictureRecord(p, 0);
}

// A frame with its inside keyed, so that the band shows through it.
std::string GaugeFrame()
{
    // The loops start at 1 and stop one short of the size, which leaves a border one pixel wide in
    // kFrameEdge. The band can show at x 1 to 10 and y 1 to 8.
    Picture565 p{12, 10, std::vector<uint16_t>(120, kFrameEdge)};
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 11; ++x) p.pixels[size_t(y) * 12 + x] = kKey;
    return PictureRecord(p, 0);
}

// The inventory strip under the face: cells of 10 x 10 from (0, 50).
constexpr float kStripX = kSlotX, kStripY = kSlotY + 50;
LayoutNode Strip()
{
    LayoutNode strip = LayoutControl("Inventory", "+0", "+50", "", "16");
    strip.attributes.emplace_back("xspace", "10");
    strip.attributes.emplace_back("yspace", "10");
    return strip;
}

// The x is relative to the frame and the children's offsets to the slot. "+20" in a frame at 100
// puts the slot at 120, its gauge at y 400 + 30 + 22 = 452; the kSlot, kGauge and kStars constants
// repeat these sums and must change with them.
LayoutNode Slot(const std::string& x, const std::string& name)
{
    LayoutNode life = LayoutControl("Life", "+0", "+22", "", std::to_string(kGauge));
    life.attributes.emplace_back("frameres", std::to_string(kGaugeFrame));
    LayoutNode text{"Name", {{"xmin", "+0"}, {"ymin", "+34"}, {"xmax", "+20"}, {"ymax", "+44"}}, {}};
    LayoutNode node = LayoutControl("Character", x, "+30", name, std::to_string(kSlot));
    // The last child has a name and a picture number that the fixture defines nowhere else, so
    // each interface built here has to load with such an entry in its slots.
    node.children = {life,
                     text,
                     LayoutControl("Stars", "+24", "+0", "", std::to_string(kStars)),
                     LayoutControl("Car", "+0", "+34", "", std::to_string(kCar)),
                     Strip(),
                     LayoutControl("Unknown", "+0", "+0", "", "99")};
    return node;
}

// What the bus carried of element commands and element events.
struct Bus : KTMessageListener {
    // Sorts messages by their dynamic type: commands about an element go to one list, events
    // between elements to the other, and other kinds are not recorded.
    bool HandleEvent(KTMessage& message) override
    {
        // The bus's own note after each selection command is left out.
        if (auto* d = dynamic_cast<KTMessageData*>(&message); d && d->code != ElementCommand::SelectionDone)
            commands.push_back({int32_t(d->code), d->element});
        if (auto* e = dynamic_cast<KTMessageElementEvent*>(&message))
            events.push_back({e->first, e->second, e->value});
        return false;
    }
    struct Command {
        int32_t code;
        KTElement* element;
    };
    std::vector<Command> commands;
    // The ends are kept as void*, so a comparison must first cast to the base class whose address
    // the sender stored. For a portrait that is KTDropTarget; the address of the whole widget may
    // differ.
    struct Event {
        void* first;
        void* second;
        int32_t value;
    };
    std::vector<Event> events;
};

// The bus's view of the mission: every character ready and selected, so that it lets the
// portrait's selection commands through.
struct AllSelected : KTMessengerWorld {
    AllSelected() { KTMessengerWorld::Set(this); }
    ~AllSelected() override { KTMessengerWorld::Set(nullptr); }
    uint32_t GetPCCount() override { return 0; }
    KTElement* GetPC(uint32_t) override { return nullptr; }
    bool IsPCReady(KTElement*) override { return true; }
    bool IsSelected(KTElement*) override { return true; }
    uint32_t GetSelectionCount() override { return 1; }
};

// The world's side of a sequence without an actor: what it was asked to run.
struct ActorlessRecorder : KTActorlessCommands {
    // The previous handler is read in the initializer list, before the body installs this one; the
    // other way round the destructor would restore a pointer to itself.
    ActorlessRecorder() : previous(KTActorlessCommands::Current()) { KTActorlessCommands::SetCurrent(this); }
    ~ActorlessRecorder() override { KTActorlessCommands::SetCurrent(previous); }
    void RunSequence(KTSequenceElement& element) override
    {
        // One row per element: type, actor id and message number, with -1 where the element has no
        // message field.
        ran.push_back({element.type, element.actorId, element.FieldOr(KTCommandField::Message, -1)});
    }
    bool SerializeElementReference(QFFile&, int32_t&) override { return true; }
    KTActorlessCommands* previous;
    std::vector<std::vector<int32_t>> ran;
};

class Portraits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The interface is registered before the world and the characters exist, because giving a
        // character its record already asks for a portrait.
        KTInterfaceServices::Set(&ui);
        // The world hears the same bus: it selects what a click selects.
        KTMessenger::DeleteInstance();
        // Deleting the old instance first gives the test a messenger without listeners left by an
        // earlier one. The recorder joins before the world is built.
        KTMessenger::GetInstance()->AddListener(&bus);
        level.emplace(pathtest::BlocksPlan());
        // Filler for the other menu texts; the rating text alone gets a pattern, so that a rating
        // of 3 reads "r3/10".
        std::vector<std::u16string> texts(400, u"x");
        texts[KTWidgetPortrait::kRatingText] = u"r%d/%d";
        ResFileBuilder b;
        // Two pictures per list, for a widget's value 0 (active) and 1 (inactive). The slot's
        // second colour is one higher, so the two looks can be told apart; both gauge pictures are
        // the same, so the band tests hold in either look.
        b.PictureList(kSlot, 0, {Solid(20, 50, kSlotColour), Solid(20, 50, kSlotColour + 1)})
            .PictureList(kGauge, 0, {GaugePicture(), GaugePicture()})
            .PictureList(kGaugeFrame, 0, {GaugeFrame(), GaugeFrame()})
            .PictureList(kStars, 0,
                         {Solid(4, 4, kStarFull), Solid(4, 4, kStarBonus), Solid(4, 4, kStarMissing)})
            .States("BTTN", kCar, 0, 0b1111, {Solid(8, 6, 1), Solid(8, 6, 2), Solid(8, 6, 3), Solid(8, 6, 4)})
            .PictureList(kFace, 0, {Solid(20, 20, kFaceColour), Solid(20, 20, kFaceColour + 1)})
            .Picture(KTWidgetPortrait::kRatingIconSideZero, 0, Solid(4, 4, kIconColour))
            .Text(QFResourceManager::kMenuTexts, texts);
        testsupport::WriteFile(dir / "Data/Interface/ui.res", b.Build());
        // The interface is given relative paths, so the working directory must be the scratch
        // directory before InitializeInterface runs.
        cwd = std::make_unique<testsupport::CurrentDirIn>(dir.Path());
        resources = std::make_unique<QFResourceManager>();
        data.graphics.screenSize = QFGeoPoint2D(800, 600);
        KTServiceSet set;
        set.gameData = &data;
        set.ui = &ui;
        services = std::make_unique<KTServiceScope>(set);
        testsupport::WriteFile(
            dir / "Data/Configuration/layout.xml",
            InterfaceLayout("ui.res",
                            {LayoutFrame(std::to_string(int(kFrameX)), std::to_string(int(kFrameY)), "700",
                                         "560", {Slot("+20", "Slot1"), Slot("+120", "Slot2")})}));
        testsupport::WriteFile(dir / "Data/Configuration/binding.xml",
                               InterfaceLayout("", {LayoutPortraitBinding({{"DEF", kFace, kFace}})}));
        // By now the files, the working directory, the resource manager and the services must be
        // in place, since building the widgets draws on them.
        ui.InitializeInterface("Data\\Configuration\\layout.xml", "Data\\Configuration\\binding.xml");
        profile.id = 0x314E4147;  // "GAN1"
        // A maximum other than 100 keeps life points and percentages apart: 60 points are 50
        // percent, so a test that mixed them up would fail.
        profile.maximumLife = 120;
        profile.displayName = u"Vinnie";
    }
    void TearDown() override
    {
        // A drag keeps a pointer to its source, a portrait or a strip, so it has to end before the
        // interface destroys them.
        KTDragDropManager::GetInstance()->CancelDrag();
        // The world goes while interface, messenger and services still stand, so its elements can
        // still reach them on their way out.
        level.reset();
        ui.DestroyInterface();
        KTDragDropManager::DeleteInstance();
        KTMessenger::DeleteInstance();
        KTInterfaceServices::Set(nullptr);
        services.reset();
        resources.reset();
        // The scratch directory must stop being the working directory before the dir member is
        // destroyed.
        cwd.reset();
    }

    // A character of the fixture's profile given its record, so taking a portrait.
    KTElementActorPC& AddPc()
    {
        // Records are stored in the order of the calls, and tests rely on it: records[0] belongs
        // to the first character added, records[2] to the third.
        records.push_back(std::make_unique<KTStateHuman>(&profile));
        auto* pc = new KTElementActorPC();
        pc->Placement().layer = 0;
        pc->Placement().sector = level->Area();
        pc->SetMapPoint(QFGeoPoint2D(150, 150));
        // This is the step that binds a free portrait slot, so the character's layer, sector and
        // position are filled in before it.
        pc->SetCharacter(records.back().get(), level->world.get(), false);
        pc->SetPosture(KTHumanPosture::Standing);
        return *pc;
    }
    // The cast is dereferenced unchecked, so the index must be 0 or 1, the two slots of the
    // layout.
    KTWidgetPortrait& SlotAt(uint32_t index)
    {
        return *dynamic_cast<KTWidgetPortrait*>(ui.Root()->GetPortraitByIndex(index));
    }
    // The portrait of a character of its own, shown.
    KTWidgetPortrait& Shown(KTElementActorPC*& pc)
    {
        // The character takes slot 0 only while that is free, so call this before any other AddPc
        // in a test.
        pc = &AddPc();
        KTWidgetPortrait& portrait = SlotAt(0);
        portrait.SetVisible(true);
        // Creating and binding a character may itself send commands; dropping them leaves a test
        // with those it causes.
        bus.commands.clear();
        return portrait;
    }
    uint16_t Pixel(float x, float y)
    {
        const std::vector<uint16_t> px = screen.Pixels(0);
        return screen.At(px, int(x), int(y));
    }
    // With edges 0 the event is a plain pointer position, which is how the tests hover over
    // something.
    static QFPointerEvent At(float x, float y, uint16_t edges)
    {
        QFPointerEvent e;
        e.position = QFGeoPoint2D(x, y);
        e.edges = edges;
        return e;
    }

    // An object of a profile of its own, carried by the character and placed by its strip.
    int32_t Carry(KTElementActorPC& pc, KTObjectType type, KTSkill skill, int32_t sizeClass)
    {
        // The object is handed a bare pointer to its profile, so the profile moves into the
        // fixture and stays there for as long as the object lives.
        auto p = std::make_unique<KTObjectProfile>();
        p->type = type;
        p->skill = skill;
        p->frameSize = sizeClass;
        p->amount = 1;
        auto* object = new KTElementObject();
        object->InitFromProfile(p.get(), nullptr, nullptr, 0);
        // The inventory names objects by id, so the object joins the world first, where the id can
        // be looked up.
        level->world->AddElement(object, false, true, -1);
        objectProfiles.push_back(std::move(p));
        pc.AddInventoryObject(object->Id(), false);
        // Makes the strip place the new object at once; the tests read its entries without an
        // Update in between.
        ui.RefreshPortrait(&pc);
        return object->Id();
    }
    // Outlives the world, which TearDown ends first, so no object is left with a profile that has
    // gone.
    std::vector<std::unique_ptr<KTObjectProfile>> objectProfiles;

    screentest::Screen screen{800, 600};
    testsupport::ScratchDir dir;
    std::optional<worldtest::PathWorld> level;
    std::unique_ptr<testsupport::CurrentDirIn> cwd;
    std::unique_ptr<QFResourceManager> resources;
    apptest::GameDataDouble data;
    std::unique_ptr<KTServiceScope> services;
    KTGameInterface ui;
    Bus bus;
    // Declared before records because each record points to it: members are destroyed in reverse
    // order, so the records go first.
    KTSoldierProfile profile;
    std::vector<std::unique_ptr<KTStateHuman>> records;
};

TEST(PortraitValues, LifePercentageNeverShowsALivingCharacterDeadOrAWoundedOneWhole)
{
    // 1 of 120 is 0.83 percent and is raised to 1; 119 of 120 is 99.17 and stays at 99. A maximum
    // of 0 yields 0 even with 5 life points, so it must be caught before dividing.
    const struct {
        uint32_t life, maximum;
        uint16_t pct;
    } cases[] = {{0, 120, 0},   {1, 120, 1}, {119, 120, 99}, {120, 120, 100},
                 {60, 120, 50}, {5, 0, 0},   {0, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(KTWidgetPortrait::LifePercentage(c.life, c.maximum), c.pct) << c.life << "/" << c.maximum;
}

TEST(PortraitValues, StarsSplitATotalByItsModifier)
{
    // The base is the total less the size of the modifier, whatever its sign: 5 with +2 gives 3
    // and 2 bonus, 5 with -2 gives 3 and 2 missing. Where nothing is left, as for 2 with -2, the
    // base is 0 and one missing star stands for it.
    const struct {
        int32_t total, modifier;
        bool medicine;
        int32_t base, bonus, malus;
    } cases[] = {
        {5, -2, false, 3, 0, 2},  // skill 7, modifier -2
        {5, 2, false, 3, 2, 0},   // skill 3, modifier +2
        {0, 0, false, 0, 0, 1},   // shooting with nothing: one missing star
        {0, 0, true, 0, 0, 0},    // medicine with nothing: none
        {0, -2, true, 0, 0, 2},   // medicine below nothing: two missing stars
        {2, -2, false, 0, 0, 1},  // a total that the modifier eats
    };
    for (const auto& c : cases) {
        const KTWidgetPortrait::StarCounts s = KTWidgetPortrait::CountStars(c.total, c.modifier, c.medicine);
        EXPECT_EQ((std::vector<int32_t>{s.base, s.bonus, s.malus}),
                  (std::vector<int32_t>{c.base, c.bonus, c.malus}))
            << c.total << " " << c.modifier << " " << c.medicine;
    }
}

TEST_F(Portraits, CharactersGivenTheirRecordTakeTheFreeSlotsInTheirInactiveLook)
{
    KTElementActorPC& first = AddPc();
    KTElementActorPC& second = AddPc();
    EXPECT_EQ(SlotAt(0).BoundActor(), first.ElementId());
    EXPECT_EQ(SlotAt(1).BoundActor(), second.ElementId());
    EXPECT_EQ(SlotAt(0).Background()->GetValue(), 1);
    EXPECT_EQ(SlotAt(0).LifeGauge()->GetValue(), 1);
    EXPECT_EQ(ui.GetPortraitActor(1), &second);

    // No slot left: the third goes without, and the others keep theirs.
    KTElementActorPC& third = AddPc();
    EXPECT_FALSE(ui.HasPortrait(&third));
    // Calls about a character without a portrait must pass without effect on the slots of the
    // others.
    ui.SetPortraitVisible(&third, true);
    ui.UpdatePortraitLifeGauge(&third, 3);
    EXPECT_EQ(SlotAt(0).BoundActor(), first.ElementId());

    // Given its record again, a character keeps its one portrait.
    first.SetCharacter(records[0].get(), nullptr, false);
    // A second binding would have taken a slot or pushed somebody out, so the neighbour's slot is
    // looked at as well as the character's own, which is freed next.
    EXPECT_EQ(SlotAt(1).BoundActor(), second.ElementId());

    ui.UnbindActor(&first);
    EXPECT_FALSE(SlotAt(0).IsBound());
    // A freed slot is not handed to a waiting character by itself; the third gets it on being
    // given its record again.
    third.SetCharacter(records[2].get(), nullptr, false);
    EXPECT_EQ(SlotAt(0).BoundActor(), third.ElementId());

    ui.ActivatePortrait(&third);
    // Activating switches the background to value 0 and brings up the car button, which the car
    // test below depends on.
    EXPECT_EQ(SlotAt(0).Background()->GetValue(), 0);
    EXPECT_TRUE(SlotAt(0).Car()->IsVisible());
}

TEST_F(Portraits, TheBandIsTheGaugeRowOfTheLifePercentageUnderTheFrame)
{
    KTElementActorPC* pc = nullptr;
    KTWidgetPortrait& portrait = Shown(pc);
    const struct {
        int32_t life;
        uint16_t row;
    } cases[] = {{120, 100}, {119, 99}, {60, 50}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        // AddLifePoints takes a difference, so the target is reached from whatever the last case
        // left: from 119 to 60 it adds -59.
        pc->CharacterRecord()->AddLifePoints(c.life - pc->CharacterRecord()->GetLifePoints());
        portrait.Update();
        EXPECT_EQ(portrait.LifeGauge()->GetRenderer().Percentage(), c.row) << c.life;
        // The same colour at the top, middle and bottom of the inside shows that one row is
        // stretched over the whole height. With 60 points that is row 50, colour 0x0132.
        for (int y : {1, 5, 8})
            EXPECT_EQ(Pixel(kGaugeX + 5, kGaugeY + float(y)), kGaugeBase + c.row) << c.life;
        EXPECT_EQ(Pixel(kGaugeX, kGaugeY + 5), kFrameEdge);
    }
}

TEST_F(Portraits, StarsGrowUpwardsFromTheSixthPlaceFullThenMissing)
{
    KTElementActorPC* pc = nullptr;
    KTWidgetPortrait& portrait = Shown(pc);
    // Stars normally appear for a dragged, hovered or selected object; with none here they are
    // switched on by hand.
    portrait.Stars()->SetVisible(true);
    portrait.SetSkillCounts(3, 0, 2);
    portrait.Update();
    // (3, 0, 2): one full star at place 5, then two missing at 4 and 3.
    const uint16_t expected[] = {0, 0, 0, kStarMissing, kStarMissing, kStarFull};
    // Places are 4 pixels high and counted from the top, so place 5 is read at y 21 and place 0 at
    // y 1. The untouched places still hold the screen's 0.
    for (int place = 0; place < 6; ++place)
        EXPECT_EQ(Pixel(kStarsX + 1, kStarsY + float(place * 4 + 1)), expected[place]) << place;
    // A total of 5 with a bonus of 2: five full stars.
    portrait.SetSkillCounts(3, 2, 0);
    // Wipes the stars of the first drawing, which could otherwise pass for new ones.
    screen.Fill(0, 0);
    portrait.Update();
    // Five stars fill places 5 up to 1, so y 5 is the topmost star and y 1 above it stays empty.
    EXPECT_EQ(Pixel(kStarsX + 1, kStarsY + 5), kStarFull);
    EXPECT_EQ(Pixel(kStarsX + 1, kStarsY + 1), 0);
}

TEST_F(Portraits, ACountsChangeRedrawsAndAnEqualOneDoesNot)
{
    KTElementActorPC* pc = nullptr;
    KTWidgetPortrait& portrait = Shown(pc);
    portrait.SetSkillCounts(1, 0, 0);
    // Collects until nothing is pending, so that the redraw counts below start from 0.
    while (portrait.CollectDraw(0)) {
    }
    portrait.SetSkillCounts(1, 0, 0);
    EXPECT_EQ(portrait.Redraws(), 0);
    portrait.UpdateGaugeByIndex(0);  // level 0: one missing star
    // A change asks for two redraws, one for each screen buffer.
    EXPECT_EQ(portrait.Redraws(), 2);
    EXPECT_EQ(portrait.Stars()->GetRenderer().Malus(), 1);
    // Without an object there is no skill to show, so the stars are hidden instead of set to zero.
    portrait.UpdateSkillGauge(nullptr);
    EXPECT_FALSE(portrait.Stars()->IsVisible());
}

TEST_F(Portraits, TheRatingShowsForItsUpdatesAndIsAskedAgainHalfWay)
{
    KTElementActorPC* pc = nullptr;
    KTWidgetPortrait& portrait = Shown(pc);
    portrait.Update();
    EXPECT_EQ(portrait.Text(), u"Vinnie");

    portrait.rating = 3;
    portrait.ratingCountdown = KTWidgetPortrait::kRatingShown;
    // Each Update takes one off the countdown: 25 here, 1 for the new rating and 49 after it make
    // the 75 that lead from kRatingShown to 0. The rating still shows at 0, and the update after
    // that brings the name back.
    for (int i = 0; i < 25; ++i) portrait.Update();
    EXPECT_EQ(portrait.Text(), u"r3/10");
    portrait.Update();  // at 50 the world rates it: no aggression, 0
    EXPECT_EQ(portrait.rating, 0u);
    EXPECT_EQ(portrait.Text(), u"r0/10");
    for (int i = 0; i < 49; ++i) portrait.Update();
    EXPECT_EQ(portrait.ratingCountdown, 0);
    portrait.Update();
    EXPECT_EQ(portrait.Text(), u"Vinnie");

    ui.SetPortraitRatingDisplay(pc, KTWidgetPortrait::kRatingShownUntilReset);
    ui.SetPortraitRating(pc, 9);
    // 100 updates are more than a timed rating lasts, so a 9 still standing proves that this mode
    // neither runs out nor asks the world again.
    for (int i = 0; i < 100; ++i) portrait.Update();
    EXPECT_EQ(portrait.Text(), u"r9/10");
    EXPECT_EQ(ui.GetPortraitRating(pc), 9);
    const QFGeoPoint2D icon = portrait.RatingIcon()->Box().min;
    // The icon belongs to the full rating: at 9 its place keeps another colour, at 10 it is drawn.
    EXPECT_NE(Pixel(icon.x + 1, icon.y + 1), kIconColour);
    ui.SetPortraitRating(pc, 10);
    portrait.Update();
    EXPECT_EQ(Pixel(icon.x + 1, icon.y + 1), kIconColour);
}

TEST_F(Portraits, AnUnboundShownSlotDrawsItsFrameOnceAndHides)
{
    KTWidgetPortrait& portrait = SlotAt(1);
    portrait.SetVisible(true);
    // A single Update does both: it draws the background with value 0 and then clears the
    // visibility, so an empty slot is not drawn again.
    portrait.Update();
    EXPECT_EQ(Pixel(kSlotX + 100 + 3, kSlotY + 3), kSlotColour);
    EXPECT_FALSE(portrait.IsVisible());
}

TEST_F(Portraits, SetBoxMovesEveryPartOfABoundPortrait)
{
    KTElementActorPC* pc = nullptr;
    KTWidgetPortrait& portrait = Shown(pc);
    QFControl* parts[] = {portrait.LifeGauge(), portrait.Stars(), portrait.Car(), portrait.Background()};
    std::vector<QFGeoPoint2D> before;
    for (QFControl* part : parts) before.push_back(part->Box().min);
    // A copy, so that moving the portrait does not change the box it is compared with. The shift
    // is in whole pixels, which keeps the float comparisons exact.
    const QFGeoBoundingBox2D name = portrait.NameBox();
    QFGeoBoundingBox2D box = portrait.Box();
    box.Translate(QFGeoVector2D(7, -3));
    portrait.SetBox(box);
    for (size_t i = 0; i < std::size(parts); ++i) {
        EXPECT_EQ(parts[i]->Box().min.x, before[i].x + 7) << i;
        EXPECT_EQ(parts[i]->Box().min.y, before[i].y - 3) << i;
    }
    EXPECT_EQ(portrait.NameBox().min.x, name.min.x + 7);
    EXPECT_EQ(portrait.NameBox().max.y, name.max.y - 3);
}

TEST_F(Portraits, ClicksSelectDeselectAndADoubleClickCentresTheView)
{
    KTElementActorPC* pc = nullptr;
    KTWidgetPortrait& portrait = Shown(pc);
    AllSelected selected;
    const float x = kSlotX + 5, y = kSlotY + 5;
    ASSERT_NE(portrait.HandlePointer(At(x, y, QFUIPointer::LeftClick)), nullptr);
    portrait.HandlePointer(At(x, y, QFUIPointer::RightClick));
    // What the bus made of them beside: the commands about the character.
    std::vector<int32_t> about;
    // The bus adds commands of its own around a selection, so the list is narrowed to this
    // character before the order is compared.
    for (const Bus::Command& c : bus.commands)
        if (c.element == pc) about.push_back(c.code);
    EXPECT_EQ(about, (std::vector<int32_t>{int32_t(ElementCommand::SelectAloneWithVoice),
                                           int32_t(ElementCommand::Deselect)}));
    EXPECT_EQ(portrait.Background()->GetValue(), 1);
    // Outside the box nothing is taken.
    EXPECT_EQ(portrait.HandlePointer(At(x + 300, y, QFUIPointer::LeftClick)), nullptr);
    portrait.HandlePointer(At(x, y, QFUIPointer::LeftDoubleClick));
    // Element events are what an empty slot sends for a click or a drop; a bound portrait answers
    // these clicks without one.
    EXPECT_TRUE(bus.events.empty());
}

TEST_F(Portraits, TheCarButtonHandsTheMissionScriptItsMessageBeforeAnyClickOnThePortrait)
{
    KTElementActorPC* pc = nullptr;
    KTWidgetPortrait& portrait = Shown(pc);
    KTSequenceManager sequences;
    ActorlessRecorder world;
    AllSelected selected;
    ui.ActivatePortrait(pc);
    const QFGeoPoint2D car = portrait.Car()->Box().min;
    // Without the car flag the button is not asked.
    portrait.HandlePointer(At(car.x + 2, car.y + 2, QFUIPointer::LeftClick));
    EXPECT_TRUE(world.ran.empty());

    ui.SetPortraitFlag(pc, 1);
    QFUIMessage* answer = portrait.HandlePointer(At(car.x + 2, car.y + 2, QFUIPointer::LeftClick));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->source, static_cast<void*>(portrait.Car()));
    EXPECT_EQ(world.ran, (std::vector<std::vector<int32_t>>{
                             {int32_t(WorldCommand::SendMessage), KTSequenceElement::NoElement, 1876}}));
    // The commands were not cleared between the clicks, so this holds for both: neither the click
    // without the flag nor the one the button took selects the character.
    for (const Bus::Command& c : bus.commands)
        EXPECT_NE(c.code, int32_t(ElementCommand::SelectAloneWithVoice));
}

TEST_F(Portraits, ACharacterIsDraggedOffItsPortraitAfterTenPixels)
{
    KTElementActorPC* pc = nullptr;
    KTWidgetPortrait& portrait = Shown(pc);
    const float x = kSlotX + 2, y = kSlotY + 2;
    portrait.HandlePointer(At(x, y, QFUIPointer::LeftHeld));
    EXPECT_FALSE(portrait.IsTracking());  // slot mode 0 watches nothing
    portrait.slotMode = 2;
    portrait.HandlePointer(At(x, y, QFUIPointer::LeftHeld));
    EXPECT_TRUE(portrait.IsTracking());
    // The distance is measured from the point where the button was first held: 6 and 7.9 make 9.92
    // pixels, too short, while 6 and 8 make exactly 10 and start the drag.
    portrait.HandlePointer(At(x + 6, y + 7.9f, QFUIPointer::LeftHeld));
    EXPECT_FALSE(KTDragDropManager::GetInstance()->IsDragging());
    portrait.HandlePointer(At(x + 6, y + 8, QFUIPointer::LeftHeld));
    KTDragDropManager* drags = KTDragDropManager::GetInstance();
    ASSERT_TRUE(drags->IsDragging());
    EXPECT_EQ(drags->GetPayload(), KTDragValue::FromElement(pc->ElementId()));
    EXPECT_EQ(drags->GetDragSource(), static_cast<KTDropTarget*>(&portrait));
    // The drag manager is shared, so the drag is ended before the next press is tried.
    drags->CancelDrag();

    // A deactivated character stays put.
    pc->SetActivated(false);
    portrait.HandlePointer(At(x, y, QFUIPointer::LeftHeld));
    EXPECT_FALSE(portrait.IsTracking());
}

TEST_F(Portraits, AnEmptySlotTakesDropsAndClicksByItsMode)
{
    KTElementActorPC& bound = AddPc();
    KTElementActorPC& second = AddPc();
    // Unbinding leaves both things the cases need: an empty slot 1 and a character without a
    // portrait.
    ui.UnbindActor(&second);
    KTWidgetPortrait& empty = SlotAt(1);
    const QFGeoPoint2D inside(kSlotX + 105, kSlotY + 5), outside(10, 10);
    const uint64_t withPortrait = KTDragValue::FromElement(bound.ElementId());
    const uint64_t without = KTDragValue::FromElement(second.ElementId());
    // Mode 0 refuses the drop, mode 1 takes a character without a portrait but not one that has
    // it, and mode 2 takes one that has it. A point outside the box is refused, and so is a drop
    // with a non-zero object id, here 5.
    const struct {
        int32_t mode;
        QFGeoPoint2D at;
        uint64_t object, payload;
        bool accepted;
    } cases[] = {
        {0, inside, 0, without, false},      {1, inside, 0, without, true},
        {1, inside, 0, withPortrait, false}, {2, inside, 0, withPortrait, true},
        {2, outside, 0, without, false},     {2, inside, 5, without, false},
    };
    for (const auto& c : cases) {
        empty.slotMode = c.mode;
        uint16_t cursor = 0;
        EXPECT_EQ(empty.AcceptDrop(c.at, c.object, c.payload, QFGeoVector2D(), cursor), c.accepted)
            << c.mode << " " << c.payload;
    }

    // Clicks are taken by mode, not by visibility: hidden, the slot stays silent in mode 0 and
    // sends its event in mode 2. HandlePointer still returns null then, so the event is the one
    // trace of the click.
    empty.SetVisible(false);
    empty.slotMode = 0;
    empty.HandlePointer(At(inside.x, inside.y, QFUIPointer::LeftClick));
    EXPECT_TRUE(bus.events.empty());
    empty.slotMode = 2;
    EXPECT_EQ(empty.HandlePointer(At(inside.x, inside.y, QFUIPointer::LeftClick)), nullptr);
    ASSERT_EQ(bus.events.size(), 1u);
    EXPECT_EQ(bus.events[0].first, nullptr);
    EXPECT_EQ(bus.events[0].second, static_cast<KTDropTarget*>(&empty));

    // Drop does not depend on an earlier AcceptDrop here; it reports the slot together with the id
    // of the dropped character.
    empty.Drop(inside, 0, without, QFGeoVector2D());
    ASSERT_EQ(bus.events.size(), 2u);
    EXPECT_EQ(bus.events[1].second, static_cast<KTDropTarget*>(&empty));
    EXPECT_EQ(bus.events[1].value, second.ElementId());
}

}  // namespace

namespace {

TEST_F(Portraits, TheStarsShowTheDraggedThenTheHoveredThenTheSelectedObject)
{
    KTElementActorPC* pc = nullptr;
    KTWidgetPortrait& portrait = Shown(pc);
    // Different levels give the three objects different stars, which the assertions below make
    // sure of; otherwise the stars could not tell which object they show.
    records[0]->SetSkillLevel(KTSkill::Shooting, 3);
    records[0]->SetSkillLevel(KTSkill::Throwing, 1);
    const int32_t gun = Carry(*pc, KTObjectType::Gun, KTSkill::Shooting, 1);
    const int32_t knife = Carry(*pc, KTObjectType::Throwable, KTSkill::Throwing, 1);
    const int32_t plaster = Carry(*pc, KTObjectType::Stuff, KTSkill::Medicine, 1);
    KTWidgetInventory& strip = *portrait.Inventory();
    ASSERT_EQ(strip.Entries().size(), 3u);
    // Hidden stars come back as an empty list, which differs from visible stars with three zero
    // counts.
    auto stars = [&]() {
        KTWidgetStars& s = *portrait.Stars();
        return s.IsVisible() ? std::vector<int32_t>{s.GetRenderer().Base(), s.GetRenderer().Bonus(),
                                                    s.GetRenderer().Malus()}
                             : std::vector<int32_t>{};
    };
    // Works out the expected stars from the character's own skill value and modifier, so the test
    // holds without fixed numbers.
    auto of = [&](int32_t id) {
        const KTObjectProfile& p = *dynamic_cast<KTElementObject*>(level->world->FindById(id))->profile;
        const auto c = KTWidgetPortrait::CountStars(pc->GetSkillValue(p), pc->GetSkillModifier(p),
                                                    p.skill == KTSkill::Medicine);
        return std::vector<int32_t>{c.base, c.bonus, c.malus};
    };
    ASSERT_NE(of(gun), of(knife));
    ASSERT_NE(of(gun), of(plaster));
    ASSERT_NE(of(knife), of(plaster));
    // The strip fills its 10 pixel cells in the order of carrying: the gun lies at x 0 to 10, the
    // knife at 10 to 20. The point at y 15 is in the second row, which is empty.
    const QFGeoPoint2D onGun(kStripX + 5, kStripY + 5), onKnife(kStripX + 15, kStripY + 5);
    const QFGeoPoint2D onNothing(kStripX + 5, kStripY + 15), outside(kStripX + 100, kStripY + 5);

    strip.HandlePointer(At(outside.x, outside.y, 0));
    EXPECT_EQ(stars(), std::vector<int32_t>{});
    pc->SetHighlighted(true);
    ui.NotifySelectedInventories(nullptr);
    strip.SelectItem(plaster);
    strip.HandlePointer(At(outside.x, outside.y, 0));
    EXPECT_EQ(stars(), of(plaster));
    // An empty cell counts as no hover, so the selected object keeps the stars.
    strip.HandlePointer(At(onNothing.x, onNothing.y, 0));
    EXPECT_EQ(stars(), of(plaster));
    strip.HandlePointer(At(onGun.x, onGun.y, 0));
    EXPECT_EQ(stars(), of(gun));
    EXPECT_EQ(strip.Redraws(), 2);

    KTDragDropManager::GetInstance()->BeginDrag(&strip, KTDragValue::FromElement(knife),
                                                KTDragValue::FromElement(pc->ElementId()),
                                                QFGeoVector2D(0, 0), 0);
    // The pointer is over the gun while the knife is dragged, so the two would give different
    // stars and the drag is seen to win.
    strip.HandlePointer(At(onGun.x, onGun.y, 0));
    EXPECT_EQ(stars(), of(knife));
    KTDragDropManager::GetInstance()->CancelDrag();
    strip.HandlePointer(At(onKnife.x, onKnife.y, 0));
    EXPECT_EQ(stars(), of(knife));

    portrait.SetVisible(false);
    EXPECT_EQ(stars(), std::vector<int32_t>{});
}

TEST_F(Portraits, ThePortraitPieceOfASavedCharacterKeepsCarFlagLayoutAndSelection)
{
    KTElementActorPC* pc = nullptr;
    KTWidgetPortrait& portrait = Shown(pc);
    // Two size classes make the places in the strip uneven, so a layout that was not restored
    // would be more likely to show.
    Carry(*pc, KTObjectType::Stuff, KTSkill::None, 4);
    const int32_t small = Carry(*pc, KTObjectType::Stuff, KTSkill::None, 1);
    KTWidgetInventory& strip = *portrait.Inventory();
    strip.SelectItem(small);
    ui.SetPortraitFlag(pc, 1);
    const auto layout = strip.Entries();
    const std::string path = (dir.Path() / "pc.bin").string();
    // Writes or reads the same file and returns the result with the end position. The version is
    // set by hand, as nothing else in the file carries it. The file object ends with the call, so
    // the writing is complete before the reading opens it.
    auto run = [&](uint32_t version, int32_t mode) {
        QFFile file;
        EXPECT_EQ(file.Open(path, mode), 0);
        file.SetVersion(version);
        const bool ok = ui.SerializePortrait(pc, file);
        return std::make_pair(ok, file.Position());
    };
    const auto written = run(KTArchiveVersion::Written, QFFile::ModeWrite);
    ASSERT_TRUE(written.first);
    // Binding anew drops the selection and the layout, and the flag is cleared, so what is found
    // afterwards must come from the file.
    strip.Bind(nullptr);
    strip.Bind(pc);
    ui.SetPortraitFlag(pc, 0);
    // Comparing the pairs also compares the positions: reading must use up exactly the bytes that
    // were written, or whatever follows in a saved game would be read from the wrong place.
    EXPECT_EQ(run(KTArchiveVersion::Written, QFFile::ModeRead), written);
    EXPECT_EQ(portrait.CarFlag(), 1);
    EXPECT_EQ(strip.Selected(), small);
    ASSERT_EQ(strip.Entries().size(), layout.size());
    for (const auto& [id, entry] : layout) EXPECT_EQ(strip.Entries().at(id).position, entry.position) << id;
}

}  // namespace

// The debriefing after a won mission, run as a player runs it over a world whose characters
// hold the interface's portraits: the figures and rows as built, the animation on the stepped
// clock (objects, healing, a skill rising with its jingle, counters counting up, a promotion)
// with its marks, a dead character's band, the buttons that finish it first, the save into a
// map save, the campaign-ending promotion and the portraits given back; the mission's page
// services that run it while the world asks for it.
#include "game/menus/KTMenuDebriefing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LevelPagesFixture.h"
#include "QFLibNG/QFInput.h"
#include "game/app/KTServices.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "game/data/KTSaveGame.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/menus/KTMenuList.h"
#include "game/menus/KTMissionPageServices.h"
#include "game/navigation/PathTestSetup.h"
#include "game/ui/KTGameInterface.h"
#include "game/ui/KTUIRendererAttributes.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/world/PathWorld.h"
#include "platform/PlatformFiles.h"
#include "tools/InterfaceLayoutFiles.h"
#include "tools/MusicFiles.h"

namespace {

using menutest::PageStep;
using D = KTMenuDebriefing;

constexpr uint32_t kResults = 7101;
constexpr int32_t kSlotPicture = 40, kFacePicture = 41;
constexpr uint16_t kSlotW = 40, kSlotH = 60;
// The pages' block font: 6 x 10, so a skill row is 10 high; the pips are 10 x 6.
constexpr int32_t kFontH = 10;
constexpr uint16_t kPipW = 10, kPipH = 6;

std::string Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    return fixtures::PictureRecord(levelpages::Plain(w, h, colour), 0);
}

std::vector<std::string> States(uint16_t w, uint16_t h, int count, uint16_t base)
{
    std::vector<std::string> states;
    for (int i = 0; i < count; ++i) states.push_back(Solid(w, h, uint16_t(base + i)));
    return states;
}

// A character of the team: its skills (level, points), the counters it had before the mission
// and what the mission booked on top, the objects it carries.
struct Member {
    KTCharacterType type = KTCharacterType::Gangster;
    std::array<uint32_t, kSkillCount> levels{};
    std::array<int32_t, kSkillCount> points{};
    KTStateHuman::Counters before{}, booked{};
    int objects = 0;
    bool dead = false;
    bool campaignEnding = false;
};

class DebriefingTest : public levelpages::LevelPagesTest {
protected:
    void SetUp() override
    {
        LevelPagesTest::SetUp();
        mission = campaign->GetCurrentMission()->GetProfile();
        ASSERT_NE(mission, nullptr);
        missionName = KTMenuDebriefing::VoicePath(mission->id).substr(std::string(D::kVoiceFolder).size());
        missionName.resize(missionName.size() - std::string(D::kVoiceEnding).size());

        fixtures::ResFileBuilder res;
        std::vector<std::u16string> texts(500, u"text");
        const struct {
            int32_t id;
            const char16_t* text;
        } wording[] = {{9, u"continue"},    {10, u"load"},         {11, u"save"},      {12, u"options"},
                       {14, u"quit"},       {410, u"reward %d"},   {411, u"saves %d"}, {409, u"total %d"},
                       {357, u"harmed %d"}, {350, u"standing %d"}, {359, u"a %d"},     {358, u"b %d"},
                       {360, u"c %d"},      {362, u"d %d"},        {361, u"e %d"},     {363, u"f %d"},
                       {364, u"g %d"},      {366, u"score %d/%d"}, {336, u"shooting"}, {337, u"throwing"},
                       {335, u"fighting"},  {339, u"medicine"},    {338, u"charisma"}, {209, u"yes"},
                       {210, u"no"}};
        for (const auto& w : wording) texts[size_t(w.id)] = w.text;
        res.States("BTTN", D::kButtonPicture, 0, 0b1111, States(96, 32, 4, 0x4208))
            .States("BTTN", KTMenuList::kButtonPicture, 0, 0b1111, States(40, 30, 4, 0x4208))
            .Picture(KTMenuList::kBackground, 0, Solid(800, 600, 0x0001))
            .PictureList(D::kEmblemPicture, 0, States(30, 30, 2, 0x1000))
            .Picture(D::kSeparatorPicture, 0, Solid(200, 2, 0x2000))
            .Picture(D::kFramePicture, 0, Solid(8, 600, 0x3000))
            .PictureList(D::kRankPicture, 0, States(16, 16, 2, 0x5000))
            .PictureList(D::kPipPicture, 0, States(kPipW, kPipH, 4, 0x6000))
            .Text(kResults, {u"the ledger is ours", u"ledger vanishes"})
            .Text(QFResourceManager::kMenuTexts, texts);
        ASSERT_TRUE(UseResourceFile(root / "debriefing.res", res.Build()));

        std::u16string codes = u" abcdefghijklmnopqrstuvwxyz0123456789/%";
        fixtures::BitmapFontFixture font = fixtures::BlockFont(codes, kFontH, 6);
        for (auto& [code, glyph] : font.glyphs) glyph.leading = glyph.trailing = 0;
        testsupport::WriteFile(root / "data/interface/fonts/debrief.fnt", fixtures::BitmapFontFile(font));
        testsupport::WriteFile(root / "data/interface/fonts/scroll.fnt",
                               fixtures::BitmapFontFile(fixtures::BlockFont(codes, kFontH, 5)));
        std::string table = "InfoScroll : scroll.fnt ,\r\n";
        for (const char* name : {"Version", "MenuButtonEnabled", "MenuButtonDisabled", "Default",
                                 "ListDefault", "ListFocused", "ListSelected", "EditField", "PopupScroll"})
            table += std::string(name) + " : debrief.fnt ,\r\n";
        testsupport::WriteFile(root / "data/interface/fonts/debrief.cfg", table);
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\debrief.cfg"));

        QFMissionRecord description;
        description.words[0] = 1;
        description.words[1] = kResults;
        testsupport::WriteFile(root / "Data/Text/1033" / ("LWLevel" + missionName + ".lwd"),
                               fixtures::MissionFile(description));
        KTLocalizedResources::GetInstance().ReleaseMissionResource(0);

        std::string error;
        ASSERT_TRUE(fixtures::WriteDemoMusicFiles(root.string(), error)) << error;
        fixtures::WriteToneWav((root / "Data/Sounds" / (missionName + D::kVoiceEnding)).string(), 2205,
                               fixtures::WavFormat{});

        // The interface: five portraits in a row along the screen's bottom.
        std::vector<fixtures::LayoutNode> slots;
        for (size_t i = 0; i < 5; ++i)
            slots.push_back(fixtures::LayoutControl("Character", "+" + std::to_string(int(Home(i).min.x)),
                                                    "+0", "Slot" + std::to_string(i + 1),
                                                    std::to_string(kSlotPicture)));
        fixtures::ResFileBuilder ui;
        ui.PictureList(kSlotPicture, 0, States(kSlotW, kSlotH, 2, 0x7000))
            .PictureList(kFacePicture, 0, States(kSlotW, kSlotH, 2, 0x7800));
        testsupport::WriteFile(root / "Data/Interface/slots.res", ui.Build());
        testsupport::WriteFile(
            root / "Data/Configuration/layout.xml",
            fixtures::InterfaceLayout("slots.res", {fixtures::LayoutFrame("0", "500", "800", "600", slots)}));
        testsupport::WriteFile(
            root / "Data/Configuration/binding.xml",
            fixtures::InterfaceLayout(
                "", {fixtures::LayoutPortraitBinding({{"DEF", kFacePicture, kFacePicture}})}));
        KTInterfaceServices::Set(&interface);
        KTServiceSet set;
        set.gameData = &*data;
        set.ui = &interface;
        scope.reset();
        scope.emplace(set);
        interface.InitializeInterface("Data\\Configuration\\layout.xml", "Data\\Configuration\\binding.xml");
        level.emplace(pathtest::BlocksPlan());
        for (size_t i = 0; i < std::size(profiles); ++i) {
            profiles[i].id =
                uint32_t('G') | uint32_t('A') << 8 | uint32_t('N') << 16 | uint32_t('1' + i) << 24;
            profiles[i].maximumLife = 120;
        }
        library.ClearCalls();
    }
    void TearDown() override
    {
        KTMenuManager::SetPassHook(nullptr);
        level.reset();
        interface.DestroyInterface();
        KTInterfaceServices::Set(nullptr);
        LevelPagesTest::TearDown();
    }

    // The team, one character per portrait in order: each record as the member had it before
    // the mission; what the mission booked is added once the page has taken the old counters.
    void Team(const std::vector<Member>& members)
    {
        team = members;
        for (size_t i = 0; i < members.size(); ++i) {
            const Member& m = members[i];
            profiles[i].characterType = m.type;
            profiles[i].campaignEnding = m.campaignEnding ? 1 : 0;
            records.push_back(std::make_unique<KTStateHuman>(&profiles[i]));
            KTStateHuman& record = *records.back();
            // Points first: a skill at level 5 takes none.
            for (size_t s = 0; s < kSkillCount; ++s) {
                record.AddSkillValue(KTSkill(s), m.points[s]);
                record.SetSkillLevel(KTSkill(s), m.levels[s]);
            }
            for (size_t c = 0; c < 4; ++c) record.AddMisconduct(c, m.before[c]);
            record.SetKnockout(80);
            record.AddLifePoints(-50);
            auto* pc = new KTElementActorPC();
            pc->Placement().layer = 0;
            pc->Placement().sector = level->Area();
            pc->SetMapPoint(QFGeoPoint2D(150 + 20 * float(i), 150));
            pc->SetCharacter(&record, level->world.get(), false);
            pc->SetPosture(KTHumanPosture::Standing);
            for (int k = 0; k < m.objects; ++k) Carry(*pc);
            if (m.dead) record.AddLifePoints(-1000);
            pcs.push_back(pc);
        }
    }
    void Carry(KTElementActorPC& pc)
    {
        auto p = std::make_unique<KTObjectProfile>();
        p->type = KTObjectType::Stuff;
        p->amount = 1;
        auto* object = new KTElementObject();
        object->InitFromProfile(p.get(), nullptr, nullptr, 0);
        level->world->AddElement(object, false, true, -1);
        objectProfiles.push_back(std::move(p));
        pc.AddInventoryObject(object->Id(), false);
    }
    // What the mission booked, as the world would have: into the records after the page took
    // their old counters.
    void Book()
    {
        for (size_t i = 0; i < team.size(); ++i)
            for (size_t c = 0; c < 4; ++c) {
                const int32_t more = team[i].booked[c] - team[i].before[c];
                if (more != 0) records[i]->AddMisconduct(c, more);
            }
    }
    std::vector<KTWidgetPortrait*> Portraits()
    {
        std::vector<KTWidgetPortrait*> list;
        QFList<KTPortraitSlot*> found;
        interface.Root()->CollectSlots(found);
        for (uint32_t i = 0; i < found.Count(); ++i)
            list.push_back(dynamic_cast<KTWidgetPortrait*>(found.At(i)));
        return list;
    }
    // The jingle files opened so far, by the jingle's number (3 skill, 4 promotion).
    std::vector<int> Jingles() const
    {
        std::vector<int> played;
        for (const std::string& call : library.Calls()) {
            if (call.rfind("OpenStream(", 0) != 0) continue;
            if (call.find("jingle_PC_Skill_Increase.wav") != std::string::npos) played.push_back(3);
            if (call.find("jingle_PC_Jailed.wav") != std::string::npos) played.push_back(4);
        }
        return played;
    }
    // Where the interface keeps portrait i.
    static QFGeoBoundingBox2D Home(size_t i)
    {
        const float x = 10 + float(kSlotW + 10) * float(i);
        return QFGeoBoundingBox2D(x, 500, x + kSlotW, 500 + kSlotH);
    }
    static void Press(KTMenuPage& page, QFControl& button)
    {
        page.OnMessage(QFUIMessage{QFUIMessageCode::Activated, &button, 0, nullptr});
    }

    const KTMissionProfile* mission = nullptr;
    std::string missionName;
    KTGameInterface interface;
    std::optional<worldtest::PathWorld> level;
    KTSoldierProfile profiles[5];
    std::vector<Member> team;
    std::vector<std::unique_ptr<KTStateHuman>> records;
    std::vector<KTElementActorPC*> pcs;
    std::vector<std::unique_ptr<KTObjectProfile>> objectProfiles;
};

// The left column, the buttons' row, the emblem and the column of portraits; a character's
// skill rows in its band and its counter lines as they stood before the mission.
TEST_F(DebriefingTest, ThePageShowsTheFiguresAndEachCharactersRows)
{
    campaign->SetMissionScore(100);
    campaign->SetSaveBonus(20);
    campaign->SetTotalScore(340);
    Member vinnie;
    vinnie.levels = {3, 0, 5, 1, 2};
    vinnie.before = {2, 0, 1, 0};
    vinnie.booked = {2, 0, 1, 0};
    Member lou;    // no misconduct: no experience lines
    Member eliot;  // a federal agent: the other side's words, and a fourth counter
    eliot.type = KTCharacterType::Fed;
    eliot.before = eliot.booked = {1, 0, 0, 2};
    Team({vinnie, lou, eliot});
    KTMenuManager manager(0, 0, 1, 1, interface.Root(), nullptr);
    D page(&manager);
    ASSERT_TRUE(page.Build(Portraits()));

    EXPECT_EQ(page.GetResult().code, D::Accomplished);
    EXPECT_EQ(page.Name(), u"Debriefing");
    EXPECT_EQ(page.Text(0).GetRenderer().Text(), u"the ledger is ours");
    const char16_t* figures[] = {u"reward 100", u"saves 20", u"total 340", u"harmed 0", u"standing 100"};
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_EQ(page.Text(k + 1).GetRenderer().Text(), figures[k]);
        EXPECT_EQ(page.Text(k + 1).Box(), QFGeoBoundingBox2D(10, 460 + 20 * k, 240, 480 + 20 * k));
    }
    EXPECT_EQ(page.ContinueButton().GetRenderer().Text(), u"continue");
    // The row from quit to continue, centred at the bottom.
    EXPECT_EQ(page.QuitButton().Box(), QFGeoBoundingBox2D(160, 568, 256, 600));
    EXPECT_EQ(page.ContinueButton().Box(), QFGeoBoundingBox2D(544, 568, 640, 600));
    EXPECT_EQ(page.Emblem().Box().min, QFGeoPoint2D(20, 20));
    EXPECT_EQ(page.Separator(3).Box().min, QFGeoPoint2D(250, 112 + 3 * 113));
    EXPECT_EQ(page.Frame().Box().min, QFGeoPoint2D(672, 0));

    const std::vector<KTWidgetPortrait*>& portraits = page.Portraits();
    ASSERT_EQ(portraits.size(), 5u);
    for (size_t i = 0; i < portraits.size(); ++i) {
        EXPECT_EQ(portraits[i]->Box(), QFGeoBoundingBox2D(800 - kSlotW, kSlotH * i, 800, kSlotH * (i + 1)));
        EXPECT_FALSE(portraits[i]->IsVisible());
    }
    EXPECT_EQ(page.CurrentSlot(), 0u);

    ASSERT_TRUE(page.HasRows(0));
    EXPECT_TRUE(page.HasRows(1));
    EXPECT_FALSE(page.HasRows(3));
    for (size_t j = 0; j < 5; ++j) {
        const float top = 5 + kFontH * float(j);
        EXPECT_EQ(page.Label(0, j).Box(), QFGeoBoundingBox2D(463, top, 583, top + kFontH));
        EXPECT_EQ(page.Label(0, j).GetRenderer().Text(),
                  GetMenuText(KTUIRendererAttributes::GetSkillTextId(int32_t(j))));
        for (size_t k = 0; k < 5; ++k) {
            EXPECT_EQ(page.PipAt(0, j, k).Box().min, QFGeoPoint2D(588 + kPipW * k, top + 2));
            EXPECT_EQ(page.PipAt(0, j, k).GetValue(), k < vinnie.levels[j] ? D::Owned : D::NotOwned);
        }
    }
    // Counter lines for the counters held, each in its own row; the score under them.
    EXPECT_TRUE(page.HasCounterLine(0, 0));
    EXPECT_FALSE(page.HasCounterLine(0, 1));
    EXPECT_TRUE(page.HasCounterLine(0, 2));
    EXPECT_FALSE(page.HasCounterLine(0, 3));
    EXPECT_EQ(page.CounterLine(0, 0).GetRenderer().Text(), u"a 2");
    EXPECT_EQ(page.CounterLine(0, 2).GetRenderer().Text(), u"c 1");
    EXPECT_EQ(page.CounterLine(0, 2).Box(), QFGeoBoundingBox2D(255, 5 + 2 * kFontH, 460, 5 + 3 * kFontH));
    EXPECT_EQ(page.ScoreLine(0).GetRenderer().Text(), u"score 7/10");
    EXPECT_EQ(page.ScoreLine(0).Box(), QFGeoBoundingBox2D(255, 5 + 4 * kFontH, 460, 5 + 5 * kFontH));
    EXPECT_FALSE(page.HasScoreLine(1));
    EXPECT_TRUE(page.HasRankMark(1));
    EXPECT_TRUE(page.IsChildHidden(&page.RankMark(0)));
    EXPECT_EQ(page.RankMark(1).Box().min, QFGeoPoint2D(572, 22 + 113));
    EXPECT_EQ(page.CounterLine(2, 0).GetRenderer().Text(), u"d 1");
    ASSERT_TRUE(page.HasCounterLine(2, 3));
    EXPECT_EQ(page.CounterLine(2, 3).GetRenderer().Text(), u"g 2");
    EXPECT_EQ(page.CounterLine(2, 3).Box().min, QFGeoPoint2D(255, 5 + 2 * 113 + 3 * kFontH));
    EXPECT_EQ(page.ScoreLine(2).GetRenderer().Text(), u"score 7/10");
    EXPECT_EQ(page.RankMark(0).GetValue(), 0);
    EXPECT_EQ(page.RankMark(2).GetValue(), 1);
}

// One character's road on the stepped clock: the objects go at the first frame, then a second
// later it is healed and its level-3 skill with 100 points rises (jingle 3, the points spent);
// the level-5 skill keeps its points; a counter from 7 to 10 takes three steps 333 ms apart,
// each line marked for the two frames after its change; at 10 the character is promoted once.
TEST_F(DebriefingTest, TheAnimationRaisesASkillCountsUpAndPromotesOnce)
{
    Member vinnie;
    vinnie.levels = {3, 5, 0, 0, 0};
    vinnie.points = {100, 100, 40, 0, 0};
    vinnie.before = {7, 0, 0, 0};
    vinnie.booked = {10, 0, 0, 0};
    vinnie.objects = 2;
    Team({vinnie});
    KTMenuManager manager(0, 0, 1, 1, interface.Root(), nullptr);
    D page(&manager);
    ASSERT_TRUE(page.Build(Portraits()));
    Book();
    KTStateHuman& record = *records[0];

    struct Seen {
        uint32_t pass;
        std::string what;
    };
    std::vector<Seen> seen;
    std::vector<int32_t> shown;
    std::vector<bool> marked;
    uint32_t shooting = record.GetSkillLevel(KTSkill::Shooting), objects = 2;
    int32_t counter = 7;
    size_t jingles = 0;
    bool promoted = false;
    driver->onPass = [&](KTMenuManager&, uint32_t pass) {
        marked.push_back(page.CounterLine(0, 0).IsMarked());
        if (pcs[0]->GetInventoryCount() != objects) seen.push_back({pass, "objects"}), objects = 0;
        if (record.GetSkillLevel(KTSkill::Shooting) != shooting)
            seen.push_back({pass, "skill"}), shooting = record.GetSkillLevel(KTSkill::Shooting);
        if (page.ShownCounters(0)[0] != counter)
            seen.push_back({pass, "count"}), counter = page.ShownCounters(0)[0];
        if (page.IsPromoted(0) != promoted) seen.push_back({pass, "promoted"}), promoted = true;
        if (Jingles().size() != jingles) {
            const std::vector<int> j = Jingles();
            std::string list;
            for (size_t k = jingles; k < j.size(); ++k) list += std::to_string(j[k]);
            seen.push_back({pass, "jingles " + list});
            jingles = j.size();
        }
        if (page.CurrentSlot() == page.Portraits().size()) page.Close();
    };
    ASSERT_TRUE(driver->Run(page, {}, 2000));

    // Passes of 16 ms: a second is 63 passes, a third of one 21.
    const uint32_t second = (D::kPeriodMs + KTMenuManager::kPassMs - 1) / KTMenuManager::kPassMs;
    const uint32_t third = (D::kCountingPeriodMs + KTMenuManager::kPassMs - 1) / KTMenuManager::kPassMs;
    std::vector<std::pair<uint32_t, std::string>> road;
    for (const Seen& s : seen) road.push_back({s.pass - seen.front().pass, s.what});
    const std::vector<std::pair<uint32_t, std::string>> expected = {
        {0, "objects"},
        {second, "skill"},
        {second, "jingles 3"},
        {2 * second, "count"},
        {2 * second + third, "count"},
        {2 * second + 2 * third, "count"},
        {2 * second + 3 * third, "promoted"},
        {2 * second + 3 * third, "jingles 44444"},
    };
    EXPECT_EQ(road, expected);
    // The first step ran with the first frame: the objects were gone at the second pass.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().pass, 2u);

    // Healed; the points spent; the level-5 skill keeps its points; the gained pip shows.
    EXPECT_EQ(record.GetLifePoints(), D::kHealthyLife);
    EXPECT_EQ(record.GetKnockout(), 0u);
    EXPECT_FALSE(record.IsKnockedOut());
    EXPECT_EQ(record.GetSkillLevel(KTSkill::Shooting), 4u);
    EXPECT_EQ(record.GetSkillValue(KTSkill::Shooting), 0);
    EXPECT_EQ(record.GetSkillLevel(KTSkill::Throwing), 5u);
    EXPECT_EQ(record.GetSkillValue(KTSkill::Throwing), 100);
    EXPECT_EQ(record.GetSkillValue(KTSkill::CloseCombat), 40);

    // Marked on the pass after each count and the two after it, then not.
    for (uint32_t k = 0; k < 3; ++k) {
        const uint32_t at = seen.front().pass + 2 * second + k * third - 1;  // index of that pass's head
        ASSERT_LT(at + 3, marked.size());
        EXPECT_FALSE(marked[at - 1]) << k;
        EXPECT_TRUE(marked[at]) << k;
        EXPECT_TRUE(marked[at + 1]) << k;
        EXPECT_TRUE(marked[at + 2]) << k;
        EXPECT_FALSE(marked[at + 3]) << k;
    }

    // The promotion: every label in "InfoScroll", the owned and the new pips promoted, the
    // others not owned still, the rank mark shown; once only.
    QFFont* scroll = manager.GetFont(D::kPromotionFont);
    for (size_t j = 0; j < 5; ++j) {
        EXPECT_EQ(page.Label(0, j).GetRenderer().CaptionFont(), scroll) << j;
        for (size_t k = 0; k < 5; ++k) {
            const uint32_t before = vinnie.levels[j] + (j == 0 ? 1 : 0);
            EXPECT_EQ(page.PipAt(0, j, k).GetValue(), k < before ? D::Promoted : D::NotOwned) << j << k;
        }
    }
    EXPECT_FALSE(page.IsChildHidden(&page.RankMark(0)));
    EXPECT_EQ(page.ScoreLine(0).GetRenderer().Text(), u"score 10/10");
    EXPECT_EQ(page.GetResult().code, D::Accomplished);
    EXPECT_FALSE(page.IsChildHidden(&page.SaveButton()));
}

// With a dead character in slot 1, slot 2's rows stay in band 2 while its rank mark takes
// band 1's place. Continue in the middle of the animation finishes it at once and in silence:
// the counters counted up (the score line never past 10), the skill raised, the promotion
// made, and the page gives 0.
TEST_F(DebriefingTest, ContinueMidwayFinishesSilentlyAndTheDeadKeepTheirBandEmpty)
{
    Member vinnie;
    vinnie.levels = {1, 0, 0, 0, 0};
    vinnie.points = {100, 0, 0, 0, 0};
    vinnie.objects = 1;  // the first step takes it: the skill would rise a second later
    Member sal;
    sal.dead = true;
    sal.before = sal.booked = {3, 0, 0, 0};
    Member lou;
    lou.before = {9, 0, 0, 0};
    lou.booked = {13, 0, 0, 0};
    lou.objects = 1;
    Team({vinnie, sal, lou});
    KTMenuManager manager(0, 0, 1, 1, interface.Root(), nullptr);
    D page(&manager);
    ASSERT_TRUE(page.Build(Portraits()));
    Book();

    EXPECT_FALSE(page.HasRows(1));
    EXPECT_FALSE(page.HasScoreLine(1));
    EXPECT_FALSE(page.HasRankMark(1));
    ASSERT_TRUE(page.HasRows(2));
    EXPECT_EQ(page.Label(2, 0).Box().min, QFGeoPoint2D(463, 5 + 2 * 113));
    EXPECT_EQ(page.CounterLine(2, 0).Box().min, QFGeoPoint2D(255, 5 + 2 * 113));
    EXPECT_EQ(page.RankMark(2).Box().min, QFGeoPoint2D(572, 22 + 113));

    size_t jinglesAtPress = 0;
    driver->onPass = [&](KTMenuManager&, uint32_t pass) {
        if (pass != 30) return;
        jinglesAtPress = Jingles().size();
        Press(page, page.ContinueButton());
    };
    ASSERT_TRUE(driver->Run(page, {}, 100));
    EXPECT_EQ(driver->Passes(), 30u);
    EXPECT_EQ(jinglesAtPress, 0u);
    EXPECT_TRUE(Jingles().empty());
    EXPECT_EQ(page.GetResult().code, D::GoOn);
    EXPECT_EQ(page.CurrentSlot(), page.Portraits().size());

    EXPECT_EQ(records[0]->GetSkillLevel(KTSkill::Shooting), 2u);
    EXPECT_EQ(page.PipAt(0, 0, 1).GetValue(), D::Gained);
    // The dead stay dead; the living are healed and empty-handed.
    EXPECT_TRUE(pcs[1]->IsDead());
    EXPECT_EQ(records[2]->GetLifePoints(), D::kHealthyLife);
    EXPECT_EQ(pcs[2]->GetInventoryCount(), 0u);
    EXPECT_EQ(page.ShownCounters(2)[0], 13);
    EXPECT_EQ(page.CounterLine(2, 0).GetRenderer().Text(), u"a 13");
    EXPECT_EQ(page.ScoreLine(2).GetRenderer().Text(), u"score 10/10");
    EXPECT_TRUE(page.IsPromoted(2));
    EXPECT_FALSE(page.IsChildHidden(&page.RankMark(2)));
    // Sal's counters never changed: nothing to count, no promotion.
    EXPECT_FALSE(page.IsPromoted(1));
}

// Run over the game's interface: save finishes the animation first, then the savegame list
// takes a new slot, the map state is written into it and the page closes with 2; the
// portraits are back where the interface keeps them afterwards.
TEST_F(DebriefingTest, SaveFinishesFirstWritesTheMapStateAndKeepsCodeTwo)
{
    Member vinnie;
    vinnie.levels = {2, 0, 0, 0, 0};
    vinnie.points = {100, 0, 0, 0, 0};
    Team({vinnie});
    KTPlayerProfile* player = data->GetProfiles().GetCurrentProfile();
    ASSERT_NE(player, nullptr);
    const size_t slotsBefore = player->GetSlotCount();
    player->EnsureFolder();  // as a profile that played has it
    // The game's own campaign, which a map save writes.
    data->CreateCampaign();
    data->GetCampaign()->SelectMission(mission->id);

    bool listShown = false;
    size_t jinglesAtPress = 0;
    bool skillAtList = false;
    driver->onPass = [&](KTMenuManager& manager, uint32_t pass) {
        if (KTMenuList* list = Top<KTMenuList>(manager)) {
            listShown = true;
            skillAtList = records[0]->GetSkillLevel(KTSkill::Shooting) == 3;
            list->Description().SetText(u"after the hotel");
            list->OnEditChanged();
            list->Accept();
            return;
        }
        D* page = Top<D>(manager);
        if (page && pass == 5) {
            jinglesAtPress = Jingles().size();
            Press(*page, page->SaveButton());
        }
    };
    KTMenuPair result;
    ASSERT_TRUE(driver->RunLoop(
        "Debriefing", [&] { result = D::Run(Portraits()); }, {}, 200));
    EXPECT_TRUE(listShown);
    EXPECT_TRUE(skillAtList) << "the animation finishes before the list";
    EXPECT_EQ(Jingles().size(), jinglesAtPress);
    EXPECT_EQ(result.code, D::Accomplished);
    ASSERT_GE(player->GetSlotCount(), slotsBefore + 1);
    KTSaveGame* written = player->FindSlot("Savegame_000");
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(written->GetDescription(), u"after the hotel");
    // A map save: the header names no mission.
    ASSERT_TRUE(std::filesystem::exists(platform::NativePath(data->GetSlotFileName(written))));
    EXPECT_TRUE(std::filesystem::exists(platform::NativePath(data->GetSlotDescriptionFileName(written))))
        << "with its thumbnail";
    EXPECT_EQ(data->GetMissionId(written), 0u);

    const std::vector<KTWidgetPortrait*> portraits = Portraits();
    for (size_t i = 0; i < portraits.size(); ++i) EXPECT_EQ(portraits[i]->Box(), Home(i)) << i;
}

// A promoted character whose profile ends the campaign hides the save button (a save then does
// nothing) and makes the page give 1, which continue keeps.
TEST_F(DebriefingTest, ACampaignEndingPromotionHidesSaveAndGivesOne)
{
    for (const bool ending : {true, false}) {
        SCOPED_TRACE(ending ? "ending" : "not ending");
        Member vinnie;
        vinnie.before = {9, 0, 0, 0};
        vinnie.booked = {10, 0, 0, 0};
        vinnie.campaignEnding = ending;
        records.clear();
        pcs.clear();
        level.reset();
        level.emplace(pathtest::BlocksPlan());
        Team({vinnie});
        bool checked = false;
        driver->onPass = [&](KTMenuManager& manager, uint32_t pass) {
            D* page = Top<D>(manager);
            if (!page) return;
            if (pass == 1) Book();  // after the page took the old counters
            if (page->CurrentSlot() != page->Portraits().size() || checked) return;
            checked = true;
            EXPECT_TRUE(page->IsPromoted(0));
            EXPECT_EQ(page->IsChildHidden(&page->SaveButton()), ending);
            if (ending) {
                Press(*page, page->SaveButton());
                EXPECT_EQ(Top<D>(manager), page) << "the save did nothing";
            }
            Press(*page, page->ContinueButton());
        };
        KTMenuPair result;
        ASSERT_TRUE(driver->RunLoop(
            "Debriefing", [&] { result = D::Run(Portraits()); }, {}, 600));
        EXPECT_TRUE(checked);
        EXPECT_EQ(result.code, ending ? D::CampaignEnded : D::GoOn);
    }
}

// Load: backing out of the savegame list keeps the page open with its result, so that a
// campaign-ending promotion stays 1; a slot taken closes the page with 7 and the slot.
TEST_F(DebriefingTest, LoadBacksOutKeepingTheResultOrClosesWithTheSlot)
{
    Member vinnie;
    vinnie.before = {10, 0, 0, 0};
    vinnie.booked = {10, 0, 0, 0};
    vinnie.campaignEnding = true;
    Team({vinnie});
    KTPlayerProfile* player = data->GetProfiles().GetCurrentProfile();
    ASSERT_NE(player, nullptr);
    player->EnsureFolder();
    KTSaveGame* slot = data->GetOrCreateSlot(u"before the hotel", "Savegame_000");
    ASSERT_NE(slot, nullptr);
    testsupport::WriteFile(platform::NativePath(data->GetSlotFileName(slot)), "a savegame");

    int32_t codeAfterBackingOut = -1;
    int lists = 0;
    driver->onPass = [&](KTMenuManager& manager, uint32_t) {
        if (KTMenuList* list = Top<KTMenuList>(manager)) {
            if (++lists == 1) return Press(*list, list->BackButton());
            list->List().SelectNext();
            list->OnMessage(QFUIMessage{QFUIMessageCode::SelectionChanged,
                                        static_cast<QFControl*>(&list->List()), list->List().GetSelection(),
                                        nullptr});
            return list->Accept();
        }
        D* page = Top<D>(manager);
        if (!page || page->CurrentSlot() != page->Portraits().size()) return;
        if (lists == 0) {
            Press(*page, page->LoadButton());
            codeAfterBackingOut = page->GetResult().code;
            EXPECT_EQ(Top<D>(manager), page) << "still open";
            Press(*page, page->LoadButton());
        }
    };
    KTMenuPair result;
    ASSERT_TRUE(driver->RunLoop(
        "Debriefing", [&] { result = D::Run(Portraits()); }, {}, 400));
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(codeAfterBackingOut, D::CampaignEnded);
    EXPECT_EQ(result.code, KTMenuList::LoadSlot);
    EXPECT_EQ(result.data, slot);
}

// The spoken debriefing: the mission id's characters and "_debriefing.wav" in the sounds
// folder, played as the dialogue stream; without the file a warning names it and the page goes
// on silent. The page's end stops the stream.
TEST_F(DebriefingTest, TheVoicePlaysOrAMissingOneIsNamed)
{
    Team({Member{}});
    const std::string voice = missionName + D::kVoiceEnding;
    {
        KTMenuManager manager(0, 0, 1, 1, interface.Root(), nullptr);
        D page(&manager);
        ASSERT_TRUE(page.Build(Portraits()));
        EXPECT_EQ(VoicesOpened(), std::vector<std::string>{voice});
    }
    std::filesystem::remove(root / "Data/Sounds" / voice);
    library.ClearCalls();
    testsupport::CollectWarnings warnings;
    KTMenuManager manager(0, 0, 1, 1, interface.Root(), nullptr);
    D page(&manager);
    ASSERT_TRUE(page.Build(Portraits()));
    EXPECT_TRUE(VoicesOpened().empty());
    EXPECT_TRUE(warnings.Saw("Data\\Sounds\\" + voice));
}

// The mission's page services run the page only while the world asks for a debriefing, and
// hand its code back as an end code.
TEST_F(DebriefingTest, ThePageServicesRunItWhileTheWorldAsks)
{
    Team({Member{}});
    KTMissionPageServices pages;
    EndCode code = EndCode::Accomplished;
    KTSaveGame* slot = nullptr;
    level->world->newspaper = 0;
    EXPECT_FALSE(pages.RunDebriefing(code, slot));
    EXPECT_TRUE(VoicesOpened().empty()) << "no page ran";

    level->world->newspaper = 1;
    bool ran = false;
    driver->onPass = [&](KTMenuManager& manager, uint32_t pass) {
        if (D* page = Top<D>(manager); page && pass == 3) {
            ran = true;
            Press(*page, page->QuitButton());
        }
    };
    ASSERT_TRUE(driver->RunLoop(
        "Debriefing", [&] { EXPECT_TRUE(pages.RunDebriefing(code, slot)); }, {}, 50));
    EXPECT_TRUE(ran);
    EXPECT_EQ(code, EndCode::QuitToTitle);
    EXPECT_EQ(slot, nullptr);
}

}  // namespace

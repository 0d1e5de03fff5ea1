// The sportsclub over a menu interface root without slots: the five pools (hidden at 0, a full
// row refusing and the pool keeping its points), spread and concentrate (checked against a
// direct reading of the five steps over random teams and pools), back and apply, a pending
// level given back from a card raising its pool, the savegame list's answers, and the cards'
// shared table cleared when the page goes.
#include "game/menus/KTMenuSportsclub.h"

#include <array>
#include <numeric>
#include <random>

#include "CardPagesFixture.h"
#include "QFLibNG/QFUIPointer.h"
#include "game/app/KTMessageCode.h"
#include "game/elements/KTElementObject.h"
#include "game/ui/KTUIRendererAttributes.h"
#include "game/ui/KTUIRendererPictures.h"

namespace {

using menutest::PageStep;
using Sportsclub = KTMenuSportsclub;
constexpr int32_t kRows = KTUIRendererAttributes::kRows;
using Rows = std::array<int32_t, kRows>;

class SportsclubTest : public cardpages::CardPagesTest {
protected:
    void TearDown() override
    {
        page.reset();
        CardPagesTest::TearDown();
    }

    // The roster (by code) and the pools, then the page.
    Sportsclub& Page(const std::vector<std::string>& team, const Rows& pools)
    {
        for (const std::string& code : team) Hire(code);
        for (int32_t i = 0; i < kRows; ++i) campaign->SetValue(size_t(i), pools[size_t(i)]);
        if (!root) Root(false);
        page = std::make_unique<Sportsclub>(manager.get());
        EXPECT_TRUE(page->Build());
        return *page;
    }
    KTUIRendererAttributes& Card(size_t index) { return page->Cards()[index]->GetRenderer(); }
    // Each card's pending levels by row.
    std::vector<Rows> Pending()
    {
        std::vector<Rows> pending;
        for (size_t c = 0; c < page->Cards().size(); ++c) {
            Rows rows{};
            for (int32_t r = 0; r < kRows; ++r)
                for (int32_t s = 0; s < KTUIRendererAttributes::kSlots; ++s)
                    rows[size_t(r)] += Card(c).SlotValue(r, s) == KTUIRendererAttributes::Pending;
            pending.push_back(rows);
        }
        return pending;
    }
    Rows PoolLevels()
    {
        Rows pools{};
        for (int32_t i = 0; i < kRows; ++i) pools[size_t(i)] = int32_t(page->Pool(i).Level());
        return pools;
    }
    Rows Values()
    {
        Rows values{};
        for (int32_t i = 0; i < kRows; ++i) values[size_t(i)] = campaign->GetValue(size_t(i));
        return values;
    }
    Rows Skills(size_t member)
    {
        Rows skills{};
        for (int32_t i = 0; i < kRows; ++i)
            skills[size_t(i)] = int32_t(campaign->GetRoster()[member]->GetSkillLevel(KTSkill(i)));
        return skills;
    }

    std::unique_ptr<Sportsclub> page;
};

// The pools at the campaign's values (hidden at 0), their objects in the cards' shared table
// with the card mode 1, every card the roster's in order, dragged with picture 292.
TEST_F(SportsclubTest, ThePoolsHoldTheCampaignsValuesAndTheirObjectsStandInTheTable)
{
    Page({"GAN1", "GAN4", "FED1"}, {3, 0, 2, 0, 1});
    EXPECT_EQ(PoolLevels(), (Rows{3, 0, 2, 0, 1}));
    const int32_t subtypes[] = {36, 37, 38, 39, 40};
    for (int32_t i = 0; i < kRows; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page->Pool(i).IsVisible(), PoolLevels()[size_t(i)] != 0);
        ASSERT_NE(page->Pool(i).Template(), nullptr);
        EXPECT_EQ(TagToString(page->Pool(i).Template()->profile->id), Sportsclub::kPoolIds[i]);
        EXPECT_EQ(int32_t(page->Pool(i).Template()->profile->subtype), subtypes[i]);
        EXPECT_EQ(KTWidgetUpgradePanel::GetUpgradeObject(i), page->Pool(i).Template());
        EXPECT_EQ(page->Pool(i).TooltipText(), u"tip " + ToWide(std::to_string(485 + i)));
    }
    EXPECT_EQ(KTWidgetUpgradePanel::GetCardMode(), KTMenuCharacterCards::kCardsTraining);
    ASSERT_EQ(page->Cards().size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Card(i).GetSubject(), campaign->GetRoster()[i]);
        EXPECT_EQ(page->Cards()[i]->DragPicture(), ktui::StatePicture(292, 0));
    }
    // Columns on the right edge from the top: concentrate, spread, the five pools.
    EXPECT_EQ(page->ConcentrateButton().Box().min, QFGeoPoint2D(700, 0));
    EXPECT_EQ(page->SpreadButton().Box().min, QFGeoPoint2D(700, 30));
    EXPECT_EQ(page->Pool(4).Box().min, QFGeoPoint2D(700, 180));
    EXPECT_EQ(page->ConcentrateButton().TooltipText(), u"tip 483");

    // Gone with the page: the table names no pool and the mode is back at 0.
    page.reset();
    for (int32_t i = 0; i < kRows; ++i) EXPECT_EQ(KTWidgetUpgradePanel::GetUpgradeObject(i), nullptr);
    EXPECT_EQ(KTWidgetUpgradePanel::GetCardMode(), KTMenuCharacterCards::kCardsTeam);
}

// Pressing a pool gives the selected card one pending level in its row while the row is open
// and the pool not empty; a pool at 0 adds nothing, a full row refuses and the pool keeps its
// points.
TEST_F(SportsclubTest, APoolGivesOnlyWhileItHasPointsAndTheRowIsOpen)
{
    Page({"GAN1", "GAN5"}, {6, 0, 2, 0, 0});  // GAN5: shooting 5 (full)
    cardpages::Press(*page, page->Pool(1));   // empty pool
    cardpages::Press(*page, page->Pool(0));
    cardpages::Press(*page, page->Pool(2));
    EXPECT_EQ(Pending(), (std::vector<Rows>{{1, 0, 1, 0, 0}, {0, 0, 0, 0, 0}}));
    EXPECT_EQ(PoolLevels(), (Rows{5, 0, 1, 0, 0}));
    page->SelectCard(1);
    cardpages::Press(*page, page->Pool(0));
    EXPECT_EQ(PoolLevels(), (Rows{5, 0, 1, 0, 0}));
    EXPECT_EQ(Pending()[1], (Rows{0, 0, 0, 0, 0}));
    // Card 0's shooting row fills at 5 slots, 1 owned and 4 pending; the pool keeps the rest.
    page->SelectCard(0);
    for (int i = 0; i < 5; ++i) cardpages::Press(*page, page->Pool(0));
    EXPECT_EQ(Pending()[0][0], 4);
    EXPECT_EQ(PoolLevels()[0], 2);
    cardpages::Press(*page, page->Pool(2));
    cardpages::Press(*page, page->Pool(2));
    EXPECT_EQ(Pending()[0][2], 2);
    EXPECT_EQ(PoolLevels()[2], 0);
}

// Spreading three points of one skill over three equally trained cards gives one to each,
// the first card first; concentrating cancels the manual moves first, then fills the most
// trained card's row before the next.
TEST_F(SportsclubTest, SpreadAndConcentrateHandThePoolsOut)
{
    Page({"GAN1", "GAN2", "GAN3"}, {1, 0, 0, 0, 0});
    cardpages::Press(*page, page->SpreadButton());
    EXPECT_EQ(Pending(), (std::vector<Rows>{{1, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}));
    campaign->SetValue(0, 3);
    cardpages::Press(*page, page->SpreadButton());
    EXPECT_EQ(Pending(), (std::vector<Rows>{{1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}}));
    EXPECT_EQ(PoolLevels(), (Rows{0, 0, 0, 0, 0}));
    page.reset();
    campaign->Reset(0, false);

    // GAN4: shooting 3, close combat 2; GAN6: 2 everywhere; GAN1: 1 everywhere.
    Page({"GAN1", "GAN6", "GAN4"}, {5, 0, 2, 0, 0});
    page->SelectCard(0);
    cardpages::Press(*page, page->Pool(0));
    cardpages::Press(*page, page->Pool(2));
    ASSERT_EQ(PoolLevels(), (Rows{4, 0, 1, 0, 0}));
    cardpages::Press(*page, page->ConcentrateButton());
    // Shooting: GAN4 3 -> 5 (two points), then GAN6 2 -> 5 (three). Close combat: GAN6 and
    // GAN4 both at 2, GAN6 the more trained overall (13 filled slots against 7) takes both.
    EXPECT_EQ(Pending(), (std::vector<Rows>{{0, 0, 0, 0, 0}, {3, 0, 2, 0, 0}, {2, 0, 0, 0, 0}}));
    EXPECT_EQ(PoolLevels(), (Rows{0, 0, 0, 0, 0}));
}

// The five steps read directly: a card open in the row; the best key (fewest or most filled
// slots in the row), among those the best total, ties to the first card.
std::vector<Rows> Reference(std::vector<Rows> filled, Rows pools, bool spread)
{
    std::vector<Rows> pending(filled.size(), Rows{});
    const auto better = [spread](int32_t a, int32_t b) { return spread ? a < b : a > b; };
    for (int32_t row = 0; row < kRows; ++row)
        for (; pools[size_t(row)] != 0; --pools[size_t(row)]) {
            int32_t best = -1;
            for (size_t c = 0; c < filled.size(); ++c) {
                if (filled[c][size_t(row)] >= KTUIRendererAttributes::kSlots) continue;
                if (best < 0) {
                    best = int32_t(c);
                    continue;
                }
                const Rows& b = filled[size_t(best)];
                const int32_t total = std::accumulate(filled[c].begin(), filled[c].end(), 0);
                const int32_t bestTotal = std::accumulate(b.begin(), b.end(), 0);
                if (better(filled[c][size_t(row)], b[size_t(row)]) ||
                    (filled[c][size_t(row)] == b[size_t(row)] && better(total, bestTotal)))
                    best = int32_t(c);
            }
            if (best < 0) break;
            ++filled[size_t(best)][size_t(row)];
            ++pending[size_t(best)][size_t(row)];
        }
    return pending;
}

TEST_F(SportsclubTest, TheDistributionIsTheFiveStepsRead)
{
    std::mt19937 random(124);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        campaign->Reset(0, false);
        // Up to five of the gangsters with random levels, random pools.
        std::vector<std::string> team;
        std::vector<Rows> filled;
        const size_t members = 1 + random() % 5;
        for (size_t m = 0; m < members; ++m) team.push_back(cardpages::kCodes[m]);
        Rows pools;
        for (int32_t& pool : pools) pool = int32_t(random() % 12);
        for (const std::string& code : team) {
            Hire(code);
            Rows rows;
            for (int32_t i = 0; i < kRows; ++i) {
                rows[size_t(i)] = int32_t(random() % 6);
                campaign->GetRoster().back()->SetSkillLevel(KTSkill(i), uint32_t(rows[size_t(i)]));
            }
            filled.push_back(rows);
        }
        team.clear();
        Page(team, pools);
        for (const bool spread : {true, false}) {
            SCOPED_TRACE(spread ? "spread" : "concentrate");
            cardpages::Press(*page, spread ? page->SpreadButton() : page->ConcentrateButton());
            const std::vector<Rows> expected = Reference(filled, pools, spread);
            EXPECT_EQ(Pending(), expected);
            Rows left = pools;
            for (const Rows& card : expected)
                for (int32_t i = 0; i < kRows; ++i) left[size_t(i)] -= card[size_t(i)];
            EXPECT_EQ(PoolLevels(), left);
        }
        page.reset();
    }
}

// Back leaves the campaign's values and the characters as they were; apply writes both: the
// pools' rest into the values, the rows into the characters' skills. Through the page driver.
TEST_F(SportsclubTest, OnlyApplyWritesTheCampaign)
{
    for (const auto button : {Sportsclub::Back, Sportsclub::Apply}) {
        SCOPED_TRACE(button);
        campaign->Reset(0, false);
        Page({"GAN1", "GAN4"}, {3, 1, 0, 0, 2});
        page->SelectCard(1);
        cardpages::Press(*page, page->Pool(0));
        cardpages::Press(*page, page->Pool(4));
        cardpages::Press(*page, page->Pool(4));
        ASSERT_TRUE(driver->Run(*page, {PageStep::Wait(), PageStep::ClickOn(page->ButtonAt(button))}));
        const bool applied = button == Sportsclub::Apply;
        EXPECT_EQ(Values(), (applied ? Rows{2, 1, 0, 0, 0} : Rows{3, 1, 0, 0, 2}));
        EXPECT_EQ(Skills(0), (Rows{1, 1, 1, 1, 1}));
        EXPECT_EQ(Skills(1), (applied ? Rows{4, 0, 2, 0, 2} : Rows{3, 0, 2, 0, 0}));
        page.reset();
    }
}

// A pending level double-clicked on a card goes back: the card posts command 44 with the
// training's subtype, which raises the matching pool; a drag dropped back on its pool too.
TEST_F(SportsclubTest, ALevelGivenBackFromACardRaisesItsPool)
{
    Page({"GAN1"}, {0, 0, 2, 0, 0});
    cardpages::Press(*page, page->Pool(2));
    ASSERT_EQ(PoolLevels(), (Rows{0, 0, 1, 0, 0}));
    KTWidgetUpgradePanel& card = *page->Cards()[0];
    const QFGeoBoundingBox2D slot = Card(0).SlotBox(2, 1);  // close combat: 1 owned, then the pending one
    ASSERT_EQ(Card(0).SlotValue(2, 1), KTUIRendererAttributes::Pending);
    QFPointerEvent click;
    click.position = QFGeoPoint2D(card.Box().min.x + slot.Center().x, card.Box().min.y + slot.Center().y);
    click.edges = QFUIPointer::LeftDoubleClick;
    card.HandlePointer(click);
    EXPECT_EQ(Pending()[0], (Rows{0, 0, 0, 0, 0}));
    EXPECT_EQ(PoolLevels(), (Rows{0, 0, 2, 0, 0}));
    // A number that is no pool's changes nothing.
    KTMessageCode other(GameCommand::WidgetValue, 41);
    KTMessenger::GetInstance()->Dispatch(other);
    EXPECT_EQ(PoolLevels(), (Rows{0, 0, 2, 0, 0}));
}

// Run modally: a pool dragged onto a card gives it a pending level in the pool's row; the level
// dragged from the card back onto the pool returns the point.
TEST_F(SportsclubTest, PointsAreDraggedFromAPoolOntoACardAndBack)
{
    Page({"GAN1", "GAN2"}, {0, 2, 0, 0, 0});
    KTWidgetUpgradePanel& second = *page->Cards()[1];
    std::vector<std::pair<Rows, Rows>> seen;  // (second card's pending, pools) after each step
    int after = 0;
    driver->onPass = [&](KTMenuManager&, uint32_t) {
        const std::pair<Rows, Rows> now{Pending()[1], PoolLevels()};
        if (seen.empty() || seen.back() != now) seen.push_back(now);
        if (driver->StepsLeft() == 0 && ++after == 5) page->Close();
    };
    const QFGeoPoint2D pool = page->Pool(1).Box().Center(), card = second.Box().Center();
    // The throwing row's pending slot, once there: its box in the card, moved onto the page.
    const QFGeoBoundingBox2D slot = Card(1).SlotBox(1, 1);
    const QFGeoPoint2D pending(second.Box().min.x + slot.Center().x, second.Box().min.y + slot.Center().y);
    using Step = PageStep;
    std::vector<Step> steps = {Step::PointAt(page->Pool(1)), Step::HoldButton(0)};
    QFGeoPoint2D at = pool;
    // The pointer in eight steps from where it is to the point.
    const auto moveTo = [&](const QFGeoPoint2D& to) {
        const int32_t dx = int32_t(to.x - at.x) / 8, dy = int32_t(to.y - at.y) / 8;
        for (int i = 0; i < 8; ++i) steps.push_back(Step::MoveBy(dx, dy));
        at = QFGeoPoint2D(at.x + float(8 * dx), at.y + float(8 * dy));
    };
    moveTo(card);
    steps.push_back(Step::ReleaseButton(0));
    steps.push_back(Step::Wait());
    steps.push_back(Step::MoveBy(int32_t(pending.x - at.x), int32_t(pending.y - at.y)));
    at = pending;
    // Held on the pending slot, the pointer's first move stays on it, as a hand's does.
    steps.push_back(Step::HoldButton(0));
    steps.push_back(Step::MoveBy(1, 0));
    at.x += 1;
    moveTo(pool);
    steps.push_back(Step::ReleaseButton(0));
    ASSERT_TRUE(driver->Run(*page, steps, 300));
    EXPECT_EQ(seen, (std::vector<std::pair<Rows, Rows>>{{{0, 0, 0, 0, 0}, {0, 2, 0, 0, 0}},
                                                        {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}},
                                                        {{0, 1, 0, 0, 0}, {0, 1, 0, 0, 0}},
                                                        {{0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}},
                                                        {{0, 0, 0, 0, 0}, {0, 2, 0, 0, 0}}}));
}

// The savegame list: save writes the map state with the thumbnail grabbed before the list and
// keeps the page; load closes it; Run hands the answer on.
TEST_F(SportsclubTest, TheSavegameListsAnswerIsRuns)
{
    static int sentinel = 0;
    KTSaveGame* const slot = reinterpret_cast<KTSaveGame*>(&sentinel);
    for (const auto button : {Sportsclub::Save, Sportsclub::Load}) {
        SCOPED_TRACE(button);
        calls = {};
        calls.listAnswer = {button == Sportsclub::Save ? KTMenuList::SaveSlot : KTMenuList::LoadSlot, slot};
        driver->onPass = [&](KTMenuManager& m, uint32_t) {
            Sportsclub* top = cardpages::TopPage<Sportsclub>(m);
            if (!top) return;
            // The button once; a page still open after it is closed by back.
            cardpages::Press(*top, top->ButtonAt(calls.calls.empty() ? button : Sportsclub::Back));
        };
        Hire("GAN1");
        campaign->SetValue(0, 2);
        KTMenuPair answer;
        ASSERT_TRUE(driver->RunLoop("sportsclub", [&] { answer = Sportsclub::Run(nullptr); }, {}));
        EXPECT_EQ(answer.code, calls.listAnswer.code);
        EXPECT_EQ(answer.data, slot);
        if (button == Sportsclub::Save) {
            EXPECT_EQ(calls.calls, "thumbnail;save list;save map;");
            EXPECT_EQ(calls.savedSlot, slot);
            EXPECT_EQ(calls.savedThumbnail, calls.thumbnail);
        } else {
            EXPECT_EQ(calls.calls, "load list;");
        }
        EXPECT_EQ(campaign->GetValue(0), 2);
        campaign->Reset(0, false);
    }
}

// Run: options that change the display resolution rebuild the page at the new size.
TEST_F(SportsclubTest, ANewResolutionRebuildsThePage)
{
    calls.optionsAnswer = true;
    calls.newSize = QFGeoPoint2D(1024, 768);
    std::vector<float> widths;
    driver->onPass = [&](KTMenuManager& m, uint32_t) {
        Sportsclub* top = cardpages::TopPage<Sportsclub>(m);
        if (!top || top->IsRestarting()) return;
        widths.push_back(float(QFDrawManager::GetInstance()->GetWidth()));
        cardpages::Press(*top, top->ButtonAt(calls.calls.empty() ? Sportsclub::Options : Sportsclub::Back));
    };
    ASSERT_TRUE(driver->RunLoop(
        "sportsclub", [&] { Sportsclub::Run(nullptr); }, {}, 100));
    EXPECT_EQ(calls.calls, "options;");
    EXPECT_EQ(widths, (std::vector<float>{800, 1024}));
}

}  // namespace

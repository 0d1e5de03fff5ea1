// The key configuration page run through the page driver over the demo key sets and a profile
// archive of our own: the capture rules as the page shows them, the ready sets and the own set,
// OK and Back, a missing set file, a running translator, and the keys a profile chosen on the
// profiles page gives the next mission's translator.
#include "game/menus/KTMenuKeyConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "OptionPagesFixture.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/menus/KTMenuProfiles.h"

namespace {

using menutest::PageStep;
using optionpages::Spot;
using optionpages::T;

fixtures::KeySet Keys(const KTKeyConfig& config)
{
    fixtures::KeySet keys{};
    for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i) keys[i] = config.KeyAt(i);
    return keys;
}

void SetKeys(KTKeyConfig& config, const fixtures::KeySet& keys)
{
    for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i) config.KeyAt(i) = keys[i];
}

std::u16string KeyName(uint16_t key)
{
    std::u16string name;
    KTWidgetKeyConfig::GetKeyName(key, name);
    return name;
}

class KTMenuKeyConfigTest : public optionpages::OptionPagesTest {
protected:
    void SetUp() override
    {
        optionpages::OptionPagesTest::SetUp();
        // The profile's own set differs from its active one, so that each move between them
        // shows.
        SetKeys(profile->keys1, fixtures::DemoKeySet(0));
        SetKeys(profile->keys2, kOwnKeys);
        manager = std::make_unique<KTMenuManager>(0, KTMenuKeyConfig::kBackground, KTMenuKeyConfig::kFill,
                                                  nullptr, nullptr);
        page = std::make_unique<KTMenuKeyConfig>(manager.get());
        ASSERT_TRUE(page->Build());
    }
    void TearDown() override
    {
        page.reset();
        manager.reset();
        optionpages::OptionPagesTest::TearDown();
    }

    // The row's box within the list, found through the list's own hit test.
    Spot RowSpot(uint16_t row)
    {
        KTWidgetKeyConfig& list = page->KeyList();
        const QFGeoBoundingBox2D& box = list.Box();
        const float x = box.min.x + 20;
        float top = -1, bottom = -1;
        for (float y = box.min.y; y < box.max.y; y += 1)
            if (list.EntryAtPoint(QFGeoPoint2D(x, y)) == row) {
                if (top < 0) top = y;
                bottom = y;
            }
        EXPECT_GE(top, 0) << "row " << row << " is not shown";
        return Spot(QFGeoBoundingBox2D(x - 5, top, x + 5, bottom + 1));
    }
    // The steps: the row clicked (a capture starts), the keys pressed one by one, then the
    // buttons clicked.
    std::vector<PageStep> Edit(const Spot& row, const std::vector<uint32_t>& keys,
                               const std::vector<const QFControl*>& buttons)
    {
        std::vector<PageStep> steps{PageStep::Wait(), PageStep::Wait(), PageStep::ClickOn(row),
                                    PageStep::Wait()};
        for (uint32_t key : keys) {
            steps.push_back(PageStep::Press(key));
            steps.push_back(PageStep::Wait());
            steps.push_back(PageStep::Wait());
        }
        for (const QFControl* button : buttons) {
            steps.push_back(PageStep::ClickOn(*button));
            steps.push_back(PageStep::Wait());
        }
        return steps;
    }
    std::u16string RowText(uint16_t row) { return page->KeyList().GetRowText(row); }
    std::u16string Row(uint16_t row, const std::u16string& key) { return T(73 + row) + u"|" + key; }
    // The archive as a fresh manager reads it: the current profile's two sets.
    std::pair<fixtures::KeySet, fixtures::KeySet> Stored()
    {
        KTPlayerProfileManager reread("Saves");
        EXPECT_TRUE(reread.Load());
        KTPlayerProfile* stored = reread.GetCurrentProfile();
        return {Keys(stored->keys1), Keys(stored->keys2)};
    }

    static constexpr fixtures::KeySet kOwnKeys = {72, 80, 75, 77, 59, 60, 61, 62,
                                                  64, 33, 34, 35, 36, 37, 38, 39};
    std::unique_ptr<KTMenuManager> manager;
    std::unique_ptr<KTMenuKeyConfig> page;
};

// Reserved keys are refused and the capture goes on; any other key is taken, from the action
// that had it. Back afterwards leaves the profile as it was.
TEST_F(KTMenuKeyConfigTest, CaptureRulesOnThePageAndBackChangesNothing)
{
    struct Case {
        std::vector<uint32_t> keys;
        bool capturing;
        uint16_t bound;  // the row's key in the working set afterwards
        int32_t holder;  // the row that lost the key, -1 for none
    };
    std::vector<Case> cases;
    for (uint32_t reserved : {1, 57, 68, 70, 87, 156, 183, 199, 219, 220, 221})
        cases.push_back({{reserved}, true, 0, -1});
    // A is the first demo set's "select all" (row 9); B is nobody's key.
    cases.push_back({{1, 30}, false, 30, 9});
    cases.push_back({{48}, false, 48, -1});
    const fixtures::KeySet active = Keys(profile->keys1);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.keys));
        TearDown();
        SetUp();
        const Spot row = RowSpot(2);
        ASSERT_TRUE(driver->Run(*page, Edit(row, c.keys, {&page->BackButton()})));
        const KTWidgetKeyConfig& list = page->KeyList();
        EXPECT_EQ(list.IsCapturing(), c.capturing);
        EXPECT_EQ(page->WorkingConfig().KeyAt(2), c.bound);
        EXPECT_EQ(RowText(2), Row(2, c.capturing ? T(KTWidgetKeyConfig::kReservedText) : KeyName(c.bound)));
        if (c.holder >= 0) {
            EXPECT_EQ(page->WorkingConfig().KeyAt(uint16_t(c.holder)), 0);
            EXPECT_EQ(RowText(uint16_t(c.holder)), Row(uint16_t(c.holder), T(KTWidgetKeyConfig::kNoKeyText)));
        }
        EXPECT_EQ(list.IsChanged(), !c.capturing);
        EXPECT_EQ(Keys(profile->keys1), active);
        EXPECT_EQ(Keys(profile->keys2), kOwnKeys);
    }
}

// The ready sets and the own set: edits survive a ready set as the own set; a ready set alone
// leaves the own set; OK without edits makes the working set active and writes the archive.
TEST_F(KTMenuKeyConfigTest, ReadySetsKeepEditsAsTheOwnSet)
{
    fixtures::KeySet edited = fixtures::DemoKeySet(0);
    edited[2] = 48;
    {
        SCOPED_TRACE("edits, then the first set, then the own set, then OK");
        const Spot row = RowSpot(2);
        // What each pass saw: the working set, the own set and the edited flag.
        bool sawReadySet = false;
        driver->onPass = [&](KTMenuManager&, uint32_t) {
            if (Keys(page->WorkingConfig()) == fixtures::DemoKeySet(0) && Keys(profile->keys2) == edited &&
                !page->KeyList().IsChanged() && RowText(2) == Row(2, KeyName(fixtures::DemoKeySet(0)[2])))
                sawReadySet = true;
        };
        ASSERT_TRUE(driver->Run(
            *page, Edit(row, {48}, {&page->FirstSetButton(), &page->OwnSetButton(), &page->OkButton()})));
        driver->onPass = nullptr;
        EXPECT_TRUE(sawReadySet);
        EXPECT_EQ(Keys(page->WorkingConfig()), edited);
        EXPECT_EQ(RowText(2), Row(2, KeyName(48)));
        EXPECT_EQ(Keys(profile->keys1), edited);
        EXPECT_EQ(Keys(profile->keys2), edited);
        EXPECT_EQ(Stored(), std::make_pair(edited, edited));
    }
    {
        SCOPED_TRACE("the second set without edits, then OK");
        TearDown();
        SetUp();
        ASSERT_TRUE(
            driver->Run(*page, {PageStep::Wait(), PageStep::ClickOn(page->SecondSetButton()),
                                PageStep::Wait(), PageStep::ClickOn(page->OkButton()), PageStep::Wait()}));
        EXPECT_EQ(Keys(profile->keys1), fixtures::DemoKeySet(1));
        EXPECT_EQ(profile->keys1.SetNumber(), 3);
        EXPECT_EQ(Keys(profile->keys2), kOwnKeys);
        EXPECT_EQ(Stored(), std::make_pair(fixtures::DemoKeySet(1), kOwnKeys));
    }
}

TEST_F(KTMenuKeyConfigTest, AMissingSetFileWarnsAndChangesNothing)
{
    std::filesystem::remove(root / "Data/Configuration/keyset2.cfg");
    const fixtures::KeySet before = Keys(page->WorkingConfig());
    testsupport::CollectWarnings warnings;
    page->OnMessage(QFUIMessage{QFUIMessageCode::Activated, static_cast<QFControl*>(&page->SecondSetButton()),
                                0, nullptr});
    EXPECT_TRUE(warnings.Saw("Unable to locate file 'data\\configuration\\keyset2.cfg'"));
    EXPECT_EQ(Keys(page->WorkingConfig()), before);
    EXPECT_EQ(Keys(profile->keys1), before);
    EXPECT_EQ(Keys(profile->keys2), kOwnKeys);
}

// OK while a row still waits for its key gives the row its key back; a running mission's
// translator plays the new keys at once.
TEST_F(KTMenuKeyConfigTest, OkHandsTheKeysToARunningTranslator)
{
    KTGameInputTranslator translator;
    ASSERT_EQ(translator.Slot(2), fixtures::DemoKeySet(0)[2]);
    const Spot second = RowSpot(2), fifth = RowSpot(5);
    std::vector<PageStep> steps = Edit(second, {48}, {});
    for (const PageStep& step : Edit(fifth, {}, {&page->OkButton()})) steps.push_back(step);
    ASSERT_TRUE(driver->Run(*page, steps));
    EXPECT_EQ(translator.Slot(2), 48);
    EXPECT_EQ(translator.Slot(5), fixtures::DemoKeySet(0)[5]);
    EXPECT_EQ(profile->keys1.KeyAt(5), fixtures::DemoKeySet(0)[5]);
    EXPECT_EQ(Stored().first, Keys(profile->keys1));
}

// Choosing a profile on the profiles page makes its active keys the ones the next mission's
// translator plays.
TEST_F(KTMenuKeyConfigTest, AChosenProfileGivesItsKeysToTheNextMission)
{
    KTPlayerProfile* other = profiles->CreateProfile(u"bo", 1);
    SetKeys(other->keys1, fixtures::DemoKeySet(1));
    ASSERT_TRUE(profiles->Save());
    KTMenuManager chooser(0, KTMenuProfiles::kBackground, KTMenuProfiles::kFill, nullptr, nullptr);
    KTMenuProfiles profilesPage(&chooser);
    ASSERT_TRUE(profilesPage.Build());
    profilesPage.SelectLine(1);
    profilesPage.OnMessage(QFUIMessage{QFUIMessageCode::Activated,
                                       static_cast<QFControl*>(&profilesPage.ChooseButton()), 0, nullptr});
    ASSERT_EQ(profiles->GetCurrentProfile(), other);
    KTGameInputTranslator translator;
    for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i)
        EXPECT_EQ(translator.Slot(i), other->keys1.KeyAt(i)) << i;
}

}  // namespace

// Mission preparation over the menus' interface root with four team slots (each with its
// inventory strip): the buttons a mission with and without prerequisites shows, the tabs, the
// stock (locked, out of stock, the last one given, one given back), the start question and what
// a confirmed start writes into the campaign, and what closing the page takes away.
#include "game/menus/KTMenuMissionPrep.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CardScreenFixture.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTToolbox.h"
#include "game/data/CampaignFixture.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuUserInterface.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/ui/KTWidgetUpgradePanel.h"
#include "support/TestSupport.h"
#include "tools/InterfaceLayoutFiles.h"
#include "tools/ResFileBuilder.h"

using campaigntest::MissionId;
using Prep = KTMenuMissionPrep;

namespace {

using cardpages::Solid;

const char* const kCodes[] = {"GAN1", "GAN2", "GAN5"};

// The start question answered without a box.
class AnsweredPrep : public Prep {
public:
    using Prep::Prep;
    bool answer = false;
    int asked = 0;

protected:
    bool AskToStart() override
    {
        ++asked;
        return answer;
    }
};

class MissionPrep : public cardpages::CardScreenTest {
protected:
    MissionPrep() : CardScreenTest("prep.res", {std::begin(kCodes), std::end(kCodes)}) {}

    void MakeCampaign() override
    {
        world.Mission("MA", "", "Port").Mission("MB", "MA", "Motel");
        for (const char* code : kCodes) world.Soldier(code, "gangster");
        world.Place("Port", "Weaponry").Place("Motel", "SpeakEasy");
        // code, type, subtype, size class, grid, weaponries needed, side 1, side 0, stock
        Object("COLT", "gun", "revolver", 1, "0-0", 0, "yes", "yes", 2);
        Object("GREN", "throwable", "grenade", 1, "1-0", 0, "yes", "yes", 0);
        Object("PUMP", "gun", "shotgun", 3, "2-0", 0, "yes", "yes", 5);
        Object("WINC", "gun", "riffle", 3, "3-0", 1, "yes", "yes", 5);
        Object("MEDI", "stuff", "plaster", 1, "0-1", 0, "yes", "no", 3);
        campaign = world.Make();
        campaign->AdjustReputation(-58);  // a standing of 42
        for (const char* code : kCodes)
            campaign->AddToRoster(std::make_unique<KTStateHuman>(
                campaign->GetProfiles().FindSoldierProfile(TagFromString(code))));
    }
    void AddPictures(fixtures::ResFileBuilder& b) override
    {
        b.PictureList(
            Prep::kButtonPicture, 0,
            {Solid(100, 30, 0x1111), Solid(100, 30, 0x2222), Solid(100, 30, 0x3333), Solid(100, 30, 0x4444)});
        for (int32_t slot : Prep::kSlotPictures) b.PictureList(uint32_t(slot), 0, {Solid(80, 90, 0x5555)});
    }
    std::vector<std::u16string> MenuTexts() override
    {
        std::vector<std::u16string> texts(430, u"t");
        texts[Prep::kStandingText] = u"standing %d";
        texts[Prep::kTeamCaption] = u"team";
        texts[Prep::kEquipmentCaption] = u"equipment";
        texts[Prep::kLockedTip] = u"locked";
        texts[KTWidgetStockItem::kOutOfStockTip] = u"none left";
        return texts;
    }
    // Each team slot with its inventory strip below.
    fixtures::LayoutNode SlotControl(int i) override
    {
        fixtures::LayoutNode strip = fixtures::LayoutControl("Inventory", "+0", "+62", "", "-1");
        strip.attributes.emplace_back("xspace", "10");
        strip.attributes.emplace_back("yspace", "10");
        fixtures::LayoutNode slot = CardScreenTest::SlotControl(i);
        slot.children = {strip};
        return slot;
    }
    void Started() override { Root(true); }
    void TearDown() override
    {
        page.reset();
        CardScreenTest::TearDown();
    }

    void Object(const std::string& code, const std::string& type, const std::string& subtype, int size,
                const std::string& grid, int weaponries, const std::string& side1, const std::string& side0,
                int stock)
    {
        world.folder.tables.objects.Row()
            .Set(0, code)
            .Set(1, code)
            .Set(2, type)
            .Set(3, subtype)
            .Set(7, std::to_string(size))
            .Set(9, "6")
            .Set(44, std::to_string(weaponries))
            .Set(47, side1)
            .Set(48, side0)
            .Set(51, grid)
            .Set(52, std::to_string(stock));
    }
    AnsweredPrep& Page(const char* mission)
    {
        campaign->SelectMission(MissionId(mission));
        page = std::make_unique<AnsweredPrep>(manager.get());
        EXPECT_TRUE(page->Build());
        return *page;
    }
    static int32_t Index(const char* code)
    {
        for (int32_t i = 0; i < Prep::kStockItems; ++i)
            if (std::string(Prep::kItemCodes[i]) == code) return i;
        return -1;
    }
    KTWidgetStockItem& Item(const char* code) { return page->StockItem(Index(code)); }
    std::vector<KTWidgetPortrait*> Slots() { return page->TeamSlots(); }
    KTElementActorPC* InSlot(size_t slot)
    {
        KTWidgetUpgradePanel* card = page->CardOfCharacter(Slots()[slot]->BoundActor());
        return Slots()[slot]->IsBound() && card ? card->Owner() : nullptr;
    }
    KTElementActorPC& CardCharacter(size_t card) { return *page->Cards()[card]->Owner(); }
    void Press(QFControl& control)
    {
        QFUIMessage message;
        message.code = QFUIMessageCode::Activated;
        message.source = &control;
        page->OnMessage(message);
    }
    // The button latched as a click latches it, then its press.
    void Latch(int32_t button)
    {
        page->ButtonAt(button).SetFocused(true);
        for (int32_t i = 0; i < Prep::kButtons; ++i)
            if (i != button) page->ButtonAt(i).SetFocused(false);
        Press(page->ButtonAt(button));
    }
    std::vector<bool> ButtonsShown()
    {
        std::vector<bool> shown;
        for (int32_t i = 0; i < Prep::kButtons; ++i) shown.push_back(page->ButtonAt(i).IsVisible());
        return shown;
    }
    // The team tab with the second card in slot 2, highlighted alone; then the equipment tab.
    void TwoChosen()
    {
        Latch(Prep::Team);
        page->SelectCard(1);
        page->SelectCard(1);
        ASSERT_NE(InSlot(1), nullptr);
        InSlot(1)->SetActivated(true);
        page->FocusSlot(Slots()[1]);
        Latch(Prep::Equipment);
    }
    uint32_t Carried(size_t slot) { return InSlot(slot) ? InSlot(slot)->GetInventoryCount() : 0; }

    std::unique_ptr<AnsweredPrep> page;
};

// Without prerequisites: back, briefing and start only, start at once, the briefing tab up with
// the standing from menu text 350; the voice's path; a missing voice is reported and skipped.
TEST_F(MissionPrep, AMissionWithoutPrerequisitesShowsBackBriefingAndStart)
{
    testsupport::CollectWarnings warnings;
    Page("MA");
    EXPECT_EQ(ButtonsShown(), (std::vector<bool>{true, true, false, false, true}));
    page->UpdateFrame();
    EXPECT_TRUE(page->ButtonAt(Prep::Start).IsVisible());
    EXPECT_EQ(page->CurrentTab(), Prep::Briefing);
    EXPECT_EQ(page->LatchedButton(), Prep::Briefing);
    EXPECT_TRUE(page->MissionPicture().IsVisible());
    EXPECT_EQ(page->StandingText().GetRenderer().Text(), u"standing 42");
    EXPECT_EQ(Prep::VoicePath(MissionId("MA")), "Data\\Sounds\\MA_briefing.wav");
    EXPECT_TRUE(warnings.Saw("The briefing's voice \"Data\\Sounds\\MA_briefing.wav\" is missing"));
    // A stock code without a profile is named and hidden.
    EXPECT_TRUE(warnings.Saw("The stock's object \"MAGU\" has no object profile"));
    EXPECT_FALSE(page->StockItem(Index("MAGU")).IsVisible());
    // Only the first card sits in a slot; the group of the last mission is consumed.
    EXPECT_TRUE(campaign->GetGroup().empty());
}

// With prerequisites: team and equipment instead of start; the tabs switch captions, cards and
// stock; the stock shows only what the side may take and what is there to take.
TEST_F(MissionPrep, TabsShowTheTeamAndTheSidesStock)
{
    Page("MB");
    EXPECT_EQ(ButtonsShown(), (std::vector<bool>{true, true, true, true, false}));
    page->UpdateFrame();
    EXPECT_FALSE(page->ButtonAt(Prep::Start).IsVisible());
    // What is hidden is not drawn either.
    EXPECT_TRUE(page->IsChildHidden(&page->ButtonAt(Prep::Start)));
    EXPECT_TRUE(page->IsChildHidden(&Item("COLT")));
    Latch(Prep::Team);
    EXPECT_EQ(page->CurrentTab(), Prep::Team);
    EXPECT_EQ(page->TitleText().GetRenderer().Text(), u"team");
    EXPECT_FALSE(page->MissionPicture().IsVisible());
    EXPECT_TRUE(page->AreCardsShown());
    EXPECT_EQ(Slots()[1]->slotMode, KTMenuCharacterCards::kSlotsOpen);
    Latch(Prep::Equipment);
    EXPECT_EQ(page->TitleText().GetRenderer().Text(), u"equipment");
    EXPECT_FALSE(page->AreCardsShown());
    EXPECT_TRUE(Item("COLT").IsVisible());
    EXPECT_FALSE(page->IsChildHidden(&Item("COLT")));
    EXPECT_TRUE(Item("PUMP").IsVisible());
    EXPECT_EQ(Item("COLT").Count(), 2u);
    EXPECT_EQ(Item("COLT").Box().min, QFGeoPoint2D(282, 1));
    EXPECT_EQ(Item("PUMP").Box().min, QFGeoPoint2D(2 * 85 + 282, 1));
    // No weaponry won: locked with 319; none in stock: 422; side 0 may not take the plaster.
    EXPECT_FALSE(Item("WINC").IsVisible());
    EXPECT_EQ(Item("WINC").TooltipText(), u"locked");
    EXPECT_FALSE(Item("GREN").IsVisible());
    EXPECT_EQ(Item("GREN").TooltipText(), u"none left");
    EXPECT_FALSE(Item("MEDI").IsVisible());
    Latch(Prep::Briefing);
    EXPECT_FALSE(Item("COLT").IsVisible());
    EXPECT_TRUE(page->MissionPicture().IsVisible());
}

// A press gives the highlighted character one object; the last one hides the item; start shows
// while someone carries something; a full strip or nobody highlighted gets nothing; objects
// dropped back on the page fill the stock again, and start goes with the last one.
TEST_F(MissionPrep, TheStockGivesToTheHighlightedCharacterAndTakesBack)
{
    Page("MB");
    TwoChosen();
    Press(Item("COLT"));
    EXPECT_EQ(Carried(1), 1u);
    EXPECT_EQ(Item("COLT").Count(), 1u);
    page->UpdateFrame();
    EXPECT_TRUE(page->ButtonAt(Prep::Start).IsVisible());
    Press(Item("COLT"));
    EXPECT_EQ(Carried(1), 2u);
    EXPECT_EQ(Item("COLT").Count(), 0u);
    EXPECT_FALSE(Item("COLT").IsVisible());
    EXPECT_TRUE(page->IsChildHidden(&Item("COLT")));
    EXPECT_EQ(Item("COLT").TooltipText(), u"none left");
    Press(Item("PUMP"));  // the shotgun takes the second row of three cells
    EXPECT_EQ(Carried(1), 3u);
    Press(Item("PUMP"));  // a full strip: nothing
    EXPECT_EQ(Carried(1), 3u);
    EXPECT_EQ(Item("PUMP").Count(), 4u);
    InSlot(1)->SetHighlighted(false);
    Press(Item("PUMP"));
    EXPECT_EQ(Item("PUMP").Count(), 4u);
    EXPECT_EQ(page->GivenCount(), 3u);

    // Back to the stock: the empty item shows its count again, without the tooltip.
    const int32_t colt = InSlot(1)->GetInventoryObject(0);
    uint16_t cursor = 0;
    EXPECT_TRUE(page->AcceptDrop(QFGeoPoint2D(400, 300), KTDragValue::FromElement(colt), 0, {}, cursor));
    page->Drop(QFGeoPoint2D(400, 300), KTDragValue::FromElement(colt), 0, {});
    EXPECT_EQ(Item("COLT").Count(), 1u);
    EXPECT_TRUE(Item("COLT").IsVisible());
    EXPECT_TRUE(Item("COLT").TooltipText().empty());
    EXPECT_EQ(KTMenuObjects::Find(KTDragValue::FromElement(colt)), nullptr);
    while (InSlot(1)->GetInventoryCount() != 0) {
        const uint64_t value = KTDragValue::FromElement(InSlot(1)->GetInventoryObject(0));
        page->Drop(QFGeoPoint2D(400, 300), value, 0, {});
    }
    EXPECT_EQ(Item("COLT").Count(), 2u);
    EXPECT_EQ(Item("PUMP").Count(), 5u);
    page->UpdateFrame();
    EXPECT_FALSE(page->ButtonAt(Prep::Start).IsVisible());
    // Off the equipment tab an object is not the page's to take.
    Latch(Prep::Team);
    EXPECT_FALSE(page->AcceptDrop(QFGeoPoint2D(400, 300), KTDragValue::FromElement(7), 0, {}, cursor));
}

// A character dropped on the page leaves the team with its objects back in the stock.
TEST_F(MissionPrep, ACharacterLeavingTheTeamGivesItsObjectsBack)
{
    Page("MB");
    TwoChosen();
    Press(Item("COLT"));
    Press(Item("PUMP"));
    ASSERT_EQ(Carried(1), 2u);
    const int32_t leaving = InSlot(1)->ElementId();
    Latch(Prep::Team);
    KTDragDropManager::GetInstance()->BeginDrag(Slots()[1], 0, KTDragValue::FromElement(leaving), {}, -1);
    page->Drop(QFGeoPoint2D(400, 120), 0, KTDragValue::FromElement(leaving), {});
    KTDragDropManager::GetInstance()->CancelDrag();
    EXPECT_EQ(Item("COLT").Count(), 2u);
    EXPECT_EQ(Item("PUMP").Count(), 5u);
    EXPECT_FALSE(Item("COLT").IsVisible());  // the team tab is up
    EXPECT_EQ(page->GivenCount(), 0u);
    EXPECT_EQ(page->CardOfCharacter(leaving)->Owner()->GetInventoryCount(), 0u);
    EXPECT_FALSE(Slots()[1]->IsBound());
}

// "No" goes back to the tab shown with start unlatched; "yes" writes the slots' records in
// filling order with what they carry, draws a new stamp and closes with start latched. Closing
// takes every object off and destroys it.
TEST_F(MissionPrep, AConfirmedStartWritesTheGroupInFillingOrder)
{
    campaign->ClearGroup();
    Page("MB");
    TwoChosen();
    Press(Item("COLT"));
    Latch(Prep::Team);
    page->SelectCard(2);
    page->SelectCard(2);
    ASSERT_NE(InSlot(2), nullptr);
    page->UpdateFrame();
    ASSERT_TRUE(page->ButtonAt(Prep::Start).IsVisible());

    Latch(Prep::Start);
    EXPECT_EQ(page->asked, 1);
    EXPECT_EQ(page->LatchedButton(), Prep::Team);
    EXPECT_FALSE(page->ButtonAt(Prep::Start).IsOn());
    EXPECT_TRUE(campaign->GetGroup().empty());

    const uint32_t stamp = campaign->GetStamp();
    const int32_t colt = InSlot(1)->GetInventoryObject(0);
    KTStateHuman* second = InSlot(1)->CharacterRecord();
    page->answer = true;
    Latch(Prep::Start);
    EXPECT_TRUE(page->ButtonAt(Prep::Start).IsOn());
    EXPECT_EQ(campaigntest::Ids(campaign->GetGroup()), (std::vector<std::string>{"GAN1", "GAN2", "GAN5"}));
    const auto equipment = campaign->GetGroupEquipment();
    ASSERT_EQ(equipment.size(), 1u);
    EXPECT_EQ(equipment.begin()->first, second);
    EXPECT_EQ(equipment.begin()->second, "COLT");
    EXPECT_NE(campaign->GetStamp(), stamp);

    page.reset();
    EXPECT_EQ(KTMenuObjects::Find(KTDragValue::FromElement(colt)), nullptr);
    EXPECT_TRUE(second->GetItems().empty());
    EXPECT_EQ(campaign->GetGroupEquipment().size(), 1u);
}

// The next page places the last group's living members in their order, from the second on.
TEST_F(MissionPrep, TheLastGroupsLivingMembersAreChosenAgain)
{
    campaign->ClearGroup();
    const std::vector<KTStateHuman*> roster = campaign->GetRoster();
    campaign->AddToGroup(roster[0]);
    campaign->AddToGroup(roster[2]);
    campaign->AddToGroup(roster[1]);
    roster[1]->AddLifePoints(-1000);
    Page("MB");
    EXPECT_EQ(InSlot(0)->CharacterRecord(), roster[0]);
    EXPECT_EQ(InSlot(1)->CharacterRecord(), roster[2]);
    EXPECT_EQ(InSlot(2), nullptr);
    EXPECT_TRUE(campaign->GetGroup().empty());
}

}  // namespace

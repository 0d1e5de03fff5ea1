// The debriefing after the demo mission is won, on the program's own services and the demo
// tree: the newspaper first, then the debriefing over the mission's interface with the team's
// portraits, its figures and skill rows from the demo's pictures and words, a skill that had
// its 100 points rising with its jingle, and continue leading on to the campaign map.
#include <gtest/gtest.h>

#include <filesystem>

#include "QFLibNG/QFResourceManager.h"
#include "game/KTProgram.h"
#include "game/app/KTScreenshot.h"
#include "game/app/KTToolbox.h"
#include "game/app/RecordingServices.h"
#include "game/data/KTStateHuman.h"
#include "game/menus/KTMenuDebriefing.h"
#include "game/menus/KTMenuNewspaper.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/world/KTEngine.h"
#include "platform/PlatformClock.h"
#include "support/DemoProgram.h"
#include "support/DemoRoadMenus.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramRoad.h"
#include "support/TestSupport.h"

namespace {

using D = KTMenuDebriefing;

class DebriefingRun : public ::testing::Test {
protected:
    static constexpr int32_t kWinAt = 20;
    // Passes the page is looked at before continue: the animation of two characters is over.
    static constexpr uint32_t kWatch = 900;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(here.dir.Path(), error)) << error;
        testsupport::ResetProgramState();
        platform::SetClock(&clock);
    }
    void TearDown() override
    {
        platform::SetClock(nullptr);
        testsupport::EndProgramState();
    }

    apptest::ScratchWorld here;
    platform::SteppedClock clock{1000000};
    testsupport::DemoRoadMenus menus{1};
    testsupport::DemoEndedMissions missions;
    testsupport::DemoPlayedWorld world;
};

TEST_F(DebriefingRun, AfterTheNewspaperTheDebriefingRaisesASkillAndContinueLeadsToTheMap)
{
    KTStateHuman* first = nullptr;
    uint32_t levelBefore = 0;
    world.player = [&](KTEngine& w, int32_t step) {
        if (step != kWinAt || w.PlayerCharacters().empty()) return;
        // The group's first character has earned its next shooting level in the mission.
        for (int32_t id : w.PlayerCharacters()) {
            KTWorldElement* pc = w.FindById(id);
            KTStateHuman* record = pc ? pc->CharacterRecord() : nullptr;
            if (!record || record->GetSkillLevel(KTSkill::Shooting) >= KTState::kMaxSkillLevel) continue;
            first = record;
            levelBefore = record->GetSkillLevel(KTSkill::Shooting);
            record->AddSkillValue(KTSkill::Shooting, KTStateHuman::kMaxSkillValue);
            break;
        }
        w.DeclareMissionWon(0);
    };

    testsupport::PagesReader reader;
    int32_t newspapersBefore = -1;
    uint32_t watched = 0;
    bool continued = false;
    size_t portraits = 0;
    std::u16string figure;
    uint32_t levelAfter = 0;
    int32_t pointsAfter = -1;
    std::string shot;
    KTMenuManager::SetPassHook([&](KTMenuManager& manager) {
        const std::vector<KTMenuPage*>* top = manager.TopList();
        D* page = top && !top->empty() ? dynamic_cast<D*>(top->front()) : nullptr;
        if (!page) return reader.Read(manager);
        if (newspapersBefore < 0) newspapersBefore = reader.newspapers;
        if (++watched < kWatch || continued) return;
        continued = true;
        EXPECT_EQ(page->CurrentSlot(), page->Portraits().size()) << "the animation is over";
        portraits = page->Portraits().size();
        figure = page->Text(5).GetRenderer().Text();
        // The records go with the campaign at the program's end: read here.
        if (first)
            levelAfter = first->GetSkillLevel(KTSkill::Shooting),
            pointsAfter = first->GetSkillValue(KTSkill::Shooting);
        // The screen as the player sees it: the back buffer of the last frame, written.
        shot = SaveScreenshot(false, here.dir.Path().string());
        page->OnMessage(QFUIMessage{QFUIMessageCode::Activated,
                                    static_cast<QFControl*>(&page->ContinueButton()), 0, nullptr});
    });
    testsupport::CollectWarnings warnings;
    EXPECT_EQ(KTRunProgram({}, world, KTProgramParts{&missions, &menus}), 0);
    KTMenuManager::SetPassHook(nullptr);

    EXPECT_EQ(newspapersBefore, 1) << "the newspaper comes first";
    EXPECT_TRUE(continued);
    EXPECT_GE(portraits, 2u);
    EXPECT_EQ(figure.rfind(u"Standing: ", 0), 0u) << ToNarrowString(figure);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(levelAfter, levelBefore + 1);
    EXPECT_EQ(pointsAfter, 0);
    // Continue: the won mission goes on to the campaign map.
    EXPECT_EQ(missions.codes, std::vector<EndCode>{EndCode::None});
    EXPECT_FALSE(shot.empty());
    for (const std::string& text : warnings.Texts())
        EXPECT_EQ(text.find("debriefing"), std::string::npos) << text;
}

}  // namespace

// The running mission keeps the elements flagged for their portraits by id: one that leaves
// the world flagged is not touched by the next unflag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/GameDataDouble.h"
#include "game/app/KTApplication.h"
#include "game/app/KTGame.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementsFactory.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/world/KTWorldServices.h"
#include "support/SilentPages.h"
#include "support/SilentSound.h"
#include "tools/SilentInterface.h"

namespace {

// Reads the element it is handed, as a portrait would.
struct PortraitReader : fixtures::SilentInterface {
    void SetPortraitFlag(KTElement* element, uint8_t flag) override
    {
        // Reading Kind() dereferences the element, so an unflag that still reached a deleted one
        // would touch freed memory here. The kind and the flag make the record: kind 3 with flag 0
        // gives "3 0".
        flags.push_back(std::to_string(element->Kind()) + " " + std::to_string(flag));
    }
    std::vector<std::string> flags;
};

// The message lives on this stack frame, and the test reads the results as soon as Send returns,
// so it relies on Dispatch delivering before it comes back.
void Send(ElementCommand code, KTElement* element)
{
    KTMessageData message(code, element, 0);
    KTMessenger::GetInstance()->Dispatch(message);
}

TEST(PortraitFlags, AnElementThatLeftTheWorldFlaggedIsNotTouchedByTheUnflag)
{
    KTWorldServices world;
    PortraitReader portraits;
    apptest::GameDataDouble data;
    KTFrameHolderServices sprites;  // no frame holder: the mission's start releases nothing
    testsupport::SilentSound sound;
    KTServiceSet set;
    set.sprites = &sprites;
    set.sound = &sound;
    set.world = &world;
    set.ui = &portraits;
    set.gameData = &data;
    testsupport::SilentPages pages;
    set.pages = &pages;
    // The set holds plain addresses of the locals above. They are declared before this scope, so
    // they are destroyed after it and outlive the installation.
    KTServiceScope installed(set);
    KTApplication::ResetFlags();
    KTElementsFactory factory;
    {
        // The inner block ends the game while the services are still installed and before the
        // messenger is deleted below.
        KTGame game(nullptr, nullptr, nullptr);
        ASSERT_NE(world.World(), nullptr);
        // The two kinds differ, 3 and 4, so that a recorded portrait call tells which element it
        // was for.
        auto* kept = static_cast<KTElement*>(factory.Create(3, KTElementClassCode::Object, true));
        auto* leaving = static_cast<KTElement*>(factory.Create(4, KTElementClassCode::Object, true));
        world.World()->AddElement(kept, false, true, -1);
        world.World()->AddElement(leaving, false, true, -1);
        Send(ElementCommand::FlagPortrait, kept);
        Send(ElementCommand::FlagPortrait, leaving);
        // Ids are expected in the order the elements were flagged.
        EXPECT_EQ(game.GetFlaggedPortraits(), (std::vector<int32_t>{kept->Id(), leaving->Id()}));
        // The element is deleted by hand only once its removal has succeeded; the assertion ends
        // the test otherwise.
        ASSERT_TRUE(world.World()->RemoveElement(leaving, true, false));
        delete leaving;
        // Drops what the two flag commands recorded, so the next comparison sees only the calls of
        // the unflag.
        portraits.flags.clear();
        Send(ElementCommand::UnflagAllPortraits, nullptr);
        // One entry is expected, for the kept element; a call for the one that left would add a
        // second.
        EXPECT_EQ(portraits.flags, std::vector<std::string>{"3 0"});
        EXPECT_TRUE(game.GetFlaggedPortraits().empty());
    }
    KTMessenger::DeleteInstance();
    KTApplication::ResetFlags();
}

}  // namespace

/*
 * SetUp copies the demo tree to a scratch folder, points the launch settings at it, installs the
 * element factory and the service set, and builds the game on top of them. Save and Load then run
 * the same serialize call on one slot, in opposite directions. TearDown takes the game down first,
 * and puts the global launch settings back last.
 */
#pragma once
// The demo mission run by a game, with its savegame slots as files: the fixture of the tests
// that save and load a running mission, its NPCs with the characters' own AI. Services is the
// world's services (a test may put a failing read in them).

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "game/app/KTGame.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/SaveSlotFiles.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "game/elements/KTElementsFactory.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTWorldServices.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramAI.h"
#include "support/SilentPages.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"
#include "tools/SilentInterface.h"

template <class Services = KTWorldServices>
class DemoMissionGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
        effectSprites.emplace(dir.Path());
        // Kept before the two fields below are changed, so that TearDown can give the next test
        // the whole struct back.
        saved = g_launchSettings;
        g_launchSettings.levelsFolder = (dir.Path() / "Data" / "Levels").string();
        g_launchSettings.scriptsOn = false;
        KTElementFactory::Set(&factory);
        set.world = &services;
        set.gameData = &slots;
        set.sprites = &sprites;
        set.sound = &sound;
        set.ui = &ui;
        set.pages = &pages;
        // The set is filled in before the scope is made from it, and the scope is in place before
        // the game is built.
        installed.emplace(set);
        profile.protoLevelName = "demo";
        profile.missionFileName = "demo";
        game = std::make_unique<KTGame>(&entry, nullptr, nullptr);
        slot = slots.GetOrCreateSlot(u"", "QuickSave");
        ASSERT_NE(services.World(), nullptr);
    }
    void TearDown() override
    {
        // The game goes while its services, the messenger and the factory still stand.
        game.reset();
        installed.reset();
        KTMessenger::DeleteInstance();
        KTElementFactory::Set(nullptr);
        g_launchSettings = saved;
    }
    bool Save() { return game->SerializeGame(12, slots.stamp, slot, true); }
    bool Load() { return game->SerializeGame(12, slots.stamp, slot, false); }

    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::optional<testsupport::DemoEffectSprites> effectSprites;
    KTLaunchSettings saved;
    KTElementsFactory factory;
    testsupport::ProgramAI programAI;
    Services services;
    apptest::Slots slots;
    KTFrameHolderServices sprites;
    testsupport::SilentSound sound;
    fixtures::SilentInterface ui;
    testsupport::SilentPages pages;
    KTServiceSet set;
    std::optional<KTServiceScope> installed;
    KTMissionProfile profile;
    // profile is declared above, so it is constructed before its address is taken here and
    // destroyed after entry.
    KTMission entry{&profile};
    std::unique_ptr<KTGame> game;
    KTSaveGame* slot = nullptr;
};

#include <gtest/gtest.h>

#include "game/data/KTProfileManager.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoTree.h"
#include "tools/ProfileTables.h"

TEST(ProfileTableBuilder, LaysOutRowsInEveryStyle)
{
    fixtures::ProfileTable table("t.csv", 4, 1);
    table.Row().Set(0, "A").Set(2, "C").RawRow({"B", "", ""});
    EXPECT_EQ(table.Text(), "Column0;Column1;Column2;Column3\r\nA;;C\r\nB;;\r\n");
    EXPECT_EQ(table.Text({',', false, true, true}),
              "Column0,Column1,Column2,Column3,\r\n,ignored,ignored,ignored,\r\nA,,C,\r\nB,,,\r\n");
    EXPECT_EQ(table.Text({';', true, false, false}), "Column0;Column1,Column2;Column3\r\nA,;C\r\nB,;\r\n");
    fixtures::ProfileTable named("n.csv", 3, 2);
    named.Names({"Id", "Name"});
    EXPECT_EQ(named.Text(), "Id;Name;Column2\r\n-;-;-\r\n");
    // Two header rows before the missions, one before the others; a name for every column.
    const fixtures::ProfileTableSet set = fixtures::DemoProfileTables();
    for (const fixtures::ProfileTable* demo : set.All()) {
        const std::string text = demo->Text();
        const std::string header = text.substr(0, text.find("\r\n"));
        EXPECT_EQ(std::count(header.begin(), header.end(), ';'), std::ptrdiff_t(demo->Columns() - 1));
        EXPECT_EQ(header.find("Column"), std::string::npos) << header;
        EXPECT_EQ(text.find("-;-") != std::string::npos, demo->FileName() == "Missions.csv");
    }
}

TEST(ProfileTableBuilder, TheDemoTreeHoldsACampaignPerSide)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::CurrentDirIn here(dir.Path());
    testsupport::CollectWarnings warnings;
    KTProfileManager manager(KTProfileManager::kConfigurationFolder);
    EXPECT_TRUE(manager.GetErrors().empty()) << manager.GetErrors().front();
    EXPECT_TRUE(warnings.Texts().empty()) << warnings.Texts().front();

    // Two missions per side, the second after the first, each at a place of the map, with the
    // lettered ids the map counts; every place of the map has its entry.
    ASSERT_EQ(manager.GetMissionTable().size(), 4u);
    int police = 0;
    for (const auto& mission : manager.GetMissionTable()) {
        police += mission->IsPoliceMission();
        EXPECT_FALSE(mission->IsNumberedMission());
        EXPECT_EQ(mission->protoLevelName, "demo");
        EXPECT_NE(manager.FindMapEntry(mission->location), nullptr);
        for (const uint32_t before : mission->prerequisites) {
            const KTMissionProfile* first = manager.FindMissionProfile(before);
            ASSERT_NE(first, nullptr);
            EXPECT_EQ(first->IsPoliceMission(), mission->IsPoliceMission());
        }
    }
    EXPECT_EQ(police, 2);
    // Each mission's briefing speaks.
    for (const auto& mission : manager.GetMissionTable()) {
        const std::string id{char(mission->id & 0xFF), char((mission->id >> 8) & 0xFF)};
        EXPECT_TRUE(std::filesystem::is_regular_file(dir.Path() / "Data/Sounds" / (id + "_briefing.wav")))
            << id;
    }
    EXPECT_EQ(manager.FindMissionProfile(KTMissionProfile::MakeId('P', 'A'))->prerequisites,
              std::vector<uint32_t>{KTMissionProfile::MakeId('P', 'B')});
    const std::pair<char, KTMissionLocation> places[] = {{'A', KTMissionLocation::Factory},
                                                         {'L', KTMissionLocation::Motel}};
    for (const auto& [letter, place] : places)
        EXPECT_EQ(manager.FindMissionProfile(KTMissionProfile::MakeId('M', letter))->location, place);
    EXPECT_EQ(manager.FindMissionProfile(KTMissionProfile::MakeId('P', 'B'))->location,
              KTMissionLocation::Port);
    for (int32_t place = 0; place < int32_t(KTMissionLocation::End); ++place) {
        const KTMapEntry* entry = manager.FindMapEntry(KTMissionLocation(place));
        ASSERT_NE(entry, nullptr) << place;
        EXPECT_NE(entry->ownerSide0, KTMapOwner::End);
        EXPECT_NE(entry->ownerSide1, KTMapOwner::End);
    }

    // Four soldiers per side, each offered at a place of the map.
    ASSERT_EQ(manager.GetSoldierTable().size(), 8u);
    int gangsters = 0, feds = 0;
    for (const auto& soldier : manager.GetSoldierTable()) {
        gangsters += soldier->characterType == KTCharacterType::Gangster;
        feds += soldier->characterType == KTCharacterType::Fed;
        bool offered = false;
        for (const auto& entry : manager.GetMapTable())
            for (const uint32_t id : entry->characters) offered = offered || id == soldier->id;
        EXPECT_TRUE(offered) << soldier->name;
    }
    EXPECT_EQ(gangsters, 4);
    EXPECT_EQ(feds, 4);
    EXPECT_EQ(manager.GetCivilianTable().size(), 3u);
    // A gun, its bullets, a knife, a grenade, the sportsclub's five trainings and the nineteen
    // other kinds of the mission preparation's stock.
    EXPECT_EQ(manager.GetObjectTable().size(), 28u);
    // The grenades take their place in the stock (item 7: fourth column, second row); the
    // machine gun needs more weaponries than the two the demo's campaigns can win.
    const KTObjectProfile* grenades = manager.FindObjectProfile(KTProfileManager::ParseProfileId("GREN"));
    ASSERT_NE(grenades, nullptr);
    EXPECT_EQ(grenades->iconColumn, 3);
    EXPECT_EQ(grenades->iconRow, 1);
    EXPECT_EQ(grenades->StockCount(), 3);
    EXPECT_EQ(grenades->mafiaSide + grenades->policeSide, 2);
    EXPECT_GT(manager.FindObjectProfile(KTProfileManager::ParseProfileId("MAGU"))->weaponriesNeeded, 2);
    EXPECT_EQ(manager.FindObjectProfile(KTProfileManager::ParseProfileId("REVO"))->type, KTObjectType::Gun);
    EXPECT_EQ(manager.FindObjectProfile(KTProfileManager::ParseProfileId("UPSH"))->subtype,
              KTObjectSubtype::UpgradeShooting);
}

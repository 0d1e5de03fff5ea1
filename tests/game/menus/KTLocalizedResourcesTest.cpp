// The localized mission resources: mission texts and titles by number, the description files
// looked up in the text folder and its language folders without a change of directory, the
// fallback texts, the current mission as id 0, the actors' lines, and what the sound system
// and the game data read of them.
#include "game/menus/KTLocalizedResources.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "MenusFixture.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTShortBriefingList.h"
#include "game/sound/KTSoundCache.h"
#include "platform/PlatformAudioFake.h"

namespace {

using menustest::GameFolder;

// Tests the localized resources on files written into a temporary game folder. Resources()
// supplies the text and wave tables, Mission() builds a record naming them by number, and a query
// goes from the mission id to its description file, from there to a table number and then to a
// string. Each test writes its files before the first query that needs them, since a record once
// read is kept until it is released. Actor lines take a similar path, but are read together by
// LoadExclamations.
constexpr uint32_t kTexts = 100, kResults = 101, kFailure = 102, kPopups = 103, kBriefings = 104;
// The same index in both tables belongs to one line: index 1 is "stop.wav" here and "Stop right
// there!" there.
constexpr uint32_t kActorWave = 200, kActorText = 201;
// The first letter sits in the lowest byte, and zero bytes fill the two unused places.
const uint32_t kMA = fixtures::FourCharId("MA\0\0"), kML = fixtures::FourCharId("ML\0\0");

// The text table is a parameter so that a result shows which record was read: string 1 is "Take
// the ledger." in table 100 and "Other short" in table 150.
QFMissionRecord Mission(uint32_t texts = kTexts)
{
    QFMissionRecord r;
    r.textTable = texts;
    r.value = 300;
    r.items = {QFMissionItem{1, 2, {3, 4}}};
    // The group lists 0 and 1 but the popup table holds one string, so popup 0 is found and popup
    // 1 gives NoSuchText.
    r.groupHead = kPopups;
    r.group = {0, 1};
    r.words[0] = 1;
    // Title kinds 0 and 2 read strings 0 and 1 of this table, while kind 1 reads the failure table
    // named below.
    r.words[1] = kResults;
    r.words[2] = 1;
    r.words[3] = kFailure;
    // Matches the two strings of the briefing table: briefings 0 and 1 exist, 2 does not.
    r.pair[0] = 2;
    r.pair[1] = kBriefings;
    return r;
}

// Number 999 must stay unused here, because tests name it as a table the resource manager does not
// hold.
fixtures::ResFileBuilder Resources()
{
    fixtures::ResFileBuilder b;
    b.Text(kTexts, {u"The Grand Hotel", u"Take the ledger.", u"Eleven at night."})
        .Text(kTexts + 50, {u"Other", u"Other short", u"Other briefing"})
        .Text(kResults, {u"The ledger is ours", u"LEDGER VANISHES"})
        .Text(kFailure, {u"The job went wrong"})
        .Text(kPopups, {u"The door is open."})
        .Text(kBriefings, {u"Find the ledger.", u"Leave by the lift."})
        .Wave(kActorWave, {"hey.wav", "stop.wav"})
        .Text(kActorText, {u"Hey!", u"Stop right there!"});
    return b;
}

class LocalizedResourcesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.Resources(Resources());
        // Kept so that tests can show that a lookup leaves the current directory as it was.
        start = std::filesystem::current_path();
    }
    // Returns whatever the query leaves in the string, fallback texts included, so found and
    // missing texts are compared alike.
    std::u16string Text(uint32_t number, uint32_t mission)
    {
        std::u16string text;
        resources.GetMissionText(text, number, mission);
        return text;
    }
    std::u16string Title(int32_t kind, uint32_t mission)
    {
        std::u16string text;
        resources.GetMissionTitle(text, kind, mission);
        return text;
    }

    // Declared first and so destroyed last: the folder outlives the resources object that reads
    // from it.
    GameFolder folder;
    std::filesystem::path start;
    KTLocalizedResources resources;
};

TEST_F(LocalizedResourcesTest, TextsAndTitlesByNumberAndKind)
{
    folder.WriteMission("Data/Text/1033", "MA", Mission());
    const struct {
        bool title;
        // Signed so that the table can hold title kind -1; the text rows are cast to unsigned for
        // the call.
        int32_t number;
        std::u16string expected;
    } cases[] = {
        {false, 0, u"The Grand Hotel"},
        {false, 1, u"Take the ledger."},
        {false, 2, u"Eleven at night."},
        {false, 3, KTLocalizedResources::kInvalidResource},
        {true, 0, u"The ledger is ours"},
        {true, 1, u"The job went wrong"},
        {true, 2, u"LEDGER VANISHES"},
        // The record is there, but kind 3 names nothing.
        {true, 3, KTLocalizedResources::kInvalidResource},
        {true, -1, KTLocalizedResources::kInvalidResource},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.title ? Title(c.number, kMA) : Text(uint32_t(c.number), kMA), c.expected)
            << (c.title ? "title " : "text ") << c.number;
    EXPECT_EQ(resources.GetMissionResourceHandle(kMA), 300);
    // A text resource the resource manager does not hold.
    folder.WriteMission("Data/Text/1033", "ML", Mission(999));
    // The record itself loads, so the answer is kInvalidResource and not kNoMissionResource, which
    // stands for a missing record.
    EXPECT_EQ(Text(1, kML), KTLocalizedResources::kInvalidResource);
}

TEST_F(LocalizedResourcesTest, TheTextFolderComesBeforeItsLanguageFoldersAndTheDirectoryStays)
{
    // MA lies in both folders with different text tables, so the string returned tells which file
    // won. ML lies only in the language folder and shows that the search goes on there.
    folder.WriteMission("Data/Text", "MA", Mission(kTexts));
    folder.WriteMission("Data/Text/1033", "MA", Mission(kTexts + 50));
    folder.WriteMission("Data/Text/1033", "ML", Mission(kTexts + 50));
    EXPECT_EQ(Text(1, kMA), u"Take the ledger.");
    EXPECT_EQ(Text(1, kML), u"Other short");
    EXPECT_EQ(std::filesystem::current_path(), start);
    // A file beside the game, where the process's own directory would find it, is not the text
    // folder's.
    folder.WriteMission(".", "PB", Mission());
    testsupport::CollectWarnings warnings;
    EXPECT_EQ(Text(1, fixtures::FourCharId("PB\0\0")), KTLocalizedResources::kNoMissionResource);
    EXPECT_EQ(std::filesystem::current_path(), start);
}

TEST_F(LocalizedResourcesTest, AMissingDescriptionWarnsAtEachQuery)
{
    testsupport::CollectWarnings warnings;
    EXPECT_EQ(Text(1, kMA), KTLocalizedResources::kNoMissionResource);
    EXPECT_EQ(Title(0, kMA), KTLocalizedResources::kNoMissionResource);
    // Two queries, two warnings: a failed lookup is not remembered, and the next query tries
    // again.
    EXPECT_EQ(warnings.Count("Warning: unable to load the resource description for the mission 'MA'\n"), 2u);
    EXPECT_EQ(resources.GetMissionResourceHandle(kMA), -1);
    EXPECT_EQ(resources.GetMissionResource(kMA), nullptr);
    EXPECT_EQ(std::filesystem::current_path(), start);
    // A file cut short inside its items is none either.
    testsupport::WriteFile(folder.dir.Path() / "Data/Text/1033/LWLevelML.lwd",
                           fixtures::MissionFile(Mission()).substr(0, 14));
    // The first 14 bytes of a valid file give no record at all rather than a partly filled one,
    // with the same warning as a missing file.
    EXPECT_EQ(resources.GetMissionResource(kML), nullptr);
    EXPECT_EQ(warnings.Count("Warning: unable to load the resource description for the mission 'ML'\n"), 1u);
}

TEST_F(LocalizedResourcesTest, OnlyIdsOfLettersAndDigitsNameAFile)
{
    // A file that an id of path characters would reach.
    folder.WriteMission("Data", "MA", Mission());
    for (const char* name : {"..\\M", "../M", "M 1", "."}) {
        uint32_t id = 0;
        // Packed by hand because these names vary in length: "../M" becomes 0x4D2F2E2E, its first
        // character in the lowest byte. None is longer than the four bytes an id holds.
        for (int i = 0; name[i]; ++i) id |= uint32_t(uint8_t(name[i])) << (8 * i);
        // A new collector in each pass, so every name must give exactly one warning of its own.
        testsupport::CollectWarnings warnings;
        EXPECT_EQ(resources.GetMissionResource(id), nullptr) << name;
        EXPECT_EQ(
            warnings.Count(std::string("Warning: unable to load the resource description for the mission '") +
                           name + "'\n"),
            1u)
            << name;
    }
    // The zero bytes that fill up a short id are left out of its characters.
    EXPECT_EQ(KTIdCharacters(kMA), "MA");
    EXPECT_EQ(KTIdCharacters(fixtures::FourCharId("GAN1")), "GAN1");
    EXPECT_TRUE(KTIsFileId(fixtures::FourCharId("GAN1")));
    // Characters after a zero byte: the id is not a plain name.
    EXPECT_FALSE(KTIsFileId(uint32_t('M') | uint32_t('1') << 16));
    // Zero names no file; in queries it stands for the current mission.
    EXPECT_FALSE(KTIsFileId(0));
}

TEST_F(LocalizedResourcesTest, AReleasedDescriptionIsReadAgain)
{
    folder.WriteMission("Data/Text/1033", "MA", Mission(kTexts));
    EXPECT_EQ(Text(1, kMA), u"Take the ledger.");
    // The file changes on disk while the old record is still held in memory.
    folder.WriteMission("Data/Text/1033", "MA", Mission(kTexts + 50));
    EXPECT_EQ(Text(1, kMA), u"Take the ledger.");  // kept
    // Releasing takes the record out of the table, so the next query reads the rewritten file.
    resources.ReleaseMissionResource(kMA);
    EXPECT_EQ(resources.MissionTable().Count(), 0);
    EXPECT_EQ(Text(1, kMA), u"Other short");
}

TEST_F(LocalizedResourcesTest, IdZeroIsTheCampaignsCurrentMission)
{
    folder.WriteMission("Data/Text/1033", "MA", Mission(kTexts));
    folder.WriteMission("Data/Text/1033", "ML", Mission(kTexts + 50));
    KTCampaign campaign;
    campaign.SelectMission(kMA);
    EXPECT_EQ(Text(1, 0), u"Take the ledger.");
    campaign.SelectMission(kML);
    // Id 0 is resolved at each call, so it follows the new selection although the first mission's
    // record is still held.
    EXPECT_EQ(Text(1, 0), u"Other short");
    // Released through 0: the current mission's.
    resources.ReleaseMissionResource(0);
    // Only the selected mission's record goes; the other stays loaded.
    EXPECT_NE(resources.MissionTable().Find(kMA), nullptr);
    EXPECT_EQ(resources.MissionTable().Find(kML), nullptr);

    std::u16string popup;
    EXPECT_EQ(resources.GetPopupText(0, popup), KTPageServices::PopupText::Found);
    EXPECT_EQ(popup, u"The door is open.");
    EXPECT_EQ(resources.GetPopupText(1, popup), KTPageServices::PopupText::NoSuchText);
    folder.WriteMission("Data/Text/1033", "PB", [] {
        QFMissionRecord r = Mission();
        // The record loads but its popup table does not exist, which gives TableNotLoaded. The
        // last case has no record at all and gives NoTexts.
        r.groupHead = 999;
        return r;
    }());
    campaign.SelectMission(fixtures::FourCharId("PB\0\0"));
    EXPECT_EQ(resources.GetPopupText(0, popup), KTPageServices::PopupText::TableNotLoaded);
    testsupport::CollectWarnings warnings;
    campaign.SelectMission(fixtures::FourCharId("PA\0\0"));
    EXPECT_EQ(resources.GetPopupText(0, popup), KTPageServices::PopupText::NoTexts);
}

TEST_F(LocalizedResourcesTest, ActorLinesOfTheProfilesFiles)
{
    QFActorRecord gangster;
    gangster.wordB = kActorWave;
    gangster.stringTable = kActorText;
    // Each row lists string indexes: row 1, column 1 holds index 1, "Stop right there!". The 7 in
    // row 2 lies beyond the two strings, so that place exists but has no text.
    gangster.lines = {{0}, {0, 1}, {7}};
    folder.WriteActor("GAN1", gangster);
    QFActorRecord civilian = gangster;
    // The civilian shares both tables with the gangster but has a single row, whose first column
    // is string 1.
    civilian.lines = {{1}};
    folder.WriteActor("CIV1", civilian);
    KTCampaign campaign;
    // A profile whose file is missing has no lines, and nothing is said.
    testsupport::CollectWarnings warnings;
    // Reads the files of the campaign's profiles, so the actor files and the campaign must exist
    // before this call.
    resources.LoadExclamations();
    EXPECT_TRUE(warnings.Texts().empty());

    const uint32_t gan1 = fixtures::FourCharId("GAN1"), civ1 = fixtures::FourCharId("CIV1");
    const auto line = [&](uint32_t actor, uint32_t row, uint32_t column) {
        std::u16string text;
        resources.GetActorText(actor, row, column, text);
        return text;
    };
    EXPECT_EQ(line(gan1, 1, 1), u"Stop right there!");
    EXPECT_EQ(line(civ1, 0, 0), u"Stop right there!");
    EXPECT_EQ(line(gan1, 3, 0), KTLocalizedResources::kInvalidResource);  // no such row
    EXPECT_EQ(line(gan1, 0, 1), KTLocalizedResources::kInvalidResource);  // no such column
    EXPECT_EQ(line(gan1, 2, 0), KTLocalizedResources::kInvalidResource);  // no such string
    // An actor without a loaded file gets a different fallback from a known actor whose row,
    // column or string is missing.
    EXPECT_EQ(line(fixtures::FourCharId("GAN2"), 0, 0), KTLocalizedResources::kUnknownActor);
    // Counts the columns of a row; a missing row and an unknown actor both count 0.
    EXPECT_EQ(resources.GetActorLineCount(gan1, 1), 2);
    EXPECT_EQ(resources.GetActorLineCount(gan1, 3), 0);
    EXPECT_EQ(resources.GetActorLineCount(fixtures::FourCharId("GAN2"), 0), 0);

    // The sound system's exclamation table holds the same records, in the profiles' order.
    ASSERT_EQ(KTExclamationTable::Get(), &resources);
    const auto& entries = resources.GetEntries();
    // Profiles without a file add no entry, so only the two written actors appear.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, gan1);
    EXPECT_EQ(entries[0].resource, kActorWave);
    EXPECT_EQ(entries[0].exclamations, gangster.lines);
    EXPECT_EQ(entries[1].id, civ1);
    platform::FakeAudioLibrary library;
    KTSoundCache cache(library);
    cache.LoadExclamations();
    // One group for each row: three of the gangster's and one of the civilian's.
    ASSERT_EQ(cache.SpeechGroups().size(), 4u);
    // The group key keeps the upper two bytes of the actor id and puts the row number in the lower
    // half: GAN1, row 1 gives 0x314E0000 + 1 = 0x314E0001.
    ASSERT_TRUE(cache.SpeechGroups().count((gan1 & 0xFFFF0000u) + 1));
    EXPECT_EQ(cache.SpeechGroups().at((gan1 & 0xFFFF0000u) + 1)->members.size(), 2u);
    // Lines enter the pool row by row, repeats included: row 0 adds hey.wav, row 1 adds hey.wav
    // and stop.wav, so stop.wav is at index 2.
    EXPECT_EQ(cache.SpeechPool()[2]->fileName, "Exclamations\\stop.wav");
}

TEST_F(LocalizedResourcesTest, TheGameDataReadsTheCurrentMissionsShortBriefings)
{
    folder.WriteMission("Data/Text/1033", "MA", Mission());
    KTCampaign campaign;
    campaign.SelectMission(kMA);
    // The briefing list is given no resources object, so this first makes sure that the registered
    // one is the fixture's.
    ASSERT_EQ(KTMissionResources::Get(), &resources);
    KTShortBriefingList briefings(true);
    EXPECT_TRUE(briefings.Contains(0));
    EXPECT_TRUE(briefings.Contains(1));
    EXPECT_FALSE(briefings.Contains(2));
    EXPECT_EQ(briefings.GetText(1), u"Leave by the lift.");
    // A number past the last briefing yields a fixed text instead of a failure.
    EXPECT_EQ(briefings.GetText(2), u"Invalid short briefing ID...");
}

// Uses no fixture, whose own resources object would already be registered in both places checked
// here.
TEST(LocalizedResourcesInstance, MadeOnceAndRegisteredWhileItLives)
{
    KTLocalizedResources& first = KTLocalizedResources::GetInstance();
    EXPECT_EQ(&KTLocalizedResources::GetInstance(), &first);
    EXPECT_EQ(KTExclamationTable::Get(), &first);
    EXPECT_EQ(KTMissionResources::Get(), &first);
    // Destroying the instance must clear both registrations, or Get would return a dangling
    // pointer.
    KTLocalizedResources::DestroyInstance();
    EXPECT_EQ(KTExclamationTable::Get(), nullptr);
    EXPECT_EQ(KTMissionResources::Get(), nullptr);
}

}  // namespace

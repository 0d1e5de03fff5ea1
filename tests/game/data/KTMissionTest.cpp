// Missions of the campaign (availability by prerequisites, archive form) and the mission
// statistics record (names, text form, archive form).
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "QFLibNG/QFFile.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionStat.h"

using namespace campaigntest;

// A mission is available when its own state is 0 and its prerequisites have been played. MC names
// two, "MA-MB", and needs both. Played means state 1 or 2.
TEST(Mission, AvailableWhenUnplayedAndEveryKnownPrerequisitePlayed)
{
    CampaignFolder world;
    world.Mission("MA").Mission("MB", "MA").Mission("MC", "MA-MB").Mission("MD", "ZZ");
    auto campaign = world.Make();
    // These references lead into the campaign's own list, so a state set through one of them is
    // seen when another mission looks up its prerequisites.
    KTMission& a = *campaign->FindMissionEntry(MissionId("MA"));
    KTMission& b = *campaign->FindMissionEntry(MissionId("MB"));
    KTMission& c = *campaign->FindMissionEntry(MissionId("MC"));
    KTMission& d = *campaign->FindMissionEntry(MissionId("MD"));

    const struct {
        int32_t stateA, stateB, stateC;
        bool a, b, c;
    } cases[] = {
        {0, 0, 0, true, false, false},
        {2, 0, 0, false, true, false},  // accomplished but not shown yet
                                        // counts as played
        {1, 0, 0, false, true, false},
        {1, 2, 0, false, false, true},
        {1, 1, 1, false, false, false},
    };
    for (const auto& k : cases) {
        // The three states are set before the first check, because the answer for one mission
        // depends on the states of the others.
        a.SetState(k.stateA), b.SetState(k.stateB), c.SetState(k.stateC);
        EXPECT_EQ(a.IsAvailable(), k.a) << k.stateA << k.stateB << k.stateC;
        EXPECT_EQ(b.IsAvailable(), k.b) << k.stateA << k.stateB << k.stateC;
        EXPECT_EQ(c.IsAvailable(), k.c) << k.stateA << k.stateB << k.stateC;
    }
    // A prerequisite no mission of the list has does not hold a mission back.
    EXPECT_TRUE(d.IsAvailable());

    std::vector<const KTMissionProfile*> offered;
    // With MA played, MB becomes available and MC still waits for MB. MD is offered as well,
    // because its prerequisite ZZ is unknown. MA itself has been played and drops out.
    a.SetState(2), b.SetState(0), c.SetState(0);
    campaign->CollectSideMissions(offered, false);
    ASSERT_EQ(offered.size(), 2u);
    EXPECT_EQ(offered[0]->id, MissionId("MB"));
    EXPECT_EQ(offered[1]->id, MissionId("MD"));
}

// The profile is stored as its index in the mission table, not as its contents. Reading looks the
// index up again, so both sides need the same table.
TEST(Mission, ArchiveFormHoldsTheStateAndTheTableIndex)
{
    CampaignFolder world;
    world.Mission("MA").Mission("MB");
    auto campaign = world.Make();
    testsupport::ScratchDir dir;

    KTMission written(campaign->GetMissions()[1].GetProfile());
    written.SetState(KTMission::kAccomplished);
    KTMissionProfile outside;  // not in the mission table
    KTMission stray(&outside);
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "missions", QFFile::ModeWrite), 0);
        ASSERT_TRUE(written.Serialize(file));
        ASSERT_TRUE(stray.Serialize(file));
    }
    // Both entries start with a profile other than the one expected, MA for the first and a
    // foreign one for the second. A read that left the profile alone would be noticed.
    KTMission read(campaign->GetMissions()[0].GetProfile()), none(&outside);
    QFFile file;
    ASSERT_EQ(file.Open(dir / "missions", QFFile::ModeRead), 0);
    ASSERT_TRUE(read.Serialize(file));
    EXPECT_EQ(read.GetProfile(), campaign->GetMissions()[1].GetProfile());
    EXPECT_EQ(read.GetState(), KTMission::kAccomplished);
    ASSERT_TRUE(none.Serialize(file));
    EXPECT_EQ(none.GetProfile(), nullptr);  // written as -1

    // Cut inside the state: a warning and false, the entry as it was.
    testsupport::WriteFile(dir / "short", testsupport::ReadFile(dir / "missions").substr(0, 18));
    testsupport::CollectWarnings warnings;
    QFFile cut;
    ASSERT_EQ(cut.Open(dir / "short", QFFile::ModeRead), 0);
    // The entry still holds MB and its state from the full read above. Failure must not leave it
    // with half of a new record.
    EXPECT_FALSE(read.Serialize(cut));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
    EXPECT_EQ(read.GetState(), KTMission::kAccomplished);
    EXPECT_EQ(read.GetProfile(), campaign->GetMissions()[1].GetProfile());
}

// The list keeps duplicates, and a removal takes out one entry. From Lou, Vinnie, Lou the first
// Lou goes, so the remaining order is Vinnie, Lou.
TEST(MissionStat, NamesAreAddedAndTheFirstEqualOneRemoved)
{
    KTMissionStat stat;
    KTStateHuman lou, vinnie, other;
    lou.SetName(u"Lou");
    vinnie.SetName(u"Vinnie");
    other.SetName(u"lou");
    for (const KTStateHuman* s : {&lou, &vinnie, &lou}) stat.AddName(*s);
    stat.RemoveName(other);  // letter case counts
    EXPECT_EQ(stat.GetNames().size(), 3u);
    stat.RemoveName(lou);
    EXPECT_EQ(stat.GetNames(), (std::vector<std::u16string>{u"Vinnie", u"Lou"}));
}

TEST(MissionStat, TextFormShowsTheNinthCounterAndThePlayTime)
{
    testsupport::ScratchDir dir;
    // Text 68 is the score line and 70 the time line. The bare percent sign in "(100%)" and the
    // second %s have no value to take and must come out unchanged.
    Texts texts(dir, {{QFResourceManager::kMenuTexts, {{68, u"Score %i (100%)"}, {70, u"Time %s %s"}}}});
    KTMissionStat stat;
    EXPECT_EQ(stat.GetText(0), u"\n\nScore 0 (100%)\nTime 00:00 %s\n");
    stat.Counters()[8] = 42;
    // A nonzero first counter proves that the score line reads index 8 and does not add up the
    // counters.
    stat.Counters()[0] = 7;
    // The real time, hours and minutes.
    EXPECT_EQ(stat.GetText(3 * 3600 + 25 * 60 + 59), u"\n\nScore 42 (100%)\nTime 03:25 %s\n");

    // Each line is cut to 127 characters.
    Texts longTexts(dir,
                    {{QFResourceManager::kMenuTexts, {{68, std::u16string(200, u'x') + u"%i"}, {70, u"%s"}}}},
                    "long.res");
    // The number would follow 200 characters and falls to the cut at 127. The line break is added
    // after the cut, so it survives.
    EXPECT_EQ(stat.GetText(60), u"\n\n" + std::u16string(127, u'x') + u"\n00:01\n");
}

TEST(MissionStat, ArchiveFormRoundTripsAndStopsAtAFailure)
{
    KTMissionStat written;
    // The values differ from counter to counter and start at -3, so a swapped counter or a lost
    // sign would show.
    for (size_t i = 0; i < KTMissionStat::kCounters; ++i) written.Counters()[i] = int32_t(10 * i - 3);
    KTStateHuman a, b;
    a.SetName(u"Eliot");
    b.SetName(u"");
    written.AddName(a), written.AddName(b), written.AddName(a);
    testsupport::ScratchDir dir;
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "stat", QFFile::ModeWrite), 0);
        ASSERT_TRUE(written.Serialize(file));
    }
    KTMissionStat read;
    // A name present before reading must be gone afterwards: reading replaces the list instead of
    // adding to it.
    read.AddName(b);
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "stat", QFFile::ModeRead), 0);
        ASSERT_TRUE(read.Serialize(file));
    }
    EXPECT_EQ(read.Counters(), written.Counters());
    EXPECT_EQ(read.GetNames(), written.GetNames());

    // Cut inside the third name: the two before it stay.
    const std::string bytes = testsupport::ReadFile(dir / "stat");
    // Three bytes less ends the file in the middle of the last "Eliot". The names are taken one by
    // one, so the first two, the empty one included, are already in the record when reading fails.
    testsupport::WriteFile(dir / "short", bytes.substr(0, bytes.size() - 3));
    KTMissionStat cut;
    testsupport::CollectWarnings warnings;
    QFFile file;
    ASSERT_EQ(file.Open(dir / "short", QFFile::ModeRead), 0);
    EXPECT_FALSE(cut.Serialize(file));
    EXPECT_EQ(cut.GetNames(), (std::vector<std::u16string>{u"Eliot", u""}));

    // A count beyond the limit is refused before anything is read.
    std::string huge =
        bytes.substr(0, 16 + 4 * KTMissionStat::kCounters) + std::string("\xff\xff\xff\x7f", 4);
    testsupport::WriteFile(dir / "huge", huge);
    QFFile hugeFile;
    ASSERT_EQ(hugeFile.Open(dir / "huge", QFFile::ModeRead), 0);
    EXPECT_FALSE(cut.Serialize(hugeFile));
    // The record held two names from the cut file. They are gone although the count was refused,
    // so a failed read does not preserve the old list.
    EXPECT_TRUE(cut.GetNames().empty());
}

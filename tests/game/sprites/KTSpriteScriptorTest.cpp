/*
 * Writes sprite-script files into a test directory, loads profiles from them through the
 * KTSpriteScriptor singleton, and checks the tables, the cache and the refusals. A load looks in
 * the cache for the profile first; on a miss it opens the file, checks its stamp against the
 * current bank and reads up to the named profile. FilesOpened and CachedProfiles make that path
 * visible. Both belong to the current instance, so DeleteInstance starts them again from zero.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <vector>

#include "SpriteScriptFixture.h"
#include "game/app/KTCodes.h"
#include "support/TestSupport.h"

namespace {

using fixtures::RunOfFrames;
using fixtures::ScriptAnimation;
using fixtures::SpriteScript;
using spritetest::SpriteScriptTest;
using testsupport::FatalReport;

class Scriptor : public SpriteScriptTest {};

TEST_F(Scriptor, AProfileLoadedTwiceOpensItsFileOnceAndSharesItsTables)
{
    Write("cases", Case("two-profiles"));
    const KTSpriteProfile a = LoadProfile("cases", "second");
    const KTSpriteProfile b = LoadProfile("cases", "second");
    KTSpriteScriptor& scriptor = *KTSpriteScriptor::GetInstance();
    // The second load came from the cache, and both results point at the same table and index.
    EXPECT_EQ(scriptor.FilesOpened(), 1u);
    EXPECT_EQ(a.table, b.table);
    EXPECT_EQ(a.index, b.index);
    // The last profile of the file, read whole.
    ASSERT_EQ(a.table->size(), 2u);
    EXPECT_EQ(a.size, QFGeoVector2D(40, 48));
    EXPECT_EQ(a.origin, QFGeoVector2D(12, 44));
    EXPECT_EQ((*a.index)[0], 0);
    EXPECT_EQ((*a.index)[1], 1);
    EXPECT_EQ((*a.index)[2], KTNoRow);
    EXPECT_EQ((*a.table)[0].frames, (std::vector<uint32_t>{4, 5, 6}));
    EXPECT_EQ(a.coded, 0) << "stream frames";

    // The cache holds profiles, not files: reading "second" did not keep "first", so the same file
    // is opened once more.
    const KTSpriteProfile first = LoadProfile("cases", "first");
    EXPECT_NE(first.table, a.table);
    EXPECT_EQ(scriptor.FilesOpened(), 2u);
    EXPECT_EQ(scriptor.CachedProfiles(), 2u);
}

TEST_F(Scriptor, RowsTakeTheFirstRecordOfAnIdAndSumStepsAsUnsigned16BitValues)
{
    Write("d", Case("duplicate-id"));
    const KTSpriteProfile dup = LoadProfile("d", "case");
    EXPECT_EQ((*dup.index)[5], 0) << "the first record of id 5";
    // Row 1 is in the table as well, although id 5 leads to row 0.
    EXPECT_EQ((*dup.table)[1].keyFrame, 2);

    Write("s", Case("durations"));
    // The reference outlives the returned profile because the table stays with the scriptor's
    // cache.
    const KTAnimationRow& r = (*LoadProfile("s", "case").table)[0];
    // Steps 3 and 5 over durations 0 (counted as 1) and 1.
    EXPECT_FLOAT_EQ(r.speed, 4.0f);
    EXPECT_EQ(r.totalStep, 8);
    EXPECT_EQ(r.durations, (std::vector<uint16_t>{0, 1}));

    Write("n", Case("negative-step"));
    const KTAnimationRow& n = (*LoadProfile("n", "case").table)[0];
    EXPECT_EQ(n.steps[0], 3) << "kept as its absolute value";
    // A step of -3 enters the sum as 65536 - 3 = 65533, while the stored step is 3. The speed is
    // worked out from the sum and not from the stored step.
    EXPECT_EQ(n.totalStep, 65533);
    EXPECT_FLOAT_EQ(n.speed, 65533.0f);
}

TEST_F(Scriptor, TheCodedFlagFollowsTheFirstFrameOfRowZeroAndAnEmptyProfileIsStreams)
{
    const uint32_t coded = fixtures::DemoCodedFrame(0);
    Write("c", OneProfile({RunOfFrames(0, coded, 1, 0, 0), RunOfFrames(1, 0, 1, 0, 0)}));
    EXPECT_EQ(LoadProfile("c", "p").coded, 1);
    // The same two frames the other way round: a coded frame in row 1 does not set the flag.
    Write("s", OneProfile({RunOfFrames(0, 0, 1, 0, 0), RunOfFrames(1, coded, 1, 0, 0)}));
    EXPECT_EQ(LoadProfile("s", "p").coded, 0);
    Write("e", OneProfile({}));
    EXPECT_EQ(LoadProfile("e", "p").coded, 0);
    // Here row 0 exists but has no frames, so there is no first frame to ask.
    Write("f", OneProfile({RunOfFrames(0, 0, 0, 0, 0)}));
    EXPECT_EQ(LoadProfile("f", "p").coded, 0);
}

TEST_F(Scriptor, KindTwoReadsTheAnimationsFolder)
{
    Write("fx", Case("two-profiles"), "Data/Animations");
    EXPECT_EQ(LoadProfile("fx", "first", SpriteScriptKind::Animation).table->size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(fixtures::SpriteScriptPath(dir.Path(), "Data/Animations", "fx")));
    EXPECT_NE(fixtures::SpriteScriptPath(dir.Path(), "Data/Animations", "fx").filename(), "fx.lws")
        << "the name on disk is scrambled";
}

// Each refusal as the fatal hook sees it: the unformatted text.
TEST_F(Scriptor, EachFailureIsFatalWithItsText)
{
    Write("cases", Case("two-profiles"));
    SpriteScript stale = Case("two-profiles");
    // One changed bit is enough for the stamp no longer to match the bank.
    stale.stamp ^= 1;
    Write("stale", stale);
    // A directory under the script's name can be found but not read, which separates the two texts
    // of kind 2.
    std::filesystem::create_directories(fixtures::SpriteScriptPath(dir.Path(), "Data/Animations", "folder"));
    struct Row {
        uint32_t kind;
        const char* file;
        const char* profile;
        const char* text;
    };
    // Kinds 0 and 3 share one text for a missing file, while kind 2 has its own. "firs" is the
    // beginning of an existing name and must not match it: names are compared whole.
    const Row rows[] = {
        {0, "missing", "p", "Unable to read KTS file %s in directory %s, file error"},
        {3, "missing", "p", "Unable to read KTS file %s in directory %s, file error"},
        {2, "missing", "p", "STRENG VERBOTEN : Unable to find KTS file %s in directory %s, file error"},
        {2, "folder", "p", "VERBOTEN : Unable to read KTS file %s in directory %s, file error"},
        {0, "stale", "first", "KTS file %s\\%s was not generated with the current bank"},
        {0, "cases", "third", "Unable to read profile named %s from the lws file"},
        {0, "cases", "firs", "Unable to read profile named %s from the lws file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " " + row.file + " " + row.profile);
        testsupport::ExpectFatal([&] { LoadProfile(row.file, row.profile, row.kind); }, row.text);
    }
}

// The file is outside input: cut anywhere, or naming what the bank cannot hold, it is refused
// naming the file and the profile, and nothing is cached.
TEST_F(Scriptor, DamagedFilesAreFatalNamingFileAndProfile)
{
    testsupport::CollectWarnings texts;
    const std::string whole = Case("two-profiles").Bytes();
    // 600 is the first id that is not allowed.
    SpriteScript badId = OneProfile({RunOfFrames(600, 0, 1, 0, 0)});
    SpriteScript badFrame = OneProfile({RunOfFrames(0, 100000, 1, 0, 0)});
    struct Row {
        const char* what;
        std::string bytes;
        const char* profile;
        const char* said;
    };
    // Each cut adds up the parts before it: 6 bytes for the stamp and the count, 46 for a profile
    // header, 14 for an animation record. So 6 + 46 + 14 + 10 = 76 ends ten bytes into the frame
    // records. Asking for "second" there makes the file end while the frames of "first" are being
    // skipped.
    const Row rows[] = {
        {"no stamp", whole.substr(0, 3), "first", "not generated with the current bank"},
        {"no count", whole.substr(0, 5), "first", "ends inside the profile count"},
        {"header of the first", whole.substr(0, 40), "first", "ends inside a profile header"},
        {"skipped frames", whole.substr(0, 6 + 46 + 14 + 10), "second", "ends inside a frame record"},
        {"a frame", whole.substr(0, 6 + 46 + 14 + 20), "first", "ends inside a frame record"},
        {"the records", whole.substr(0, 6 + 46 + 5), "first", "ends inside its animation records"},
        {"id 600", badId.Bytes(), "p", "animation id 600 of profile p is not below 600"},
        {"frame beyond the bank", badFrame.Bytes(), "p",
         "frame 100000 of profile p is not in the sprite bank"},
    };
    for (const Row& row : rows) {
        texts.Clear();
        testsupport::WriteFile(fixtures::SpriteScriptPath(dir.Path(), "Data/Characters", "bad"), row.bytes);
        // A new scriptor for each row, so that the cache count below speaks for this file alone.
        KTSpriteScriptor::DeleteInstance();
        EXPECT_THROW(LoadProfile("bad", row.profile), FatalReport) << row.what;
        EXPECT_TRUE(texts.Saw(row.said))
            << row.what << ": " << (texts.Texts().empty() ? "" : texts.Texts()[0]);
        // A file too short for its stamp gets the wrong-bank text, which is not checked for the
        // path here.
        if (std::string(row.what) != "no stamp") {
            EXPECT_TRUE(texts.Saw("Data\\Characters\\bad")) << row.what;
        }
        EXPECT_EQ(KTSpriteScriptor::GetInstance()->CachedProfiles(), 0u) << row.what;
    }
}

TEST_F(Scriptor, ADeletedScriptorReadsItsProfilesAgain)
{
    Write("cases", Case("two-profiles"));
    LoadProfile("cases", "first");
    KTSpriteScriptor::DeleteInstance();
    // Current only looks, whereas GetInstance makes a scriptor when there is none, so the check
    // has to use Current.
    EXPECT_EQ(KTSpriteScriptor::Current(), nullptr);
    LoadProfile("cases", "first");
    // The count is 1 and not 2 because it started again with the new instance.
    EXPECT_EQ(KTSpriteScriptor::GetInstance()->FilesOpened(), 1u);
}

TEST_F(Scriptor, TheDemoHumansHoldEveryProfileTheDemoTablesName)
{
    std::string error;
    ASSERT_TRUE(fixtures::WriteDemoHumans(dir.Path(), error)) << error;
    for (const std::string& name : fixtures::DemoHumanProfiles()) {
        const KTSpriteProfile p = LoadProfile(fixtures::kDemoHumansScript, name);
        std::vector<uint16_t> ids(std::begin(fixtures::kDemoStandingAnimations),
                                  std::end(fixtures::kDemoStandingAnimations));
        ids.insert(ids.end(), std::begin(fixtures::kDemoMovingAnimations),
                   std::end(fixtures::kDemoMovingAnimations));
        ids.insert(ids.end(), std::begin(fixtures::kDemoDoorAnimations),
                   std::end(fixtures::kDemoDoorAnimations));
        for (uint16_t id : ids) {
            const uint16_t first = (*p.index)[id];
            // This must come before the row is used: KTNoRow is a marker and not a position in the
            // table.
            ASSERT_NE(first, KTNoRow) << name << " " << id;
            // An animation takes 16 rows in a run, one per direction, so the last one is first +
            // 15. The unsigned literal keeps the sum from wrapping at 16 bits.
            ASSERT_LE(first + 16u, p.table->size());
        }
        // The fifth row of the run, for direction 4, which is also the direction passed to
        // DemoStandingFrame.
        const KTAnimationRow& stand = (*p.table)[(*p.index)[fixtures::kDemoStandAnimation] + 4];
        EXPECT_EQ(stand.FrameCount(), 4u) << name;
        EXPECT_EQ(stand.frames[0], fixtures::DemoStandingFrame(4, fixtures::DemoHumanKind(name))) << name;
    }
    // All the profiles are in one script, and each was read by an opening of its own.
    EXPECT_EQ(KTSpriteScriptor::GetInstance()->FilesOpened(), fixtures::DemoHumanProfiles().size());
}

}  // namespace

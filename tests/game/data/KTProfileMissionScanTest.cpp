// The version check of a mission file's element and goods chunks.
#include <gtest/gtest.h>

#include "game/app/KTChunks.h"
#include "game/app/KTLaunchSettings.h"
#include "game/data/KTProfileManager.h"
#include "support/TestSupport.h"
#include "tools/ChunkFileBuilder.h"

namespace {

const char* const kNotUpToDate = "Warning: A mission in the missions list is not up to date.";

// Goods entries: 22 skipped bytes, 10 bytes, a flag, a text when the flag is set, one byte.
void Goods(fixtures::ChunkFileBuilder& b, uint32_t version, bool withText)
{
    // The chunk announces two entries. The first has a text only on request and the second never
    // has one, so a reader must follow the flag to find where the next entry starts.
    b.Begin("GOOD", version).U16(2);
    b.Bytes(std::string(32, 'g')).U8(withText ? 1 : 0);
    if (withText) b.U16(3).Bytes("abc");
    b.U8(9);
    b.Bytes(std::string(32, 'h')).U8(0).U8(8);
    b.End();
}

// Builds a small nested mission file. The element chunk announces three elements, goods, animation
// and goods, which stay open inside it until its own End. Both goods chunks share one version, so
// changing that argument affects two chunks.
std::string MissionFile(uint32_t elementVersion, uint32_t goodsVersion)
{
    fixtures::ChunkFileBuilder b;
    b.Begin("LWMI", 1);
    b.Begin("MISC", 2).U32(7).End();
    b.Begin("ELEM", elementVersion).U16(3);
    Goods(b, goodsVersion, true);
    b.Begin("ANIM", 1).U32(1).End();
    Goods(b, goodsVersion, false);
    b.End();
    b.Begin("CART", 1).End();
    b.End();
    return b.Str();
}

// Members are built in this order and destroyed in reverse: the current directory is set after the
// folder exists and let go before the folder is.
struct ScanFolder {
    testsupport::ScratchDir dir;
    testsupport::CurrentDirIn here{dir.Path()};
    KTProfileManager manager;
    KTMissionProfile mission;
    ScanFolder()
    {
        g_launchSettings.levelsFolder = "Data\\Levels";
        mission.missionFileName = "docks";
        // The open chunks are shared state outside this struct, so a test starts by clearing what
        // an earlier one may have left.
        ClearOpenChunks();
    }
    // The path has to agree with the levels folder and the mission file name set in the
    // constructor, or the scan finds no file.
    void Write(const std::string& bytes)
    {
        testsupport::WriteFile(dir.Path() / "Data/Levels/docks.lwm", bytes);
    }
};

}  // namespace

// Versions 2 for elements and 3 for goods pass without a warning. {2, 2} warns twice, once for
// each goods chunk, whereas {3, 4} warns once: with another element version, the goods chunks
// inside add nothing.
TEST(ProfileMissionScan, WarnsOnlyForElementAndGoodsChunksOfAnotherVersion)
{
    const struct {
        uint32_t elements, goods;
        size_t warnings;
    } cases[] = {{2, 3, 0}, {1, 3, 1}, {2, 2, 2}, {3, 4, 1}};
    for (const auto& c : cases) {
        ScanFolder folder;
        folder.Write(MissionFile(c.elements, c.goods));
        testsupport::CollectWarnings warnings;
        folder.manager.ScanMissionFiles(folder.mission);
        EXPECT_EQ(warnings.Count(kNotUpToDate), c.warnings) << c.elements << " " << c.goods;
        EXPECT_EQ(warnings.Texts().size(), c.warnings);
        // Chunks that are passed over must still be closed again.
        EXPECT_EQ(OpenChunkCount(), 0u);
        EXPECT_TRUE(folder.manager.GetErrors().empty());
    }
}

TEST(ProfileMissionScan, AMissingFileWarnsAndADamagedOneIsFatal)
{
    ScanFolder folder;
    testsupport::CollectWarnings warnings;
    // Nothing has been written yet, so the file is missing. This ends in a warning and the call
    // returns normally.
    folder.manager.ScanMissionFiles(folder.mission);
    EXPECT_TRUE(warnings.Saw("STRENGSTENS UNTERSAGT : Unable to open mission file !"));

    // Cut inside a goods entry, and cut to a tail shorter than a chunk header: the chunk that
    // was left early does not match its size.
    const std::string whole = MissionFile(2, 3);
    for (const size_t length : {size_t(60), whole.size() - 5}) {
        folder.Write(whole.substr(0, length));
        testsupport::FatalThrows fatal;
        EXPECT_THROW(folder.manager.ScanMissionFiles(folder.mission), testsupport::FatalReport) << length;
        // The exception leaves the scan with chunks still open; they would otherwise be carried
        // into the next pass.
        ClearOpenChunks();
    }
    // Another head chunk.
    fixtures::ChunkFileBuilder other;
    // This file is intact and its sizes match, but a head chunk of another kind is as fatal as
    // damage.
    other.Begin("LWPI", 1).End();
    folder.Write(other.Str());
    testsupport::FatalThrows fatal;
    EXPECT_THROW(folder.manager.ScanMissionFiles(folder.mission), testsupport::FatalReport);
    ClearOpenChunks();
}

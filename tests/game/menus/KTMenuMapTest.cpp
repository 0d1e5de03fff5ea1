// The campaign map screen over the demo campaign: its savegames (what the file holds, the
// thumbnail and the refresh, a write or read that fails).
#include "game/menus/KTMenuMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "MapScreenFixture.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPicture.h"
#include "game/data/KTSaveGameHeader.h"

namespace {

namespace fs = std::filesystem;
using maptest::Id;
using menutest::PageStep;

class MapSaves : public maptest::MapScreenTest {
protected:
    // A campaign one mission into side 0.
    void PlayFirstMission()
    {
        Campaign().SelectMission(Id("MA"));
        Campaign().EndMission(true);
        Campaign().SetTotalScore(340);
    }
    // The state saved with the notice of a failure answered by Return; the notice's text, if one
    // was shown.
    bool SaveAnswering(KTSaveGame* slot, std::u16string& notice)
    {
        bool saved = true;
        driver->onPass = [&](KTMenuManager& manager, uint32_t) {
            if (KTMessageBox* box = Top<KTMessageBox>(manager)) notice = box->Message().GetRenderer().Text();
        };
        EXPECT_TRUE(driver->RunLoop(
            "map save", [&] { saved = KTMenuMap::SerializeState(slot, false, nullptr); },
            {PageStep::Wait(), PageStep::Wait(), PageStep::Press(QFScanCode::Return)}, 20));
        driver->onPass = nullptr;
        return saved;
    }
};

TEST_F(MapSaves, SaveLoadAndSaveAgainGiveEqualFilesMarkedAsTheMapsAndMirroredIntoContinue)
{
    PlayFirstMission();
    KTSaveGame* slot = Slot("Savegame_000");
    ASSERT_TRUE(KTMenuMap::SerializeState(slot, false, nullptr));
    const std::string first = testsupport::ReadFile(FileOf(slot));
    {
        QFFile file;
        ASSERT_EQ(file.Open(slot->GetFileName(), QFFile::ModeRead), 0);
        KTSaveGameHeader header;
        ASSERT_TRUE(SerializeSaveGameHeader(file, header));
        EXPECT_EQ(header.missionId, 0u);
        EXPECT_EQ(header.campaignStamp, 0u);
        EXPECT_EQ(header.version, KTArchiveVersion::Written);
    }
    // Without a picture: no thumbnail. (The mirror's write of the profiles refreshes every
    // slot: "Continue" itself shows that the save did not.)
    EXPECT_FALSE(fs::exists(FileOf(slot, "_t")));
    KTSaveGame* cont = data->FindSlot("Continue");
    ASSERT_NE(cont, nullptr);
    EXPECT_EQ(testsupport::ReadFile(FileOf(cont)), first);
    EXPECT_FALSE(fs::exists(FileOf(slot, ".new")));

    // The campaign moves on; the load brings it back, and saving it again writes the same file.
    Campaign().SetTotalScore(5);
    Campaign().SelectMission(Id("ML"));
    Campaign().EndMission(true);
    ASSERT_TRUE(KTMenuMap::SerializeState(slot, true, nullptr));
    EXPECT_EQ(Campaign().GetTotalScore(), 340);
    EXPECT_EQ(Campaign().FindMissionEntry(Id("ML"))->GetState(), KTMission::kNotPlayed);
    ASSERT_NE(Campaign().GetCurrentMission(), nullptr);
    EXPECT_EQ(Campaign().GetCurrentMission()->GetId(), Id("MA"));
    ASSERT_TRUE(KTMenuMap::SerializeState(slot, false, nullptr));
    EXPECT_EQ(testsupport::ReadFile(FileOf(slot)), first);

    // With the screen's picture: the thumbnail, mirrored too.
    std::unique_ptr<QFPicture> picture = KTMenuMap::GrabThumbnail();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 160);
    EXPECT_EQ(picture->Height(), 120);
    ASSERT_TRUE(KTMenuMap::SerializeState(slot, false, picture.get()));
    EXPECT_TRUE(fs::exists(FileOf(slot, "_t")));
    EXPECT_EQ(testsupport::ReadFile(FileOf(cont, "_t")), testsupport::ReadFile(FileOf(slot, "_t")));
}

// "Continue" is not mirrored into itself, so nothing else reads its file: saved without a
// picture it keeps the mission id it had, with one it reads its file's.
TEST_F(MapSaves, OnlyASaveWithAPictureRefreshesTheSlot)
{
    KTSaveGame* cont = Slot("Continue");
    ASSERT_TRUE(KTMenuMap::SerializeState(cont, false, nullptr));
    EXPECT_EQ(cont->GetMissionId(), KTSaveGame::kNoMission);
    EXPECT_FALSE(fs::exists(FileOf(cont, "_t")));
    std::unique_ptr<QFPicture> picture = KTMenuMap::GrabThumbnail();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(KTMenuMap::SerializeState(cont, false, picture.get()));
    EXPECT_EQ(cont->GetMissionId(), 0u);
    EXPECT_TRUE(fs::exists(FileOf(cont, "_t")));
    EXPECT_EQ(data->FindSlot("Continue"), cont);
    EXPECT_EQ(Player().GetSlotCount(), 1u);
}

TEST_F(MapSaves, AFailedWriteKeepsTheSlotsFileAndANoticeNamesIt)
{
    PlayFirstMission();
    KTSaveGame* slot = Slot("Savegame_000");
    ASSERT_TRUE(KTMenuMap::SerializeState(slot, false, nullptr));
    const std::string first = testsupport::ReadFile(FileOf(slot));
    const std::string mirrored = testsupport::ReadFile(FileOf(data->FindSlot("Continue")));

    // The temporary file cannot be made: a folder stands in its place.
    fs::create_directories(FileOf(slot, ".new"));
    Campaign().SetTotalScore(999);
    testsupport::CollectWarnings warnings;
    std::u16string notice;
    EXPECT_FALSE(SaveAnswering(slot, notice));
    EXPECT_EQ(testsupport::ReadFile(FileOf(slot)), first);
    EXPECT_EQ(testsupport::ReadFile(FileOf(data->FindSlot("Continue"))), mirrored);
    EXPECT_NE(notice.find(fixtures::Utf16(slot->GetFileName())), std::u16string::npos)
        << ToNarrowString(notice);
    EXPECT_TRUE(warnings.Saw("for serialization"));

    // Once it can be written, the save goes through and leaves no temporary file.
    fs::remove_all(FileOf(slot, ".new"));
    notice.clear();
    EXPECT_TRUE(SaveAnswering(slot, notice));
    EXPECT_TRUE(notice.empty());
    EXPECT_NE(testsupport::ReadFile(FileOf(slot)), first);
    EXPECT_FALSE(fs::exists(FileOf(slot, ".new")));
}

TEST_F(MapSaves, AFailedLoadLeavesTheCampaignAsItWas)
{
    PlayFirstMission();
    KTSaveGame* slot = Slot("Savegame_000");
    ASSERT_TRUE(KTMenuMap::SerializeState(slot, false, nullptr));
    const std::string good = testsupport::ReadFile(FileOf(slot));
    struct Case {
        const char* what;
        std::string bytes;  // empty: no file at all
    } cases[] = {
        {"no file", ""},
        {"a wrong magic", "XXXX" + good.substr(4)},
        {"cut inside the campaign", good.substr(0, good.size() - 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(FileOf(slot));
        if (!c.bytes.empty()) testsupport::WriteFile(FileOf(slot), c.bytes);
        Campaign().SetTotalScore(12);
        Campaign().SelectMission(Id("ML"));
        testsupport::CollectWarnings warnings;
        EXPECT_FALSE(KTMenuMap::SerializeState(slot, true, nullptr));
        EXPECT_EQ(Campaign().GetTotalScore(), 12);
        ASSERT_NE(Campaign().GetCurrentMission(), nullptr);
        EXPECT_EQ(Campaign().GetCurrentMission()->GetId(), Id("ML"));
        EXPECT_FALSE(Campaign().HasPending());
    }
    // The good file loads.
    testsupport::WriteFile(FileOf(slot), good);
    EXPECT_TRUE(KTMenuMap::SerializeState(slot, true, nullptr));
    EXPECT_EQ(Campaign().GetTotalScore(), 340);
}

}  // namespace

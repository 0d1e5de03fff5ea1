// Savegame files: the header's bytes and which headers are read, the campaign's block at this
// version and at the older ones, and the running mission's savegames over the real slots: the
// "Restart" save skipped on the same stamp, the "Continue" mirror, and a save cut off half way
// that leaves the slot's first savegame whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "CampaignFixture.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPicturePacked.h"
#include "SaveGameFixture.h"
#include "game/app/KTMissionSaves.h"
#include "game/app/KTOnScreenTexts.h"
#include "game/app/KTServices.h"
#include "game/data/KTCampaignArchive.h"
#include "game/data/KTCampaignServices.h"
#include "game/data/KTCharacterSlot.h"
#include "game/data/KTSaveGameHeader.h"
#include "game/data/KTSaveGameThumbnail.h"
#include "tools/SaveGameFiles.h"

using namespace campaigntest;
using savetest::U32At;
namespace fs = std::filesystem;

namespace {

// A written header is five 32-bit fields in little-endian order, the four magic bytes first:
// format version, mission id, campaign stamp and archive version follow at offsets 4, 8, 12 and
// 16, 20 bytes in all. Both versions are 19 for a new save, so a change of the save format has to
// be followed here.
TEST(SaveGameHeader, WrittenBytes)
{
    testsupport::ScratchDir dir;
    {
        // The scope ends the file object's life before the bytes are read back, so nothing is
        // still held in an open writer.
        QFFile file;
        ASSERT_EQ(file.Open(dir / "save", QFFile::ModeWrite), 0);
        KTSaveGameHeader header(0x314D, 4321);
        ASSERT_TRUE(SerializeSaveGameHeader(file, header));
    }
    const std::string bytes = testsupport::ReadFile(dir.Path() / "save");
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(bytes.substr(0, 4), "GSTK");
    EXPECT_EQ(U32At(bytes, 4), 19u);
    EXPECT_EQ(U32At(bytes, 8), 0x314Du);
    EXPECT_EQ(U32At(bytes, 12), 4321u);
    EXPECT_EQ(U32At(bytes, 16), 19u);
    // Comparing with the fixture's bytes ties that builder to the real writer. The reading test
    // below feeds on the same builder and would prove little if the two drifted apart.
    EXPECT_EQ(bytes, fixtures::SaveGameHeaderBytes("GSTK", 19, 0x314D, 4321, 19));
}

TEST(SaveGameHeader, WhichHeadersAreRead)
{
    // The header version and the archive version are separate: the first decides whether a stamp
    // is present, the second is what the file works with afterwards. The row 15/14 shows it: the
    // stamp 9 is read because the header is at 15, yet the file ends up at version 14. Either one
    // being above 19 refuses the file.
    const struct {
        const char* magic;
        uint32_t version, archive;
        bool accepted;
        uint32_t stamp;  // after reading into a header that held 77
        const char* warning;
    } cases[] = {
        {"GSTK", 18, 18, true, 9, ""},
        {"GSTK", 17, 17, true, 9, ""},
        {"GSTK", 15, 14, true, 9, ""},
        {"GSTK", 14, 14, true, 77, ""},  // no stamp before 15: the archive version follows the mission id
        {"GSTK", 1, 1, true, 77, ""},
        {"GSTK", 19, 19, true, 9, ""},
        {"GSTK", 20, 18, false, 77, "Unknown savegame version"},
        {"GSTK", 18, 20, false, 77, "Unknown savegame version"},
        {"KTSG", 18, 18, false, 77, "invalid savegame file"},
        {"KTSG", 17, 17, false, 77, "invalid savegame file"},  // refused whatever the version
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.magic) + " " + std::to_string(c.version) + "/" +
                     std::to_string(c.archive));
        testsupport::ScratchDir dir;
        testsupport::WriteFile(dir.Path() / "save",
                               fixtures::SaveGameHeaderBytes(c.magic, c.version, 0x324D, 9, c.archive));
        QFFile file;
        ASSERT_EQ(file.Open(dir / "save", QFFile::ModeRead), 0);
        // The starting values 0 and 77 differ from the 0x324D and 9 in the file, so a field that
        // was read can be told from one that was left alone.
        KTSaveGameHeader header(0, 77);
        testsupport::CollectWarnings warnings;
        EXPECT_EQ(SerializeSaveGameHeader(file, header), c.accepted);
        // An empty text means that the row makes no claim about warnings, not that none may
        // appear.
        if (*c.warning) {
            EXPECT_TRUE(warnings.Saw(c.warning));
        }
        EXPECT_EQ(header.campaignStamp, c.stamp);
        // A refused header leaves the caller's mission id as it was, even though the bytes held
        // one.
        EXPECT_EQ(header.missionId, c.accepted ? 0x324Du : 0u);
        if (c.accepted) {
            EXPECT_EQ(file.Version(), c.archive);
        }
    }

    // Eight bytes: the mission id cannot be read.
    testsupport::ScratchDir dir;
    // The length is passed because the literal contains zero bytes. Without it the string would
    // end after five bytes, in the middle of the version.
    testsupport::WriteFile(dir.Path() / "short", std::string("GSTK\x12\0\0\0", 8));
    QFFile file;
    ASSERT_EQ(file.Open(dir / "short", QFFile::ModeRead), 0);
    KTSaveGameHeader header;
    testsupport::CollectWarnings warnings;
    EXPECT_FALSE(SerializeSaveGameHeader(file, header));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
    EXPECT_EQ(header.missionId, KTSaveGameHeader::kUnreadMission);
}

// What a block restores, for comparing.
struct Snapshot {
    // Records are held as ids and plain values instead of pointers, because reading a block
    // replaces the campaign's character records and a snapshot has to outlast that.
    int32_t current, side, total, missionScore, reputation, accomplished;
    uint32_t saveBonus, stamp;
    std::vector<int32_t> states;
    std::vector<std::string> roster, group, fallen, equipment;
    std::vector<std::u16string> names;
    std::vector<int32_t> life;
    std::array<int32_t, 5> upgrades;
    std::array<int32_t, 10> custom;

    // Takes the plain values in the initialiser list and fills the lists that need a walk in the
    // body. Entries of names and life at one position belong to the roster id at that position.
    explicit Snapshot(KTCampaign& c)
        : current(c.GetCurrentIndex()),
          side(c.GetSide()),
          total(c.GetTotalScore()),
          missionScore(c.GetMissionScore()),
          reputation(c.GetReputation()),
          accomplished(c.GetMissionsAccomplished()),
          saveBonus(c.GetSaveBonus()),
          stamp(c.GetStamp()),
          roster(Ids(c.GetRoster())),
          group(Ids(c.GetGroup())),
          fallen(Ids(c.GetFallen())),
          upgrades(c.UpgradePoints()),
          custom(c.CustomValues())
    {
        for (const KTMission& m : c.GetMissions()) states.push_back(int32_t(m.GetState()));
        for (const KTStateHuman* m : c.GetRoster()) {
            names.push_back(m->GetName());
            life.push_back(m->GetLifePoints());
        }
        // Each piece becomes one string of member and object id, such as "GAN2:REVO". The cast is
        // there only because Ids takes pointers to non-const records.
        for (const auto& [member, id] : c.GetGroupEquipment())
            equipment.push_back(Ids({const_cast<KTStateHuman*>(member)})[0] + ":" + id);
    }
};

// Runs each test on a campaign already under way: one mission won, one member fallen, a group of
// two with equipment, and values unlike their defaults. Write and Read send it through the same
// Serialize call, whose direction comes from the mode of the file "block" and whose layout comes
// from the version set on that file. A block has no header of its own here, so the version must be
// set before Serialize runs, and a test has to use the same one for both directions.
struct CampaignBlock : ::testing::Test {
    void SetUp() override
    {
        world.Mission("MA", "", "Port").Mission("MB", "MA", "Motel").Place("Port", "Newspaper");
        for (int i = 1; i <= 4; ++i) world.Soldier("GAN" + std::to_string(i), "gangster");
        campaign = world.Make();
        campaign->StartNewCampaign();
        campaign->SelectMission(MissionId("MA"));
        // This is a copy of the list, so the positions used below still mean the same members
        // after EndMission has changed the campaign.
        std::vector<KTStateHuman*> members = campaign->GetRoster();
        // The letter outside ASCII makes the name check cover the characters a one-byte text would
        // be likely to spoil.
        members[0]->SetName(u"F\u00e9lix");
        revolver.id = profiletest::Id("REVO");
        knife.id = profiletest::Id("KN");
        // Makes the object numbers 1 and 2 known before AddItem uses them. They come back later as
        // the ids REVO and KN in the group's equipment.
        objects.objects = {{1, &revolver}, {2, &knife}};
        members[1]->AddItem(1);
        members[1]->AddItem(2);
        // The loss has to come before EndMission, which is where GAN4 passes to the fallen.
        members[3]->AddLifePoints(-1000);
        campaign->EndMission(true);  // MA won, GAN4 fallen
        campaign->ClearGroup();
        campaign->AddToGroup(members[1]);
        campaign->AddToGroup(members[2]);
        campaign->SelectMission(MissionId("MB"));
        // The scores and values are set last so that ending and selecting missions cannot change
        // them, and they all differ so that two swapped fields would show.
        campaign->SetTotalScore(1234);
        campaign->SetMissionScore(56);
        campaign->SetSaveBonus(70);
        campaign->UpgradePoints()[2] = 3;
        campaign->CustomValues()[9] = -99;
    }
    void Write(uint32_t version)
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "block", QFFile::ModeWrite), 0);
        file.SetVersion(version);
        ASSERT_TRUE(campaign->Serialize(file));
    }
    // Reads into the same campaign object that wrote the block, so a test must change that object
    // in between or the comparison proves nothing.
    bool Read(uint32_t version)
    {
        QFFile file;
        // An ASSERT returns without a value and so cannot be used in a function returning bool; a
        // failed open is only recorded here.
        EXPECT_EQ(file.Open(dir / "block", QFFile::ModeRead), 0);
        file.SetVersion(version);
        return campaign->Serialize(file);
    }

    testsupport::ScratchDir dir;
    CampaignFolder world;
    World objects;
    KTObjectProfile revolver, knife;
    // Declared last so that it is destroyed first, while the world, the objects and the profiles
    // above still exist.
    std::unique_ptr<KTCampaign> campaign;
};

TEST_F(CampaignBlock, RoundTripsAtVersion18)
{
    const Snapshot before(*campaign);
    // Without a fallen member and two pieces of equipment at the start, the comparisons below
    // could pass by matching empty lists.
    ASSERT_EQ(before.fallen, (std::vector<std::string>{"GAN4"}));
    ASSERT_EQ(before.equipment.size(), 2u);
    Write(18);
    // Moves the campaign away from what was written: side 1 instead of 0, and 5 instead of -99 in
    // the last custom value. The expected values can then only have come from the block.
    campaign->Reset(1, true);
    campaign->CustomValues()[9] = 5;
    ASSERT_TRUE(Read(18));
    const Snapshot after(*campaign);
    EXPECT_EQ(after.current, before.current);
    EXPECT_EQ(after.side, 0);
    EXPECT_EQ(after.total, 1234);
    EXPECT_EQ(after.missionScore, 56);
    EXPECT_EQ(after.saveBonus, 70u);
    EXPECT_EQ(after.reputation, before.reputation);
    EXPECT_EQ(after.accomplished, 1);
    EXPECT_EQ(after.stamp, before.stamp);
    EXPECT_EQ(after.states, before.states);
    EXPECT_EQ(after.roster, before.roster);
    EXPECT_EQ(after.names, before.names);
    EXPECT_EQ(after.life, before.life);
    EXPECT_EQ(after.group, (std::vector<std::string>{"GAN2", "GAN3"}));
    EXPECT_EQ(after.fallen, before.fallen);
    EXPECT_EQ(after.equipment, (std::vector<std::string>{"GAN2:REVO", "GAN2:KN"}));
    EXPECT_EQ(after.upgrades, before.upgrades);
    EXPECT_EQ(after.custom[9], -99);
    EXPECT_EQ(campaign->GetCurrentMission()->GetId(), MissionId("MB"));
}

// The single mission is no part of the block: reading one keeps the record a running single
// mission holds, and the block stores it as none.
TEST_F(CampaignBlock, ASingleMissionOutlivesReadingABlock)
{
    // A single mission has a current record but no index in the mission list, so GetCurrentMission
    // gives a record while GetCurrentIndex gives kNoMission.
    campaign->SetCurrentMission("level_night", "level");
    KTMission* single = campaign->GetCurrentMission();
    ASSERT_NE(single, nullptr);
    ASSERT_EQ(campaign->GetCurrentIndex(), KTCampaign::kNoMission);
    Write(18);
    ASSERT_TRUE(Read(18));
    EXPECT_EQ(campaign->GetCurrentIndex(), KTCampaign::kNoMission);
    // Compares the pointer, not the contents: the record has to be the very same one, as code
    // running the mission may hold on to it.
    ASSERT_EQ(campaign->GetCurrentMission(), single);
    EXPECT_EQ(single->GetProfile()->missionFileName, "level_night");
}

// Each flag says whether a block of that version holds the field. Where it does, the value from
// before must return; where it does not, the value the campaign had just before the read must
// stay. At version 14, for example, the accomplished count comes back, while the stamp stays the
// new one from Reset.
TEST_F(CampaignBlock, OlderVersionsLeaveWhatTheyDoNotHold)
{
    const Snapshot before(*campaign);
    const struct {
        uint32_t version;
        bool accomplished, stamp, custom, equipment, fallen;
    } cases[] = {
        {17, true, true, false, true, true},    {14, true, false, false, true, true},
        {11, false, false, false, true, true},  {9, false, false, false, false, true},
        {1, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        Write(18);
        ASSERT_TRUE(Read(18));  // back to the full state
        Write(c.version);
        campaign->Reset(0, true);  // no fallen, equipment, totals or values; a new stamp
        // The baseline is taken anew for every row, since Reset draws a new stamp each time.
        const Snapshot reset(*campaign);
        ASSERT_TRUE(Read(c.version));
        const Snapshot after(*campaign);
        // Roster, group and total score have no flag: every version in the table holds them, down
        // to 1.
        EXPECT_EQ(after.roster, before.roster);
        EXPECT_EQ(after.group, before.group);
        EXPECT_EQ(after.total, before.total);
        EXPECT_EQ(after.accomplished, c.accomplished ? before.accomplished : reset.accomplished);
        EXPECT_EQ(after.stamp, c.stamp ? before.stamp : reset.stamp);
        EXPECT_EQ(after.custom, c.custom ? before.custom : reset.custom);
        EXPECT_EQ(after.equipment, c.equipment ? before.equipment : reset.equipment);
        EXPECT_EQ(after.fallen, c.fallen ? before.fallen : reset.fallen);
    }
}

TEST_F(CampaignBlock, AFailedBlockChangesNothingAndTheRosterReferenceMeetsThePendingRecords)
{
    Write(18);
    const std::string whole = testsupport::ReadFile(dir.Path() / "block");
    // Six bytes are cut from the end, so the read fails only after nearly all of the block has
    // been taken in. A reader that filled the campaign as it went would have overwritten most of
    // it by then.
    testsupport::WriteFile(dir.Path() / "block", whole.substr(0, whole.size() - 6));
    // Puts the running campaign on side 1 while the block holds side 0, so a partly applied read
    // would be visible.
    campaign->Reset(1, false);
    const Snapshot reset(*campaign);
    testsupport::CollectWarnings warnings;
    EXPECT_FALSE(Read(18));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
    EXPECT_FALSE(campaign->HasPending());
    const Snapshot after(*campaign);
    EXPECT_EQ(after.side, 1);
    EXPECT_EQ(after.roster, reset.roster);
    EXPECT_EQ(after.stamp, reset.stamp);

    // A current index outside the mission list is refused.
    testsupport::WriteFile(dir.Path() / "block", whole);
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "block", QFFile::ModeRead), 0);
        ASSERT_TRUE(campaign->ReadPending(file));
        // While pending, a roster reference reads as the pending record.
        testsupport::WriteFile(dir.Path() / "ref", std::string("\x01\0\0\0", 4));
        QFFile ref;
        ASSERT_EQ(ref.Open(dir / "ref", QFFile::ModeRead), 0);
        KTStateHuman* member = nullptr;
        ASSERT_TRUE(campaign->SerializeRosterRef(ref, member));
        ASSERT_NE(member, nullptr);
        // Applying hands over the pending records themselves and makes no copies. A pointer
        // resolved while the read was pending therefore stays good and is the roster's own entry
        // afterwards.
        campaign->ApplyPending();
        EXPECT_EQ(member, campaign->GetRoster()[1]);
    }
    std::string bad = whole;
    // Only the lowest byte of the little-endian index is changed. The block keeps its length, so
    // it is the range check that refuses it and not the end of the file.
    bad[16] = '\x09';  // the current index: 9 of 2 missions
    testsupport::WriteFile(dir.Path() / "block", bad);
    EXPECT_FALSE(Read(18));
    EXPECT_TRUE(warnings.Saw("current mission 9"));
}

// A character reference names a roster member by its place, -1 none. The campaign's own
// references, with the index replaced by one at or past the roster's end or below -1, fail the
// read with a report instead of reading as none.
TEST_F(CampaignBlock, ACharacterReferenceOutsideTheRosterFailsTheRead)
{
    const std::vector<KTStateHuman*> roster = campaign->GetRoster();
    std::string written;
    {
        QFFile out;
        ASSERT_EQ(out.Open(dir / "ref", QFFile::ModeWrite), 0);
        // Writes the last member and then no member, which gives two references of four bytes
        // each. The first four bytes serve as the pattern that the rows below overwrite.
        KTStateHuman* member = roster.back();
        KTStateHuman* none = nullptr;
        ASSERT_TRUE(campaign->SerializeRosterRef(out, member));
        ASSERT_TRUE(campaign->SerializeRosterRef(out, none));
    }
    written = testsupport::ReadFile(dir.Path() / "ref");
    ASSERT_EQ(written.size(), 8u);
    const int32_t size = static_cast<int32_t>(roster.size());
    // The rows sit on both sides of each limit. With a roster of three, 2 and -1 are read, while
    // 3, 43 and -2 fail.
    const struct {
        int32_t index;
        bool read;
        KTStateHuman* member;
    } cases[] = {{size - 1, true, roster.back()},
                 {-1, true, nullptr},
                 {size, false, nullptr},
                 {size + 40, false, nullptr},
                 {-2, false, nullptr}};
    testsupport::CollectWarnings warnings;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        // One collector serves all rows, so a report left from an earlier row would otherwise
        // count for this one.
        warnings.Clear();
        std::string bytes = written.substr(0, 4);
        // Lays the index out with the lowest byte first; -2 becomes FE FF FF FF. The unsigned cast
        // keeps the shift well defined for negative indices.
        for (int b = 0; b < 4; ++b) bytes[size_t(b)] = char(uint32_t(c.index) >> (8 * b));
        testsupport::WriteFile(dir.Path() / "ref", bytes);
        QFFile in;
        ASSERT_EQ(in.Open(dir / "ref", QFFile::ModeRead), 0);
        // Starts from a real member so that null afterwards shows the call has set it. This holds
        // for the failing rows too: the caller is not left with its old pointer.
        KTStateHuman* member = roster.front();
        EXPECT_EQ(campaign->SerializeRosterRef(in, member), c.read);
        EXPECT_EQ(member, c.member);
        EXPECT_EQ(warnings.Saw("outside the roster"), !c.read);
    }
    EXPECT_EQ(written.substr(4), std::string(4, '\xFF')) << "none is written as -1";
}

// The level a savegame is read into fills its slots while the savegame's campaign is pending:
// from the pending records, so that a read that fails leaves the running campaign's records
// untouched and one that goes through keeps the characters the level was given.
TEST_F(CampaignBlock, APendingCampaignFillsTheLevelsSlotsFromItsOwnRecords)
{
    // Takes every character, so the result depends only on the order of the group and the slots.
    struct AnySlot : KTCharacterSlot {
        bool Accepts(const KTStateHuman&) const override { return true; }
    };
    Write(18);
    const std::vector<KTStateHuman*> live = campaign->GetRoster();
    // One flag is set and the others are clear, so a change to the running records in either
    // direction would be noticed at the end.
    for (KTStateHuman* member : live) member->SetInMission(member == live[1]);
    QFFile file;
    ASSERT_EQ(file.Open(dir / "block", QFFile::ModeRead), 0);
    file.SetVersion(18);
    ASSERT_TRUE(campaign->ReadPending(file));
    // Three slots for a group of two show that a slot left over stays empty. The vector has its
    // full size before the pointers are taken and never grows, so they stay valid.
    std::vector<AnySlot> slots(3);
    std::vector<KTCharacterSlot*> pointers;
    for (AnySlot& slot : slots) pointers.push_back(&slot);
    campaign->AssignGroupToMission(pointers);
    // The pending group (GAN2, GAN3), as pending records the roster references resolve to.
    testsupport::WriteFile(dir.Path() / "ref", std::string("\x01\0\0\0\x02\0\0\0", 8));
    QFFile ref;
    ASSERT_EQ(ref.Open(dir / "ref", QFFile::ModeRead), 0);
    KTStateHuman* second = nullptr;
    KTStateHuman* third = nullptr;
    ASSERT_TRUE(campaign->SerializeRosterRef(ref, second));
    ASSERT_TRUE(campaign->SerializeRosterRef(ref, third));
    EXPECT_EQ(slots[0].member, second);
    EXPECT_EQ(slots[1].member, third);
    EXPECT_EQ(slots[2].member, nullptr);
    for (const auto* slot : pointers) {
        // The null member of the third slot passes as well, as the running roster holds no null.
        EXPECT_EQ(std::find(live.begin(), live.end(), slot->member), live.end());
    }
    // The running campaign's records and their flags are as they were.
    EXPECT_EQ(campaign->GetRoster(), live);
    for (KTStateHuman* member : live) EXPECT_EQ(member->IsInMission(), member == live[1]);

    // A read that went through: the level's characters are the campaign's.
    campaign->ApplyPending();
    EXPECT_EQ(campaign->GetRoster()[1], second);
    EXPECT_EQ(campaign->GetRoster()[2], third);
}

// The running mission over the real game data: a world whose part of the savegame is a run of
// bytes; it can be cut off half way.
struct Mission : KTMissionSaveHost {
    // The order of the members matters: history is declared before saves, so it is already
    // constructed when saves receives it and is destroyed after it.
    Mission() : saves(*this, history) {}
    // Handles both directions in one order: the short briefings, a 32-bit length, then that many
    // bytes. The counter goes up on every call, reads included, so a test that counts saves has to
    // compare it before any load.
    bool SerializeWorld(QFFile& file) override
    {
        ++worldWrites;
        if (!KTGameDataServices::Get().SerializeShortBriefings(file)) return false;
        if (file.IsReading()) {
            // Fails only after the briefings have been read, which is the point where a load
            // already has something it must not let through.
            if (failRead) return false;
            uint32_t size = 0;
            // The length comes from the file, so it is limited to 4096 before memory is set aside
            // for it.
            if (file.ReadWriteValue(size) != 0 || size > 4096) return false;
            loaded.assign(size, '\0');
            return file.ReadWrite(loaded.data(), size) == 0;
        }
        uint32_t size = uint32_t(payload.size());
        if (file.ReadWriteValue(size) != 0) return false;
        // The full length is written but only half the bytes. A payload of 35 bytes stores the
        // length 35 followed by 17 bytes, and the call then reports failure although each write
        // succeeded.
        const uint32_t written = cutHalfWay ? size / 2 : size;
        if (file.ReadWrite(payload.data(), written) != 0) return false;
        return !cutHalfWay;
    }
    KTMessageHistory history;
    KTMissionSaves saves;
    std::string payload = "first world";
    std::string loaded;
    bool cutHalfWay = false;
    bool failRead = false;
    int worldWrites = 0;
};

// Runs real saves and loads on a profile folder on disk. SetUp writes the world first, then opens
// the game data on the save folder, makes it the current service and only then loads profiles and
// creates the campaign. The host's SerializeWorld finds the briefings through that service, so
// nothing may be saved or loaded before it is installed.
struct MissionSaves : ::testing::Test {
    void SetUp() override
    {
        world.Mission("M1").Mission("M2").Soldier("GAN1", "gangster");
        world.folder.Write();
        fs::create_directories("Data/Savegame");
        data.emplace("Data\\Savegame");
        KTServiceSet services;
        services.gameData = &*data;
        installed.emplace(services);
        data->LoadPlayerProfiles();
        data->CreateCampaign();
        data->SelectMission(MissionId("M1"));
    }
    // The service scope points at the game data, so it has to go first.
    void TearDown() override
    {
        installed.reset();
        data.reset();
    }
    // Gives the raw bytes of a slot's file in the first profile's folder, named by the slot's file
    // name and not by its title.
    std::string File(const std::string& slot) const
    {
        return testsupport::ReadFile(fs::path("Data/Savegame/Profile_000") / slot);
    }

    CampaignFolder world;
    std::optional<KTCampaignServices> data;
    std::optional<KTServiceScope> installed;
    Mission mission;
};

TEST_F(MissionSaves, RestartIsSkippedOnTheSameStampAndSavesMirrorIntoContinue)
{
    const uint32_t m1 = MissionId("M1");
    ASSERT_TRUE(mission.saves.AutoSaveAtStart(true, m1));
    EXPECT_EQ(mission.worldWrites, 1);
    KTSaveGame* restart = data->FindSlot("Restart");
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(data->GetMissionId(restart), m1);
    EXPECT_EQ(data->FindSlot("Continue"), nullptr);  // a "Restart" save is not mirrored

    // The same mission under the same stamp: no new save; another stamp: a new one.
    ASSERT_TRUE(mission.saves.AutoSaveAtStart(true, m1));
    // A skipped save also returns true, so the count of world writes is the only sign here that
    // nothing was saved.
    EXPECT_EQ(mission.worldWrites, 1);
    data->GetCampaign()->Reset(0, false);
    ASSERT_TRUE(mission.saves.AutoSaveAtStart(true, m1));
    EXPECT_EQ(mission.worldWrites, 2);

    // A numbered save goes on into "Continue", byte for byte, and the archive keeps both.
    KTPlayerProfile& profile = *data->GetProfiles().GetCurrentProfile();
    // The slot's title is "mine", while its file gets the numbered name Savegame_000 that is
    // looked up below.
    KTSaveGame* own = profile.GetSlot(size_t(profile.CreateSlot(u"mine")));
    // The last argument chooses the direction: true saves, false loads.
    ASSERT_TRUE(mission.saves.SerializeGame(m1, data->GetCampaignStamp(), own, true));
    ASSERT_NE(data->FindSlot("Continue"), nullptr);
    EXPECT_EQ(File("Continue"), File("Savegame_000"));
    EXPECT_EQ(data->GetMissionId(data->FindSlot("Continue")), m1);
    // A second manager loads the archive from disk, which shows that both slots were stored there
    // and do not just exist in memory.
    KTPlayerProfileManager reread("Data\\Savegame");
    ASSERT_TRUE(reread.Load());
    EXPECT_NE(reread.GetCurrentProfile()->FindSlot("Continue"), nullptr);
    EXPECT_NE(reread.GetCurrentProfile()->FindSlot("Savegame_000"), nullptr);
}

TEST_F(MissionSaves, ASaveCutOffHalfWayLeavesTheFirstSavegameAndAFailedLoadChangesNothing)
{
    KTSaveGame* slot = data->GetOrCreateSlot(u"quick", "QuickSave");
    // Briefing 3 is added before the save and 8 after it. The savegame therefore holds 3 alone,
    // and the presence of 8 tells the running state from the loaded one.
    data->GetShortBriefings()->Add(3, true, false);
    ASSERT_TRUE(mission.saves.SerializeGame(MissionId("M1"), data->GetCampaignStamp(), slot, true));
    data->GetShortBriefings()->Add(8, true, false);
    const std::string first = File("QuickSave");
    // The first savegame holds a total of 0, so 999 marks the running campaign in the checks
    // below.
    data->GetCampaign()->SetTotalScore(999);
    mission.payload = "second world, longer than the first";
    mission.cutHalfWay = true;
    EXPECT_FALSE(mission.saves.SerializeGame(MissionId("M1"), data->GetCampaignStamp(), slot, true));
    EXPECT_EQ(File("QuickSave"), first);
    // A failed save must also clear away its unfinished file, not just keep the old one.
    EXPECT_FALSE(fs::exists("Data/Savegame/Profile_000/QuickSave.new"));

    mission.cutHalfWay = false;

    // A load whose world fails after the briefings changes neither them nor the campaign.
    mission.failRead = true;
    EXPECT_FALSE(mission.saves.SerializeGame(MissionId("M1"), data->GetCampaignStamp(), slot, false));
    EXPECT_EQ(data->GetCampaign()->GetTotalScore(), 999);
    EXPECT_TRUE(data->GetBriefingList().Contains(8));
    EXPECT_FALSE(data->GetCampaign()->HasPending());

    // The same slot is loaded again without the failure, which shows that neither the cut save nor
    // the failed load spoiled the file or blocked a later load.
    mission.failRead = false;
    ASSERT_TRUE(mission.saves.SerializeGame(MissionId("M1"), data->GetCampaignStamp(), slot, false));
    EXPECT_EQ(mission.loaded, "first world");
    EXPECT_EQ(data->GetCampaign()->GetTotalScore(), 0);  // the campaign of the first savegame
    EXPECT_TRUE(data->GetBriefingList().Contains(3));
    EXPECT_FALSE(data->GetBriefingList().Contains(8));
}

}  // namespace

namespace {

// Scales a 640 by 480 screen down and checks both the raw bytes and the picture read back. The
// file starts with 12 bytes: width and height in two bytes each, then the packing kind and the
// packed size in four bytes each, with the packed pixels filling the rest.
TEST(SaveGameThumbnail, TheScreenScaledTo160By120InBzip2)
{
    testsupport::ScratchDir dir;
    const uint16_t width = 640, height = 480;
    // The test never deletes this buffer: AdoptPixels hands it to the picture.
    auto* pixels = new uint8_t[size_t(width) * height * 2];
    for (size_t i = 0; i < size_t(width) * height; ++i) {
        // Dividing the pixel number by the width gives its row, so rows 0 to 239 are red and 240
        // to 479 blue. Each colour is stored with its low byte first.
        const uint16_t color = (i / width) < height / 2 ? 0xF800 : 0x001F;  // red above, blue below
        pixels[2 * i] = uint8_t(color);
        pixels[2 * i + 1] = uint8_t(color >> 8);
    }
    QFPicture screen;
    screen.AdoptPixels(QFPicture::Format565, width, height, pixels, uint32_t(width) * height * 2);
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "Savegame_000_t", QFFile::ModeWrite), 0);
        ASSERT_TRUE(KTSaveGameThumbnail::Write(file, screen));
    }
    const std::string bytes = testsupport::ReadFile(dir.Path() / "Savegame_000_t");
    ASSERT_GE(bytes.size(), 12u);
    // The casts matter: 160 is 0xA0, which would turn negative where char is signed and spoil the
    // combined value.
    EXPECT_EQ(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8, 160);
    EXPECT_EQ(uint8_t(bytes[2]) | uint8_t(bytes[3]) << 8, 120);
    EXPECT_EQ(U32At(bytes, 4), uint32_t(QFPicturePacked::Bzip2));
    EXPECT_EQ(U32At(bytes, 8), bytes.size() - 12);
    QFPicturePacked read;
    ASSERT_TRUE(read.Load(dir / "Savegame_000_t"));
    ASSERT_EQ(read.Width(), 160);
    ASSERT_EQ(read.Height(), 120);
    EXPECT_EQ(read.Pixels16()[0], 0xF800);
    // Pixel 160 * 119 = 19040 is the first of the last row. Both samples lie far from the border
    // between the colours, so scaling cannot have mixed them.
    EXPECT_EQ(read.Pixels16()[160 * 119], 0x001F);

    // No picture, no thumbnail.
    QFPicture none;
    QFFile file;
    ASSERT_EQ(file.Open(dir / "empty_t", QFFile::ModeWrite), 0);
    testsupport::CollectWarnings warnings;
    EXPECT_FALSE(KTSaveGameThumbnail::Write(file, none));
}

}  // namespace

namespace {

// Checks the hand-built savegame that fixtures supply against the real readers: a header at
// version 18 followed by a campaign block, read in that order from one file.
TEST(SaveGameFixtures, TheBuildersSavegameReadsAsAWholeBlock)
{
    testsupport::ScratchDir dir;
    testsupport::WriteFile(dir.Path() / "save", fixtures::SaveGameHeaderBytes("GSTK", 18, 0x314D, 1234, 18) +
                                                    fixtures::EmptyCampaignBlockBytes(1, 50, 1234));
    QFFile file;
    ASSERT_EQ(file.Open(dir / "save", QFFile::ModeRead), 0);
    KTSaveGameHeader header;
    ASSERT_TRUE(SerializeSaveGameHeader(file, header));
    KTCampaignArchive block;
    // No version is set by hand here: reading the header has already given the file the archive
    // version that the block is read with.
    ASSERT_TRUE(block.Read(file));
    // Ending exactly at the file's size shows that the builder's block has neither a missing nor a
    // surplus byte.
    EXPECT_EQ(file.Position(), file.Size());
    EXPECT_EQ(block.side, 1);
    EXPECT_EQ(block.totalScore, 50);
    EXPECT_EQ(block.stamp, 1234u);
    // The last custom value is checked because a field of the wrong size earlier in the block
    // would shift it.
    EXPECT_EQ(block.customValues[9], 9);
}

}  // namespace

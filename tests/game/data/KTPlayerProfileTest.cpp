// The player profiles and their archive: the first start, bad archives rewritten without taking
// over an existing profile's folder, a round trip of names and slots, deleting and numbering,
// and a save that fails keeping the old archive.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "QFLibNG/QFErrorReporter.h"
#include "SaveGameFixture.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/data/KTCampaignServices.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTPlayerProfileManager.h"
#include "tools/SaveGameFiles.h"

using namespace savetest;
namespace fs = std::filesystem;

namespace {

// A missing archive is not a failure: Load warns, makes the player "Player" with number 0, and
// writes the archive and the profile's folder at once.
TEST(PlayerProfiles, AnEmptySavegameFolderGivesProfile000)
{
    SaveFolder folder;
    testsupport::CollectWarnings warnings;
    KTPlayerProfileManager profiles(SaveFolder::kFolder);
    EXPECT_TRUE(profiles.Load());
    EXPECT_TRUE(warnings.Saw("no current player profile archive"));
    ASSERT_EQ(profiles.GetProfileCount(), 1u);
    const KTPlayerProfile* player = profiles.GetCurrentProfile();
    ASSERT_EQ(player, profiles.GetProfile(0));
    EXPECT_EQ(player->GetName(), u"Player");
    EXPECT_EQ(player->GetDifficulty(), 1);
    EXPECT_EQ(player->GetNumber(), 0);
    EXPECT_EQ(player->GetProgress(), 0);
    EXPECT_EQ(player->GetReservedCounter(), 100);
    EXPECT_EQ(player->graphics.screenSize.x, 800.0f);
    EXPECT_EQ(player->graphics.screenSize.y, 600.0f);
    EXPECT_TRUE(profiles.IsFirstRun());
    EXPECT_TRUE(fs::is_directory(folder.Profile(0)));
    const std::string archive = folder.Archive();
    // 20 bytes are the magic, the version, the next number, the profile count and the index of the
    // current profile, at four bytes each. The check keeps the reads below inside the string.
    ASSERT_GE(archive.size(), 20u);
    EXPECT_EQ(archive.substr(0, 4), "FORP");
    EXPECT_EQ(U32At(archive, 4), 6u);
    EXPECT_EQ(U32At(archive, 8), 1u);                   // next profile number
    EXPECT_EQ(U32At(archive, 12), 1u);                  // one profile
    // The index of the current profile stands last in the archive, so its offset is counted from
    // the end, whatever the size of the records before it.
    EXPECT_EQ(U32At(archive, archive.size() - 4), 0u);  // current: the first
    // Nothing is left beside the archive.
    EXPECT_FALSE(fs::exists(folder.root / "Profiles.new"));
}

// A game folder without its Data tree: the archive's folders are made, each missing one.
TEST(PlayerProfiles, TheFirstStartMakesEveryFolderOfTheArchivesPath)
{
    // The profile paths are relative, so the empty scratch folder is made the working directory.
    // Load must create Data, Savegame and Profile_000 in it before it can write.
    testsupport::ScratchDir dir;
    testsupport::CurrentDirIn here(dir.Path());
    KTPlayerProfileManager profiles(SaveFolder::kFolder);
    EXPECT_TRUE(profiles.Load());
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "Data" / "Savegame" / "Profiles"));
    EXPECT_TRUE(fs::is_directory(dir.Path() / "Data" / "Savegame" / "Profile_000"));
}

// A saved screen size no display has is not carried to the start-up's integer display mode.
TEST(PlayerProfiles, AScreenSizeNoDisplayHasFallsBackTo800By600)
{
    const struct {
        float width, height;
        bool kept;
    } cases[] = {
        {1024.0f, 768.0f, true},
        {std::nanf(""), 600.0f, false},
        {-1e30f, 768.0f, false},
        {1024.0f, 1e30f, false},
        {std::numeric_limits<float>::infinity(), 600.0f, false},
        {0.0f, 600.0f, false},
    };
    // Each case writes an archive whose single profile has the given size and then loads it. A bad
    // size does not make the archive unusable: Load succeeds and just the size is replaced.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        SaveFolder folder;
        fixtures::ProfileArchive archive;
        archive.profiles.push_back({});
        archive.profiles[0].width = c.width;
        archive.profiles[0].height = c.height;
        folder.WriteArchive(archive.Build());
        testsupport::CollectWarnings warnings;
        KTPlayerProfileManager profiles(SaveFolder::kFolder);
        ASSERT_TRUE(profiles.Load());
        const QFGeoPoint2D size = profiles.GetCurrentProfile()->graphics.screenSize;
        // Width and height are replaced together. For 1024 by 1e30 the result is 800 by 600, not
        // the good width with a default height.
        EXPECT_EQ(size.x, c.kept ? c.width : 800.0f);
        EXPECT_EQ(size.y, c.kept ? c.height : 600.0f);
        // The warning must appear exactly when the size was replaced, so a size that is kept must
        // not cause one.
        EXPECT_EQ(warnings.Saw("is no display's; 800 x 600 is taken"), !c.kept);
    }
}

// Changes one code at each end of the two key configurations, the first of one and the last of the
// other, and then looks for them at their places in the files.
TEST(PlayerProfiles, KeySetFilesTakeTheKeyConfigurations)
{
    SaveFolder folder;
    fs::create_directories(folder.dir.Path() / "Data" / "Configuration");
    KTPlayerProfileManager profiles(SaveFolder::kFolder);
    profiles.Load();
    KTPlayerProfile& player = *profiles.GetCurrentProfile();
    player.keys1.KeyAt(0) = 0x11;
    player.keys2.KeyAt(15) = 0x3F;
    const uint16_t setNumber = player.keys2.SetNumber();
    ASSERT_TRUE(player.WriteKeySetFile(1));
    ASSERT_TRUE(player.WriteKeySetFile(2));
    const std::string one =
        testsupport::ReadFile(folder.dir.Path() / "Data" / "Configuration" / "keyset1.cfg");
    const std::string two =
        testsupport::ReadFile(folder.dir.Path() / "Data" / "Configuration" / "keyset2.cfg");
    // The set number and the 16 codes take two bytes each: 2 + 16 * 2 = 34. Code i starts at byte
    // 2 + 2 * i with its low byte first, so code 0 is at 2 and code 15 at 32.
    ASSERT_EQ(one.size(), 34u);  // the set number, then 16 codes
    ASSERT_EQ(two.size(), 34u);
    EXPECT_EQ(uint8_t(one[2]), 0x11);
    EXPECT_EQ(uint8_t(two[32]), 0x3F);
    EXPECT_EQ(player.keys2.SetNumber(), setNumber);  // writing changes nothing
    EXPECT_FALSE(fs::exists(folder.dir.Path() / "Data" / "Configuration" / "keyset2.cfg.new"));
    // The key configuration reads the file back.
    KTKeyConfig read;
    // The number counts from 0 here but from 1 in WriteKeySetFile: 1 names keyset2.cfg, the file
    // that holds the 0x3F written above.
    ASSERT_TRUE(read.SerializeSetFile(1, false));
    EXPECT_EQ(read.KeyAt(15), 0x3F);

    testsupport::CollectWarnings warnings;
    EXPECT_FALSE(player.WriteKeySetFile(3));
    EXPECT_TRUE(warnings.Saw("There is no key set file 3"));
}

// Load must succeed whatever is wrong with the archive and start again with one "Player". His
// number has to lie above those of folders already there, or the new profile would take over old
// savegames.
TEST(PlayerProfiles, AnArchiveItCannotUseIsRewrittenAboveTheFoldersThatExist)
{
    fixtures::ProfileArchive good;
    good.profiles.push_back({});
    std::string truncated = good.Build();
    // The header stays complete, so the next number 1 has been read when the record fails, and the
    // new profile gets 1 instead of 0.
    truncated.resize(truncated.size() - 30);  // inside the slot list of the only profile
    fixtures::ProfileArchive version5 = good, badMagic = good, empty = good;
    version5.version = 5;
    badMagic.magic = "PROF";
    empty.profiles.clear();
    const struct {
        const char* what;
        std::string bytes;
        const char* warning;
        bool folders;  // profile folders with savegames exist
        int number;    // of the new "Player"
    } cases[] = {
        {"version 5", version5.Build(), "invalid profile archive version", false, 0},
        {"bad magic", badMagic.Build(), "invalid profile archive file", false, 0},
        {"no profile", empty.Build(), "", false, 1},                               // its next number is kept
        {"cut in a record", truncated, "invalid profile archive file", false, 1},  // its next number was read
        {"version 5 over savegames", version5.Build(), "invalid profile archive version", true, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SaveFolder folder;
        if (c.folders) {
            // Folders 0 and 7 hold savegames. The new number is 8, one above the highest, and not
            // 1, the first gap.
            testsupport::WriteFile(folder.Profile(0) / "QuickSave", "old savegame");
            testsupport::WriteFile(folder.Profile(7) / "Savegame_000", "old savegame");
        }
        folder.WriteArchive(c.bytes);
        testsupport::CollectWarnings warnings;
        KTPlayerProfileManager profiles(SaveFolder::kFolder);
        EXPECT_TRUE(profiles.Load());
        // An empty text means that the case expects no particular warning. It does not check that
        // none was given.
        if (*c.warning) {
            EXPECT_TRUE(warnings.Saw(c.warning));
        }
        ASSERT_EQ(profiles.GetProfileCount(), 1u);
        EXPECT_EQ(profiles.GetCurrentProfile()->GetName(), u"Player");
        EXPECT_EQ(profiles.GetCurrentProfile()->GetNumber(), c.number);
        EXPECT_TRUE(profiles.IsFirstRun());
        const std::string archive = folder.Archive();
        EXPECT_EQ(archive.substr(0, 4), "FORP");
        EXPECT_EQ(U32At(archive, 4), 6u);
        // The rewritten archive stores the number after the one just used, 9 for the new profile
        // 8, so the next profile cannot collide with it.
        EXPECT_EQ(U32At(archive, 8), uint32_t(c.number + 1));
        if (c.folders) {
            EXPECT_EQ(testsupport::ReadFile(folder.Profile(0) / "QuickSave"), "old savegame");
            EXPECT_EQ(testsupport::ReadFile(folder.Profile(7) / "Savegame_000"), "old savegame");
        }
    }
}

// Saves with one manager and reads with another, so whatever is checked afterwards must have gone
// through the file.
TEST(PlayerProfiles, NamesSettingsAndSlotsComeBackFromTheArchive)
{
    SaveFolder folder;
    {
        KTPlayerProfileManager profiles(SaveFolder::kFolder);
        profiles.Load();
        // The name mixes a Latin letter outside ASCII with Chinese characters, so storing it in a
        // single 8-bit code page would lose part of it.
        KTPlayerProfile* second = profiles.CreateProfile(u"J\u00f6rg \u5f20\u4e09", 2);
        EXPECT_EQ(second->GetNumber(), 1);
        EXPECT_EQ(second->graphics.screenSize.x, 800.0f);  // the current profile's size
        second->graphics.screenSize = QFGeoPoint2D(1024.0f, 768.0f);
        second->sound.musicLevel = 3;
        second->keys2.KeyAt(4) = 0x3B;
        // The first total is the score. The 7 is not stored as such: it comes back as a progress
        // of 35.
        second->TakeCampaignTotals(420, 7);
        // Without a name the slot gets the next running number, here Savegame_000, and the number
        // moves to 1. The named slot "Continue" uses none, so the number is still 1 after loading.
        second->CreateSlot(u"before the bridge");
        second->GetOrCreateSlot(u"Continue text", "Continue");
        // Makes the second profile current before saving, so the loaded manager must restore index
        // 1 and cannot pass by falling back to the first.
        profiles.SetCurrentProfile(second);
        ASSERT_TRUE(profiles.Save());
    }
    KTPlayerProfileManager profiles(SaveFolder::kFolder);
    ASSERT_TRUE(profiles.Load());
    EXPECT_FALSE(profiles.IsFirstRun());
    ASSERT_EQ(profiles.GetProfileCount(), 2u);
    EXPECT_EQ(profiles.GetNextNumber(), 2);
    const KTPlayerProfile* second = profiles.GetCurrentProfile();
    ASSERT_EQ(second, profiles.GetProfile(1));
    EXPECT_EQ(second->GetName(), u"J\u00f6rg \u5f20\u4e09");
    EXPECT_EQ(second->GetDifficulty(), 2);
    EXPECT_EQ(second->GetScore(), 420);
    EXPECT_EQ(second->GetProgress(), 35);
    EXPECT_EQ(second->GetReservedCounter(), 0);
    EXPECT_EQ(second->graphics.screenSize.x, 1024.0f);
    EXPECT_EQ(second->sound.musicLevel, 3);
    EXPECT_EQ(second->keys2.KeyAt(4), 0x3B);
    ASSERT_EQ(second->GetSlotCount(), 2u);
    EXPECT_EQ(second->GetSlot(0)->GetName(), "Savegame_000");
    EXPECT_EQ(second->GetSlot(0)->GetDescription(), u"before the bridge");
    // The file name is put together from the savegame folder, the profile's number and the slot
    // name, with the backslashes the game uses.
    EXPECT_EQ(second->GetSlot(1)->GetFileName(), "Data\\Savegame\\Profile_001\\Continue");
    EXPECT_EQ(second->GetRunningNumber(), 1);
    EXPECT_EQ(profiles.GetProfile(0)->GetSlotCount(), 0u);

    // The builder's archive is the same format.
    fixtures::ProfileArchive built;
    // A default record with a few fields changed. Reading it with the game's loader ensures that
    // the other tests' built archives stand for real ones.
    built.profiles.push_back({});
    built.profiles[0].name = u"Built";
    built.profiles[0].runningSlotNumber = 4;
    built.profiles[0].slots = {{"Savegame_003", "", u"three"}};
    folder.WriteArchive(built.Build());
    KTPlayerProfileManager again(SaveFolder::kFolder);
    ASSERT_TRUE(again.Load());
    EXPECT_EQ(again.GetCurrentProfile()->GetName(), u"Built");
    EXPECT_EQ(again.GetCurrentProfile()->GetRunningNumber(), 4);
    EXPECT_EQ(again.GetCurrentProfile()->GetSlot(0)->GetDescription(), u"three");
}

// Slot names become file names, so a name from the archive could point to a file elsewhere.
// Loading takes names of the known forms, such as QuickSave or Savegame_ with digits, and refuses
// the rest with a warning.
TEST(PlayerProfiles, SlotNamesOfTheArchiveNeverLeaveTheProfileFolder)
{
    SaveFolder folder;
    // From Data/Savegame/Profile_000, two steps up lead to Data. These files are therefore what
    // the names "..\\..\\Keep" and "..\\..\\Keep_t" in the archive aim at.
    testsupport::WriteFile(folder.dir.Path() / "Data" / "Keep", "outside");
    testsupport::WriteFile(folder.dir.Path() / "Data" / "Keep_t", "outside");
    fixtures::ProfileArchive archive;
    archive.profiles.push_back({});
    archive.profiles[0].slots = {
        {"..\\..\\Keep", "", u"up"},
        {"Savegame_001", "", u"kept"},
        {"Savegame_002/../../Keep", "", u"slash"},
        {"..", "", u"dots"},
        {"Savegame_003", "..\\..\\Keep_t", u"thumbnail"},
        {"QuickSave", "", u"quick"},
        {"Savegame_", "", u"no digits"},
        {"/tmp/x", "", u"absolute"},
    };
    folder.WriteArchive(archive.Build());
    testsupport::CollectWarnings warnings;
    KTPlayerProfileManager profiles(SaveFolder::kFolder);
    ASSERT_TRUE(profiles.Load());
    KTPlayerProfile& profile = *profiles.GetCurrentProfile();
    ASSERT_EQ(profile.GetSlotCount(), 2u);
    EXPECT_EQ(profile.GetSlot(0)->GetName(), "Savegame_001");
    EXPECT_EQ(profile.GetSlot(1)->GetName(), "QuickSave");
    // Six of the eight entries are refused. Savegame_003 is among them: its own name is good, but
    // its thumbnail name leads out of the folder, and that refuses the slot as a whole.
    EXPECT_EQ(warnings.Count("Refused the savegame slot name"), 6u);
    // Deleting every slot deletes nothing outside.
    while (profile.GetSlotCount()) profile.DeleteSlot(0);
    EXPECT_EQ(testsupport::ReadFile(folder.dir.Path() / "Data" / "Keep"), "outside");
    // Nor can the game make such a slot.
    EXPECT_EQ(profile.GetOrCreateSlot(u"x", "..\\Profiles"), nullptr);
    EXPECT_EQ(profile.GetOrCreateSlot(u"x", "Savegame_01a"), nullptr);
    EXPECT_EQ(profile.GetSlotCount(), 0u);
}

TEST(PlayerProfiles, DeletingAndNumbering)
{
    SaveFolder folder;
    KTPlayerProfileManager profiles(SaveFolder::kFolder);
    profiles.Load();
    KTPlayerProfile* second = profiles.CreateProfile(u"Second", 0);
    // A file inside the folder makes sure that deleting the profile also removes a folder that is
    // not empty.
    testsupport::WriteFile(folder.Profile(1) / "Savegame_000", "save");
    profiles.SetCurrentProfile(second);
    EXPECT_TRUE(profiles.HasProfileNamed(u"Second"));
    EXPECT_FALSE(profiles.HasProfileNamed(u"second"));

    // Deleting the current profile leaves the first one current, never none.
    EXPECT_TRUE(profiles.DeleteProfile(second));
    EXPECT_FALSE(fs::exists(folder.Profile(1)));
    EXPECT_EQ(profiles.GetCurrentProfile(), profiles.GetProfile(0));
    // Numbers are not given again.
    EXPECT_TRUE(profiles.DeleteProfileAt(0));
    EXPECT_EQ(profiles.GetCurrentProfile(), nullptr);  // no profile left at all
    // Numbers 0 and 1 were given out and both profiles are gone, yet the new one gets 2. Reusing a
    // number would reuse the name of a profile folder.
    EXPECT_EQ(profiles.CreateProfile(u"Third", 1)->GetNumber(), 2);
    // One profile exists, so 1 is just past the end. Such an index selects no profile instead of
    // reading outside the list.
    profiles.SelectProfile(1);  // the count
    EXPECT_EQ(profiles.GetCurrentProfile(), nullptr);
    profiles.SelectProfile(0);
    ASSERT_TRUE(profiles.Save());

    // An archive naming no current profile starts on the first.
    fixtures::ProfileArchive archive;
    archive.profiles.resize(2);
    archive.profiles[1].number = 1;
    // An archive can be saved without a current profile. Loading turns the -1 into the first
    // profile, so a player is current after it.
    archive.current = -1;
    folder.WriteArchive(archive.Build());
    KTPlayerProfileManager loaded(SaveFolder::kFolder);
    ASSERT_TRUE(loaded.Load());
    EXPECT_EQ(loaded.GetCurrentProfile(), loaded.GetProfile(0));
}

TEST(PlayerProfiles, AFailedSaveKeepsTheOldArchiveWhole)
{
    SaveFolder folder;
    KTPlayerProfileManager profiles(SaveFolder::kFolder);
    profiles.Load();
    const std::string before = folder.Archive();
    // A change that is not yet in the archive. If the failing save wrote anything, the comparison
    // at the end would differ.
    profiles.CreateProfile(u"Second", 1);
    // The temporary beside the archive cannot be made.
    fs::create_directories(folder.root / "Profiles.new" / "in the way");
    testsupport::CollectWarnings warnings;
    EXPECT_FALSE(profiles.Save());
    EXPECT_TRUE(warnings.Saw("Unable to open the profile file"));
    EXPECT_EQ(folder.Archive(), before);
}

// The difficulty follows the current profile as soon as one is loaded or set. No save or further
// call is needed in between.
TEST(PlayerProfiles, TheCurrentPlayersDifficultyIsTheGames)
{
    SaveFolder folder;
    KTCampaignServices data(SaveFolder::kFolder);
    data.LoadPlayerProfiles();
    EXPECT_EQ(KTDifficulty::GetCurrent(), 1);
    KTPlayerProfileManager& profiles = data.GetProfiles();
    profiles.SetCurrentProfile(profiles.CreateProfile(u"Hard", 2));
    EXPECT_EQ(KTDifficulty::GetCurrent(), 2);
    profiles.GetCurrentProfile()->graphics.screenSize = QFGeoPoint2D(1280.0f, 1024.0f);
    float width = 0, height = 0;
    // The size is returned through the two references. It is read from the current profile at the
    // call, so the change just made is already in it.
    data.GetScreenSize(width, height);
    EXPECT_EQ(width, 1280.0f);
    EXPECT_EQ(height, 1024.0f);
}

// The running mission asks for the whole graphic configuration: the current player's, the
// defaults while no profile is loaded.
TEST(PlayerProfiles, TheGraphicConfigurationIsTheCurrentPlayers)
{
    SaveFolder folder;
    KTCampaignServices data(SaveFolder::kFolder);
    // Asked before the profiles are loaded, when there is no current profile. The result must be a
    // usable configuration with 800 by 600, not a failure.
    const KTGraphicConfig none = data.GetGraphicConfig();
    EXPECT_EQ(none.elementDisplaySwitch, 1);
    EXPECT_EQ(none.screenSize, QFGeoPoint2D(800.0f, 600.0f));
    data.LoadPlayerProfiles();
    KTPlayerProfile& player = *data.GetProfiles().GetCurrentProfile();
    player.graphics.elementDisplaySwitch = 0;
    player.graphics.screenSize = QFGeoPoint2D(1024.0f, 768.0f);
    const KTGraphicConfig current = data.GetGraphicConfig();
    EXPECT_EQ(current.elementDisplaySwitch, 0);
    EXPECT_EQ(current.screenSize, QFGeoPoint2D(1024.0f, 768.0f));
}

// The translator plays the current profile's active keys through every change of the current
// profile, the preset ones without a profile, and never a profile that has gone (the sanitizers
// watch the reads).
TEST(PlayerProfiles, TheTranslatorPlaysTheCurrentProfilesKeys)
{
    SaveFolder folder;
    KTGameInputTranslator translator;
    // Loads the bindings anew and compares slot by slot with the given profile's first key
    // configuration. It has to load each time, because the current profile changes between the
    // calls.
    const auto keysOf = [&](const KTPlayerProfile* profile) {
        translator.LoadKeyBindings();
        bool same = true;
        for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i)
            same = same && translator.Slot(i) == (profile ? profile->keys1.KeyAt(i) : 0);
        return same;
    };
    {
        auto profiles = std::make_unique<KTPlayerProfileManager>(SaveFolder::kFolder);
        ASSERT_TRUE(profiles->Load());
        // Compares addresses, not contents: the translator works on the profile's own
        // configuration. Any change that destroys or replaces the profile must therefore also
        // renew this pointer.
        EXPECT_EQ(KTGameInputTranslator::GetCurrentKeyConfig(), &profiles->GetCurrentProfile()->keys1);
        for (uint16_t n = 1; n <= 2; ++n) {
            KTPlayerProfile* made = profiles->CreateProfile(u"p", 1);
            // The codes start at 10 for the first new profile and at 20 for the second, so the
            // same slot differs between them and a wrong profile shows up.
            for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i) made->keys1.KeyAt(i) = uint16_t(10 * n + i);
        }
        // 99 marks profile 0. He is still the current one, since CreateProfile adds a profile
        // without selecting it.
        profiles->GetProfile(0)->keys1.KeyAt(0) = 99;
        EXPECT_TRUE(keysOf(profiles->GetProfile(0)));
        profiles->SelectProfile(2);
        EXPECT_TRUE(keysOf(profiles->GetProfile(2)));
        profiles->SetCurrentProfile(profiles->GetProfile(1));
        EXPECT_TRUE(keysOf(profiles->GetProfile(1)));
        // Deleting the current profile: the first one's keys play.
        ASSERT_TRUE(profiles->DeleteProfileAt(1));
        EXPECT_TRUE(keysOf(profiles->GetProfile(0)));
        EXPECT_EQ(translator.Slot(0), 99);
        // Deleting another leaves the current one's.
        ASSERT_TRUE(profiles->DeleteProfileAt(1));
        EXPECT_TRUE(keysOf(profiles->GetProfile(0)));
        // Writes the marker 99 to the archive, so the load that follows can bring it back in a new
        // profile object.
        ASSERT_TRUE(profiles->Save());
        // A fresh load replaces the profiles held: the read one's keys play.
        ASSERT_TRUE(profiles->Load());
        EXPECT_EQ(KTGameInputTranslator::GetCurrentKeyConfig(), &profiles->GetCurrentProfile()->keys1);
        EXPECT_EQ(translator.Slot(0), 99);
        // Removes the last profile. There is no first one left to fall back on, so the
        // configuration pointer has to become null.
        ASSERT_TRUE(profiles->DeleteProfileAt(0));
        EXPECT_EQ(KTGameInputTranslator::GetCurrentKeyConfig(), nullptr);
        profiles->CreateProfile(u"q", 1);
        // Creating a profile in an empty list does not make it current, so it takes this call to
        // give the translator a configuration again.
        profiles->SelectProfile(0);
        EXPECT_NE(KTGameInputTranslator::GetCurrentKeyConfig(), nullptr);
        // The reset to "Player" after an unusable archive.
        folder.WriteArchive("FORPbroken");
        ASSERT_TRUE(profiles->Load());
        EXPECT_EQ(profiles->GetCurrentProfile()->GetName(), u"Player");
        EXPECT_EQ(KTGameInputTranslator::GetCurrentKeyConfig(), &profiles->GetCurrentProfile()->keys1);
    }
    // The manager gone, the preset plays.
    EXPECT_EQ(KTGameInputTranslator::GetCurrentKeyConfig(), nullptr);
}

}  // namespace

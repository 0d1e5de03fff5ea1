/*
 * Runs the sound cache over a fake audio library that records its calls, with banks built in
 * memory and short tone files in a scratch sounds folder. Reading a bank fills groups and pools of
 * named entries; a later look-up picks an entry and, when its first argument is true, loads the
 * sample through the library. Ticks then age loaded samples until they are freed. Tests tell apart
 * a null result, an entry that is not loaded and a fatal report, which is thrown as an exception.
 * The launch settings are global, so the fixture saves and restores them.
 */
#include "game/sound/KTSoundCache.h"

#include <gtest/gtest.h>

#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTLaunchSettings.h"
#include "game/sound/KTExclamationTable.h"
#include "platform/PlatformAudioFake.h"
#include "platform/PlatformFiles.h"
#include "support/TestSupport.h"
#include "tools/FxBankFiles.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/ResFileBuilder.h"
#include "tools/WavFiles.h"

namespace {

using fixtures::FxBankBuilder;

// A sounds folder in a scratch directory, an initialised fake library and a cache over it.
class SoundCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Saved first, before anything can fail, as TearDown puts this copy back even when the
        // assertion below ends the set-up.
        m_saved = g_launchSettings;
        g_launchSettings.soundsFolder = (dir.Path() / "Sounds").string();
        // Off by default, so that samples are loaded only when a look-up asks for them and the
        // load counts in the tests hold. One test turns it on.
        g_launchSettings.checkSoundData = false;
        ASSERT_TRUE(library.Init(44100, 32, 0));
    }
    void TearDown() override { g_launchSettings = m_saved; }

    // Each file holds 2205 samples per channel. The folder part of the name is written with
    // forward slashes, while the cache's own names use backslashes.
    void Wav(const std::string& name, uint16_t channels = 1)
    {
        fixtures::WavFormat f;
        f.channels = channels;
        fixtures::WriteToneWav(dir / ("Sounds/" + name), 2205, f);
    }

    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    platform::FakeAudioLibrary library;
    // Declared after the library it is built over, so it is destroyed while the library still
    // exists.
    KTSoundCache cache{library};

private:
    KTLaunchSettings m_saved;
};

// The builder takes a group's kind, id, silence weight and names. Group 4 is written with weight 9
// but reads back 0, as it is a material group; random group 5 keeps its 2.
TEST_F(SoundCacheTest, BankGroupsAndNames)
{
    const std::string bank = FxBankBuilder()
                                 .Group(0, 4, 9, {"wood", "b.mp3", "stone", "wo.wav"})
                                 .Single(9, "shot1")
                                 .Group(1, 5, 2, {"a1234", "b1234"})
                                 .Build();
    cache.ReadFxBank(bank, "bank");
    ASSERT_EQ(cache.EffectsGroups().size(), 3u);
    const KTSoundGroup& material = *cache.EffectsGroups().at(4);
    EXPECT_EQ(material.kind, 0u);
    EXPECT_EQ(material.silenceWeight, 0);  // only random groups keep it
    EXPECT_EQ(cache.EffectsGroups().at(5)->silenceWeight, 2);
    std::vector<std::string> names;
    for (const auto& e : cache.EffectsPool()) names.push_back(e->fileName);
    // The pool follows the order of the bank across its groups. Here "stone" gains ".wav", while
    // the four-letter "wood" stays bare and "b.mp3" keeps its own ending.
    EXPECT_EQ(names, (std::vector<std::string>{"wood", "b.mp3", "stone.wav", "wo.wav", "shot1.wav",
                                               "a1234.wav", "b1234.wav"}));
    EXPECT_TRUE(cache.IsMaterialGroup(4));
    EXPECT_FALSE(cache.IsMaterialGroup(9));
    // The material sets come with the effects bank.
    ASSERT_EQ(cache.MaterialSets().size(), 84u);
    // Spot checks at places where the naming turns: 19 and 20 lie on either side of the change
    // from "ssw" to "slp", and 83 is the last of 84 counted from 0.
    const std::pair<uint32_t, const char*> sets[] = {{0, "ssw1wowo.wav"},
                                                     {19, "ssw2swsw.wav"},
                                                     {20, "slp1wowo.wav"},
                                                     {60, "ila_wolt.wav"},
                                                     {83, "iha_swpl.wav"}};
    for (const auto& [index, name] : sets) EXPECT_EQ(cache.MaterialSets().at(index)->fileName, name);
}

TEST_F(SoundCacheTest, FatalBanks)
{
    // Each case pairs a bank with the report's format string, its placeholders not yet filled in.
    // The last bank claims 70000 records but holds a single group.
    const std::pair<std::string, const char*> cases[] = {
        {fixtures::FxBankWrongMagic(), "Invalid FX ID bank file \"%s\""},
        {fixtures::FxBankDuplicateGroup(), "FATAL: Sound group %d already allocated."},
        {fixtures::FxBankInvalidId(), "Found an invalid FX ID : %x"},
        {fixtures::FxBankShortRecord(), "Invalid FX ID bank file \"%s\": %s past its end at byte %zu"},
        {FxBankBuilder().Group(1, 3, 0, {"a"}).RecordCount(70000).Build(),
         "Invalid FX ID bank file \"%s\": %u records"},
    };
    for (const auto& [bytes, format] : cases) {
        // A new cache for each case, since a bank that fails midway may leave groups behind that
        // would clash with the next one.
        KTSoundCache fresh(library);
        // A lambda may not capture a structured binding before clang 16: it takes a name.
        const std::string& bank = bytes;
        testsupport::ExpectFatal([&] { fresh.ReadFxBank(bank, "drybarrel.fxg"); }, format);
    }
    // The format alone does not show which bank failed; the filled-in text must name it.
    EXPECT_TRUE(warnings.Saw("drybarrel.fxg"));
    testsupport::ExpectFatal(
        [&] {
            KTSoundCache fresh(library);
            fresh.ReadMenuBank(fixtures::MenuBankWrongKind(), "menu.fxg");
        },
        "Invalid menu sound bank file !");
}

// A menu sound's key is the group id times 65536 plus the member's place: group 2 gives 131072 for
// "click" and 131073 for "hover". The third member is dropped.
TEST_F(SoundCacheTest, MenuBankKeepsTwoMembers)
{
    cache.ReadMenuBank(FxBankBuilder().Group(0, 2, 0, {"click", "hover", "third"}).Build(), "menu");
    ASSERT_EQ(cache.MenuSounds().size(), 2u);
    EXPECT_EQ(cache.MenuSounds().at(2 * 65536)->fileName, "\\Menu\\click.wav");
    EXPECT_EQ(cache.MenuSounds().at(2 * 65536 + 1)->fileName, "\\Menu\\hover.wav");
    // The file lies in "menu" while the entry says "\Menu\", so loading has to cope with both the
    // backslashes and the different case.
    Wav("menu/click.wav");
    KTSoundCacheEntry* click = cache.GetMenuSound(2 * 65536);
    ASSERT_TRUE(click && click->IsLoaded());
    EXPECT_EQ(cache.MenuStats().loads, 1u);
    // An unknown key gives null, so callers must check the result before using it.
    EXPECT_EQ(cache.GetMenuSound(7), nullptr);
}

TEST_F(SoundCacheTest, NamesLeavingTheSoundsFolderAreRefused)
{
    Wav("x.wav");
    cache.ReadFxBank(
        FxBankBuilder().Single(1, "..\\x.wav").Single(2, "/etc/x.wav").Single(3, "x.wav").Build(), "bank");
    // Both warnings are there before any look-up, so names are judged while the bank is read. Such
    // entries still exist but never load, and the library is called for the third sound alone.
    EXPECT_EQ(warnings.Count("KTSoundCache: Unable to load sample"), 2u);
    EXPECT_FALSE(cache.GetFxSound(true, 1, 0)->IsLoaded());
    EXPECT_FALSE(cache.GetFxSound(true, 2, 0)->IsLoaded());
    EXPECT_TRUE(cache.GetFxSound(true, 3, 0)->IsLoaded());
    EXPECT_EQ(library.CountCalls("LoadSample"), 1u);
}

TEST_F(SoundCacheTest, DrawsAndVariants)
{
    cache.ReadFxBank(FxBankBuilder()
                         .Group(1, 1, 2, {"a1234", "b1234"})
                         .Group(0, 2, 0, {"m1", "m2", "m3", "m4", "m5"})
                         .Build(),
                     "bank");
    Wav("a1234.wav");
    Wav("b1234.wav");
    QFSeedRandom(77);
    int silent = 0;
    for (int i = 0; i < 10000; ++i) silent += cache.GetFxSound(false, 1, 0) == nullptr;
    // Two variants and a silence weight of 2 make silence 2 chances in 4, so about 5000 of 10000
    // draws. The seed makes the run repeatable.
    EXPECT_NEAR(silent, 5000, 300);
    // The group has five members, yet 9 is still an accepted material type and gives null quietly;
    // 10 is the first to be warned about. Type 4 picks the fifth member, "m5".
    EXPECT_EQ(cache.GetFxSound(false, 2, 9), nullptr);
    EXPECT_FALSE(warnings.Saw("Incorrect material type"));
    EXPECT_EQ(cache.GetFxSound(false, 2, 10), nullptr);
    EXPECT_TRUE(warnings.Saw("Warning: Incorrect material type supplied (SFX id 2)"));
    EXPECT_EQ(cache.GetFxSound(false, 2, 4)->fileName, "m5");
    EXPECT_EQ(cache.GetFxSound(false, 99, 0), nullptr);
}

class TwoCharacters : public KTExclamationTable {
public:
    const std::vector<KTExclamationEntry>& GetEntries() override { return entries; }
    // One entry: an id, the resource 5000 that holds its names, and two lists of indexes into
    // those names. Name 1 stands in both lists.
    std::vector<KTExclamationEntry> entries{{0x00030007, 5000, {{0, 1}, {1}}}};
};

TEST_F(SoundCacheTest, SpeechGroups)
{
    // The WAVE names of the character's resource: bare names below "Exclamations\".
    testsupport::WriteFile(dir.Path() / "actors.res",
                           fixtures::ResFileBuilder().Wave(5000, {"hey.wav", "..\\..\\x.wav"}).Build());
    fixtures::MemorySurfaceHost host;
    QFResourceManager resources(host);
    ASSERT_TRUE(resources.AddResourceFile(dir / "actors.res"));
    Wav("Exclamations/hey.wav");
    TwoCharacters table;
    KTExclamationTable::Set(&table);
    cache.LoadExclamations();
    // The table is a local object, so the global pointer is cleared at once. The look-ups below
    // work without it, from what the cache has built.
    KTExclamationTable::Set(nullptr);
    EXPECT_EQ(cache.SpeechPool()[0]->fileName, "Exclamations\\hey.wav");
    // The refused name is warned about twice because both lists use it, and it takes two of the
    // three places in the pool.
    EXPECT_EQ(warnings.Count("KTSoundCache: Unable to load sample \"Exclamations\\..\\..\\x.wav\" !"), 2u);
    EXPECT_TRUE(cache.GetSpeechVariant(true, 0x00030000, 0)->IsLoaded());
    EXPECT_FALSE(cache.GetSpeechVariant(true, 0x00030001, 0)->IsLoaded());
    // The high half of the id 0x00030007 is kept and the low half becomes the list's place, giving
    // 0x00030000 and 0x00030001.
    ASSERT_EQ(cache.SpeechGroups().size(), 2u);
    ASSERT_TRUE(cache.SpeechGroups().count(0x00030000));
    ASSERT_TRUE(cache.SpeechGroups().count(0x00030001));
    EXPECT_EQ(cache.SpeechPool().size(), 3u);
    QFSeedRandom(3);
    int drawn = 0;
    // Variant -1 asks for a random draw. The bound leaves room for a single null in 100.
    for (int i = 0; i < 100; ++i) drawn += cache.GetSpeechVariant(false, 0x00030000, -1) != nullptr;
    EXPECT_GE(drawn, 99);
    // The first list has variants 0 and 1, so 2 is past its end: null and a warning, not a fatal
    // report.
    EXPECT_EQ(cache.GetSpeechVariant(false, 0x00030000, 2), nullptr);
    EXPECT_TRUE(warnings.Saw("Trying to get a speech variant that doesn't exists !"));
    // A speech group of another kind.
    cache.AllocateGroup(cache.SpeechGroups(), 2, 9, 0);
    EXPECT_THROW(cache.GetSpeechVariant(true, 9, 0), testsupport::FatalReport);
    EXPECT_TRUE(warnings.Saw("Speech groups MUST be random ones !"));
}

TEST_F(SoundCacheTest, AgeingAndStereo)
{
    Wav("shot1.wav");
    Wav("wide1.wav", 2);
    cache.ReadFxBank(FxBankBuilder().Single(1, "shot1").Single(2, "wide1").Single(3, "often").Build(),
                     "bank");
    KTSoundCacheEntry* shot = cache.GetFxSound(true, 1, 0);
    ASSERT_TRUE(shot->IsLoaded());
    // One channel of 2205 samples at two bytes each makes 4410 bytes.
    EXPECT_EQ(shot->size, 2205u * 2);
    EXPECT_EQ(shot->duration, 100u);
    EXPECT_EQ(cache.GetStats().effects.bytes, 4410u);
    // A sample survives 79 ticks without being asked for and is freed by the 80th. The entry
    // itself stays, so the pointer held here remains valid.
    for (int i = 0; i < 79; ++i) cache.Tick();
    EXPECT_TRUE(shot->IsLoaded());
    cache.Tick();
    EXPECT_FALSE(shot->IsLoaded());
    EXPECT_EQ(cache.GetStats().effects.bytes, 0u);
    EXPECT_EQ(shot->duration, 100u);  // known without a new load
    // With false as the first argument the same entry comes back, but nothing is loaded again.
    EXPECT_EQ(cache.GetFxSound(false, 1, 0), shot);
    EXPECT_FALSE(shot->IsLoaded());
    // Asked for every few frames: never freed, each ask a hit.
    ASSERT_TRUE(cache.GetFxSound(true, 1, 0)->IsLoaded());
    for (int i = 0; i < 1000; ++i) {
        if (i % 20 == 0) cache.GetFxSound(true, 1, 0);
        cache.Tick();
        ASSERT_TRUE(shot->IsLoaded()) << i;
    }
    // Asks fall at 0, 20 and so on up to 980, which makes 50 hits. The ask just before the loop
    // was the second load, after the very first one.
    EXPECT_EQ(cache.GetStats().effects.hits, 50u);
    EXPECT_EQ(cache.GetStats().effects.loads, 2u);
    // Stereo: refused with the warning, never loaded.
    KTSoundCacheEntry* wide = cache.GetFxSound(true, 2, 0);
    EXPECT_FALSE(wide->IsLoaded());
    EXPECT_TRUE(warnings.Saw("ERROR: Illegal stereo sample \"wide1.wav\" detected. Sample not loaded !"));
    // The refusal is remembered: later look-ups read nothing from disk and warn no more.
    const size_t loads = library.CountCalls("LoadSample");
    EXPECT_FALSE(cache.GetFxSound(true, 2, 0)->IsLoaded());
    EXPECT_FALSE(cache.GetFxSound(false, 2, 0)->IsLoaded());
    EXPECT_EQ(library.CountCalls("LoadSample"), loads);
    EXPECT_EQ(warnings.Count("Illegal stereo sample"), 1u);
    cache.FreeAllLoaded();
    EXPECT_FALSE(shot->IsLoaded());
    // The tone was freed twice, once by age and once by FreeAllLoaded. The third free belongs to
    // the stereo sample, which the library had opened before it was refused.
    EXPECT_EQ(library.CountCalls("FreeSample"), 3u);
}

TEST_F(SoundCacheTest, DataCheckAndLevelSamples)
{
    g_launchSettings.checkSoundData = true;
    Wav("snd_004.wav");
    // The repeated 4 collapses into one entry, leaving two. With the data check on, the missing
    // file for 12 is reported here and not at its first use.
    cache.LoadLevelSamples({4, 12, 4});
    EXPECT_EQ(cache.LevelSamples().size(), 2u);
    EXPECT_EQ(warnings.Count("KTSoundCache: Unable to load sample \"snd_012.wav\" !"), 1u);
    EXPECT_FALSE(cache.IsComplete());
    EXPECT_FALSE(cache.GetLevelEntry(4).IsLoaded());  // checked, then freed
    KTSoundCacheEntry* looped = cache.GetLevelSample(true, 4, true);
    ASSERT_TRUE(looped->IsLoaded());
    // The whole call is compared, path and mode number included, so a change to how looped samples
    // are opened shows up here.
    EXPECT_EQ(
        library.Calls().back(),
        "LoadSample(-1, " + platform::NativePath(g_launchSettings.soundsFolder + "/snd_004.wav") + ", 8242)");
    // A level sample that was not listed is fatal, unlike an unknown effect id, which gives null.
    EXPECT_THROW(cache.GetLevelEntry(5), testsupport::FatalReport);
    cache.ReleaseLevel(false);
    EXPECT_TRUE(cache.LevelSamples().empty());
    // The looped sample above counted as a load, so a zero here means the release resets the
    // level's figures too.
    EXPECT_EQ(cache.GetStats().level.loads, 0u);
}

}  // namespace

namespace {

TEST_F(SoundCacheTest, TheDemoTreesBanksLoad)
{
    std::string error;
    ASSERT_TRUE(fixtures::WriteDemoSoundFiles(dir.Path().string(), error)) << error;
    // The demo files go below "Data", so the folder set by the fixture has to be replaced before
    // the banks are read.
    g_launchSettings.soundsFolder = (dir.Path() / "Data/Sounds").string();
    cache.LoadFxBank();
    cache.LoadMenuBank();
    EXPECT_TRUE(cache.GetFxSound(true, 1, 0)->IsLoaded());
    EXPECT_TRUE(cache.GetFxSound(true, 2, -1) == nullptr || cache.GetFxSound(true, 2, -1)->IsLoaded());
    // The keys are formed as before: bank 42, sound 1 is 42 * 65536 + 1 = 2752513. Each of these
    // banks must have at least two sounds with files that load.
    for (uint32_t bank : {2u, 11u, 20u, 42u})
        for (uint32_t sound : {0u, 1u}) EXPECT_TRUE(cache.GetMenuSound(bank * 65536 + sound)->IsLoaded());
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Data/Sounds/Exclamations/hey.wav"));
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Data/Sounds/Exclamations/stop.wav"));
    // One name that cannot be loaded would leave a warning, so an empty list covers everything
    // read or loaded above.
    EXPECT_TRUE(warnings.Texts().empty());
}

// The reports name the bank's path.
TEST_F(SoundCacheTest, MissingBanksAreFatal)
{
    // The fixture writes no banks, so both reads fail on opening the file.
    EXPECT_THROW(cache.LoadFxBank(), testsupport::FatalReport);
    EXPECT_TRUE(
        warnings.Saw("Unable to open FX bank \"" + g_launchSettings.soundsFolder + "\\drybarrel.fxg\""));
    EXPECT_THROW(cache.LoadMenuBank(), testsupport::FatalReport);
    EXPECT_TRUE(warnings.Saw("Unable to open menu sound bank ! \"" + g_launchSettings.soundsFolder +
                             "\\menu\\menu.fxg\""));
    // Now the file opens but its content is wrong, and the report must change from "Unable to
    // open" to "Invalid" while still giving the full path.
    testsupport::WriteFile(dir.Path() / "Sounds/drybarrel.fxg", fixtures::FxBankWrongMagic());
    EXPECT_THROW(cache.LoadFxBank(), testsupport::FatalReport);
    EXPECT_TRUE(
        warnings.Saw("Invalid FX ID bank file \"" + g_launchSettings.soundsFolder + "\\drybarrel.fxg\""));
}

}  // namespace

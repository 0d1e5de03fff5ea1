// The console's commands on a world of their own: the switches and what they print, the lock
// of the public and developer words, the text requests, the frame-rate overlay, the recolouring
// of CHROMA and the fatal error of ASSERTFALSE.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "QFLibNG/QFErrorReporter.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTToolbox.h"
#include "game/console/KTConsoleCheats.h"
#include "game/console/KTConsoleMissionCommands.h"
#include "game/elements/KTArtificialIntelligence.h"
#include "game/world/KTEngine.h"
#include "support/SilentPages.h"

namespace {

using consoletest::ConsoleTest;

// A console over a bare world; the program-wide switches are put back afterwards.
class CommandsTest : public ConsoleTest {
protected:
    // The base class has already built the console, and world is built before this body runs, so
    // the pointer handed over refers to a finished engine.
    CommandsTest() { console->SetWorld(&world); }
    // These switches are statics and globals that outlive a test. The switch table expects each
    // flag to read 0 at the start, so one left on here, even by a test that failed halfway, would
    // break a later test.
    ~CommandsTest() override
    {
        KTArtificialIntelligence::invisiblePCs = 0;
        KTArtificialIntelligence::showRemarkTexts = 0;
        KTArtificialIntelligenceBase::enemiesFrozen = 0;
        g_launchSettings.bloodOn = false;
        KTMessenger::DeleteInstance();
    }
    KTEngine world{nullptr, 800, 600};
};

// Each row enters its word twice. The first entry must move the flag off 0 and print the lines of
// the on state, the second must restore the flag and print those of the off state.
TEST_F(CommandsTest, EachSwitchFlipsItsFlagAndPrintsTheLinesOfItsNewState)
{
    // The words in the table belong to the developer list, which does nothing while the console is
    // locked.
    Unlock();
    KTEngine& w = world;
    const struct {
        const char* line;
        // A callable rather than a stored value, because the flag is read three times per row and
        // must show the state at that moment. Widening to int lets differently typed switches
        // share one table.
        std::function<int()> flag;
        // The prefix given to overlay.Of to pick out the recorded calls. Its trailing space is
        // part of the text, and a line sent through the other printer would be missed by the
        // comparison.
        const char* kind;  // the printer
        // The full output expected after switching on and after switching off. Whole vectors are
        // compared, so an extra, missing or reordered line fails the row.
        std::vector<std::string> set, clear;
    } rows[] = {
        {"AI",
         [&] { return int(w.aiDisplay); },
         "markup ",
         {"Drag box around NPC to display AI log"},
         {"AI log display off"}},
        {"BABYLON",
         [] { return int(KTArtificialIntelligence::showRemarkTexts); },
         "markup ",
         {"Patati Patata Bla Bla Laber Rhabarber Patatitata..."},
         {"Shht !"}},
        {"BIG BROTHER",
         [&] { return int(w.actorInfoDisplay); },
         "markup ",
         {"Actor infos displayed !"},
         {"Actors infos hidden !"}},
        {"COMPANIES",
         [&] { return int(w.companyDisplay); },
         "markup ",
         {"Company number displayed"},
         {"Company number hidden"}},
        {"QUORVAL",
         [&] { return int(w.obstacle3DDisplay); },
         "markup ",
         {"3D-obstacles displayed."},
         {"3D-obstacles hidden."}},
        {"ELEVATION",
         [&] { return int(w.elevationDisplay); },
         "markup ",
         {"Elevation display enabled."},
         {"Elevation display disabled."}},
        {"TRANNIK",
         [&] { return int(w.pathGraphDisplay); },
         "markup ",
         {"The seven bridges of Koenigsberg."},
         {"Graph hidden."}},
        {"FREEZE",
         [] { return int(KTArtificialIntelligenceBase::enemiesFrozen); },
         "markup ",
         {"Enemies frozen."},
         {"Enemies defrosted."}},
        {"FERNOCK",
         [&] { return KTArtificialIntelligence::invisiblePCs * 10 + w.invisibility; },
         "markup ",
         {"Invisibility On."},
         {"Invisibility Off."}},
        {"HIGHLANDER",
         [&] { return int(w.pcInvulnerable); },
         "print ",
         {"PCs invulnerable"},
         {"PCs vulnerable"}},
        {"HIGHLANDER2",
         [&] { return int(w.npcInvulnerable); },
         "print ",
         {"NPCs invulnerable"},
         {"NPCs vulnerable"}},
        {"MOTION",
         [&] { return int(w.motionDisplay); },
         "markup ",
         {"Motion obstacles displayed."},
         {"Motion obstacles hidden."}},
        {"PROJECTION",
         [&] { return int(w.projectionDisplay); },
         "markup ",
         {"Projection areas displayed."},
         {"Projection areas hidden."}},
        {"RAILROAD",
         [&] { return int(w.railroadDisplay); },
         "markup ",
         {"Railroads displayed."},
         {"Railroads hidden."}},
        {"LIGHT",
         [&] { return int(w.railroadDisplay); },
         "markup ",
         {"Light zones on.\n"},
         {"Light zones off.\n"}},
        {"SHADOW",
         [&] { return int(w.scrollTuning); },
         "markup ",
         {"Free shadow polygon enabled"},
         {"Free shadow polygon disabled"}},
        {"SPHERE", [&] { return int(w.shadowSphereDisplay); }, "markup ", {"Sphere on."}, {"Sphere off."}},
        {"SEEKANDDESTROY",
         [&] { return int(w.View().SeekPointsSwitch()); },
         "markup ",
         {"Seek points displayed"},
         {"Seek points hidden"}},
        {"PCSIGHT", [&] { return int(w.pcSight); }, "markup ", {"PCs can't see.\n"}, {"PCs can see.\n"}},
        {"CESTLAZONE",
         [&] { return int(w.scriptZoneDisplay); },
         "markup ",
         {"Script zone display enabled."},
         {"Script zone display disabled."}},
        {"MATRIX",
         [&] { return int(w.infiniteReserve); },
         "print ",
         {"You feel the matrix"},
         {"The matrix vanishes"}},
        {"BLOOD", [] { return int(g_launchSettings.bloodOn); }, "print ", {"Blood !"}, {"No blood !"}},
        {"NOISE",
         [&] { return int(w.noiseDisplay); },
         "markup ",
         {"Noise display enabled.", "  White circles: Noises",
          "  Black circles: Deafness because of covering noises, explosions etc...",
          "  A NPC can hear a nois when he resp. his black circle is entirely within a white circle."},
         {"Noise display disabled."}},
        {"DIES IRAE",
         [&] { return int(w.divineIntervention); },
         "markup ",
         {"Dies irae, dies illa!", "Solvet saeclum in favilla,", "Teste David cum Sibylla.",
          "Quaaaantus tremor est futuuuhurus", "Quaaaando iudex est ventuuuhurus",
          "Cuncta stricte discussurus!"},
         {"Dona eis requiem..."}},
    };
    // The rows run on one world, so each must leave its flag as it found it. RAILROAD and LIGHT
    // read the same railroadDisplay, and LIGHT can start from 0 only because RAILROAD's second
    // entry cleared it.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const int off = row.flag();
        EXPECT_EQ(off, 0);
        // The recorder accumulates across lines, so it is emptied before each entry to keep the
        // two states' output apart.
        overlay.calls.clear();
        Enter(row.line);
        // Only a change is asked for here, not a particular value. FERNOCK's combined reading is 1
        // * 10 + 1 = 11 when both of its flags are on, but 10 or 1 would pass as well.
        EXPECT_NE(row.flag(), off);
        EXPECT_EQ(overlay.Of(row.kind), row.set);
        overlay.calls.clear();
        Enter(row.line);
        EXPECT_EQ(row.flag(), off);
        EXPECT_EQ(overlay.Of(row.kind), row.clear);
    }
    // The humans' sight reads the world's copy of the invisibility.
    Enter("FERNOCK");
    // Checked one by one, because the combined reading in the loop cannot tell whether both flags
    // were set or just one.
    EXPECT_EQ(KTArtificialIntelligence::invisiblePCs, 1);
    EXPECT_EQ(world.invisibility, 1);
}

// Both words flip one field, so RAILROAD after LIGHT turns 1 back into 0 and prints its own
// "hidden" line. The text follows the new state of the field, not how often that word was entered.
TEST_F(CommandsTest, LightThenRailroadSwitchesTheSharedDisplayOff)
{
    Unlock();
    Enter("LIGHT");
    EXPECT_EQ(world.railroadDisplay, 1);
    Enter("RAILROAD");
    EXPECT_EQ(world.railroadDisplay, 0);
    EXPECT_EQ(overlay.Of("markup "), (std::vector<std::string>{"Light zones on.\n", "Railroads hidden."}));
}

TEST_F(CommandsTest, BigBrotherNeedsItsSecondWordAndWorldSwitchesNeedAWorld)
{
    Unlock();
    // The command's name is two words. The first alone must neither flip the display nor print
    // anything.
    Enter("BIG");
    EXPECT_EQ(world.actorInfoDisplay, 0);
    EXPECT_TRUE(overlay.Of("markup ").empty());
    // With a null world, a command that works on the world has to drop out silently instead of
    // reaching through the pointer.
    console->SetWorld(nullptr);
    Enter("SPHERE");
    EXPECT_TRUE(overlay.Of("markup ").empty());
    // A program-wide switch needs none.
    Enter("BLOOD");
    EXPECT_TRUE(g_launchSettings.bloodOn);
}

// The five public words work while the console is locked, and only then: unlocked, the words
// are the developer ones.
TEST_F(CommandsTest, PublicWordsWorkWhileLockedAndStopOnceUnlocked)
{
    // The sizes of both word lists are fixed here, so adding or removing a command means changing
    // these numbers too.
    EXPECT_EQ(console->PublicCommands().Count(), 5u);
    EXPECT_EQ(console->DeveloperCommands().Count(), 60u);
    Enter("IMMUNITY");
    EXPECT_EQ(world.pcInvulnerable, 1);
    Enter("GHOST");
    EXPECT_EQ(world.invisibility, 1);
    Enter("BINGO");
    EXPECT_EQ(world.ammunition, 1);
    Enter("DISPLAY");
    // Three lines for four words: GHOST answers through the markup printer and is checked
    // separately below.
    EXPECT_EQ(overlay.Of("print "),
              (std::vector<std::string>{"PCs invulnerable", "Ammunition !", " Be aware!"}));
    EXPECT_EQ(overlay.Of("markup "), std::vector<std::string>{"Invisibility On."});
    // Their developer words do nothing while locked.
    Enter("HIGHLANDER");
    // HIGHLANDER flips this same flag, so had it run, the 1 set by IMMUNITY would now be 0.
    EXPECT_EQ(world.pcInvulnerable, 1);
    // Enter returns whether the console stays open after the line, so false means that the word
    // closed it.
    EXPECT_FALSE(Enter("WINNER"));  // closes: the mission is won
    EXPECT_TRUE(world.Won());

    // The empty lists expected below require the lines recorded above to be gone. This body does
    // not clear them itself, so it relies on Unlock for that.
    Unlock();
    for (const char* word : {"IMMUNITY", "GHOST", "BINGO", "DISPLAY", "WINNER"}) Enter(word);
    EXPECT_TRUE(overlay.Of("print ").empty());
    EXPECT_TRUE(overlay.Of("markup ").empty());
    // These words toggle, so a single one getting through would have turned its 1 into 0.
    EXPECT_EQ(world.pcInvulnerable, 1);
    EXPECT_EQ(world.invisibility, 1);
    EXPECT_EQ(world.ammunition, 1);
}

TEST_F(CommandsTest, LevelTextInvertsTheRequestOfItsOptionOrPrintsItsUsage)
{
    Unlock();
    // Without an option the command lists the choices. An unknown option, tried at the end, prints
    // nothing at all.
    Enter("LEVEL TEXT");
    EXPECT_EQ(overlay.Of("print "),
              (std::vector<std::string>{
                  "Displayes all texts of the current level. Possible options are:", " DG for dialogues",
                  " DB for debriefings", " PT for popup texts", " SB for short berinfings"}));
    const struct {
        const char* option;
        // A pointer to member lets one loop check four different fields of the world, read as
        // world.*row.request.
        bool KTEngine::*request;
        const char* line;
    } rows[] = {
        {"DG", &KTEngine::showDialoguesRequest, "Displaying all dialogues..."},
        {"DB", &KTEngine::showDebriefingsRequest, "Displaying all debriefings..."},
        {"PT", &KTEngine::showPopupTextsRequest, "Displaying all popup texts..."},
        {"SB", &KTEngine::showShortBriefingsRequest, "Displaying all short briefings..."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option);
        overlay.calls.clear();
        // Typed in lower case, while the usage request above was in capitals: the console accepts
        // both.
        Enter(std::string("level text ") + row.option);
        // The command inverts the request instead of setting it, so the same line entered twice
        // gives true and then false.
        EXPECT_TRUE(world.*row.request);
        Enter(std::string("level text ") + row.option);
        EXPECT_FALSE(world.*row.request);
        // Whatever the new state.
        EXPECT_EQ(overlay.Of("print "), (std::vector<std::string>{row.line, row.line}));
    }
    overlay.calls.clear();
    Enter("level text xx");
    EXPECT_TRUE(overlay.Of("print ").empty());
}

TEST_F(CommandsTest, TheSystemCommandsAnswer)
{
    Unlock();
    // An empty list means that the command must stay silent. CHROMA appears twice: with two of its
    // five numbers it prints its usage, and with all five it gets as far as looking for a sprite.
    const struct {
        const char* line;
        std::vector<std::string> printed;
    } rows[] = {
        {"REPORT", {"Reporting...\n"}},
        {"UBIQUITY", {"Cheat deleted. Try the new cheat AWARE!"}},
        {"FORGET", {"Checking Memory result is 1"}},
        {"DUVRENNE", {"Valid"}},
        {"DUVRENNE A B", {"Valid", "Calling the memory police..."}},
        {"EZB",
         {"Money !", "Try also the following :", "CASH CENT", "CASH THOUSAND", "CASH TENTHOUSAND",
          "CASH HUNDREDTHOUSAND"}},
        {"EZB THOUSAND", {"Money !"}},
        {"VELMORINE", {}},
        {"ROTER ALARM", {}},
        {"I AM THE WINNER", {}},
        {"CAMPAIGN X", {}},
        {"ALARM", {}},
        {"CHROMA 1 2", {"USAGE: CHROMA <start hue> <end hue> <rotation> <saturation> <value>"}},
        // Nobody is selected: nothing to recolour.
        {"CHROMA 0 360 20 100 100", {"Current sprite is not dico based"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        overlay.calls.clear();
        Enter(row.line);
        EXPECT_EQ(overlay.Of("print "), row.printed);
        EXPECT_TRUE(overlay.Of("markup ").empty());
    }
    // Lines such as I AM THE WINNER resemble the mission commands, yet none of the rows may decide
    // the mission.
    EXPECT_FALSE(world.Won() || world.Lost());
}

TEST_F(CommandsTest, FpsShowsTheOverlayAtTheMessengersNextReset)
{
    Unlock();
    KTMessenger* bus = KTMessenger::GetInstance();
    Enter("FPS");
    EXPECT_EQ(overlay.Of("print "), std::vector<std::string>{"FPS displayed."});
    // The command prints its answer at once but only files a request. The visible flag changes
    // when the messenger is reset, so the check before Reset matters as much as the one after it.
    EXPECT_FALSE(bus->debugOverlay);
    bus->Reset();
    EXPECT_TRUE(bus->debugOverlay);
}

TEST_F(CommandsTest, WinAndLooseEndTheMissionAndCloseTheConsole)
{
    // Declared first so that the pages stay installed until the test ends, which covers the Update
    // that carries out the win.
    testsupport::InstalledPages pages;  // the newspaper of the won mission
    Unlock();
    EXPECT_FALSE(Enter("WIN"));
    EXPECT_EQ(overlay.Of("print "), std::vector<std::string>{"Mission won !"});
    EXPECT_TRUE(world.Won());
    EXPECT_EQ(world.EndCodeRequested(), 1);
    // Hiding the overlay must be the last thing recorded, after the message, or the line would be
    // printed to a console already gone.
    EXPECT_EQ(overlay.calls.back(), "hide");
    // The next line keeps it open: the request was taken.
    EXPECT_TRUE(Enter("REPORT"));
    // The next step carries the win out; the ended mission closes the console after any line.
    EXPECT_EQ(world.Update(), EndCode::Accomplished);
    EXPECT_FALSE(Enter("REPORT"));

    // A second world is needed because the first has already ended, which would close the console
    // whatever LOOSE did.
    KTEngine lost(nullptr, 800, 600);
    console->SetWorld(&lost);
    EXPECT_FALSE(Enter("LOOSE"));
    EXPECT_TRUE(lost.Lost());
    EXPECT_EQ(lost.Update(), EndCode::FailedToTitle);
}

// CHROMA's recolouring of 5-6-5 entries.
TEST(ConsoleChroma, TurnsTheHuesInItsRangeAndLimitsTheChannels)
{
    // Unpacks an entry into red (top 5 bits), green (6 bits) and blue (5 bits), each scaled to
    // below 1, and returns its hue in degrees. Full red, 31, becomes 31 / 32.
    const auto hueOf = [](uint16_t entry) {
        float h = 0, s = 0, v = 0;
        RgbToHsv(float(entry >> 11) / 32.0f, float((entry >> 5) & 63) / 64.0f, float(entry & 31) / 32.0f, h,
                 s, v);
        return h;
    };
    // Red with a little blue: hue 350.
    const uint16_t rose = uint16_t(31 << 11 | 5);
    ASSERT_NEAR(hueOf(rose), 350.0f, 1.0f);
    KTChromaShift turn;
    // Only hues from 340 to 360 are turned. Saturation and value keep their defaults, which leave
    // both unchanged.
    turn.startHue = 340, turn.endHue = 360, turn.rotation = 20;
    std::vector<uint16_t> entries = {rose, 0x07C0, 0x001F, 0x1234};
    // The key, a blue (hue 240) and the transparent colour stay.
    EXPECT_EQ(KTConsoleCheats::Recolour(entries, 0x1234, 0x07C0, false, turn), 1u);
    EXPECT_NEAR(hueOf(entries[0]), 10.0f, 1.0f);  // 350 + 20 wraps past 360
    // Turning the hue must not dim the colour: red stays the strongest channel at its full 31.
    EXPECT_EQ(entries[0] >> 11, 31);
    EXPECT_EQ((std::vector<uint16_t>(entries.begin() + 1, entries.end())),
              (std::vector<uint16_t>{0x07C0, 0x001F, 0x1234}));

    // A value of 200 makes bright colours the brightest, not wrapped dark ones.
    KTChromaShift brighter;
    // For 0x8410 the channels are 16, 32 and 16, each one half, so doubling reaches the limit
    // exactly. For 0xFFFF doubling overshoots and has to be cut off.
    brighter.endHue = 360, brighter.value = 2.0f;
    std::vector<uint16_t> bright = {0xFFFF, 0x8410};
    // Both entries count as recoloured, although 0xFFFF ends with the value it started with.
    EXPECT_EQ(KTConsoleCheats::Recolour(bright, 31, 0x07C0, false, brighter), 2u);
    EXPECT_EQ(bright, (std::vector<uint16_t>{0xFFFF, 0xFFFF}));

    // A turn backwards lands inside the circle too.
    KTChromaShift back = turn;
    back.startHue = 0, back.endHue = 360, back.rotation = -20;
    std::vector<uint16_t> red = {uint16_t(31 << 11)};
    KTConsoleCheats::Recolour(red, 31, 0x07C0, false, back);
    // The tolerance is wider because one step of the 5-bit blue moves the hue by about 60 / 31,
    // nearly 2 degrees. Hue 0 minus 20 must come out near 340, not as a negative angle.
    EXPECT_NEAR(hueOf(red[0]), 340.0f, 2.0f);
}

TEST_F(CommandsTest, AssertFalseReportsAFatalErrorAfterItsMessage)
{
    Unlock();
    // The statement runs in a child process. The exit with 0 is reached only if the command
    // returns, and then the code differs from 255 and the check fails.
    EXPECT_EXIT(
        {
            Enter("ASSERTFALSE");
            std::exit(0);
        },
        ::testing::ExitedWithCode(255), "asked for a fatal error");
    // Run again in this process, because whatever the child recorded in its overlay is lost with
    // it. That is why exactly one printed line is expected below.
    testsupport::ExpectFatal([&] { Enter("ASSERTFALSE"); }, "%s");
    EXPECT_EQ(overlay.Of("print "), std::vector<std::string>{"assert( false );"});
}

}  // namespace

// The developer console's line editing, history, closing, matching, lock and completion, read
// through a recording overlay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "game/app/KTCodes.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTKeyConfig.h"
#include "game/console/KTCheatConsoleServices.h"
#include "game/world/KTEngine.h"

namespace {

using consoletest::ConsoleTest;
using C = KTCheatConsole;

// Plain characters are their own key codes; editing keys such as C::kLeft are added by joining
// vectors with the operator below.
std::vector<uint16_t> Keys(const std::string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}

std::vector<uint16_t> operator+(std::vector<uint16_t> a, const std::vector<uint16_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What the recording handlers below saw: the handler's name, then the typed words.
std::vector<std::string> g_ran;

// Two words passed to South become "south 2|GO|SOUTH". The bar before each word keeps empty words
// visible, as in "run 3|RUN||X". The handlers are plain functions without state of their own, so
// the result goes through g_ran, which a test clears first.
void Note(const char* name, const std::vector<std::string>& words, uint32_t count)
{
    std::string call = std::string(name) + " " + std::to_string(count);
    for (const std::string& word : words) call += "|" + word;
    g_ran.push_back(call);
}
void North(KTCheatConsole&, uint32_t n, const std::vector<std::string>& w) { Note("north", w, n); }
void South(KTCheatConsole&, uint32_t n, const std::vector<std::string>& w) { Note("south", w, n); }
void Runs(KTCheatConsole&, uint32_t n, const std::vector<std::string>& w) { Note("run", w, n); }
void Leave(KTCheatConsole& console, uint32_t, const std::vector<std::string>&) { console.RequestLeave(); }
void EndMission(KTCheatConsole& console, uint32_t, const std::vector<std::string>&)
{
    // Needs a console that was given a world with SetWorld, since the pointer is used unchecked.
    console.World()->DeclareMissionWon(0);
}

TEST_F(ConsoleTest, KeyScriptsEditTheLineAndRedrawIt)
{
    // redraws counts the "input" calls: a handled key redraws once even if the line stays the
    // same, an ignored one not at all. So 132 typed characters give 132 redraws for a line of 131,
    // while the seven ignored codes after "a" leave the count at 1.
    const struct {
        const char* name;
        std::vector<uint16_t> keys;
        std::string line;
        uint16_t cursor;
        size_t redraws;
    } scripts[] = {
        {"backspace at the start", {C::kBackspace}, "", 0, 1},
        {"typed characters are upper-cased", Keys("ab1-"), "AB1-", 4, 4},
        {"a character goes in at the cursor", Keys("ac") + std::vector<uint16_t>{C::kLeft} + Keys("b"), "ABC",
         2, 4},
        {"backspace removes before the cursor", Keys("abc") + std::vector<uint16_t>{C::kLeft, C::kBackspace},
         "AC", 1, 5},
        {"delete removes at the cursor", Keys("abc") + std::vector<uint16_t>{C::kLeft, C::kLeft, C::kDelete},
         "AC", 1, 6},
        {"delete at the end", Keys("ab") + std::vector<uint16_t>{C::kDelete}, "AB", 2, 3},
        {"left and right stop at the ends",
         std::vector<uint16_t>{C::kLeft} + Keys("a") + std::vector<uint16_t>{C::kRight, C::kRight}, "A", 1,
         4},
        {"the 132nd character is dropped", std::vector<uint16_t>(132, 'x'), std::string(131, 'X'), 131, 132},
        {"control codes and 129 to 255 are ignored unseen",
         Keys("a") + std::vector<uint16_t>{0, 1, 27, 31, 129, 200, 255}, "A", 1, 1},
        {"insert and higher codes only redraw", Keys("a") + std::vector<uint16_t>{264, 262, 300}, "A", 1, 4},
        {"up on a fresh console recalls the empty slot 9", {C::kUp}, "", 0, 1},
    };
    for (const auto& s : scripts) {
        SCOPED_TRACE(s.name);
        // A new console for each row, since line, cursor and history would otherwise carry over
        // into the next script.
        console = std::make_unique<KTCheatConsole>();
        overlay.calls.clear();
        for (uint16_t key : s.keys) EXPECT_TRUE(console->OnKey(key));
        EXPECT_EQ(console->Line(), s.line);
        EXPECT_EQ(console->Cursor(), s.cursor);
        const std::vector<std::string> inputs = overlay.Of("input ");
        // Must stop the test on a mismatch, because back() below is undefined on an empty list.
        ASSERT_EQ(inputs.size(), s.redraws);
        EXPECT_EQ(inputs.back(), std::to_string(s.cursor) + "|" + s.line);
        EXPECT_EQ(overlay.Of("print ").size() + overlay.Of("markup ").size(), 0u);
    }
}

TEST_F(ConsoleTest, RecallingMovesTheHistoryIndex)
{
    // A fills slot 0 and B slot 1, which leaves the index at 2, the slot the next line will take.
    // Up steps back first and then recalls, so it goes to 1 for B and to 0 for A.
    Enter("a");
    Enter("b");
    EXPECT_EQ(console->HistoryIndex(), 2);
    console->OnKey(C::kUp);
    EXPECT_EQ(console->Line(), "B");
    console->OnKey(C::kUp);
    EXPECT_EQ(console->Line(), "A");
    EXPECT_EQ(console->Cursor(), 1);
    EXPECT_EQ(overlay.Of("input ").back(), "1|A");
    // Entered again it fills slot 0, and the next line overwrites B in slot 1.
    console->OnKey(C::kReturn);
    Enter("c");
    EXPECT_EQ(console->History(0), "A");
    EXPECT_EQ(console->History(1), "C");
    EXPECT_EQ(console->HistoryIndex(), 2);
    // Down steps on from 2 to slot 3, which is still empty, and so recalls an empty line.
    console->OnKey(C::kDown);
    EXPECT_EQ(console->Line(), "");
    EXPECT_EQ(console->HistoryIndex(), 3);
}

TEST_F(ConsoleTest, TheEleventhLineOverwritesSlotZero)
{
    // Ten slots hold L0 to L9; L10 wraps round to slot 0 and leaves the index at 1. Going up then
    // recalls slot 0 and, wrapping backwards, slot 9.
    for (int i = 0; i <= 10; ++i) Enter("L" + std::to_string(i));
    EXPECT_EQ(console->History(0), "L10");
    EXPECT_EQ(console->History(1), "L1");
    EXPECT_EQ(console->HistoryIndex(), 1);
    console->OnKey(C::kUp);
    EXPECT_EQ(console->Line(), "L10");
    console->OnKey(C::kUp);
    EXPECT_EQ(console->Line(), "L9");
}

TEST_F(ConsoleTest, ReturnOnAnEmptyLineClosesAndHidesTheOverlay)
{
    EXPECT_FALSE(console->OnKey(C::kReturn));
    // Comparing the whole list also shows that closing does not redraw the input line.
    EXPECT_EQ(overlay.calls, std::vector<std::string>{"hide"});
    // A line that runs nothing keeps it open, emptied.
    EXPECT_TRUE(Enter("nothing here"));
    EXPECT_EQ(console->Line(), "");
    EXPECT_EQ(overlay.calls.back(), "input 0|");
}

TEST_F(ConsoleTest, ACommandThatEndsTheMissionOrAsksToLeaveClosesTheConsole)
{
    KTEngine world(nullptr, 800, 600);
    console->SetWorld(&world);
    console->AddCommand("LEAVE", Leave, "");
    console->AddCommand("END", EndMission, "");
    // Commands added with AddCommand run only once the console is unlocked, so LEAVE and END would
    // do nothing before this.
    Unlock();
    EXPECT_FALSE(Enter("leave"));
    EXPECT_EQ(overlay.calls.back(), "hide");
    // The request is cleared with the close.
    EXPECT_TRUE(Enter("unknown"));
    // Leaving closed the console without ending the mission; only END below does that.
    EXPECT_FALSE(world.EndNow());
    EXPECT_FALSE(Enter("end"));
    EXPECT_TRUE(world.EndNow());
    EXPECT_EQ(overlay.calls.back(), "hide");
}

TEST_F(ConsoleTest, SplittingKeepsEveryBlankAsAWordBoundary)
{
    // A line with n blanks gives n + 1 words, so two blanks in a row leave an empty word between
    // them, and an empty line still gives one empty word.
    EXPECT_EQ(C::SplitWords("status pc"), (std::vector<std::string>{"STATUS", "PC"}));
    EXPECT_EQ(C::SplitWords("call  7"), (std::vector<std::string>{"CALL", "", "7"}));
    EXPECT_EQ(C::SplitWords(" x "), (std::vector<std::string>{"", "X", ""}));
    EXPECT_EQ(C::SplitWords(""), (std::vector<std::string>{""}));
}

TEST_F(ConsoleTest, ALineRunsTheFirstCommandItsWordsMatch)
{
    console->AddCommand("go north", North, "");
    console->AddCommand("GO SOUTH", South, "");
    console->AddCommand("RUN", Runs, "");
    Unlock();
    // Typed words are compared with the command's words as far as both go. So "go" already matches
    // "go north", the first one added; "go south" passes over it at the second word; and words
    // beyond the command's own are handed to the handler. A leading blank makes the first word
    // empty, so " run" matches nothing.
    const struct {
        const char* line;
        std::vector<std::string> ran;
    } rows[] = {
        {"go", {"north 1|GO"}},
        {"go south", {"south 2|GO|SOUTH"}},
        {"Go South fast", {"south 3|GO|SOUTH|FAST"}},
        {"run  x", {"run 3|RUN||X"}},
        {"walk", {}},
        {" run", {}},
        {"go west", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        g_ran.clear();
        overlay.calls.clear();
        EXPECT_TRUE(Enter(row.line));
        EXPECT_EQ(g_ran, row.ran);
        EXPECT_EQ(console->Line(), "");
        EXPECT_EQ(console->Cursor(), 0);
        // Neither a match nor a miss writes an output line of its own: an unknown command is
        // dropped silently.
        EXPECT_TRUE(overlay.Of("print ").empty());
        EXPECT_TRUE(overlay.Of("markup ").empty());
    }
}

TEST_F(ConsoleTest, StatusAloneRunsTheSharedHandlerWhichPrintsNothing)
{
    Unlock();
    // Unlock has emptied the recorded calls, so the two checks below see these two lines alone. A
    // second word that no STATUS command has brings up no error text either.
    Enter("STATUS");
    Enter("STATUS NOTHING");
    EXPECT_TRUE(overlay.Of("markup ").empty());
    EXPECT_TRUE(overlay.Of("print ").empty());
}

TEST_F(ConsoleTest, WithoutTheSettingNoWordUnlocks)
{
    for (const char* word : {"OPENSESAME", "HELP", ""}) {
        Enter(word);
        Enter("help");
        EXPECT_TRUE(console->IsLocked());
    }
    // HELP is no public command.
    EXPECT_TRUE(overlay.Of("markup ").empty());
    settings.SetDigest("");
    Enter("x");
    EXPECT_TRUE(console->IsLocked());
    // Compares addresses: it is the public list itself that is in use, not one with equal
    // contents.
    EXPECT_EQ(&console->GetCommandList(), &console->PublicCommands());
}

TEST_F(ConsoleTest, TheUnlockWordOfTheSettingUnlocksAndIsForgotten)
{
    KTKeyConfig keys;
    KTGameInputTranslator::SetCurrentKeyConfig(&keys);
    KTGameInputTranslator translator;
    // The console was built with the fixture, before this was written, so the setting is not read
    // at construction. The digest is of the upper-case word and still matches the lower-case
    // typing below, because the console upper-cases its line.
    settings.SetDigest(consoletest::DigestOf(consoletest::kTestWord));
    Enter("first");
    Enter("opensesame");
    EXPECT_FALSE(console->IsLocked());
    EXPECT_EQ(console->History(0), "FIRST");
    // The word used up slot 1, as the index of 2 shows, but the slot is left empty. Going up from
    // 2 therefore recalls an empty line further down and not the word.
    EXPECT_EQ(console->History(1), "");
    EXPECT_EQ(console->HistoryIndex(), 2);
    EXPECT_EQ(&console->GetCommandList(), &console->DeveloperCommands());
    // Scroll Lock, Home, keypad Enter and End.
    EXPECT_EQ(translator.Slot(KeySlot::SlowFrames), 70);
    EXPECT_EQ(translator.Slot(KeySlot::DeveloperKey), 199);
    EXPECT_EQ(translator.Slot(KeySlot::Recording), 156);
    EXPECT_EQ(translator.Slot(KeySlot::DebugOverlay), 207);
    // Shown only while typed: never printed as an output line.
    EXPECT_EQ(overlay.Of("print "), std::vector<std::string>{"Praised be His Name."});
    EXPECT_TRUE(overlay.Of("markup ").empty());
    console->OnKey(C::kUp);
    EXPECT_EQ(console->Line(), "");
    // keys is local to this test, so the translator's pointer to it must be cleared before it goes
    // out of scope. The checks above are all EXPECTs, so a failure does not skip this.
    KTGameInputTranslator::SetCurrentKeyConfig(nullptr);
}

TEST_F(ConsoleTest, TheLineThatUnlocksStillRunsAmongThePublicCommands)
{
    // The same two names stand in both lists with different handlers, so g_ran shows which list a
    // line was looked up in. GO runs North while locked and South afterwards; the unlocking line
    // itself still gets North.
    console->AddPublicCommand("GO", North, "");
    console->AddPublicCommand(consoletest::kTestWord, North, "");
    console->AddCommand(consoletest::kTestWord, South, "");
    console->AddCommand("GO", South, "");
    settings.SetDigest(consoletest::DigestOf(consoletest::kTestWord));
    g_ran.clear();
    Enter("go");
    Enter(consoletest::kTestWord);
    Enter("go");
    EXPECT_EQ(g_ran, (std::vector<std::string>{"north 1|GO", "north 1|OPENSESAME", "south 1|GO"}));
}

TEST_F(ConsoleTest, ADigestThatIsNotThirtyTwoLowerCaseDigitsNeverMatches)
{
    std::string digest = consoletest::DigestOf(consoletest::kTestWord);
    std::string upper = digest;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The right digest in upper case, one digit short, one digit long and with a leading blank:
    // the stored text must match exactly, without trimming or case folding.
    for (const std::string& stored : {upper, digest.substr(0, 31), digest + "0", " " + digest}) {
        SCOPED_TRACE(stored);
        settings.SetDigest(stored);
        Enter(consoletest::kTestWord);
        EXPECT_TRUE(console->IsLocked());
    }
}

TEST_F(ConsoleTest, HelpListsTheCurrentCommandsCutTo255Characters)
{
    console->AddCommand("LONG ONE", Runs, std::string(300, 'h'));
    Unlock();
    Enter("help");
    const std::vector<std::string> lines = overlay.Of("markup ");
    // The header, the sixty commands and the one added, and the closing empty line.
    ASSERT_EQ(lines.size(), 2u + 61u + 1u);
    EXPECT_EQ(lines[0], "Drybarrel Console Help File.");
    EXPECT_EQ(lines[1], "Available command in this release:");
    EXPECT_EQ(lines[2], "AI Display AI information.");
    EXPECT_EQ(lines[7], "BIG BROTHER Display some actor infos.");
    EXPECT_EQ(lines[22], "HELP Display this help.");
    EXPECT_EQ(lines[44], "STATUS PC Display the current status of all PC");
    EXPECT_EQ(lines[61], "BLOOD See blood.");
    // "LONG ONE " takes 9 of the 255 characters, which leaves 246 of the 300 in the help text. The
    // limit holds for the whole line. With two header lines in front, command n, counted from 0,
    // stands at lines[n + 2].
    EXPECT_EQ(lines[62], "LONG ONE " + std::string(246, 'h'));
    EXPECT_EQ(lines[62].size(), 255u);
    EXPECT_EQ(lines[63], "");
}

TEST_F(ConsoleTest, TabOffersTheFirstWordsInTurnFromTheSecondCommand)
{
    Unlock();
    // From an empty line every command is offered, the first one last.
    std::vector<std::string> offered;
    // Press i, counted from 0, offers command (i + 1) mod 60: press 58 gives the last command,
    // BLOOD, press 59 wraps to AI and press 60 begins again with ALARM.
    for (int i = 0; i < 61; ++i) {
        console->OnKey(C::kTab);
        offered.push_back(console->Line());
    }
    EXPECT_EQ(std::vector<std::string>(offered.begin(), offered.begin() + 4),
              (std::vector<std::string>{"ALARM", "ASSERTFALSE", "AWARE", "BABYLON"}));
    EXPECT_EQ(offered[58], "BLOOD");
    EXPECT_EQ(offered[59], "AI");
    EXPECT_EQ(offered[60], "ALARM");
    // "A": ALARM (the second command) first, AI (the first) last.
    console = std::make_unique<KTCheatConsole>();
    // The new console starts locked, and no words are offered while it is.
    Unlock();
    Type("a");
    offered.clear();
    for (int i = 0; i < 5; ++i) {
        console->OnKey(C::kTab);
        offered.push_back(console->Line());
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"ALARM", "ASSERTFALSE", "AWARE", "AI", "ALARM"}));
    // An edit starts a new cycle with the word before the cursor; the rest of the line stays.
    console = std::make_unique<KTCheatConsole>();
    Unlock();
    Type("a pc");
    // From the end of "A PC" the cursor goes from 4 to 1, just behind the A, so that is the word
    // to complete.
    for (int i = 0; i < 3; ++i) console->OnKey(C::kLeft);
    offered.clear();
    // Later presses go on matching the A that was there at the first one, not the word just put
    // in; otherwise ALARM would match nothing but itself. The cursor follows the end of the
    // inserted word, at 5 for ALARM and 11 for ASSERTFALSE.
    for (int i = 0; i < 5; ++i) {
        console->OnKey(C::kTab);
        offered.push_back(console->Line() + "@" + std::to_string(console->Cursor()));
    }
    EXPECT_EQ(offered, (std::vector<std::string>{"ALARM PC@5", "ASSERTFALSE PC@11", "AWARE PC@5", "AI PC@2",
                                                 "ALARM PC@5"}));
    console->OnKey(C::kBackspace);
    console->OnKey(C::kTab);
    EXPECT_EQ(console->Line(), "ALARM PC");  // "ALAR PC": a new cycle from the word as edited
}

TEST_F(ConsoleTest, TabCompletesOnlyFirstWordsAndNothingWhileLocked)
{
    Type("s");
    console->OnKey(C::kTab);
    EXPECT_EQ(console->Line(), "S");
    // While locked, Tab still redraws the line but leaves it unchanged.
    EXPECT_EQ(overlay.Of("input ").back(), "1|S");
    // Empties the line, as Unlock types its word at the cursor and a leftover S would spoil it.
    console->OnKey(C::kBackspace);
    Unlock();
    // STATUS PC's second word is never offered: PC begins only the first word PCSIGHT.
    Type("status pc");
    console->OnKey(C::kTab);
    EXPECT_EQ(console->Line(), "STATUS PCSIGHT");
    // With a single candidate the cycle comes back to the same word.
    console->OnKey(C::kTab);
    EXPECT_EQ(console->Line(), "STATUS PCSIGHT");
}

}  // namespace

namespace {

// The mission's console through its service: made with the world when the frame loop starts,
// fed keys by the code entry, and gone with the mission, so that the next one starts locked.
TEST_F(ConsoleTest, TheMissionsConsoleLivesFromTheFrameLoopToTheMissionsEnd)
{
    KTCheatConsoleServices services;
    settings.SetDigest(consoletest::DigestOf(consoletest::kTestWord));
    {
        KTEngine world(nullptr, 800, 600);
        // Takes no argument: the service finds the engine constructed just above by itself, as the
        // next check shows.
        services.GiveConsoleWorld();
        KTCheatConsole* mission = KTCheatConsole::GetInstance();
        EXPECT_EQ(mission->World(), &world);
        for (char c : std::string(consoletest::kTestWord)) EXPECT_TRUE(services.CheatConsoleKey(uint8_t(c)));
        EXPECT_TRUE(services.CheatConsoleKey(C::kReturn));
        EXPECT_FALSE(mission->IsLocked());
        // The line is empty after the unlock, so this Return closes the console. The object lives
        // on, and the markup below still reaches the overlay.
        EXPECT_FALSE(services.CheatConsoleKey(C::kReturn));
        services.PrintConsoleMarkup("<COLOR=FF0000>banner");
        EXPECT_EQ(overlay.calls.back(), "markup <COLOR=FF0000>banner");
        // The console holds a pointer to world, so it is deleted before world goes out of scope.
        services.DeleteConsole();
    }
    KTCheatConsole* next = KTCheatConsole::GetInstance();
    // The digest is still in the settings, yet the new console is locked: being unlocked belongs
    // to the object and is not stored.
    EXPECT_TRUE(next->IsLocked());
    EXPECT_EQ(next->World(), nullptr);
    EXPECT_EQ(next->History(0), "");
    // The instance is shared by the whole process and is not the fixture's own console, so it has
    // to be removed here or the next test would find it.
    KTCheatConsole::DeleteInstance();
}

}  // namespace

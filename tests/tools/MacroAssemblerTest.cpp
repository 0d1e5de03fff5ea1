// The behaviour-block assembler: the layout the way points' reader takes, each command's byte
// and operand, and the errors of bad text with their lines.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tools/MacroAssembler.h"

namespace {

// The length comes from the list, not from a terminating zero, so blocks full of zero bytes
// compare whole. Values of 128 and up, such as 200, keep their bit pattern in the cast to char.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values) bytes.push_back(static_cast<char>(v));
    return bytes;
}

TEST(MacroAssembler, LaysOutEntriesChoiceTablesAndMacros)
{
    // Offsets count from the start of the block, low byte first. The entry count takes 2 bytes and
    // each entry 3, so the first table starts at 2 + 2 * 3 = 8. Two choices fill another 2 + 2 * 3
    // bytes, which puts the first macro at 16. That macro has a 2-byte length and 6 bytes of
    // commands, so the next one starts at 24. Its single command ends it at 27, where the second
    // entry's table begins.
    const std::string block = fixtures::AssembleBehaviour(
        "entry forward   # the walk out\n"
        "choice 30\n"
        "  turn 4\n"
        "  wait 300\n"
        "choice 70\n"
        "  run on\n"
        "entry backward\n"
        "choice 100\n"
        "  end\n");
    EXPECT_EQ(block, Bytes({// two entries: forward, its table at 8; backward, its table at 27
                            2, 0, 1, 8, 0, 2, 27, 0,
                            // two choices: 30 for the macro at 16, 70 for the one at 24
                            2, 0, 30, 16, 0, 70, 24, 0,
                            // turn 4, wait 300
                            6, 0, 3, 4, 0, 4, 0x2C, 1,
                            // run on
                            1, 0, 9,
                            // one choice of 100 for the macro at 32: end
                            1, 0, 100, 32, 0, 1, 0, 17}));
}

TEST(MacroAssembler, EachCommandHasItsCode)
{
    // Operands are stored as two bytes, low byte first: 513 is 0x0201 and gives 1, 2. "run" and
    // "upright" have no operand bytes, since on and off are separate codes, and "byte" puts out
    // its value alone.
    const struct {
        const char* text;
        std::string bytes;
    } cases[] = {
        {"reverse", Bytes({0})},          {"pass", Bytes({1})},
        {"goto 513", Bytes({2, 1, 2})},   {"turn 15", Bytes({3, 15, 0})},
        {"wait 0x10", Bytes({4, 16, 0})}, {"checkfor", Bytes({5})},
        {"checkfor2", Bytes({6})},        {"post", Bytes({7})},
        {"way 2", Bytes({8, 2, 0})},      {"run on", Bytes({9})},
        {"run off", Bytes({10})},         {"lookleft", Bytes({11})},
        {"lookright", Bytes({12})},       {"act 65535", Bytes({13, 0xFF, 0xFF})},
        {"queue", Bytes({14})},           {"patroldirection", Bytes({15})},
        {"patrolstart", Bytes({16})},     {"end", Bytes({17})},
        {"stance", Bytes({18})},          {"upright on", Bytes({19})},
        {"upright off", Bytes({20})},     {"byte 200", Bytes({200})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // With one entry and one choice the parts before the commands have a fixed size: 5 bytes
        // of entries, 5 of choice table and 2 of macro length. The direction is therefore byte 2,
        // the length starts at byte 10 and the commands at byte 12.
        const std::string block = fixtures::AssembleBehaviour(std::string("entry 7\nchoice 100\n") + c.text);
        EXPECT_EQ(block[2], 7);
        EXPECT_EQ(block.substr(12), c.bytes);
        EXPECT_EQ(static_cast<uint8_t>(block[10]), c.bytes.size());
    }
}

TEST(MacroAssembler, BadTextIsRefusedWithItsLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"", "no entry in the text"},
        {"choice 10", "line 1: \"choice\" before the first entry"},
        {"entry both\nturn 3", "line 2: \"turn\" before the entry's first choice"},
        {"entry sideways", "line 1: unknown direction \"sideways\""},
        {"entry both\nchoice 300", "line 2: \"choice\" takes a weight of 0 to 255"},
        {"entry both\nchoice 1\nwait", "line 3: \"wait\" takes one operand of 0 to 65535"},
        {"entry both\nchoice 1\nwait 70000", "line 3: \"wait\" takes one operand of 0 to 65535"},
        {"entry both\nchoice 1\nend 3", "line 3: \"end\" takes no operand"},
        {"entry both\nchoice 1\nrun fast", "line 3: \"run\" takes on or off"},
        {"entry both\nchoice 1\njump", "line 3: unknown command \"jump\""},
        {"entry 1\nentry 2\nentry both", "line 3: a block holds at most two entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The block starts with a known text to prove that a refused text leaves the caller's
        // block as it was.
        std::string block = "kept", error;
        EXPECT_FALSE(fixtures::AssembleBehaviour(c.text, block, error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(block, "kept");
    }
    // The overload without an error argument reports the same kind of failure by throwing.
    EXPECT_THROW(fixtures::AssembleBehaviour("jump"), std::invalid_argument);
}

}  // namespace

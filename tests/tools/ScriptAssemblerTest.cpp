/*
 * Feeds short script texts to the assembler and checks either the error it gives or the bytes it
 * makes. Refused texts must name the line at fault. Accepted ones are compared with an equivalent
 * text or loaded through SCSerialize, so that the numbers behind labels, calls and members can be
 * checked as a program's reader sees them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "QFLibNG/SCSerialize.h"
#include "tools/ScriptAssembler.h"

TEST(ScriptAssembler, BadTextIsRefusedWithItsLine)
{
    struct Case {
        const char* text;
        const char* error;
    };
    // A name that can't be resolved is reported at the line using it, not at the end of the text.
    // Functions are looked up within their own class, so the G of class B doesn't satisfy a call
    // in class A. Native names are case-sensitive: IsActorPc is refused, while IsActorPC is
    // accepted below.
    const Case cases[] = {
        {"nop\n", "line 1: 'nop' outside a class"},
        {"class A\nnop\n", "line 2: quad 'nop' before any function"},
        {"class A\nfunction F\n jump 3\n", "line 3: unknown quad 'jump'"},
        {"class A\nfunction F\n addi S0, S4\n", "line 3: addi takes 3 operands"},
        {"class A\nfunction F\n assign X0, S0\n", "line 3: bad reference 'X0'"},
        {"class A\nfunction F\n assign S16384, S0\n", "line 3: bad reference 'S16384'"},
        {"class A\nfunction F\n beginfunction 65536, 0\n", "line 3: bad size '65536'"},
        {"class A\nfunction F\n assignconstf S0, one\n", "line 3: bad float 'one'"},
        {"class A\nfunction F\n goto @nowhere\n", "line 3: no label nowhere"},
        {"class A\nfunction F\n call G\nclass B\nfunction G\n return\n", "line 3: no function G in class A"},
        {"class A\nfunction F\nx:\nx:\n", "line 4: label x defined twice"},
        {"class A\nmember int\n", "line 2: member TYPE NAME OFFSET"},
        {"class A\nfunction F\n nativecall IsActorPc\n", "line 3: bad native 'IsActorPc'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(scriptasm::AssembleToBytes(c.text, bytes, error));
        // Finding the text at position 0 fixes the start of the message, line number included, and
        // lets more detail follow it.
        EXPECT_EQ(error.find(c.error), 0u) << error;
    }
}

// A native named as the game's table names it is stored as its slot.
TEST(ScriptAssembler, ANativeCallTakesTheNativesNameForItsSlot)
{
    std::vector<uint8_t> byName, bySlot;
    std::string error;
    ASSERT_TRUE(scriptasm::AssembleToBytes("class A\nfunction F\n nativecall IsActorPC\n nativecall Random\n",
                                           byName, error))
        << error;
    ASSERT_TRUE(
        scriptasm::AssembleToBytes("class A\nfunction F\n nativecall 69\n nativecall 144\n", bySlot, error))
        << error;
    EXPECT_EQ(byName, bySlot);
}

TEST(ScriptAssembler, LabelsAndFunctionsResolveToQuadIndexesOfTheirClass)
{
    // Quads are numbered through the whole class, not from each function: nop is 0, call 1, ifzero
    // 2 and return 3. The label takes no quad of its own, so "end" stands for 3, and G begins at
    // 1.
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(
        scriptasm::AssembleToBytes("class A\nmember int X 8\nfunction F\n nop\nfunction G frame 12\n"
                                   " call G   # a call before its line is fine too\n"
                                   " ifzero S0, @end\nend:\n return\n",
                                   bytes, error))
        << error;
    SCSerialize program;
    ASSERT_NE(program.Read(bytes.data(), bytes.size(), "a.scb"), 0u);
    const SCClass* a = program.FindClass("A");
    ASSERT_NE(a, nullptr);
    // The member data reaches to the end of its last member: offset 8 plus the 4 bytes of an int.
    EXPECT_EQ(a->memberDataSize, 12u);
    const SCFunction* g = SCSerialize::FindFunction(*a, "G");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->entry, 1u);
    EXPECT_EQ(g->frameSize, 12u);
    EXPECT_EQ(a->quads[1].T(), 1u);
    EXPECT_EQ(a->quads[2].N(), 3u);
}

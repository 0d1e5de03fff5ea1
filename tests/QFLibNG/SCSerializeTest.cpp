/*
 * Feeds byte buffers to the compiled-script reader and checks the classes, members, functions and
 * quads it builds, or the fatal report it makes when a field is wrong. The buffers come from the
 * writer, from the text assembler, or from an assembled file patched at known offsets, so a change
 * to kMission moves the offsets the patch tests rely on. Reading adds to the classes already in
 * program and a lookup gives the first match, which is why loops that load successfully clear it
 * between cases.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>

#include "QFLibNG/SCSerialize.h"
#include "ScriptFixture.h"
#include "support/TestSupport.h"

namespace {

// Its layout, byte by byte: header 0-15; first string length 16, text 20; class name length
// 25, text 29; member count 36; member data size 40; member "Count" 44 (type name length 45,
// name length 46, offset 55); member "Hero" 59 (type name length 60, name length 66, offset
// 74); function count 78; function length 82, name 86, entry 96, reserved 100-111, frame 112,
// reserved 116; quad count 120; quads 124, 133, 142; end 151.
const char* const kMission =
    "class Mission first\n"
    "member int Count 0\n"
    "member Actor Hero 4\n"
    "function Initialize frame 4\n"
    " beginfunction 4, 0\n"
    " goto @end\n"
    "end:\n"
    " returnvalue S0\n";

// Stores v low byte first, as the file does: 0x3FC00001 at 8 becomes 01 00 C0 3F in bytes 8 to 11.
// It overwrites and does not grow the vector, so at + 4 must not pass b.size().
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

class SCSerializeTest : public ScriptFixture {
protected:
    // Separate from the shared program that ScriptFixture::Load fills. The test framework builds a
    // new fixture object per test, so it starts empty.
    SCSerialize program;

    // Reads bytes expecting a refusal; returns the report's text.
    std::string Refusal(const std::vector<uint8_t>& bytes, size_t size)
    {
        testsupport::FatalThrows fatal;
        // Text from earlier reads goes first, so that in a loop the returned report belongs to
        // this read alone.
        warnings.clear();
        // The size is passed apart from the vector so that a caller can present a shortened file
        // without cutting the bytes.
        EXPECT_THROW(program.Read(bytes.data(), size, "mission.scb"), testsupport::FatalReport);
        // A refused file must leave no half-read class behind. The count covers the whole program,
        // so it has to be empty before the call.
        EXPECT_EQ(program.ClassCount(), 0u);
        return AllWarnings();
    }
};

}  // namespace

TEST_F(SCSerializeTest, ReadsWhatTheWriterWrote)
{
    SCSerialize source;
    auto cls = std::make_unique<SCClass>();
    cls->firstString = "src";
    cls->name = "StartUp";
    // Spot lies at offset 8, so a block of 12 leaves it four bytes.
    cls->memberDataSize = 12;
    // Built field by field: GCC 12 sees the braced temporaries' strings as maybe uninitialised.
    for (auto [kind, typeName, name, offset] :
         {std::tuple{SCType::Int, "", "Count", 0u}, std::tuple{SCType::Class, "Location", "Spot", 8u}}) {
        SCMember m;
        m.type.kind = kind;
        m.type.typeName = typeName;
        m.name = name;
        m.offset = offset;
        cls->members.push_back(std::move(m));
    }
    auto f = std::make_unique<SCFunction>();
    f->name = "Initialize";
    f->entry = 1;
    f->reserved1 = 11, f->reserved2 = 22, f->reserved3 = 33, f->frameSize = 8, f->reserved4 = 44;
    cls->functions.push_back(std::move(f));
    // The writer takes its quads from compilerQuads, while the reader fills quads and is expected
    // to leave compilerQuads empty.
    cls->compilerQuads.resize(2);
    cls->compilerQuads[0].kind = Q_NOP;
    cls->compilerQuads[1].kind = Q_RETURN;
    source.AddClass(std::move(cls));
    std::vector<uint8_t> bytes;
    std::string messages;
    ASSERT_TRUE(source.Write(bytes, messages)) << messages;

    ASSERT_NE(program.Read(bytes.data(), bytes.size(), "mem"), 0u);
    const SCClass* c = program.FindClass("StartUp");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->firstString, "src");
    EXPECT_EQ(c->memberDataSize, 12u);
    ASSERT_EQ(c->members.size(), 2u);
    EXPECT_EQ(c->members[1].type.kind, SCType::Class);
    EXPECT_EQ(c->members[1].type.GetTypeName(), "Location");
    EXPECT_EQ(c->members[1].name, "Spot");
    EXPECT_EQ(c->members[1].offset, 8u);
    const SCFunction* fn = SCSerialize::FindFunction(*c, "Initialize");
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn->entry, 1u);
    // 11 + 22 + 33 + 44 = 110. The frame size, which the file keeps between the third and the
    // fourth, is checked by itself.
    EXPECT_EQ(fn->reserved1 + fn->reserved2 + fn->reserved3 + fn->reserved4, 110u);
    EXPECT_EQ(fn->frameSize, 8u);
    ASSERT_EQ(c->quads.size(), 2u);
    EXPECT_EQ(c->quads[1].kind, Q_RETURN);
    EXPECT_TRUE(c->compilerQuads.empty());
}

TEST_F(SCSerializeTest, WriterPlacesOperandsByKind)
{
    struct Case {
        const char* quad;
        // The kind, then the eight operand bytes, as a quad lies in the file.
        uint8_t bytes[9];
    };
    // A storage reference takes two bytes, low byte first, with the block in the top bits: G is
    // 0x0000, H 0x4000, S 0x8000 and T 0xC000, so H12 is 0x400C, written 0C 40. Parameter offsets
    // and constants start at operand byte 4. For setparam the reference still comes first in the
    // bytes although the text names the offset first.
    const Case cases[] = {
        {"param H12", {2, 0x0C, 0x40, 0, 0, 0, 0, 0, 0}},
        {"beginfunction 300, 2", {3, 0x2C, 0x01, 2, 0, 0, 0, 0, 0}},
        {"getparam T4, 8", {8, 0x04, 0xC0, 0, 0, 8, 0, 0, 0}},
        {"setparam 8, S4", {9, 0x04, 0x80, 0, 0, 8, 0, 0, 0}},
        {"assignconsti S0, -1", {19, 0x00, 0x80, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"assignconstf G0, 1.5", {20, 0, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F}},
        {"ifzero S2, 0", {16, 0x02, 0x80, 0, 0, 0, 0, 0, 0}},
        {"subi H0, S4, T8", {26, 0x00, 0x40, 0x04, 0x80, 0x08, 0xC0, 0, 0}},
        {"nativecall 263", {12, 0x07, 0x01, 0, 0, 0, 0, 0, 0}},
        {"call F", {5, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"goto 0", {14, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quad);
        // Each case defines class C again, and FindClass would keep returning the first one
        // loaded.
        program.Clear();
        auto bytes = Assemble(std::string("class C\nfunction F\n") + c.quad + "\n");
        ASSERT_NE(program.Read(bytes.data(), bytes.size(), "mem"), 0u);
        const VMQuad& q = program.FindClass("C")->quads.at(0);
        EXPECT_EQ(q.kind, c.bytes[0]);
        // Comparing the full eight bytes also proves that operand bytes the kind does not use are
        // written as zero.
        EXPECT_EQ(0, std::memcmp(q.operand, c.bytes + 1, 8));
    }
}

TEST_F(SCSerializeTest, UnresolvedCallIsAMessageAndWritesTargetZero)
{
    SCQuad q;
    q.kind = Q_CALL;
    // A call by name with no function behind it, so the conversion has nothing to take a target
    // from.
    q.arg[0] = SCQuadArg::MakeSymbol(0, -1, "Missing");
    VMQuad out;
    std::string messages;
    q.InitializeVMQuadWithSCQuad(out, messages);
    EXPECT_EQ(messages, "InitializeVMQuadWithSCQuad(Q_CALL):E13:Method not defined (Missing)\n");
    EXPECT_EQ(out.T(), 0u);
    EXPECT_EQ(SCGetCompilerMessage(23), "");  // level 2, above the default verbosity
    // The printed number is one above the index passed in: 23 gives W24.
    EXPECT_EQ(SCGetCompilerMessage(23, 2).substr(0, 4), "W24:");
}

TEST_F(SCSerializeTest, AnyWrongMagicByteOrVersionIsFatal)
{
    const auto good = Assemble(kMission);
    // The magic takes bytes 0 to 7; the version follows at 8.
    for (size_t i = 0; i < 8; ++i) {
        auto bad = good;
        // Flipping one bit makes the byte differ whatever its value, and the fresh copy keeps the
        // other seven right.
        bad[i] ^= 0x20;
        EXPECT_NE(Refusal(bad, bad.size()).find("Trying to load a corrupted file script file"),
                  std::string::npos)
            << i;
    }
    auto bad = good;
    // This is the float next above 1.5. Six decimals print both as 1.500000, so the refusal shows
    // that the version is compared exactly and not within a tolerance.
    Put32(bad, 8, 0x3FC00001);  // 1.5000001
    EXPECT_NE(Refusal(bad, bad.size()).find("expecting 1.500000 got 1.500000"), std::string::npos);
}

TEST_F(SCSerializeTest, EveryTruncationIsRefused)
{
    const auto good = Assemble(kMission);
    ASSERT_EQ(good.size(), 151u);
    // Runs from an empty file to one byte short of the whole, 0 to 150, so the cut falls at least
    // once inside each field.
    for (size_t n = 0; n < good.size(); ++n) {
        SCOPED_TRACE(n);
        const std::string report = Refusal(good, n);
        EXPECT_NE(report.find("Compiled script mission.scb refused at byte"), std::string::npos) << report;
        EXPECT_NE(report.find("cut short"), std::string::npos) << report;
    }
}

TEST_F(SCSerializeTest, PatchedFieldsBeyondTheLimitsAreRefused)
{
    struct Patch {
        const char* what;
        size_t at;
        uint32_t value;
        // Set for a field one byte wide. Writing four bytes at 60 would also overwrite the start
        // of "Actor".
        bool byte;
        const char* report;
    };
    // With the member count raised, a third member is read at 78, on the function count: kind 1,
    // type name length 0 at 79, then a name length from bytes 80 to 83, which hold 00 00 0A 00, or
    // 655360. The quad count is checked against the 151 - 124 = 27 bytes left, room for three
    // quads. Those three make 0 to 2 the valid jump targets, so 3 is the first one refused.
    const Patch patches[] = {
        {"first string", 16, 260, false, "first class string of 260 bytes, above the limit of 259"},
        {"class name", 25, 0xFFFFFFFF, false, "class name of 4294967295 bytes"},
        {"member count", 36, 1000000, false, "member name of 655360 bytes"},  // runs into the function record
        {"member data size", 40, 65536, false, "member data size 65536 above 65535"},
        {"type name", 60, 32, true, "type name of 32 bytes, above the limit of 31"},
        {"member offset", 74, 5, false, "member Hero at offset 5 lies outside the 8-byte member block"},
        {"function name", 82, 260, false, "function name of 260 bytes"},
        {"frame size", 112, 0x10000, false, "frame size 65536 above 65535"},
        {"quad count", 120, 0x20000000, false, "536870912 quads of 9 bytes in 27 bytes left"},
        {"jump target", 134, 3, false,
         "class Mission, function Initialize, quad 1: jump target 3 outside the 3 quads"},
        {"class count up", 12, 2, false, "cut short"},
    };
    const auto good = Assemble(kMission);
    {
        // The unpatched file must load, or the refusals below would prove nothing about the
        // patches. It is cleared again because Refusal expects no class.
        std::vector<uint8_t> copy = good;
        ASSERT_NE(program.Read(copy.data(), copy.size(), "mission.scb"), 0u);
        program.Clear();
    }
    for (const Patch& p : patches) {
        SCOPED_TRACE(p.what);
        auto bad = good;
        if (p.byte)
            bad[p.at] = static_cast<uint8_t>(p.value);
        else
            Put32(bad, p.at, p.value);
        const std::string report = Refusal(bad, bad.size());
        EXPECT_NE(report.find(p.report), std::string::npos) << report;
    }
}

TEST_F(SCSerializeTest, BytesAfterTheLastClassAreLeftUnreadWithAWarning)
{
    const auto good = Assemble(kMission);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t classes;
        const char* warning;
    };
    auto longer = good;
    longer.insert(longer.end(), {0x51, 0x46, 0x00});
    auto fewer = good;
    // With no class to read, what follows the 16-byte header is left over: 151 - 16 = 135 bytes.
    Put32(fewer, 12, 0);
    const Case cases[] = {
        {"three bytes after the class", longer, 1, "mission.scb: 3 bytes follow the last of the 1 classes"},
        {"a class count of 0 before a class", fewer, 0,
         "mission.scb: 135 bytes follow the last of the 0 classes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The class of the case before would otherwise still be counted and found.
        program.Clear();
        warnings.clear();
        testsupport::FatalThrows fatal;
        EXPECT_NE(program.Read(c.bytes.data(), c.bytes.size(), "mission.scb"), 0u);
        EXPECT_EQ(program.ClassCount(), c.classes);
        ASSERT_EQ(warnings.size(), 1u) << AllWarnings();
        EXPECT_NE(warnings[0].find(c.warning), std::string::npos) << warnings[0];
        EXPECT_EQ(program.FindClass("Mission") != nullptr, c.classes == 1);
    }
}

TEST_F(SCSerializeTest, HeaderFaultsAreReportedAtTheirFixedLines)
{
    const auto good = Assemble(kMission);
    auto badMagic = good;
    badMagic[0] = 'X';
    auto badVersion = good;
    Put32(badVersion, 8, 0x3F800000);  // 1.0
    // Holds pointers to the vectors above, which therefore have to outlive the loop.
    const std::pair<const std::vector<uint8_t>*, int> cases[] = {{&badMagic, 297}, {&badVersion, 303}};
    for (const auto& [bytes, line] : cases) {
        SCOPED_TRACE(line);
        testsupport::FatalThrows fatal;
        // Caught by hand rather than with EXPECT_THROW, because the file and line inside the
        // report are what is tested.
        try {
            program.Read(bytes->data(), bytes->size(), "mission.scb");
            ADD_FAILURE() << "not refused";
        } catch (const testsupport::FatalReport& report) {
            EXPECT_EQ(report.file, "SCSerialize");
            EXPECT_EQ(report.line, line);
        }
        EXPECT_EQ(program.ClassCount(), 0u);
    }
}

TEST_F(SCSerializeTest, LookupsAreByExactNameAndFirstLoadedWins)
{
    auto first = Assemble("class A one\nclass A two\nclass B\nfunction \"\"\n nop\nfunction Go\n nop\n");
    auto second = Assemble("class A three\n");
    auto empty = Assemble("");
    // A program without classes is just the header: eight bytes of magic, four of version and four
    // of class count.
    ASSERT_EQ(empty.size(), 16u);
    EXPECT_NE(program.Read(empty.data(), empty.size(), "empty"), 0u);  // no class, still read
    EXPECT_EQ(program.ClassCount(), 0u);
    ASSERT_NE(program.Read(first.data(), first.size(), "first"), 0u);
    ASSERT_NE(program.Read(second.data(), second.size(), "second"), 0u);
    // Three classes from the first file and one from the second. A repeated name is neither
    // refused nor merged; the later ones are merely hidden from FindClass by the first.
    EXPECT_EQ(program.ClassCount(), 4u);
    EXPECT_EQ(program.FindClass("A")->firstString, "one");
    EXPECT_EQ(program.FindClass("a"), nullptr);
    const SCClass* b = program.FindClass("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(SCSerialize::FindFunction(*b, "")->entry, 0u);
    EXPECT_EQ(SCSerialize::FindFunction(*b, "go"), nullptr);
    EXPECT_TRUE(program.Clear());
    EXPECT_EQ(program.FindClass("A"), nullptr);
}

TEST_F(SCSerializeTest, TypeNames)
{
    EXPECT_EQ((SCType{SCType::Class, "Actor"}.GetTypeName()), "Actor");
    EXPECT_EQ((SCType{SCType::Float, ""}.GetTypeName()), "float");
    // A kind without a name of its own gets a fixed word instead of a failure.
    EXPECT_EQ((SCType{9, ""}.GetTypeName()), "NotExpected");
}

TEST_F(SCSerializeTest, LoadsByWindowsPathInAnyLetterCase)
{
    testsupport::ScratchDir dir;
    const auto bytes = Assemble(kMission);
    testsupport::WriteFile(dir.Path() / "Levels" / "M1.scb", std::string(bytes.begin(), bytes.end()));
    // A missing file gives 0 and no fatal report, unlike a damaged one. The name is passed without
    // its extension, which Load supplies.
    EXPECT_EQ(program.Load(dir / "Levels\\m2"), 0u);
    EXPECT_NE(program.Load(dir / "levels\\m1"), 0u);
    EXPECT_NE(program.FindClass("Mission"), nullptr);
}

/*
 * Drives script sectors through loading, crossings, line building and saving, and watches them
 * through the script handlers they call. Record builds the bytes of one sector, the fixture's Load
 * feeds them to LoadRecord, which binds the named class, and Member then reads what the handlers
 * left in that class's members. The virtual machine, the scripts switch and the current element
 * are shared by the whole process, so the fixture brings the first two up before each test and
 * takes them down after it. A sector can only bind once the program holding its class has been
 * loaded.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ActorTestSetup.h"
#include "LevelTestSetup.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTScriptSectorLine.h"
#include "game/level/KTSectorScript.h"
#include "support/TestSupport.h"
#include "tools/ByteWriter.h"
#include "tools/ScriptAssembler.h"
#include "tools/ScriptNotingMachine.h"

using namespace leveltest;

namespace {

// The zone's class counts entries in member 0 and exits in member 4, and remembers in member 8
// that "Initialize" ran.
const char* const kZoneScript =
    "class Alarm\n"
    "member int Entered 0\n"
    "member int Left 4\n"
    "member int Ready 8\n"
    "function Initialize\n"
    " beginfunction 0, 0\n"
    " assignconsti H8, 1\n"
    " return\n"
    "function EnterZone\n"
    " beginfunction 4, 0\n"
    " assignconsti S0, 1\n"
    " addi H0, H0, S0\n"
    " return\n"
    "function ExitZone\n"
    " beginfunction 4, 0\n"
    " assignconsti S0, 1\n"
    " addi H4, H4, S0\n"
    " return\n";

// Lays out a record in reading order: point count, four points, a 16-bit value, the layer, a
// script flag and, only when the flag is 1, the length and characters of the class name. An empty
// name therefore ends the record at the flag: 23 bytes, against 30 for "Alarm".
std::string Record(const std::string& className, uint16_t layer = 0)
{
    fixtures::ByteWriter out;
    out.U16(4);
    for (auto [x, y] : {std::pair<int16_t, int16_t>{10, 20}, {110, 20}, {110, 120}, {10, 120}}) {
        out.U16(static_cast<uint16_t>(x)).U16(static_cast<uint16_t>(y));
    }
    out.U16(0x77).U16(layer).U8(className.empty() ? 0 : 1);
    if (!className.empty()) out.U16(static_cast<uint16_t>(className.size())).Bytes(className);
    return out.Str();
}

// The offset is in bytes and must match a "member" line of kZoneScript: 0, 4 or 8. The sector must
// be bound, since its machine is used without a check.
int32_t Member(KTSectorScript& s, int offset)
{
    int32_t v;
    std::memcpy(&v, s.Machine()->Members().At(offset), 4);
    return v;
}

class KTSectorScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The machine is global, so one left up by an earlier test is taken down before this
        // program is loaded.
        QFSimpleVirtualMachine::Shutdown();
        std::string error;
        ASSERT_TRUE(scriptasm::AssembleToFile(kZoneScript, dir / "zones.scb", error)) << error;
        // Initialize takes the path without the extension; the assembler wrote "zones.scb".
        ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(dir / "zones"));
        KTScriptable::SetScriptsOn(true);
        grid.SetSize(8, 8);
        grid.SetFloorCount(1);
    }
    void TearDown() override
    {
        KTScriptable::SetScriptsOn(false);
        QFSimpleVirtualMachine::Shutdown();
    }
    bool Load(KTSectorScript& s, const std::string& bytes)
    {
        // The file lives only for this call, so all the sector needs from the record has to be
        // read here.
        RecordFile file(bytes);
        return s.LoadRecord(file.File(), grid, false);
    }
    testsupport::ScratchDir dir;
    // Turns a fatal report into an exception, which lets a test expect one and carry on.
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    KTFastFindGrid grid;
};

}  // namespace

TEST_F(KTSectorScriptTest, RecordShiftsEveryOutlineYByTheConstant)
{
    KTSectorScript s;
    ASSERT_TRUE(Load(s, Record("Alarm", 0)));
    // The sum is made in float, as the stored coordinate is. Floats near 20 lie about 0.000002
    // apart, so the small shift survives, and the EXPECT_NE below proves it; otherwise an
    // unshifted y would pass as well.
    const float shifted = 20.0f + 0.000348367f;
    EXPECT_EQ(s.outline.Point(0).x, 10.0f);
    EXPECT_EQ(s.outline.Point(0).y, shifted);
    EXPECT_NE(shifted, 20.0f);
    EXPECT_EQ(s.outline.Point(2).y, 120.0f + 0.000348367f);
    EXPECT_EQ(s.bounds.min.y, 20.0f);  // the bounds stay as read
    EXPECT_EQ(s.recordValue, 0x77);
    EXPECT_EQ(s.kind, KTSectorScript::Kind);
    ASSERT_TRUE(s.IsBound());
    EXPECT_EQ(Member(s, 8), 1);  // "Initialize" ran
}

TEST_F(KTSectorScriptTest, WithoutScriptOrWithScriptsOffNothingIsBound)
{
    KTSectorScript plain;
    ASSERT_TRUE(Load(plain, Record("")));
    EXPECT_EQ(plain.kind, 0x08u);
    KTScriptable::SetScriptsOn(false);
    // With scripts off the class name is still read from the record, but the script flag is
    // cleared and no class is bound.
    KTSectorScript off;
    ASSERT_TRUE(Load(off, Record("Alarm")));
    EXPECT_EQ(off.hasScript, 0);
    EXPECT_EQ(off.className, "Alarm");
    EXPECT_FALSE(off.IsBound());
}

TEST_F(KTSectorScriptTest, AMissingClassIsFatal)
{
    // The program holds only "Alarm", so binding "Siren" fails; the load both warns and reports a
    // fatal error.
    KTSectorScript s;
    EXPECT_THROW(Load(s, Record("Siren")), testsupport::FatalReport);
    EXPECT_TRUE(
        warnings.Saw("Structural error in KTD, a Sector has got a script reference that does not exist !"));
}

TEST_F(KTSectorScriptTest, CrossingsCallTheHandlersWithTheirWarnings)
{
    // Whether a crossing is an entry or an exit follows from where the element stands at the call:
    // (50, 50) is inside the outline of 10 to 110 by 20 to 120, (200, 50) is outside it. A
    // repeated entry or exit is warned about but still runs its handler, while the occupant list
    // holds the element once.
    KTSectorScript s;
    ASSERT_TRUE(Load(s, Record("Alarm")));
    StandInActor pc(4);
    pc.position = KTMapPosition(50, 50);
    // 99 differs from the actor's own 4, so a self left behind by the handler would show.
    KTScriptable::SetCurrentElement(99);
    // Twice in without leaving: one warning, two "EnterZone" calls.
    s.OnElementCrossed(&pc);
    s.OnElementCrossed(&pc);
    EXPECT_EQ(warnings.Count("VERBOTEN : Element entering a script sector twice (50.00,50.00) !"), 1u);
    EXPECT_EQ(Member(s, 0), 2);
    EXPECT_EQ(s.occupants.Count(), 1u);
    EXPECT_EQ(KTScriptable::CurrentElement(), 99);  // restored after the handler

    pc.position = KTMapPosition(200, 50);
    s.OnElementCrossed(&pc);
    // The first exit already emptied the list, so this one finds no occupant and warns, yet
    // "ExitZone" counts to 2.
    s.OnElementCrossed(&pc);
    EXPECT_EQ(warnings.Count("VERBOTEN : Element leaving a script sector he hadn't entered (200.00,50.00) !"),
              1u);
    EXPECT_EQ(Member(s, 4), 2);
    EXPECT_EQ(s.occupants.Count(), 0u);
}

TEST_F(KTSectorScriptTest, EachEntryRunsEnterZoneWithTheElementsHandleAsTheCurrentSelf)
{
    // Loads another "Alarm" whose handlers note their calls. It must come before the sector is
    // loaded, because loading binds the class. This one has no "Initialize", and the load still
    // succeeds.
    scripttest::NotingScripts scripts("class Alarm\n" +
                                          scripttest::NotingHandler("EnterZone", 1, true, nullptr) +
                                          scripttest::NotingHandler("ExitZone", 2, true, nullptr),
                                      dir.Path());
    ASSERT_TRUE(scripts.Loaded()) << scripts.Error();
    KTSectorScript s;
    ASSERT_TRUE(Load(s, Record("Alarm")));
    StandInActor pc(4);
    pc.position = KTMapPosition(50, 50);
    KTScriptable::SetCurrentElement(-1);
    s.OnElementCrossed(&pc);
    s.OnElementCrossed(&pc);
    pc.position = KTMapPosition(200, 50);
    s.OnElementCrossed(&pc);
    EXPECT_EQ(s.occupants.Count(), 0u);
    // The handler's argument is the element's handle, while the current self noted beside it is
    // the plain id 4.
    const int32_t handle = static_cast<int32_t>(KTScriptHandle::Element(4));
    EXPECT_EQ(scripttest::Notes(),
              (std::vector<scripttest::Note>{{1, handle, 4}, {1, handle, 4}, {2, handle, 4}}));
    EXPECT_EQ(KTScriptable::CurrentElement(), -1);
    EXPECT_EQ(warnings.Count("VERBOTEN : Element entering a script sector twice (50.00,50.00) !"), 1u);
}

TEST_F(KTSectorScriptTest, LinesAreOwnedScriptLinesAndOccupantsAreSaved)
{
    KTSectorScript s;
    ASSERT_TRUE(Load(s, Record("Alarm")));
    QFVector<KTGridLine*> lines;
    // Four outline points give four lines, the closing edge included. The lines are handed to the
    // caller, who deletes them.
    s.BuildLines(lines);
    ASSERT_EQ(lines.Count(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines.At(i)->kind, KTScriptSectorLine::Kind);
        EXPECT_EQ(lines.At(i)->owner, &s);
        delete lines.At(i);
    }
    s.occupants.Append(3);
    s.occupants.Append(8);
    QFFile out;
    ASSERT_EQ(out.Open(dir / "s.bin", QFFile::ModeWrite), 0);
    ASSERT_TRUE(s.Serialize(out));
    out.Close();
    KTSectorScript copy;
    ASSERT_TRUE(Load(copy, Record("Alarm")));
    // Reading must replace the list: with 1 already in it, appending 3 and 8 would give three
    // occupants instead of two.
    copy.occupants.Append(1);
    QFFile in;
    ASSERT_EQ(in.Open(dir / "s.bin", QFFile::ModeRead), 0);
    // The same Serialize call writes or reads depending on the mode the file was opened with.
    ASSERT_TRUE(copy.Serialize(in));
    ASSERT_EQ(copy.occupants.Count(), 2u);
    EXPECT_EQ(copy.occupants.At(1), 8);
}

// The sprite bank and its index as the frame holder reads them: groups and their shared
// dictionaries, frame records, fetching and releasing, palette files, the shadow colour, and the
// faults of outside files.
#include <zlib.h>

#include <functional>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "SpriteBankFixture.h"
#include "tools/ByteWriter.h"

namespace {

using fixtures::BankFrame;
using fixtures::SpriteBank;
using spritetest::SpriteBankTest;

// A name the fixtures don't know is recorded as a failure and the bank is still returned, because
// the ASSERT macros cannot be used in a function that returns a value.
SpriteBank Case(const std::string& name)
{
    SpriteBank bank;
    EXPECT_TRUE(fixtures::SpriteBankCase(name, bank)) << name;
    return bank;
}

// The frame's size is in bytes, so half of it is the number of 16-bit values. The call goes
// through GetFramePixels and so counts as a fetch or a hit. The result is a copy and stays valid
// after the frame is released.
std::vector<uint16_t> Pixels(KTFrameHolder& h, uint32_t frame)
{
    const uint16_t* data = h.GetFramePixels(frame);
    return std::vector<uint16_t>(data, data + h.Frame(frame).size / 2);
}

TEST_F(SpriteBankTest, GroupsBecomeSharedDictionariesAndFramesNameThem)
{
    KTFrameHolder& zero = Load(Case("zero-group"));
    EXPECT_EQ(zero.GetFramePalette(0), KTFrameHolder::NoDictionary) << "a group of N = 0 has no table";
    EXPECT_EQ(zero.GetColourTable(0), nullptr);
    EXPECT_EQ(zero.GetFramePalette(1), 0);
    // The bank has two groups, but the empty one takes no dictionary number, so the group of frame
    // 1 becomes dictionary 0. Group numbers and dictionary numbers need not agree.
    EXPECT_EQ(zero.DictionaryCount(), 1u);
    EXPECT_EQ(zero.BankStamp(), SpriteBank{}.stamp);
    EXPECT_EQ(zero.GetFrameWidth(1), 4);
    EXPECT_EQ(zero.GetFrameHeight(1), 2);
    EXPECT_EQ(zero.GetFrameFlag(1), 1);

    KTFrameHolder& twice = Load(Case("duplicate-group"));
    EXPECT_EQ(twice.DictionaryCount(), 1u);
    EXPECT_EQ(twice.GetFramePalette(0), 0);
    EXPECT_EQ(twice.GetFramePalette(1), 0);
    // A palette file with the same bytes is the same dictionary.
    const SpriteBank bank = Case("duplicate-group");
    testsupport::WriteFile(dir.Path() / "Data/Palette/Same.pal", fixtures::PaletteFile(bank.groups[0]));
    EXPECT_EQ(twice.LoadGroupFile("Data\\Palette\\Same.pal"), 0);
    EXPECT_EQ(twice.DictionaryCount(), 1u);
}

TEST_F(SpriteBankTest, PureGreenBecomesTheKeyAfterTheChecksumAndA555ScreenConvertsTheTable)
{
    const SpriteBank bank = Case("green-and-shadow");
    const std::string raw = fixtures::PaletteFile(bank.groups[0]);
    // The checksum is taken over the bytes as they are filed, before the key is put in and before
    // any conversion, so both screen depths below must report the same value.
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(raw.data()), uInt(raw.size())));
    KTFrameHolder& h565 = Load(bank, 16);
    const KTFrameDictionary& d = h565.Dictionary(0);
    EXPECT_EQ(d.Checksum(), crc);
    EXPECT_EQ(d.AsRead(), (std::vector<uint16_t>{0x07C0, 31, 0x07C0, 0xFFFF, 0x07C0, 0x1234, 31, 0}));
    EXPECT_FALSE(d.Converted555());

    KTFrameHolder& h555 = Load(bank, 15);
    const KTFrameDictionary& c = h555.Dictionary(0);
    EXPECT_EQ(c.Checksum(), crc);
    EXPECT_TRUE(c.Converted555());
    // Shifting right by six drops blue and the lowest green bit, and shifting back by five closes
    // the gap. For 0x1234 that is 0x48, then 0x0900, and with the blue bits 0x14 it gives 0x0914.
    // The key 0x07C0 becomes 0x03E0 in the same way.
    auto to555 = [](uint16_t v) { return uint16_t(((v >> 6) << 5) | (v & 0x1F)); };
    EXPECT_EQ(c.AsRead(),
              (std::vector<uint16_t>{0x03E0, 31, 0x03E0, to555(0xFFFF), 0x03E0, to555(0x1234), 31, 0}));
    EXPECT_EQ(to555(0x1234), 0x0914);
}

TEST_F(SpriteBankTest, RecordsHoldWhatTheIndexSaysAndAnOddOffsetLosesBitZero)
{
    KTFrameHolder& h = Load(Case("odd-offset"));
    // Pixel data is read as 16-bit values, so an odd offset is rounded down: 9 becomes 8.
    EXPECT_EQ(h.Frame(1).offset, 8u);
    EXPECT_EQ(Pixels(h, 1), (std::vector<uint16_t>{0, 0, 0xCCCC}));
    EXPECT_EQ(Pixels(h, 0), (std::vector<uint16_t>{0, 1, 0xAAAA, 0xBBBB}));
}

TEST_F(SpriteBankTest, FetchesAndHitsAreCountedAndKeptFramesSurviveTheRelease)
{
    KTFrameHolder& h = Load(fixtures::DemoSpriteBank());
    EXPECT_EQ(h.Frame(3).data, nullptr) << "bank frames start out of memory";
    h.GetFramePixels(3);
    EXPECT_EQ(h.FetchCount(), 1u);
    EXPECT_EQ(h.HitCount(), 0u);
    h.GetFramePixels(3);
    EXPECT_EQ(h.FetchCount(), 1u);
    EXPECT_EQ(h.HitCount(), 1u);
    // Releasing drops the data but not the record, so the next request has to read the frame again
    // and the fetch count goes from 1 to 2.
    h.ReleaseFrame(3);
    EXPECT_EQ(h.Frame(3).data, nullptr);
    h.GetFramePixels(3);
    EXPECT_EQ(h.FetchCount(), 2u);

    // Preloading does not go into the fetch count: it still stands at 2 after the frame has been
    // preloaded and then asked for.
    ASSERT_TRUE(h.PreloadFrame(5));
    EXPECT_EQ(h.GetFrameFlag(5), 0);
    h.ReleaseAllFrames();
    EXPECT_EQ(h.Frame(3).data, nullptr);
    EXPECT_NE(h.Frame(5).data, nullptr) << "a preloaded frame stays";
    h.GetFramePixels(5);
    EXPECT_EQ(h.FetchCount(), 2u) << "a kept frame is a hit";
}

TEST_F(SpriteBankTest, TheMappedBankAndTheBankReadThroughTheFileGiveTheSameFrames)
{
    const SpriteBank bank = fixtures::DemoSpriteBank();
    // Both lists hold copies, so the comparison does not depend on the first holder once the
    // second Load has run.
    std::vector<std::vector<uint16_t>> mapped, read;
    KTFrameHolder& m = Load(bank, 16, KTFrameHolder::BankAccess::MapWhenPossible);
    // MapWhenPossible allows for a bank that is not mapped. Without this check the test could
    // compare reading through the file with itself and still pass.
    EXPECT_EQ(m.BankReadMode(), 0);
    for (uint32_t i = 0; i < m.FrameCount(); ++i) mapped.push_back(Pixels(m, i));
    KTFrameHolder& r = Load(bank, 16, KTFrameHolder::BankAccess::ReadThroughFile);
    EXPECT_EQ(r.BankReadMode(), 1);
    for (uint32_t i = 0; i < r.FrameCount(); ++i) read.push_back(Pixels(r, i));
    EXPECT_EQ(mapped, read);
    // The sizes must agree before the loop uses one index for both lists.
    ASSERT_EQ(mapped.size(), bank.frames.size());
    for (size_t i = 0; i < mapped.size(); ++i) EXPECT_EQ(mapped[i], bank.frames[i].data) << "frame " << i;
}

TEST_F(SpriteBankTest, TheShadowColourTwiceLeavesTheTablesAsOnce)
{
    SpriteBank bank = Case("green-and-shadow");
    const uint16_t s = spritetest::ShadowFor(16);
    bank.groups[0][3] = s;  // a plain colour equal to the shadow colour moves up by one
    KTFrameHolder& h = Load(bank);
    // ApplyShadowColour is given no colour, so the world that supplies it has to exist before the
    // call.
    spritetest::ShadowWorld world(s);
    h.ApplyShadowColour();
    const std::vector<uint16_t> once = h.Dictionary(0).AsRead();
    EXPECT_EQ(once, (std::vector<uint16_t>{0x07C0, s, 0x07C0, uint16_t(s + 1), 0x07C0, 0x1234, s, 0}));
    EXPECT_TRUE(h.Dictionary(0).ShadowApplied());
    // The marker 31 became s, and the plain s became s + 1. If the second call went over the
    // values again, the entries that now hold s would be taken for plain colours and moved up too.
    h.ApplyShadowColour();
    EXPECT_EQ(h.Dictionary(0).AsRead(), once);
    EXPECT_EQ(h.Dictionary(0).ShadowValue(), s);
}

TEST_F(SpriteBankTest, PaletteFilesAreCountedBySizeAndCachedByName)
{
    Load(Case("zero-group"));
    testsupport::CollectWarnings warnings;
    EXPECT_EQ(holder->LoadGroupFile("Data\\Palette\\Late.pal"), KTFrameHolder::NoDictionary);
    // Not cached: once the file is there it is read.
    testsupport::WriteFile(dir.Path() / "Data/Palette/Late.pal",
                           fixtures::PaletteFile({1, 2, 3, 4, 5, 6, 7, 8}));
    const uint16_t late = holder->LoadGroupFile("Data\\Palette\\Late.pal");
    EXPECT_EQ(late, 1);
    // An entry is four 16-bit colours, 8 bytes, so the eight values written above make two
    // entries.
    EXPECT_EQ(holder->Dictionary(late).EntryCount(), 2);
    testsupport::WriteFile(dir.Path() / "Data/Palette/Late.pal", fixtures::PaletteFile({9, 9, 9, 9}));
    // The file now holds one entry of other colours, yet the old number comes back: a name that
    // has been loaded once is not read again.
    EXPECT_EQ(holder->LoadGroupFile("Data\\Palette\\Late.pal"), late) << "found again by its name";
    EXPECT_FALSE(warnings.Saw("palette")) << "a file that cannot be opened is no palette fault";

    // 12 bytes are one and a half entries. 65536 * 8 bytes divide evenly but give 65,536 entries,
    // one more than a 16-bit number can count.
    struct Bad {
        const char* name;
        size_t bytes;
    } bad[] = {{"Odd.pal", 12}, {"Huge.pal", 65536 * 8}};
    for (const Bad& b : bad) {
        testsupport::WriteFile(dir.Path() / "Data/Palette" / b.name, std::string(b.bytes, '\x01'));
        // Cleared for each file, so that a warning about the previous one cannot satisfy the
        // check.
        warnings.Clear();
        EXPECT_EQ(holder->LoadGroupFile(std::string("Data\\Palette\\") + b.name), KTFrameHolder::NoDictionary)
            << b.name;
        EXPECT_TRUE(warnings.Saw(b.name)) << b.name;
    }
    // The two are the bank's own group and Late.pal; a refused file leaves no dictionary behind.
    EXPECT_EQ(holder->DictionaryCount(), 2u);
    // Counted from the whole size: 65,544 bytes are 8,193 entries.
    testsupport::WriteFile(dir.Path() / "Data/Palette/Long.pal", std::string(65544, '\x02'));
    // The size does not fit in 16 bits: cut down to them, 65,544 would be 8 bytes and the count a
    // single entry.
    const uint16_t longer = holder->LoadGroupFile("Data\\Palette\\Long.pal");
    ASSERT_NE(longer, KTFrameHolder::NoDictionary);
    EXPECT_EQ(holder->Dictionary(longer).EntryCount(), 8193);
}

TEST_F(SpriteBankTest, BadIndexesAndBanksAreFatalAndNameTheFileAndTheFrame)
{
    // Each fault spoils one thing in a bank that otherwise loads, and text is the part of the
    // report that has to name it.
    struct Fault {
        const char* what;
        std::function<void(SpriteBank&)> spoil;
        const char* text;
    } faults[] = {
        {"group past G", [](SpriteBank& b) { b.frames[1].group = 2; }, "frame 1 names group 2 of 2"},
        {"data past the bank", [](SpriteBank& b) { b.frames[1].size = 400; }, "frame 1 lies beyond the end"},
        {"a stream too wide",
         [](SpriteBank& b) {
             // A stream row starts with its first and last column, so 0, 1 asks for two pixels,
             // more than this frame is wide.
             b.frames[0].data = {0, 1, 5, 6};
         },
         "the stream of frame 0 does not fit"},
        {"codes cut short", [](SpriteBank& b) { b.frames[1].data = {0}; }, "frame 1 (4 x 2) needs 2 codes"},
        {"a code past the table",
         [](SpriteBank& b) {
             // A code stands for four pixels, so two codes are the right number for 4 x 2. The
             // fault is the value 2, since a table of two entries has codes 0 and 1.
             b.frames[1].data = {0, 2};
         },
         "frame 1 uses code 2 of a table of 2 entries"},
    };
    for (const Fault& f : faults) {
        SpriteBank bank = Case("zero-group");
        f.spoil(bank);
        try {
            // Load and both fetches share the try block, so the test does not fix at which of them
            // a fault is noticed, just that a fatal report comes before the end.
            Load(bank);
            holder->GetFramePixels(0);
            holder->GetFramePixels(1);
            ADD_FAILURE() << f.what << ": no fatal report";
        } catch (const testsupport::FatalReport&) {
        }
    }
    // The texts, with the file and the frame.
    for (const Fault& f : faults) {
        SpriteBank bank = Case("zero-group");
        f.spoil(bank);
        testsupport::CollectWarnings reports;
        try {
            Load(bank);
            holder->GetFramePixels(0);
            holder->GetFramePixels(1);
        } catch (const testsupport::FatalReport&) {
        }
        EXPECT_TRUE(reports.Saw(f.text)) << f.what;
        EXPECT_TRUE(reports.Saw("Drybarrel")) << f.what;
    }
}

TEST_F(SpriteBankTest, AnIndexCutShortAnywhereIsFatal)
{
    const SpriteBank bank = Case("zero-group");
    const std::string index = bank.Index();
    std::string error;
    // The bank itself is written whole, so the shortened index is the one thing wrong in each
    // round.
    ASSERT_TRUE(fixtures::WriteSpriteBank(dir.Path(), bank, error));
    // The cuts run from an empty file to one byte short of the full index, so each proper
    // beginning of it is tried.
    for (size_t cut = 0; cut < index.size(); ++cut) {
        testsupport::WriteFile(dir.Path() / "Data/Drybarrel.dic", index.substr(0, cut));
        // A new holder for each cut keeps what an earlier, half-finished Load has read out of the
        // next round.
        KTFrameHolder h;
        testsupport::CollectWarnings reports;
        EXPECT_THROW(h.Load(), testsupport::FatalReport) << "cut at " << cut;
        EXPECT_TRUE(reports.Saw("Drybarrel.dic")) << "cut at " << cut;
    }
}

TEST_F(SpriteBankTest, AMissingBankOrIndexIsFatal)
{
    testsupport::CollectWarnings reports;
    KTFrameHolder h;
    EXPECT_THROW(h.Load(), testsupport::FatalReport);
    EXPECT_TRUE(reports.Saw("No Sprite Bank Found !!"));
    // The content is no real bank; it just has to exist for Load to get as far as opening the
    // index. The same holder is used again, so a Load that failed must not prevent another
    // attempt.
    testsupport::WriteFile(dir.Path() / "Data/Drybarrel.bks", "bank");
    EXPECT_THROW(h.Load(), testsupport::FatalReport);
    EXPECT_TRUE(reports.Saw("Unable to open the sprite index file"));
}

TEST_F(SpriteBankTest, TheIndexHeaderIsCheckedAgainstTheBankStamp)
{
    KTFrameHolder& h = Load(Case("rows"));
    // The first stamp is the default one, which the loaded bank is expected to carry, and 7 stands
    // for a foreign index. Four bytes of stamp are the whole file, so the check must not need more
    // than that.
    for (uint32_t stamp : {SpriteBank{}.stamp, 7u}) {
        fixtures::ByteWriter w;
        w.U32(stamp);
        testsupport::WriteFile(dir.Path() / "script.lws", w.Str());
        QFFile file;
        ASSERT_EQ(file.Open("script.lws", QFFile::ModeRead), 0);
        EXPECT_EQ(h.CheckIndexHeader(file), stamp == SpriteBank{}.stamp);
    }
}

}  // namespace

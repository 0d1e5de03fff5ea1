/*
 * Builds small resource files with ResFileBuilder, writes them to a scratch directory and attaches
 * them to a QFResourceManager, whose getters are then asked for what went in. Surfaces are made in
 * a MemorySurfaceHost, so its count and stored pixels show when a picture is made, kept or
 * released; one test uses a real QFDrawManager instead. A file has to be attached before its ids
 * can be found. Faults and missing ids are followed through the warnings the manager reports.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFPicture.h"
#include "QFLibNG/QFResourceManager.h"
#include "support/TestSupport.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace {

using Warnings = testsupport::CollectWarnings;

// The same width, height and seed given to PatternPicture rebuild the expected pixels, which is
// how the tests check a decoded surface. GameFile passes other compression values for two of its
// pictures, so more than the default is read back.
std::string Record(uint16_t w, uint16_t h, uint32_t seed = 0, uint32_t compression = 2)
{
    return fixtures::PictureRecord(fixtures::PatternPicture(w, h, seed), compression);
}

// GameFile and the tests share these ids; 999 is in neither and serves as the missing one.
enum : uint32_t {
    kButton = 10,
    kSlider = 11,
    kToggle = 12,
    kOnDemand = 20,
    kList = 21,
    kCursor = 30,
    kSounds = 40
};

// A mask has as many bits set as there are records, and the records fill the set slots in order:
// with 0b0101 the 8 x 4 picture goes to slot 0 and the 6 x 5 one to slot 2. Keep the sizes and
// seeds in step with the tests, which rebuild the pictures from them.
std::string GameFile()
{
    fixtures::ResFileBuilder b;
    b.States("BTTN", kButton, 2, 0b0101, {Record(8, 4, 1), Record(6, 5, 2, 0)})
        .States("SLID", kSlider, 0, 0b1, {Record(3, 3, 3, 1)})
        .States("TOGL", kToggle, 2, 0b10, {Record(2, 2, 4)})
        .Picture(kOnDemand, 1, Record(5, 4, 5))
        .PictureList(kList, 0, {Record(1, 1), Record(2, 1), Record(3, 1)})
        .Cursor(kCursor, 3, 5, 7, 4, {Record(4, 4, 6), Record(4, 4, 7)})
        .Text(QFResourceManager::kMenuTexts, {u"New game", u"", u"Quit"})
        .Wave(kSounds, {"Data\\Sounds\\a.wav", "b.wav"});
    return b.Build();
}

// The constructor writes the file but leaves attaching to the test. Members are destroyed in
// reverse order, so the manager goes before the host it refers to and before the directory that
// holds its file; keep them declared in this order.
struct Attached {
    Attached(uint16_t depth = 16) : host(depth), manager(host)
    {
        testsupport::WriteFile(dir / "game.res", GameFile());
    }
    testsupport::ScratchDir dir;
    fixtures::MemorySurfaceHost host;
    QFResourceManager manager;
};

}  // namespace

TEST(QFResourceManager, AnswersEveryGetterOfABuiltFile)
{
    Attached a;
    ASSERT_TRUE(a.manager.AddResourceFile(a.dir / "game.res"));
    EXPECT_EQ(QFResourceManager::GetInstance(), &a.manager);
    QFResourceManager& m = a.manager;

    // A control's states: mask 0b0101 fills slots 0 and 2; flag bit 1 puts them in video memory.
    EXPECT_EQ(m.GetStateCount(kButton), 4u);
    // The odd start value shows which calls write their result: an empty slot and an index past
    // the end both set 0, while an unknown id leaves the variable as it was.
    int32_t s0 = -5, s1 = -5, s2 = -5, s3 = -5, s4 = -5;
    EXPECT_TRUE(m.GetStateSurface(kButton, 0, s0));
    EXPECT_TRUE(m.GetStateSurface(kButton, 1, s1));
    EXPECT_TRUE(m.GetStateSurface(kButton, 2, s2));
    // Slot 3 lies within the four states but has no picture, so the call succeeds with surface 0.
    EXPECT_TRUE(m.GetStateSurfaceUnchecked(kButton, 3, s3));
    // Index 4 equals the state count and is the first one out of range: the call fails, yet it
    // still sets the surface to 0.
    EXPECT_FALSE(m.GetStateSurface(kButton, 4, s4));
    EXPECT_EQ(s1, 0);
    EXPECT_EQ(s3, 0);
    EXPECT_EQ(s4, 0);
    ASSERT_NE(a.host.Find(s0), nullptr);
    ASSERT_NE(a.host.Find(s2), nullptr);
    EXPECT_EQ(a.host.Find(s0)->placement, 2u);
    EXPECT_EQ(a.host.Find(s2)->pixels, fixtures::PatternPicture(6, 5, 2).pixels);
    QFGeoPoint2D size;
    EXPECT_TRUE(m.GetResourceSize(kButton, size));
    // Width and height are the largest over all the pictures, each taken by itself: 8 x 4 and 6 x
    // 5 give 8 x 5, a size neither picture has.
    EXPECT_EQ(size.x, 8.0f);
    EXPECT_EQ(size.y, 5.0f);

    int32_t slide = 0, toggle = 0;
    // A control's state count comes from its kind and not from its pictures: the slider has six
    // states and the toggle five, though the file holds one picture for each. Lists and cursors
    // count their pictures.
    EXPECT_EQ(m.GetStateCount(kSlider), 6u);
    EXPECT_TRUE(m.GetStateSurface(kSlider, 0, slide));
    EXPECT_EQ(a.host.Find(slide)->placement, 1u);
    EXPECT_EQ(m.GetStateCount(kToggle), 5u);
    EXPECT_TRUE(m.GetStateSurface(kToggle, 1, toggle));
    EXPECT_EQ(a.host.Find(toggle)->placement, 0u);  // toggles take the default memory whatever the flags

    EXPECT_EQ(m.GetStateCount(kList), 3u);
    EXPECT_TRUE(m.GetResourceSize(kList, size));
    EXPECT_EQ(size.x, 3.0f);

    // The animated cursor: style, hot spot, delay and its pictures.
    EXPECT_EQ(m.GetCursorStyle(kCursor), 3);
    EXPECT_EQ(m.GetPoint(kCursor).x, 5.0f);
    EXPECT_EQ(m.GetPoint(kCursor).y, 7.0f);
    EXPECT_EQ(m.GetCursorDelay(kCursor), 4);
    EXPECT_EQ(m.GetStateCount(kCursor), 2u);

    std::u16string text = u"unchanged";
    EXPECT_TRUE(m.GetText(QFResourceManager::kMenuTexts, 0, text));
    EXPECT_EQ(text, u"New game");
    // An empty string is an entry like the others: the call succeeds and empties the text. Only an
    // index past the end fails, and then the text stays as it was.
    EXPECT_TRUE(m.GetText(QFResourceManager::kMenuTexts, 1, text));
    EXPECT_EQ(text, u"");
    text = u"unchanged";
    EXPECT_FALSE(m.GetText(QFResourceManager::kMenuTexts, 3, text));
    EXPECT_EQ(text, u"unchanged");

    std::string name;
    EXPECT_TRUE(m.GetSoundName(kSounds, 0, name));
    EXPECT_EQ(name, "Data\\Sounds\\a.wav");
    EXPECT_FALSE(m.GetSoundName(kSounds, 2, name));
    EXPECT_EQ(name, "Data\\Sounds\\a.wav");

    EXPECT_TRUE(m.ResourceExists(kButton));
    EXPECT_TRUE(m.ResourceExists(QFResourceManager::kMenuTexts));
    EXPECT_FALSE(m.ResourceExists(999));
}

TEST(QFResourceManager, AMissingIdGivesEachGettersDefault)
{
    Attached a;
    ASSERT_TRUE(a.manager.AddResourceFile(a.dir / "game.res"));
    QFResourceManager& m = a.manager;
    Warnings w;
    // These values must survive the failing calls below, since a getter that finds no resource
    // leaves its output alone.
    int32_t surface = 77;
    QFGeoPoint2D size(1, 1);
    std::u16string text = u"x";
    std::string name = "x";
    EXPECT_EQ(m.GetStateCount(999), 0u);
    EXPECT_FALSE(m.GetStateSurface(999, 0, surface));
    EXPECT_FALSE(m.GetResourceSize(999, size));
    EXPECT_EQ(m.GetPoint(999).x, 0.0f);
    EXPECT_EQ(m.GetCursorStyle(999), 0);
    EXPECT_EQ(m.GetCursorDelay(999), 0);
    EXPECT_FALSE(m.GetText(999, 0, text));
    EXPECT_FALSE(m.GetSoundName(999, 0, name));
    EXPECT_EQ(surface, 77);
    EXPECT_EQ(size.x, 1.0f);
    EXPECT_EQ(text, u"x");
    EXPECT_EQ(name, "x");
    // Eight getters were called and each gives two warnings, first the unknown id and then the
    // failed recovery, which makes 16.
    ASSERT_EQ(w.Texts().size(), 16u);
    EXPECT_EQ(w.Texts()[0], "Asking to recover a resource with unknow id");
    EXPECT_EQ(w.Texts()[1], "Unable to recover a resource");
    // A picture resource asked for as a cursor is no cursor.
    EXPECT_EQ(m.GetCursorStyle(kButton), 0);
    EXPECT_TRUE(w.Saw("Unable to recover a resource"));
}

TEST(QFResourceManager, OnDemandPicturesAreMadeWhenAskedAndReleased)
{
    Attached a;
    ASSERT_TRUE(a.manager.AddResourceFile(a.dir / "game.res"));
    QFResourceManager& m = a.manager;
    // Attaching has already made the surfaces of the other pictures; the on-demand one is missing
    // from this count until it is first asked for.
    const size_t before = a.host.Count();
    int32_t first = 0, second = 0;
    ASSERT_TRUE(m.GetStateSurface(kOnDemand, 0, first));
    EXPECT_EQ(a.host.Count(), before + 1);
    EXPECT_EQ(a.host.Find(first)->pixels, fixtures::PatternPicture(5, 4, 5).pixels);
    m.Release(kOnDemand);
    // The old handle finds nothing after the release, and the next request makes a new surface
    // under another handle. A caller must therefore ask again after a release and not keep the
    // number.
    EXPECT_EQ(a.host.Find(first), nullptr);
    ASSERT_TRUE(m.GetStateSurface(kOnDemand, 0, second));
    EXPECT_NE(second, first);
    EXPECT_EQ(a.host.Count(), before + 1);

    // A released control comes back from its file too.
    int32_t button = 0;
    m.Release(kButton);
    // The on-demand surface is present again, which adds one, and the button's two are gone:
    // before + 1 - 2.
    EXPECT_EQ(a.host.Count(), before - 1);
    ASSERT_TRUE(m.GetStateSurface(kButton, 2, button));
    EXPECT_EQ(a.host.Find(button)->pixels, fixtures::PatternPicture(6, 5, 2).pixels);

    // Cursors and sliders stay; releasing -1 does nothing and says nothing.
    Warnings w;
    const size_t now = a.host.Count();
    m.Release(kCursor);
    m.Release(kSlider);
    m.Release(QFResourceManager::kNoResource);
    EXPECT_EQ(a.host.Count(), now);
    EXPECT_TRUE(w.Texts().empty());
    // An unknown id does warn on release, unlike kNoResource, but only once, because no recovery
    // is tried.
    m.Release(999);
    EXPECT_EQ(w.Texts(), std::vector<std::string>{"Asking to recover a resource with unknow id"});
}

TEST(QFResourceManager, PicturesTakeTheScreensLayout)
{
    Attached a(15);
    ASSERT_TRUE(a.manager.AddResourceFile(a.dir / "game.res"));
    int32_t s = 0;
    ASSERT_TRUE(a.manager.GetStateSurface(kList, 0, s));
    const uint16_t p565 = fixtures::PatternPicture(1, 1).pixels[0];
    // Shifting by 6 drops blue and the lowest green bit; shifting back by 5 leaves room for the
    // blue bits, which are taken over as they are. White 0xFFFF becomes 0x7FFF.
    EXPECT_EQ(a.host.Find(s)->pixels[0], ((p565 >> 6) << 5) | (p565 & 0x1F));
}

TEST(QFResourceManager, RepeatedIdsKeepTheFirstAndMakeNothingMore)
{
    testsupport::ScratchDir dir;
    fixtures::MemorySurfaceHost host;
    QFResourceManager m(host);
    // The three pictures under id 5 differ in size, so the width alone tells which one was kept: 2
    // for the first, 9 or 3 for a later one.
    testsupport::WriteFile(dir / "one.res", fixtures::ResFileBuilder()
                                                .Picture(5, 0, Record(2, 2, 1))
                                                .Picture(5, 0, Record(9, 9, 2))
                                                .Text(6, {u"first"})
                                                .Build());
    testsupport::WriteFile(
        dir / "two.res",
        fixtures::ResFileBuilder().Picture(5, 0, Record(3, 3, 3)).Text(6, {u"second"}).Build());
    ASSERT_TRUE(m.AddResourceFile(dir / "one.res"));
    ASSERT_TRUE(m.AddResourceFile(dir / "two.res"));
    // Both files are accepted, but the repeated ids make no surface: one picture is held, not
    // three.
    EXPECT_EQ(host.Count(), 1u);
    QFGeoPoint2D size;
    ASSERT_TRUE(m.GetResourceSize(5, size));
    EXPECT_EQ(size.x, 2.0f);
    std::u16string text;
    ASSERT_TRUE(m.GetText(6, 0, text));
    EXPECT_EQ(text, u"first");
    // Read again, the resource still comes from the first chunk.
    m.Release(5);
    // The release dropped the surface, so asking for the size reads the picture again and brings
    // the count back to one.
    ASSERT_TRUE(m.GetResourceSize(5, size));
    EXPECT_EQ(size.x, 2.0f);
    EXPECT_EQ(host.Count(), 1u);
}

TEST(QFResourceManager, OverLongStringsAreCutAndTheNextOneReads)
{
    Attached a;
    // Both strings are longer than 4096 characters, where the reader cuts: that is 8192 bytes of
    // UTF-16 text and 4096 bytes of name. The string after each shows that the reader skips the
    // part cut off; otherwise it would start reading in the middle of the long one.
    const std::u16string longText(5000, u'a');
    const std::string longName(4100, 'n');
    testsupport::WriteFile(
        a.dir / "long.res",
        fixtures::ResFileBuilder().Text(1, {longText, u"next"}).Wave(2, {longName, "next.wav"}).Build());
    Warnings w;
    ASSERT_TRUE(a.manager.AddResourceFile(a.dir / "long.res"));
    EXPECT_EQ(w.Texts(), (std::vector<std::string>{"String size is greater than 8kb, truncating",
                                                   "String size is greater than 4kb, truncating"}));
    std::u16string text;
    std::string name;
    ASSERT_TRUE(a.manager.GetText(1, 0, text));
    EXPECT_EQ(text, std::u16string(4096, u'a'));
    ASSERT_TRUE(a.manager.GetText(1, 1, text));
    EXPECT_EQ(text, u"next");
    ASSERT_TRUE(a.manager.GetSoundName(2, 0, name));
    EXPECT_EQ(name.size(), 4096u);
    ASSERT_TRUE(a.manager.GetSoundName(2, 1, name));
    EXPECT_EQ(name, "next.wav");
}

TEST(QFResourceManager, BadFilesAreRefusedWithAWarning)
{
    // One case keeps only the first 10 bytes of this file, so that it ends before the chunk count.
    const std::string good = fixtures::ResFileBuilder().Text(1, {u"kept"}).Build();
    const std::string withPicture =
        fixtures::ResFileBuilder().Text(1, {u"kept"}).Picture(2, 0, Record(4, 4)).Build();
    // keepsText tells how far reading got. A fault in the magic, the version or the chunk count
    // stops it before any chunk; a fault in or after the second chunk leaves the text of the first
    // one in place, although the file as a whole is refused.
    struct Case {
        const char* name;
        std::string bytes;
        const char* warning;
        bool keepsText;
    } cases[] = {
        {"wrong magic", fixtures::ResFileBuilder().Text(1, {u"kept"}).Build(256, "QREZ"),
         "Tried to add a file which is not a resource to the resource manager", false},
        {"version 255", fixtures::ResFileBuilder().Text(1, {u"kept"}).Build(255),
         "Unsupported version of the resource file", false},
        {"unknown tag", fixtures::ResFileBuilder().Text(1, {u"kept"}).Raw("JUNK", 2, "").Build(),
         "Unsupported resource type in resource file (JUNK)", true},
        {"more chunks than the file holds",
         fixtures::ResFileBuilder().Text(1, {u"kept"}).Build(256, "QRES", 2), "cut short at chunk 1 of 2",
         true},
        {"count cut short", good.substr(0, 10), "cut short before its chunk count", false},
        {"picture cut short", withPicture.substr(0, withPicture.size() - 3), "runs past the end", true},
        {"raw picture of the wrong size",
         fixtures::ResFileBuilder()
             .Text(1, {u"kept"})
             .Picture(2, 0, fixtures::RawPictureRecord(4, 4, 0, 4, "abcd"))
             .Build(),
         "raw stored size", true},
        {"picture list count beyond the file",
         fixtures::ResFileBuilder()
             .Text(1, {u"kept"})
             .Raw("PICC", 2, std::string("\0\0\0\0\xff\xff\xff\x7f", 8))
             .Build(),
         "picture count", true},
        {"text cut short",
         fixtures::ResFileBuilder()
             .Text(1, {u"kept"})
             .Raw("TEXT", 2, std::string("\0\0\0\0\x02\0\x09\0ab", 10))
             .Build(),
         "string 0 is cut short", true},
    };
    // Each case gets its own directory, host and manager, so a text kept by one cannot answer for
    // the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchDir dir;
        testsupport::WriteFile(dir / "bad.res", c.bytes);
        fixtures::MemorySurfaceHost host;
        QFResourceManager m(host);
        Warnings w;
        EXPECT_FALSE(m.AddResourceFile(dir / "bad.res"));
        EXPECT_TRUE(w.Saw(c.warning)) << (w.Texts().empty() ? "no warning" : w.Texts()[0]);
        // A faulty picture chunk must not leave a half-made surface behind.
        EXPECT_EQ(host.Count(), 0u);
        std::u16string text;
        EXPECT_EQ(m.GetText(1, 0, text), c.keepsText);
        if (c.keepsText) {
            EXPECT_EQ(text, u"kept");
        }
    }
    fixtures::MemorySurfaceHost host;
    QFResourceManager m(host);
    Warnings w;
    EXPECT_FALSE(m.AddResourceFile("/no/such/file.res"));
}

TEST(QFResourceManager, CursorReadsFromAnotherThreadMeetConsistentTables)
{
    // The input thread reads cursors while the main thread attaches files and reloads pictures.
    Attached a;
    ASSERT_TRUE(a.manager.AddResourceFile(a.dir / "game.res"));
    for (int i = 0; i < 20; ++i) {
        fixtures::ResFileBuilder more;
        // Each file has twenty ids of its own, 1000 to 1019 in the first and 1380 to 1399 in the
        // last, so every attach adds new entries to the tables while the reader is looking things
        // up.
        for (uint32_t k = 0; k < 20; ++k) more.Text(1000 + i * 20 + k, {u"t"});
        testsupport::WriteFile(a.dir / ("more" + std::to_string(i) + ".res"), more.Build());
    }
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        while (!stop) {
            // These are the values GameFile gave the cursor. A lookup that met a table in the
            // middle of a change would give the missing id's 0 or a wrong number. Mismatches are
            // only counted here and judged after the join.
            if (a.manager.GetCursorStyle(kCursor) != 3 || a.manager.GetCursorDelay(kCursor) != 4 ||
                a.manager.GetStateCount(kCursor) != 2)
                ++bad;
        }
    });
    // Every twentieth pass attaches one of the twenty files. In between, a button or a list is
    // released and at once asked for again, so the picture tables keep changing too.
    for (int i = 0; i < 400; ++i) {
        if (i % 20 == 0) a.manager.AddResourceFile(a.dir / ("more" + std::to_string(i / 20) + ".res"));
        a.manager.Release(i % 2 ? kButton : kList);
        a.manager.GetStateCount(i % 2 ? kButton : kList);
    }
    // The flag has to be set before the join, or the reader would never leave its loop.
    stop = true;
    reader.join();
    EXPECT_EQ(bad, 0);
}

TEST(QFResourceManager, MakesItsSurfacesInTheProcessDrawManager)
{
    for (auto format : {platform::PixelFormat16::Rgb565, platform::PixelFormat16::Rgb555}) {
        // The setting belongs to the class and not to one object, so it is made before the draw
        // manager exists and cleared after the inner block has destroyed it.
        QFDrawManager::SetPixelFormatSetting(format);
        {
            QFDrawManager draw;
            draw.Init(64, 48, 1);
            testsupport::ScratchDir dir;
            testsupport::WriteFile(dir / "game.res", GameFile());
            // Made without a host, the manager puts its surfaces into the draw manager above. It
            // is declared later and so destroyed first, while that draw manager still exists.
            QFResourceManager m;
            ASSERT_TRUE(m.AddResourceFile(dir / "game.res"));
            int32_t s = 0;
            ASSERT_TRUE(m.GetStateSurface(kButton, 2, s));
            EXPECT_EQ(draw.GetSurfaceWidth(s), 6);
            EXPECT_EQ(draw.GetSurfaceHeight(s), 5);
            QFPicture back;
            ASSERT_TRUE(back.CaptureSurface(draw, s));
            auto want = fixtures::PatternPicture(6, 5, 2).pixels;
            if (format == platform::PixelFormat16::Rgb555)
                for (auto& p : want) p = static_cast<uint16_t>(((p >> 6) << 5) | (p & 0x1F));
            // 30 is the 6 x 5 pixels of the picture in slot 2.
            EXPECT_EQ(std::vector<uint16_t>(back.Pixels16(), back.Pixels16() + 30), want);
            m.Release(kButton);
            // A width of 0 shows that the handle no longer names a surface.
            EXPECT_EQ(draw.GetSurfaceWidth(s), 0);
        }
        QFDrawManager::ClearPixelFormatSetting();
    }
}

TEST(QFResourceManager, ResourcesBeforeAnUnknownTagStayRecoverable)
{
    // The file is refused but stays open: its on-demand picture is read from it later.
    testsupport::ScratchDir dir;
    testsupport::WriteFile(
        dir / "part.res",
        fixtures::ResFileBuilder().Picture(7, 1, Record(3, 2, 9)).Raw("JUNK", 8, "").Build());
    fixtures::MemorySurfaceHost host;
    QFResourceManager m(host);
    Warnings w;
    EXPECT_FALSE(m.AddResourceFile(dir / "part.res"));
    EXPECT_TRUE(m.ResourceExists(7));
    int32_t s = 0;
    ASSERT_TRUE(m.GetStateSurface(7, 0, s));
    EXPECT_EQ(host.Find(s)->pixels, fixtures::PatternPicture(3, 2, 9).pixels);
}

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "SpriteTestSetup.h"
#include "game/level/KTGroundMark.h"
#include "support/TestSupport.h"

using leveltest::RecordingCanvas;
using leveltest::RecordingSprite;
using leveltest::StandInFrames;
using leveltest::StandInView;
using testsupport::CollectWarnings;
using testsupport::ScratchDir;

namespace {

// View and screen are the same box, so without scrolling a mark has the same coordinates on the
// map and on the screen.
const QFGeoBoundingBox2D kView(0, 0, 800, 600);
const QFGeoBoundingBox2D kScreen(0, 0, 800, 600);

struct Marks {
    StandInView view;
    StandInFrames frames;
    RecordingCanvas canvas;
    // The unique_ptr below takes ownership. This bare pointer is kept for looking at the recorded
    // calls and is valid as long as marks lives.
    RecordingSprite* sprite = new RecordingSprite;
    KTGroundMark marks{std::unique_ptr<KTLevelSprite>(sprite), canvas, frames};

    Marks() { marks.Prepare(); }
    // One frame of the mission world; the counter moves on after it.
    void Frame(const QFGeoBoundingBox2D& viewBox = kView)
    {
        // Draws with the counter as it stands and moves it afterwards, so a counter set by a test
        // is the one its first frame sees.
        marks.Draw(0, viewBox, kScreen);
        ++view.counter;
    }
};

std::vector<uint16_t> Steps(KTGroundMark& marks)
{
    std::vector<uint16_t> out;
    for (uint32_t i = 0; i < marks.Marks().Count(); ++i) out.push_back(marks.Marks().At(int32_t(i)).step);
    return out;
}

}  // namespace

// Follows the surface from its creation to its release. The inner scope destroys the marks while
// the canvas is still there to show the deletion.
TEST(GroundMark, PrepareAndAdd)
{
    StandInFrames frames;
    RecordingCanvas canvas;
    auto* sprite = new RecordingSprite;
    {
        KTGroundMark marks(std::unique_ptr<KTLevelSprite>(sprite), canvas, frames);
        EXPECT_EQ(marks.SurfaceId(), -1);
        marks.Prepare();
        EXPECT_EQ(frames.resources, std::vector<uint32_t>{68});
        ASSERT_EQ(sprite->filled.size(), 1u);
        EXPECT_EQ(sprite->filled[0], (std::vector<uint32_t>{0, 1068, 6, 2, 0, 3}));
        EXPECT_EQ(canvas.created, (std::vector<std::pair<uint16_t, uint16_t>>{{32, 16}}));
        EXPECT_EQ(marks.SurfaceId(), 7);
        // The surface of 32 by 16 is centred on the origin, which gives -16 to 16 and -8 to 8.
        // AddMark shifts by the same halves: (100, 50) becomes (84, 42).
        EXPECT_EQ(sprite->footprint, QFGeoBoundingBox2D(-16, -8, 16, 8));
        // Centred on the order point.
        marks.AddMark(QFGeoPoint2D(100, 50), 2);
        ASSERT_EQ(marks.Marks().Count(), 1u);
        EXPECT_EQ(marks.Marks().At(0).point, QFGeoPoint2D(84, 42));
        EXPECT_EQ(marks.Marks().At(0).layer, 2);
        EXPECT_TRUE(canvas.deleted.empty());
    }
    EXPECT_EQ(canvas.deleted, std::vector<int32_t>{7});
}

// Frames 0 to 5, each for two frames of the mission world: which frame a mark shows first
// depends on whether the counter is odd or even when it is first drawn.
TEST(GroundMark, AgesOnEvenFrames)
{
    struct Case {
        uint32_t firstCounter;
        std::vector<uint16_t> frames;
    };
    // A mark is drawn first and aged afterwards. Starting at counter 1, frame 0 shows at 1 and 2,
    // and frame 5 at 11 and 12, twelve drawings in all. Starting at 2, the mark already ages after
    // its first drawing, so frame 0 shows once and eleven drawings remain.
    const Case cases[] = {
        {1, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
        {2, {0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5}},
    };
    for (const Case& c : cases) {
        Marks m;
        m.view.counter = c.firstCounter;
        m.marks.AddMark(QFGeoPoint2D(100, 100), 0);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            EXPECT_EQ(m.marks.Marks().Count(), 1u) << "before drawing " << i;
            m.Frame();
        }
        EXPECT_EQ(m.sprite->Frames(), c.frames) << "first counter " << c.firstCounter;
        EXPECT_EQ(m.marks.Marks().Count(), 0u) << "removed at the end of its last drawing";
        // One more frame shows that a removed mark is not drawn again.
        m.Frame();
        EXPECT_EQ(m.sprite->drawn.size(), c.frames.size());
    }
}

// Follows one mark from the sprite into surface 7 and from there to the screen surface 0, then
// separates the test against the view from the test against the screen.
TEST(GroundMark, DrawsThroughTheSurfaceWithTheWorldsBlitValue)
{
    Marks m;
    m.marks.AddMark(QFGeoPoint2D(100, 100), 3);
    m.Frame();
    ASSERT_EQ(m.sprite->drawn.size(), 1u);
    EXPECT_EQ(m.sprite->drawn[0].surface, 7);
    EXPECT_EQ(m.sprite->drawn[0].row, 0);
    EXPECT_EQ(m.sprite->layer, 3);
    EXPECT_EQ(m.sprite->map, QFGeoPoint2D(84, 92)) << "the map position derived from the screen point";
    ASSERT_EQ(m.canvas.blits.size(), 1u);
    const RecordingCanvas::Blit& b = m.canvas.blits[0];
    EXPECT_EQ(b.kind, "software");
    EXPECT_EQ(b.source, 7);
    EXPECT_EQ(b.target, 0);
    EXPECT_EQ(b.a, 0x1234);
    EXPECT_EQ(b.b, 0xF81F);
    EXPECT_EQ(b.flags, 1u);
    // The corner (84, 92) plus the surface's 32 by 16 gives (116, 108).
    EXPECT_EQ(b.targetBox, QFGeoBoundingBox2D(84, 92, 116, 108));

    // Drawn into the surface but off the screen rectangle: no blit.
    m.marks.Marks().At(0).point = QFGeoPoint2D(700, 700);
    // The wider view contains (700, 700), so the sprite is drawn a second time, but the screen
    // ends at 600 in height and the blit is left out.
    m.marks.Draw(0, QFGeoBoundingBox2D(0, 0, 1000, 1000), kScreen);
    EXPECT_EQ(m.sprite->drawn.size(), 2u);
    EXPECT_EQ(m.canvas.blits.size(), 1u);
}

TEST(GroundMark, OutOfViewWaitsAndTwoMarksAgeApart)
{
    Marks m;
    m.marks.AddMark(QFGeoPoint2D(900, 100), 0);  // right of the view
    // Counters 0 to 4 include even values, yet the mark keeps step 0: a mark outside the view does
    // not age.
    for (int i = 0; i < 5; ++i) m.Frame();
    EXPECT_TRUE(m.sprite->drawn.empty());
    EXPECT_EQ(Steps(m.marks), std::vector<uint16_t>{0});
    // Scrolled to it, it starts from its step. Counter 5 is odd.
    const QFGeoBoundingBox2D scrolled(400, 0, 1200, 600);
    m.Frame(scrolled);
    // Counter 6 is even, so the mark still shows frame 0 here and goes to step 1 afterwards.
    m.Frame(scrolled);
    EXPECT_EQ(m.sprite->Frames(), (std::vector<uint16_t>{0, 0}));

    // A second mark at the same point is drawn and aged on its own.
    m.marks.AddMark(QFGeoPoint2D(900, 100), 0);
    m.Frame(scrolled);  // counter 7: no step
    m.Frame(scrolled);  // counter 8
    // Counters 7 and 8 each draw frame 1 for the older mark and frame 0 for the newer. The even 8
    // then moves the steps to 2 and 1.
    EXPECT_EQ(m.sprite->Frames(), (std::vector<uint16_t>{0, 0, 1, 0, 1, 0}));
    EXPECT_EQ(Steps(m.marks), (std::vector<uint16_t>{2, 1}));
}

TEST(GroundMark, SaveAndLoad)
{
    ScratchDir dir;
    const std::string path = dir / "marks";
    {
        Marks m;
        m.marks.AddMark(QFGeoPoint2D(100, 100), 1);
        // An even counter makes the one drawing age the first mark, so the file holds two
        // different steps.
        m.view.counter = 0;
        m.Frame();  // step 1
        m.marks.AddMark(QFGeoPoint2D(300, 200.5f), 2);
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(m.marks.Serialize(file));
    }
    Marks loaded;
    loaded.marks.AddMark(QFGeoPoint2D(1, 1), 9);  // replaced by what is read
    QFFile file;
    ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
    ASSERT_TRUE(loaded.marks.Serialize(file));
    ASSERT_EQ(loaded.marks.Marks().Count(), 2u);
    EXPECT_EQ(loaded.marks.Marks().At(0).point, QFGeoPoint2D(84, 92));
    EXPECT_EQ(loaded.marks.Marks().At(0).step, 1);
    EXPECT_EQ(loaded.marks.Marks().At(0).layer, 1);
    // 300 - 16 is 284 and 200.5 - 8 is 192.5, so the fraction of a coordinate survives the file.
    EXPECT_EQ(loaded.marks.Marks().At(1).point, QFGeoPoint2D(284, 192.5f));
    EXPECT_EQ(loaded.marks.Marks().At(1).step, 0);
    EXPECT_EQ(loaded.marks.Marks().At(1).layer, 2);
}

TEST(GroundMark, EmptyListAndDamagedFiles)
{
    ScratchDir dir;
    {
        Marks m;
        QFFile file;
        ASSERT_EQ(file.Open(dir / "empty", QFFile::ModeWrite), 0);
        ASSERT_TRUE(m.marks.Serialize(file));
    }
    // The signature is taken from a file just written, so the damaged files below differ from a
    // good one only behind it.
    const std::string empty = testsupport::ReadFile(dir / "empty");
    ASSERT_EQ(empty.size(), 16u + 4u) << "the signature and a count of 0";
    EXPECT_EQ(empty.substr(16), std::string(4, '\0'));

    // A count the file cannot hold, and a file cut inside its second mark.
    const std::string signature = empty.substr(0, 16);
    // The length is given because the bytes contain zeros, at which a plain literal would end. One
    // mark takes 12 bytes.
    const std::string oneMark = std::string("\x02\x00\x01\x00", 4) + std::string(8, '\0');
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t kept;
    };
    // The third case announces two marks and holds one whole mark and 6 of the 12 bytes of the
    // next, so one is kept. With a bad count none is kept.
    const Case cases[] = {
        {"huge count", signature + std::string("\xff\xff\xff\x7f", 4), 0},
        {"negative count", signature + std::string("\xff\xff\xff\xff", 4), 0},
        {"cut short", signature + std::string("\x02\x00\x00\x00", 4) + oneMark + oneMark.substr(0, 6), 1},
    };
    for (const Case& c : cases) {
        testsupport::WriteFile(dir / "bad", c.bytes);
        Marks m;
        // A mark from before the reading, which must be gone even when the reading fails: the bad
        // counts leave an empty list.
        m.marks.AddMark(QFGeoPoint2D(1, 1), 9);
        CollectWarnings warnings;
        QFFile file;
        ASSERT_EQ(file.Open(dir / "bad", QFFile::ModeRead), 0);
        EXPECT_FALSE(m.marks.Serialize(file)) << c.name;
        EXPECT_TRUE(warnings.Saw("Serialize failed reason is")) << c.name;
        EXPECT_EQ(m.marks.Marks().Count(), c.kept) << c.name << ": the marks read so far are kept";
    }
}

// A step past the last frame has no frame to show: such a mark is dropped without drawing.
TEST(GroundMark, StepPastTheLastFrameIsDropped)
{
    Marks m;
    m.marks.AddMark(QFGeoPoint2D(100, 100), 0);
    // The frames run from 0 to 5, so step 9 is set by hand to get a value that ageing never
    // reaches.
    m.marks.Marks().At(0).step = 9;
    m.Frame();
    EXPECT_TRUE(m.sprite->drawn.empty());
    EXPECT_EQ(m.marks.Marks().Count(), 0u);
}

#include "game/ui/KTMenuFrameControl.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MenuSoundFixture.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "RendererFixture.h"
#include "support/MenuTestSlider.h"

using namespace renderertest;
using menutest::MenuTestSegment;
using menutest::MenuTestSlider;

namespace {

using Ids = std::vector<uint32_t>;
// Both sounds have 11 in the upper 16 bits; the lower half tells a step (1) from a release (0).
constexpr uint32_t kStep = 11 * 65536 + 1, kRelease = 11 * 65536;
constexpr uint16_t kHeld = QFUIPointer::LeftHeld, kClick = QFUIPointer::LeftClick,
                   kDouble = QFUIPointer::LeftDoubleClick;
// Segments of 60 x 40 from (10, 10): the slider spans (10, 10)-(310, 50) with five.
const QFGeoBoundingBox2D kAt{10, 10, 10, 10};

class KTMenuFrameControlTest : public menusound::MenuSoundTest {
protected:
    // The screen is created after the base fixture is set up and reset before that is torn down,
    // which is why it sits behind a pointer instead of being a plain member.
    void SetUp() override
    {
        menusound::MenuSoundTest::SetUp();
        screen = std::make_unique<RendererScreen>();
    }
    void TearDown() override
    {
        screen.reset();
        menusound::MenuSoundTest::TearDown();
    }
    QFPointerEvent At(float x, float y, uint16_t edges)
    {
        QFPointerEvent event;
        event.position = QFGeoPoint2D(x, y);
        event.edges = edges;
        // The slider takes and gives up the capture through the event's owner, so the tests can
        // read it back from ui.
        event.owner = &ui;
        return event;
    }

    std::unique_ptr<RendererScreen> screen;
    QFUserInterface ui;
};

// Reduces an answer to its code, with -1 for none. It also checks that the answer is a single
// message from this control with value 0: the message does not carry the slider's value, so a
// caller has to read that from the slider.
int32_t Code(QFUIMessage* answer, QFControl& control)
{
    if (!answer) return -1;
    EXPECT_EQ(answer->source, static_cast<void*>(&control));
    EXPECT_EQ(answer->value, 0);
    EXPECT_EQ(answer->next, nullptr);
    return static_cast<int32_t>(answer->code);
}

// One event and what must hold right after it. In the rows, state is 0 when idle, 1 when hovered
// and 2 while dragging; code 0 reports entering, 16 a changed value and 2 a release.
struct Step {
    float x, y;
    uint16_t edges;
    int32_t code;  // -1: no answer
    int32_t state, value;
    bool captured;
};
struct Script {
    const char* name;
    int32_t segments;
    std::vector<Step> steps;
    // All sounds of the whole script in order, not per step.
    Ids sounds;
    // Per segment after the last step: its pointer state, then whether it is selected.
    std::string pointers, selected;
};

TEST_F(KTMenuFrameControlTest, PointerScripts)
{
    // The value is the pointer's distance from the left edge divided by the segment width, rounded
    // down: x = 135 gives (135 - 10) / 60 = 2. Leaving to the right at 320 gives 5, one past the
    // last index, since only a drag limits the value: there 500 gives 8, cut to 4, and -100 ends
    // at 0. Entering answers 0 even if the value changes with it, and a value change in the
    // release frame answers 16 in place of 2, with the step sound instead of the release sound.
    const Script scripts[] = {
        {"entering, resting, crossing borders, leaving sideways",
         5,
         {{40, 30, 0, 0, 1, 0, false},
          {45, 30, 0, -1, 1, 0, false},
          {75, 30, 0, 16, 1, 1, false},
          {135, 30, 0, 16, 1, 2, false},
          {140, 30, 0, -1, 1, 2, false},
          {195, 30, 0, 16, 1, 3, false},
          {320, 30, 0, 16, 0, 5, false}},
         {kStep, kStep, kStep, kStep, kStep},
         "00000",
         "00000"},
        {"leaving through the top keeps the value",
         5,
         {{40, 30, 0, 0, 1, 0, false}, {40, 5, 0, -1, 0, 0, false}},
         {kStep},
         "00000",
         "00000"},
        {"a press on the third dragged far right stops at the last",
         5,
         {{160, 30, 0, 0, 1, 2, false},
          {160, 30, kHeld, -1, 2, 2, true},
          {500, 30, kHeld, 16, 2, 4, true},
          {500, 90, kHeld, -1, 2, 4, true},
          {500, 30, kClick, 2, 0, 4, false}},
         {kStep, kStep, kRelease},
         "00001",
         "00001"},
        {"dragged far left and up stops at the first",
         5,
         {{160, 30, 0, 0, 1, 2, false},
          {160, 30, kHeld, -1, 2, 2, true},
          {-100, -100, kHeld, 16, 2, 0, true}},
         {kStep, kStep},
         "30000",
         "00000"},
        {"a release without a change in its frame",
         5,
         {{40, 30, 0, 0, 1, 0, false}, {40, 30, kHeld, -1, 2, 0, true}, {45, 30, kClick, 2, 1, 0, false}},
         {kStep, kRelease},
         "10000",
         "10000"},
        {"a change in the release frame reports the change",
         5,
         {{40, 30, 0, 0, 1, 0, false}, {40, 30, kHeld, -1, 2, 0, true}, {100, 30, kClick, 16, 1, 1, false}},
         {kStep, kStep},
         "01000",
         "00000"},
        {"a double click's release ends the drag",
         5,
         {{40, 30, 0, 0, 1, 0, false}, {40, 30, kHeld, -1, 2, 0, true}, {40, 30, kDouble, 2, 1, 0, false}},
         {kStep, kRelease},
         "30000",
         "00000"},
        {"entering with the button held does nothing",
         5,
         {{40, 30, kHeld, -1, 0, 0, false}},
         {},
         "00000",
         "00000"},
        {"no segments",
         0,
         {{40, 30, 0, 0, 1, 0, false},
          {200, 30, 0, -1, 1, 0, false},
          {200, 30, kHeld, -1, 2, 0, true},
          {500, 30, kHeld, -1, 2, 0, true},
          {500, 30, kClick, 2, 0, 0, false}},
         {kStep, kRelease},
         "",
         ""},
    };
    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        MenuTestSlider slider;
        if (script.segments > 0) {
            ASSERT_TRUE(slider.CreateSegments(u"level", kAt, 7, kButton, script.segments));
        } else {
            // Without segments there is no picture size to build the box from, so the full box is
            // given; the same coordinates then serve every script.
            slider.Create(u"level", {10, 10, 310, 50}, 7);
        }
        ASSERT_EQ(slider.Box(), QFGeoBoundingBox2D(10, 10, 310, 50));
        // Drops whatever sounded before the first step, so that only the script's own sounds are
        // compared.
        Played();
        for (size_t i = 0; i < script.steps.size(); ++i) {
            const Step& step = script.steps[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(Code(slider.HandlePointer(At(step.x, step.y, step.edges)), slider), step.code);
            EXPECT_EQ(slider.State(), step.state);
            EXPECT_EQ(slider.Value(), step.value);
            EXPECT_EQ(ui.GetCapture() == &slider, step.captured);
        }
        EXPECT_EQ(Played(), script.sounds);
        std::string pointers, selected;
        for (int32_t i = 0; i < slider.Count(); ++i) {
            pointers += char('0' + slider.At(i).pointer);
            selected += slider.At(i).selected ? '1' : '0';
        }
        EXPECT_EQ(pointers, script.pointers);
        EXPECT_EQ(selected, script.selected);
        // The script dragged far left ends with the button still held, and its slider dies at the
        // end of this pass; ui must not keep it as its capture.
        ui.SetCapture(nullptr);
    }
}

// A segment that answers CollectDraw as told and counts its updates and destructions.
struct ScriptedSegment : QFControl {
    // Shared by all instances, so it keeps counting across sliders until a test sets it back to 0.
    static inline int destroyed = 0;
    ~ScriptedSegment() override { ++destroyed; }
    void SetDrawTarget(int32_t surface) override { target = surface; }
    void ReleaseResources() override { ++released; }
    void Update() override { ++updates; }
    void Invalidate() override { ++invalidations; }
    // The status is written anew at each call, so a test can set it at any time before collecting.
    QFDrawRecord* CollectDraw(uint32_t) override
    {
        if (status < 0) return nullptr;
        m_drawRecord.status = QFDrawStatus(status);
        return &m_drawRecord;
    }
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override
    {
        edges = event.edges;
        return &m_message;
    }

    int32_t status = -1;  // -1: no record
    int32_t target = -1, released = 0, updates = 0, invalidations = 0;
    uint16_t edges = 0;
};

// Opens the allocation to the tests. The slider owns the returned array: the pointer is dead after
// the next Make or once the slider is gone.
struct ScriptedSlider : KTMenuFrameControl {
    ScriptedSegment* Make(int32_t count) { return AllocateSegments<ScriptedSegment>(count); }
};

// The slider's record is the largest segment status, at least Draw, without a box; its Update
// draws every segment but those whose record said up to date.
TEST_F(KTMenuFrameControlTest, DrawingThroughTheSegments)
{
    struct Case {
        std::vector<int32_t> statuses;  // -1: no record
        int32_t status;                 // of the slider's record; -1: none
        std::vector<int32_t> updates;
    };
    // Two segments that are up to date still give status 1, the lower limit, though neither is
    // then updated. A segment without a record counts as not up to date: with {0, 2, -1} the
    // slider reports 2 and updates the second and third.
    const Case cases[] = {
        {{-1, -1}, -1, {1, 1}},
        {{0, 0}, 1, {0, 0}},
        {{0, 2, -1}, 2, {0, 1, 1}},
        {{1, 3, 0}, 3, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.statuses));
        ScriptedSlider slider;
        slider.Create(u"level", {0, 0, 10, 10}, 0);
        ScriptedSegment* segments = slider.Make(int32_t(c.statuses.size()));
        for (size_t i = 0; i < c.statuses.size(); ++i) segments[i].status = c.statuses[i];
        // Collecting comes before Update, which goes by the statuses gathered here.
        QFDrawRecord* record = slider.CollectDraw(3);
        if (c.status < 0) {
            EXPECT_EQ(record, nullptr);
        } else {
            ASSERT_NE(record, nullptr);
            EXPECT_EQ(int32_t(record->status), c.status);
            EXPECT_EQ(record->control, &slider);
            EXPECT_EQ(record->box.max.x - record->box.min.x, 0);
            EXPECT_EQ(record->next, nullptr);
        }
        slider.Update();
        for (size_t i = 0; i < c.statuses.size(); ++i) EXPECT_EQ(segments[i].updates, c.updates[i]) << i;
    }

    // Every segment takes the target, the release and the invalidation, and sees the pointer
    // without the right button's bits; a new allocation and the slider's end delete them all.
    ScriptedSegment::destroyed = 0;
    {
        ScriptedSlider slider;
        slider.Create(u"level", {0, 0, 10, 10}, 0);
        // These two exist only to be replaced: the next Make deletes them, which gives the count
        // of 2, and the three that follow bring it to 5 when the block ends.
        slider.Make(2);
        ScriptedSegment* segments = slider.Make(3);
        EXPECT_EQ(ScriptedSegment::destroyed, 2);
        slider.SetDrawTarget(4);
        slider.ReleaseResources();
        slider.Invalidate();
        // Only the right button's bits are removed; the left click and the middle press must
        // arrive unchanged.
        slider.HandlePointer(
            At(5, 5, kClick | QFUIPointer::RightHeld | QFUIPointer::RightClick | QFUIPointer::MiddlePressed));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(segments[i].target, 4);
            EXPECT_EQ(segments[i].released, 1);
            EXPECT_EQ(segments[i].invalidations, 1);
            EXPECT_EQ(segments[i].edges, kClick | QFUIPointer::MiddlePressed);
        }
    }
    EXPECT_EQ(ScriptedSegment::destroyed, 5);
}

// SetBox and MoveTo move the slider and every segment by the corner's offset; sizes stay.
TEST_F(KTMenuFrameControlTest, MovingKeepsTheRow)
{
    MenuTestSlider slider;
    ASSERT_TRUE(slider.CreateSegments(u"level", kAt, 7, kButton, 3));
    EXPECT_EQ(slider.Box(), QFGeoBoundingBox2D(10, 10, 190, 50));
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(slider.At(i).Box(), QFGeoBoundingBox2D(10 + 60 * i, 10, 70 + 60 * i, 50)) << i;
        EXPECT_EQ(slider.At(i).Id(), 7);
        // The segments are linked in a ring, the last one back to the first: for i = 2, (2 + 1) %
        // 3 = 0.
        EXPECT_EQ(slider.At(i).link, &slider.At((i + 1) % 3));
    }
    // Only the min corner counts, and the 1 x 1 size is ignored. The corner goes from (10, 10) to
    // (40, 30), so everything shifts by (30, 20) and the right edge from 190 to 220.
    slider.SetBox({40, 30, 41, 31});
    EXPECT_EQ(slider.Box(), QFGeoBoundingBox2D(40, 30, 220, 70));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(slider.At(i).Box(), QFGeoBoundingBox2D(40 + 60 * i, 30, 100 + 60 * i, 70)) << i;
    slider.MoveTo(QFGeoPoint2D(0, 0));
    EXPECT_EQ(slider.Box(), QFGeoBoundingBox2D(0, 0, 180, 40));
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(slider.At(i).Box(), QFGeoBoundingBox2D(60 * i, 0, 60 + 60 * i, 40)) << i;
    // The value follows the moved box.
    slider.HandlePointer(At(130, 20, 0));
    // From the new left edge 130 / 60 gives 2; measured from the previous edge at 40 it would be
    // 90 / 60, so 1.
    EXPECT_EQ(slider.Value(), 2);
}

}  // namespace

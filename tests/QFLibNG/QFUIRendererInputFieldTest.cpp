#include "QFLibNG/QFUIRendererInputField.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFTextLineBuffer.h"
#include "TextFixture.h"
#include "tools/ResFileBuilder.h"

namespace {

enum : int32_t { kField = 20, kNoCaret = 21 };
constexpr uint16_t kFieldColour = 0x0010, kCaretColour = 0xFFFF;

std::string Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    return fixtures::PictureRecord({w, h, std::vector<uint16_t>(size_t{w} * h, colour)}, 0);
}

// A field 60 x 20 at (20, 30) with a text box of 16 pixels (four characters) from (5, 2).
std::string FieldFile()
{
    std::vector<std::string> states(5, Solid(60, 20, kFieldColour));
    fixtures::ResFileBuilder b;
    b.PictureList(kNoCaret, 0, states);
    states.push_back(Solid(1, 8, kCaretColour));
    b.PictureList(kField, 0, states);
    return b.Build();
}

struct Field {
    texttest::TextScreen s;
    std::unique_ptr<QFResourceManager> resources = s.Resources(FieldFile());
    QFTextLineBuffer line;
    QFUIRendererInputField field;

    explicit Field(int32_t resource = kField)
    {
        line.SetFonts(&s.AddFont("Field"), nullptr);
        field.SetBox({20, 30, 20, 50});
        field.SetResource(resource);
        field.SetDrawTarget(0);
        field.SetLineBuffer(&line);
        field.SetTextBox({5, 2, 21, 18});
    }
    ~Field() { resources.reset(); }
    // The text box's glyphs, moved to the text box's corner.
    std::string Text()
    {
        s.screen.Fill(0, texttest::kBack);
        last = field.Draw(1);
        return s.Glyphs();
    }
    bool last = false;
};

}  // namespace

// A caret at the box's width shows everything before it and nothing after; typing on scrolls
// the text left and keeps the caret at the right edge.
TEST(UIRendererInputField, VisibleTextAroundTheCaret)
{
    Field f;
    EXPECT_EQ(f.field.TextBox(), QFGeoBoundingBox2D(25, 32, 41, 48));
    f.line.SetText(u"abcdef");
    // (box height 16 - ascent 6) / 2 = 5 below the box's top; the layout's margin 2 right of it.
    EXPECT_EQ(f.Text(), "37: 27=abcd\n");
    for (int i = 0; i < 4; ++i) f.line.MoveCaret(QFTextLineBuffer::CaretRight);
    EXPECT_EQ(f.line.CaretOffset(), 16);
    EXPECT_EQ(f.Text(), "37: 27=abcd\n");
    f.line.SetEditing(true);
    EXPECT_EQ(f.Text(), "37: 27=cdef\n");
    EXPECT_TRUE(f.last);
    // The caret at the text box's right edge.
    auto px = f.s.screen.Pixels(0);
    EXPECT_NE(f.s.screen.At(px, 41, 32), f.s.screen.At(px, 42, 32));
    EXPECT_EQ(f.s.screen.At(px, 40, 32), f.s.screen.At(px, 42, 32));
    EXPECT_TRUE(f.line.InsertChar(u'g'));
    EXPECT_EQ(f.Text(), "37: 27=defg\n");
}

// The suffix stands at the right of the text box while not editing.
TEST(UIRendererInputField, Suffix)
{
    Field f;
    f.line.SetText(u"a");
    f.field.SetSuffix(u"z");
    f.field.SetShowSuffix(true);
    EXPECT_EQ(f.Text(), "37: 27=a 33=z\n");
    f.field.SetTextMode(0);
    EXPECT_EQ(f.Text(), "");
    EXPECT_FALSE(f.last);
}

// A text box outside the field and a missing caret picture are reported: the box stays, the
// text is drawn without a caret and the draw answers false.
TEST(UIRendererInputField, Warnings)
{
    Field f(kNoCaret);
    screentest::Warnings warnings;
    EXPECT_FALSE(f.field.SetTextBox({50, 2, 70, 18}));
    EXPECT_TRUE(
        warnings.Saw("Unable to set the new text field box : the relative given box is not inside the "
                     "widget bounding box"));
    EXPECT_EQ(f.field.TextBox(), QFGeoBoundingBox2D(25, 32, 41, 48));
    f.line.SetText(u"ab");
    f.line.SetEditing(true);
    EXPECT_EQ(f.Text(), "37: 27=ab\n");
    EXPECT_FALSE(f.last);
    EXPECT_TRUE(warnings.Saw("Unable to retrieve a resource for the input field renderer"));
    // Moving the field takes the text box along.
    f.field.SetBox({100, 60, 160, 80});
    EXPECT_EQ(f.field.TextBox(), QFGeoBoundingBox2D(105, 62, 121, 78));
}

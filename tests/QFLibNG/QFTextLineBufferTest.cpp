#include "QFLibNG/QFTextLineBuffer.h"

#include <gtest/gtest.h>

#include <string_view>

#include "TextFixture.h"

namespace {

// Every character 4 pixels wide, plus the font's spacing of 1.
struct Buffer {
    texttest::TextScreen screen;
    QFTextLineBuffer line;
    Buffer() { line.SetFonts(&screen.AddFont("Line", texttest::kHeight, 1), nullptr); }
};

}  // namespace

// The caret stands on the start record of an empty buffer and after a move home; deleting
// before it there changes nothing.
TEST(TextLineBuffer, CaretOnTheStartRecord)
{
    Buffer b;
    EXPECT_EQ(b.line.CaretIndex(), -1);
    EXPECT_EQ(b.line.CaretOffset(), 0);
    b.line.SetText(u"abc");
    EXPECT_EQ(b.line.CaretIndex(), -1);  // the caret goes to the start
    b.line.SetEditing(true);
    EXPECT_TRUE(b.line.IsEditing());
    EXPECT_EQ(b.line.CaretIndex(), 2);  // editing puts it at the end
    EXPECT_EQ(b.line.CaretOffset(), 15);
    b.line.MoveCaret(QFTextLineBuffer::CaretHome);
    EXPECT_EQ(b.line.CaretIndex(), -1);
    const uint8_t edits = b.line.EditCount();
    b.line.DeleteAt(-1);
    EXPECT_EQ(b.line.GetText(), u"abc");
    EXPECT_EQ(b.line.EditCount(), edits);
    b.line.MoveCaret(QFTextLineBuffer::CaretLeft);
    EXPECT_EQ(b.line.CaretIndex(), -1);
    b.line.MoveCaret(QFTextLineBuffer::CaretEnd);
    b.line.MoveCaret(QFTextLineBuffer::CaretRight);
    EXPECT_EQ(b.line.CaretIndex(), 2);
}

// A maximum of 5 records takes four characters; 0 is never taken.
TEST(TextLineBuffer, MaximumAndZeroRefused)
{
    Buffer b;
    b.line.SetMaximum(5);
    for (char16_t c : std::u16string_view(u"abcd")) EXPECT_TRUE(b.line.InsertChar(c));
    const uint8_t edits = b.line.EditCount();
    EXPECT_FALSE(b.line.InsertChar(u'e'));
    EXPECT_EQ(b.line.GetText(), u"abcd");
    b.line.SetMaximum(-1);
    EXPECT_FALSE(b.line.InsertChar(0));
    EXPECT_EQ(b.line.EditCount(), edits);
    EXPECT_EQ(b.line.CharCount(), 4);
}

// Inserting goes after the caret; deleting by index moves a caret that stood on the record;
// a cached text comes back on reload.
TEST(TextLineBuffer, EditsAndReload)
{
    Buffer b;
    b.line.SetText(u"ace");
    b.line.CacheText();
    b.line.MoveCaret(QFTextLineBuffer::CaretRight);
    EXPECT_TRUE(b.line.InsertChar(u'b'));
    b.line.MoveCaret(QFTextLineBuffer::CaretRight);
    EXPECT_TRUE(b.line.InsertChar(u'd'));
    EXPECT_EQ(b.line.GetText(), u"abcde");
    EXPECT_EQ(b.line.CaretIndex(), 3);
    b.line.DeleteAt(3);  // the caret's own record: it steps back
    EXPECT_EQ(b.line.GetText(), u"abce");
    EXPECT_EQ(b.line.CaretIndex(), 2);
    b.line.DeleteAt(0);
    EXPECT_EQ(b.line.CaretIndex(), 1);
    b.line.DeleteAt(-1);
    EXPECT_EQ(b.line.GetText(), u"be");
    EXPECT_EQ(b.line.CaretIndex(), 0);
    b.line.DeleteAt(2);  // past the end: nothing
    EXPECT_EQ(b.line.GetText(), u"be");
    b.line.ReloadText();
    EXPECT_EQ(b.line.GetText(), u"ace");
}

// The characters next to the caret whose widths fit, read left to right.
TEST(TextLineBuffer, TextFitting)
{
    Buffer b;
    b.line.SetText(u"abcdef");
    for (int i = 0; i < 3; ++i) b.line.MoveCaret(QFTextLineBuffer::CaretRight);
    struct Case {
        int32_t direction, width;
        std::u16string text;
    } cases[] = {
        {0, 15, u"abc"}, {0, 14, u"bc"}, {0, 0, u""}, {1, 10, u"de"}, {1, 100, u"def"}, {1, 4, u""},
    };
    for (const Case& c : cases) EXPECT_TRUE(b.line.TextFitting(c.direction, c.width) == c.text) << c.width;
}

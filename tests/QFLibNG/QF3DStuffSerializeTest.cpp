/*
 * Writes a triangle, a box and a vector through QFFile, then checks both the raw bytes and the
 * values read back. The same Serialize call serves both ways, its direction following the mode the
 * file was opened in. The offsets are checked apart from the round trip because that would also
 * pass if writing and reading shared a wrong order. The last test reads from a file that is too
 * short and counts the warnings.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QFLibNG/QFBox3.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFTriangle.h"
#include "support/TestSupport.h"

namespace {

// Copies with memcpy because an offset into a string need not be aligned for a float. The caller
// must keep offset + 4 within the string.
float FloatAt(const std::string& bytes, size_t offset)
{
    float f;
    std::memcpy(&f, bytes.data() + offset, 4);
    return f;
}

using Warnings = testsupport::CollectWarnings;

}  // namespace

TEST(Geo3DSerialize, TriangleStoresItsOwnOrder)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "triangle.bin";
    QFTriangle t(QFVector3(0, 0, 1), QFVector3(1, 0, 2), QFVector3(0, 1, 1));
    // The edges, normal and plane values are stored along with the corners, so they are computed
    // before writing.
    t.Update();
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(t.Serialize(out));
    }
    const std::string bytes = testsupport::ReadFile(path);
    // Six vectors of 12 bytes and four floats: 72 + 16 = 88. The third vector, n, therefore starts
    // at 24 and the fourth, p0, at 36, which puts p0.z at 44.
    ASSERT_EQ(bytes.size(), 88u);
    // p1, p2, n, p0, e1, e2, then a, b, c, d.
    EXPECT_EQ(FloatAt(bytes, 0), 1.0f);   // p1.x
    EXPECT_EQ(FloatAt(bytes, 8), 2.0f);   // p1.z
    EXPECT_EQ(FloatAt(bytes, 16), 1.0f);  // p2.y
    EXPECT_EQ(FloatAt(bytes, 24), t.n.x);
    EXPECT_EQ(FloatAt(bytes, 44), 1.0f);  // p0.z
    EXPECT_EQ(FloatAt(bytes, 48), 1.0f);  // e1.x
    EXPECT_EQ(FloatAt(bytes, 72), t.a);
    EXPECT_EQ(FloatAt(bytes, 84), t.d);

    QFTriangle back;
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    ASSERT_TRUE(back.Serialize(in));
    for (auto [got, want] : {std::pair{back.p0, t.p0},
                             {back.p1, t.p1},
                             {back.p2, t.p2},
                             {back.e1, t.e1},
                             {back.e2, t.e2},
                             {back.n, t.n}}) {
        EXPECT_EQ(got, want);
    }
    EXPECT_EQ(back.a, t.a);
    EXPECT_EQ(back.b, t.b);
    EXPECT_EQ(back.c, t.c);
    EXPECT_EQ(back.d, t.d);
    EXPECT_EQ(back.HeightAt(3, 3), t.HeightAt(3, 3));
}

TEST(Geo3DSerialize, BoxAndVectorForms)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "box.bin";
    QFBox3 box;
    box.Set(1, 2, 3, 4, 5, 6);
    QFVector3 v(7, 8, 9);
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(box.Serialize(out));
        ASSERT_TRUE(v.Serialize(out));
    }
    const std::string bytes = testsupport::ReadFile(path);
    ASSERT_EQ(bytes.size(), 24u + 12u);
    // The box is stored as a minimum and maximum per axis, in the order Set takes them, and the
    // vector follows directly, so the nine floats read 1 to 9.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(FloatAt(bytes, 4 * i), float(i + 1));

    QFBox3 boxBack;
    QFVector3 vBack(0, 0, 0);
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    ASSERT_TRUE(boxBack.Serialize(in));
    ASSERT_TRUE(vBack.Serialize(in));
    EXPECT_EQ(boxBack.xmax, 2.0f);
    EXPECT_EQ(boxBack.zmax, 6.0f);
    EXPECT_EQ(vBack, v);
}

// A file that ends early: the box and the triangle's scalars report one warning and fail; the
// vectors pass on without a check, as their owners check what follows.
TEST(Geo3DSerialize, ShortFilesFailWithOneWarning)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "short.bin";
    testsupport::WriteFile(path, std::string(10, '\0'));
    {
        Warnings w;
        QFBox3 box;
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        // Ten bytes hold two whole floats, while a box needs 24 bytes.
        EXPECT_FALSE(box.Serialize(in));
        ASSERT_EQ(w.texts.size(), 1u);
        EXPECT_EQ(w.texts[0], "Serialize failed reason is read error");
        // Zero rather than the 1e30 of an empty box: the bytes that were present did reach the
        // first field.
        EXPECT_EQ(box.xmin, 0.0f);
    }
    {
        Warnings w;
        QFTriangle t;
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        EXPECT_FALSE(t.Serialize(in));
        EXPECT_EQ(w.texts.size(), 1u);
    }
    QFVector3 v(1, 1, 1);
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    EXPECT_TRUE(v.Serialize(in));
}

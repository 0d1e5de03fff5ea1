/*
 * Checks the MD5 class against published digests, against itself with the input cut into pieces,
 * and through a file. Text goes in by Update, Final closes the digest, and only then does
 * HexDigest give it. Hex runs that sequence in one piece and serves as the yardstick for the split
 * inputs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFMd5.h"
#include "support/TestSupport.h"

namespace {

std::string Hex(const std::string& text)
{
    QFMd5 md5;
    md5.Update(text.data(), static_cast<uint32_t>(text.size()));
    md5.Final();
    return md5.HexDigest();
}

struct Vector {
    const char* input;
    const char* digest;
};
// The test suite of RFC 1321, appendix A.5.
const Vector kRfcVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

}  // namespace

TEST(QFMd5, RfcTestVectors)
{
    for (const Vector& v : kRfcVectors) EXPECT_EQ(Hex(v.input), v.digest) << '"' << v.input << '"';
}

// Pieces of every split, across the 56- and 64-byte block borders, give the one-piece digest.
TEST(QFMd5, PiecesGiveTheSameDigest)
{
    std::string text;
    for (int i = 0; i < 150; ++i) text += char('a' + i % 26);
    // The 150 bytes are two blocks of 64 and 22 more. A cut at 1 with a second piece of 63 fills
    // the first block exactly; near the end the second piece is clamped, so empty pieces are
    // passed too.
    for (size_t cut = 0; cut <= text.size(); ++cut) {
        for (size_t second : {size_t(0), size_t(1), size_t(63), size_t(64)}) {
            const size_t b = std::min(cut + second, text.size());
            QFMd5 md5;
            md5.Update(text.data(), uint32_t(cut));
            md5.Update(text.data() + cut, uint32_t(b - cut));
            md5.Update(text.data() + b, uint32_t(text.size() - b));
            md5.Final();
            ASSERT_EQ(md5.HexDigest(), Hex(text)) << cut << "+" << second;
        }
    }
}

TEST(QFMd5, FinalizedStateAndComparison)
{
    QFMd5 md5;
    EXPECT_EQ(md5.HexDigest(), "");
    md5.Update("abc", 3);
    md5.Final();
    // After Final, further input and a second Final change nothing: the digest stays that of abc.
    md5.Update("more", 4);
    md5.Final();
    EXPECT_EQ(md5.HexDigest(), "900150983cd24fb0d6963f7d28e17f72");

    QFMd5 other;
    other.Update("abd", 3);
    other.Final();
    EXPECT_TRUE(md5 != other);
    EXPECT_FALSE(md5 == other);
}

TEST(QFMd5, SerializesTheSixteenBytesAlone)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "digest.bin";
    QFMd5 md5;
    md5.Update("abc", 3);
    md5.Final();
    {
        // The scope destroys the writer before the file is read back.
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        md5.Serialize(out);
        EXPECT_EQ(out.LastError(), 0);
    }
    const std::string bytes = testsupport::ReadFile(path);
    EXPECT_EQ(bytes, std::string("\x90\x01\x50\x98\x3c\xd2\x4f\xb0\xd6\x96\x3f\x7d\x28\xe1\x7f\x72", 16));

    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    QFMd5 read;
    // Serialize follows the mode of the file, so the same call now reads. The finalized flag is
    // not among the 16 bytes, so it stays false.
    read.Serialize(in);
    EXPECT_EQ(in.Position(), 16u);
    EXPECT_FALSE(read.IsFinalized());
    EXPECT_TRUE(read == md5);  // only the digests count
    // A read past the end is left in the file's error code.
    read.Serialize(in);
    EXPECT_EQ(in.LastError(), QFFile::ErrRead);
}

/*
 * Checks how strings and class signatures are stored through QFFile, by comparing raw bytes and by
 * reading them back. The same Serialize function writes or reads according to the mode the file
 * was opened in. A string is stored as a 16-bit count, low byte first, followed by that many units
 * without a terminator, while a signature is 16 bare bytes. Failed string calls warn and return
 * false, but a signature that does not match is fatal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "support/TestSupport.h"

TEST(ArchiveStrings, RoundTripNarrowAndWide)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "strings.bin";
    std::string longText;
    // The values run from 1 to 255: i = 7 gives 1 + 259 % 255 = 5. The length of 300 needs both
    // bytes of the count.
    for (int i = 0; i < 300; ++i) longText += char(1 + (i * 37) % 255);  // no zero, high bytes too
    const std::vector<std::string> narrow = {"", "abc", longText};
    const std::vector<std::u16string> wide = {u"", u"\u00e4\u20ac\U0001F600", u"Kapitel"};
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        // Loops over copies, because the call takes a string it may change: the same function
        // fills it when reading.
        for (std::string s : narrow) EXPECT_TRUE(SerializeString(out, s));
        for (std::u16string s : wide) EXPECT_TRUE(SerializeWideString(out, s));
    }
    const std::string bytes = testsupport::ReadFile(path);
    // The literal is split because a hex escape would otherwise take in the letters a, b and c.
    // The explicit length 7 keeps the zero bytes.
    EXPECT_EQ(bytes.substr(0, 7), std::string("\x00\x00\x03\x00"
                                              "abc",
                                              7));
    // After the empty wide string: the emoji is a surrogate pair, so four units, 2 + 8 bytes.
    const size_t wideStart = 2 + 5 + 302;
    // Each unit is stored low byte first, so U+20AC becomes ac 20 and the pair D83D DE00 becomes
    // 3d d8 00 de.
    EXPECT_EQ(bytes.substr(wideStart, 2 + 10),
              std::string("\x00\x00\x04\x00\xe4\x00\xac\x20\x3d\xd8\x00\xde", 12));

    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    for (const std::string& expected : narrow) {
        // Old content shows that reading replaces the string, also when the stored one is empty.
        std::string s = "old";
        EXPECT_TRUE(SerializeString(in, s));
        EXPECT_EQ(s, expected);
    }
    for (const std::u16string& expected : wide) {
        std::u16string s = u"old";
        EXPECT_TRUE(SerializeWideString(in, s));
        EXPECT_EQ(s, expected);
    }
    // The reader must consume exactly what the writer produced, with nothing left over.
    EXPECT_EQ(in.Position(), in.Size());
}

TEST(ArchiveStrings, StoredFormsAndFailures)
{
    testsupport::ScratchDir dir;
    // A narrow string with an embedded zero keeps what stands before it, and the whole length
    // is consumed; then a wide string of 3 units (2 + 6 bytes); then a count with no units.
    const std::string path = dir / "strings.bin";
    // The 18 bytes are 2 + 5 for the narrow string, 2 + 6 for the wide one, then a count of 2 with
    // a single byte behind it.
    testsupport::WriteFile(path, std::string("\x05\x00"
                                             "ab\0cd"
                                             "\x03\x00"
                                             "x\0y\0z\0"
                                             "\x02\x00"
                                             "q",
                                             18));
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    std::string narrow;
    EXPECT_TRUE(SerializeString(in, narrow));
    EXPECT_EQ(narrow, "ab");
    std::u16string wide;
    EXPECT_TRUE(SerializeWideString(in, wide));
    EXPECT_EQ(wide, u"xyz");
    {
        testsupport::CollectWarnings w;
        std::u16string kept = u"kept";
        // Two units need 4 bytes and 1 is left, so the read fails and the target keeps its old
        // text.
        EXPECT_FALSE(SerializeWideString(in, kept));
        EXPECT_EQ(kept, u"kept");
        EXPECT_EQ(w.texts, std::vector<std::string>{"Serialize failed reason is read error"});
    }

    // Too long for a 16-bit length: refused, nothing written.
    const std::string outPath = dir / "long.bin";
    {
        QFFile out;
        ASSERT_EQ(out.Open(outPath, QFFile::ModeWrite), 0);
        testsupport::CollectWarnings w;
        // 65536 is one more than 16 bits can hold, and 65535 is the longest length accepted.
        std::string tooLong(65536, 'x');
        EXPECT_FALSE(SerializeString(out, tooLong));
        std::string longest(65535, 'y');
        EXPECT_TRUE(SerializeString(out, longest));
        EXPECT_EQ(w.texts.size(), 1u);
    }
    // Had the refused call written even its count, the file would be longer than this.
    EXPECT_EQ(testsupport::ReadFile(outPath).size(), 2u + 65535u);
}

TEST(ClassSignature, DigestOfTheNameWrittenAndChecked)
{
    // The MD5 of the class name's characters.
    EXPECT_EQ(ComputeClassSignature("abc").HexDigest(), "900150983cd24fb0d6963f7d28e17f72");
    const QFMd5 signature = ComputeClassSignature("KTMessenger");

    testsupport::ScratchDir dir;
    const std::string path = dir / "signature.bin";
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        SerializeClassSignature(out, "KTMessenger");
    }
    const std::string bytes = testsupport::ReadFile(path);
    // The digest is stored raw, with no count before it.
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(signature.Digest()), 16));

    struct Case {
        const char* name;
        const char* readAs;
        std::string stored;
        bool fatal;
    };
    const Case cases[] = {
        {"same class", "KTMessenger", bytes, false},
        {"another class", "KTGraphicConfig", bytes, true},
        {"one byte off", "KTMessenger", std::string(bytes).replace(15, 1, 1, char(bytes[15] ^ 1)), true},
        {"cut short", "KTMessenger", bytes.substr(0, 10), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(path, c.stored);
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        testsupport::FatalThrows fatal;
        try {
            SerializeClassSignature(in, c.readAs);
            // Reached only when the call returns, so a case that should have been fatal fails
            // here.
            EXPECT_FALSE(c.fatal);
            EXPECT_EQ(in.Position(), 16u);
        } catch (const testsupport::FatalReport& report) {
            EXPECT_TRUE(c.fatal);
            EXPECT_EQ(report.file, "Toolbox");
            EXPECT_EQ(report.format, "Digital signature of readed stream is not valid");
        }
    }
}

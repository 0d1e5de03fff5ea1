#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/app/KTChunks.h"
#include "support/TestSupport.h"
#include "tools/ChunkFileBuilder.h"

namespace {

using fixtures::ChunkFileBuilder;

class ChunkFile : public testing::Test {
protected:
    void TearDown() override { ClearOpenChunks(); }

    // Writes the bytes and opens them for reading.
    void Open(const std::string& bytes)
    {
        const std::string path = m_dir / ("chunks" + std::to_string(m_files++));
        testsupport::WriteFile(path, bytes);
        ASSERT_EQ(m_file.Open(path, QFFile::ModeRead), 0);
    }
    uint32_t U32()
    {
        uint32_t v = 0;
        EXPECT_EQ(m_file.ReadWrite(&v, 4), 0);
        return v;
    }

    testsupport::ScratchDir m_dir;
    int m_files = 0;
    QFFile m_file;
};

}  // namespace

// A level-like file: known sub-chunks are read, an unknown one (with a chunk inside) is skipped.
TEST_F(ChunkFile, NestedChunksReadBackBalanced)
{
    ChunkFileBuilder b;
    b.Begin("LEVL", 3).U32(111);
    b.Begin("AAAA", 1).U32(222).End();
    b.Begin("ZZZZ", 9).U32(0xDEAD).Begin("YYYY", 1).U32(5).End().End();
    b.Begin("BBBB", 2).End();
    b.Begin("CCCC", 1).U8(7).U8(8).End();
    b.End();
    const std::string bytes = b.Str();
    // Outer size: 4 (version) + 4 (body) + 16 + 32 + 12 + 14.
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x52\x00\x00\x00", 4));
    Open(bytes);

    BeginChunk(m_file, KTChunkTag("LEVL"), 3);
    EXPECT_EQ(U32(), 111u);
    std::vector<std::string> seen;
    // The peek answers no tag at the end of the open chunk: the loop needs no position test.
    while (const std::optional<uint32_t> peeked = PeekChunkTag(m_file)) {
        const uint32_t tag = *peeked;
        if (tag == KTChunkTag("AAAA")) {
            BeginChunk(m_file, tag, 1);
            EXPECT_EQ(U32(), 222u);
            EndChunk(m_file);
            seen.push_back("AAAA");
        } else if (tag == KTChunkTag("BBBB")) {
            const uint32_t start = m_file.Position();
            EXPECT_TRUE(PeekChunkHeader(m_file, tag, 2));
            EXPECT_FALSE(PeekChunkHeader(m_file, tag, 3));
            EXPECT_FALSE(PeekChunkHeader(m_file, KTChunkTag("BBBC"), 2));
            EXPECT_EQ(m_file.Position(), start);
            BeginChunk(m_file, tag, 2);
            EXPECT_EQ(OpenChunkCount(), 2u);
            EndChunk(m_file);  // an empty body: size 4
            seen.push_back("BBBB");
        } else if (tag == KTChunkTag("CCCC")) {
            BeginChunk(m_file, tag, 1);
            uint8_t two[2];
            m_file.ReadWrite(two, 2);
            EndChunk(m_file);
            seen.push_back("CCCC");
        } else {
            const uint32_t start = m_file.Position();
            SkipChunk(m_file);
            EXPECT_EQ(m_file.Position() - start, 8u + 24u);  // 8 + size
            seen.push_back("skipped");
        }
    }
    EndChunk(m_file);
    EXPECT_EQ(OpenChunkCount(), 0u);
    EXPECT_EQ(seen, (std::vector<std::string>{"AAAA", "skipped", "BBBB", "CCCC"}));
}

// Each bad file stops the reader with the fatal text that names what was wrong. Tags print
// as the bytes of their value, least significant first: reversed against the file.
TEST_F(ChunkFile, BadChunksAreFatalWithExactTexts)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::function<void(QFFile&)> read;
        const char* format;
        std::string text;
    };
    const std::string abcd1 = ChunkFileBuilder().Begin("ABCD", 1).U32(9).End().Str();
    const auto skip4 = [](QFFile& f) {
        uint32_t v;
        f.ReadWrite(&v, 4);
    };
    const std::vector<Case> cases = {
        {"wrong tag", abcd1, [](QFFile& f) { BeginChunk(f, KTChunkTag("WXYZ"), 1); },
         "Error in chunk %s : Expected chunk %s but found %s",
         "Error in chunk ZYXW : Expected chunk ZYXW but found DCBA"},
        {"wrong version", abcd1, [](QFFile& f) { BeginChunk(f, KTChunkTag("ABCD"), 2); },
         "Error in chunk %s : Version %d does not match %d",
         "Error in chunk DCBA : Version 1 does not match 2"},
        {"body left unread", abcd1,
         [](QFFile& f) {
             BeginChunk(f, KTChunkTag("ABCD"), 1);
             EndChunk(f);
         },
         "Error in chunk %s : Read size %d does not match expected size %d",
         "Error in chunk DCBA : Read size 4 does not match expected size 8"},
        {"read past the stated size", ChunkFileBuilder().Begin("ABCD", 1).U32(9).End(4).Str(),
         [&](QFFile& f) {
             BeginChunk(f, KTChunkTag("ABCD"), 1);
             skip4(f);
             EndChunk(f);
         },
         "Error in chunk %s : Read size %d does not match expected size %d",
         "Error in chunk DCBA : Read size 8 does not match expected size 4"},
        {"inner chunk of the outer's size",
         ChunkFileBuilder().Begin("OUTR", 1).Begin("INNR", 1).End().U32(1).End().Str(),
         [](QFFile& f) {
             BeginChunk(f, KTChunkTag("OUTR"), 1);
             BeginChunk(f, KTChunkTag("INNR"), 1);
             EndChunk(f);
             EndChunk(f);
         },
         "Error in chunk %s : Read size %d does not match expected size %d",
         "Error in chunk RTUO : Read size 16 does not match expected size 20"},
        {"tag cut short", abcd1.substr(0, 2), [](QFFile& f) { BeginChunk(f, KTChunkTag("ABCD"), 1); },
         "Error in chunk %s : Expected chunk %s but found %s",
         "Error in chunk DCBA : Expected chunk DCBA but found "},
        {"version cut short", abcd1.substr(0, 6), [](QFFile& f) { BeginChunk(f, KTChunkTag("ABCD"), 1); },
         "Error in chunk %s : Version %d does not match %d",
         "Error in chunk DCBA : Version 0 does not match 1"},
        {"end with no chunk open", abcd1, [](QFFile& f) { EndChunk(f); }, "Error in chunk : no chunk is open",
         "Error in chunk : no chunk is open"},
        {"chunk larger than the file", ChunkFileBuilder().Begin("ABCD", 1).U32(9).End(100).Str(),
         [](QFFile& f) { BeginChunk(f, KTChunkTag("ABCD"), 1); },
         "Error in chunk %s : Size %u does not fit in the %u bytes left",
         "Error in chunk DCBA : Size 100 does not fit in the 8 bytes left"},
        // The inner chunk claims 8 bytes more than its parent holds; the file goes on after it.
        {"chunk larger than its parent",
         ChunkFileBuilder().Begin("OUTR", 1).Begin("INNR", 1).U32(1).End(12).End().U32(2).U32(3).Str(),
         [](QFFile& f) {
             BeginChunk(f, KTChunkTag("OUTR"), 1);
             BeginChunk(f, KTChunkTag("INNR"), 1);
         },
         "Error in chunk %s : Size %u does not fit in the %u bytes left",
         "Error in chunk RNNI : Size 12 does not fit in the 8 bytes left"},
        // Only the inner tag lies inside the parent; its size and version follow the parent.
        {"header past its parent",
         ChunkFileBuilder().Begin("OUTR", 1).Bytes("INNR").End().U32(4).U32(0).Str(),
         [](QFFile& f) {
             BeginChunk(f, KTChunkTag("OUTR"), 1);
             BeginChunk(f, KTChunkTag("INNR"), 0);
         },
         "Error in chunk %s : Header cut short, %u bytes left",
         "Error in chunk RNNI : Header cut short, 4 bytes left"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(c.bytes);
        testsupport::CollectWarnings reports;
        if (const auto report = testsupport::ExpectFatal([&] { c.read(m_file); }, c.format)) {
            EXPECT_EQ(report->file, "Toolbox");
        }
        EXPECT_EQ(reports.texts, std::vector<std::string>{c.text});
        ClearOpenChunks();
    }
}

TEST_F(ChunkFile, PeeksLeaveThePositionAndAnswerNoTagAtTheEnd)
{
    Open(ChunkFileBuilder().Begin("ABCD", 4).U32(1).End().Str());
    EXPECT_EQ(PeekChunkTag(m_file), KTChunkTag("ABCD"));
    EXPECT_EQ(m_file.Position(), 0u);
    EXPECT_TRUE(PeekChunkHeader(m_file, KTChunkTag("ABCD"), 4));
    EXPECT_EQ(m_file.Position(), 0u);
    SkipChunk(m_file);
    EXPECT_EQ(m_file.Position(), 16u);
    EXPECT_EQ(OpenChunkCount(), 0u);
    // Nothing left: no tag at all (not a tag of 0), and the file stays put.
    EXPECT_EQ(PeekChunkTag(m_file), std::nullopt);
    EXPECT_FALSE(PeekChunkHeader(m_file, KTChunkTag("ABCD"), 4));
    EXPECT_EQ(m_file.Position(), m_file.Size());
}

// A reader that skips chunks until it meets one it knows (the level files do) ends on every
// damaged file: with no tag where nothing is left, or with a fatal report naming the chunk.
TEST_F(ChunkFile, ASkipLoopOverADamagedFileEnds)
{
    const std::string known = ChunkFileBuilder().Begin("KNWN", 1).End().Str();
    struct Case {
        const char* name;
        std::string bytes;
        bool inParent;      // the loop runs inside an open chunk PRNT
        std::string fatal;  // empty: the loop ends with no tag left
    };
    const std::vector<Case> cases = {
        {"a chunk larger than the file, larger than a signed seek can hold",
         ChunkFileBuilder().Begin("AAAA", 1).End().Begin("HUGE", 1).U32(2).End(0xFFFFFFF0u).Str() + known,
         false, "Error in chunk EGUH : Size 4294967280 does not fit in the 20 bytes left"},
        {"a chunk larger than its parent",
         ChunkFileBuilder().Begin("PRNT", 1).Begin("BBBB", 1).U32(2).End(40).End().Str() + known + known +
             known,
         true, "Error in chunk BBBB : Size 40 does not fit in the 8 bytes left"},
        {"the known chunk only after the parent",
         ChunkFileBuilder().Begin("PRNT", 1).Begin("AAAA", 1).End().Begin("BBBB", 1).U8(1).End().End().Str() +
             known,
         true, ""},
        {"a header cut short at the end",
         ChunkFileBuilder().Begin("AAAA", 1).End().Str() + std::string("CCCC\x04\x00", 6), false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CollectWarnings reports;
        testsupport::FatalThrows fatal;
        // Stops at the known tag or where no tag is left.
        const auto careful = [](QFFile& f) {
            std::optional<uint32_t> tag;
            for (int skips = 0; (tag = PeekChunkTag(f)) && *tag != KTChunkTag("KNWN"); ++skips) {
                if (skips == 100) throw std::runtime_error("the loop runs on");
                SkipChunk(f);
            }
            return tag;
        };
        // Never looks at the no-tag answer: the skip itself must refuse to stand still.
        const auto careless = [](QFFile& f) {
            for (int skips = 0; PeekChunkTag(f) != KTChunkTag("KNWN"); ++skips) {
                if (skips == 100) throw std::runtime_error("the loop runs on");
                SkipChunk(f);
            }
        };
        Open(c.bytes);
        if (c.inParent) BeginChunk(m_file, KTChunkTag("PRNT"), 1);
        if (c.fatal.empty()) {
            EXPECT_EQ(careful(m_file), std::nullopt);
            EXPECT_TRUE(reports.texts.empty());
            EXPECT_THROW(careless(m_file), testsupport::FatalReport);
            ASSERT_EQ(reports.texts.size(), 1u);
            EXPECT_NE(reports.texts[0].find("Header cut short"), std::string::npos) << reports.texts[0];
        } else {
            EXPECT_THROW(careful(m_file), testsupport::FatalReport);
            EXPECT_EQ(reports.texts, std::vector<std::string>{c.fatal});
        }
        ClearOpenChunks();
        m_file.Close();
    }
}

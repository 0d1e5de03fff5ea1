/*
 * Drives the error reporter, the release log and the crash writer inside a scratch folder and
 * judges them by the files they leave. Warnings return to the caller; fatal reports end the
 * process, so they run in a child process or under a hook that throws. The log is read back by
 * unpacking its bzip2 streams, and their number tells how often it was finished. The log, the
 * callbacks and the remembered start directory are shared by the whole process, so the fixture
 * sets them up before each test and puts them back afterwards.
 */
#include <gtest/gtest.h>

#include <bzlib.h>

#include <atomic>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "QFLibNG/QFCrashWriter.h"
#include "QFLibNG/QFDebugConsole.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFLog.h"
#include "platform/PlatformDebugOutput.h"
#include "support/TestSupport.h"

using testsupport::ReadFile;
using testsupport::ScratchDir;
using testsupport::WriteFile;

namespace {

// Decodes a file of concatenated bzip2 streams, as bzcat does; counts the complete streams and
// fails on anything else (a cut stream, garbage behind the last one).
std::string DecodeStreams(const std::string& bytes, int& streams)
{
    streams = 0;
    std::string text;
    size_t used = 0;
    while (used < bytes.size()) {
        bz_stream s;
        // Zeroed allocator fields make bzlib use its own default allocation; left unset, they
        // would be called as functions.
        std::memset(&s, 0, sizeof s);
        if (BZ2_bzDecompressInit(&s, 0, 0) != BZ_OK) return "<init failed>";
        // bzlib takes a non-const input pointer but only reads through it.
        s.next_in = const_cast<char*>(bytes.data() + used);
        s.avail_in = unsigned(bytes.size() - used);
        int rc = BZ_OK;
        while (rc == BZ_OK) {
            char out[4096];
            s.next_out = out;
            s.avail_out = sizeof out;
            rc = BZ2_bzDecompress(&s);
            text.append(out, sizeof out - s.avail_out);
            // Input used up with output room left means the decoder can make no more progress, and
            // without this check a cut stream would loop forever on BZ_OK. A full output buffer is
            // no such sign: more text may be pending, so another round runs.
            if (rc == BZ_OK && s.avail_in == 0 && s.avail_out != 0) rc = BZ_UNEXPECTED_EOF;
        }
        // What is left in avail_in lies behind the end of this stream, so this is the offset of
        // the next one. With 100 bytes and a first stream of 40, avail_in ends at 60 and used
        // becomes 40.
        used = bytes.size() - s.avail_in;
        BZ2_bzDecompressEnd(&s);
        if (rc != BZ_STREAM_END) {
            ADD_FAILURE() << "bad bzip2 stream after " << streams << " complete ones (code " << rc << ")";
            return text;
        }
        ++streams;
    }
    return text;
}

// A line as DebugPrint leaves it in the log. WriteLine called directly adds only the CR LF, so its
// lines must not be compared through this helper.
std::string Line(const std::string& text) { return text + "\n\r\n"; }

// Reads four bytes as a little-endian number whatever the host's byte order: 01 02 00 00 gives
// 0x201. The cast to uint8_t keeps bytes from 0x80 up from spreading their sign into the higher
// bits. The caller must make sure that offset + 4 lies within the bytes.
uint32_t Field(const std::string& bytes, size_t offset)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i) v |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
    return v;
}

// Each test runs as a program started in a scratch folder that has "Data/Configuration", so the
// release log and the crash files land there. The debug output stays quiet but in the children.
class ErrorReporterTest : public ::testing::Test {
protected:
    // The members are built before this runs, so the process is already in the scratch folder. The
    // start directory is reset after that move and before DefaultPath, which builds the log's path
    // from it.
    void SetUp() override
    {
        std::filesystem::create_directories(m_dir.Path() / "Data" / "Configuration");
        ResetCurrentDir();
        platform::SetDebugOutputEnabled(false);
        ASSERT_TRUE(QFLog::GetInstance().Open(QFLog::DefaultPath()));
    }
    // The callbacks go first, because they may refer to locals of a test body that has already
    // ended. The scratch folder is left before the last reset, so that a later test does not
    // inherit it as start directory.
    void TearDown() override
    {
        SetWarningCallback(nullptr);
        SetFatalHook(nullptr);
        QFLog::GetInstance().Close();
        platform::SetDebugOutputEnabled(true);
        m_inDir.reset();
        ResetCurrentDir();
    }

    // Reads what is on disk and does not flush. Text from DebugPrint or WriteLine must first be
    // completed by a Flush or a report, otherwise it is missing or ends in a cut stream.
    std::string LogText(int& streams)
    {
        return DecodeStreams(ReadFile(m_dir.Path() / "Data" / "Configuration" / "release.log"), streams);
    }
    std::string Dir() const { return m_dir.Path().string(); }

    // Runs a fatal report in a child process, which must end with -1 and say so on stderr.
    void FatalInChild()
    {
        // Only the low eight bits of an exit status reach the parent, so -1 arrives as 255. The
        // child turns the debug output on again because the expected text is matched on its
        // stderr.
        EXPECT_EXIT(
            {
                std::filesystem::current_path(m_dir.Path());
                ResetCurrentDir();
                platform::SetDebugOutputEnabled(true);
                QFLog::GetInstance().Open(QFLog::DefaultPath());
                ReportError(true, "Launcher", 932, "device %s gone", "sound");
            },
            ::testing::ExitedWithCode(255),
            "Fatal Exception in File Launcher, Line 932:\n+device sound gone");
    }

    ScratchDir m_dir;
    // Optional so that TearDown can leave the folder before the fixture is destroyed. It stands
    // after m_dir because it needs that path and must end before the folder goes.
    std::optional<testsupport::CurrentDirIn> m_inDir{std::in_place, m_dir.Path()};
};

}  // namespace

TEST_F(ErrorReporterTest, AWarningHandsItsTextOnAndOnlyFinishesTheLogStream)
{
    std::vector<std::string> texts;
    SetWarningCallback([&](const std::string& t) { texts.push_back(t); });
    bool hooked = false;
    SetFatalHook([&](const char*, int32_t, const char*) { hooked = true; });

    EXPECT_FALSE(ReportError(false, "QFFile", 7, "Unable to find the file '%s'", "a.lwp"));
    EXPECT_FALSE(ReportError(false, "QFFile", 8, "%s", std::string(2000, 'x').c_str()));
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "Unable to find the file 'a.lwp'");
    EXPECT_EQ(texts[1], std::string(1023, 'x')) << "cut at the buffer of 1024";
    EXPECT_FALSE(hooked);

    // No flush is needed, as each warning has finished its stream. A started but unfinished third
    // stream on disk would make the decoder fail.
    int streams = 0;
    EXPECT_EQ(LogText(streams), "") << "a warning logs no line";
    EXPECT_EQ(streams, 2) << "one empty stream per warning";
}

TEST_F(ErrorReporterTest, WithoutAConfigurationFolderLinesAreDroppedAndReportingGoesOn)
{
    // SetUp has the log open in this folder. Removing an open file is allowed here, and the
    // following Open then has no folder to create its file in.
    std::filesystem::remove_all(m_dir.Path() / "Data");
    EXPECT_FALSE(QFLog::GetInstance().Open(QFLog::DefaultPath()));
    std::vector<std::string> texts;
    SetWarningCallback([&](const std::string& t) { texts.push_back(t); });
    DebugPrint(QFDebugConsole::GetInstance(), "dropped");
    EXPECT_FALSE(ReportError(false, "QFFile", 1, "still reported"));
    EXPECT_EQ(texts, std::vector<std::string>{"still reported"});
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "Data")) << "the log makes no folders";
}

TEST_F(ErrorReporterTest, DebugPrintEndsLogLinesWithLfCrLfAndCutsLongTexts)
{
    DebugPrint(QFDebugConsole::GetInstance(), "code %d", -2005532292);
    // DebugPrint has room for 2559 characters, more than the 1023 of a report, and the line end
    // still follows the cut text.
    DebugPrint(QFDebugConsole::GetInstance(), "%s", std::string(3000, 'y').c_str());
    // DebugPrint by itself finishes no stream, so both lines wait for this call and share one
    // stream.
    QFLog::GetInstance().Flush();
    int streams = 0;
    EXPECT_EQ(LogText(streams), Line("code -2005532292") + Line(std::string(2559, 'y')));
    EXPECT_EQ(streams, 1);
}

TEST_F(ErrorReporterTest, AThrowingFatalHookSeesTheReportAfterTheBlockIsLoggedAndBeforeAnyCrashFile)
{
    // As long as this object lives, a fatal report throws instead of ending the process, which
    // lets the test run it in place and go on to a second round.
    testsupport::FatalThrows throws;
    for (int round = 0; round < 2; ++round) {  // re-armed: the second report runs the same path
        const auto report = testsupport::ExpectFatal(
            [&] { ReportError(true, "Toolbox", 88, "bad key %d", round); }, "bad key %d");
        if (report) {
            EXPECT_EQ(report->file, "Toolbox");
            EXPECT_EQ(report->line, 88);
        }
    }
    // The log is complete without a Flush, so the report had finished its stream before the hook
    // threw.
    int streams = 0;
    const std::string block = Line(std::string(68, '=')) + Line("Fatal Exception in File Toolbox, Line 88:");
    EXPECT_EQ(LogText(streams), block + Line("bad key 0") + block + Line("bad key 1"));
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "crash000.dat"));
}

TEST_F(ErrorReporterTest, FatalReportsLogTheBlockAndWriteNumberedCrashFiles)
{
    FatalInChild();
    // The second run finds crash000.dat taken and moves on to the next number. It also starts the
    // log afresh, so only its own block is expected below.
    FatalInChild();
    int streams = 0;
    const std::string crash1 = Dir() + "/crash001.dat";
    // The log of the second run: the framed block, then the crash file it names.
    EXPECT_EQ(LogText(streams),
              Line(std::string(68, '=')) + Line("Fatal Exception in File Launcher, Line 932:") +
                  Line("device sound gone") + Line("Writing error information to " + crash1));
    EXPECT_GE(streams, 2);

    for (const char* name : {"crash000.dat", "crash001.dat"}) {
        const std::string bytes = ReadFile(m_dir.Path() / name);
        ASSERT_GE(bytes.size(), QFCrashWriter::kHeaderBytes) << name;
        // The number at offset 8 is the count of bytes behind the header. The eight numbers from
        // offset 12 up to 44 are expected to be zero.
        const uint32_t length = Field(bytes, 8);
        EXPECT_GT(length, 0u) << name;
        EXPECT_EQ(bytes.size(), QFCrashWriter::kHeaderBytes + length) << name << ": no text, stack from 44";
        for (size_t offset = 12; offset < 44; offset += 4)
            EXPECT_EQ(Field(bytes, offset), 0u) << name << offset;
    }
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "crash002.dat"));
}

TEST_F(ErrorReporterTest, WithEveryCrashFileNameTakenNothingIsOverwritten)
{
    // Takes every name the three digits can form, crash000.dat to crash999.dat. The report must
    // still end the process with -1, and must neither replace a file nor go on to a fourth digit.
    for (int n = 0; n < 1000; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, "crash%03d.dat", n);
        WriteFile(m_dir.Path() / name, "kept");
    }
    EXPECT_EXIT(
        {
            std::filesystem::current_path(m_dir.Path());
            ResetCurrentDir();
            ReportError(true, "Launcher", 1, "full");
        },
        ::testing::ExitedWithCode(255), "No crash file written: crash000.dat to crash999.dat all exist in");
    EXPECT_EQ(ReadFile(m_dir.Path() / "crash999.dat"), "kept");
    EXPECT_EQ(ReadFile(m_dir.Path() / "crash000.dat"), "kept");
    EXPECT_FALSE(std::filesystem::exists(m_dir.Path() / "crash1000.dat"));
}

TEST_F(ErrorReporterTest, TheCrashWriterCopiesOnlyTheStackOfItsOwnThread)
{
    // This test body runs on the thread that built the writer: the copy reaches its stack top,
    // across the sanitizer's red zones, without a report.
    ASSERT_TRUE(QFCrashWriter::GetInstance().Write(Dir() + "/main.dat"));
    const std::string mainBytes = ReadFile(m_dir.Path() / "main.dat");
    ASSERT_GE(mainBytes.size(), 44u);
    EXPECT_GT(Field(mainBytes, 8), 0u);
    EXPECT_EQ(mainBytes.size(), 44u + Field(mainBytes, 8));

    // The writer knows only the stack top of the thread that built it. Called from another thread
    // it still succeeds, but writes the header alone: 44 bytes with a stack length of 0.
    std::thread other([&] { EXPECT_TRUE(QFCrashWriter::GetInstance().Write(Dir() + "/other.dat")); });
    other.join();
    const std::string otherBytes = ReadFile(m_dir.Path() / "other.dat");
    ASSERT_EQ(otherBytes.size(), 44u);
    EXPECT_EQ(Field(otherBytes, 8), 0u);

    EXPECT_FALSE(QFCrashWriter::GetInstance().Write(Dir() + "/no/such/folder/c.dat"));
}

TEST_F(ErrorReporterTest, ReportsFromTwoThreadsLeaveWholeLinesAndWholeStreams)
{
    constexpr int kLines = 300;
    auto writer = [](char who) {
        for (int i = 0; i < kLines; ++i) {
            DebugPrint(QFDebugConsole::GetInstance(), "%c%04d", who, i);
            // Reports finish the shared stream while the other thread may be in the middle of
            // printing, which is where a missing lock would tear a line or a stream.
            if (i % 10 == 0) ReportError(false, "KTInputManager", 1, "reacquire");
        }
    };
    std::thread a(writer, 'a'), b(writer, 'b');
    a.join();
    b.join();
    QFLog::GetInstance().Flush();

    int streams = 0;
    const std::string text = LogText(streams);
    // Each thread reports at i = 0, 10, ... 290, which makes 30 streams per thread. The lines
    // after the last report go into one more stream, finished by the Flush, so the total is 61.
    EXPECT_EQ(streams, 2 * (kLines / 10) + 1);
    int next[2] = {0, 0};
    size_t at = 0;
    // Every line takes 8 bytes: the thread's letter, four digits and LF CR LF. The threads may
    // interleave in any way, so each has its own counter, and only the order within a thread is
    // checked.
    while (at < text.size()) {
        ASSERT_EQ(text.compare(at + 5, 3, "\n\r\n"), 0) << "torn line at " << at;
        const int who = text[at] == 'a' ? 0 : 1;
        EXPECT_EQ(std::stoi(text.substr(at + 1, 4)), next[who]++) << "lines of one thread stay in order";
        at += 8;
    }
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}

// Every report finishes a stream and starts the next; the compressor's memory is kept across
// them, and text that compresses to more than the output buffer holds comes back whole.
TEST_F(ErrorReporterTest, FlushesReuseTheCompressorsMemory)
{
    QFLog& log = QFLog::GetInstance();
    // Taken after SetUp has opened the log, so it holds the blocks of the first stream, and any
    // later growth comes from the reports.
    const size_t blocks = log.CompressorBlocksAllocated();
    EXPECT_GT(blocks, 0u);
    std::string expected;
    uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        std::string line;
        for (int j = 0; j < 400; ++j) {
            // Unsigned overflow wraps, so the sequence is the same on each run. The characters run
            // from '!' to 'z', never a line end, and repeat too little to compress well: 120000 of
            // them outgrow a small output buffer.
            seed = seed * 1103515245u + 12345u;
            line += char('!' + (seed >> 16) % 90);
        }
        log.WriteLine(line.c_str());
        expected += line + "\r\n";
    }
    // The first report finishes the stream that holds all the text; the other 59 add empty ones.
    for (int i = 0; i < 60; ++i) ReportError(false, "KTProfileManager", i, "bad field");
    EXPECT_EQ(log.CompressorBlocksAllocated(), blocks) << "a flush allocates nothing";
    int streams = 0;
    EXPECT_EQ(LogText(streams), expected);
    EXPECT_EQ(streams, 60);
}

TEST_F(ErrorReporterTest, TheStartDirectoryIsKeptWhenTheCurrentOneChanges)
{
    std::string before;
    GetCurrentDir(before);
    EXPECT_EQ(before, std::filesystem::current_path().string());
    std::filesystem::create_directory("elsewhere");
    std::filesystem::current_path("elsewhere");
    std::string after;
    // The remembered folder wins over the process's present one, so the log's path does not move
    // when the program changes directory.
    EXPECT_EQ(GetCurrentDir(after), before);
    EXPECT_EQ(QFLog::DefaultPath(), before + "/Data/Configuration/release.log");
}

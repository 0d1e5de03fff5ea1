/*
 * Checks the table that QFProfiler writes when it is destroyed, with one column per event and one
 * line per row. Time comes from a stepped clock that moves only when a test advances it, so the
 * expected figures are exact. A test adds events, brackets measurements with BeginRow and EndRow,
 * then deletes the profiler and compares the whole file.
 */
#include <gtest/gtest.h>

#include "QFLibNG/QFProfiler.h"
#include "platform/PlatformClock.h"
#include "support/TestSupport.h"

namespace {

class QFProfilerTest : public ::testing::Test {
protected:
    // The clock is installed globally but belongs to the fixture, so TearDown has to take it out
    // before the member is destroyed.
    void SetUp() override { platform::SetClock(&m_clock); }
    void TearDown() override { platform::SetClock(nullptr); }

    // Destroying the profiler writes its table.
    std::string Table(QFProfiler* profiler)
    {
        delete profiler;
        return testsupport::ReadFile(m_path);
    }

    platform::SteppedClock m_clock;
    testsupport::ScratchDir m_dir;
    // Built from m_dir, so it must be declared after it.
    std::string m_path = m_dir / "profile.csv";
};

}  // namespace

TEST_F(QFProfilerTest, ANewProfilerWritesOnlyItsHeader)
{
    EXPECT_EQ(Table(new QFProfiler(m_path)), "#;Event;Ze Sum;\r\n");
}

TEST_F(QFProfilerTest, ColumnsAreSortedByByteOrderAndRowsHoldRawTicks)
{
    auto* p = new QFProfiler(m_path);
    // Indexes start at 1 and follow the order of adding, while columns follow byte order: A, Z, b.
    // The Ze Sum column is sorted in with the events.
    const uint32_t b = p->AddEvent("b");
    const uint32_t a = p->AddEvent("A");
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(a, 2u);

    p->BeginRow();
    p->AppendRowLabel("first");
    p->AppendRowLabel(" row");
    p->Start(b);
    m_clock.AdvanceMicroseconds(30);
    // Nested pairs on one event measure only the outermost pair.
    p->Start(b);
    m_clock.AdvanceMicroseconds(5);
    p->Stop(b);
    m_clock.AdvanceMicroseconds(5);
    p->Stop(b);
    p->Set(a, 7);
    m_clock.AdvanceMicroseconds(60);
    // Ze Sum is the time from BeginRow to EndRow, 30 + 5 + 5 + 60 = 100, not the total of the
    // cells. Event b gets 30 + 5 + 5 = 40.
    p->EndRow();

    p->BeginRow();
    m_clock.AdvanceMicroseconds(2);
    p->EndRow();

    EXPECT_EQ(Table(p),
              "#;Event;A;Ze Sum;b;\r\n"
              "1;\"first row\";7;100;40;\r\n"
              "2;\"\";0;2;0;\r\n");
}

TEST_F(QFProfilerTest, BadIndexesAndUnmatchedStopsChangeNothing)
{
    auto* p = new QFProfiler(m_path);
    const uint32_t e = p->AddEvent("e");
    EXPECT_FALSE(p->Start(2));
    EXPECT_FALSE(p->Stop(2));
    EXPECT_FALSE(p->Set(2, 1));

    // A stop with nothing running is ignored, so the next pair measures normally.
    EXPECT_TRUE(p->Stop(e));
    p->BeginRow();
    p->Start(e);
    m_clock.AdvanceMicroseconds(9);
    p->Stop(e);
    p->EndRow();
    EXPECT_EQ(Table(p), "#;Event;Ze Sum;e;\r\n1;\"\";9;9;\r\n");
}

TEST_F(QFProfilerTest, EventsAddedLaterLeaveEarlierCellsEmptyAndResetClearsRows)
{
    auto* p = new QFProfiler(m_path);
    p->BeginRow();
    p->EndRow();
    p->AddEvent("late");
    p->BeginRow();
    p->EndRow();
    // The first row ended before the event existed, so its cell is empty; the second row has the
    // event unused and shows 0.
    EXPECT_EQ(Table(p), "#;Event;Ze Sum;late;\r\n1;\"\";0;;\r\n2;\"\";0;0;\r\n");

    p = new QFProfiler(m_path);
    p->BeginRow();
    p->EndRow();
    p->Reset();
    EXPECT_EQ(Table(p), "#;Event;Ze Sum;\r\n");
}

TEST_F(QFProfilerTest, GetInstanceMakesOneProfilerWritingProfileCsv)
{
    const auto previous = std::filesystem::current_path();
    // The shared profiler writes to the current folder, so the test moves into the scratch folder
    // first.
    std::filesystem::current_path(m_dir.Path());
    QFProfiler* p = QFProfiler::GetInstance();
    EXPECT_EQ(QFProfiler::GetInstance(), p);
    delete p;
    EXPECT_TRUE(std::filesystem::exists(m_dir.Path() / "profile.csv"));
    EXPECT_NE(QFProfiler::GetInstance(), nullptr);
    // Deleting writes a table again, so this comes before the working folder, which the whole
    // process shares, is put back.
    delete QFProfiler::GetInstance();
    std::filesystem::current_path(previous);
}

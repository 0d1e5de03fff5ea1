/*
 * Checks how CSVFile cuts text into rows and cells, drops empty rows and reports failures. The
 * tests write small files into a scratch directory, load them and compare the whole table, which
 * RowsOf copies out through the public getters. Parse does all of this in one call for tests that
 * need only the result.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/app/CSVFile.h"
#include "support/TestSupport.h"
#include "tools/TextFixtures.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows RowsOf(const CSVFile& csv)
{
    // Rows may differ in length, so the cells are counted anew for each row; a row without cells
    // stays an empty vector.
    Rows rows(csv.GetRowCount());
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t f = 0; f < csv.GetFieldCount(r); ++f) rows[r].push_back(csv.GetField(r, f));
    return rows;
}

Rows Parse(const std::string& bytes)
{
    // The directory lives only for this call, which is enough because the returned rows are
    // copies.
    testsupport::ScratchDir dir;
    testsupport::WriteFile(dir / "t.csv", bytes);
    CSVFile csv;
    csv.Load(dir / "t.csv");
    return RowsOf(csv);
}

}  // namespace

TEST(CSVFile, LinesSplitAtEitherSeparatorWithoutQuoting)
{
    struct Case {
        const char* name;
        std::string bytes;
        Rows rows;
    } cases[] = {
        {"empty middle cell", "a,,b\n", {{"a", "", "b"}}},
        {"trailing separator adds no cell", "a;b,\n", {{"a", "b"}}},
        {"blank first cell", ";a\n", {{"", "a"}}},
        {"both separators in one line", "x;y,z\r\n", {{"x", "y", "z"}}},
        {"no quoting, spaces kept", "\"a, b\" ;c\n", {{"\"a", " b\" ", "c"}}},
        {"empty line gives a row without cells", "a\n\nb\n", {{"a"}, {}, {"b"}}},
        {"last line without a line feed", "a;1\r\nb;2", {{"a", "1"}, {"b", "2"}}},
        {"carriage returns dropped anywhere", "a\rb;c\r\n", {{"ab", "c"}}},
        {"empty file", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Parse(c.bytes), c.rows);
    }
}

// The first cell decides: the row with "orphan" goes too, although its second cell has text, so
// four rows become two.
TEST(CSVFile, RemoveEmptyRowsKeepsTheOthersInOrder)
{
    testsupport::ScratchDir dir;
    testsupport::WriteFile(dir / "t.csv",
                           fixtures::CsvText({{"id", "name"}, {}, {"", "orphan"}, {"JOHN", "John"}}));
    CSVFile csv;
    csv.Load(dir / "t.csv");
    EXPECT_EQ(csv.GetRowCount(), 4u);
    csv.RemoveEmptyRows();
    EXPECT_EQ(RowsOf(csv), (Rows{{"id", "name"}, {"JOHN", "John"}}));
    // The header row has two cells, so index 2 is the first one past its end.
    EXPECT_THROW(csv.GetField(0, 2), std::out_of_range);
}

TEST(CSVFile, FailuresThrowAndAddNoRow)
{
    testsupport::ScratchDir dir;
    CSVFile csv;
    testsupport::WriteFile(dir / "ok.csv", "a;b\n");
    csv.Load(dir / "ok.csv");
    {
        // Holds back warnings from the failed load, which is expected here.
        testsupport::CollectWarnings quiet;
        try {
            csv.Load(dir / "missing.csv");
            ADD_FAILURE() << "no throw";
        } catch (const CSVFileError& e) {
            EXPECT_EQ(e.Message(), "Csv file not found");
        }
    }
    testsupport::WriteFile(dir / "long.csv",
                           "a;b\n" + std::string(79, 'x') + ";" + std::string(80, 'y') + "\n");
    try {
        csv.Load(dir / "long.csv");
        ADD_FAILURE() << "no throw";
    } catch (const CSVFileError& e) {
        EXPECT_NE(e.Message().find("long.csv', line 2"), std::string::npos) << e.Message();
    }
    // One row in all: the good first line of long.csv was not added to the row loaded before.
    EXPECT_EQ(RowsOf(csv), (Rows{{"a", "b"}}));
}

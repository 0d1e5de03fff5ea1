#pragma once
// The game's own simple text tables: one row per line, fields ended by a comma or a semicolon,
// no quoting, no escaping, no header handling, nothing trimmed.

#include <cstddef>
#include <string>
#include <vector>

#include "game/app/CSVFileError.h"

class CSVFile {
public:
    // A field holds at most this many characters; a longer one is an error.
    static constexpr size_t kMaxField = 79;

    CSVFile() = default;
    virtual ~CSVFile() = default;

    // Appends the file's rows. Throws CSVFileError ("Csv file not found", or a field too long;
    // then no row of the file is added).
    void Load(const std::string& path);

    size_t GetRowCount() const { return m_rows.size(); }
    // Indexes out of range throw std::out_of_range.
    size_t GetFieldCount(size_t row) const { return m_rows.at(row).size(); }
    const std::string& GetField(size_t row, size_t field) const { return m_rows.at(row).at(field); }
    // Drops every row without fields or whose first field is empty, keeping the others' order.
    void RemoveEmptyRows();

private:
    std::vector<std::vector<std::string>> m_rows;
};

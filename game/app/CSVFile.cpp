/*
 * Reads a text table line by line and appends its rows to those already held, so several files can
 * be loaded into one table. Load gathers the new rows in a local list and moves them over after
 * the last line, which keeps a failed load from leaving half a file behind.
 */
#include "game/app/CSVFile.h"

#include <algorithm>

#include "QFLibNG/QFFile.h"

void CSVFile::Load(const std::string& path)
{
    QFFile file;
    if (file.Open(path, QFFile::ModeRead) != 0) throw CSVFileError("Csv file not found");
    std::vector<std::vector<std::string>> rows;
    std::string line;
    for (bool more = true; more;) {
        more = file.ReadLine(line);
        // The reader's last line still counts when it holds characters.
        if (!more && line.empty()) break;
        std::vector<std::string> row;
        std::string field;
        for (char c : line) {
            if (c == '\r' || c == '\n') continue;
            if (c == ',' || c == ';') {
                row.push_back(std::move(field));
                field.clear();
                continue;
            }
            // Tested before the character is added: the 79th still fits, the 80th throws.
            if (field.size() == kMaxField) {
                file.Close();
                throw CSVFileError("Csv field longer than 79 characters in '" + path + "', line " +
                                   std::to_string(rows.size() + 1));
            }
            field += c;
        }
        // "a,,b" gives three fields but "a,b," only two, and a blank line gives a row without
        // fields.
        if (!field.empty()) row.push_back(std::move(field));
        rows.push_back(std::move(row));
    }
    file.Close();
    m_rows.insert(m_rows.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

void CSVFile::RemoveEmptyRows()
{
    m_rows.erase(
        std::remove_if(m_rows.begin(), m_rows.end(), [](const auto& r) { return r.empty() || r[0].empty(); }),
        m_rows.end());
}

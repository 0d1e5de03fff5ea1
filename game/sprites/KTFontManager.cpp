/*
 * Turns a text table of font names into fonts made on request. LoadTable takes the whole file into
 * memory, ReadField cuts it into fields through a small reader, and the trimmed fields become
 * entries of m_table. GetFont looks a name up there and lets m_mode pick the file, so a name gives
 * no font until a table holding it has been loaded. The constructor goes on when the table cannot
 * be read; the manager then has no entries.
 */
#include "game/sprites/KTFontManager.h"

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFGdiFont.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformGdi.h"

// The table's bytes with one character of look-back, counting lines as their ends go by.
class KTFontManager::TableReader {
public:
    explicit TableReader(std::string bytes) : m_bytes(std::move(bytes)) {}
    // The next byte (0 to 255; 0xFF is a character like any other), or -1 at the end.
    int Get() { return m_next < m_bytes.size() ? static_cast<unsigned char>(m_bytes[m_next++]) : -1; }
    // Not to be called after Get has returned -1: the end does not move m_next, so stepping back
    // would give the last byte a second time.
    void Unget()
    {
        if (m_next > 0) --m_next;
    }
    bool AtEnd() const { return m_next >= m_bytes.size(); }
    uint32_t Line() const { return m_line; }
    void CountLine() { ++m_line; }

private:
    std::string m_bytes;
    size_t m_next = 0;
    uint32_t m_line = 1;
};

KTFontManager& KTFontManager::Instance()
{
    static KTFontManager manager(std::string(FontFolder) + TableName);
    return manager;
}

KTFontManager::KTFontManager(const std::string& tableFile)
{
    LoadTable(tableFile);
    for (const char* name : TrueTypeFiles) {
        if (!FileExists(name)) continue;
        const std::string path = platform::NativePath(name);
        // Keeps just the paths the platform accepted, so the destructor removes what was added
        // here and nothing else.
        if (platform::AddFontFile(path)) m_addedFaces.push_back(path);
    }
}

KTFontManager::~KTFontManager()
{
    for (const std::string& path : m_addedFaces) platform::RemoveFontFile(path);
}

std::string KTFontManager::TrimName(const std::string& text)
{
    // Text of blanks alone moves first up to last and gives an empty string; blanks inside a name
    // stay.
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    size_t first = 0, last = text.size();
    while (first < last && blank(text[first])) ++first;
    while (last > first && blank(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// The end of the file is tested before the separator, so NoSeparator, which is also -1, never
// matches and the field runs to its line's end.
std::string KTFontManager::ReadField(TableReader& reader, int separator, FieldEnd& end)
{
    std::string field;
    for (;;) {
        const int c = reader.Get();
        if (c < 0) {
            end = FieldEnd::FileEnd;
            return field;
        }
        if (c == separator) {
            reader.Unget();
            end = FieldEnd::Separator;
            return field;
        }
        if (c == '\r' || c == '\n') {
            // The whole run of line ends goes: CR, LF and CRLF each end one line.
            int e = c, previous = 0;
            while (e == '\r' || e == '\n') {
                // An LF straight after a CR belongs to the same line end: CR LF CR LF counts two
                // lines, and so does LF LF.
                if (e == '\r' || previous != '\r') reader.CountLine();
                previous = e;
                e = reader.Get();
            }
            if (e >= 0) reader.Unget();  // the first character of the next line
            end = FieldEnd::LineEnd;
            return field;
        }
        field += static_cast<char>(c);
    }
}

bool KTFontManager::LoadTable(const std::string& fileName)
{
    QFFile file;
    std::string bytes;
    bool read = file.Open(fileName, QFFile::ModeRead) == QFFile::ErrNone;
    if (read) {
        bytes.resize(file.Size());
        // An empty file counts as read and adds no entries.
        read = bytes.empty() ||
               file.ReadWrite(bytes.data(), static_cast<uint32_t>(bytes.size())) == QFFile::ErrNone;
        file.Close();
    }
    if (!read) {
        ReportError(false, __FILE__, __LINE__, "KTFontManager : unable to open the specified file : '%s'\n",
                    fileName.c_str());
        return false;
    }

    TableReader reader(std::move(bytes));
    while (!reader.AtEnd()) {
        // Taken before the fields are read, because ReadField moves the count on when it passes a
        // line end.
        const uint32_t line = reader.Line();
        FieldEnd end = FieldEnd::FileEnd;
        const std::string name = TrimName(ReadField(reader, ':', end));
        std::string bitmap;
        if (end == FieldEnd::Separator) {
            reader.Get();
            bitmap = TrimName(ReadField(reader, ',', end));
        } else if (name.empty()) {
            continue;  // a blank line
        }
        // ReadField has already taken the line end, so the loop goes on with the next line.
        if (end != FieldEnd::Separator) {
            ReportError(false, __FILE__, __LINE__,
                        "KTFontManager : line %u of '%s' lacks its ':' or ',' and is skipped\n", line,
                        fileName.c_str());
            continue;
        }
        reader.Get();
        // Later commas stay in this field: "x : a , b,c" gives the files "a" and "b,c".
        const std::string gdi = TrimName(ReadField(reader, NoSeparator, end));
        m_table[name] = Entry{bitmap, gdi};
    }
    return true;
}

const KTFontManager::Entry* KTFontManager::Find(const std::string& name) const
{
    const auto it = m_table.find(name);
    return it == m_table.end() ? nullptr : &it->second;
}

std::unique_ptr<QFFont> KTFontManager::GetFont(const std::string& name) const
{
    const Entry* entry = Find(name);
    if (!entry) return nullptr;
    // An empty bitmap name falls through to the system file; mode 2 has no such way back to the
    // bitmap.
    if ((m_mode == 0 || m_mode == 1) && !entry->bitmapFile.empty())
        return std::make_unique<QFBitmapFont>(FontFolder + entry->bitmapFile);
    if (m_mode >= 0 && m_mode <= 2 && !entry->gdiFile.empty())
        return std::make_unique<QFGdiFont>(FontFolder + entry->gdiFile);
    return nullptr;
}

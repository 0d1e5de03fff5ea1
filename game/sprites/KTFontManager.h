#pragma once
// Fonts by name. The font table (data\interface\fonts\manager.cfg) gives each name a bitmap font
// file and a system font file, either of which may be empty, one name a line:
//   name : bitmap file , system file
// Blanks and tabs around the fields are not part of them; lines end in CR, LF or both. The mode
// chooses between the two files: 0 and 1 prefer the bitmap font, 2 takes only the system font,
// any other mode gives no font.
//
// While a manager exists, the Japanese TrueType files of the 1041 language folder, when they are
// there, are faces the system fonts can use.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QFFont;

class KTFontManager {
public:
    static constexpr const char* FontFolder = "data\\interface\\fonts\\";
    static constexpr const char* TableName = "manager.cfg";
    static constexpr const char* TrueTypeFiles[2] = {"1041\\Data\\Interface\\Fonts\\MSGOTHIC.TTF",
                                                     "1041\\Data\\Interface\\Fonts\\MSMINCHO.TTF"};

    struct Entry {
        std::string bitmapFile;
        std::string gdiFile;
    };

    // Made from FontFolder + TableName on the first call, kept for the rest of the run.
    static KTFontManager& Instance();

    // Reads the table; the TrueType files present join the system's faces.
    explicit KTFontManager(const std::string& tableFile);
    // The TrueType files added leave the system's faces.
    ~KTFontManager();
    KTFontManager(const KTFontManager&) = delete;
    KTFontManager& operator=(const KTFontManager&) = delete;

    // A new font the caller owns, made from the file the mode chooses (relative to FontFolder);
    // null for a name not in the table, a mode that gives no font or an empty file name.
    std::unique_ptr<QFFont> GetFont(const std::string& name) const;
    int32_t GetMode() const { return m_mode; }
    void SetMode(int32_t mode) { m_mode = mode; }

    // Reads the table file into the table (a later line of the same name replaces the earlier
    // one). A file that cannot be opened is reported and leaves the table as it is; a line that
    // lacks the colon or the comma is skipped with a warning naming its line.
    bool LoadTable(const std::string& fileName);
    // Without leading and trailing blanks and tabs.
    static std::string TrimName(const std::string& text);

    const Entry* Find(const std::string& name) const;
    size_t EntryCount() const { return m_table.size(); }
    // The TrueType files this manager added to the system's faces.
    const std::vector<std::string>& AddedFaceFiles() const { return m_addedFaces; }

private:
    class TableReader;
    enum class FieldEnd : uint8_t { Separator, LineEnd, FileEnd };
    // The characters up to the separator (left for the caller to take), a line end (taken with
    // every line end after it) or the end of the file. NoSeparator: up to the line's end.
    static constexpr int NoSeparator = -1;
    static std::string ReadField(TableReader& reader, int separator, FieldEnd& end);

    std::map<std::string, Entry> m_table;
    int32_t m_mode = 0;
    std::vector<std::string> m_addedFaces;
};

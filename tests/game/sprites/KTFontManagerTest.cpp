// Fonts by name: the font table as read (one table of cases: blanks, line ends, blank and broken
// lines, duplicates, modes), fonts owned by the caller, a missing table, and the TrueType files
// that join the system's faces while a manager exists.
#include "game/sprites/KTFontManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QFLibNG/QFFont.h"
#include "platform/PlatformFiles.h"
#include "platform/PlatformGdi.h"
#include "support/TestSupport.h"
#include "tools/DemoResources.h"
#include "tools/FontFiles.h"

namespace {

// None stands for a null font pointer, so a name without a font can be compared like the two real
// kinds.
enum class Made { None, Bitmap, Gdi };

// The null check has to come first, because Kind() is called through the pointer. A kind other
// than kKindBitmap counts as Gdi.
Made KindOf(const std::unique_ptr<QFFont>& font)
{
    if (!font) return Made::None;
    return font->Kind() == QFFont::kKindBitmap ? Made::Bitmap : Made::Gdi;
}

// A scratch game folder, current while the test runs, with one bitmap and one system font.
class FontManagerTest : public ::testing::Test {
protected:
    // m_current is built from m_dir's path, so m_dir must be declared first. Both font files exist
    // before a test body runs, so a table naming b.fnt or g.fnt can lead to a real font.
    FontManagerTest() : m_current(m_dir.Path())
    {
        testsupport::WriteFile(m_dir.Path() / "data/interface/fonts/b.fnt",
                               fixtures::BitmapFontFile(fixtures::BlockFont(u"AB", 8, 4)));
        testsupport::WriteFile(m_dir.Path() / "data/interface/fonts/g.fnt",
                               fixtures::GdiFontFile({"QFTTFT", 256, "Label", 0, 16}, "Arial", 0x0000FF));
    }
    // Rewrites the same manager.cfg on each call, so a test can go through several tables in turn.
    // The returned path is relative and resolves only while m_current keeps the scratch folder
    // current.
    std::string Table(const std::string& bytes)
    {
        testsupport::WriteFile(m_dir.Path() / "data/interface/fonts/manager.cfg", bytes);
        return "data\\interface\\fonts\\manager.cfg";
    }

    // Members are destroyed in reverse order, so m_current goes before the folder it points into.
    testsupport::ScratchDir m_dir;
    testsupport::CurrentDirIn m_current;
};

// With made None, a name that has no entry at all passes too, and its file names are then not
// compared.
struct Expect {
    std::string name;
    Made made;
    std::string bitmapFile, gdiFile;  // as the entry holds them
};

struct TableCase {
    const char* what;
    std::string table;
    int32_t mode;
    std::vector<Expect> expects;
    size_t entries;
    std::vector<uint32_t> skippedLines;  // lines warned about
};

TEST_F(FontManagerTest, TheTableAsReadGivesTheFontOfEachName)
{
    // In mode 0 a bitmap file is used when named and the system file otherwise: "b.fnt,g.fnt"
    // gives Bitmap, ",g.fnt" gives Gdi. The byte 0xFF has its own case because as a signed char it
    // equals -1, the usual end-of-file value, and a reader that mixed them up would stop before B.
    const TableCase cases[] = {
        {"blanks and tabs around the separators",
         " \tDefault \t:\t b.fnt  ,  g.fnt \t\n",
         0,
         {{"Default", Made::Bitmap, "b.fnt", "g.fnt"}},
         1,
         {}},
        {"CR, LF and CRLF line ends, none after the last line",
         "A:b.fnt,\rB:,g.fnt\nC:b.fnt,g.fnt\r\nD:,g.fnt",
         0,
         {{"A", Made::Bitmap, "b.fnt", ""},
          {"B", Made::Gdi, "", "g.fnt"},
          {"C", Made::Bitmap, "b.fnt", "g.fnt"},
          {"D", Made::Gdi, "", "g.fnt"}},
         4,
         {}},
        {"blank lines before, between and after entries",
         "\r\n\nA:b.fnt,g.fnt\n\n\r\n \t \nB:,g.fnt\n\n",
         0,
         {{"A", Made::Bitmap, "b.fnt", "g.fnt"}, {"B", Made::Gdi, "", "g.fnt"}},
         2,
         {}},
        {"both files empty",
         "N:,\nM : , \n",
         0,
         {{"N", Made::None, "", ""}, {"M", Made::None, "", ""}},
         2,
         {}},
        {"a later line of the same name wins",
         "A:b.fnt,\nA:,g.fnt\n",
         0,
         {{"A", Made::Gdi, "", "g.fnt"}},
         1,
         {}},
        {"mode 1 prefers the bitmap file",
         "A:b.fnt,g.fnt\n",
         1,
         {{"A", Made::Bitmap, "b.fnt", "g.fnt"}},
         1,
         {}},
        {"mode 2 takes only the system file",
         "A:b.fnt,g.fnt\nB:b.fnt,\n",
         2,
         {{"A", Made::Gdi, "b.fnt", "g.fnt"}, {"B", Made::None, "b.fnt", ""}},
         2,
         {}},
        {"mode 3 gives no font", "A:b.fnt,g.fnt\n", 3, {{"A", Made::None, "b.fnt", "g.fnt"}}, 1, {}},
        {"a negative mode gives no font",
         "A:b.fnt,g.fnt\n",
         -1,
         {{"A", Made::None, "b.fnt", "g.fnt"}},
         1,
         {}},
        {"lines without both separators are skipped",
         "A:b.fnt,g.fnt\nno separator\nC b.fnt, g.fnt\nD:b.fnt g.fnt\r\nB:,g.fnt\nE:b.fnt",
         0,
         {{"A", Made::Bitmap, "b.fnt", "g.fnt"}, {"B", Made::Gdi, "", "g.fnt"}, {"D", Made::None, "", ""}},
         2,
         {2, 3, 4, 6}},
        {"a byte 0xFF is a character",
         "N\xFFme:,g\xFF.fnt\nB:,g.fnt\n",
         0,
         {{"N\xFFme", Made::Gdi, "", "g\xFF.fnt"}, {"B", Made::Gdi, "", "g.fnt"}},
         2,
         {}},
        {"an unknown name", "A:b.fnt,g.fnt\n", 0, {{"Unknown", Made::None, "", ""}}, 1, {}},
    };
    for (const TableCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh collector for each case keeps the skipped-line count free of warnings from the
        // cases before it. It must exist before the manager, which reads the table when
        // constructed.
        testsupport::CollectWarnings warnings;
        KTFontManager manager(Table(c.table));
        manager.SetMode(c.mode);
        EXPECT_EQ(manager.GetMode(), c.mode);
        EXPECT_EQ(manager.EntryCount(), c.entries);
        for (const Expect& e : c.expects) {
            SCOPED_TRACE(e.name);
            EXPECT_EQ(KindOf(manager.GetFont(e.name)), e.made);
            const KTFontManager::Entry* entry = manager.Find(e.name);
            // Lets names such as "Unknown" and the skipped D pass without an entry. A None whose
            // entry exists, such as B in mode 2, goes on to have its file names compared.
            if (e.made == Made::None && !entry) continue;
            ASSERT_NE(entry, nullptr);
            EXPECT_EQ(entry->bitmapFile, e.bitmapFile);
            EXPECT_EQ(entry->gdiFile, e.gdiFile);
        }
        EXPECT_EQ(warnings.Count("is skipped"), c.skippedLines.size());
        for (uint32_t line : c.skippedLines)
            EXPECT_TRUE(warnings.Saw("line " + std::to_string(line) + " of")) << "line " << line;
    }
}

TEST_F(FontManagerTest, EveryCallMakesAFontOfItsOwn)
{
    KTFontManager manager(Table("Default:b.fnt,g.fnt\nTooltips:,g.fnt\n"));
    // Default comes from the bitmap file and Tooltips from the system file, so both ways of making
    // a font are covered.
    for (const char* name : {"Default", "Tooltips"}) {
        // Both fonts are alive together, so different addresses prove separate objects; a freed
        // first font could have its address reused.
        std::unique_ptr<QFFont> first = manager.GetFont(name), second = manager.GetFont(name);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first.get(), second.get());
    }
}

TEST_F(FontManagerTest, AMissingTableWarnsAndGivesNoFonts)
{
    testsupport::CollectWarnings warnings;
    KTFontManager manager("data\\interface\\fonts\\nothing.cfg");
    EXPECT_TRUE(warnings.Saw(
        "KTFontManager : unable to open the specified file : 'data\\interface\\fonts\\nothing.cfg'\n"));
    EXPECT_EQ(manager.EntryCount(), 0u);
    // The empty name is looked up like the others and also gives null.
    for (const char* name : {"Default", "MenuText", ""}) EXPECT_EQ(manager.GetFont(name), nullptr);
}

// The TrueType file present is a face by its family name while the manager lives; the absent one
// is not tried. A copy of the serif face stands for it.
TEST_F(FontManagerTest, TheTrueTypeFilesJoinTheFacesWhileTheManagerExists)
{
    const std::string serif = platform::FaceFileOf("Times New Roman", false, false);
    ASSERT_TRUE(std::filesystem::exists(serif)) << serif;
    std::filesystem::create_directories(m_dir.Path() / "1041/Data/Interface/Fonts");
    std::filesystem::copy_file(serif, m_dir.Path() / "1041/Data/Interface/Fonts/MSGOTHIC.TTF");
    // Taken before the manager exists, as the value that the lookup must return to afterwards.
    const std::string before = platform::FaceFileOf("DejaVu Serif", false, false);
    {
        // The inner scope ends the manager's life before the last check. An empty table is enough,
        // since the face files do not depend on its entries.
        KTFontManager manager(Table(""));
        ASSERT_EQ(manager.AddedFaceFiles().size(), 1u);
        const std::string added = platform::NativePath(KTFontManager::TrueTypeFiles[0]);
        EXPECT_EQ(manager.AddedFaceFiles()[0], added);
        EXPECT_EQ(platform::FaceFileOf("DejaVu Serif", false, false), added);
        // The lookup ignores case, and asking for bold italic still gives the added file.
        EXPECT_EQ(platform::FaceFileOf("dejavu serif", true, true), added);
        EXPECT_NE(platform::CreateGdiFont({"DejaVu Serif", 14}), nullptr);
    }
    EXPECT_EQ(platform::FaceFileOf("DejaVu Serif", false, false), before);
}

// The demo's table names the game's fonts: bitmap fonts in mode 0, system fonts in mode 2 (but
// for the titbits, which have none).
TEST(FontManagerDemo, TheDemoTableNamesTheGamesFonts)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(demo::WriteDemoResources(dir.Path(), error)) << error;
    testsupport::CurrentDirIn current(dir.Path());
    testsupport::CollectWarnings warnings;
    KTFontManager manager("Data\\Interface\\Fonts\\manager.cfg");
    // Together with the loop, the equal count shows that the table holds these names and no
    // others.
    EXPECT_EQ(manager.EntryCount(), std::size(demo::kDemoFontNames));
    for (const char* name : demo::kDemoFontNames) {
        SCOPED_TRACE(name);
        EXPECT_EQ(KindOf(manager.GetFont(name)), Made::Bitmap);
        // The mode takes effect on the next GetFont without the table being read again. It goes
        // back to 0 below so that the next name starts with its bitmap check.
        manager.SetMode(2);
        EXPECT_EQ(KindOf(manager.GetFont(name)), std::string(name) == "Titbits" ? Made::None : Made::Gdi);
        manager.SetMode(0);
    }
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(warnings.Texts().empty()) << warnings.Texts().front();
}

}  // namespace

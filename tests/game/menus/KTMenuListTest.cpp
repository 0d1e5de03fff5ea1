// The savegame list run over a profile archive of our own: which slots each mode lists and in
// what order, accepting and deleting with the questions answered by key, the description's
// limit and the thumbnail's surface.
#include "game/menus/KTMenuList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "ProfilePagesResources.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTSaveGame.h"
#include "game/menus/KTMessageBox.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTMenuManager.h"
#include "platform/PlatformFiles.h"
#include "support/PageDriver.h"
#include "tools/FontFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"
#include "tools/SaveGameFiles.h"

namespace {

using menutest::PageStep;
namespace fs = std::filesystem;

using profilepages::PlainRecord;

// Profile() turns each entry into both an archive record and a file on disk. The age becomes the
// file's write time, so the order a test expects follows from the ages and not from the position
// in the vector.
struct SlotFile {
    const char* name;
    const char16_t* description;
    int age;  // hours before now: the newest has the smallest
};

// The profile "Ann" with these slots; every slot has a file of its own dated by its age.
const std::vector<SlotFile> kAllSlots = {
    {"Continue", u"continue", 1},   {"Restart", u"restart", 2},      {"Dadozorida", u"hidden", 3},
    {"QuickSave", u"quick", 6},     {"ExQuickSave", u"ex quick", 4}, {"Savegame_000", u"first", 7},
    {"Savegame_001", u"second", 5},
};

// A test calls Profile() first, since SetUp makes no profile, and only then builds a manager and a
// page. The page is declared after its manager, so it is destroyed before it.
class KTMenuListTest : public menutest::MenuScreenTest {
protected:
    void SetUp() override
    {
        // The base goes first because the temporary directory and the driver used below are
        // inherited from it.
        menutest::MenuScreenTest::SetUp();
        const fs::path root = files->dir.Path();
        fixtures::ResFileBuilder res;
        const std::vector<std::string> buttons = profilepages::ButtonLooks();
        profilepages::AddFieldAndBox(res, 420);
        res.States("BTTN", KTMenuList::kButtonPicture, 0, 0b1111, buttons)
            .PictureList(KTMenuList::kListPicture, 0, buttons)
            .Picture(KTMenuList::kBackground, 0, PlainRecord(800, 600, 0x0001))
            .Picture(KTMenuList::kThumbnailPicture, 0, PlainRecord(160, 120, 0x0002));
        // 211 entries make 209 and 210 the last valid indices. They are the two answers of a
        // question; every other text a page looks up is the filler "text".
        std::vector<std::u16string> texts(211, u"text");
        texts[209] = u"yes";
        texts[210] = u"no";
        res.Text(QFResourceManager::kMenuTexts, texts);
        ASSERT_TRUE(UseResourceFile(root / "list.res", res.Build()));

        // The relative names used from here on, the font table's and the "Saves" folder's, are
        // resolved against this directory, so it has to be set before either is opened.
        here = std::make_unique<testsupport::CurrentDirIn>(root);
        fs::create_directories(root / "data/interface/fonts");
        fixtures::BitmapFontFixture spec = fixtures::BlockFont(u" abcdefghijklmnopqrstuvwxyz", 8, 4);
        testsupport::WriteFile(root / "data/interface/fonts/list.fnt", fixtures::BitmapFontFile(spec));
        std::string table;
        // Every font name is mapped to the same small font file, one "name : file ," line each, so
        // that whichever look a control asks for by these names is found.
        for (const char* name :
             {"Loading", "MenuButtonEnabled", "MenuButtonDisabled", "Default", "ListDefault", "ListFocused",
              "ListSelected", "MenuOptionsEnabled", "MenuOptionsDisabled"})
            table += std::string(name) + " : list.fnt ,\r\n";
        testsupport::WriteFile(root / "data/interface/fonts/list.cfg", table);
        ASSERT_TRUE(KTFontManager::Instance().LoadTable("data\\interface\\fonts\\list.cfg"));
    }
    void TearDown() override
    {
        // Things go in the opposite order to their making: the profiles, then the current
        // directory they were read under, and last the base, which owns the files.
        profiles.reset();
        KTMenuManager::SetPassHook(nullptr);
        here.reset();
        menutest::MenuScreenTest::TearDown();
    }

    // The archive "Saves\Profiles" with one profile holding the slots, their files, and the
    // manager read from it as the game's.
    void Profile(const std::vector<SlotFile>& slots, bool thumbnails = false)
    {
        fixtures::ProfileArchive archive;
        fixtures::ProfileRecord ann;
        ann.number = 1;
        ann.name = u"Ann";
        // The next number for a new slot. Slots 000 and 001 are taken in kAllSlots, so the saving
        // test expects "Savegame_002".
        ann.runningSlotNumber = 2;
        const fs::path folder = files->dir.Path() / "Saves" / "Profile_001";
        fs::create_directories(folder);
        // Read once, before the loop, so that the files lie exactly whole hours apart however long
        // the writing takes.
        const auto now = fs::file_time_type::clock::now();
        for (const SlotFile& slot : slots) {
            ann.slots.push_back({slot.name, "", slot.description});
            // The content is no valid savegame. The lists tested here need only the archive's
            // records and the files' times.
            testsupport::WriteFile(folder / slot.name, "not a game");
            fs::last_write_time(folder / slot.name, now - std::chrono::hours(slot.age));
            if (thumbnails) {
                std::vector<uint16_t> pixels(160 * 120, 0x07E0);
                fixtures::Picture565 thumb{160, 120, pixels};
                // The thumbnail lies beside its slot's file under the same name plus "_t":
                // "Savegame_001" has "Savegame_001_t".
                testsupport::WriteFile(folder / (std::string(slot.name) + "_t"),
                                       fixtures::PictureRecord(thumb, 0));
            }
        }
        archive.profiles.push_back(ann);
        archive.nextNumber = 2;
        archive.current = 0;
        testsupport::WriteFile(files->dir.Path() / "Saves" / "Profiles", archive.Build());
        profiles = std::make_unique<KTPlayerProfileManager>("Saves");
        ASSERT_TRUE(profiles->Load());
        ASSERT_NE(profiles->GetCurrentProfile(), nullptr);
        // A second call within one test has just destroyed the earlier manager by the assignment
        // above, so the global instance must be pointed at the new one each time.
        KTPlayerProfileManager::SetInstance(profiles.get());
    }
    // Looked up anew on each call, so it follows a repeated Profile(). It needs a current profile,
    // which Profile() asserts.
    KTPlayerProfile& Ann() { return *profiles->GetCurrentProfile(); }
    static std::vector<std::u16string> Entries(KTMenuList& page)
    {
        std::vector<std::u16string> out;
        for (uint16_t i = 0; i < page.List().Count(); ++i) out.push_back(page.List().EntryAt(i).text);
        return out;
    }
    // The list's n-th entry selected as a click would, with the page told.
    static void Select(KTMenuList& page, int n)
    {
        // With nothing selected there is no index to count from, so one step enters the list
        // first. The loops then walk to n and end only on reaching it: n must be an index the list
        // has.
        if (page.List().GetSelection() == KTMenuListBox::kNone) page.List().SelectNext();
        while (page.List().GetSelection() < n) page.List().SelectNext();
        while (page.List().GetSelection() > n) page.List().SelectPrevious();
        // The page's reaction (buttons, description, thumbnail) is driven by this message, which
        // is sent by hand because the selection was moved by direct calls on the list.
        page.OnMessage(QFUIMessage{QFUIMessageCode::SelectionChanged, static_cast<QFControl*>(&page.List()),
                                   page.List().GetSelection(), nullptr});
    }
    // An operation that asks, with the question answered by the key.
    void Answering(uint32_t key, const std::function<void()>& run)
    {
        // The operation runs inside the loop and returns only once its question is answered. The
        // two waits give the message box passes of its own before the key arrives.
        ASSERT_TRUE(
            driver->RunLoop("question", run, {PageStep::Wait(), PageStep::Wait(), PageStep::Press(key)}));
    }

    std::unique_ptr<testsupport::CurrentDirIn> here;
    std::unique_ptr<KTPlayerProfileManager> profiles;
};

// Both modes leave out "Continue", "Restart" and "Dadozorida"; saving also leaves out the two
// quick saves. For loading, the ages 4, 5, 6 and 7 give "ex quick", "second", "quick", "first".
TEST_F(KTMenuListTest, EachModeListsItsSlotsNewestFirst)
{
    struct Case {
        const char* what;
        std::vector<SlotFile> slots;
        uint8_t mode;
        std::vector<std::u16string> listed;
    } cases[] = {
        {"load", kAllSlots, KTMenuList::Load, {u"ex quick", u"second", u"quick", u"first"}},
        {"save", kAllSlots, KTMenuList::Save, {u"second", u"first"}},
        {"load, hidden only", {kAllSlots[0], kAllSlots[1], kAllSlots[2]}, KTMenuList::Load, {}},
        {"save, hidden only", {kAllSlots[0], kAllSlots[1], kAllSlots[2]}, KTMenuList::Save, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder is not emptied between cases, so the hidden-only cases still have the files
        // of the earlier ones beside them. Their empty lists show that the archive decides what is
        // listed.
        Profile(c.slots);
        KTMenuManager manager(0, KTMenuList::kBackground, KTMenuList::kFill, nullptr, nullptr);
        KTMenuList page(&manager, c.mode);
        ASSERT_TRUE(page.Build());
        EXPECT_EQ(Entries(page), c.listed);
        // Each entry's value is its slot's index in the profile.
        for (uint16_t i = 0; i < page.List().Count(); ++i)
            EXPECT_EQ(Ann().GetSlot(size_t(page.List().EntryAt(i).value))->GetDescription(), c.listed[i]);
        // Nothing is selected after Build, so there is nothing to accept or delete and only Back
        // is offered.
        EXPECT_TRUE(page.IsChildHidden(&page.OkButton()));
        EXPECT_TRUE(page.IsChildHidden(&page.DeleteButton()));
        EXPECT_FALSE(page.IsChildHidden(&page.BackButton()));
    }
}

// Return with nothing selected leaves the page open; Escape backs out with no slot.
TEST_F(KTMenuListTest, ReturnWithoutSelectionWaitsAndEscapeBacksOut)
{
    Profile(kAllSlots);
    // Starts with values that differ from the expected ones, so the checks below pass only if Run
    // really returned no code and no slot.
    KTMenuPair answer{5, &Ann()};
    ASSERT_TRUE(driver->RunLoop("list", [&] { answer = KTMenuList::Run(nullptr, KTMenuList::Load); },
                                {PageStep::Wait(), PageStep::Wait(), PageStep::Press(QFScanCode::Return),
                                 PageStep::Wait(), PageStep::Wait(), PageStep::Press(QFScanCode::Escape)}));
    // All six steps were needed. Had Return closed the page, the loop would have ended about
    // halfway through them.
    EXPECT_GE(driver->Passes(), 6u);
    EXPECT_EQ(answer.code, KTMenuList::None);
    EXPECT_EQ(answer.data, nullptr);
}

TEST_F(KTMenuListTest, LoadingChoosesTheSelectedSlot)
{
    Profile(kAllSlots);
    KTMenuManager manager(0, KTMenuList::kBackground, KTMenuList::kFill, nullptr, nullptr);
    KTMenuList page(&manager, KTMenuList::Load);
    ASSERT_TRUE(page.Build());
    page.Accept();
    EXPECT_EQ(page.GetResultCode(), KTMenuList::NothingChosen);
    // Newest first, index 0 is "ex quick" and index 1 is "second", which is the slot
    // "Savegame_001".
    Select(page, 1);
    EXPECT_FALSE(page.IsChildHidden(&page.OkButton()));
    page.Accept();
    EXPECT_EQ(page.GetResultCode(), KTMenuList::ChosenToLoad);
    ASSERT_NE(page.GetChosenSlot(), nullptr);
    EXPECT_EQ(page.GetChosenSlot()->GetName(), "Savegame_001");
}

TEST_F(KTMenuListTest, SavingMakesANumberedSlotOrAsksBeforeOverwriting)
{
    Profile(kAllSlots);
    KTMenuManager manager(0, KTMenuList::kBackground, KTMenuList::kFill, nullptr, nullptr);
    {
        KTMenuList page(&manager, KTMenuList::Save);
        ASSERT_TRUE(page.Build());
        // In Save mode the page opens with the description already being edited. The edit is ended
        // here so that the test can set the text itself and report each change through
        // OnEditChanged.
        page.Description().EndEdit(true, manager.GetUIRoot());
        // Blanks only: no slot, OK stays hidden.
        page.Description().SetText(u"   ");
        page.OnEditChanged();
        EXPECT_TRUE(page.IsChildHidden(&page.OkButton()));
        page.Accept();
        EXPECT_EQ(page.GetResultCode(), KTMenuList::NothingChosen);
        EXPECT_EQ(Ann().GetSlotCount(), kAllSlots.size());

        // No selection: a new slot at once under the profile's next number, never the typed text.
        page.Description().SetText(u"  ..\\..\\evil  ");
        page.OnEditChanged();
        EXPECT_FALSE(page.IsChildHidden(&page.OkButton()));
        page.Accept();
        EXPECT_EQ(page.GetResultCode(), KTMenuList::ChosenToSave);
        ASSERT_NE(page.GetChosenSlot(), nullptr);
        // The name comes from the running number 2. The typed text, though it looks like a path,
        // ends up only in the description, with its outer blanks trimmed.
        EXPECT_EQ(page.GetChosenSlot()->GetName(), "Savegame_002");
        EXPECT_EQ(page.GetChosenSlot()->GetDescription(), u"..\\..\\evil");
    }
    // The archive was written with the new slot.
    {
        // A second manager reads the archive from disk, so finding the slot proves it was written
        // and not merely added in memory.
        KTPlayerProfileManager reread("Saves");
        ASSERT_TRUE(reread.Load());
        ASSERT_NE(reread.GetCurrentProfile(), nullptr);
        EXPECT_NE(reread.GetCurrentProfile()->FindSlot("Savegame_002"), nullptr);
    }

    // Over a selected entry it asks: "no" keeps the page open with nothing chosen, "yes" renames.
    KTMenuList page(&manager, KTMenuList::Save);
    ASSERT_TRUE(page.Build());
    page.Description().EndEdit(true, manager.GetUIRoot());
    Select(page, 0);
    // Taken through the entry's value, so the test need not know where the slot added above is
    // sorted.
    KTSaveGame* selected = Ann().GetSlot(size_t(page.List().GetSelectedValue()));
    // A copy, because the slot's own description changes once the overwriting is confirmed.
    const std::u16string before = selected->GetDescription();
    EXPECT_EQ(page.Description().GetLineBuffer().GetText(), before);
    page.Description().SetText(u"renamed");
    Answering(QFScanCode::Escape, [&] { page.Accept(); });
    EXPECT_EQ(page.GetResultCode(), KTMenuList::NothingChosen);
    EXPECT_EQ(page.GetChosenSlot(), nullptr);
    EXPECT_EQ(selected->GetDescription(), before);
    // The same manager runs a second question loop, so its root is reset after the first one
    // ended.
    manager.GetUIRoot()->Reset();
    // The field still holds "renamed": answering "no" discarded neither the text nor the
    // selection, so the same Accept can simply be repeated.
    Answering(QFScanCode::Return, [&] { page.Accept(); });
    EXPECT_EQ(page.GetResultCode(), KTMenuList::ChosenToSave);
    EXPECT_EQ(page.GetChosenSlot(), selected);
    EXPECT_EQ(selected->GetDescription(), u"renamed");
}

TEST_F(KTMenuListTest, DeletingAsksAndRemovesTheSlotsOwnFiles)
{
    // Thumbnails are written too, so that the deletion has both of a slot's files to remove.
    Profile(kAllSlots, true);
    const fs::path folder = files->dir.Path() / "Saves" / "Profile_001";
    KTMenuManager manager(0, KTMenuList::kBackground, KTMenuList::kFill, nullptr, nullptr);
    KTMenuList page(&manager, KTMenuList::Save);
    ASSERT_TRUE(page.Build());
    page.Description().EndEdit(true, manager.GetUIRoot());
    Select(page, 0);  // "second"
    Answering(QFScanCode::Escape, [&] { page.Delete(); });
    EXPECT_NE(Ann().FindSlot("Savegame_001"), nullptr);
    EXPECT_TRUE(fs::exists(folder / "Savegame_001"));
    manager.GetUIRoot()->Reset();
    Answering(QFScanCode::Return, [&] { page.Delete(); });
    EXPECT_EQ(Ann().FindSlot("Savegame_001"), nullptr);
    EXPECT_FALSE(fs::exists(folder / "Savegame_001"));
    EXPECT_FALSE(fs::exists(folder / "Savegame_001_t"));
    EXPECT_TRUE(fs::exists(folder / "Savegame_000"));
    // Of the two numbered slots that Save mode lists, only "first" is left, and the selection is
    // dropped instead of moving on to it.
    EXPECT_EQ(Entries(page), std::vector<std::u16string>{u"first"});
    EXPECT_EQ(page.List().GetSelection(), KTMenuListBox::kNone);
    EXPECT_TRUE(page.IsChildHidden(&page.OkButton()));
    EXPECT_TRUE(page.IsChildHidden(&page.DeleteButton()));
    EXPECT_TRUE(page.IsChildHidden(&page.Thumbnail()));
    EXPECT_EQ(page.Description().GetLineBuffer().GetText(), u"");
    // Nothing selected: Delete does nothing.
    page.Delete();
    // The last Delete ran without Answering, so no key would have answered a question. The count
    // is down by one, from the confirmed deletion alone.
    EXPECT_EQ(Ann().GetSlotCount(), kAllSlots.size() - 1);
}

TEST_F(KTMenuListTest, TheDescriptionTakesFortyFiveCharacters)
{
    Profile(kAllSlots);
    KTMenuManager manager(0, KTMenuList::kBackground, KTMenuList::kFill, nullptr, nullptr);
    KTMenuList page(&manager, KTMenuList::Save);
    ASSERT_TRUE(page.Build());
    EXPECT_TRUE(page.Description().IsEditing());
    // The characters go straight into the line buffer, so the limit tested is the buffer's own: of
    // 46 inserted, the last is not taken.
    for (int i = 0; i < 46; ++i) page.Description().GetLineBuffer().InsertChar(u'a');
    EXPECT_EQ(page.Description().GetLineBuffer().CharCount(), 45);
}

// The selected slot's "_t" file on a surface of its own, freed on the next selection and at close.
TEST_F(KTMenuListTest, TheThumbnailSurfaceFollowsTheSelection)
{
    Profile(kAllSlots, true);
    QFDrawManager* surfaces = QFDrawManager::GetInstance();
    ASSERT_NE(surfaces, nullptr);
    const fs::path folder = files->dir.Path() / "Saves" / "Profile_001";
    // Removed before the page is built, so that one listed slot has no thumbnail to load.
    fs::remove(folder / "QuickSave_t");
    KTMenuManager manager(0, KTMenuList::kBackground, KTMenuList::kFill, nullptr, nullptr);
    // Declared outside the block, so that the surface can still be looked up after the page is
    // gone.
    int32_t first = -1;
    {
        KTMenuList page(&manager, KTMenuList::Load);
        ASSERT_TRUE(page.Build());
        EXPECT_TRUE(page.IsChildHidden(&page.Thumbnail()));
        Select(page, 0);  // "ex quick"
        first = page.GetThumbnailSurface();
        ASSERT_GE(first, 0);
        EXPECT_EQ(surfaces->GetSurfaceWidth(first), 160);
        EXPECT_FALSE(page.IsChildHidden(&page.Thumbnail()));
        Select(page, 1);  // "second": a surface of its own, the old one freed
        const int32_t second = page.GetThumbnailSurface();
        ASSERT_GE(second, 0);
        // A freed surface's number may be given out again. If both numbers are equal, looking up
        // the old one would find the new surface, so the check applies only when they differ.
        if (second != first) {
            EXPECT_EQ(surfaces->GetSurface(first), nullptr);
        }
        Select(page, 2);  // "quick" has no thumbnail file: none held
        EXPECT_EQ(page.GetThumbnailSurface(), -1);
        Select(page, 3);  // "first"
        // Now the number of the last selection's surface, which is still held when the block ends.
        // The check after the block shows that destroying the page released it.
        first = page.GetThumbnailSurface();
        ASSERT_GE(first, 0);
    }
    EXPECT_EQ(surfaces->GetSurface(first), nullptr);
}

}  // namespace

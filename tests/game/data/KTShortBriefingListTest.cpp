// The short briefings of a mission: adding and acknowledging, the texts, drawing on a page,
// and the archive form.
#include <gtest/gtest.h>

#include "CampaignFixture.h"
#include "QFLibNG/QFFile.h"
#include "game/data/KTMissionResources.h"
#include "game/data/KTShortBriefingList.h"

using namespace campaigntest;
using Entry = KTShortBriefingList::Entry;

namespace {

// Exercises a list of short briefings, held as pairs of id and state in an active and an inactive
// half, from filling through drawing to its archive form. While it lives, MissionResource is the
// registered mission resource and supplies the briefing count and this text table, which the tests
// fill through Texts. RecordingPage hands out controls, keeps bare pointers to them and logs
// removals and deletions. The tests compare those records with positions worked out by hand.
constexpr uint32_t kMissionTable = 5000;

// The current mission's localized resource.
struct MissionResource : KTMissionResources {
    // Registers itself for as long as it lives, so only one may exist at a time.
    MissionResource(int32_t briefings) : count(briefings) { KTMissionResources::Set(this); }
    // Without this the next test would reach a destroyed object through the registered pointer.
    ~MissionResource() override { KTMissionResources::Set(nullptr); }
    bool GetCurrentMission(Description& description) override
    {
        description.briefingCount = count;
        description.textTable = kMissionTable;
        return true;
    }
    int32_t count;
};

// A page that records what is made on it: fonts of 20 and 12 units, buttons whose text is 16
// units high per line, value controls 8 units high.
class RecordingPage : public KTBriefingPage {
public:
    struct FontOf : Font {
        FontOf(std::string fontName, float fontHeight) : name(std::move(fontName)), height(fontHeight) {}
        float GetHeight() const override { return height; }
        std::string name;
        float height;
    };
    struct Button : TextButton {
        Button(RecordingPage& on, std::u16string label, const QFGeoBoundingBox2D& at)
            : page(on), text(std::move(label)), made(at)
        {
        }
        // Writes to the page's log, so the page must outlive its buttons. The tests declare the
        // page before the list that holds them.
        ~Button() override { page.log.push_back("delete button"); }
        // The cast holds because GetFont gives out nothing but FontOf objects or null.
        void SetFont(const Font* f) override { font = f ? static_cast<const FontOf*>(f)->name : "none"; }
        void SetLayout(int32_t l) override { layout = l; }
        // More than 20 characters count as two lines: "Find the ledger" has 15 and gives 16 units,
        // while the 28 of the invalid-id text give 32.
        float MeasureTextHeight() override { return text.size() > 20 ? 32.0f : 16.0f; }
        void SetBox(const QFGeoBoundingBox2D& b) override { box = b; }
        RecordingPage& page;
        std::u16string text;
        // The box given at creation is kept apart from the one set later, which is the one the
        // drawing test checks.
        QFGeoBoundingBox2D made, box;
        std::string font;
        int32_t layout = 0;
    };
    struct Value : ValueControl {
        explicit Value(RecordingPage& on) : page(on) {}
        ~Value() override { page.log.push_back("delete value"); }
        float GetHeight() const override { return 8.0f; }
        void MoveTo(const QFGeoPoint2D& p) override { at = p; }
        void SetValue(int32_t v) override { value = v; }
        RecordingPage& page;
        QFGeoPoint2D at;
        // Not a state the list uses, so a control whose value was never set stands out.
        int32_t value = -9;
        uint32_t picture = 0;
    };

    const Font* GetFont(const std::string& name) override
    {
        if (name == "ActiveShortBriefing") return &active;
        if (name == "InactiveShortBriefing") return &inactive;
        return nullptr;
    }
    std::unique_ptr<TextButton> CreateTextButton(const std::u16string& text,
                                                 const QFGeoBoundingBox2D& box) override
    {
        auto button = std::make_unique<Button>(*this, text, box);
        // The caller gets ownership, so this pointer dangles once the list destroys its widgets.
        // After that the tests look only at the children and the log.
        buttons.push_back(button.get());
        return button;
    }
    std::unique_ptr<ValueControl> CreateValueControl(uint32_t picture) override
    {
        auto value = std::make_unique<Value>(*this);
        value->picture = picture;
        values.push_back(value.get());
        return value;
    }
    void AddChild(Control& c) override { children.push_back(&c); }
    void RemoveChild(Control& c) override
    {
        // The control must be a child of the page, since erasing at end() is undefined.
        children.erase(std::find(children.begin(), children.end(), &c));
        log.push_back("remove");
    }

    FontOf active{"active", 20.0f}, inactive{"inactive", 12.0f};
    std::vector<Button*> buttons;
    std::vector<Value*> values;
    std::vector<Control*> children;
    std::vector<std::string> log;
};

}  // namespace

TEST(ShortBriefings, AddAndAcknowledge)
{
    KTShortBriefingList list;
    // The second argument picks the active or inactive half, the third gives state 2 instead of 1.
    // So (5, true, true) becomes {5, 2} among the active ones.
    list.Add(3, true, false);
    list.Add(-1, false, true);
    list.Add(5, true, true);
    list.Add(3, false, true);  // present already: neither moved nor changed
    // Already in the inactive half, and asking for the active one does not move it.
    list.Add(-1, true, false);
    EXPECT_EQ(list.GetActive(), (std::vector<Entry>{{3, 1}, {5, 2}}));
    EXPECT_EQ(list.GetInactive(), (std::vector<Entry>{{-1, 2}}));
    EXPECT_TRUE(list.Contains(-1));
    EXPECT_FALSE(list.Contains(4));

    // The result says whether the id is in either half, not whether anything changed: the second 3
    // is already at state 0 and still gives true.
    const struct {
        int32_t id;
        bool found;
    } acks[] = {{3, true}, {5, true}, {-1, true}, {4, false}, {3, true}};
    for (const auto& a : acks) EXPECT_EQ(list.Acknowledge(a.id), a.found) << a.id;
    EXPECT_EQ(list.GetActive(), (std::vector<Entry>{{3, 0}, {5, 2}}));  // marked ones stay marked
    EXPECT_EQ(list.GetInactive(), (std::vector<Entry>{{-1, 2}}));
}

TEST(ShortBriefings, FilledFromTheCurrentMissionAndItsTexts)
{
    // Has to run before the mission resource below is registered.
    EXPECT_TRUE(KTShortBriefingList(true).GetActive().empty());  // no mission resource
    testsupport::ScratchDir dir;
    Texts texts(dir, {{kMissionTable, {{0, u"Find the ledger"}, {1, u"Leave by the harbour"}}}});
    // One briefing more than the table has texts, so id 2 is listed but has no text.
    MissionResource mission(3);
    KTShortBriefingList filled(true);
    EXPECT_EQ(filled.GetActive(), (std::vector<Entry>{{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_TRUE(filled.GetInactive().empty());
    EXPECT_EQ(KTShortBriefingList::GetText(1), u"Leave by the harbour");
    // Id 2 lacks a text, 40 is outside the mission and the others are negative. Even -1 gets the
    // fallback here; its standing line appears only in drawing.
    for (int32_t id : {2, 40, -1, -7})
        EXPECT_EQ(KTShortBriefingList::GetText(id), u"Invalid short briefing ID...") << id;
}

TEST(ShortBriefings, DrawMakesALineOfTwoControlsPerEntry)
{
    testsupport::ScratchDir dir;
    Texts texts(dir,
                {{kMissionTable, {{0, u"Find the ledger"}, {1, u"Leave by the harbour before the tide"}}},
                 {QFResourceManager::kMenuTexts, {{474, u"Police line"}, {475, u"Family line"}}}});
    MissionResource mission(2);
    RecordingPage page;

    KTShortBriefingList empty;
    QFGeoBoundingBox2D box(10.0f, 100.0f, 300.0f, 400.0f);
    empty.Draw(page, box);
    EXPECT_TRUE(page.children.empty());
    EXPECT_EQ(box.min.y, 100.0f);  // an empty record leaves the box

    KTShortBriefingList list;
    list.Add(1, true, false);
    list.Add(0, true, false);
    list.Add(-1, false, true);
    // Neither active nor marked, and without a text, so it is drawn last with the fallback.
    list.Add(9, false, false);
    list.Acknowledge(0);
    list.Draw(page, box);

    ASSERT_EQ(page.buttons.size(), 4u);
    ASSERT_EQ(page.children.size(), 8u);
    // Active entries come first, then inactive ones, each half in the order of adding. The font
    // follows the state and not the half: only state 0 gets the inactive font. Each top is the
    // previous top plus its text height plus 3: 100 + 32 + 3 = 135, 135 + 16 + 3 = 154, 154 + 16 +
    // 3 = 173.
    const struct {
        std::u16string text;
        std::string font;
        float top, height;
        int32_t state;
    } lines[] = {
        {u"Leave by the harbour before the tide", "active", 100.0f, 32.0f, 1},
        {u"Find the ledger", "inactive", 135.0f, 16.0f, 0},  // done
        {u"Family line", "active", 154.0f, 16.0f, 2},        // side 0's standing line, marked
        {u"Invalid short briefing ID...", "active", 173.0f, 32.0f, 1},
    };
    for (size_t i = 0; i < 4; ++i) {
        const auto& button = *page.buttons[i];
        const auto& value = *page.values[i];
        EXPECT_EQ(button.text, lines[i].text) << i;
        EXPECT_EQ(button.font, lines[i].font) << i;
        EXPECT_EQ(button.layout, 4) << i;
        EXPECT_EQ(button.box.min.x, 35.0f) << i;  // 25 to the right of the box
        EXPECT_EQ(button.box.min.y, lines[i].top) << i;
        EXPECT_EQ(button.box.max.y, lines[i].top + lines[i].height) << i;
        EXPECT_EQ(button.box.max.x, 300.0f) << i;
        EXPECT_EQ(value.value, lines[i].state) << i;
        EXPECT_EQ(value.picture, 298u) << i;
        const float font = lines[i].font == "active" ? 20.0f : 12.0f;
        EXPECT_EQ(value.at.x, 10.0f) << i;
        // The value is centred on one line of the font, not on the whole text: 100 + (20 - 8) / 2
        // = 106 for the first entry, 135 + (12 - 8) / 2 = 137 for the second.
        EXPECT_EQ(value.at.y, lines[i].top + (font - 8.0f) / 2) << i;
        // Every entry adds its button first and its value second, so entry i owns children 2i and
        // 2i + 1.
        EXPECT_EQ(page.children[2 * i], page.buttons[i]) << i;
        EXPECT_EQ(page.children[2 * i + 1], page.values[i]) << i;
    }
    // The gap of 3 follows the last entry too, which leaves 208 as the start for whatever is drawn
    // below.
    EXPECT_EQ(box.min.y, 173.0f + 32.0f + 3.0f);  // where the column ends
    EXPECT_TRUE(box.valid);

    list.DestroyWidgets();
    EXPECT_TRUE(page.children.empty());
    // Four entries with two controls each.
    EXPECT_EQ(std::count(page.log.begin(), page.log.end(), "remove"), 8);
    EXPECT_EQ(std::count(page.log.begin(), page.log.end(), "delete button"), 4);
    list.DestroyWidgets();  // nothing left
    EXPECT_EQ(std::count(page.log.begin(), page.log.end(), "remove"), 8);
}

TEST(ShortBriefings, Side1DrawsItsOwnStandingLine)
{
    CampaignFolder world;
    auto campaign = world.Make();
    // Makes side 1 the campaign's side. The drawing test above has no campaign and gets side 0's
    // line.
    campaign->Reset(1, false);
    Texts texts(world.folder.dir,
                {{QFResourceManager::kMenuTexts, {{474, u"Police line"}, {475, u"Family line"}}}});
    RecordingPage page;
    KTShortBriefingList list;
    // No mission resource is registered here; the standing line needs only the menu texts.
    list.Add(-1, false, true);
    QFGeoBoundingBox2D box(0.0f, 0.0f, 100.0f, 100.0f);
    list.Draw(page, box);
    ASSERT_EQ(page.buttons.size(), 1u);
    EXPECT_EQ(page.buttons[0]->text, u"Police line");
    list.DestroyWidgets();
}

TEST(ShortBriefings, ArchiveFormRoundTripsAndReportsAFailure)
{
    KTShortBriefingList written;
    written.Add(-1, false, true);
    written.Add(4, true, false);
    written.Add(2, true, false);
    written.Acknowledge(2);
    testsupport::ScratchDir dir;
    {
        // The block ends the file object's life before the bytes are read back from disk.
        QFFile file;
        ASSERT_EQ(file.Open(dir / "briefings", QFFile::ModeWrite), 0);
        ASSERT_TRUE(written.Serialize(file));
    }
    // 16 bytes ahead of the first count, then a count of 4 bytes and two active entries of 8, then
    // a count and one inactive entry: 48 in all.
    EXPECT_EQ(testsupport::ReadFile(dir / "briefings").size(), 16u + 4 + 16 + 4 + 8);

    KTShortBriefingList read;
    read.Add(7, true, false);  // a read starts from empty lists
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "briefings", QFFile::ModeRead), 0);
        ASSERT_TRUE(read.Serialize(file));
    }
    EXPECT_EQ(read.GetActive(), written.GetActive());
    EXPECT_EQ(read.GetInactive(), written.GetInactive());

    // Cut inside the inactive list: a warning, and the failure reaches the caller.
    const std::string bytes = testsupport::ReadFile(dir / "briefings");
    // The first case keeps 46 of the 48 bytes and so ends inside the last entry. The other two end
    // right after the active count, and their different warning shows that the count itself is
    // refused, not the missing entries noticed.
    const struct {
        std::string bytes;
        const char* warning;
    } bad[] = {
        {bytes.substr(0, bytes.size() - 2), "Serialize failed reason is"},
        {bytes.substr(0, 16) + std::string("\xff\xff\xff\xff", 4), "short briefings"},  // -1 entries
        {bytes.substr(0, 16) + std::string("\x01\x00\x01\x00", 4), "short briefings"},  // 65537 entries
    };
    for (const auto& b : bad) {
        testsupport::WriteFile(dir / "bad", b.bytes);
        testsupport::CollectWarnings warnings;
        QFFile file;
        // Opening succeeds even for the damaged bytes; the failure has to come from Serialize.
        ASSERT_EQ(file.Open(dir / "bad", QFFile::ModeRead), 0);
        KTShortBriefingList list;
        EXPECT_FALSE(list.Serialize(file));
        EXPECT_TRUE(warnings.Saw(b.warning)) << b.warning;
    }
}

/*
 * Builds what the mission preparation page shows and plays for the demo: stock rows in the objects
 * table, a drawn case file per mission, synthesized briefing voices and menu texts. One constant
 * table drives the stock, and a row's index in it also fixes its place on the page. The pictures
 * and voices loop over DemoMissions, so a mission added there gets both. The functions share no
 * changing state; each adds to the builder, table or text list it is given, or writes files under
 * root.
 */
#include "tools/DemoMissionPrep.h"

#include <cmath>

#include "tools/DemoMissionTexts.h"
#include "tools/DemoPictures.h"
#include "tools/DemoResources.h"
#include "tools/ResFileBuilder.h"
#include "tools/WavFiles.h"

namespace demo {

namespace {

// One stock kind as the columns of the objects table take it. The place on the page is no field,
// since it follows from the row's position in kStock.
struct StockRow {
    const char* id;
    const char* name;
    const char* type;
    const char* subtype;
    const char* skill;
    int sizeClass;
    int amount;
    int weaponriesNeeded;
    bool police, mafia;
    int stock;
};

// In the order of the page's item table (its index gives the place: four to a row); the
// grenades are the demo's own row. The machine gun needs more weaponries than the demo has.
constexpr int kGrenades = 7;
// Moving a row changes its place on the page, and kGrenades must go on naming the GREN row, or the
// grenades would be added twice and another kind left out.
const StockRow kStock[] = {
    {"MEDI", "First aid", "stuff", "plaster", "medicine", 1, 1, 0, true, true, 3},
    {"BATT", "Bat", "club", "bat", "close combat", 2, 1, 0, false, true, 2},
    {"MATT", "Blackjack", "club", "blackjack", "close combat", 1, 1, 0, true, false, 2},
    {"CHLF", "Chloroform", "stuff", "chloroform", "", 1, 1, 0, true, true, 1},
    {"COLT", "Colt", "gun", "revolver", "shooting", 1, 6, 0, true, true, 4},
    {"MONY", "Money", "stuff", "bribe", "charisma", 1, 10, 0, false, true, 2},
    {"SBKN", "Switchblade", "club", "knife", "close combat", 1, 1, 0, false, true, 2},
    {"GREN", "Grenade", "throwable", "grenade", "throwing", 1, 1, 0, true, true, 3},
    {"HDCF", "Handcuffs", "stuff", "handcuff", "", 1, 1, 0, true, false, 3},
    {"KNUC", "Knuckleduster", "club", "knuckle", "close combat", 1, 1, 0, false, true, 2},
    {"GLAS", "Glass", "stuff", "glass", "", 1, 1, 0, true, true, 2},
    {"AMCO", "Colt ammo", "ammo", "38", "shooting", 1, 12, 0, true, true, 6},
    {"AMPG", "Pump gun ammo", "ammo", "shot", "shooting", 1, 8, 0, true, true, 4},
    {"AMMG", "Machine gun ammo", "ammo", "thompson", "shooting", 1, 20, 0, true, true, 2},
    {"AMWI", "Winchester ammo", "ammo", "winchester", "shooting", 1, 8, 0, true, false, 4},
    {"PUMP", "Pump gun", "gun", "shotgun", "shooting", 3, 2, 0, true, true, 1},
    {"ROPE", "Rope", "stuff", "rope", "", 1, 1, 0, true, true, 2},
    {"THKN", "Throwing knife", "throwable", "throwknife", "throwing", 1, 1, 0, false, true, 3},
    {"MAGU", "Machine gun", "gun", "machinegun", "shooting", 3, 20, 5, false, true, 1},
    {"WINC", "Winchester", "gun", "winchester", "shooting", 3, 4, 0, true, false, 1},
};

// Each kind looks like the demo object nearest to it in a mission.
const char* SpriteOf(const std::string& type)
{
    // Types not tested here, "ammo" and "stuff", fall through to the bullets.
    if (type == "gun") return "Revolver";
    if (type == "club") return "Knife";
    if (type == "throwable") return "Grenade";
    return "Bullets";
}

// Column first, then row, both from 0: index 7 gives "3-1" and index 19 gives "3-4".
std::string Place(int index) { return std::to_string(index % 4) + "-" + std::to_string(index / 4); }

// Writes into the row the table is currently filling, so call it before another row is begun. The
// grenades and the other kinds both pass through here, which keeps their stock columns alike.
void SetStockFields(fixtures::ProfileTable& t, const StockRow& row, int index)
{
    t.Set(44, std::to_string(row.weaponriesNeeded)).Set(47, row.police ? "x" : "no");
    t.Set(48, row.mafia ? "x" : "no").Set(51, Place(index)).Set(52, std::to_string(row.stock));
}

// The card area of the preparation page, which the mission's picture covers.
constexpr int kFileW = 350, kFileH = 565;

// Words of a line put into rows of at most width characters.
std::vector<std::u16string> Rows(const std::u16string& text, size_t width)
{
    // Starting with one empty row means an empty text still returns a row, so back() is valid
    // throughout.
    std::vector<std::u16string> rows(1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u' ', start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string word = text.substr(start, end - start);
        // The 1 counts the blank that would join the word on. At width 34, "Take the ledger from
        // the Grand" has 30 characters and "Hotel's" would make 38, so it opens the next row. A
        // word longer than the width is not cut but stands alone in its row.
        if (!rows.back().empty() && rows.back().size() + 1 + word.size() > width) rows.emplace_back();
        if (!rows.back().empty()) rows.back() += u' ';
        rows.back() += word;
        start = end + 1;
    }
    return rows;
}

// A manila case file: its tab, the typed name, a photograph of the place at night clipped to
// it (a facade with lit windows under its sign), the goal typed below and a red stamp.
fixtures::Picture565 CaseFile(const DemoMissionTexts& mission, size_t index)
{
    using fixtures::FillRect;
    using fixtures::Rgb565;
    // The key colour stays beside the tab, above the folder's body, so the page shows through
    // there.
    auto p = fixtures::SolidPicture(kFileW, kFileH, kKey);
    const uint16_t manila = Rgb565(214, 186, 128), edge = Rgb565(150, 120, 70), ink = Rgb565(40, 30, 25);
    FillRect(p, 24, 0, 160, 30, edge);
    FillRect(p, 26, 2, 158, 30, manila);
    // The body is painted over the tab's lower end, so the body's edge runs as a line beneath the
    // tab.
    FillRect(p, 0, 24, kFileW, kFileH, edge);
    FillRect(p, 2, 26, kFileW - 2, kFileH - 2, manila);
    fixtures::TextStyle typed;
    typed.face = "DejaVu Sans Mono";
    typed.height = 14;
    fixtures::DrawText(p, 34, 8, u"CASE FILE", ink, typed);
    fixtures::TextStyle title;
    title.face = "DejaVu Serif";
    title.height = 24;
    title.bold = true;
    title.centred = true;
    const std::u16string& name = mission.texts[0];
    fixtures::DrawText(p, kFileW / 2, 44, name, ink, title);

    // The photograph: a night sky, the building, its windows and its sign.
    constexpr int px = 30, py = 90, pw = kFileW - 60, ph = 230;
    FillRect(p, px - 6, py - 6, px + pw + 6, py + ph + 6, Rgb565(245, 240, 228));
    fixtures::FillGradient(p, px, py, px + pw, py + ph, Rgb565(20, 24, 50), Rgb565(60, 60, 90));
    // The index shifts the building so that the missions differ: mission 0 has it at x 60, y 150
    // and mission 1 at 70, 130. At the largest shift it ends at x 310, still inside the
    // photograph's right side at 320.
    const int bx = px + 30 + int(index % 3) * 10, bw = pw - 60, by = py + 60 - int(index % 2) * 20;
    FillRect(p, bx, by, bx + bw, py + ph, Rgb565(70, 60, 60));
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 5; ++col) {
            // With bw at 230 the windows stand 40 apart and are 18 wide, so the fifth ends 192
            // pixels from the wall's left side. The lowest row ends at y 314 at most, above the
            // photograph's bottom at 320.
            const int wx = bx + 14 + col * ((bw - 28) / 5), wy = by + 40 + row * 34;
            // Every third window in reading order is dark, and the index moves the pattern: in
            // mission 0 the top row has columns 0 and 3 dark.
            const bool lit = (row * 5 + col + int(index)) % 3 != 0;
            FillRect(p, wx, wy, wx + 18, wy + 22, lit ? Rgb565(250, 210, 120) : Rgb565(30, 30, 40));
        }
    // Painted after the windows, so the door covers them where they meet.
    FillRect(p, bx + bw / 2 - 20, py + ph - 46, bx + bw / 2 + 20, py + ph, Rgb565(50, 30, 20));
    FillRect(p, bx + 20, by + 8, bx + bw - 20, by + 30, Rgb565(120, 25, 25));
    fixtures::TextStyle sign;
    sign.face = "DejaVu Sans";
    sign.height = 14;
    sign.bold = true;
    sign.centred = true;
    // The sign leaves out a leading article: "The Grand Hotel" becomes "GRAND HOTEL". The loop
    // below raises plain a to z only; other letters stay as they are.
    std::u16string place = name.rfind(u"The ", 0) == 0 ? name.substr(4) : name;
    for (char16_t& c : place)
        if (c >= u'a' && c <= u'z') c = char16_t(c - u'a' + u'A');
    fixtures::DrawText(p, bx + bw / 2, by + 11, place, Rgb565(255, 220, 130), sign);
    // The clip holding it.
    FillRect(p, px + pw - 40, py - 14, px + pw - 28, py + 30, Rgb565(160, 160, 170));

    // The goal, typed; the stamp across the corner.
    int y = py + ph + 30;
    fixtures::DrawText(p, 30, y, u"OBJECTIVE:", ink, typed);
    // A mission needs at least its name; a missing goal gives one blank row.
    for (const std::u16string& row : Rows(mission.texts.size() > 1 ? mission.texts[1] : u"", 34)) {
        // Rows start at y 372 and step by 22, so the fifth starts at 460. A sixth, at 482, would
        // run into the stamp, whose upper bar lies at 475; nothing here limits the count.
        y += 22;
        fixtures::DrawText(p, 30, y, row, ink, typed);
    }
    fixtures::TextStyle stamp;
    stamp.face = "DejaVu Sans";
    stamp.height = 26;
    stamp.bold = true;
    stamp.centred = true;
    FillRect(p, 70, kFileH - 90, kFileW - 70, kFileH - 86, Rgb565(170, 40, 40));
    FillRect(p, 70, kFileH - 48, kFileW - 70, kFileH - 44, Rgb565(170, 40, 40));
    fixtures::DrawText(p, kFileW / 2, kFileH - 80, u"CONFIDENTIAL", Rgb565(170, 40, 40), stamp);
    return p;
}

}  // namespace

// DemoMissionRecord stores this same id, which ties a mission's record to the picture added below.
uint32_t MissionPictureOf(size_t missionIndex) { return uint32_t(kDemoLogo + missionIndex); }

void AddMissionPictures(fixtures::ResFileBuilder& interface)
{
    for (size_t i = 0; i < DemoMissions().size(); ++i)
        interface.Picture(MissionPictureOf(i), 1, Record(CaseFile(DemoMissions()[i], i)));
}

void PlaceGrenadesInStock(fixtures::ProfileTable& objects)
{
    SetStockFields(objects, kStock[kGrenades], kGrenades);
}

void AddStockObjects(fixtures::ProfileTable& objects)
{
    for (int i = 0; i < int(std::size(kStock)); ++i) {
        // The index still counts the skipped row, so later kinds keep their places: the handcuffs,
        // index 8, go to "0-2".
        if (i == kGrenades) continue;
        const StockRow& row = kStock[i];
        // Held as a string so that the comparisons below compare text and not pointers.
        const std::string type = row.type;
        objects.Row().Set(0, row.id).Set(1, row.name).Set(2, type).Set(3, row.subtype).Set(4, "objects");
        objects.Set(5, SpriteOf(type))
            .Set(7, std::to_string(row.sizeClass))
            .Set(8, type == "gun" ? "400" : "40");
        objects.Set(9, std::to_string(row.amount)).Set(10, "2").Set(11, "no").Set(12, "0").Set(13, "0");
        objects.Set(23, row.skill);
        // Three runs of five columns, 29 to 33, 34 to 38 and 39 to 43, each rising by 5: the first
        // values are 10, 30 and 60, the last 30, 50 and 80.
        for (size_t j = 0; j < 5; ++j) {
            objects.Set(29 + j, std::to_string(10 + 5 * j)).Set(34 + j, std::to_string(30 + 5 * j));
            objects.Set(39 + j, std::to_string(60 + 5 * j));
        }
        SetStockFields(objects, row, i);
    }
}

bool WriteBriefingVoices(const std::filesystem::path& root, std::string& error)
{
    return WriteMissionSounds(
        root, "_briefing.wav",
        [](size_t m, const fixtures::WavFormat& format) {
            // An officer's even, low phrase: six syllables of one pitch, the last one falling.
            std::vector<int16_t> samples;
            // Each mission speaks 12 Hz higher than the one before: 130, 142, 154, 166.
            const double base = 130.0 + 12.0 * double(m);
            for (int32_t syllable = 0; syllable < 6; ++syllable) {
                // At 22050 Hz a syllable has 3675 frames and the silence after it 1378, so the
                // phrase lasts about 1.4 seconds.
                const uint32_t frames = format.rate / 6;
                for (uint32_t i = 0; i < frames; ++i) {
                    const double t = double(i) / format.rate;
                    const double pitch = syllable == 5 ? base * (1.0 - 0.3 * double(i) / frames) : base;
                    // Half a sine wave, from zero up and back to nearly zero, so that a syllable
                    // meets the silence around it without a click.
                    const double envelope = std::sin(3.14159265 * double(i) / frames);
                    const double voice =
                        std::sin(6.2831853 * pitch * t) + 0.4 * std::sin(6.2831853 * 2 * pitch * t);
                    // The two sines together stay within 1.4, so a sample stays within 9100 and
                    // fits 16 bits.
                    samples.push_back(int16_t(6500.0 * envelope * voice));
                }
                samples.insert(samples.end(), format.rate / 16, 0);
            }
            return samples;
        },
        error);
}

// Entries are placed by id, so their order here is free. The "%d" must stay in the standing's
// wording, as it marks where the number goes.
void AddMissionPrepTexts(std::vector<std::u16string>& menu)
{
    static const struct {
        uint32_t id;
        const char* wording;
    } texts[] = {
        {24, "Briefing"},
        {25, "Team"},
        {26, "Equipment"},
        {27, "Start"},
        {165, "Start the mission?"},
        {347, "Equipment"},
        {348, "Choose your team"},
        {350, "Standing: %d"},
        {319, "Needs more weaponries"},
    };
    for (const auto& t : texts) fixtures::PlaceText(menu, t.id, fixtures::Utf16(t.wording));
}

}  // namespace demo

#include "tools/DemoMissionPrep.h"

#include <cmath>

#include "tools/DemoMissionTexts.h"
#include "tools/ResFileBuilder.h"
#include "tools/WavFiles.h"

namespace demo {

namespace {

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
    if (type == "gun") return "Revolver";
    if (type == "club") return "Knife";
    if (type == "throwable") return "Grenade";
    return "Bullets";
}

std::string Place(int index) { return std::to_string(index % 4) + "-" + std::to_string(index / 4); }

void SetStockFields(fixtures::ProfileTable& t, const StockRow& row, int index)
{
    t.Set(44, std::to_string(row.weaponriesNeeded)).Set(47, row.police ? "x" : "no");
    t.Set(48, row.mafia ? "x" : "no").Set(51, Place(index)).Set(52, std::to_string(row.stock));
}

}  // namespace

void PlaceGrenadesInStock(fixtures::ProfileTable& objects)
{
    SetStockFields(objects, kStock[kGrenades], kGrenades);
}

void AddStockObjects(fixtures::ProfileTable& objects)
{
    for (int i = 0; i < int(std::size(kStock)); ++i) {
        if (i == kGrenades) continue;
        const StockRow& row = kStock[i];
        const std::string type = row.type;
        objects.Row().Set(0, row.id).Set(1, row.name).Set(2, type).Set(3, row.subtype).Set(4, "objects");
        objects.Set(5, SpriteOf(type))
            .Set(7, std::to_string(row.sizeClass))
            .Set(8, type == "gun" ? "400" : "40");
        objects.Set(9, std::to_string(row.amount)).Set(10, "2").Set(11, "no").Set(12, "0").Set(13, "0");
        objects.Set(23, row.skill);
        for (size_t j = 0; j < 5; ++j) {
            objects.Set(29 + j, std::to_string(10 + 5 * j)).Set(34 + j, std::to_string(30 + 5 * j));
            objects.Set(39 + j, std::to_string(60 + 5 * j));
        }
        SetStockFields(objects, row, i);
    }
}

bool WriteBriefingVoices(const std::filesystem::path& root, std::string& error)
{
    const fixtures::WavFormat format;  // 22050 Hz, mono, 16 bits
    for (size_t m = 0; m < DemoMissions().size(); ++m) {
        // An officer's even, low phrase: six syllables of one pitch, the last one falling.
        std::vector<int16_t> samples;
        const double base = 130.0 + 12.0 * double(m);
        for (int32_t syllable = 0; syllable < 6; ++syllable) {
            const uint32_t frames = format.rate / 6;
            for (uint32_t i = 0; i < frames; ++i) {
                const double t = double(i) / format.rate;
                const double pitch = syllable == 5 ? base * (1.0 - 0.3 * double(i) / frames) : base;
                const double envelope = std::sin(3.14159265 * double(i) / frames);
                const double voice =
                    std::sin(6.2831853 * pitch * t) + 0.4 * std::sin(6.2831853 * 2 * pitch * t);
                samples.push_back(int16_t(6500.0 * envelope * voice));
            }
            samples.insert(samples.end(), format.rate / 16, 0);
        }
        const std::filesystem::path path =
            root / "Data/Sounds" / (std::string(DemoMissions()[m].id) + "_briefing.wav");
        std::filesystem::create_directories(path.parent_path());
        fixtures::WriteWav(path.string(), format, samples);
        if (!std::filesystem::exists(path)) {
            error = path.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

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

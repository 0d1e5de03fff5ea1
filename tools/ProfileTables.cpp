/*
 * Assembles the demo campaign's CSV tables in memory and writes them to disk. A table is a list of
 * string rows; chained calls start a row and then set cells by index in the newest row, so a row
 * has to be started before its cells are filled. Text turns names and rows into lines in a chosen
 * style, and the table set writes one file per table. The tables refer to each other by id and
 * place name, so a renamed mission, character or place must be changed wherever it is mentioned.
 */
#include "tools/ProfileTables.h"

#include <algorithm>
#include <system_error>

#include "tools/DemoMissionPrep.h"
#include "tools/FileWriting.h"
#include "tools/MusicFiles.h"

namespace fixtures {

namespace {

// What the columns of each file hold, as the first header row; the game never reads it.
const std::vector<std::string> kMissionColumns = {
    "Id",       "ProtoLevel", "MissionFile", "Text3",    "Number4",       "Number5",
    "Text6",    "Text7",      "Text8",       "Light",    "Prerequisites", "Location",
    "Number12", "Number13",   "Colour14",    "Colour15", "Colour16",      "Colour17"};
// The position of a name is the index given to Set: 7 is Life, 22 Revolver, 27 Reputation and 29
// SecondId. Inserting a name shifts the labels of all later columns but not the cells.
const std::vector<std::string> kSoldierColumns = {
    "Id",       "Name",        "Type",     "SpriteFile", "SpriteProfile", "Palette",    "Actor",    "Life",
    "Charisma", "CloseCombat", "Shooting", "Medicine",   "Throwing",      "MachineGun", "Grenade",  "Bonus15",
    "Bonus16",  "Knuckle",     "Bat",      "Knife",      "ThrowKnife",    "Chloroform", "Revolver", "Shotgun",
    "Rifle",    "Glass",       "Plaster",  "Reputation", "CharismaLock",  "SecondId"};
const std::vector<std::string> kCivilianColumns = {
    "Id", "Name", "Type", "SpriteFile", "SpriteProfile", "Palette", "Actor", "Linked", "Value"};
const std::vector<std::string> kMapColumns = {"Location", "OwnerMafia", "OwnerPolice", "Characters",
                                              "Resources"};

// Builds 53 names in index order: fourteen literal ones, Value14 to Value18, Sound at 19 to Skill
// at 23, Unused24 to Unused28, the runs A, B and C starting at 29, 34 and 39, and Weaponries at 44
// to Value52. The count must match the one given in Objects().
std::vector<std::string> ObjectColumns()
{
    std::vector<std::string> names = {
        "Id",    "Name",  "Type",   "Subtype", "SpriteFile", "SpriteProfile", "Palette",
        "Frame", "Range", "Amount", "Weight",  "Scatter",    "Value12",       "Dispersion"};
    for (int c = 14; c <= 18; ++c) names.push_back("Value" + std::to_string(c));
    for (const char* n : {"Sound", "Stimulus", "Value21", "Value22", "Skill"}) names.push_back(n);
    for (int c = 24; c <= 28; ++c) names.push_back("Unused" + std::to_string(c));
    for (const char* row : {"A", "B", "C"})
        for (int j = 0; j < 5; ++j) names.push_back(std::string(row) + std::to_string(j));
    for (const char* n :
         {"Weaponries", "Value45", "Value46", "Police", "Mafia", "Value49", "Value50", "Icon", "Value52"})
        names.push_back(n);
    return names;
}

}  // namespace

ProfileTable::ProfileTable(std::string fileName, size_t columns, size_t headerRows)
    : m_fileName(std::move(fileName)), m_columns(columns), m_headerRows(headerRows)
{
}

// Names returns a reference to the temporary table, which is copied into the result before the
// temporary ends.
ProfileTable ProfileTable::Missions() { return ProfileTable("Missions.csv", 18, 2).Names(kMissionColumns); }
ProfileTable ProfileTable::Soldiers() { return ProfileTable("soldiers.csv", 30, 1).Names(kSoldierColumns); }
ProfileTable ProfileTable::Civilians() { return ProfileTable("civilians.csv", 9, 1).Names(kCivilianColumns); }
ProfileTable ProfileTable::Objects() { return ProfileTable("Objects.csv", 53, 1).Names(ObjectColumns()); }
ProfileTable ProfileTable::Map() { return ProfileTable("Map.csv", 5, 1).Names(kMapColumns); }

ProfileTable& ProfileTable::Names(const std::vector<std::string>& names)
{
    m_names = names;
    // Cuts or pads the list to the column count; Text gives the padded, empty names a numbered
    // label.
    m_names.resize(m_columns);
    return *this;
}

ProfileTable& ProfileTable::Row()
{
    // Starts a row of m_columns empty cells. Text recognises an ordinary row by exactly this
    // count.
    m_rows.emplace_back(m_columns);
    return *this;
}

ProfileTable& ProfileTable::Set(size_t column, const std::string& text)
{
    if (m_rows.empty()) Row();
    std::vector<std::string>& row = m_rows.back();
    // A column past the end widens the row. Its cell count then differs from m_columns, so Text
    // treats it like a raw row and keeps its empty tail.
    if (column >= row.size()) row.resize(column + 1);
    row[column] = text;
    return *this;
}

ProfileTable& ProfileTable::RawRow(const std::vector<std::string>& cells)
{
    m_rows.push_back(cells);
    return *this;
}

std::string ProfileTable::Text(const CsvStyle& style) const
{
    size_t separators = 0;
    // The counter runs on across lines, so mixed separators alternate through the whole text:
    // style.separator first, then a comma, and so on. A row may therefore start with either.
    auto separator = [&]() { return style.mixedSeparators && (separators++ % 2) ? ',' : style.separator; };
    auto line = [&](const std::vector<std::string>& cells, bool keepEmptyTail) {
        size_t end = cells.size();
        // Drops empty cells at the end but keeps at least the first: a row of A, empty, B, empty,
        // empty is written as three cells. Empty cells in the middle stay, since they hold the
        // later ones in place.
        if (!keepEmptyTail)
            while (end > 1 && cells[end - 1].empty()) --end;
        std::string out;
        for (size_t i = 0; i < end; ++i) {
            if (i) out += separator();
            out += cells[i];
        }
        if (style.trailingSeparator) out += separator();
        return out + "\r\n";
    };
    std::string text;
    for (size_t h = 0; h < m_headerRows; ++h) {
        std::vector<std::string> header(m_columns);
        for (size_t c = 0; c < m_columns; ++c) {
            const std::string& name = c < m_names.size() ? m_names[c] : std::string();
            // Only the first header row carries names, and an unnamed column 7 shows as Column7.
            // Further header rows, such as the second one of the missions, hold dashes.
            header[c] = h ? "-" : name.empty() ? "Column" + std::to_string(c) : name;
        }
        text += line(header, true);
    }
    // Adds a row between headers and data whose first cell is empty while the others hold text.
    if (style.blankFirstCellRow) {
        std::vector<std::string> blank(m_columns, "ignored");
        blank[0].clear();
        text += line(blank, true);
    }
    // A raw row keeps its empty tail: its cell count is what it is about.
    for (const auto& row : m_rows) text += line(row, row.size() != m_columns);
    return text;
}

bool ProfileTableSet::Write(const std::filesystem::path& folder, std::string& error,
                            const CsvStyle& style) const
{
    // This overload reports failure through ec instead of throwing, and a folder that already
    // exists is no error.
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        error = folder.string() + ": " + ec.message();
        return false;
    }
    for (const ProfileTable* table : All()) {
        // Stops at the first file that fails; the tables written before it stay on disk.
        if (!WriteFileBytes(folder / table->FileName(), table->Text(style), error)) return false;
    }
    return true;
}

namespace {

// Every mission shares the same level and mission file, so missions differ only in what the
// arguments give. MA gets the title "Mission MA", MA_brief in column 6 and music names derived
// from its id.
void AddMission(ProfileTable& t, const std::string& id, const std::string& prerequisites,
                const std::string& location, int newspaperPicture)
{
    t.Row().Set(0, id).Set(1, "demo").Set(2, "demo").Set(3, "Mission " + id).Set(4, "768").Set(5, "0");
    t.Set(6, id + "_brief")
        .Set(7, DemoAlertMusic(id))
        .Set(8, DemoFightMusic(id))
        .Set(9, "0")
        .Set(10, prerequisites);
    t.Set(11, location).Set(12, std::to_string(newspaperPicture)).Set(13, "0");
    t.Set(14, "225|240|255").Set(15, "255|200|120").Set(16, "200|230|255").Set(17, "255|160|160");
}

// A character's sprite file is its figure, by which the weapon in its hand is drawn.
void AddSoldier(ProfileTable& t, const std::string& id, const std::string& name, const std::string& type,
                int level, int reputation, const std::string& figure)
{
    // The level sets life and four of the five skills: level 3 gives life 110 and 3 in columns 8,
    // 9, 10 and 12, while medicine in column 11 stays 1.
    const std::string l = std::to_string(level);
    t.Row().Set(0, id).Set(1, name).Set(2, type).Set(3, figure).Set(4, type + "_" + l).Set(5, "").Set(6, id);
    t.Set(7, std::to_string(80 + 10 * level)).Set(8, l).Set(9, l).Set(10, l).Set(11, "1").Set(12, l);
    // Has to come before the next line, which raises column 22, the revolver, from 0 to 1.
    for (size_t c = 13; c <= 26; ++c) t.Set(c, "0");
    t.Set(22, "1").Set(27, std::to_string(reputation)).Set(28, "0").Set(29, "NONE");
}

void AddObject(ProfileTable& t, const std::string& id, const std::string& name, const std::string& type,
               const std::string& subtype, const std::string& skill, const std::string& icon)
{
    t.Row().Set(0, id).Set(1, name).Set(2, type).Set(3, subtype).Set(4, "objects").Set(5, name).Set(6, "");
    // The range in column 8 depends on the type alone: 400 for a gun, 40 for everything else,
    // ammunition and upgrades included.
    t.Set(7, "1").Set(8, type == "gun" ? "400" : "40").Set(9, "6").Set(10, "2").Set(11, "no").Set(12, "0");
    t.Set(13, "0").Set(23, skill);
    // Fills the runs A, B and C side by side: j = 2 puts 20, 40 and 70 into columns 31, 36 and 41.
    for (size_t j = 0; j < 5; ++j) {
        t.Set(29 + j, std::to_string(10 + 5 * j)).Set(34 + j, std::to_string(30 + 5 * j));
        t.Set(39 + j, std::to_string(60 + 5 * j));
    }
    t.Set(44, "0").Set(47, "x").Set(48, "x").Set(51, icon).Set(52, "1");
}

}  // namespace

// Uses the id as name and sprite profile too. Unlike the demo's own object rows, this one carries
// damage in 21 and 22 and throw range in 45 and 46, and leaves the range in column 8 empty. Column
// 51 is the last one set, so in the 53-column table Text ends the line there.
void AddObjectRow(ProfileTable& objects, const ObjectRowSpec& row)
{
    objects.Row().Set(0, row.id).Set(1, row.id).Set(2, row.type).Set(3, row.subtype).Set(4, "objects");
    objects.Set(5, row.id).Set(7, "1").Set(9, std::to_string(row.amount)).Set(10, "1").Set(11, "no");
    objects.Set(21, std::to_string(row.damageMinimum)).Set(22, std::to_string(row.damageMaximum));
    objects.Set(23, row.skill).Set(45, std::to_string(row.throwRangeMinimum));
    objects.Set(46, std::to_string(row.throwRangeMaximum)).Set(47, "x").Set(48, "x").Set(51, "0-0");
}

void AddCharacterRow(ProfileTable& soldiers, const CharacterRowSpec& row)
{
    soldiers.Row().Set(0, row.id).Set(1, row.id).Set(2, row.type).Set(3, "humans").Set(4, row.type + "_1");
    soldiers.Set(6, row.id).Set(7, std::to_string(row.life));
    // The table's order: charisma, close combat, shooting, medicine, throwing.
    const auto& k = row.skills;
    // The spec keeps its skills in another order: shooting, throwing, close combat, medicine,
    // charisma. Skills of 5, 4, 3, 2, 1 therefore fill columns 8 to 12 with 1, 3, 5, 2, 4.
    soldiers.Set(8, std::to_string(k[4])).Set(9, std::to_string(k[2])).Set(10, std::to_string(k[0]));
    soldiers.Set(11, std::to_string(k[3])).Set(12, std::to_string(k[1]));
    // Bonuses start at column 13, so fourteen of them reach up to 26, just before the reputation.
    // Columns without a bonus stay empty rather than 0.
    for (size_t i = 0; i < row.bonuses.size(); ++i) soldiers.Set(13 + i, std::to_string(row.bonuses[i]));
    soldiers.Set(27, "0").Set(28, "0").Set(29, "NONE");
}

ProfileTableSet DemoProfileTables()
{
    ProfileTableSet set;
    // The last number: the photo of the mission's newspaper, a state of the photo picture.
    // Lettered ids: only those count on the campaign map. Each side's second mission is its last.
    AddMission(set.missions, "MA", "", "Factory", 1);
    // The third argument names the mission that has to come first, so it must match the id of
    // another row. MA and PB have none and open their side's chain.
    AddMission(set.missions, "ML", "MA", "Motel", 2);
    AddMission(set.missions, "PB", "", "Port", 3);
    AddMission(set.missions, "PA", "PB", "Brothel", 4);

    // The name and figure arrays are read in step by the loops below, so each needs four entries
    // in matching order.
    const char* const gangsters[] = {"Vinnie", "Lou", "Sal", "Frankie"};
    const char* const feds[] = {"Eliot", "Jim", "Ness", "Oscar"};
    const char* const gangsterFigures[] = {"MAFIA Short", "MAFIA Tall", "MAFIA Elegant", "MAFIA Scarvo"};
    const char* const fedFigures[] = {"COP Geant", "COP Velk", "COP Geant", "COP Velk"};
    // The first two of each side need no reputation: a new campaign's group is the two of them,
    // one for each arrival point of the demo mission.
    const auto reputation = [](int i) { return 5 * std::max(i - 1, 0); };
    // Levels run 2, 3, 4, 2 and reputations 0, 0, 5, 10. For i = 2 the row is GAN3, Sal, level 4,
    // reputation 5; the map rows below offer characters by these ids.
    for (int i = 0; i < 4; ++i)
        AddSoldier(set.soldiers, "GAN" + std::to_string(i + 1), gangsters[i], "gangster", 2 + i % 3,
                   reputation(i), gangsterFigures[i]);
    for (int i = 0; i < 4; ++i)
        AddSoldier(set.soldiers, "FED" + std::to_string(i + 1), feds[i], "fed", 2 + i % 3, reputation(i),
                   fedFigures[i]);

    const char* const civilians[][4] = {{"CIV1", "Barman", "man", "MAFIA Geant"},
                                        {"CIV2", "Singer", "woman", "MAFIA Elegant"},
                                        {"CIV3", "Scoop", "reporter", "MAFIA Short"}};
    for (const auto& c : civilians) {
        set.civilians.Row().Set(0, c[0]).Set(1, c[1]).Set(2, c[2]).Set(3, c[3]).Set(4,
                                                                                    std::string(c[2]) + "_1");
        // Continues the row begun just above, which is still the newest.
        set.civilians.Set(5, "").Set(6, c[0]).Set(7, "NONE").Set(8, "1");
    }

    AddObject(set.objects, "REVO", "Revolver", "gun", "revolver", "shooting", "0-0");
    AddObject(set.objects, "AMMO", "Bullets", "ammo", "38", "shooting", "1-0");
    AddObject(set.objects, "KNIF", "Knife", "club", "knife", "close combat", "2-0");
    AddObject(set.objects, "GREN", "Grenade", "throwable", "grenade", "throwing", "3-0");
    // GREN is the newest row at this point, so a Set made in this call before any new Row lands on
    // it. Keep the call directly behind that row.
    demo::PlaceGrenadesInStock(set.objects);
    // An upgrade names the skill it trains in the subtype column and leaves the skill column
    // empty.
    AddObject(set.objects, "UPSH", "Marksman", "upgrade", "shooting", "", "0-1");
    // The sportsclub's trainings, one per skill row of the character cards.
    AddObject(set.objects, "UPTH", "Pitcher", "upgrade", "throwing", "", "0-1");
    AddObject(set.objects, "UPCC", "Brawler", "upgrade", "close combat", "", "0-1");
    AddObject(set.objects, "UPFA", "Medic", "upgrade", "medicine", "", "0-1");
    AddObject(set.objects, "UPCH", "Charmer", "upgrade", "charisma", "", "0-1");
    demo::AddStockObjects(set.objects);

    // Every place of the map has its row, so the map colours each district. Each side's second
    // mission place also offers one of the other side: the card pages take only their side's
    // characters. The two headquarters keep their owners; the rest of the city is the rival gang's.
    struct Place {
        const char *name, *ownerMafia, *ownerPolice, *characters, *resources;
    };
    // Characters and resources are lists joined by dashes in one cell: the Brothel offers FED3,
    // FED4 and GAN4. Each name used as a mission's location above needs its row here.
    const Place places[] = {
        {"GrandHotel", "Vantorre", "Vantorre", "", "MafiaHQ"},
        {"Factory", "Hallick", "Hallick", "GAN1-GAN2", "SpeakEasy"},
        {"Port", "Hallick", "Hallick", "FED1-FED2", "SportsClub-Newspaper"},
        {"Brothel", "Hallick", "Hallick", "FED3-FED4-GAN4", "SpeakEasy-Weaponry"},
        {"TrainStation", "Hallick", "Hallick", "", "SpeakEasy"},
        {"Appartment", "Police", "Police", "", "PoliceHQ"},
        {"Motel", "Hallick", "Hallick", "GAN3-GAN4-FED3", "SpeakEasy-Weaponry"},
        {"Restaurant", "Hallick", "Hallick", "", "Tribunal-Weaponry"},
    };
    for (const Place& p : places)
        set.map.Row()
            .Set(0, p.name)
            .Set(1, p.ownerMafia)
            .Set(2, p.ownerPolice)
            .Set(3, p.characters)
            .Set(4, p.resources);
    return set;
}

// Writes in the default style to Data/Configuration under root, creating the folders as needed.
bool WriteDemoProfileTables(const std::filesystem::path& root, std::string& error)
{
    return DemoProfileTables().Write(root / "Data/Configuration", error);
}

}  // namespace fixtures

#pragma once
// Builders of the five CSV profile tables of Data\Configuration ("Missions.csv", "soldiers.csv",
// "civilians.csv", "Objects.csv", "Map.csv") and the demo tree's set of them.

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace fixtures {

// How a table's text is laid out; every layout reads back as the same rows.
struct CsvStyle {
    char separator = ';';
    bool mixedSeparators = false;    // ';' and ',' by turns
    bool trailingSeparator = false;  // one more separator after each row's last cell
    bool blankFirstCellRow = false;  // a row whose first cell is empty after the headers
};

class ProfileTable {
public:
    // The file name, the column count and the number of header rows before the data. The first
    // header row names the columns ("Column<n>" where no name is given), the others hold "-".
    ProfileTable(std::string fileName, size_t columns, size_t headerRows);
    ProfileTable& Names(const std::vector<std::string>& names);

    static ProfileTable Missions();   // 18 columns, two header rows
    static ProfileTable Soldiers();   // 30 columns
    static ProfileTable Civilians();  // 9 columns
    static ProfileTable Objects();    // 53 columns
    static ProfileTable Map();        // 5 columns

    // A data row of the table's columns, all empty; Set fills cells of the last row added.
    ProfileTable& Row();
    ProfileTable& Set(size_t column, const std::string& text);
    // A data row of exactly these cells, fewer or more than the table's columns.
    ProfileTable& RawRow(const std::vector<std::string>& cells);

    // Header rows, then the data rows; each row up to its last non-empty cell, ended by CR LF.
    std::string Text(const CsvStyle& style = {}) const;
    const std::string& FileName() const { return m_fileName; }
    size_t Columns() const { return m_columns; }

private:
    std::string m_fileName;
    size_t m_columns;
    size_t m_headerRows;
    std::vector<std::string> m_names;
    std::vector<std::vector<std::string>> m_rows;
};

// The five tables of a campaign in loading order.
struct ProfileTableSet {
    ProfileTable missions = ProfileTable::Missions();
    ProfileTable soldiers = ProfileTable::Soldiers();
    ProfileTable civilians = ProfileTable::Civilians();
    ProfileTable objects = ProfileTable::Objects();
    ProfileTable map = ProfileTable::Map();

    std::vector<const ProfileTable*> All() const
    {
        return {&missions, &soldiers, &civilians, &objects, &map};
    }
    // Writes every table into the folder (made when missing); false with a message on failure.
    bool Write(const std::filesystem::path& folder, std::string& error, const CsvStyle& style = {}) const;
};

// A weapon or tool row of Objects.csv, usable on both sides: the type, subtype and skill
// keywords, the amount (rounds of a weapon), the first and second damage values (columns 21
// and 22) and the throw range at the lowest and the highest skill (columns 45 and 46).
struct ObjectRowSpec {
    std::string id;
    std::string type;
    std::string subtype;
    std::string skill;
    int amount = 0;
    int damageMinimum = 0, damageMaximum = 0;
    int throwRangeMinimum = 0, throwRangeMaximum = 0;
};
void AddObjectRow(ProfileTable& objects, const ObjectRowSpec& row);

// A character row of soldiers.csv: its type keyword, life, the five skill levels (shooting,
// throwing, close combat, medicine, charisma) and its bonus per kind of held object, in the
// order of KTWeaponBonus (columns 13 to 26).
struct CharacterRowSpec {
    std::string id;
    std::string type = "gangster";
    int life = 100;
    std::array<int, 5> skills{};
    std::array<int, 14> bonuses{};
};
void AddCharacterRow(ProfileTable& soldiers, const CharacterRowSpec& row);

// The demo campaign: for each side (Mafia "MA" at the factory, then its last "ML" at the motel;
// Police "PB" at the port, then its last "PA" at the brothel) two missions on the demo level; four soldiers
// per side (gangsters "GAN1" to "GAN4", feds "FED1" to "FED4"); three civilians; a revolver, its ammunition,
// a knife, a grenade and a shooting upgrade; all eight places of the map with their owners for both sides.
ProfileTableSet DemoProfileTables();

// The demo set into <root>/Data/Configuration.
bool WriteDemoProfileTables(const std::filesystem::path& root, std::string& error);

}  // namespace fixtures

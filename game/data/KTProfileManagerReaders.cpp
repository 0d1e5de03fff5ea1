// The five table readers: one record per data row, each field stored by its column.

#include "game/app/CSVFile.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTProfileManager.h"

namespace {

// Rows before this one are headers.
constexpr size_t kMissionFirstRow = 2;
// Soldiers, civilians, objects and the map have a single header row, so with a table that starts
// empty, row 1 of the file becomes record 0 and row 8 becomes record 7.
constexpr size_t kFirstRow = 1;

// The cap applies to the four skills in soldier columns 9 to 12. Charisma and the bonuses are
// stored as they come.
constexpr size_t kSoldierLevelCap = 5;

// Only levels above the cap are cut; negative ones are kept.
int32_t Capped(int32_t level)
{
    // The casts keep the comparison signed. Compared as size_t, a level of -1 would turn into a
    // huge number and be cut to 5. As written, 7 gives 5, 5 stays 5 and -1 stays -1.
    return level > int32_t(kSoldierLevelCap) ? int32_t(kSoldierLevelCap) : level;
}

// Walks the data rows of a table: a new record per row, every field of the row up to the
// table's columns stored by column, one column-bound message per field beyond them.
template <class Record, class Store, class Begin>
void ReadRows(const CSVFile& csv, size_t firstRow, size_t columns, const char* boundMessage,
              KTProfileManager& manager, std::vector<std::unique_ptr<Record>>& table, Begin begin,
              Store store)
{
    // The row counter is the zero-based row of the file, headers included, and this same number
    // goes to begin, store and the messages. A file with no row past its headers adds nothing.
    for (size_t row = firstRow; row < csv.GetRowCount(); ++row) {
        // Each data row gives a record, even one without fields, so the position in the table
        // follows the row number.
        auto record = std::make_unique<Record>();
        // begin runs before any field is stored, so it sees a default record and a column could
        // still replace what it sets.
        begin(*record, int32_t(row));
        // A short row is not reported. The fields for its absent columns keep the values begin or
        // the record's defaults gave them.
        const size_t fields = csv.GetFieldCount(row);
        for (size_t column = 0; column < fields; ++column) {
            // This test has to come before store: the default branches of the store functions
            // compute array indexes from the column and do no range check of their own.
            if (column >= columns) {
                manager.ReportError(boundMessage, int32_t(row));
                // The walk goes on after an extra field, so a row with two fields too many reports
                // twice, both times with the same row number.
                continue;
            }
            store(*record, column, csv.GetField(row, column), int32_t(row));
        }
        table.push_back(std::move(record));
    }
}

}  // namespace

// Fills the staged mission table from the mission rows. The cell's row and column go along to the
// parsers of the id, the location and the colours, while the other fields need only their text.
void KTProfileManager::ReadMissionRows(const CSVFile& csv, Staging& staging)
{
    auto store = [this](KTMissionProfile& m, size_t column, const std::string& field, int32_t row) {
        const int32_t col = int32_t(column);
        switch (column) {
            case 0:
                m.id = ParseMissionId(field, row, col);
                break;
            case 1:
                m.protoLevelName = field;
                break;
            case 2:
                m.missionFileName = field;
                break;
            case 3:
                m.text3 = field;
                break;
            case 4:
                m.bandHeight = ParseNumber(field);
                break;
            case 5:
                m.bandGap = ParseNumber(field);
                break;
            case 6:
                m.text6 = field;
                break;
            case 7:
                m.text7 = field;
                break;
            case 8:
                m.text8 = field;
                break;
            case 9:
                m.ambientLight = float(ParseNumber(field));
                break;
            case 10:
                // One cell holds a list of mission ids, and each piece is appended in cell order.
                // The pieces are parsed with -1 for row and column instead of the cell's own
                // position.
                for (const std::string& piece : ListPieces(field))
                    m.prerequisites.push_back(ParseMissionId(piece, -1, -1));
                break;
            case 11:
                m.location = ParseMissionLocation(field, row, col);
                break;
            case 12:
                m.newspaperPicture = ParseNumber(field);
                break;
            case 13:
                m.number13 = ParseNumber(field);
                break;
            // Each column from 14 on holds one colour: column 14 goes to colours[0], column 15 to
            // colours[1]. Only the kMissionColumns bound in ReadRows limits the index, so that
            // constant and the size of the array must change together.
            default:
                ParseColor(field, row, col, m.colours[column - 14]);
                break;
        }
    };
    // The records go into the staging tables, and the manager itself is passed only to report
    // extra columns. Missions need no preparation per row, so their begin is empty.
    ReadRows(
        csv, kMissionFirstRow, kMissionColumns, "In Mission Profile: column out of bound at line %d\n", *this,
        staging.tables.missions, [](KTMissionProfile&, int32_t) {}, store);
}

namespace {

// The fields both character tables share, by their column in soldiers.csv and civilians.csv.
bool StoreCharacterField(KTCharacterProfile& c, size_t column, const std::string& field)
{
    // Handles columns 0 to 6 and returns true when the field was taken. False tells the caller
    // that the column belongs to its own table and is still to be stored. A new shared column
    // needs a case here, and the column numbers in both callers must then move with it.
    switch (column) {
        case 0:
            c.id = KTProfileManager::ParseProfileId(field);
            return true;
        case 1:
            c.name = field;
            return true;
        case 2:
            c.characterType = KTProfileManager::ParseCharacterType(field);
            return true;
        case 3:
            c.spriteFile = field;
            return true;
        case 4:
            c.spriteProfile = field;
            return true;
        case 5:
            c.palette = field;
            return true;
        case 6:
            c.actorTableId = KTProfileManager::ParseProfileId(field);
            return true;
        default:
            return false;
    }
}

}  // namespace

// Fills the staged soldier table. The display name and its text id come from the row number, all
// other values from the columns.
void KTProfileManager::ReadSoldierRows(const CSVFile& csv, Staging& staging)
{
    auto begin = [](KTSoldierProfile& s, int32_t row) {
        // The names are bound to the position in the file: the first data row is 1 and takes the
        // first name. Moving or inserting a row therefore gives soldiers other names. Rows after
        // kNamedRows keep the record's default name and text id.
        if (row >= 1 && row <= KTSoldierProfile::kNamedRows) {
            s.displayName = GetMenuText(KTSoldierProfile::DisplayNameText(row));
            s.displayTextId = KTSoldierProfile::DisplayTextId(row);
        }
    };
    auto store = [](KTSoldierProfile& s, size_t column, const std::string& field, int32_t) {
        // The shared columns end here, so the switch below sees only column 7 and up and its
        // default branch cannot be reached with a smaller one.
        if (StoreCharacterField(s, column, field)) return;
        // Parsed once for all the numeric columns. Column 29 holds an id and parses the text again
        // with ParseProfileId.
        const int32_t number = ParseNumber(field);
        switch (column) {
            case 7:
                s.maximumLife = number;
                break;
            case 8:
                // Charisma is the one skill stored without the cap: a 7 in this column stays 7,
                // while a 7 in column 9 becomes 5.
                s.skillLevels[size_t(KTSkill::Charisma)] = number;
                break;
            case 9:
                s.skillLevels[size_t(KTSkill::CloseCombat)] = Capped(number);
                break;
            case 10:
                s.skillLevels[size_t(KTSkill::Shooting)] = Capped(number);
                break;
            case 11:
                s.skillLevels[size_t(KTSkill::Medicine)] = Capped(number);
                break;
            case 12:
                s.skillLevels[size_t(KTSkill::Throwing)] = Capped(number);
                break;
            case 27:
                s.minimumReputation = number;
                break;
            case 28:
                s.charismaLock = number;
                break;
            case 29:
                s.secondId = ParseProfileId(field);
                break;
            // Column 13 goes to bonuses[0] and column 26 to bonuses[13]. A column 30 added to the
            // table without its own case would fall in here too and write to index 17.
            default:
                s.bonuses[column - 13] = number;
                break;  // 13 to 26
        }
    };
    ReadRows(csv, kFirstRow, kSoldierColumns, "In Soldier Profile: column out of bound at line %d\n", *this,
             staging.tables.soldiers, begin, store);
}

// Fills the staged civilian table, which has the shared columns and two of its own.
void KTProfileManager::ReadCharacterRows(const CSVFile& csv, Staging& staging)
{
    auto store = [](KTCharacterProfile& c, size_t column, const std::string& field, int32_t) {
        if (StoreCharacterField(c, column, field)) return;
        // Columns 0 to 6 have already returned. Whatever is not 7 goes to civilianValue, so a
        // further column needs its own branch before kCivilianColumns is raised.
        if (column == 7)
            c.linkedId = ParseProfileId(field);
        else
            c.civilianValue = ParseNumber(field);  // 8
    };
    ReadRows(
        csv, kFirstRow, kCivilianColumns, "In Character Profile: column out of bound at line %d\n", *this,
        staging.tables.civilians, [](KTCharacterProfile&, int32_t) {}, store);
}

// Fills the staged object table, the widest of the five. Runs of neighbouring columns go into
// small arrays, indexed by the column minus the first column of the run.
void KTProfileManager::ReadObjectRows(const CSVFile& csv, Staging& staging)
{
    auto store = [this](KTObjectProfile& o, size_t column, const std::string& field, int32_t) {
        // Parsed for every column before the switch, text columns such as the name included. Those
        // cases ignore the result.
        const int32_t number = ParseNumber(field);
        switch (column) {
            case 0:
                o.id = ParseProfileId(field);
                break;
            case 1:
                o.name = field;
                break;
            case 2:
                o.type = ParseObjectType(field);
                break;
            case 3:
                o.subtype = ParseObjectSubtype(field);
                break;
            case 4:
                o.spriteFile = field;
                break;
            case 5:
                o.spriteProfile = field;
                break;
            case 6:
                o.palette = field;
                break;
            case 7:
                o.frameSize = number;
                break;
            case 8:
                // The value has passed through an int32_t, so range, like dispersion in column 13,
                // is a float that holds a whole number.
                o.range = float(number);
                break;
            case 9:
                o.amount = number;
                break;
            case 10:
                // A weight of 0 is stored as 1, so a weight taken from a cell is not zero. Other
                // values, negative ones included, are kept.
                o.weight = number == 0 ? 1 : number;
                break;
            case 11:
                o.scatter = ParseYesNo(field) ? 1 : 0;
                break;
            case 12:
                o.value12 = number;
                break;
            case 13:
                o.dispersion = float(number);
                break;
            // Column 14 goes to index 0 and column 18 to index 4.
            case 14:
            case 15:
            case 16:
            case 17:
            case 18:
                o.values14to18[column - 14] = number;
                break;
            case 19:
                o.soundId = number;
                break;
            case 20:
                o.stimulusValue = number;
                break;
            case 21:
            case 22:
                o.values21and22[column - 21] = number;
                break;
            case 23:
                o.skill = ParseSkill(field);
                break;
            // These columns must stay listed: without their cases they would reach the default
            // branch and overwrite value52.
            case 24:
            case 25:
            case 26:
            case 27:
            case 28:
                break;  // not read
            // Three runs of five columns follow each other: 29 to 33 fill rowA, 34 to 38 rowB and
            // 39 to 43 rowC. Column 36, for example, is rowB[2].
            case 29:
            case 30:
            case 31:
            case 32:
            case 33:
                o.rowA[column - 29] = number;
                break;
            case 34:
            case 35:
            case 36:
            case 37:
            case 38:
                o.rowB[column - 34] = number;
                break;
            case 39:
            case 40:
            case 41:
            case 42:
            case 43:
                o.rowC[column - 39] = number;
                break;
            case 44:
                o.weaponriesNeeded = number;
                break;
            case 45:
            case 46:
                o.values45and46[column - 45] = number;
                break;
            // The two sides are separate flags, so an object can belong to both or to neither.
            case 47:
                o.policeSide = ParseYesNo(field) ? 1 : 0;
                break;
            case 48:
                o.mafiaSide = ParseYesNo(field) ? 1 : 0;
                break;
            case 49:
            case 50:
                o.values49and50[column - 49] = number;
                break;
            case 51: {
                const std::vector<std::string> pieces = ListPieces(field);
                // The icon position is taken only as a pair. The pieces "3" and "5" give column 3
                // and row 5, while a cell with one or three pieces leaves both fields at their
                // defaults.
                if (pieces.size() == 2) {
                    o.iconColumn = ParseNumber(pieces[0]);
                    o.iconRow = ParseNumber(pieces[1]);
                }
                break;
            }
            default:
                o.value52 = number;
                break;  // 52
        }
    };
    ReadRows(
        csv, kFirstRow, kObjectColumns, "In Object Profile: column out of bound at line %d\n", *this,
        staging.tables.objects, [](KTObjectProfile&, int32_t) {}, store);
}

// Fills the staged map table: a location, an owner for each of two sides, and two lists.
void KTProfileManager::ReadMapRows(const CSVFile& csv, Staging& staging)
{
    auto store = [this](KTMapEntry& e, size_t column, const std::string& field, int32_t row) {
        switch (column) {
            case 0:
                // The column is passed as a plain 0 because the location is read from the first
                // column only.
                e.location = ParseMissionLocation(field, row, 0);
                break;
            case 1:
                e.ownerSide0 = ParseMapOwner(field);
                break;
            case 2:
                e.ownerSide1 = ParseMapOwner(field);
                break;
            case 3:
                // Both list columns append their pieces in cell order, so duplicates in a cell are
                // kept.
                for (const std::string& piece : ListPieces(field))
                    e.characters.push_back(ParseProfileId(piece));
                break;
            // Takes column 4, the resources. A further column would be read as resources as well
            // unless it gets its own case.
            default:
                for (const std::string& piece : ListPieces(field))
                    e.resources.push_back(ParseMapResource(piece));
                break;
        }
    };
    // Map.csv shares the mission table's column-bound text.
    ReadRows(
        csv, kFirstRow, kMapColumns, "In Mission Profile: column out of bound at line %d\n", *this,
        staging.tables.mapEntries, [](KTMapEntry&, int32_t) {}, store);
}

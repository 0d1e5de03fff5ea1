#pragma once
// The game's static data: the five profile tables read once from the CSV files of the
// configuration folder (missions, soldiers, civilians, objects, map places), their lookups, the
// references to their records that archives hold, and the list of data errors met in the files.
//
// Data errors are never fatal: each is reported as a warning, kept in the error list, and the
// field gets its default. A table file that cannot be read at all (missing, or a field longer
// than the reader takes) is reported with its name and line, and then none of the tables being
// loaded is changed.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/data/KTCharacterProfile.h"
#include "game/data/KTMapEntry.h"
#include "game/data/KTMissionProfile.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTSoldierProfile.h"

class CSVFile;
class QFFile;

class KTProfileManager {
public:
    static constexpr const char* kConfigurationFolder = "Data\\Configuration";
    static constexpr const char* kMissionFile = "Missions.csv";
    static constexpr const char* kSoldierFile = "soldiers.csv";
    static constexpr const char* kCivilianFile = "civilians.csv";
    static constexpr const char* kObjectFile = "Objects.csv";
    static constexpr const char* kMapFile = "Map.csv";

    // Columns of each file; a field beyond them is reported and not stored.
    static constexpr size_t kMissionColumns = 18;
    static constexpr size_t kSoldierColumns = 30;
    static constexpr size_t kCivilianColumns = 9;
    static constexpr size_t kObjectColumns = 53;
    static constexpr size_t kMapColumns = 5;
    // A colour field is read into at most this many characters.
    static constexpr size_t kMaxColourField = 31;
    // Most records one table of an archive may declare.
    static constexpr uint32_t kMaxArchivedRecords = 1u << 20;

    template <class Record>
    using Table = std::vector<std::unique_ptr<Record>>;

    // Both constructors make the new manager the one GetInstance returns; the second loads the
    // folder's five tables.
    KTProfileManager();
    explicit KTProfileManager(const std::string& folder);
    ~KTProfileManager();
    KTProfileManager(const KTProfileManager&) = delete;
    KTProfileManager& operator=(const KTProfileManager&) = delete;

    // The manager last made; without one, an empty manager made for the purpose.
    static KTProfileManager* GetInstance();

    // The five files of a folder (a path without a closing backslash), in the order missions,
    // soldiers, civilians, objects, then the derived object values, then map places. Each table
    // is appended to. All five files are read before any table changes: when one cannot be
    // read, the error names it and every table stays as it was. False then.
    bool LoadTables(const std::string& folder);
    // One file each, appended to its table; false (and nothing appended) when the file cannot
    // be read.
    bool ReadMissionTable(const std::string& path);
    bool ReadSoldierTable(const std::string& path);
    bool ReadCharacterTable(const std::string& path);
    bool ReadObjectTable(const std::string& path);
    bool ReadMapTable(const std::string& path);
    // The derived values of every object profile.
    void FinishObjectTable();

    // Lookups: the first record in file order with the key, or null. Only the object lookup
    // treats id 0 (no profile) as none.
    const KTSoldierProfile* FindSoldierProfile(uint32_t id) const;
    const KTCharacterProfile* FindCivilianProfile(uint32_t id) const;
    const KTObjectProfile* FindObjectProfile(uint32_t id) const;
    const KTMissionProfile* FindMissionProfile(uint32_t missionId) const;
    const KTMapEntry* FindMapEntry(KTMissionLocation location) const;
    // Compares with the name column exactly, letter case included.
    const KTSoldierProfile* FindSoldierProfileByName(const std::string& name) const;
    // Indexes, -1 for none; the record ones compare by identity.
    int32_t GetMissionIndexById(uint32_t missionId) const;
    int32_t GetMissionIndex(const KTMissionProfile* profile) const;
    int32_t GetSoldierIndex(const KTCharacterProfile* profile) const;
    int32_t GetCivilianIndex(const KTCharacterProfile* profile) const;
    int32_t GetObjectIndex(const KTObjectProfile* profile) const;

    const Table<KTMissionProfile>& GetMissionTable() const { return m_tables.missions; }
    const Table<KTSoldierProfile>& GetSoldierTable() const { return m_tables.soldiers; }
    const Table<KTCharacterProfile>& GetCivilianTable() const { return m_tables.civilians; }
    const Table<KTObjectProfile>& GetObjectTable() const { return m_tables.objects; }
    const Table<KTMapEntry>& GetMapTable() const { return m_tables.mapEntries; }
    // Every profile error in the order reported.
    const std::vector<std::string>& GetErrors() const { return m_errors; }

    // References in archives, by the file's mode: a 32-bit table index, -1 for none (the
    // character one first writes the table, 1 soldiers, 2 civilians, -1 none). A record that is
    // not in its table is written as none. The pointer changes only when the read succeeds; an
    // index beyond its table is refused like a failed read. False with a warning on failure.
    bool SerializeMissionProfile(QFFile& file, const KTMissionProfile*& profile) const;
    bool SerializeSoldierProfile(QFFile& file, const KTSoldierProfile*& profile) const;
    bool SerializeObjectProfile(QFFile& file, const KTObjectProfile*& profile) const;
    bool SerializeCharacterProfile(QFFile& file, const KTCharacterProfile*& profile) const;

    // Warns when the element or goods chunks of the mission's file (Data\Levels\<mission file
    // name>.lwm) are of another version than this program reads; changes nothing. A file that
    // cannot be opened is a warning; a damaged one is fatal, as for every chunk reader.
    void ScanMissionFiles(const KTMissionProfile& profile);

    // The five tables in one archive, by the file's mode; true only when all five went through.
    // A table being read is emptied first; fields the archive does not hold keep the values of
    // a new record.
    bool SerializeTables(QFFile& file);
    bool SerializeMissionTable(QFFile& file);
    bool SerializeSoldierTable(QFFile& file);
    bool SerializeCivilianTable(QFFile& file);
    bool SerializeObjectTable(QFFile& file);
    bool SerializeMapTable(QFFile& file);

    // A profile error: formatted into at most 1023 characters, kept in the error list and
    // reported as the warning "OJE ! Profile error : <text>". The format is always one of ours;
    // texts from the files only ever come in as arguments.
    void ReportError(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Field conversions shared by the readers.
    // Four characters, the first in the lowest byte; "NONE" in any letter case is 0.
    static uint32_t ParseProfileId(const std::string& text);
    // Leading white space, a sign and the digits up to the first other character; no digits
    // give 0, and values beyond 32 bits stop at the nearest bound.
    static int32_t ParseNumber(const std::string& text);
    // "yes" or "x" in any letter case.
    static bool ParseYesNo(const std::string& text);
    static KTCharacterType ParseCharacterType(const std::string& text);
    static KTSkill ParseSkill(const std::string& text);
    // Unknown words give 0 and a warning that does not go into the error list.
    KTObjectType ParseObjectType(const std::string& text);
    KTObjectSubtype ParseObjectSubtype(const std::string& text);
    // Unknown words, and "End" itself, give none and a profile error.
    KTMissionLocation ParseMissionLocation(const std::string& text, int32_t row, int32_t column);
    // The table's word for the place, "End" for none.
    static const char* LocationName(KTMissionLocation location);
    KTMapOwner ParseMapOwner(const std::string& text);
    KTMapResource ParseMapResource(const std::string& text);
    // Two characters; any other length is reported and still gives the id of the characters
    // there are (an empty text 0).
    uint32_t ParseMissionId(const std::string& text, int32_t row, int32_t column);
    // "red|green|blue", packed for the current screen into colour. A field that is not three
    // numbers of 0 to 255 in at most 31 characters is reported and leaves colour as it was; an
    // empty field leaves it too, unreported.
    bool ParseColor(const std::string& text, int32_t row, int32_t column, uint16_t& colour);
    // Red, green and blue as a pixel of the draw manager's format (5-6-5 while there is none).
    static uint16_t PackColor(uint8_t red, uint8_t green, uint8_t blue);

private:
    struct Tables {
        Table<KTMissionProfile> missions;
        Table<KTSoldierProfile> soldiers;
        Table<KTCharacterProfile> civilians;
        Table<KTObjectProfile> objects;
        Table<KTMapEntry> mapEntries;
    };
    // A report made while files are read, kept until the tables are put in place.
    struct Note {
        std::string text;
        bool profileError;  // false: a plain warning, not in the error list
    };
    struct Staging {
        Tables tables;
        std::vector<Note> notes;
    };
    enum class TableKind { Missions, Soldiers, Civilians, Objects, Map };

    // Reads one file into the staging; false after reporting why it cannot be read.
    bool StageTable(TableKind kind, const std::string& path, Staging& staging);
    void ReadMissionRows(const CSVFile& csv, Staging& staging);
    void ReadSoldierRows(const CSVFile& csv, Staging& staging);
    void ReadCharacterRows(const CSVFile& csv, Staging& staging);
    void ReadObjectRows(const CSVFile& csv, Staging& staging);
    void ReadMapRows(const CSVFile& csv, Staging& staging);
    // Appends the staged records to the tables and reports the staged notes in order.
    void Commit(Staging& staging);
    void Warn(const std::string& text);
    void AddError(const std::string& text);

    // The list's entry form, shared by the list fields of every table.
    static std::vector<std::string> ListPieces(const std::string& text);

    Tables m_tables;
    std::vector<std::string> m_errors;
    Staging* m_staging = nullptr;  // set while files are read
};

// A 32-bit count, then the values; a read empties the list first and keeps what it read.
bool SerializeIdList(QFFile& file, std::vector<uint32_t>& list);

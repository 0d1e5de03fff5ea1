// The five profile tables in one archive, in place of the CSV files. Fields the archive does not
// hold keep the values of a new record.
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/data/KTProfileManager.h"

namespace {

// The fewest bytes a record of each table takes, to refuse a count the file cannot hold.
constexpr uint32_t kMissionRecordBytes = 4 + 3 * 2 + 5 * 4 + 3 * 2 + 4;
// The terms follow the order of CharacterFields and add up to 116, so keep them in step with that
// walk. A sum larger than a real record would make SerializeTable refuse good archives.
constexpr uint32_t kCharacterRecordBytes = 4 + 2 + 4 + 3 * 2 + 3 * 4 + 14 * 4 + 3 * 4 + 5 * 4;
constexpr uint32_t kObjectRecordBytes = 4 * 2 + 28 * 4;
// The first two fours are the counts of the entry's two lists, which may be empty; the rest are
// its three single values.
constexpr uint32_t kMapRecordBytes = 4 + 4 + 3 * 4;

// Gives 0 at or past the end, since the unsigned subtraction would otherwise wrap to a huge size.
uint32_t Remaining(const QFFile& file)
{
    return file.Position() < file.Size() ? file.Size() - file.Position() : 0;
}

bool Refuse(const char* reason)
{
    return ReportError(false, "KTProfileManager", __LINE__, "Serialize failed reason is %s", reason);
}

// Fields of one record by the file's mode; after the first failure (reported once) nothing more
// is moved.
class Fields {
public:
    explicit Fields(QFFile& file) : m_file(file) {}

    template <class T>
    Fields& operator()(T& value)
    {
        if (m_ok && m_file.ReadWriteValue(value) < 0) Fail();
        return *this;
    }
    // No element count goes into the archive, so N is part of the format: changing an array's size
    // shifts everything after it.
    template <class T, size_t N>
    Fields& operator()(std::array<T, N>& values)
    {
        for (T& value : values) (*this)(value);
        return *this;
    }
    Fields& operator()(std::string& text)
    {
        if (m_ok && !SerializeString(m_file, text)) m_ok = false;  // reported by the string call
        return *this;
    }
    Fields& operator()(std::vector<uint32_t>& list)
    {
        if (m_ok && !SerializeIdList(m_file, list)) m_ok = false;
        return *this;
    }
    // A 32-bit word that no field of the record holds: 0 when written, dropped when read.
    Fields& Reserved()
    {
        uint32_t word = 0;
        // Leaving the word out would shift all later fields of the record by four bytes.
        return (*this)(word);
    }
    bool Ok() const { return m_ok; }

private:
    void Fail()
    {
        // Set before reporting, so the rest of a chained walk falls through without touching the
        // file or reporting again.
        m_ok = false;
        ReportError(false, "KTProfileManager", __LINE__, "Serialize failed reason is %s",
                    m_file.ErrorText().c_str());
    }

    QFFile& m_file;
    bool m_ok = true;
};

// The record count, then every record by the given field walk. Reading empties the table and
// makes the counted records with their constructors before any is read.
template <class Record, class Walk>
bool SerializeTable(QFFile& file, KTProfileManager::Table<Record>& table, uint32_t recordBytes, Walk walk)
{
    uint32_t count = uint32_t(table.size());
    if (file.IsReading()) {
        // The table is emptied before the count is known, so a failed or refused count leaves it
        // empty.
        table.clear();
        Fields countField(file);
        if (!countField(count).Ok()) return false;
        // Checked before anything is allocated. With 1000 bytes left, 8 character records (928
        // bytes) pass and 9 (1044) are refused.
        if (count > KTProfileManager::kMaxArchivedRecords || uint64_t(count) * recordBytes > Remaining(file))
            return Refuse("a table count of more records than the file holds");
        table.reserve(count);
        // The table has its full length before the first field is read. If record 3 of 10 fails,
        // all ten stay: the third partly filled, the later ones as constructed.
        for (uint32_t i = 0; i < count; ++i) table.push_back(std::make_unique<Record>());
    } else {
        Fields countField(file);
        if (!countField(count).Ok()) return false;
    }
    for (auto& record : table) {
        Fields fields(file);
        if (!walk(fields, *record).Ok()) return false;
    }
    return true;
}

// Shared by soldiers and civilians. The order of the chained calls is the byte order in the
// archive, for writing and reading alike.
Fields& CharacterFields(Fields& f, KTCharacterProfile& c)
{
    return f(c.id)(c.name)(c.characterType)(c.spriteFile)(c.spriteProfile)(c.palette)(c.actorTableId)(
        c.linkedId)(c.maximumLife)(c.bonuses)(c.civilianValue)(c.minimumReputation)(c.charismaLock)(
        c.skillLevels);
}

}  // namespace

bool SerializeIdList(QFFile& file, std::vector<uint32_t>& list)
{
    uint32_t count = uint32_t(list.size());
    // Writing sends the list's size and reading replaces it with the stored count. If this fails,
    // the list is still untouched.
    if (file.ReadWriteValue(count) < 0) return Refuse(file.ErrorText().c_str());
    if (!file.IsReading()) {
        for (uint32_t& value : list)
            if (file.ReadWriteValue(value) < 0) return Refuse(file.ErrorText().c_str());
        return true;
    }
    list.clear();
    // The product needs 64 bits: a count of 0x40000001 times 4 would wrap to 4 in 32 bits and
    // pass.
    if (uint64_t(count) * 4 > Remaining(file))
        return Refuse("a list count of more values than the file holds");
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t value = 0;
        // Read into a local first, so a failed read adds nothing and the earlier values stay in
        // the list.
        if (file.ReadWriteValue(value) < 0) return Refuse(file.ErrorText().c_str());
        list.push_back(value);
    }
    return true;
}

bool KTProfileManager::SerializeTables(QFFile& file)
{
    // Every table goes through, whatever happened to the one before.
    const bool missions = SerializeMissionTable(file);
    // Each result is kept in its own variable because calls joined directly by && would stop at
    // the first failure. Nothing marks where a table starts, so this order is part of the format.
    const bool soldiers = SerializeSoldierTable(file);
    const bool civilians = SerializeCivilianTable(file);
    const bool objects = SerializeObjectTable(file);
    const bool map = SerializeMapTable(file);
    return missions && soldiers && civilians && objects && map;
}

bool KTProfileManager::SerializeMissionTable(QFFile& file)
{
    return SerializeTable(
        file, m_tables.missions, kMissionRecordBytes, [](Fields& f, KTMissionProfile& m) -> Fields& {
            return f(m.id)(m.protoLevelName)(m.missionFileName)(m.text3)(m.bandHeight)(m.bandGap)(m.location)(
                m.newspaperPicture)(m.number13)(m.text6)(m.text7)(m.text8)(m.prerequisites);
        });
}

bool KTProfileManager::SerializeSoldierTable(QFFile& file)
{
    return SerializeTable(file, m_tables.soldiers, kCharacterRecordBytes,
                          [](Fields& f, KTSoldierProfile& s) -> Fields& { return CharacterFields(f, s); });
}

bool KTProfileManager::SerializeCivilianTable(QFFile& file)
{
    return SerializeTable(file, m_tables.civilians, kCharacterRecordBytes,
                          [](Fields& f, KTCharacterProfile& c) -> Fields& { return CharacterFields(f, c); });
}

bool KTProfileManager::SerializeObjectTable(QFFile& file)
{
    return SerializeTable(
        file, m_tables.objects, kObjectRecordBytes, [](Fields& f, KTObjectProfile& o) -> Fields& {
            // The returned reference can be dropped here because f itself remembers a failure; the
            // last chain hands that state to SerializeTable.
            f(o.spriteFile)(o.spriteProfile)(o.palette)(o.name)(o.id)(o.type)(o.subtype).Reserved();
            f(o.range)(o.skill)(o.value12)(o.values14to18)(o.frameSize)(o.weight)(o.amount)(o.values21and22)
                .Reserved();
            return f(o.weaponriesNeeded)(o.values45and46)(o.policeSide)(o.mafiaSide)(o.values49and50)(
                o.iconColumn)(o.iconRow)(o.value52);
        });
}

bool KTProfileManager::SerializeMapTable(QFFile& file)
{
    return SerializeTable(file, m_tables.mapEntries, kMapRecordBytes,
                          [](Fields& f, KTMapEntry& e) -> Fields& {
                              // The list overload moves 32-bit values, so the resources pass
                              // through a temporary list. Writing fills it from the entry, and the
                              // rebuild below restores the same values; reading replaces its
                              // contents with the stored codes.
                              std::vector<uint32_t> resources;
                              for (const KTMapResource resource : e.resources)
                                  resources.push_back(uint32_t(resource));
                              f(e.characters)(resources);
                              e.resources.clear();
                              for (const uint32_t code : resources)
                                  e.resources.push_back(KTMapResource(code));
                              return f(e.ownerSide0)(e.ownerSide1)(e.location);
                          });
}

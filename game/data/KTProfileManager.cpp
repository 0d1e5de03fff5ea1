/*
 * Loads the game's profile tables from CSV files, answers lookups on them, and stores references
 * to profiles in archives as table positions. A load runs in two stages: StageTable parses a file
 * into a Staging object and holds back its messages, then Commit appends the records to the live
 * tables and issues the messages. A file that cannot be loaded thus changes no table. The Parse
 * functions turn cell text into values and fall back to a default when a word is unknown. The
 * newest manager registers itself as the one GetInstance returns.
 */
#include "game/data/KTProfileManager.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFWideLine.h"
#include "game/app/CSVFile.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTTokenizer.h"

namespace {

// Not an owner: it is set by the constructors and cleared by the destructor of the manager it
// points to.
KTProfileManager* g_profileManager = nullptr;
// The manager GetInstance makes when none exists; it lives until the next one replaces it.
std::unique_ptr<KTProfileManager> g_fallbackManager;

// Handles A to Z alone and ignores the locale, so keywords match the same way on each system.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c; }

// The whole word must match, letter case aside: "Cop" equals "cop", but "cops" does not, because
// the loop stops with one text unfinished.
bool SameWord(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return i == a.size() && b[i] == '\0';
}

template <class Code>
struct Keyword {
    const char* word;
    Code code;
};

// Leaves code untouched when no word matches. The callers rely on this and set their default
// before the call.
template <class Code, size_t N>
bool FindKeyword(const Keyword<Code> (&table)[N], const std::string& text, Code& code)
{
    for (const auto& entry : table) {
        if (SameWord(text, entry.word)) {
            code = entry.code;
            return true;
        }
    }
    return false;
}

// Two words may share a code: "vantorre" reads as a gangster. Spaces count, so "oldman" is not
// found.
const Keyword<KTCharacterType> kCharacterTypes[] = {
    {"gangster", KTCharacterType::Gangster}, {"vantorre", KTCharacterType::Gangster},
    {"cop", KTCharacterType::Cop},           {"fed", KTCharacterType::Fed},
    {"hallick", KTCharacterType::Hallick},   {"man", KTCharacterType::Man},
    {"woman", KTCharacterType::Woman},       {"old man", KTCharacterType::OldMan},
    {"child", KTCharacterType::Child},       {"reporter", KTCharacterType::Reporter},
    {"vip", KTCharacterType::Vip},
};

const Keyword<KTSkill> kSkills[] = {
    {"shooting", KTSkill::Shooting}, {"throwing", KTSkill::Throwing}, {"close combat", KTSkill::CloseCombat},
    {"medicine", KTSkill::Medicine}, {"charisma", KTSkill::Charisma},
};

const Keyword<KTObjectType> kObjectTypes[] = {
    {"nix", KTObjectType::Nix},
    {"test", KTObjectType::Test},
    {"gun", KTObjectType::Gun},
    {"ammo", KTObjectType::Ammo},
    {"club", KTObjectType::Club},
    {"stuff", KTObjectType::Stuff},
    {"throwable", KTObjectType::Throwable},
    {"key", KTObjectType::Key},
    {"keycode", KTObjectType::KeyCode},
    {"evidence", KTObjectType::Evidence},
    {"upgrade", KTObjectType::Upgrade},
};

using Sub = KTObjectSubtype;
// Several subtypes have two spellings, such as "38" and "revolver". The codes 26 to 34 have no
// enumerator of their own, and casting to them is valid because the enum's underlying type is
// fixed as int32_t.
const Keyword<Sub> kObjectSubtypes[] = {
    {"nix", Sub::Nix},
    {"test", Sub::Test},
    {"revolver", Sub::Revolver},
    {"38", Sub::Revolver},
    {"shotgun", Sub::Shotgun},
    {"shot", Sub::Shotgun},
    {"machinegun", Sub::MachineGun},
    {"thompson", Sub::MachineGun},
    {"riffle", Sub::Rifle},
    {"winchester", Sub::Rifle},
    {"throwknife", Sub::ThrowKnife},
    {"grenade", Sub::Grenade},
    {"knuckle", Sub::Knuckle},
    {"bat", Sub::Bat},
    {"knife", Sub::Knife},
    {"blackjack", Sub::Blackjack},
    {"booze box", Sub::BoozeBox},
    {"booze barrel", Sub::BoozeBarrel},
    {"document", Sub::Document},
    {"picture", Sub::Picture},
    {"book", Sub::Book},
    {"bomb", Sub::Bomb},
    {"evbribe", Sub::EvidenceBribe},
    {"chloroform", Sub::Chloroform},
    {"handcuff", Sub::Handcuff},
    {"rope", Sub::Rope},
    {"bribe", Sub::Bribe},
    {"plaster", Sub::Plaster},
    {"glass", Sub::Glass},
    {"key a", Sub(25)},
    {"key b", Sub(26)},
    {"key c", Sub(27)},
    {"key d", Sub(28)},
    {"key e", Sub(29)},
    {"key f", Sub(30)},
    {"key g", Sub(31)},
    {"key h", Sub(32)},
    {"key i", Sub(33)},
    {"key j", Sub(34)},
    {"key k", Sub::KeyK},
    {"shooting", Sub::UpgradeShooting},
    {"throwing", Sub::UpgradeThrowing},
    {"close combat", Sub::UpgradeCloseCombat},
    {"medicine", Sub::UpgradeMedicine},
    {"charisma", Sub::UpgradeCharisma},
};

// These three lists end with their "End" pair, which is found like any other word but still
// counts as not recognized.
const Keyword<KTMissionLocation> kLocations[] = {
    {"GrandHotel", KTMissionLocation::GrandHotel},
    {"Factory", KTMissionLocation::Factory},
    {"Port", KTMissionLocation::Port},
    {"Brothel", KTMissionLocation::Brothel},
    {"TrainStation", KTMissionLocation::TrainStation},
    {"Appartment", KTMissionLocation::Appartment},
    {"Motel", KTMissionLocation::Motel},
    {"Restaurant", KTMissionLocation::Restaurant},
};

const Keyword<KTMapOwner> kOwners[] = {
    {"Vantorre", KTMapOwner::Vantorre},
    {"Police", KTMapOwner::Police},
    {"Hallick", KTMapOwner::Hallick},
};

const Keyword<KTMapResource> kResources[] = {
    {"SpeakEasy", KTMapResource::SpeakEasy},   {"Weaponry", KTMapResource::Weaponry},
    {"Newspaper", KTMapResource::Newspaper},   {"Tribunal", KTMapResource::Tribunal},
    {"PoliceHQ", KTMapResource::PoliceHQ},     {"MafiaHQ", KTMapResource::MafiaHQ},
    {"SportsClub", KTMapResource::SportsClub},
};

// The first match wins. Commit appends at the end, so on a duplicate id the record loaded earlier
// keeps being found.
template <class Record>
const Record* FirstWith(const KTProfileManager::Table<Record>& table, uint32_t id)
{
    for (const auto& record : table)
        if (record->id == id) return record.get();
    return nullptr;
}

// Finds a record by address, not by id. Base can be a base class of Record, which lets a character
// pointer be looked for among the soldiers. Null and foreign pointers give -1.
template <class Record, class Base>
int32_t IndexOf(const KTProfileManager::Table<Record>& table, const Base* profile)
{
    if (!profile) return -1;
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].get() == profile) return int32_t(i);
    return -1;
}

bool SerializeFailed(QFFile& file)
{
    return ReportError(false, "KTProfileManager", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

// One table index by the file's mode; a read outside the table is refused.
template <class Record, class Pointer>
bool SerializeIndex(QFFile& file, const KTProfileManager::Table<Record>& table, Pointer& profile,
                    int32_t index)
{
    // While reading, this overwrites the index passed in; while writing, it stores it, and profile
    // stays as it is.
    if (file.ReadWriteValue(index) < 0) return SerializeFailed(file);
    if (!file.IsReading()) return true;
    // With 12 records, -1 to 11 are accepted and 12 is refused. -1 stands for no profile. A stored
    // position means the same record only while the tables are loaded in the same order.
    if (index < -1 || index >= int32_t(table.size())) {
        return ReportError(false, "KTProfileManager", __LINE__, "Serialize failed reason is %s",
                           "a profile index beyond its table");
    }
    profile = index < 0 ? nullptr : table[size_t(index)].get();
    return true;
}

}  // namespace

KTProfileManager::KTProfileManager() { g_profileManager = this; }

// Registers after loading, and does so even when the load failed. The tables are then empty and
// the reason is among the errors.
KTProfileManager::KTProfileManager(const std::string& folder)
{
    LoadTables(folder);
    g_profileManager = this;
}

KTProfileManager::~KTProfileManager()
{
    // Missions, soldiers, civilians, objects, map entries, then the list.
    m_tables.missions.clear();
    m_tables.soldiers.clear();
    m_tables.civilians.clear();
    m_tables.objects.clear();
    m_tables.mapEntries.clear();
    // A newer manager may have registered since, and it must stay registered.
    if (g_profileManager == this) g_profileManager = nullptr;
}

KTProfileManager* KTProfileManager::GetInstance()
{
    // The new manager registers itself in its constructor, before the assignment destroys any
    // earlier fallback. That one's destructor then finds another manager registered and leaves the
    // pointer alone.
    if (!g_profileManager) g_fallbackManager = std::make_unique<KTProfileManager>();
    return g_profileManager;
}

// Takes a printf format, so strings must be passed as c_str(). Text beyond 1023 characters is cut.
// During staging the message is kept as a note, since its table may yet be dropped; otherwise it
// is recorded at once.
void KTProfileManager::ReportError(const char* format, ...)
{
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (m_staging)
        m_staging->notes.push_back({text, true});
    else
        AddError(text);
}

// Besides the log output the text is kept in m_errors. It is passed as an argument to %s, so a
// percent sign from a table cell is not taken as a format.
void KTProfileManager::AddError(const std::string& text)
{
    m_errors.push_back(text);
    ::ReportError(false, "KTProfileManager", __LINE__, "OJE ! Profile error : %s", text.c_str());
}

// Follows the same path as ReportError, but a warning is not added to m_errors.
void KTProfileManager::Warn(const std::string& text)
{
    if (m_staging)
        m_staging->notes.push_back({text, false});
    else
        ::ReportError(false, "KTProfileManager", __LINE__, "%s", text.c_str());
}

// Loading.

bool KTProfileManager::LoadTables(const std::string& folder)
{
    // One staging area serves the five files, so either the whole set is committed or none of it.
    // If the fourth file cannot be loaded, the three parsed before it are dropped together with
    // their notes.
    Staging staging;
    const std::pair<TableKind, const char*> files[] = {
        {TableKind::Missions, kMissionFile},
        {TableKind::Soldiers, kSoldierFile},
        {TableKind::Civilians, kCivilianFile},
        {TableKind::Objects, kObjectFile},
        {TableKind::Map, kMapFile},
    };
    for (const auto& [kind, name] : files) {
        if (!StageTable(kind, folder + "\\" + name, staging)) return false;
        // Runs on the staged records, so the objects enter the live table with their derived rows
        // filled.
        if (kind == TableKind::Objects)
            for (auto& object : staging.tables.objects) object->ComputeDerivedTable();
    }
    Commit(staging);
    return true;
}

// Loads one table by itself. As Commit appends, reading a file twice holds its records twice; it
// does not replace the first set.
bool KTProfileManager::ReadMissionTable(const std::string& path)
{
    Staging staging;
    if (!StageTable(TableKind::Missions, path, staging)) return false;
    Commit(staging);
    return true;
}

bool KTProfileManager::ReadSoldierTable(const std::string& path)
{
    Staging staging;
    if (!StageTable(TableKind::Soldiers, path, staging)) return false;
    Commit(staging);
    return true;
}

// The records go to the civilian table, which is separate from the soldiers even though both can
// be referred to as characters.
bool KTProfileManager::ReadCharacterTable(const std::string& path)
{
    Staging staging;
    if (!StageTable(TableKind::Civilians, path, staging)) return false;
    Commit(staging);
    return true;
}

// Unlike LoadTables, this makes no ComputeDerivedTable call of its own. FinishObjectTable does
// that step for tables read one by one.
bool KTProfileManager::ReadObjectTable(const std::string& path)
{
    Staging staging;
    if (!StageTable(TableKind::Objects, path, staging)) return false;
    Commit(staging);
    return true;
}

bool KTProfileManager::ReadMapTable(const std::string& path)
{
    Staging staging;
    if (!StageTable(TableKind::Map, path, staging)) return false;
    Commit(staging);
    return true;
}

// Parses one file into staging and touches no live table. False means that the file could not be
// loaded; problems in single cells become notes and do not fail the call.
bool KTProfileManager::StageTable(TableKind kind, const std::string& path, Staging& staging)
{
    CSVFile csv;
    try {
        csv.Load(path);
    } catch (const CSVFileError& error) {
        std::string reason = error.Message();
        // Names the file only if the error text does not already do so.
        if (reason.find(path) == std::string::npos) reason += " ('" + path + "')";
        // m_staging is still null here, so this message is recorded directly and is not lost when
        // the caller drops the staging.
        ReportError("Profile table %s not read: %s; no profile table was changed\n", path.c_str(),
                    reason.c_str());
        return false;
    }
    csv.RemoveEmptyRows();
    // Reports go to the staging until the tables are put in place.
    struct StagingGuard {
        // A reference to m_staging itself, so the destructor resets the member on each way out, an
        // exception included. Without that, m_staging would go on pointing to the caller's local
        // Staging after it is gone.
        Staging*& cell;
        ~StagingGuard() { cell = nullptr; }
    } guard{m_staging};
    m_staging = &staging;
    switch (kind) {
        case TableKind::Missions:
            ReadMissionRows(csv, staging);
            break;
        case TableKind::Soldiers:
            ReadSoldierRows(csv, staging);
            break;
        case TableKind::Civilians:
            ReadCharacterRows(csv, staging);
            break;
        case TableKind::Objects:
            ReadObjectRows(csv, staging);
            break;
        case TableKind::Map:
            ReadMapRows(csv, staging);
            break;
    }
    return true;
}

// Moves the owning pointers, not the records, so profile addresses given out by earlier lookups
// stay valid and existing table positions do not shift.
void KTProfileManager::Commit(Staging& staging)
{
    auto append = [](auto& table, auto& staged) {
        for (auto& record : staged) table.push_back(std::move(record));
        staged.clear();
    };
    append(m_tables.missions, staging.tables.missions);
    append(m_tables.soldiers, staging.tables.soldiers);
    append(m_tables.civilians, staging.tables.civilians);
    append(m_tables.objects, staging.tables.objects);
    append(m_tables.mapEntries, staging.tables.mapEntries);
    // m_staging must be null by now. Otherwise Warn would add to the very list this loop walks
    // through, and the warnings would never reach the log.
    for (const Note& note : staging.notes) {
        if (note.profileError)
            AddError(note.text);
        else
            Warn(note.text);
    }
    staging.notes.clear();
}

// Recomputes the rows of each object in the live table. Repeating it does no harm, because the
// results depend only on rows A, B and C.
void KTProfileManager::FinishObjectTable()
{
    for (auto& object : m_tables.objects) object->ComputeDerivedTable();
}

// Lookups.

const KTSoldierProfile* KTProfileManager::FindSoldierProfile(uint32_t id) const
{
    return FirstWith(m_tables.soldiers, id);
}

const KTCharacterProfile* KTProfileManager::FindCivilianProfile(uint32_t id) const
{
    return FirstWith(m_tables.civilians, id);
}

const KTObjectProfile* KTProfileManager::FindObjectProfile(uint32_t id) const
{
    // Id 0 means no object, even if a record in the table should carry it.
    return id == 0 ? nullptr : FirstWith(m_tables.objects, id);
}

const KTMissionProfile* KTProfileManager::FindMissionProfile(uint32_t missionId) const
{
    return FirstWith(m_tables.missions, missionId);
}

// When a location is listed more than once, the entry loaded first is returned.
const KTMapEntry* KTProfileManager::FindMapEntry(KTMissionLocation location) const
{
    for (const auto& entry : m_tables.mapEntries)
        if (entry->location == location) return entry.get();
    return nullptr;
}

// Letter case counts here, unlike in the keyword lookups.
const KTSoldierProfile* KTProfileManager::FindSoldierProfileByName(const std::string& name) const
{
    for (const auto& soldier : m_tables.soldiers)
        if (soldier->name == name) return soldier.get();
    return nullptr;
}

int32_t KTProfileManager::GetMissionIndexById(uint32_t missionId) const
{
    for (size_t i = 0; i < m_tables.missions.size(); ++i)
        if (m_tables.missions[i]->id == missionId) return int32_t(i);
    return -1;
}

int32_t KTProfileManager::GetMissionIndex(const KTMissionProfile* profile) const
{
    return IndexOf(m_tables.missions, profile);
}

int32_t KTProfileManager::GetSoldierIndex(const KTCharacterProfile* profile) const
{
    return IndexOf(m_tables.soldiers, profile);
}

int32_t KTProfileManager::GetCivilianIndex(const KTCharacterProfile* profile) const
{
    return IndexOf(m_tables.civilians, profile);
}

int32_t KTProfileManager::GetObjectIndex(const KTObjectProfile* profile) const
{
    return IndexOf(m_tables.objects, profile);
}

// References in archives.

bool KTProfileManager::SerializeMissionProfile(QFFile& file, const KTMissionProfile*& profile) const
{
    // While reading, the caller's pointer is not inspected, since it need not hold anything
    // meaningful yet; the -1 is only a placeholder that the read replaces.
    return SerializeIndex(file, m_tables.missions, profile, file.IsReading() ? -1 : GetMissionIndex(profile));
}

bool KTProfileManager::SerializeSoldierProfile(QFFile& file, const KTSoldierProfile*& profile) const
{
    return SerializeIndex(file, m_tables.soldiers, profile, file.IsReading() ? -1 : GetSoldierIndex(profile));
}

bool KTProfileManager::SerializeObjectProfile(QFFile& file, const KTObjectProfile*& profile) const
{
    return SerializeIndex(file, m_tables.objects, profile, file.IsReading() ? -1 : GetObjectIndex(profile));
}

// Stores two numbers: a code for the table, 1 for soldiers and 2 for civilians, then the position
// in it. No profile is stored as -1 and -1, so the record has the same length in each case.
bool KTProfileManager::SerializeCharacterProfile(QFFile& file, const KTCharacterProfile*& profile) const
{
    int32_t code = -1;
    int32_t index = -1;
    if (!file.IsReading() && profile) {
        index = GetSoldierIndex(profile);
        code = 1;
        // Not a soldier, so the civilians are tried. A profile in neither table is stored as 2 and
        // -1, which reads back as null.
        if (index < 0) {
            code = 2;
            index = GetCivilianIndex(profile);
        }
    }
    if (file.ReadWriteValue(code) < 0) return SerializeFailed(file);
    // The table argument plays no part in writing, so the soldier table serves for civilian
    // positions as well.
    if (!file.IsReading()) return SerializeIndex(file, m_tables.soldiers, profile, index);
    if (code == 1) return SerializeIndex(file, m_tables.soldiers, profile, index);
    if (code == 2) return SerializeIndex(file, m_tables.civilians, profile, index);
    // No table: whatever the index, none.
    if (file.ReadWriteValue(index) < 0) return SerializeFailed(file);
    profile = nullptr;
    return true;
}

// Field conversions.

std::vector<std::string> KTProfileManager::ListPieces(const std::string& text)
{
    KTTokenizer tokens(text, ",;-");
    // A list whose first piece is empty counts as having no entries, so an empty cell does not
    // yield one blank entry. front() requires the tokenizer to supply at least one piece.
    if (tokens.Pieces().front().empty()) return {};
    return tokens.Pieces();
}

uint32_t KTProfileManager::ParseProfileId(const std::string& text) { return TagFromString(text); }

// Skips leading blanks, takes one optional sign and stops at the first non-digit: " -12abc" gives
// -12, while an empty cell or plain words give 0. Values outside 32 bits stop at the nearest
// bound.
int32_t KTProfileManager::ParseNumber(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t value = 0;
    // This is 2147483648, the magnitude of the lowest 32-bit number and one more than the highest.
    const int64_t limit = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Clamping at each digit keeps the next multiplication by 10 well inside 64 bits, however
        // long the digit string is.
        if (value > limit) value = limit;
    }
    // The bound is returned directly, because 2147483648 itself does not fit the result type:
    // "2147483648" gives 2147483647 and "-2147483648" gives the minimum.
    if (negative) return value >= limit ? std::numeric_limits<int32_t>::min() : int32_t(-value);
    return value >= limit ? std::numeric_limits<int32_t>::max() : int32_t(value);
}

// Anything but "yes" or "x" is a no, without a report, and so is an empty cell.
bool KTProfileManager::ParseYesNo(const std::string& text)
{
    return SameWord(text, "yes") || SameWord(text, "x");
}

// An unknown word becomes Other without a message, unlike the object types, where it brings a
// warning.
KTCharacterType KTProfileManager::ParseCharacterType(const std::string& text)
{
    KTCharacterType type = KTCharacterType::Other;
    FindKeyword(kCharacterTypes, text, type);
    return type;
}

KTSkill KTProfileManager::ParseSkill(const std::string& text)
{
    KTSkill skill = KTSkill::None;
    FindKeyword(kSkills, text, skill);
    return skill;
}

// An unknown word keeps Nix and brings a warning. The explicit word "nix" gives the same value
// silently.
KTObjectType KTProfileManager::ParseObjectType(const std::string& text)
{
    KTObjectType type = KTObjectType::Nix;
    if (!FindKeyword(kObjectTypes, text, type)) Warn("ACHTUNG : Unknown object type " + text + " !");
    return type;
}

KTObjectSubtype KTProfileManager::ParseObjectSubtype(const std::string& text)
{
    KTObjectSubtype subtype = KTObjectSubtype::Nix;
    if (!FindKeyword(kObjectSubtypes, text, subtype)) Warn("ACHTUNG : Unknown object subtype " + text + " !");
    return subtype;
}

// Row and column serve only the message. The caller gets End for an unknown word and has to be
// ready for it.
KTMissionLocation KTProfileManager::ParseMissionLocation(const std::string& text, int32_t row, int32_t column)
{
    KTMissionLocation location = KTMissionLocation::End;
    if (!FindKeyword(kLocations, text, location)) {
        ReportError(
            "In mission profile at (%d,%d) : mission location not recognized (%s) defaulting to none\n", row,
            column, text.c_str());
    }
    return location;
}

// The reverse of ParseMissionLocation, with the spelling used in the keyword table. A location not
// in the table gives "End".
const char* KTProfileManager::LocationName(KTMissionLocation location)
{
    for (const auto& keyword : kLocations)
        if (keyword.code == location) return keyword.word;
    return "End";
}

KTMapOwner KTProfileManager::ParseMapOwner(const std::string& text)
{
    KTMapOwner owner = KTMapOwner::End;
    if (!FindKeyword(kOwners, text, owner))
        ReportError("Map owner type \"%s\" not recognized !\n", text.c_str());
    return owner;
}

KTMapResource KTProfileManager::ParseMapResource(const std::string& text)
{
    KTMapResource resource = KTMapResource::End;
    if (!FindKeyword(kResources, text, resource))
        ReportError("Map resource type \"%s\" not recognized !\n", text.c_str());
    return resource;
}

// A wrong length is reported, but an id is still made from what is there: "A" gives 'A' and a zero
// character, "ABC" gives the id of "AB".
uint32_t KTProfileManager::ParseMissionId(const std::string& text, int32_t row, int32_t column)
{
    if (text.size() != 2) ReportError("In mission profile at (%d,%d) : illegal mission ID\n", row, column);
    const char first = text.empty() ? '\0' : text[0];
    const char second = text.size() < 2 ? '\0' : text[1];
    return KTMissionProfile::MakeId(first, second);
}

// Writes to colour only on success, so the caller puts its default there beforehand. False covers
// both an empty cell, which is silent, and a malformed one, which is reported.
bool KTProfileManager::ParseColor(const std::string& text, int32_t row, int32_t column, uint16_t& colour)
{
    if (text.empty()) return false;  // no colour given: the default stays, nothing to report
    const size_t bar1 = text.find('|');
    // When there is no first bar, npos is passed on, since searching from npos + 1 would wrap to 0
    // and start over.
    const size_t bar2 = bar1 == std::string::npos ? bar1 : text.find('|', bar1 + 1);
    bool valid = text.size() <= kMaxColourField && bar2 != std::string::npos;
    int32_t parts[3] = {0, 0, 0};
    if (valid) {
        parts[0] = ParseNumber(text.substr(0, bar1));
        // For "255|128|0" the bars are at 3 and 7, so the green part is the 3 characters from
        // position 4.
        parts[1] = ParseNumber(text.substr(bar1 + 1, bar2 - bar1 - 1));
        parts[2] = ParseNumber(text.substr(bar2 + 1));
        // Checked before the narrowing to 8 bits below, where 256 would otherwise turn into 0.
        for (const int32_t part : parts) valid = valid && part >= 0 && part <= 255;
    }
    if (!valid) {
        ReportError(
            "In mission profile at (%d,%d) : colour not recognized (%s), it must be red|green|blue of 0 to "
            "255 in at most 31 characters; keeping the default colour\n",
            row, column, text.c_str());
        return false;
    }
    colour = PackColor(uint8_t(parts[0]), uint8_t(parts[1]), uint8_t(parts[2]));
    return true;
}

uint16_t KTProfileManager::PackColor(uint8_t red, uint8_t green, uint8_t blue)
{
    // The draw manager packs for its own pixel format. Without one, a 16-bit packing is used, so
    // tables can also be read when no display has been set up. Colours are packed at load time and
    // are not converted afterwards by this code.
    if (const QFDrawManager* draw = QFDrawManager::GetInstance()) return draw->PackRGB(red, green, blue);
    return QFWideLine::PackRGB(16, red, green, blue);
}

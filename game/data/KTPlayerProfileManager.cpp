/*
 * Owns the player profiles, tracks which one is current, and loads and saves them as one archive.
 * Load tries the archive and falls back to a single default profile. The profiles are held by
 * unique_ptr, while the current profile and the input translator's key set are plain pointers into
 * them. Code that frees a profile must therefore first detach the translator, and code that
 * changes the current profile must publish its keys afterwards. Creating, deleting or selecting a
 * profile does not write the archive; Save does.
 */
#include "game/data/KTPlayerProfileManager.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTLaunchSettings.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr const char* kSource = "KTplayerprofilemanager";

// Not owned: SetInstance stores it, and the destructor clears it only if it still points to the
// manager being destroyed.
KTPlayerProfileManager* g_profiles = nullptr;

}  // namespace

// m_folderGiven tests m_folder rather than the parameter, which has been moved from by then. This
// relies on m_folder being declared before m_folderGiven.
KTPlayerProfileManager::KTPlayerProfileManager(std::string savegameFolder)
    : m_folder(std::move(savegameFolder)), m_folderGiven(!m_folder.empty())
{
    // The folder is chosen in the order argument, launch settings, fixed default.
    if (m_folder.empty()) m_folder = g_launchSettings.savegameFolder;
    if (m_folder.empty()) m_folder = "Data\\Savegame";
}

KTPlayerProfileManager::~KTPlayerProfileManager()
{
    if (g_profiles == this) g_profiles = nullptr;
    // The translator must never read a freed profile.
    if (HoldsTranslatorKeys()) KTGameInputTranslator::SetCurrentKeyConfig(nullptr);
}

// Compares addresses, not key contents. Looking at keys1 is enough because PublishKeys hands out
// no other member.
bool KTPlayerProfileManager::HoldsTranslatorKeys() const
{
    const KTKeyConfig* played = KTGameInputTranslator::GetCurrentKeyConfig();
    if (!played) return false;
    return std::any_of(m_profiles.begin(), m_profiles.end(),
                       [played](const auto& p) { return &p->keys1 == played; });
}

// Must follow each change of m_current, otherwise the translator keeps playing the previous
// profile's keys.
void KTPlayerProfileManager::PublishKeys()
{
    KTGameInputTranslator::SetCurrentKeyConfig(m_current ? &m_current->keys1 : nullptr);
}

KTPlayerProfileManager* KTPlayerProfileManager::GetInstance() { return g_profiles; }

KTPlayerProfile* KTPlayerProfileManager::Current()
{
    return g_profiles ? g_profiles->GetCurrentProfile() : nullptr;
}

// Without a current profile the answer is the size of a default-constructed graphic configuration.
QFGeoPoint2D KTPlayerProfileManager::CurrentScreenSize()
{
    const KTPlayerProfile* profile = Current();
    return profile ? profile->graphics.screenSize : KTGraphicConfig().screenSize;
}

void KTPlayerProfileManager::SetInstance(KTPlayerProfileManager* manager) { g_profiles = manager; }

// The folder is taken again only while no profiles are held, because each profile got the folder
// at its construction and would go on using the old one.
bool KTPlayerProfileManager::Load()
{
    // The launch settings get their folders after the program's objects are made.
    if (!m_folderGiven && !g_launchSettings.savegameFolder.empty() && m_profiles.empty())
        m_folder = g_launchSettings.savegameFolder;
    // The defaults are made only when the archive fails. They are current even if saving them
    // fails, so false here does not mean that there is no profile.
    const bool read = ReadArchive() || CreateDefaultProfiles();
    PublishKeys();
    return read;
}

// False tells Load to make the default profile. Everything is read into locals, and the profiles
// are swapped in after the last value has arrived. The next number is the exception: it is raised
// as soon as it is known.
bool KTPlayerProfileManager::ReadArchive()
{
    QFFile file;
    if (!platform::PathExists(GetArchiveName()) || file.Open(GetArchiveName(), QFFile::ModeRead) != 0) {
        ReportError(false, kSource, __LINE__,
                    "Warning : no current player profile archive. Creating default player profiles.");
        return false;
    }
    uint32_t magic = 0, version = 0;
    if (file.ReadWriteValue(magic) < 0 || magic != kMagic) {
        ReportError(false, kSource, __LINE__,
                    "Warning : invalid profile archive file. Recreating the archive.");
        return false;
    }
    if (file.ReadWriteValue(version) < 0 || version != kVersion) {
        ReportError(false, kSource, __LINE__,
                    "Warning : invalid profile archive version. Recreating the archive.");
        return false;
    }
    // Read everything first: a damaged archive changes none of the profiles held.
    int32_t nextNumber = 0;
    uint32_t count = 0;
    if (file.ReadWriteValue(nextNumber) < 0 || file.ReadWriteValue(count) < 0) {
        ReportError(false, kSource, __LINE__,
                    "Warning : invalid profile archive file. Recreating the archive.");
        return false;
    }
    // Done before the checks that can still fail, so the default profile made after a failure does
    // not reuse a number the archive had given out. An archive with next number 5 and no profiles
    // leads to a default profile numbered 5 or higher.
    m_nextNumber = std::max(m_nextNumber, nextNumber);
    if (count == 0) return false;
    // Checked before the loop so that a damaged count does not set off a long run of profile
    // reads.
    if (count > kMaxProfiles) {
        ReportError(false, kSource, __LINE__,
                    "Warning : the profile archive holds %u profiles, more than %u.", count, kMaxProfiles);
        return false;
    }
    std::vector<std::unique_ptr<KTPlayerProfile>> profiles;
    for (uint32_t i = 0; i < count; ++i) {
        auto profile = std::make_unique<KTPlayerProfile>(m_folder);
        // A profile that reads successfully also makes its folder, so folders can exist for
        // profiles of an archive that is rejected further on.
        if (!profile->Serialize(file)) {
            ReportError(false, kSource, __LINE__,
                        "Warning : invalid profile archive file. Recreating the archive.");
            return false;
        }
        profiles.push_back(std::move(profile));
    }
    int32_t current = -1;
    if (file.ReadWriteValue(current) < 0) {
        ReportError(false, kSource, __LINE__,
                    "Warning : invalid profile archive file. Recreating the archive.");
        return false;
    }
    file.Close();
    // The profiles held go: the translator must not go on reading one of them.
    if (HoldsTranslatorKeys()) KTGameInputTranslator::SetCurrentKeyConfig(nullptr);
    m_profiles = std::move(profiles);
    m_nextNumber = nextNumber;
    // Start-up needs a current profile: an archive without one starts on the first.
    m_current = m_profiles[current >= 0 && uint32_t(current) < m_profiles.size() ? size_t(current) : 0].get();
    // Guards against a stored next number that is too low: with next number 2 and a profile
    // numbered 4 it becomes 5.
    for (const auto& profile : m_profiles) m_nextNumber = std::max(m_nextNumber, profile->GetNumber() + 1);
    return true;
}

// Looks at the names on disk instead of the profiles in memory, because folders can outlast the
// archive that listed them. Profile_007 raises the result to at least 8.
int32_t KTPlayerProfileManager::NumberAboveFolders() const
{
    int32_t next = m_nextNumber;
    std::error_code error;
    const std::filesystem::path folder = platform::NativePath(m_folder);
    // With the error code, a folder that cannot be opened gives an empty loop, and the result is
    // then m_nextNumber.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // A bare "Profile_" has exactly 8 characters and no digits, so it is passed over too.
        if (name.size() <= 8 || name.compare(0, 8, "Profile_") != 0) continue;
        const std::string digits = name.substr(8);
        // Nine digits are at most 999999999, which fits 32 bits even after adding 1, so atoi
        // cannot overflow.
        if (digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        next = std::max(next, std::atoi(digits.c_str()) + 1);
    }
    return next;
}

bool KTPlayerProfileManager::Save()
{
    // Written beside the archive and put in its place only when whole.
    const std::string name = GetArchiveName();
    const std::string temporary = name + ".new";
    QFFile file;
    if (file.Open(temporary, QFFile::ModeWrite) != 0)
        return ReportError(false, kSource, __LINE__, "Unable to open the profile file");
    // ReadWriteValue serves reading as well and needs variables it can change, hence the copies of
    // the constants.
    uint32_t magic = kMagic, version = kVersion;
    uint32_t count = static_cast<uint32_t>(m_profiles.size());
    bool written = file.ReadWriteValue(magic) == 0 && file.ReadWriteValue(version) == 0 &&
                   file.ReadWriteValue(m_nextNumber) == 0 && file.ReadWriteValue(count) == 0;
    // Once a write has failed the remaining profiles are skipped, and the flag stays false to the
    // end.
    for (auto& profile : m_profiles) written = written && profile->Serialize(file);
    // The current profile is stored as its position, and as -1 when there is none.
    int32_t current = IndexOf(m_current);
    written = written && file.ReadWriteValue(current) == 0;
    // Closed before the replacement, so that the data is out and the file is no longer held open
    // when it is renamed.
    file.Close();
    if (!written || !platform::ReplaceFile(temporary, name)) {
        platform::RemoveFile(temporary);
        return ReportError(false, kSource, __LINE__, "Unable to write the profile file '%s'", name.c_str());
    }
    return true;
}

// The number is used up even if the profile is never saved. The manager keeps ownership: the
// returned pointer is valid until the profile is deleted or the list is replaced.
KTPlayerProfile* KTPlayerProfileManager::CreateProfile(const std::u16string& name, int32_t difficulty)
{
    auto profile = std::make_unique<KTPlayerProfile>(m_folder, m_nextNumber++, name, difficulty);
    // Only the screen size is taken over, from the current profile or else from the running
    // display. The other graphic settings start at their defaults.
    KTGraphicConfig graphics;
    if (m_current) {
        graphics.screenSize = m_current->graphics.screenSize;
    } else if (QFDrawManager* draw = QFDrawManager::GetInstance(); draw && draw->IsInitialised()) {
        graphics.screenSize = QFGeoPoint2D(float(draw->GetSurfaceWidth(0)), float(draw->GetSurfaceHeight(0)));
    }
    profile->SetGraphicConfig(graphics);
    m_profiles.push_back(std::move(profile));
    return m_profiles.back().get();
}

bool KTPlayerProfileManager::CreateDefaultProfiles()
{
    platform::MakeDirectories(m_folder);  // the archive's folder with the folders above it
    // The archive was unusable: its profiles' folders may still hold savegames, which a new
    // profile must not take over.
    m_nextNumber = NumberAboveFolders();
    // The translator lets go before the profiles are freed on the next line.
    if (HoldsTranslatorKeys()) KTGameInputTranslator::SetCurrentKeyConfig(nullptr);
    m_profiles.clear();
    // CreateProfile reads the screen size through m_current, which would point to a freed profile
    // if it were not reset first.
    m_current = nullptr;
    m_current = CreateProfile(u"Player", 1);
    m_firstRun = true;
    PublishKeys();
    return Save();
}

// The folder's files go at once, but the archive still lists the profile until the next Save. A
// pointer this manager does not hold is refused by address, without being dereferenced.
bool KTPlayerProfileManager::DeleteProfile(KTPlayerProfile* profile)
{
    const int32_t index = IndexOf(profile);
    if (index < 0) return false;
    profile->DeleteFolder();
    // Remembered now, because after the erase m_current would be a dangling pointer.
    const bool wasCurrent = profile == m_current;
    if (wasCurrent || &profile->keys1 == KTGameInputTranslator::GetCurrentKeyConfig())
        KTGameInputTranslator::SetCurrentKeyConfig(nullptr);
    m_profiles.erase(m_profiles.begin() + index);
    if (wasCurrent) {
        // The first remaining profile takes over. After the last one is deleted there is no
        // current profile, and PublishKeys passes null.
        m_current = m_profiles.empty() ? nullptr : m_profiles.front().get();
        PublishKeys();
    }
    return true;
}

bool KTPlayerProfileManager::DeleteProfileAt(size_t index)
{
    return index < m_profiles.size() && DeleteProfile(m_profiles[index].get());
}

// Null gives -1, since the list holds no null entries.
int32_t KTPlayerProfileManager::IndexOf(const KTPlayerProfile* profile) const
{
    for (size_t i = 0; i < m_profiles.size(); ++i)
        if (m_profiles[i].get() == profile) return static_cast<int32_t>(i);
    return -1;
}

KTPlayerProfile* KTPlayerProfileManager::GetProfile(size_t index) const
{
    return index < m_profiles.size() ? m_profiles[index].get() : nullptr;
}

// An index past the end is not ignored: it leaves no current profile.
void KTPlayerProfileManager::SelectProfile(size_t index)
{
    m_current = GetProfile(index);
    PublishKeys();
}

// A profile this manager does not own is treated like null, so m_current cannot refer to something
// another owner may free.
void KTPlayerProfileManager::SetCurrentProfile(KTPlayerProfile* profile)
{
    m_current = ContainsProfile(profile) ? profile : nullptr;
    PublishKeys();
}

// An exact comparison: names that differ only in letter case count as different.
bool KTPlayerProfileManager::HasProfileNamed(const std::u16string& name) const
{
    return std::any_of(m_profiles.begin(), m_profiles.end(),
                       [&](const auto& p) { return p->GetName() == name; });
}

bool KTPlayerProfileManager::ContainsProfile(const KTPlayerProfile* profile) const
{
    return IndexOf(profile) >= 0;
}

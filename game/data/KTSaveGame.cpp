/*
 * Connects a slot's name with its files on disk and keeps the cached mission id and file time in
 * step with them. Names come in through the constructor or Serialize, and IsValidName decides
 * whether RefreshFromFile may use them. Paths are built on each call from the owning manager's
 * folder, so the manager must outlive its slots. CopyFilesFrom replaces the files first and then
 * refreshes, so the cached values describe what is really on disk.
 */
#include "game/data/KTSaveGame.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/data/KTSaveGameHeader.h"
#include "game/data/KTSaveGameManager.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr const char* kSource = "KTsavegame";
// Read by both IsValidName and IsFixedSlot: a name added here becomes valid and fixed at once.
constexpr const char* kReserved[] = {KTSaveGame::kContinue, KTSaveGame::kExQuickSave, KTSaveGame::kQuickSave,
                                     KTSaveGame::kRestart, KTSaveGame::kHidden};
constexpr const char* kNumberedPrefix = "Savegame_";

// Copies through a temporary beside the target: the target is either its old self or the whole
// copy. A missing source changes nothing.
void CopyFileOver(const std::string& from, const std::string& to)
{
    if (!platform::PathExists(from) || platform::IsDirectory(from)) return;
    std::ifstream in(platform::NativePath(from), std::ios::binary);
    if (!in) return;
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return;
    const std::string temporary = to + ".new";
    {
        std::ofstream out(platform::NativePath(temporary), std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        // Closed before the test because buffered bytes may fail to reach the disk only now. The
        // test also catches a temporary that could not be opened.
        out.close();
        if (!out) {
            platform::RemoveFile(temporary);
            ReportError(false, kSource, __LINE__, "Unable to copy the savegame file '%s'", from.c_str());
            return;
        }
    }
    if (!platform::ReplaceFile(temporary, to)) {
        platform::RemoveFile(temporary);
        ReportError(false, kSource, __LINE__, "Unable to copy the savegame file '%s'", from.c_str());
    }
}

}  // namespace

KTSaveGame::KTSaveGame(KTSaveGameManager& owner) : m_owner(&owner) {}

// The name is not checked here, so the caller must pass a valid one. The file is not read either:
// mission id and time stay at their defaults until a refresh.
KTSaveGame::KTSaveGame(KTSaveGameManager& owner, const std::string& name, const std::u16string& description)
    : m_owner(&owner), m_fileName(name), m_thumbnailName(name + "_t"), m_description(description)
{
}

bool KTSaveGame::IsValidName(const std::string& name)
{
    for (const char* reserved : kReserved)
        if (name == reserved) return true;
    const std::string prefix = kNumberedPrefix;
    // At least three digits are required, matching the padding in KTSaveGameManager::MakeSlotName.
    // "Savegame_007" and "Savegame_1000" pass, "Savegame_7" does not.
    if (name.size() < prefix.size() + 3 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

std::string KTSaveGame::GetFileName() const { return m_owner->GetFolder() + "\\" + m_fileName; }

std::string KTSaveGame::GetThumbnailFileName() const { return m_owner->GetFolder() + "\\" + m_thumbnailName; }

bool KTSaveGame::IsFixedSlot() const
{
    for (const char* reserved : kReserved)
        if (m_fileName == reserved) return true;
    return false;
}

// The description is not copied. The refresh runs even if a copy failed and then reads whatever
// file the slot has.
void KTSaveGame::CopyFilesFrom(const KTSaveGame& other)
{
    CopyFileOver(other.GetFileName(), GetFileName());
    CopyFileOver(other.GetThumbnailFileName(), GetThumbnailFileName());
    RefreshFromFile();
}

void KTSaveGame::RefreshFromFile()
{
    // Stops a slot whose name is empty, for which the path would be just the folder.
    if (!IsValidName(m_fileName)) return;
    const std::string name = GetFileName();
    if (!platform::PathExists(name) || platform::IsDirectory(name)) return;
    QFFile file;
    if (file.Open(name, QFFile::ModeRead) != 0) {
        ReportError(false, kSource, __LINE__, "Unable to access a savegame file.");
        return;
    }
    platform::FileTimes times;
    // Taken before the header is read, so a file with a refused header still gets its time.
    if (platform::GetFileTimes(name, times)) m_fileTime = times.lastWriteMilliseconds;
    KTSaveGameHeader header;
    if (!SerializeSaveGameHeader(file, header)) {
        // A refused header still names its mission: the slot takes the field as the file holds
        // it, and keeps the header's default only when the file is too short for it.
        uint32_t magic = 0, version = 0, missionId = header.missionId;
        // The mission id is the third value of the header, so the two before it are read only to
        // get past them.
        file.Seek(0, 0);
        if (file.ReadWriteValue(magic) >= 0 && file.ReadWriteValue(version) >= 0 &&
            file.ReadWriteValue(missionId) >= 0)
            header.missionId = missionId;
    }
    // A file too short for the id gives kUnreadMission (2989) here, not kNoMission.
    m_missionId = header.missionId;
    file.Close();
}

bool KTSaveGame::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSaveGame");
    if (!SerializeString(file, m_fileName) || !SerializeString(file, m_thumbnailName) ||
        !SerializeWideString(file, m_description))
        return false;
    // Checked only on reading. The whole record has been consumed by then, so returning true with
    // empty names lets the manager drop this slot and read the next one.
    if (file.IsReading() && (!IsValidName(m_fileName) || m_thumbnailName != m_fileName + "_t")) {
        // Never a path: the name could point outside the profile folder.
        ReportError(false, kSource, __LINE__, "Refused the savegame slot name '%s' of the profile archive",
                    m_fileName.c_str());
        m_fileName.clear();
        m_thumbnailName.clear();
        return true;
    }
    RefreshFromFile();
    return true;
}

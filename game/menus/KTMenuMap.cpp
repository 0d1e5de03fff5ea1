#include "game/menus/KTMenuMap.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPicture.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTMissionSaves.h"
#include "game/data/KTSaveGameThumbnail.h"
#include "game/menus/KTMessageBox.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr const char* kSource = "KTMenuMap";

bool AccessFailed(const std::string& fileName)
{
    return ReportError(false, kSource, __LINE__, "Unable to access to the file '%s' for serialization.",
                       fileName.c_str());
}

// A save that did not reach the slot's file is told to the player: the reporter drops warnings
// of this level, and the old savegame is still there.
bool SaveFailed(const std::string& fileName)
{
    KTMessageBox::ShowNotice("The savegame '" + fileName +
                             "' could not be written: the previous one is kept.");
    return false;
}

bool LoadState(KTGameDataServices& data, const std::string& fileName)
{
    QFFile file;
    if (file.Open(fileName, QFFile::ModeRead) != 0) return AccessFailed(fileName);
    uint32_t missionId = 0, stamp = 0;
    if (!data.SerializeSaveGameHeader(file, missionId, stamp)) {
        file.Close();
        return false;
    }
    const bool read = data.ReadPendingCampaign(file);
    file.Close();
    if (!read) {
        data.DropPendingCampaign();
        return false;
    }
    data.ApplyPendingCampaign();
    return true;
}

bool SaveState(KTGameDataServices& data, const std::string& fileName)
{
    const std::string writtenName = fileName + ".new";
    QFFile file;
    if (file.Open(writtenName, QFFile::ModeWrite) != 0) {
        AccessFailed(writtenName);
        return SaveFailed(fileName);
    }
    uint32_t missionId = 0, stamp = 0;
    const bool written = data.SerializeSaveGameHeader(file, missionId, stamp) && data.WriteCampaign(file);
    file.Close();
    if (!written || !platform::ReplaceFile(writtenName, fileName)) {
        platform::RemoveFile(writtenName);
        ReportError(false, kSource, __LINE__, "Unable to replace the savegame '%s'", fileName.c_str());
        return SaveFailed(fileName);
    }
    return true;
}

}  // namespace

bool KTMenuMap::SerializeState(KTSaveGame* slot, bool load, QFPicture* picture)
{
    KTGameDataServices& data = KTGameDataServices::Get();
    const std::string fileName = data.GetSlotFileName(slot);
    if (fileName.empty()) return AccessFailed(fileName);
    if (!(load ? LoadState(data, fileName) : SaveState(data, fileName))) return false;

    if (!load && picture) {
        const std::string thumbnailName = data.GetSlotDescriptionFileName(slot);
        QFFile thumbnail;
        if (thumbnail.Open(thumbnailName, QFFile::ModeWrite) != 0) {
            AccessFailed(thumbnailName);
        } else {
            KTSaveGameThumbnail::Write(thumbnail, *picture);
            thumbnail.Close();
        }
        data.RefreshSlot(slot);
    }
    KTMissionSaves::MirrorIntoContinueSlot(slot);
    return true;
}

std::unique_ptr<QFPicture> KTMenuMap::GrabThumbnail()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return nullptr;
    auto picture = std::make_unique<QFPicture>();
    if (!picture->CaptureSurface(*draw, 0) ||
        !picture->Resize(QFGeoVector2D(KTSaveGameThumbnail::kWidth, KTSaveGameThumbnail::kHeight), 1))
        return nullptr;
    return picture;
}

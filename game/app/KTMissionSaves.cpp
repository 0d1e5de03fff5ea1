/*
 * Writes and reads savegames through one routine, SerializeGame, which the restart and quick saves
 * call after choosing their slot. The host serializes the world and calls back into SerializeBlock
 * for the mission's own fields. On a load, the campaign and that block are held aside until the
 * whole world has been read, then applied together, or dropped on failure. On a save, the finished
 * file replaces the slot's file before the thumbnail, the slot refresh and the "Continue" mirror
 * follow.
 */
#include "game/app/KTMissionSaves.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTOnScreenTexts.h"
#include "game/app/KTToolbox.h"
#include "platform/PlatformFiles.h"

namespace {

// The savegame reports carry a fixed source name and fixed line numbers on purpose: the release
// logs of every build name the same place for the same failure, whatever this file's layout.
constexpr const char* kSource = "KTgame";

bool IsSlot(KTSaveGame* slot, const char* name)
{
    // The null test matters: FindSlot gives null for a name without a slot, so a null slot would
    // otherwise match it.
    return slot && slot == KTGameDataServices::Get().FindSlot(name);
}

bool SerializeFlag(QFFile& file, bool& flag, int32_t line)
{
    uint8_t value = flag ? 1 : 0;
    // Here any non-zero result is a failure.
    if (file.ReadWriteValue(value) != 0) {
        ReportError(false, kSource, line, "Serialize failed reason is %s", file.ErrorText().c_str());
        return false;
    }
    flag = value != 0;
    return true;
}

}  // namespace

bool KTMissionSaves::SerializeGame(uint32_t missionId, uint32_t campaignStamp, KTSaveGame* slot, bool save)
{
    KTGameDataServices& data = KTGameDataServices::Get();
    const std::string fileName = data.GetSlotFileName(slot);
    // A save writes beside the slot and replaces it only when complete: a failure keeps the
    // previous savegame.
    const std::string writtenName = save ? fileName + ".new" : fileName;
    QFFile file;
    // The slot's own name is tested for being empty, since writtenName has ".new" added on a save
    // and would not be.
    if (fileName.empty() || file.Open(writtenName, save ? QFFile::ModeWrite : QFFile::ModeRead) != 0) {
        ReportError(false, kSource, 1484 /* fixed, see kSource */,
                    "Unable to access to the file '%s' for serialization.", fileName.c_str());
        return false;
    }
    const auto abandon = [&]() {
        file.Close();
        // Only a save removes the file: on a load writtenName is the savegame itself.
        if (save) platform::RemoveFile(writtenName);
        return false;
    };
    // Copies, because reading the header overwrites them; the caller's mission and stamp stay as
    // passed.
    uint32_t headerMission = missionId, headerStamp = campaignStamp;
    if (!data.SerializeSaveGameHeader(file, headerMission, headerStamp)) return abandon();
    if (!save && headerMission == 0) return abandon();  // a save between missions

    m_host.StopTimer();
    // Drops what an earlier load may have left, so that ApplyReadBlock can only find the block
    // read by this call.
    m_readBlock.reset();
    const bool campaignOk = save ? data.WriteCampaign(file) : data.ReadPendingCampaign(file);
    // The world is skipped when the campaign failed. The timer is started again below in either
    // case.
    const bool worldOk = campaignOk && m_host.SerializeWorld(file);
    m_host.StartTimer();
    // The file must be closed before it is renamed over the slot's file.
    file.Close();
    if (!save) {
        if (worldOk) {
            // The campaign goes in before the block, whose last step resets the input;
            // RestoreAfterLoad runs only once both are in place.
            data.ApplyPendingCampaign();
            ApplyReadBlock();
        } else {
            data.DropPendingCampaign();
            m_readBlock.reset();
        }
    }
    // The replacement is tried only when the world was written. Either failure removes the
    // temporary file and leaves the previous savegame in place.
    if (save && (!worldOk || !platform::ReplaceFile(writtenName, fileName))) {
        platform::RemoveFile(writtenName);
        if (worldOk)
            ReportError(false, kSource, __LINE__, "Unable to replace the savegame '%s'", fileName.c_str());
        return false;
    }

    if (!save && worldOk) {
        m_host.RestoreAfterLoad();
        if (IsSlot(slot, kContinue)) m_host.RequestInGameMenu();
    }
    if (save) {
        const std::string thumbnailName = data.GetSlotDescriptionFileName(slot);
        QFFile thumbnail;
        // A thumbnail that cannot be opened is only reported; the savegame is already in place and
        // the save still counts as done.
        if (thumbnail.Open(thumbnailName, QFFile::ModeWrite) != 0) {
            ReportError(false, kSource, 1557 /* fixed, see kSource */,
                        "Unable to access to the file '%s' for serialization.", thumbnailName.c_str());
        } else {
            m_host.WriteThumbnail(thumbnail);
            thumbnail.Close();
        }
        data.RefreshSlot(slot);
    }
    if (worldOk) {
        // Loads are mirrored too, so "Continue" follows the slot last saved or loaded.
        MirrorIntoContinueSlot(slot);
        if (!IsSlot(slot, kRestart)) m_host.ShowText(GetMenuText(save ? 168 : 169), 100);
    }
    return worldOk;
}

bool KTMissionSaves::AutoSaveAtStart(bool save, uint32_t missionId)
{
    KTGameDataServices& data = KTGameDataServices::Get();
    KTSaveGame* restart = data.FindSlot(kRestart);
    if (!save) return restart && SerializeGame(missionId, data.GetCampaignStamp(), restart, false);
    // A "Restart" save of this mission is kept when its header carries the current campaign stamp.
    // Another stamp or an unreadable header falls through to a new save.
    if (restart && data.GetMissionId(restart) == missionId) {
        QFFile file;
        uint32_t headerMission = 0, headerStamp = 0;
        if (file.Open(data.GetSlotFileName(restart), QFFile::ModeRead) == 0 &&
            data.SerializeSaveGameHeader(file, headerMission, headerStamp) &&
            headerStamp == data.GetCampaignStamp())
            return true;
    }
    restart = data.GetOrCreateSlot(GetMenuText(162), kRestart);
    if (!restart) return false;
    m_host.BeginDraw();
    return SerializeGame(missionId, data.GetCampaignStamp(), restart, true);
}

void KTMissionSaves::MirrorIntoContinueSlot(KTSaveGame* slot)
{
    // "Continue" would be copied onto itself, and a restart save must not replace the player's
    // latest one.
    if (!slot || IsSlot(slot, kContinue) || IsSlot(slot, kRestart)) return;
    KTGameDataServices& data = KTGameDataServices::Get();
    const std::u16string description = GetMenuText(161);
    KTSaveGame* target = data.GetOrCreateSlot(description, kContinue);
    if (!target) return;
    data.CopySlot(slot, target, description);
    data.SaveProfiles();
}

void KTMissionSaves::LowerSaveBonus()
{
    KTGameDataServices& data = KTGameDataServices::Get();
    const uint32_t bonus = data.GetSaveBonus();
    // The test comes before the subtraction because the value is unsigned: 25 becomes 15, while 7
    // becomes 0 instead of wrapping round to a huge number.
    data.SetSaveBonus(bonus <= 10 ? 0 : bonus - 10);
}

bool KTMissionSaves::QuickSave(uint32_t missionId)
{
    KTGameDataServices& data = KTGameDataServices::Get();
    KTSaveGame* quick = data.FindSlot(kQuickSave);
    // The old quick save is copied before SerializeGame overwrites it. When the second slot cannot
    // be had, the copy is skipped and the save goes on.
    if (quick) {
        const std::u16string description = GetMenuText(164);
        if (KTSaveGame* previous = data.GetOrCreateSlot(description, kExQuickSave))
            data.CopySlot(quick, previous, description);
    } else {
        quick = data.GetOrCreateSlot(GetMenuText(163), kQuickSave);
    }
    if (!quick) return false;
    m_host.BeginDraw();
    // Lowered before SerializeGame, which writes the campaign, and not after it.
    LowerSaveBonus();
    const bool saved = SerializeGame(missionId, data.GetCampaignStamp(), quick, true);
    data.SaveProfiles();
    return saved;
}

KTSaveGame* KTMissionSaves::QuickLoadSlot(bool alternateMode)
{
    return KTGameDataServices::Get().FindSlot(alternateMode ? kExQuickSave : kQuickSave);
}

bool KTMissionSaves::SerializeBlock(QFFile& file)
{
    SerializeClassSignature(file, "KTGame");
    const bool reading = file.IsReading();
    auto read = std::make_unique<ReadBlock>();
    // The references choose the target once, so a single sequence serves both directions and the
    // field order cannot differ. When reading, they point into the block held aside, and the
    // running mission is untouched.
    bool& flagA = reading ? read->savedFlagA : savedFlagA;
    bool& flagB = reading ? read->savedFlagB : savedFlagB;
    bool& postInitialize = reading ? read->postInitializeDone : postInitializeDone;
    KTMessageHistory& history = reading ? read->history : m_history;
    // Fixed line numbers, one per field (see kSource).
    if (!SerializeFlag(file, flagA, 1688) || !SerializeFlag(file, flagB, 1689) ||
        !SerializeFlag(file, postInitialize, 1690))
        return false;
    if (!KTGameDataServices::Get().SerializeShortBriefings(file)) return false;
    std::string reason;
    if (!history.Serialize(file, reason)) {
        ReportError(false, kSource, reading ? 1701 : 1713 /* fixed, see kSource */,
                    "Serialize failed reason is %s", reason.c_str());
        return false;
    }
    // Kept only when every field was read; an earlier return discards the partial block.
    if (reading) m_readBlock = std::move(read);
    return true;
}

void KTMissionSaves::ApplyReadBlock()
{
    if (!m_readBlock) return;
    // Moving the block out leaves the member null, so it cannot be applied twice.
    const std::unique_ptr<ReadBlock> block = std::move(m_readBlock);
    savedFlagA = block->savedFlagA;
    savedFlagB = block->savedFlagB;
    postInitializeDone = block->postInitializeDone;
    // Copied into the history object the mission passed in, so others that hold that object see
    // the loaded entries.
    m_history = block->history;
    m_host.ResetInput();
}

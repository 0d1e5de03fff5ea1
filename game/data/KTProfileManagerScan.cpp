// The version check of the element and goods chunks of a mission's file. It changes nothing;
// its only effect is its warnings.
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTChunks.h"
#include "game/app/KTLaunchSettings.h"
#include "game/data/KTProfileManager.h"

namespace {

constexpr uint32_t kChunkHeaderBytes = 12;  // tag, size, version
constexpr uint32_t kGoodsSkipped = 22;
constexpr uint32_t kGoodsKept = 10;

uint32_t Remaining(const QFFile& file)
{
    return file.Position() < file.Size() ? file.Size() - file.Position() : 0;
}

void NotUpToDate()
{
    ReportError(false, "KTProfileManager", __LINE__,
                "Warning: A mission in the missions list is not up to date.");
}

// The entries of a goods chunk, read and dropped. A short read stops the walk; leaving the chunk
// then finds the size that does not match.
void ReadGoods(QFFile& file)
{
    uint16_t count = 0;
    if (file.ReadWriteValue(count) < 0) return;
    for (uint16_t i = 0; i < count; ++i) {
        uint8_t skipped[kGoodsSkipped + kGoodsKept];
        uint8_t flag = 0, last = 0;
        if (file.ReadWrite(skipped, sizeof skipped) < 0 || file.ReadWriteValue(flag) < 0) return;
        if (flag != 0) {
            std::string text;
            if (!SerializeString(file, text)) return;
        }
        if (file.ReadWriteValue(last) < 0) return;
    }
}

void ReadElements(QFFile& file)
{
    uint16_t count = 0;
    if (file.ReadWriteValue(count) < 0) return;
    for (uint16_t i = 0; i < count && Remaining(file) >= kChunkHeaderBytes; ++i) {
        if (PeekChunkHeader(file, KTChunkTag("GOOD"), 3)) {
            BeginChunk(file, KTChunkTag("GOOD"), 3);
            ReadGoods(file);
            EndChunk(file);
            continue;
        }
        if (PeekChunkTag(file) == KTChunkTag("GOOD")) NotUpToDate();
        SkipChunk(file);
    }
}

}  // namespace

void KTProfileManager::ScanMissionFiles(const KTMissionProfile& profile)
{
    QFFile file;
    const std::string path = g_launchSettings.levelsFolder + "\\" + profile.missionFileName + ".lwm";
    if (file.Open(path, QFFile::ModeRead) != 0) {
        ::ReportError(false, "KTProfileManager", __LINE__,
                      "STRENGSTENS UNTERSAGT : Unable to open mission file !");
        return;
    }
    BeginChunk(file, KTChunkTag("LWMI"), 1);
    // A tail too short for a chunk header ends the walk (leaving the head chunk then reports it).
    while (Remaining(file) >= kChunkHeaderBytes) {
        if (PeekChunkHeader(file, KTChunkTag("ELEM"), 2)) {
            BeginChunk(file, KTChunkTag("ELEM"), 2);
            ReadElements(file);
            EndChunk(file);
            continue;
        }
        if (PeekChunkTag(file) == KTChunkTag("ELEM")) NotUpToDate();
        SkipChunk(file);
    }
    EndChunk(file);
    file.Close();
}

#include "game/data/KTSaveGameHeader.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"

namespace {

constexpr const char* kSource = "KTsavegameheader";

bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

}  // namespace

bool SerializeSaveGameHeader(QFFile& file, KTSaveGameHeader& header)
{
    file.SetVersion(KTSaveGameHeader::kVersion);
    // Read into a copy: a refused header leaves the caller's as it was.
    KTSaveGameHeader read = header;
    if (file.ReadWriteValue(read.magic) < 0 || file.ReadWriteValue(read.version) < 0 ||
        file.ReadWriteValue(read.missionId) < 0)
        return Failed(file);
    if (read.version >= KTArchiveVersion::CampaignStamp && file.ReadWriteValue(read.campaignStamp) < 0)
        return Failed(file);
    uint32_t archiveVersion = file.Version();
    if (file.ReadWriteValue(archiveVersion) < 0) return Failed(file);
    if (!file.IsReading()) return true;

    // Every wrong magic is refused, and so is a version this program does not know: the parts
    // after the header could not be read right.
    if (read.magic != KTSaveGameHeader::kMagic)
        return ReportError(false, kSource, __LINE__, "Warning: trying to load an invalid savegame file.");
    if (read.version > KTSaveGameHeader::kNewestReadable ||
        archiveVersion > KTSaveGameHeader::kNewestReadable)
        return ReportError(false, kSource, __LINE__, "Unknown savegame version %u (archive version %u)",
                           read.version, archiveVersion);
    file.SetVersion(archiveVersion);
    header = read;
    return true;
}

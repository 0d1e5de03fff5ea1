// A savegame's header and campaign block read from any bytes: the header is refused or the
// block fails with a warning (or a refused signature), never a crash, and a failed block
// leaves nothing pending.
#include <cstdint>

#include "FuzzFile.h"
#include "QFLibNG/QFFile.h"
#include "game/data/KTCampaignArchive.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTSaveGameHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzfile::WriteInput(data, size);
    static KTProfileManager tables;  // empty tables: every profile reference reads as none
    QFFile file;
    if (file.Open(path, QFFile::ModeRead) < 0) return 0;
    KTSaveGameHeader header;
    if (!SerializeSaveGameHeader(file, header)) return 0;
    try {
        KTCampaignArchive block;
        block.Read(file);
    } catch (const fuzzfile::Fatal&) {
    }
    return 0;
}

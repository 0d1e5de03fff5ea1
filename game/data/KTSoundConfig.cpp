/*
 * Moves the sound settings between memory and an archive, with the same calls for reading and
 * writing.
 */
#include "game/data/KTSoundConfig.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"

bool KTSoundConfig::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSoundConfig");
    // The order of these fields is the layout of the record, and the first failure skips the rest.
    if (file.ReadWriteValue(threeD) < 0 || file.ReadWriteValue(lowQuality) < 0 ||
        file.ReadWriteValue(dialogueLevel) < 0 || file.ReadWriteValue(speechLevel) < 0 ||
        file.ReadWriteValue(effectsLevel) < 0 || file.ReadWriteValue(musicLevel) < 0 ||
        file.ReadWriteValue(fifthLevel) < 0)
        return ReportError(false, "KTsoundconfig", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    return true;
}

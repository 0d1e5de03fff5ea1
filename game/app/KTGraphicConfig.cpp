/*
 * Reads or writes the configuration through the same calls, so the order of the fields here is the
 * stored layout; the first failing switch ends it.
 */
#include "game/app/KTGraphicConfig.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"

bool KTGraphicConfig::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTGraphicConfig");
    for (uint8_t* value : {&zeroStrengthEffects, &elementDisplaySwitch, &spareSwitch}) {
        if (file.ReadWriteValue(*value) < 0)
            return ReportError(false, "KTGraphicConfig", __LINE__, "Serialize failed reason is %s",
                               file.ErrorText().c_str());
    }
    return screenSize.Serialize(file);
}

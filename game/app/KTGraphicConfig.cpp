#include "game/app/KTGraphicConfig.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"

bool KTGraphicConfig::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTGraphicConfig");
    for (uint8_t* value : {&switch1, &switch2, &switch3}) {
        if (file.ReadWriteValue(*value) < 0)
            return ReportError(false, "KTGraphicConfig", __LINE__, "Serialize failed reason is %s",
                               file.ErrorText().c_str());
    }
    screenSize.Serialize(file);
    return true;
}

/*
 * Reads a point's coordinates from level data by way of locals, so that x and y change only once
 * both values have arrived.
 */
#include "game/level/KTMapPoint.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"

bool KTMapPoint::Load(QFFile& file)
{
    int16_t px = 0, py = 0;
    if (file.ReadWriteValue(px) < 0 || file.ReadWriteValue(py) < 0) {
        return ReportError(false, "KTMapPoint", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    return true;
}

/*
 * Reads a script location from level data: the coordinates, the sector by its table index and the
 * floor are gathered in locals and stored together at the end, which needs a grid instance to look
 * the sector up.
 */
#include "game/level/KTMapPointRef.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/level/KTFastFindGrid.h"

bool KTMapPointRef::Load(QFFile& file)
{
    // Cleared before anything is read, so a failed load still resets the flag while the position
    // keeps its old values.
    script.flag = 0;
    int16_t px = 0, py = 0;
    uint16_t floor = 0;
    if (file.ReadWriteValue(px) < 0 || file.ReadWriteValue(py) < 0) {
        return ReportError(false, "KTMapPointRef", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) {
        return ReportError(false, "KTMapPointRef", __LINE__, "Serialize failed reason is %s",
                           "no level is loaded");
    }
    KTSector* found = sector;
    if (!grid->SerializeSectorIndex(file, found)) return false;
    if (file.ReadWriteValue(floor) < 0) {
        return ReportError(false, "KTMapPointRef", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    }
    x = static_cast<float>(px);
    y = static_cast<float>(py);
    sector = found;
    layer = floor;
    return true;
}

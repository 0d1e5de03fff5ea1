/*
 * Transfers a box's corners and valid flag in the archive's direction and reports a failed
 * transfer; a read that fails midway may leave new coordinates in place, while valid changes only
 * after full success.
 */
#include "QFLibNG/QFGeoBoundingBox2D.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"

bool QFGeoBoundingBox2D::Serialize(QFFile& archive)
{
    uint8_t flag = valid ? 1 : 0;
    const bool ok = archive.ReadWrite(&min.x, 4) >= 0 && archive.ReadWrite(&min.y, 4) >= 0 &&
                    archive.ReadWrite(&max.x, 4) >= 0 && archive.ReadWrite(&max.y, 4) >= 0 &&
                    archive.ReadWrite(&flag, 1) >= 0;
    if (!ok) {
        return ReportError(false, "QFGeoBoundingBox2D", __LINE__, "Serialize failed reason is %s",
                           archive.ErrorText().c_str());
    }
    if (archive.IsReading()) valid = flag != 0;
    return true;
}

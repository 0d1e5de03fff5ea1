/*
 * Passes a map position through an archive in a fixed order: the coordinates, the layer, then the
 * sector reference, which needs a loaded level.
 */
#include "game/level/KTMapPosition.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/level/KTFastFindGrid.h"

bool KTMapPosition::Serialize(QFFile& archive)
{
    if (!QFGeoPoint2D::Serialize(archive)) return false;
    // The layer goes straight into the member, so when reading, a failure at the sector leaves the
    // new layer in place.
    if (archive.ReadWriteValue(layer) < 0) {
        return ReportError(false, "KTMapPosition", __LINE__, "Serialize failed reason is %s",
                           archive.ErrorText().c_str());
    }
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) {
        // Without a level there is no table to name the sector by.
        return ReportError(false, "KTMapPosition", __LINE__, "Serialize failed reason is %s",
                           "no level is loaded");
    }
    return grid->SerializeSectorRef(archive, sector);
}

/*
 * Makes the thumbnail on its own packed picture, so the const screen picture keeps its size and
 * format.
 */
#include "game/data/KTSaveGameThumbnail.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPicturePacked.h"

bool KTSaveGameThumbnail::Write(QFFile& file, const QFPicture& screen)
{
    QFPicturePacked thumbnail;
    // The chain ends at the first step that fails, and nothing is written then.
    if (!thumbnail.CopyFrom(screen) ||
        (thumbnail.GetFormat() != QFPicture::Format565 && !thumbnail.ConvertTo(QFPicture::Format565)) ||
        !thumbnail.Resize(QFGeoVector2D(kWidth, kHeight), 1))
        return ReportError(false, "KTsavegame", __LINE__, "No picture for the savegame's thumbnail");
    thumbnail.SetCompression(QFPicturePacked::Bzip2);
    return thumbnail.Write(file);
}

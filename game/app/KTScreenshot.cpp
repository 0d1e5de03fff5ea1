/*
 * Turns a picture, captured from the draw manager or handed in, into a numbered file: the name is
 * found by probing the folder, then the picture is saved under it. A failed capture or save comes
 * back as an empty name.
 */
#include "game/app/KTScreenshot.h"

#include <cstdio>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPictureTGA.h"

std::string NextScreenshotName(const std::string& folder)
{
    char name[32];
    for (int number = 0; number < 999; ++number) {
        std::snprintf(name, sizeof name, "screen%03d.tga", number);
        // The folder is joined as it stands, so it must end with its own separator.
        if (!FileExists(folder + name)) return folder + name;
    }
    return folder + name;  // every name is taken: the last one is written again
}

std::string SavePictureAsScreenshot(QFPicture& picture, const std::string& folder)
{
    const std::string name = NextScreenshotName(folder);
    return picture.Save(name) ? name : std::string();
}

std::string SaveScreenshot(bool smooth, const std::string& folder)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return std::string();
    QFPictureTGA picture;
    if (!picture.CaptureSurface(*draw, 0)) return std::string();
    if (smooth) picture.MedianFilter(3, 3);
    return SavePictureAsScreenshot(picture, folder);
}

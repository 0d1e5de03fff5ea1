/*
 * Shows packed pictures, either a single one straight on the visible surface or a file of them one
 * after another. Both ways read a picture, convert it to the screen's 16-bit layout, copy it into
 * a system memory surface and blit that. The conversion has to come before the copy, which moves
 * raw two-byte pixels. The waiting loops handle window messages and rest briefly while the program
 * is active, wait for a message while it is not, and end when quitting is requested.
 */
#include "game/app/KTSlideShow.h"

#include <algorithm>
#include <cstring>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPicturePacked.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFViewport.h"
#include "game/app/KTApplication.h"
#include "game/app/KTToolbox.h"
#include "platform/PlatformClock.h"

namespace {

// Copies the picture's part from (originX, originY) into the surface's top-left corner, as much
// as both hold. The picture is 16-bit in the surface's layout.
bool CopyIntoSurface(QFDrawManager& draw, int32_t surface, const QFPicture& picture, uint32_t originX,
                     uint32_t originY)
{
    QFViewport view;
    if (!draw.LockViewport(surface, view)) return false;
    // The inner minimum keeps the unsigned subtraction from wrapping: an origin of 700 in a
    // picture 640 wide leaves 0 columns to copy. With a view 640 wide, a picture 800 wide and an
    // origin of 80, 720 columns remain and 640 are copied.
    const uint32_t width =
        std::min<uint32_t>(view.width, picture.Width() - std::min<uint32_t>(originX, picture.Width()));
    const uint32_t height =
        std::min<uint32_t>(view.height, picture.Height() - std::min<uint32_t>(originY, picture.Height()));
    const uint16_t* pixels = picture.Pixels16();
    // Copied row by row, since the view finds its own row starts while the picture's rows follow
    // each other without padding. Offsets into the picture count pixels; the length of the copy
    // counts bytes.
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(view.Row(int32_t(y)), pixels + size_t(originY + y) * picture.Width() + originX,
                    size_t(width) * 2);
    draw.Unlock(surface);
    return true;
}

bool ConvertForScreen(QFPicture& picture, uint16_t bitDepth)
{
    const uint32_t format = bitDepth == 16 ? QFPicture::Format565 : QFPicture::Format555;
    if (picture.GetFormat() != format && !picture.ConvertTo(format)) return false;
    // CopyIntoSurface reads rows without checking the buffer's length, so a picture with too
    // little data is refused here. One of 640 x 480 needs 614400 bytes; the product is formed in
    // 64 bits so that it cannot overflow.
    return picture.DataSize() >= uint64_t(picture.Width()) * picture.Height() * 2;
}

void WaitForOneEvent()
{
    QFThreadedInput* input = QFThreadedInput::GetInstance();
    if (!input) return;
    QFMouseRecord mouse;
    uint8_t keys[256] = {};
    // Any event ends the wait, including one that was already queued before the call.
    while (!input->PopEvent(mouse, keys) && !KTApplication::IsQuitRequested()) {
        if (KTApplication::IsActive()) {
            PumpMessages();
            platform::GetClock().Sleep(10);
        } else {
            WaitAndDispatchMessage();
        }
    }
}

// Shows the picture in both buffers: onto the back surface, flip, and again.
void ShowInBothBuffers(QFDrawManager& draw, int32_t surface)
{
    draw.Blit(surface, nullptr, 0, nullptr, 0);
    draw.Flip();
    // After the flip surface 0 stands for the other buffer, so this second blit leaves the same
    // picture in both.
    draw.Blit(surface, nullptr, 0, nullptr, 0);
}

}  // namespace

// Returns the surface with the picture, which is not deleted here and is the caller's to delete,
// or -1 when nothing was shown. With wait set, it returns only after an input event or a quit
// request, or at once without an input object.
int32_t ShowPakPicture(const std::string& path, bool wait)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return -1;
    const uint16_t screenWidth = draw->GetSurfaceWidth(0), screenHeight = draw->GetSurfaceHeight(0);

    QFFile file;
    QFPicturePacked picture;
    if (file.Open(path, QFFile::ModeRead) != 0 || !picture.Read(file)) {
        ReportError(false, "KTSlideShow", __LINE__, "Unable to load picture from pak file");
        return -1;
    }
    file.Close();
    const uint16_t depth = draw->GetBitDepth();
    if (depth != 15 && depth != 16) {
        ReportError(false, "KTSlideShow", __LINE__, "Unsupported bit depth for loading screen !");
        return -1;
    }
    if (!ConvertForScreen(picture, depth)) {
        ReportError(false, "KTSlideShow", __LINE__, "Unable to load picture from pak file");
        return -1;
    }
    // As large as the screen and not as the picture: a larger picture is cut to fit, and a smaller
    // one fills only the top-left part, to which the box below limits the blit.
    const int32_t surface = draw->CreateSurface(screenWidth, screenHeight, QFSURFACE_SYSTEMMEMORY);
    if (surface < 0) return -1;
    // A picture larger than the screen shows its centre. Each axis is cut on its own, so a
    // picture higher but narrower than the screen is never read left of its first column.
    const auto origin = [](uint16_t pictureSize, uint16_t screenSize) {
        // Half the excess, rounded up: 800 on 640 starts at column 80, and 801 at column 81. A
        // picture that fits starts at 0.
        return pictureSize > screenSize ? uint32_t(pictureSize - screenSize + 1) / 2 : 0u;
    };
    const bool larger = picture.Width() > screenWidth || picture.Height() > screenHeight;
    if (larger)
        CopyIntoSurface(*draw, surface, picture, origin(picture.Width(), screenWidth),
                        origin(picture.Height(), screenHeight));
    else
        CopyIntoSurface(*draw, surface, picture, 0, 0);
    // Straight onto the visible surface: no flip. Where a smaller picture does not reach, the
    // screen keeps what it showed.
    const QFGeoBoundingBox2D box(0, 0, std::min(screenWidth, picture.Width()),
                                 std::min(screenHeight, picture.Height()));
    draw->Blit(surface, &box, 0, &box, QFBLIT_DESTPRIMARY);
    if (wait) WaitForOneEvent();
    return surface;
}

void PlaySlideShow(const std::string& name, uint16_t secondsPerPicture)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const std::string path = "Data\\Interface\\" + name;
    QFFile file;
    if (file.Open(path, QFFile::ModeRead) != 0) {
        ReportError(true, "KTSlideShow", __LINE__, "Unable to open the specified slide show file");
        return;
    }
    // Tested only after the file was opened, so a missing slide show is reported even without a
    // draw manager.
    if (!draw) return;
    uint8_t keys[256] = {};
    QFMouseRecord mouse;
    draw->Fill(0, nullptr, 0, 0);
    draw->Flip();
    draw->Fill(0, nullptr, 0, 0);

    platform::Clock& clock = platform::GetClock();
    bool aborted = false;
    // The file holds the pictures back to back with no count in front, so the show goes on until
    // the read position reaches the file's size.
    while (!aborted && uint32_t(file.Tell()) < file.Size()) {
        QFPicturePacked picture;
        if (!picture.Read(file) || !ConvertForScreen(picture, draw->GetBitDepth())) {
            // A damaged record ends the show: nothing after it can be found.
            ReportError(false, "KTSlideShow", __LINE__, "Unable to read picture %s in slide show '%s'",
                        picture.LastError().c_str(), path.c_str());
            break;
        }
        const int32_t surface =
            draw->CreateSurface(picture.Width(), picture.Height(), QFSURFACE_SYSTEMMEMORY);
        if (surface < 0) break;
        CopyIntoSurface(*draw, surface, picture, 0, 0);
        ShowInBothBuffers(*draw, surface);
        const uint32_t start = clock.TickCount();
        bool redraw = false;
        for (bool done = false; !done && !KTApplication::IsQuitRequested();) {
            // Empties the queue, so keys and mouse hold the state of the last event taken.
            if (QFThreadedInput* input = QFThreadedInput::GetInstance())
                while (input->PopEvent(mouse, keys)) {
                }
            // Comes before the key tests, so the keys of a task switch do not also end the
            // picture. The redraw is put off until the program is active again.
            if (HandleTaskSwitchKeys(keys)) {
                redraw = true;
                continue;
            }
            // Entry 1 ends the whole show through aborted; any other key from 2 to 254, or the
            // mouse button, ends only this picture.
            if (keys[1]) {
                done = aborted = true;
                break;
            }
            for (int key = 2; key <= 254 && !done; ++key) done = keys[key] != 0;
            if (mouse.button0) done = true;
            if (done) break;
            if (KTApplication::IsActive()) {
                if (redraw) {
                    ShowInBothBuffers(*draw, surface);
                    redraw = false;
                }
                PumpMessages();
                // The time must be exceeded, not just reached: with 5 seconds, 5000 ms goes on and
                // 5001 ms ends the picture.
                done = double(secondsPerPicture) < double(clock.TickCount() - start) / 1000.0;
                if (!done) clock.Sleep(10);
            } else {
                WaitAndDispatchMessage();
            }
        }
        // Every way out of the inner loop leads here, an abort included, so each picture's surface
        // is deleted before the next is read.
        draw->DeleteSurface(surface);
    }
    file.Close();
    while (!KTApplication::IsActive() && !KTApplication::IsQuitRequested()) WaitAndDispatchMessage();
}

/*
 * Shows a loading picture that dissolves into a second one as progress nears total. Show reads
 * three pictures in file order: the start, the end and a brightness picture that becomes a byte
 * per screen pixel. Each Draw turns progress into a threshold and picks every pixel from one of
 * the two surfaces by comparing its byte with it. Show overwrites the surface handles without
 * freeing them, so Close has to come before another Show.
 */
#include "game/menus/KTLoadingScreen.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFPicturePacked.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFTextLayout.h"
#include "QFLibNG/QFViewport.h"
#include "game/app/KTApplication.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTToolbox.h"
#include "game/sprites/KTFontManager.h"

namespace {

// Where a picture larger than the screen along one side starts on that side: centred, an odd
// excess cut on the left or top. A side no larger than the screen starts at 0.
uint32_t CutOrigin(uint32_t pictureSize, uint32_t screenSize)
{
    // A picture 803 wide on a screen of 800 starts at (3 + 1) / 2 = 2, losing two columns on the
    // left and one on the right.
    return pictureSize > screenSize ? (pictureSize - screenSize + 1) / 2 : 0;
}

std::u16string Widen(const char* text)
{
    // Goes through unsigned char so that bytes above 127 do not turn into large sign-extended
    // values.
    std::u16string wide;
    for (const char* p = text; *p; ++p) wide += static_cast<char16_t>(static_cast<unsigned char>(*p));
    return wide;
}

}  // namespace

KTLoadingScreen::KTLoadingScreen(FontSource fonts) : m_fonts(std::move(fonts)) {}

KTLoadingScreen::~KTLoadingScreen() = default;

bool KTLoadingScreen::Show(int32_t, float limit)
{
    total = limit;
    progress = 0.0f;
    m_draw = QFDrawManager::GetInstance();
    // Without a draw manager nothing is loaded, and Draw and Close skip their drawing work.
    if (!m_draw) return true;
    m_width = m_draw->GetSurfaceWidth(0);
    m_height = m_draw->GetSurfaceHeight(0);
    // Black while the pictures load.
    m_draw->Fill(0, nullptr, 0, 0);
    m_draw->Flip();

    m_glyphs = std::make_unique<QFPictureSurfaceCache>(0);
    m_font = m_fonts ? m_fonts(kFontName) : KTFontManager::Instance().GetFont(kFontName);
    if (m_font) m_font->Attach(m_glyphs.get(), 0);

    // A missing file reads as three failed records, each reported.
    QFFile file;
    file.Open(kPictureFile, QFFile::ModeRead);
    // The three loads share one file position, so their order must match the file's.
    m_first = LoadPicture(file);
    m_second = LoadPicture(file);
    BuildBrightnessMap(file);
    file.Close();
    return true;
}

// Returns a screen-sized system memory surface that the caller must delete, or -1 on failure.
int32_t KTLoadingScreen::LoadPicture(QFFile& file)
{
    QFPicturePacked picture;
    if (!file.IsOpen() || !picture.Read(file)) {
        ReportError(false, "KTloadingscreen", __LINE__, "Unable to load picture from pak file");
        return -1;
    }
    const uint16_t depth = m_draw->GetBitDepth();
    if (depth != 15 && depth != 16) {
        ReportError(false, "KTloadingscreen", __LINE__, "Unsupported bit depth for loading screen !");
        return -1;
    }
    // The rows are copied raw below, so the pixels must already have the surface's 16-bit layout.
    const uint32_t format = depth == 15 ? QFPicture::Format555 : QFPicture::Format565;
    if (picture.GetFormat() != format && !picture.ConvertTo(format)) {
        ReportError(false, "KTloadingscreen", __LINE__, "Unable to load picture from pak file");
        return -1;
    }
    // Guards the copy, which reads two bytes for each pixel the header announces.
    if (picture.DataSize() < uint64_t(picture.Width()) * picture.Height() * 2) {
        ReportError(false, "KTloadingscreen", __LINE__, "Unable to load picture from pak file");
        return -1;
    }
    const int32_t surface =
        m_draw->CreateSurface(uint16_t(m_width), uint16_t(m_height), QFSURFACE_SYSTEMMEMORY);
    if (surface < 0) return -1;
    // What a smaller picture does not cover stays black.
    m_draw->Fill(surface, nullptr, 0, 0);
    // Each side is cut on its own: a picture larger along one side only keeps its other side
    // whole from its first row or column.
    const uint32_t x0 = CutOrigin(picture.Width(), m_width), y0 = CutOrigin(picture.Height(), m_height);
    QFViewport view;
    // If the lock fails the surface is still returned, all black.
    if (m_draw->LockViewport(surface, view)) {
        // The smaller of the two limits keeps the copy inside both: 1024 on 800 starts at 112 and
        // copies 800 of the 912 columns left, while 640 on 800 copies 640.
        const uint32_t width = std::min<uint32_t>(uint32_t(view.width), picture.Width() - x0);
        const uint32_t height = std::min<uint32_t>(uint32_t(view.height), picture.Height() - y0);
        const uint16_t* pixels = picture.Pixels16();
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(view.Row(int32_t(y)), pixels + size_t(y0 + y) * picture.Width() + x0,
                        size_t(width) * 2);
        m_draw->Unlock(surface);
    }
    return surface;
}

void KTLoadingScreen::BuildBrightnessMap(QFFile& file)
{
    // The surface is needed only while the map is built, so each way out below deletes it.
    const int32_t surface = LoadPicture(file);
    // Without the brightness picture every place is darkest: the first picture stays.
    m_map.assign(size_t(m_width) * m_height, 0);
    if (surface < 0) return;
    QFViewport view;
    if (!m_draw->LockViewport(surface, view)) {
        m_draw->DeleteSurface(surface);
        return;
    }
    const uint16_t depth = m_draw->GetBitDepth();
    if (depth != 15 && depth != 16) {
        m_draw->Unlock(surface);
        m_draw->DeleteSurface(surface);
        ReportError(true, "KTloadingscreen", __LINE__, "Invalid surface depth !");
        return;
    }
    // Start values outside what a pixel can reach, so the first pixel replaces the smallest.
    int32_t smallest = 256, largest = 0;
    for (uint32_t y = 0; y < m_height && y < uint32_t(view.height); ++y) {
        const uint16_t* row = view.Row(int32_t(y));
        for (uint32_t x = 0; x < m_width && x < uint32_t(view.width); ++x) {
            const uint32_t p = row[x];
            uint32_t r, g, b;
            // Each channel is moved to the top of a byte with its low bits zero, so white in 565
            // is 248, 252, 248 and its brightness (9672 + 12600 + 2728) / 100 = 250.
            if (depth == 16) {
                r = (p & 0xF800) >> 8;
                g = (p & 0x07E0) >> 3;
                b = (p & 0x001F) << 3;
            } else {
                r = (p & 0x7C00) >> 7;
                g = (p & 0x03E0) >> 2;
                b = (p & 0x001F) << 3;
            }
            const int32_t brightness = int32_t((39 * r + 50 * g + 11 * b) / 100);
            m_map[size_t(y) * m_width + x] = uint8_t(brightness);
            smallest = std::min(smallest, brightness);
            largest = std::max(largest, brightness);
        }
    }
    m_draw->Unlock(surface);
    m_draw->DeleteSurface(surface);
    // A picture of one brightness has no range to stretch and would divide by zero; the zero map
    // keeps the first picture.
    if (largest <= smallest) {
        std::fill(m_map.begin(), m_map.end(), uint8_t(0));
        return;
    }
    const float factor = 255.0f / float(largest - smallest);
    // Stretches the range to 0 to 255 so the dissolve uses every threshold. With 50 to 250 found,
    // the factor is 1.275 and 150 becomes 127.
    for (uint8_t& byte : m_map) byte = uint8_t(float(int32_t(byte) - smallest) * factor);
}

int32_t KTLoadingScreen::Threshold() const
{
    // A total of 0 counts as done; the float is kept in range before it becomes an integer.
    const float remaining = total != 0.0f ? 1.0f - progress / total : 0.0f;
    // Squared, so the threshold falls fast at first and slowly near the end: 256 at the start,
    // above any map byte, 64 at half and 0 when done.
    const float threshold = remaining * remaining * 256.0f;
    // The limit is the largest float below 2 to the power 31. A NaN fails the comparison and gives
    // INT32_MAX, which keeps the first picture.
    return threshold < 2147483520.0f ? int32_t(threshold) : INT32_MAX;
}

bool KTLoadingScreen::Draw()
{
    // While the program is in the background this blocks on messages until it is active again or
    // asked to quit, then returns without drawing.
    if (!KTApplication::IsActive()) {
        while (!KTApplication::IsActive() && !KTApplication::IsQuitRequested()) WaitAndDispatchMessage();
        return true;
    }
    if (!m_draw) return true;
    m_draw->Fill(0, nullptr, 0, 0);
    // Composed before the version line, which would otherwise be painted over.
    Compose();
    DrawVersionLine();
    m_draw->Flip();
    PumpMessages();
    return true;
}

void KTLoadingScreen::Compose()
{
    // With a picture missing the screen stays black, and Draw still adds the version line.
    if (m_first < 0 || m_second < 0 || m_map.size() < size_t(m_width) * m_height) return;
    QFViewport screen, first, second;
    if (!m_draw->LockViewport(0, screen)) return;
    // Each failed lock releases those taken before it, so no surface stays locked.
    if (!m_draw->LockViewport(m_first, first)) {
        m_draw->Unlock(0);
        return;
    }
    if (!m_draw->LockViewport(m_second, second)) {
        m_draw->Unlock(m_first);
        m_draw->Unlock(0);
        return;
    }
    const int32_t threshold = Threshold();
    const uint32_t width =
        std::min({m_width, uint32_t(screen.width), uint32_t(first.width), uint32_t(second.width)});
    const uint32_t height =
        std::min({m_height, uint32_t(screen.height), uint32_t(first.height), uint32_t(second.height)});
    for (uint32_t y = 0; y < height; ++y) {
        uint16_t* out = screen.Row(int32_t(y));
        const uint16_t* a = first.Row(int32_t(y));
        const uint16_t* b = second.Row(int32_t(y));
        const uint8_t* map = m_map.data() + size_t(y) * m_width;
        // Bright places change first. At threshold 64 a byte of 65 shows the second picture and 64
        // the first; a byte of 0 keeps the first even at the end.
        for (uint32_t x = 0; x < width; ++x) out[x] = int32_t(map[x]) > threshold ? b[x] : a[x];
    }
    m_draw->Unlock(m_first);
    m_draw->Unlock(m_second);
    m_draw->Unlock(0);
}

void KTLoadingScreen::DrawVersionLine()
{
    if (!m_font || !m_font->Target()) return;
    char line[96];
    // The minor version is padded to two digits, so 1 and 5 print as v1.05. A long suffix is cut
    // to fit the buffer.
    std::snprintf(line, sizeof line, "v%d.%02d %s", int(g_launchSettings.majorVersion),
                  int(g_launchSettings.minorVersion), g_launchSettings.versionSuffix.c_str());
    QFTextLayout layout;
    layout.Wrap(*m_font, Widen(line), QFGeoBoundingBox2D(0.0f, 0.0f, float(m_width), 100.0f),
                QFTextLayout::Right, 0);
}

bool KTLoadingScreen::Close()
{
    if (m_draw) {
        if (m_first >= 0) m_draw->DeleteSurface(m_first);
        if (m_second >= 0) m_draw->DeleteSurface(m_second);
    }
    // Cleared handles make a second Close harmless and stop Compose from using deleted surfaces.
    m_first = m_second = -1;
    m_map.clear();
    m_map.shrink_to_fit();
    // The font was given a raw pointer to the glyph cache, so it is detached before the cache is
    // destroyed.
    if (m_font) m_font->Detach();
    m_font.reset();
    m_glyphs.reset();
    return true;
}

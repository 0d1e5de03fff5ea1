#pragma once
// The screen: the game's window, the 16-bit display mode and every surface of the program by
// integer id. Id 0 is the primary surface, id 1 its back buffer, created surfaces get 2 and up,
// never reused; in most operations id 0 stands for the back buffer.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFPolygonFill.h"
#include "QFLibNG/QFViewport.h"
#include "platform/PlatformDisplay.h"
#include "platform/PlatformGdi.h"
#include "platform/PlatformLock.h"
#include "platform/PlatformWindow.h"

// The channel masks of the 16-bit span routines, one 16-bit lane per channel; Init sets the one
// of the detected format.
extern uint64_t g_QFPixelMask555;
extern uint64_t g_QFPixelMask565;

class QFDrawManager;
class QFGeoPolygon2D;
// The draw manager of the process, set by its constructor and cleared by its destructor.
extern QFDrawManager* g_pQFDrawManager;

// Placement bits of CreateSurface.
enum : uint32_t {
    QFSURFACE_SYSTEMMEMORY = 0x01,
    QFSURFACE_VIDEOMEMORY = 0x02,
    QFSURFACE_AGPMEMORY = 0x08,
};

// Flag bits of Fill, Blit and DrawFrame.
enum : uint32_t {
    QFBLIT_COLORKEY = 0x01,       // pixels of the source's colour key are not copied
    QFBLIT_DESTPRIMARY = 0x08,    // destination id 0 is the primary surface
    QFBLIT_SOURCEPRIMARY = 0x10,  // source id 0 is the primary surface
};

class QFDrawManager {
public:
    // Opens the window (full screen unless the environment asks for a window) and publishes
    // the instance.
    explicit QFDrawManager(uint8_t fullScreen = 1);
    ~QFDrawManager();
    QFDrawManager(const QFDrawManager&) = delete;
    QFDrawManager& operator=(const QFDrawManager&) = delete;

    static QFDrawManager* GetInstance() { return g_pQFDrawManager; }

    // The display mode, the flip chain as ids 0 and 1, and the pixel format. Always true.
    bool Init(uint16_t width, uint16_t height, uint32_t flags);
    // False when the size is already the current one.
    bool SetResolution(uint16_t width, uint16_t height, uint16_t bitsPerPixel);
    // Makes the surfaces usable again after the application lost the screen.
    bool Restore();
    bool SetWindowTitle(const std::string& title);

    // Surfaces (ids as above).
    int32_t CreateSurface(uint16_t width, uint16_t height, uint32_t placement);
    bool CreateSurfaceWithId(int32_t id, uint16_t width, uint16_t height, uint32_t placement);
    bool DeleteSurface(int32_t id);
    uint16_t GetSurfaceWidth(int32_t id);
    uint16_t GetSurfaceHeight(int32_t id);
    QFGeoVector2D GetSurfaceSize(int32_t id);
    platform::DisplaySurface* GetSurface(int32_t id);
    bool SetColorKey(int32_t id, uint16_t colour);
    uint16_t GetColorKey(int32_t id);
    // The surface stays locked for this thread from GetDC to ReleaseDC.
    bool GetDC(int32_t id, platform::GdiContext*& dc);
    bool ReleaseDC(int32_t id, platform::GdiContext* dc);
    // The surface stays locked for this thread from LockViewport to Unlock.
    bool LockViewport(int32_t id, QFViewport& viewport);
    bool Unlock(int32_t id);
    bool UnlockViewport(QFViewport& viewport);

    // Drawing. A null box is the whole surface; a box's max corner is exclusive.
    bool Fill(int32_t id, const QFGeoBoundingBox2D* box, uint16_t colour, uint32_t flags);
    bool Blit(int32_t sourceId, const QFGeoBoundingBox2D* sourceBox, int32_t destinationId,
              const QFGeoBoundingBox2D* destinationBox, uint32_t flags);
    bool ClipToScreen(QFGeoBoundingBox2D& destination, QFGeoBoundingBox2D& source);
    bool DrawLine(int32_t id, const QFGeoPoint2D& start, const QFGeoPoint2D& end, uint16_t colour);
    bool DrawFrame(int32_t id, const QFGeoBoundingBox2D& box, uint16_t colour, uint32_t flags);

    // Software effects through locked viewports (QFSoftBlit, QFWideLine, QFPolygonFill).
    // The alpha blit weights by a channel of the alpha surface (flags of QFSoftBlit.h).
    bool AlphaBlit(int32_t sourceId, const QFGeoBoundingBox2D* sourceBox, int32_t destinationId,
                   const QFGeoBoundingBox2D* destinationBox, int32_t alphaId, uint32_t flags);
    bool BlitTranslucent(int32_t sourceId, const QFGeoBoundingBox2D* sourceBox, int32_t destinationId,
                         const QFGeoBoundingBox2D* destinationBox, uint16_t percent, uint32_t flags);
    bool BlitSoftware(int32_t sourceId, const QFGeoBoundingBox2D* sourceBox, int32_t destinationId,
                      const QFGeoBoundingBox2D* destinationBox, uint16_t marker, uint16_t percent,
                      uint32_t flags);
    bool BlitShadowed(int32_t sourceId, const QFGeoBoundingBox2D* sourceBox, int32_t destinationId,
                      const QFGeoBoundingBox2D* destinationBox, uint16_t marker, uint16_t percent,
                      uint16_t tint, uint32_t flags);
    // False for equal points or a surface that cannot be locked.
    bool DrawWideLine(int32_t id, const QFGeoPoint2D& start, const QFGeoPoint2D& end, float thickness,
                      uint16_t colour);
    // Scale 1 half size, 2 same size, any other double size; colour 0x00RRGGBB, opacity 0-256.
    bool DrawPolygon(int32_t sourceId, int32_t destinationId, QFGeoPolygon2D& polygon, uint32_t scale,
                     int32_t originX, int32_t originY, uint32_t colour, uint32_t opacity);
    bool PreparePolygonEdges(QFGeoPolygon2D& polygon, const QFGeoVector2D& offset);
    const QFPolygonFill& GetPolygonFill() const { return m_polygonFill; }
    uint16_t PackRGB(uint8_t red, uint8_t green, uint8_t blue) const;
    bool IsVisible(const QFGeoBoundingBox2D& box) const;

    // Shows the back buffer (with the console laid over it while shown). Always true.
    bool Flip();
    bool OpenConsole(const QFGeoBoundingBox2D& area);
    bool ShowConsole(bool shown);

    // 8-bit text on the back surface, top-left at (x, y), transparent background; formatted into
    // 128 bytes. The fixed console font in white; the variable font in a 0x00BBGGRR colour; the
    // variable font in white over a black copy one pixel down and right.
    bool DrawTextFormatted(uint16_t x, uint16_t y, const char* format, ...)
        __attribute__((format(printf, 4, 5)));
    bool DrawTextFormattedAt(uint32_t colour, uint16_t x, uint16_t y, const char* format, ...)
        __attribute__((format(printf, 5, 6)));
    bool DrawTextLine(uint16_t x, uint16_t y, const char* format, ...) __attribute__((format(printf, 4, 5)));
    // The console overlay: an output line that scrolls the area up by one line height, a
    // marked-up one that scrolls by its tallest run, and the input line with its caret. False
    // while the console is not open or has no surface.
    bool ConsolePrint(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool ConsolePrintMarkup(const char* format, ...) __attribute__((format(printf, 2, 3)));
    bool DrawConsoleInput(uint16_t caret, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void ClearConsole();

    // State the other parts of the engine read.
    platform::DisplayWindow* GetWindow() { return m_window.get(); }
    platform::Display* GetDisplay() { return m_display.get(); }
    uint16_t GetBitDepth() const { return m_bitDepth; }
    uint16_t GetWidth() const { return m_width; }
    uint16_t GetHeight() const { return m_height; }
    uint32_t GetPixelFormatCode() const { return m_pixelFormatCode; }
    uint32_t GetDisplayFlags() const { return m_displayFlags; }
    bool IsInitialised() const { return m_initialised != 0; }
    const std::vector<std::string>& GetDriverList() const { return m_driverList; }
    int32_t GetConsoleSurfaceId() const { return m_consoleSurfaceId; }
    bool IsConsoleOpen() const { return m_consoleOpen != 0; }
    bool IsConsoleShown() const { return m_consoleShown != 0; }
    const QFGeoBoundingBox2D& GetConsoleArea() const { return m_consoleArea; }
    const platform::GdiFont* GetConsoleFixedFont() const { return m_consoleFonts[0]; }
    const platform::GdiFont* GetConsoleVariableFont() const { return m_consoleFonts[1]; }
    uint16_t GetConsoleLineHeight() const { return m_consoleLineHeight; }

    // The process-wide choice of pixel format for the next Init; tests set it, the game takes
    // the platform setting.
    static void SetPixelFormatSetting(platform::PixelFormat16 format);
    static void ClearPixelFormatSetting();

private:
    // The surface's own lock: re-entrant, and it knows whether the calling thread holds it, so
    // an unlock from a thread that never locked gives nothing back.
    struct SurfaceLock {
        platform::RecursiveLock mutex;
        uint32_t depth = 0;  // touched only by the holder
        void Take();
        bool GiveBack();
    };
    struct SurfaceRecord {
        platform::DisplaySurfacePtr surface;
        uint16_t width = 0;
        uint16_t height = 0;
        uint32_t colorKeyLow = 0;
        uint32_t colorKeyHigh = 0;
        uint8_t locked = 0;
        SurfaceLock lock;
        std::unique_ptr<platform::GdiContext> dc;
    };
    using RecordPtr = std::shared_ptr<SurfaceRecord>;

    // A device context straight from the surface (reported with the text calls' warning when
    // refused); the surface's lock is held until ReleaseTextDC.
    platform::GdiContext* TextDC(const RecordPtr& record);
    void ReleaseTextDC(const RecordPtr& record);
    bool DrawBackText(const platform::GdiFont* font, uint32_t colour, int32_t x, int32_t y, const char* text,
                      bool shadow);
    // The console calls once their text is formatted.
    bool ConsoleLine(const std::string& text);
    bool ConsoleMarkupLine(const std::string& text);
    bool ConsoleInputLine(uint16_t caret, const std::string& text);
    // The console surface, reported when it is missing.
    RecordPtr ConsoleTextSurface();
    // Scrolls the console area up by a band of the given height and clears the band left below.
    void ScrollConsole(int32_t band);

    RecordPtr Find(int32_t id);
    // Id 0 read as 1, with the size queries' warning for a missing id.
    RecordPtr FindSized(int32_t id);
    void EnterChain(int32_t id, const platform::DisplaySurfacePtr& surface);
    uint16_t DefaultColorKey() const;

    platform::RecursiveLock m_lock;
    std::vector<std::string> m_driverList;
    int32_t m_nextId = 0;
    std::map<int32_t, RecordPtr> m_surfaces;
    uint32_t m_pixelFormatCode = 0;
    uint32_t m_displayFlags = 0;
    int32_t m_consoleSurfaceId = -1;
    uint8_t m_fullScreen = 1;
    std::unique_ptr<platform::DisplayWindow> m_window;
    std::unique_ptr<platform::Display> m_display;
    const platform::GdiFont* m_consoleFonts[2] = {nullptr, nullptr};
    uint16_t m_bitDepth = 0xFFFF;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    uint8_t m_consoleShown = 0;
    uint8_t m_consoleOpen = 0;
    uint8_t m_initialised = 0;
    QFGeoBoundingBox2D m_consoleArea;
    uint16_t m_consoleLineHeight = 12;
    QFPolygonFill m_polygonFill;  // the edge table and active list of the last polygon
};

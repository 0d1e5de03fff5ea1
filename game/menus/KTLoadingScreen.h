#pragma once
// The full-screen picture shown while a mission loads: as the progress advances, the second
// picture of "Data\Interface\Loading.pak" replaces the first, the brightest places of the third
// (a brightness map) first, under the version line in the top right corner.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QFDrawManager;
class QFFile;
class QFFont;
class QFPictureSurfaceCache;

class KTLoadingScreen {
public:
    static constexpr const char* kPictureFile = "Data\\Interface\\Loading.pak";
    static constexpr const char* kFontName = "Version";
    // Where the fonts come from; empty: the font manager.
    using FontSource = std::function<std::unique_ptr<QFFont>(const std::string& name)>;

    explicit KTLoadingScreen(FontSource fonts = {});
    // Releases nothing: Close does.
    virtual ~KTLoadingScreen();
    KTLoadingScreen(const KTLoadingScreen&) = delete;
    KTLoadingScreen& operator=(const KTLoadingScreen&) = delete;

    // The screen goes black, then the pictures are read; true whatever the reading met.
    bool Show(int32_t ignored, float limit);
    // The screen for the current progress, flipped; while the application is inactive, waits
    // for the messages that bring it back and draws nothing.
    bool Draw();
    // The pictures, the map, the font and its cache go.
    bool Close();

    // The brightness threshold the progress gives: (1 - progress / total)² × 256, truncated.
    int32_t Threshold() const;
    const std::vector<uint8_t>& BrightnessMap() const { return m_map; }
    int32_t FirstSurface() const { return m_first; }
    int32_t SecondSurface() const { return m_second; }

    float total = 0.0f;
    float progress = 0.0f;

private:
    // The next picture record of the file as a surface of the screen's size; -1 on failure.
    int32_t LoadPicture(QFFile& file);
    void BuildBrightnessMap(QFFile& file);
    void Compose();
    void DrawVersionLine();

    FontSource m_fonts;
    std::unique_ptr<QFFont> m_font;
    std::unique_ptr<QFPictureSurfaceCache> m_glyphs;
    QFDrawManager* m_draw = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    int32_t m_first = -1;
    int32_t m_second = -1;
    // One byte per screen pixel, row by row; empty until Show and after Close.
    std::vector<uint8_t> m_map;
};

#pragma once
// The old-film look of the slowed world: a film strip scrolling down both sides of the play
// ground and flickering vertical scratches, some darkening the picture and some brightening it.
// It fades in over ten frames while the mode is on and out again once it is off; only the fade
// level goes into a savegame, the scratches are made anew.

#include <array>
#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTInterfaceServices.h"

struct QFViewport;

// One vertical scratch, three pixels wide: which of its pixels change, row by row.
struct KTMovieScratch {
    static constexpr int kRows = 768;
    static constexpr int kColumns = 3;
    // Row r, column c at r * 3 + c; 1 changes the pixel.
    std::array<uint8_t, kRows * kColumns> mask{};
    // Left column and top row.
    QFGeoPoint2D position;
    // Pixels per frame, kept inside the speed limit; the drift changes it each frame.
    float speed = 0.0f;
    float drift = 0.0f;
    // The world tick from which the scratch may turn round.
    uint32_t nextTurn = 0;
};

class KTMovieEffect final : public KTWorldMovieEffect {
public:
    static constexpr uint32_t kFilmPicture = 348;
    static constexpr const char* ClassName = "KTMovieEffect";
    static constexpr float kSpeedLimit = 1.4f;

    enum class Blend { Darken, Brighten };

    KTMovieEffect();
    ~KTMovieEffect() override;
    KTMovieEffect(const KTMovieEffect&) = delete;
    KTMovieEffect& operator=(const KTMovieEffect&) = delete;

    // One frame over the play ground's box on the screen, by the current world's mode and tick
    // count (off and 0 without a world).
    void Draw(const QFGeoBoundingBox2D& box) override;
    void Draw(const QFGeoBoundingBox2D& box, bool slowed, uint32_t ticks);
    // The world's tick count the steps below go by.
    void SetTickCount(uint32_t ticks) { m_ticks = ticks; }
    bool Serialize(QFFile& file) override;

    // The frame's steps, by the world's tick count of the last frame.
    void Update(std::vector<KTMovieScratch>& scratches, size_t count, const QFGeoBoundingBox2D& area);
    void DrawItems(const std::vector<KTMovieScratch>& scratches, QFViewport& viewport, Blend blend,
                   const QFGeoBoundingBox2D& box, uint32_t factor) const;
    void Scroll();
    // The film strip down the box from column x of the back surface.
    void DrawStrip(int32_t x, const QFGeoBoundingBox2D& box) const;

    // One pixel in the format of the depth (16: 5-6-5, any other 5-5-5) with factor 0 to 255.
    static uint16_t Darken(uint16_t pixel, uint32_t factor, uint16_t bitDepth);
    static uint16_t Brighten(uint16_t pixel, uint32_t factor, uint16_t bitDepth);

    uint8_t Fade() const { return m_fade; }
    int32_t ScrollOffset() const { return m_scrollOffset; }
    int32_t FilmPicture() const { return m_filmPicture; }
    const QFGeoBoundingBox2D& PictureBox() const { return m_pictureBox; }
    std::vector<KTMovieScratch>& DarkScratches() { return m_dark; }
    std::vector<KTMovieScratch>& LightScratches() { return m_light; }

private:
    void Initialise(KTMovieScratch& scratch, const QFGeoBoundingBox2D& area) const;

    std::vector<KTMovieScratch> m_dark;
    std::vector<KTMovieScratch> m_light;
    uint8_t m_fade = 0;
    int32_t m_filmPicture = -1;
    int32_t m_scrollOffset = 0;
    QFGeoBoundingBox2D m_pictureBox;
    // The world's tick count as the last frame read it.
    uint32_t m_ticks = 0;
};

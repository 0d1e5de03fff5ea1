/*
 * Draws flickering scratches and two film strips over a box of the back surface, frame by frame.
 * Draw stores the tick count, moves the fade level, then updates both scratch lists and blends
 * them into the locked viewport; the strips follow once the lock is released. Update, Initialise
 * and DrawItems read the stored tick count, so it must be set before they are used on their own.
 * Update refills each list to a count taken from the box's width, so a scratch may be dropped at
 * any point and is replaced later.
 */
#include "game/ui/KTMovieEffect.h"

#include <algorithm>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFViewport.h"
#include "game/app/KTArchive.h"
#include "game/world/KTEngine.h"

namespace {

constexpr uint8_t kFadeStep = 25;
constexpr int32_t kFlickerRange = 150;
constexpr int32_t kDarkWidthPerScratch = 200;
constexpr int32_t kLightWidthPerScratch = 170;
constexpr int32_t kStripScroll = 3;
constexpr uint32_t kTurnEvery = 50;
constexpr uint32_t kRemovalEvery = 10;
constexpr uint32_t kMaskRowsPerTick = 12;
constexpr uint32_t kMaskCycleTicks = 64;

int32_t Truncated(float value) { return static_cast<int32_t>(value); }

// Fills the column's mask rows from j up to j + length, never past the last row.
int FillRun(KTMovieScratch& scratch, int column, int j, int length, uint8_t value)
{
    const int end = std::min(j + length, KTMovieScratch::kRows);
    for (int row = j; row < end; ++row) scratch.mask[size_t(row * KTMovieScratch::kColumns + column)] = value;
    // The next row to fill; kRows once the column is full, which ends the caller's loop.
    return std::max(j, end);
}

}  // namespace

KTMovieEffect::KTMovieEffect()
{
    QFResourceManager* resources = QFResourceManager::GetInstance();
    QFDrawManager* draw = QFDrawManager::GetInstance();
    int32_t surface = -1;
    // Surface 0 would be the back buffer itself: a missing picture is no picture.
    if (resources && draw && resources->GetStateSurfaceUnchecked(kFilmPicture, 0, surface) && surface > 0) {
        m_filmPicture = surface;
        const QFGeoVector2D size = draw->GetSurfaceSize(surface);
        m_pictureBox = QFGeoBoundingBox2D(0.0f, 0.0f, size.x, size.y);
    } else {
        // An empty box leaves the scratches the full width and makes Scroll and DrawStrip return
        // at once.
        m_pictureBox = QFGeoBoundingBox2D(0.0f, 0.0f, 0.0f, 0.0f);
    }
}

KTMovieEffect::~KTMovieEffect()
{
    if (QFResourceManager* resources = QFResourceManager::GetInstance()) resources->Release(kFilmPicture);
    m_filmPicture = -1;
}

void KTMovieEffect::Draw(const QFGeoBoundingBox2D& box)
{
    const KTEngine* world = KTEngine::Current();
    Draw(box, world && world->SlowedWorld(), world ? world->TickCount() : 0);
}

void KTMovieEffect::Draw(const QFGeoBoundingBox2D& box, bool slowed, uint32_t ticks)
{
    m_ticks = ticks;
    if (slowed) {
        // The limit is tested before adding so that the byte cannot wrap: 0, 25 and so on to 250,
        // then 255. On the way down 255 runs to 5 and then to 0, where the scratches are dropped.
        m_fade = m_fade >= 255 - kFadeStep ? 255 : static_cast<uint8_t>(m_fade + kFadeStep);
    } else if (m_fade <= kFadeStep) {
        m_fade = 0;
        m_dark.clear();
        m_light.clear();
        return;
    } else {
        m_fade = static_cast<uint8_t>(m_fade - kFadeStep);
    }

    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    QFViewport viewport;
    if (!draw->LockViewport(0, viewport)) return;
    const int32_t r = QFRandom() % kFlickerRange;
    // At full fade the level jumps between 106 and 255 from frame to frame; a weak fade often
    // gives 0, and the test keeps the unsigned value from wrapping.
    const uint32_t flicker = m_fade > r ? static_cast<uint32_t>(m_fade - r) : 0u;
    const float pictureWidth = m_pictureBox.max.x;
    // Scratches keep clear of the strips, one picture width on either side.
    const QFGeoBoundingBox2D area(box.min.x + pictureWidth, box.min.y, box.max.x - pictureWidth, box.max.y);
    const int32_t width = Truncated(box.max.x - box.min.x);
    // A box 800 wide gets four of each kind: 800 / 200 and 800 / 170, rounded down.
    Update(m_dark, static_cast<size_t>(std::max(0, width / kDarkWidthPerScratch)), area);
    Update(m_light, static_cast<size_t>(std::max(0, width / kLightWidthPerScratch)), area);
    // Flicker 255 gives factor 128, about half as bright; flicker 0 gives 255, hardly a change.
    DrawItems(m_dark, viewport, Blend::Darken, box, 255 - flicker / 2);
    // Brighten counts in sixteenths: flicker 255 gives 26, flicker 0 gives 26 - 9 = 17, just above
    // the neutral 16.
    DrawItems(m_light, viewport, Blend::Brighten, box, 26 - (((255 - flicker) * 10) >> 8));
    draw->UnlockViewport(viewport);

    // While the effect fades out the scratches go on, but the strips are gone from the first
    // frame.
    if (!slowed) return;
    Scroll();
    DrawStrip(Truncated(box.min.x), box);
    DrawStrip(Truncated(box.max.x - pictureWidth), box);
}

void KTMovieEffect::Update(std::vector<KTMovieScratch>& scratches, size_t count,
                           const QFGeoBoundingBox2D& area)
{
    for (size_t i = 0; i < scratches.size();) {
        KTMovieScratch& scratch = scratches[i];
        const float next = scratch.speed + scratch.drift;
        // At the limit the speed is kept for this frame and the drift turns round, so the speed
        // swings back from the next frame on.
        if (next > -kSpeedLimit && next < kSpeedLimit)
            scratch.speed = next;
        else
            scratch.drift = -scratch.drift;
        scratch.position.x += scratch.speed;
        // The 3 is the scratch's width: its right edge has to stay inside the area too.
        if (scratch.position.x + 3.0f > area.max.x || scratch.position.x < area.min.x) {
            scratches.erase(scratches.begin() + static_cast<std::ptrdiff_t>(i));
            // The next scratch has moved into place i, so i must not advance.
            continue;
        }
        if (scratch.nextTurn <= m_ticks) {
            // Counted from the due tick and not from now: after a long gap it catches up one
            // interval per call.
            scratch.nextTurn += kTurnEvery;
            if (QFRandom() % 3 == 0) scratch.speed = -scratch.speed;
        }
        ++i;
    }

    // Positions are taken modulo the area's width: an area no wider than nothing holds none.
    if (Truncated(area.max.x - area.min.x) <= 0) count = 0;
    const size_t kept = scratches.size();
    if (kept != count) scratches.resize(count);
    for (size_t i = kept; i < scratches.size(); ++i) Initialise(scratches[i], area);

    // A tick divisible by ten drops one scratch at random; the next Update makes a fresh one for
    // it, which keeps the pattern changing.
    if (m_ticks % kRemovalEvery == 0 && !scratches.empty())
        scratches.erase(scratches.begin() + QFRandom() % static_cast<int32_t>(scratches.size()));
}

void KTMovieEffect::Initialise(KTMovieScratch& scratch, const QFGeoBoundingBox2D& area) const
{
    scratch.position.x = static_cast<float>(QFRandom() % Truncated(area.max.x - area.min.x)) + area.min.x;
    scratch.position.y = area.min.y;
    scratch.speed = static_cast<float>(QFRandom()) / QF_RAND_MAX * 2.8f - kSpeedLimit;
    scratch.drift = static_cast<float>(QFRandom()) / QF_RAND_MAX * 0.06f - 0.03f;
    // A drift too small to show is made a small one of its sign.
    if (scratch.drift > 0.0f && scratch.drift < 0.002f)
        scratch.drift = 0.002f;
    else if (scratch.drift < 0.0f && scratch.drift > -0.002f)
        scratch.drift = -0.002f;
    scratch.nextTurn = m_ticks + static_cast<uint32_t>(QFRandom() % 20) + 30;

    // The middle column is lit more often and for longer than the outer two.
    const int a = QFRandom() % 100;
    // Percentages: with a = 50 the middle column has 57 on and 10 off, the outer ones 20 and 25.
    // The added constants keep the modulus of the run lengths below above zero.
    const int on[KTMovieScratch::kColumns] = {a * 30 / 100 + 5, a * 45 / 100 + 35, a * 30 / 100 + 5};
    const int off[KTMovieScratch::kColumns] = {a * 30 / 100 + 10, a * 10 / 100 + 5, a * 30 / 100 + 10};
    scratch.mask.fill(0);
    for (int c = 0; c < KTMovieScratch::kColumns; ++c) {
        for (int j = 0; j < KTMovieScratch::kRows;) {
            // A lit run comes only by chance, an unlit one follows in any case. Either may have
            // length 0; the loop then simply tries again.
            if (QFRandom() % 100 < on[c])
                j = FillRun(scratch, c, j, QFRandom() % (on[c] * KTMovieScratch::kRows / 100), 1);
            j = FillRun(scratch, c, j, QFRandom() % (off[c] * KTMovieScratch::kRows / 100), 0);
        }
    }
}

void KTMovieEffect::DrawItems(const std::vector<KTMovieScratch>& scratches, QFViewport& viewport, Blend blend,
                              const QFGeoBoundingBox2D& box, uint32_t factor) const
{
    // The mask climbs 12 rows per tick, and 64 ticks make 768, the whole mask, so the wrap shows
    // no jump.
    const uint32_t start = ((m_ticks % kMaskCycleTicks) * kMaskRowsPerTick) % KTMovieScratch::kRows;
    // Rows and columns off the locked surface are not its memory.
    const int32_t bottom = std::min<int32_t>(Truncated(box.max.y), viewport.height);
    for (const KTMovieScratch& scratch : scratches) {
        const int32_t top = Truncated(scratch.position.y);
        const int32_t left = Truncated(scratch.position.x);
        for (int32_t y = std::max(top, 0); y < bottom; ++y) {
            const uint32_t maskRow = (start + static_cast<uint32_t>(y - top)) % KTMovieScratch::kRows;
            uint16_t* row = viewport.Row(y);
            for (int32_t c = 0; c < KTMovieScratch::kColumns; ++c) {
                const int32_t x = left + c;
                if (x < 0 || x >= viewport.width) continue;
                if (!scratch.mask[maskRow * KTMovieScratch::kColumns + static_cast<uint32_t>(c)]) continue;
                row[x] = blend == Blend::Darken ? Darken(row[x], factor, viewport.bitDepth)
                                                : Brighten(row[x], factor, viewport.bitDepth);
            }
        }
    }
}

void KTMovieEffect::Scroll()
{
    const int32_t height = Truncated(m_pictureBox.max.y);
    // Without a picture there is nothing to wrap round.
    if (height <= 0) return;
    // The offset stays above minus the height: with a height of 100, -99 becomes -102 and wraps to
    // -2.
    m_scrollOffset -= kStripScroll;
    while (height <= -m_scrollOffset) m_scrollOffset += height;
}

void KTMovieEffect::DrawStrip(int32_t x, const QFGeoBoundingBox2D& box) const
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const int32_t width = Truncated(m_pictureBox.max.x);
    const int32_t height = Truncated(m_pictureBox.max.y);
    if (!draw || m_filmPicture <= 0 || width <= 0 || height <= 0) return;
    const int32_t top = Truncated(box.min.y);
    const int32_t bottom = Truncated(box.max.y);
    // From the scrolled row down, then on from the picture's first row: a picture shorter than
    // the box repeats.
    int32_t source = -m_scrollOffset;
    // With height 100, offset -30 and a box of 150 rows, the first piece is 70 rows from picture
    // row 30, the second 80 rows from row 0.
    for (int32_t y = top; y < bottom;) {
        const int32_t rows = std::min(height - source, bottom - y);
        const QFGeoBoundingBox2D from(0.0f, static_cast<float>(source), static_cast<float>(width),
                                      static_cast<float>(source + rows));
        const QFGeoBoundingBox2D to(static_cast<float>(x), static_cast<float>(y),
                                    static_cast<float>(x + width), static_cast<float>(y + rows));
        draw->Blit(m_filmPicture, &from, 0, &to, 0);
        y += rows;
        source = 0;
    }
}

uint16_t KTMovieEffect::Darken(uint16_t pixel, uint32_t factor, uint16_t bitDepth)
{
    const uint32_t p = pixel;
    if (bitDepth == 16) {
        // White, 0xFFFF, at factor 128 gives channels 15, 31 and 15, which is 0x7BEF.
        const uint32_t r = (((p >> 11) & 31) * factor) >> 8, g = (((p >> 5) & 63) * factor) >> 8,
                       b = ((p & 31) * factor) >> 8;
        return static_cast<uint16_t>((r << 11) | (g << 5) | b);
    }
    const uint32_t r = (((p >> 10) & 31) * factor) >> 8, g = (((p >> 5) & 31) * factor) >> 8,
                   b = ((p & 31) * factor) >> 8;
    return static_cast<uint16_t>((r << 10) | (g << 5) | b);
}

uint16_t KTMovieEffect::Brighten(uint16_t pixel, uint32_t factor, uint16_t bitDepth)
{
    const uint32_t p = pixel;
    auto lift = [factor](uint32_t channel, uint32_t limit) {
        // Factor 16 changes nothing. At 26 a channel of 10 becomes 16, and 31 would become 50,
        // which the limit keeps from spilling into the next channel.
        return std::min((channel * factor) >> 4, limit);
    };
    if (bitDepth == 16)
        return static_cast<uint16_t>((lift((p >> 11) & 31, 31) << 11) | (lift((p >> 5) & 63, 63) << 5) |
                                     lift(p & 31, 31));
    return static_cast<uint16_t>((lift((p >> 10) & 31, 31) << 10) | (lift((p >> 5) & 31, 31) << 5) |
                                 lift(p & 31, 31));
}

bool KTMovieEffect::Serialize(QFFile& file)
{
    SerializeClassSignature(file, ClassName);
    if (file.ReadWriteValue(m_fade) < 0)
        return ReportError(false, ClassName, __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    if (file.IsReading()) {
        // The old scratches carry turn ticks from before the load; with empty lists the next Draw
        // that reaches Update makes new ones.
        m_dark.clear();
        m_light.clear();
        m_scrollOffset = 0;
    }
    return true;
}

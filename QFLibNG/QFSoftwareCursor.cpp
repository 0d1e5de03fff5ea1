/*
 * Draws the cursor into surfaces with blits and keeps the pixels it covers, so that they can be
 * put back. DrawCursor is the main path: Rectangles places and clips the picture, the background
 * goes into the Save surface, Paint builds the look of the cursor's style and Send puts it on the
 * target. What one draw saved (m_drawn, m_savedPicture, m_savedCorner) is what the next thread
 * draw restores. SaveUnderCursor, DrawCursorNow and RestoreUnderCursor form a second path, with
 * two save sets used in turn. Drawing needs CreateSurfaces and Attach first; the setters of
 * position, hot spot and area hold the queue's lock.
 */
#include "QFLibNG/QFSoftwareCursor.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFViewport.h"
#include "platform/PlatformClock.h"

// One row of blur taps per lens level. BlurPass divides by the row's own sum, so rows need no
// common total: level 0 sums to 19 and keeps 15/19 of the middle pixel, level 6 is a plain mean of
// five.
const uint16_t QFSoftwareCursor::kLensWeights[kLensLevels][5] = {
    {1, 1, 15, 1, 1}, {1, 2, 10, 2, 1}, {2, 3, 8, 3, 2}, {2, 4, 6, 4, 2}, {3, 4, 5, 4, 3}, {4, 5, 5, 5, 4},
    {1, 1, 1, 1, 1},  {2, 3, 2, 3, 2},  {3, 4, 1, 4, 3}, {1, 1, 1, 1, 1}, {2, 3, 2, 3, 2}, {6, 2, 1, 2, 6},
};

namespace {

// The result is built from the four edges alone, so b's valid flag is not carried over.
QFGeoBoundingBox2D Moved(const QFGeoBoundingBox2D& b, float dx, float dy)
{
    return QFGeoBoundingBox2D(b.min.x + dx, b.min.y + dy, b.max.x + dx, b.max.y + dy);
}

float Width(const QFGeoBoundingBox2D& b) { return b.max.x - b.min.x; }
float Height(const QFGeoBoundingBox2D& b) { return b.max.y - b.min.y; }

// The comparisons are strict, so boxes that only touch (0 to 32 and 32 to 64) do not overlap, and
// an invalid box overlaps nothing.
bool Overlap(const QFGeoBoundingBox2D& a, const QFGeoBoundingBox2D& b)
{
    return a.valid && b.valid && a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y &&
           b.min.y < a.max.y;
}

}  // namespace

// The queue and the lock are kept by reference, so both must outlive the cursor.
QFSoftwareCursor::QFSoftwareCursor(QFCursorQueue& queue, platform::RecursiveLock& cursorLock)
    : m_queue(queue),
      m_cursorLock(cursorLock),
      m_resources(QFResourceManager::GetInstance()),
      m_random(QFRandom)
{
}

QFSoftwareCursor::~QFSoftwareCursor()
{
    // Without a draw manager from Attach the current instance is asked, as surfaces can exist
    // before Attach has run.
    QFDrawManager* dm = m_drawManager ? m_drawManager : QFDrawManager::GetInstance();
    for (int32_t& id : m_surfaces) {
        if (id >= 0 && dm) dm->DeleteSurface(id);
        id = -1;
    }
}

// May be called again after a failure: surfaces that already have an id are kept, and one failure
// does not stop the others from being tried.
bool QFSoftwareCursor::CreateSurfaces()
{
    QFDrawManager* dm = QFDrawManager::GetInstance();
    if (!dm) return false;
    bool ok = true;
    for (int w = 0; w < WorkCount; ++w) {
        if (m_surfaces[w] >= 0) continue;
        // The box around two overlapping cursor pictures can be nearly twice as wide and high as
        // one picture, so the Union surface has a size of its own.
        const uint16_t size = w == Union ? kUnionSize : kWorkSize;
        m_surfaces[w] = dm->CreateSurface(size, size, 0);
        ok = ok && m_surfaces[w] >= 0;
    }
    return ok;
}

void QFSoftwareCursor::Attach(int32_t target)
{
    m_drawManager = QFDrawManager::GetInstance();
    m_resources = QFResourceManager::GetInstance();
    m_target = target;
    if (!m_drawManager) return;
    platform::LockGuard guard(m_queue.QueueLock());
    // The cursor may roam over the whole of surface 1 until SetCursorArea narrows it.
    m_area = QFGeoBoundingBox2D(0, 0, m_drawManager->GetSurfaceWidth(1), m_drawManager->GetSurfaceHeight(1));
}

// The position is taken as given, without the clamp to the area that MoveCursor applies.
void QFSoftwareCursor::SetCursorPosition(const QFGeoPoint2D& position, const QFGeoVector2D& hotSpot)
{
    platform::LockGuard guard(m_queue.QueueLock());
    m_position = position;
    m_hotSpot = hotSpot;
}

QFGeoPoint2D QFSoftwareCursor::GetCursorPosition()
{
    platform::LockGuard guard(m_queue.QueueLock());
    return m_position;
}

QFGeoVector2D QFSoftwareCursor::GetHotSpot()
{
    platform::LockGuard guard(m_queue.QueueLock());
    return m_hotSpot;
}

void QFSoftwareCursor::SetCursor(uint16_t id, bool animate)
{
    platform::LockGuard guard(m_queue.QueueLock());
    m_animate = animate ? 1 : 0;
    // Setting the same cursor again changes only the animate flag; frame and tick stay, so
    // repeated calls do not restart the animation.
    if (id == m_cursorId) return;
    m_cursorId = id;
    m_frame = 0;
    m_lastTick = platform::GetClock().TickCount();
    // The picture's own hot spot replaces one given earlier through SetCursorPosition.
    if (m_resources) m_hotSpot = m_resources->GetPoint(id);
}

// The far edges are exclusive: an area from 0 to 640 stops the cursor at 639. Both callers hold
// the queue's lock.
void QFSoftwareCursor::ClampPosition()
{
    if (m_position.x < m_area.min.x) m_position.x = m_area.min.x;
    if (m_position.x >= m_area.max.x) m_position.x = m_area.max.x - 1.0f;
    if (m_position.y < m_area.min.y) m_position.y = m_area.min.y;
    if (m_position.y >= m_area.max.y) m_position.y = m_area.max.y - 1.0f;
}

void QFSoftwareCursor::SetCursorArea(const QFGeoBoundingBox2D& area)
{
    platform::LockGuard guard(m_queue.QueueLock());
    m_area = area;
    ClampPosition();
}

void QFSoftwareCursor::SetSoftwareCursor(bool on)
{
    platform::LockGuard guard(m_queue.QueueLock());
    // Only the change from off to on forgets the saved background; otherwise the first thread draw
    // would put back pixels from before the cursor was off.
    if (on && !m_softwareCursor) {
        m_drawn = 0;
        m_queue.ClearQueue();
    }
    m_softwareCursor = on ? 1 : 0;
}

bool QFSoftwareCursor::IsSoftwareCursorOn()
{
    platform::LockGuard guard(m_queue.QueueLock());
    return m_softwareCursor != 0;
}

void QFSoftwareCursor::SetThreadDrawing(bool on)
{
    // As with the software cursor, a fresh start must not restore an old background.
    if (on && !m_threadDrawing) m_drawn = 0;
    m_threadDrawing = on ? 1 : 0;
}

bool QFSoftwareCursor::IsThreadDrawing()
{
    platform::LockGuard guard(m_cursorLock);
    return m_threadDrawing != 0;
}

void QFSoftwareCursor::ResetSaveBoxes()
{
    m_sets[0].screen = QFGeoBoundingBox2D();
    m_sets[1].screen = QFGeoBoundingBox2D();
}

// The full size of the current picture, not cut to the work surfaces as in Rectangles; a default
// vector when there is no picture.
QFGeoVector2D QFSoftwareCursor::GetCursorSize()
{
    int32_t surface = -1;
    if (!m_resources || !m_drawManager ||
        !m_resources->GetStateSurfaceUnchecked(m_cursorId, m_frame, surface))
        return QFGeoVector2D();
    return QFGeoVector2D(m_drawManager->GetSurfaceWidth(surface), m_drawManager->GetSurfaceHeight(surface));
}

uint16_t QFSoftwareCursor::GetCursorHeight() { return static_cast<uint16_t>(GetCursorSize().y); }

void QFSoftwareCursor::SetRecoil(float scale, float kick, float spread, uint16_t steps)
{
    // The kick points up the screen (negative y); StepRecoil later moves by the negated bias, back
    // down.
    m_recoilBias = QFGeoVector2D(0, -kick);
    m_recoilScale = scale;
    m_recoilSpread = spread;
    m_recoilSteps = steps;
}

// Throws the cursor by the bias plus a random offset and arms StepRecoil, which takes back only
// the bias; the random part stays.
void QFSoftwareCursor::JitterCursor()
{
    platform::LockGuard guard(m_queue.QueueLock());
    const float r1 = static_cast<float>(m_random()), r2 = static_cast<float>(m_random());
    // Maps 0 to QF_RAND_MAX onto -spread to +spread, then scales: a draw of half the maximum gives
    // no offset, the maximum gives spread x scale.
    const float jx = (r1 * 2 * m_recoilSpread / QF_RAND_MAX - m_recoilSpread) * m_recoilScale;
    const float jy = (r2 * 2 * m_recoilSpread / QF_RAND_MAX - m_recoilSpread) * m_recoilScale;
    const float mx = jx + m_recoilBias.x * m_recoilScale, my = jy + m_recoilBias.y * m_recoilScale;
    // Each axis is tested alone, so a throw that would leave the area sideways can still move the
    // cursor up or down.
    if (m_position.x + mx >= m_area.min.x && m_position.x + mx <= m_area.max.x) {
        // The same whole number goes to the queue and to the position, so the two stay in step: an
        // offset of -2.7 moves both by -2.
        const auto dx = static_cast<int32_t>(mx);
        m_queue.QueueCursorMove(0, dx);
        m_position.x += static_cast<float>(dx);
    }
    if (m_position.y + my >= m_area.min.y && m_position.y + my <= m_area.max.y) {
        const auto dy = static_cast<int32_t>(my);
        m_queue.QueueCursorMove(4, dy);
        m_position.y += static_cast<float>(dy);
    }
    m_recoilStepsLeft = m_recoilSteps;
}

void QFSoftwareCursor::StepRecoil()
{
    platform::LockGuard guard(m_queue.QueueLock());
    if (m_recoilStepsLeft == 0) return;
    // Each step moves to the truncation of its share of the whole way back, so the parts that
    // one step's truncation drops are made up by later ones and the cursor comes back in full.
    const int32_t done = m_recoilSteps - m_recoilStepsLeft;
    --m_recoilStepsLeft;
    const float steps = m_recoilSteps;
    const float back[2] = {-m_recoilBias.x * m_recoilScale, -m_recoilBias.y * m_recoilScale};
    float* position[2] = {&m_position.x, &m_position.y};
    const float lo[2] = {m_area.min.x, m_area.min.y}, hi[2] = {m_area.max.x, m_area.max.y};
    for (int axis = 0; axis < 2; ++axis) {
        // For a way back of 10 in 4 steps the truncated shares are 2, 5, 7 and 10, so the moves
        // are 2, 3, 2 and 3.
        const auto before = static_cast<int32_t>(back[axis] * static_cast<float>(done) / steps);
        const auto after = static_cast<int32_t>(back[axis] * static_cast<float>(done + 1) / steps);
        const int32_t move = after - before;
        const float to = *position[axis] + static_cast<float>(move);
        // A move that would reach or pass the edge is dropped for good: later shares follow from
        // the step count, not from where the cursor is.
        if (move != 0 && to > lo[axis] && to < hi[axis]) {
            m_queue.QueueCursorMove(axis == 0 ? 0u : 4u, move);
            *position[axis] = to;
        }
    }
}

void QFSoftwareCursor::MoveCursor(int16_t dx, int16_t dy)
{
    platform::LockGuard guard(m_queue.QueueLock());
    m_position.x += dx;
    m_position.y += dy;
    ClampPosition();
}

// Fills in the surface and the clipped picture and screen boxes; false means there is nothing to
// draw, and the callers then stop.
bool QFSoftwareCursor::Rectangles(Place& place)
{
    if (!m_resources || !m_drawManager) return false;
    if (!m_resources->GetStateSurfaceUnchecked(m_cursorId, m_frame, place.surface) || place.surface <= 0)
        return false;
    // Larger pictures are drawn only as far as the work surfaces reach.
    const float w = std::min<float>(m_drawManager->GetSurfaceWidth(place.surface), kWorkSize);
    const float h = std::min<float>(m_drawManager->GetSurfaceHeight(place.surface), kWorkSize);
    QFGeoPoint2D at;
    {
        platform::LockGuard guard(m_queue.QueueLock());
        // Position and hot spot are read under one lock so that they belong together. Position
        // 100,100 with hot spot 5,3 puts the picture's corner at 95,97.
        at = QFGeoPoint2D(m_position.x - m_hotSpot.x, m_position.y - m_hotSpot.y);
    }
    place.picture = QFGeoBoundingBox2D(0, 0, w, h);
    place.screen = Moved(place.picture, at.x, at.y);
    m_drawManager->ClipToScreen(place.screen, place.picture);
    return true;
}

// False means only that no picture was found; a draw that is switched off returns true. The cursor
// lock is taken first and the queue's lock inside it (Rectangles, StepRecoil), an order other code
// must keep to avoid a deadlock.
bool QFSoftwareCursor::DrawCursor(bool fromThread)
{
    platform::LockGuard guard(m_cursorLock);
    Place place;
    if (!Rectangles(place)) return false;
    if (fromThread && !m_threadDrawing) return true;
    if (!m_softwareCursor) return true;
    QFDrawManager& dm = *m_drawManager;
    const QFGeoBoundingBox2D oldPicture = m_savedPicture;
    // The old screen box is rebuilt from its corner and the picture part: a picture clipped to 5
    // to 32 across, saved at x 0, covered 0 to 27.
    const QFGeoBoundingBox2D oldScreen =
        Moved(oldPicture, m_savedCorner.x - oldPicture.min.x, m_savedCorner.y - oldPicture.min.y);
    place.fromThread = fromThread;
    place.sourceFlags = fromThread ? uint32_t{QFBLIT_SOURCEPRIMARY} : 0u;
    place.destinationFlags = fromThread ? uint32_t{QFBLIT_DESTPRIMARY} : 0u;
    const int32_t save = m_surfaces[Save], both = m_surfaces[Union];
    const QFGeoBoundingBox2D& P = place.picture;
    const QFGeoBoundingBox2D& S = place.screen;

    // Only thread draws put the old background back; other draws just save what is under the new
    // place and paint over it.
    if (fromThread && m_drawn) {
        if (Overlap(S, oldScreen)) {
            place.overlap = true;
            QFGeoBoundingBox2D& U = place.both;
            U = QFGeoBoundingBox2D(std::min(S.min.x, oldScreen.min.x), std::min(S.min.y, oldScreen.min.y),
                                   std::max(S.max.x, oldScreen.max.x), std::max(S.max.y, oldScreen.max.y));
            const QFGeoBoundingBox2D whole(0, 0, Width(U), Height(U));
            const QFGeoBoundingBox2D oldInUnion = Moved(oldScreen, -U.min.x, -U.min.y);
            const QFGeoBoundingBox2D newInUnion = Moved(S, -U.min.x, -U.min.y);
            // The order matters. The union of both places is copied from the target, the old
            // background is laid over the old cursor in it, and only then is the new background,
            // now free of the cursor, taken into Save. Swapping the last two would overwrite the
            // old background before its use.
            dm.Blit(m_target, &U, both, &whole, place.sourceFlags);
            dm.Blit(save, &oldPicture, both, &oldInUnion, 0);
            dm.Blit(both, &newInUnion, save, &P, 0);
            m_drawn = 1;
            m_savedPicture = P;
            m_savedCorner = S.min;
        } else {
            // The places lie apart, so the old background can go straight back to the target.
            dm.Blit(save, &oldPicture, m_target, &oldScreen, place.destinationFlags);
        }
    }
    // In the overlapping case Save is already filled; reading the target here would save the old
    // cursor, which is still on it, as background.
    if (!place.overlap) {
        m_drawn = 1;
        m_savedCorner = S.min;
        m_savedPicture = P;
        dm.Blit(m_target, &S, save, &P, place.sourceFlags);
    }
    Paint(static_cast<uint16_t>(m_resources->GetCursorStyle(m_cursorId) & 0x0F), place);
    // Animation and recoil advance on the caller's draws only, so thread draws in between do not
    // speed them up.
    if (!fromThread) {
        if (m_animate) StepAnimation();
        if (m_recoilActive) StepRecoil();
    }
    return true;
}

void QFSoftwareCursor::StepAnimation()
{
    const uint32_t now = platform::GetClock().TickCount();
    // A delay counts in units of 25 ticks: with 4, the frame changes once more than 100 ticks have
    // passed. The unsigned difference stays right when the tick counter wraps.
    if (now - m_lastTick <= static_cast<uint32_t>(m_resources->GetCursorDelay(m_cursorId)) * 25) return;
    m_lastTick = now;
    if (++m_frame >= m_resources->GetStateCount(m_cursorId)) m_frame = 0;
}

// Puts a finished picture on the target. When old and new places overlap it is drawn into the
// union first, and one blit then erases the old cursor and shows the new one together. The extra
// flags go with the picture's blit, not with the copy of the union.
void QFSoftwareCursor::Send(int32_t surface, const Place& place, uint32_t flags)
{
    QFDrawManager& dm = *m_drawManager;
    if (!place.overlap) {
        dm.Blit(surface, &place.picture, m_target, &place.screen, place.destinationFlags | flags);
        return;
    }
    const QFGeoBoundingBox2D& U = place.both;
    const QFGeoBoundingBox2D inUnion = Moved(place.screen, -U.min.x, -U.min.y);
    const QFGeoBoundingBox2D whole(0, 0, Width(U), Height(U));
    dm.Blit(surface, &place.picture, m_surfaces[Union], &inUnion, flags);
    dm.Blit(m_surfaces[Union], &whole, m_target, &U, place.destinationFlags);
}

uint16_t QFSoftwareCursor::PulseColour() const
{
    // Above 100 a channel would spill into its neighbour. At 50 the 5-6-5 channels are 15, 30 and
    // 9, in the other format 15, 15 and 11.
    const uint32_t v = std::min<uint32_t>(m_style.pulseValue, 100);
    if (m_drawManager->GetBitDepth() == 16)
        return static_cast<uint16_t>(((v * 31 / 100) << 11) | ((v * 60 / 100) << 5) | (v * 19 / 100));
    return static_cast<uint16_t>(((v * 31 / 100) << 10) | ((v * 30 / 100) << 5) | (v * 23 / 100));
}

// Runs between 0 and 100 in tens and turns at either end, so a full round takes twenty calls.
void QFSoftwareCursor::StepPulse()
{
    if (m_style.pulseRising) {
        m_style.pulseValue = static_cast<uint16_t>(m_style.pulseValue + 10);
        if (m_style.pulseValue >= 100) m_style.pulseRising = 0;
    } else {
        // The test keeps the unsigned value from wrapping below zero.
        m_style.pulseValue = static_cast<uint16_t>(m_style.pulseValue > 10 ? m_style.pulseValue - 10 : 0);
        if (m_style.pulseValue == 0) m_style.pulseRising = 1;
    }
}

// A moving cursor holds the lens at level 6. Once it rests, the level climbs to 11, drops to 10
// and then falls to 0, one level every third call because of the countdown.
void QFSoftwareCursor::StepLens()
{
    QFCursorStyleState& s = m_style;
    const QFGeoPoint2D at = m_position;
    // Compared with the previous call, not with where the movement began, so a slow drift of up to
    // 3 pixels a call counts as rest.
    const bool moved = std::max(std::fabs(at.x - s.lensLast.x), std::fabs(at.y - s.lensLast.y)) > 3.0f;
    if (moved) {
        s.lensLevel = 6;
        s.lensSettling = 0;
        s.lensRising = 1;
    } else if (!s.lensSettling) {
        s.lensSettling = 1;
        s.lensCountdown = 2;
        s.lensTarget = 0;
    } else if (s.lensLevel != s.lensTarget) {
        if (s.lensCountdown == 0) {
            if (s.lensRising) {
                // Level 12 has no row in kLensWeights; reaching it turns the lens round.
                if (++s.lensLevel >= 12) {
                    s.lensRising = 0;
                    s.lensLevel = 10;
                }
            } else {
                --s.lensLevel;
            }
            s.lensCountdown = 2;
        } else {
            --s.lensCountdown;
        }
    }
    s.lensLast = at;
}

// Doubles the middle of the background into Compose: for a 32 x 32 picture, the 16 x 16 pixels
// from 8,8 on fill the whole box.
void QFSoftwareCursor::Magnify(const Place& place)
{
    QFDrawManager& dm = *m_drawManager;
    const QFGeoBoundingBox2D& P = place.picture;
    const float ox = Width(P) / 4, oy = Height(P) / 4;
    // Both sources hold the background without the cursor; in the union it lies at the new place's
    // offset from the union's corner.
    const int32_t from = place.overlap ? m_surfaces[Union] : m_surfaces[Save];
    const QFGeoPoint2D start = place.overlap ? QFGeoPoint2D(place.screen.min.x + ox - place.both.min.x,
                                                            place.screen.min.y + oy - place.both.min.y)
                                             : QFGeoPoint2D(P.min.x + ox, P.min.y + oy);
    QFViewport src, dst;
    if (!dm.LockViewport(from, src)) return;
    if (!dm.LockViewport(m_surfaces[Compose], dst)) {
        dm.UnlockViewport(src);
        return;
    }
    const auto cols = static_cast<int32_t>(Width(P)) / 2, rows = static_cast<int32_t>(Height(P)) / 2;
    const auto sx = static_cast<int32_t>(start.x), sy = static_cast<int32_t>(start.y);
    const auto dx = static_cast<int32_t>(P.min.x), dy = static_cast<int32_t>(P.min.y);
    for (int32_t j = 0; j < rows; ++j) {
        // Pixels outside the source are skipped, and Compose keeps what it held there.
        if (sy + j < 0 || sy + j >= src.height) continue;
        for (int32_t i = 0; i < cols; ++i) {
            if (sx + i < 0 || sx + i >= src.width) continue;
            const uint16_t pixel = src.Row(sy + j)[sx + i];
            for (int32_t k = 0; k < 4; ++k) {
                // The low bit of k picks the column and the high bit the row of the 2 x 2 block: k
                // = 2 is its lower left pixel.
                const int32_t x = dx + 2 * i + (k & 1), y = dy + 2 * j + (k >> 1);
                if (x >= 0 && x < dst.width && y >= 0 && y < dst.height) dst.Row(y)[x] = pixel;
            }
        }
    }
    dm.UnlockViewport(dst);
    dm.UnlockViewport(src);
}

// One direction of a two-pass blur: Paint runs it down from Compose into Blur, then across back
// into Compose. Source and destination must differ, since taps read neighbours that would already
// be overwritten.
void QFSoftwareCursor::BlurPass(int32_t from, int32_t to, const QFGeoBoundingBox2D& box, bool vertical)
{
    QFDrawManager& dm = *m_drawManager;
    QFViewport src, dst;
    if (!dm.LockViewport(from, src)) return;
    if (!dm.LockViewport(to, dst)) {
        dm.UnlockViewport(src);
        return;
    }
    const uint16_t* w = kLensWeights[std::min<uint32_t>(m_style.lensLevel, kLensLevels - 1)];
    const uint16_t total = static_cast<uint16_t>(w[0] + w[1] + w[2] + w[3] + w[4]);
    const bool is565 = src.bitDepth == 16;
    auto red = [&](uint16_t p) { return is565 ? p >> 11 : (p >> 10) & 31; };
    // Green is read in 5 bits and doubled back to the 6-bit scale, so a full 63 comes in as 62.
    auto green = [&](uint16_t p) { return is565 ? ((p >> 6) & 31) * 2 : (p >> 5) & 31; };
    auto blue = [](uint16_t p) { return p & 31; };
    // The box loses two pixels at each end along the blur, where taps would leave it: of 32 rows
    // the vertical pass writes rows 2 to 29. The destination's border keeps its earlier pixels.
    const int32_t x0 = std::max<int32_t>(static_cast<int32_t>(box.min.x) + (vertical ? 0 : 2), 0);
    const int32_t y0 = std::max<int32_t>(static_cast<int32_t>(box.min.y) + (vertical ? 2 : 0), 0);
    const int32_t x1 = std::min<int32_t>(static_cast<int32_t>(box.max.x) - (vertical ? 0 : 2),
                                         std::min(src.width, dst.width));
    const int32_t y1 = std::min<int32_t>(static_cast<int32_t>(box.max.y) - (vertical ? 2 : 0),
                                         std::min(src.height, dst.height));
    // The taps of a pixel inside the shortened rectangle lie inside the box, and so on the surface.
    for (int32_t y = y0; y < y1; ++y)
        for (int32_t x = x0; x < x1; ++x) {
            // Sixteen bits are enough: the largest row sum is 23 and the largest channel 62, which
            // makes 1426.
            uint16_t r = 0, g = 0, b = 0;
            for (int32_t k = -2; k <= 2; ++k) {
                const int32_t tx = vertical ? x : x + k, ty = vertical ? y + k : y;
                if (tx < 0 || ty < 0 || tx >= src.width || ty >= src.height) continue;
                const uint16_t p = src.Row(ty)[tx];
                r = static_cast<uint16_t>(r + w[k + 2] * red(p));
                g = static_cast<uint16_t>(g + w[k + 2] * green(p));
                b = static_cast<uint16_t>(b + w[k + 2] * blue(p));
            }
            r = static_cast<uint16_t>(r / total), g = static_cast<uint16_t>(g / total),
            b = static_cast<uint16_t>(b / total);
            dst.Row(y)[x] =
                static_cast<uint16_t>(is565 ? (r << 11) | (g << 5) | b : (r << 10) | (g << 5) | b);
        }
    dm.UnlockViewport(dst);
    dm.UnlockViewport(src);
}

// Styles 2 and 4 build the cursor over its background in Compose and send the result; style 1
// sends the picture directly.
void QFSoftwareCursor::Paint(uint16_t style, const Place& place)
{
    QFDrawManager& dm = *m_drawManager;
    const QFGeoBoundingBox2D& P = place.picture;
    const QFGeoBoundingBox2D& S = place.screen;
    const int32_t compose = m_surfaces[Compose];
    // Copies the background of the new place into Compose, from the union when the places overlap,
    // because the target then still shows the old cursor.
    auto background = [&] {
        if (place.overlap) {
            const QFGeoBoundingBox2D inUnion = Moved(S, -place.both.min.x, -place.both.min.y);
            dm.Blit(m_surfaces[Union], &inUnion, compose, &P, 0);
        } else {
            dm.Blit(m_target, &S, compose, &P, place.sourceFlags);
        }
    };
    switch (style) {
        case 1:
            Send(place.surface, place, place.overlap ? place.destinationFlags : 0);
            break;
        case 2:
            background();
            if (!m_style.pulseMode) {
                dm.BlitShadowed(place.surface, &P, compose, &P, m_style.marker, m_style.tintPercent,
                                m_style.tintColour, QFBLIT_COLORKEY);
            } else {
                dm.Blit(place.surface, &P, compose, &P, QFBLIT_COLORKEY);
                QFViewport v;
                if (dm.LockViewport(compose, v)) {
                    const uint16_t colour = PulseColour();
                    for (auto y = static_cast<int32_t>(P.min.y);
                         y < static_cast<int32_t>(P.max.y) && y < v.height; ++y)
                        for (auto x = static_cast<int32_t>(P.min.x);
                             x < static_cast<int32_t>(P.max.x) && x < v.width; ++x)
                            if (v.Row(y)[x] == 31) v.Row(y)[x] = colour;
                    dm.UnlockViewport(v);
                }
            }
            Send(compose, place, QFBLIT_COLORKEY);
            // Thread draws show the current pulse but do not advance it.
            if (!place.fromThread) StepPulse();
            break;
        case 4:
            StepLens();
            Magnify(place);
            BlurPass(compose, m_surfaces[Blur], P, true);
            BlurPass(m_surfaces[Blur], compose, P, false);
            // The picture goes on after both blur passes, so it stays sharp over the blurred lens.
            dm.BlitSoftware(place.surface, &P, compose, &P, m_style.marker, 0, 0);
            Send(compose, place, QFBLIT_COLORKEY);
            break;
        default:
            break;  // styles 3, 0 and 5 to 15 paint nothing
    }
}

void QFSoftwareCursor::SaveUnderCursor()
{
    Place place;
    if (!Rectangles(place)) return;
    // The counter moves on first, and its low bit then picks the set and its surface: count 7 uses
    // set 1 with FrameB, count 8 set 0 with FrameA. An empty box is still recorded, so
    // RestoreUnderCursor knows to skip it.
    ++m_frameCounter;
    SaveSet& set = m_sets[m_frameCounter & 1];
    set.screen = place.screen;
    set.save = place.picture;
    if (Width(place.screen) > 0 && Height(place.screen) > 0)
        m_drawManager->Blit(0, &place.screen, m_surfaces[(m_frameCounter & 1) ? FrameB : FrameA],
                            &place.picture, 0);
}

void QFSoftwareCursor::DrawCursorNow()
{
    Place place;
    if (!Rectangles(place)) return;
    const SaveSet& set = m_sets[m_frameCounter & 1];
    // Rectangles supplies only the surface here; the boxes are those SaveUnderCursor recorded, so
    // the cursor lands on the saved background even if it has moved since.
    m_drawManager->BlitSoftware(place.surface, &set.save, 0, &set.screen, 31, 50, QFBLIT_COLORKEY);
}

// Puts back the set that the latest SaveUnderCursor did not write, the one from the save before
// it: at count 7 that is set 0.
void QFSoftwareCursor::RestoreUnderCursor(bool toPrimary)
{
    if (!m_drawManager) return;
    const uint32_t other = (m_frameCounter & 1) ^ 1;
    const SaveSet& set = m_sets[other];
    if (!set.screen.valid || Width(set.screen) <= 0 || Height(set.screen) <= 0) return;
    m_drawManager->Blit(m_surfaces[other ? FrameB : FrameA], &set.save, 0, &set.screen,
                        toPrimary ? uint32_t{QFBLIT_DESTPRIMARY} : 0u);
}

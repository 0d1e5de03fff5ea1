// The world's side of the view: the camera's follow of an element, the cached background under
// the scene, kept under the view's moving wrap point and patched at its uncovered strips instead
// of redrawn whole every frame, and the frame that puts background and scene on the screen.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFSurfaceHost.h"
#include "game/world/KTEngine.h"

bool KTEngine::ResizeView(uint16_t width, uint16_t height)
{
    m_view.Resize(width, height);
    if (m_surfaces) {
        if (backgroundSurface >= 0) m_surfaces->DeleteSurface(backgroundSurface);
        backgroundSurface = m_surfaces->CreateSurface(width, height, 0);
    }
    m_grid.SetGreyZonesSurface(backgroundSurface, mapSurface);
    return true;
}

void KTEngine::CenterViewOnElement(int32_t id)
{
    KTWorldElement* element = FindById(id);
    QFGeoPoint2D point;
    uint16_t floor = 0;
    QFGeoBoundingBox2D area;
    if (element && element->Standing(point, floor, area)) CenterViewOn(point);
}

void KTEngine::CameraStep()
{
    const int32_t followedId = m_view.FollowedElement();
    KTWorldElement* followed = followedId >= 0 ? FindById(followedId) : nullptr;
    // An NPC that dies or falls unconscious is no longer followed, from this frame on.
    if (followed && m_view.FollowMode() == 1 && KTElementKind::IsNpc(followed->Kind()) &&
        (followed->IsDead() || followed->IsUnconscious())) {
        m_view.SetFollowedElement(-1);
        m_view.SetFollowMode(0);
        followed = nullptr;
    }
    if (followed && m_view.FollowMode() == 1) {
        QFGeoPoint2D position;
        uint16_t floor = 0;
        QFGeoBoundingBox2D area;
        followed->Standing(position, floor, area);
        // The element's motion matters only when the follow plans its next steps.
        QFGeoVector2D motion(0.0f, 0.0f);
        if (m_view.FollowCountdown() == 0 && !followed->SpriteMotion(motion))
            motion = QFGeoVector2D(0.0f, 0.0f);
        if (m_view.FollowStep(position, motion, followed->GetMoveSpeed())) return;
    }
    m_view.CameraTargetStep();
}

// Whatever of the box lies outside the level (a level smaller than the view) is black rather
// than read from beyond the picture.
void KTEngine::CopyMapToBackground(const QFGeoBoundingBox2D& box)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || mapSurface < 0 || backgroundSurface < 0) return;
    const QFGeoVector2D position(m_view.Position());
    m_view.ForEachBackgroundPiece(
        box, [&](const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& background) {
            const QFGeoPoint2D lo = view.min + position, hi = view.max + position;
            const float x0 = std::max(lo.x, 0.0f), y0 = std::max(lo.y, 0.0f);
            const float x1 = std::min(hi.x, levelSize.x), y1 = std::min(hi.y, levelSize.y);
            if (x0 != lo.x || y0 != lo.y || x1 != hi.x || y1 != hi.y)
                draw->Fill(backgroundSurface, &background, 0, 0);
            if (x1 <= x0 || y1 <= y0) return;
            const QFGeoBoundingBox2D map(x0, y0, x1, y1);
            const QFGeoVector2D shift = QFGeoVector2D(background.min) - QFGeoVector2D(lo);
            const QFGeoBoundingBox2D target(x0 + shift.x, y0 + shift.y, x1 + shift.x, y1 + shift.y);
            draw->Blit(mapSurface, &map, backgroundSurface, &target, 0);
        });
}

bool KTEngine::PresentBackground()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || backgroundSurface < 0) return false;
    bool copied = true;
    const QFGeoVector2D offset(m_view.ScreenOffset());
    QFGeoBoundingBox2D whole;
    m_view.GetRect(whole);
    m_view.ForEachBackgroundPiece(
        whole, [&](const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& background) {
            const QFGeoBoundingBox2D screen(view.min + offset, view.max + offset);
            copied = draw->Blit(backgroundSurface, &background, 0, &screen, 0) && copied;
        });
    return copied;
}

void KTEngine::RedrawBackground()
{
    m_view.SetBackgroundWrap(QFGeoPoint2D(0.0f, 0.0f));
    QFGeoBoundingBox2D whole;
    m_view.GetRect(whole);
    CopyMapToBackground(whole);
    PaintElementsIntoBackground();
}

// The pixels that stay in view stay where they are on the background: only the wrap point
// moves, and the strips that came into view are drawn from the level picture.
void KTEngine::ScrollBackground()
{
    const QFGeoVector2D d = m_view.Position() - m_view.PreviousPosition();
    const float w = m_view.Size().x, h = m_view.Size().y;
    const float ax = std::fabs(d.x), ay = std::fabs(d.y);
    if (ax >= w || ay >= h) {
        RedrawBackground();
        return;
    }
    if (d.x == 0.0f && d.y == 0.0f) return;
    m_view.MoveBackgroundWrap(d);
    auto strip = [&](const QFGeoBoundingBox2D& box) {
        CopyMapToBackground(box);
        if (m_surfaces)
            m_grid.DrawGreyZoneMasks(*m_surfaces, m_view.Position(), box, m_view.BackgroundWrap());
    };
    if (d.y < 0.0f) strip(QFGeoBoundingBox2D(0.0f, 0.0f, w, ay));
    if (d.y > 0.0f) strip(QFGeoBoundingBox2D(0.0f, h - ay, w, h));
    if (d.x < 0.0f) strip(QFGeoBoundingBox2D(0.0f, 0.0f, ax, h));
    if (d.x > 0.0f) strip(QFGeoBoundingBox2D(w - ax, 0.0f, w, h));
}

// A scroll's strips cost a walk of their own when blitted apart: a few pixels a row, each row
// a new line of the level picture and of the background. Here every row of the background
// takes its uncovered pixels from the level picture on its way to the back buffer, in the one
// copy the frame makes anyway. It applies to a scroll by whole pixels that keeps part of the
// view, of a view on whole pixels wholly on the level picture and on the back buffer, with no
// grey zone to mask the strips; elsewhere the strips and the copy go apart.
bool KTEngine::ScrollAndPresentBackground()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || mapSurface < 0 || backgroundSurface < 0) return false;
    for (uint32_t i = 0; i < m_grid.GreyZones().Count(); ++i)
        if (m_grid.GreyZones().At(i)) return false;
    const QFGeoVector2D d = m_view.Position() - m_view.PreviousPosition();
    const QFGeoPoint2D at = m_view.Position(), wrap = m_view.BackgroundWrap(), offset = m_view.ScreenOffset();
    const QFGeoVector2D size = m_view.Size();
    const auto whole = [](float v) { return std::fabs(v) < 65536.0f && v == std::floor(v); };
    for (const float v : {d.x, d.y, at.x, at.y, wrap.x, wrap.y, offset.x, offset.y, size.x, size.y})
        if (!whole(v)) return false;
    const int32_t w = int32_t(size.x), h = int32_t(size.y), x0 = int32_t(at.x), y0 = int32_t(at.y);
    const int32_t dx = int32_t(d.x), dy = int32_t(d.y), ox = int32_t(offset.x), oy = int32_t(offset.y);
    if (dx == 0 && dy == 0) return false;
    if (w <= 0 || h <= 0 || std::abs(dx) >= w || std::abs(dy) >= h) return false;
    if (x0 < 0 || y0 < 0 || float(x0 + w) > levelSize.x || float(y0 + h) > levelSize.y) return false;
    if (ox < 0 || oy < 0) return false;

    QFViewport map, background, screen;
    if (!draw->LockViewport(mapSurface, map)) return false;
    if (!draw->LockViewport(backgroundSurface, background)) {
        draw->UnlockViewport(map);
        return false;
    }
    if (!draw->LockViewport(0, screen)) {
        draw->UnlockViewport(background);
        draw->UnlockViewport(map);
        return false;
    }
    const bool fits = x0 + w <= map.width && y0 + h <= map.height && w <= background.width &&
                      h <= background.height && ox + w <= screen.width && oy + h <= screen.height;
    if (fits) {
        m_view.MoveBackgroundWrap(d);
        const int32_t wx = int32_t(m_view.BackgroundWrap().x), wy = int32_t(m_view.BackgroundWrap().y);
        // The uncovered rows and columns of the view.
        const int32_t rowsFrom = dy < 0 ? 0 : h - dy, rowsTo = dy < 0 ? -dy : h;
        const int32_t columnsFrom = dx < 0 ? 0 : w - dx, columnsTo = dx < 0 ? -dx : w;
        const size_t bytes = size_t(2) * size_t(w);
        // View columns [from, to) of a background row, from the level picture's row.
        const auto patch = [&](uint16_t* row, const uint16_t* level, int32_t from, int32_t to) {
            int32_t c = from + wx;
            if (c >= w) c -= w;
            const int32_t first = std::min(to - from, w - c);
            std::memcpy(row + c, level + from, size_t(2) * size_t(first));
            if (first < to - from)
                std::memcpy(row, level + from + first, size_t(2) * size_t(to - from - first));
        };
        for (int32_t y = 0; y < h; ++y) {
            const int32_t by = y + wy < h ? y + wy : y + wy - h;
            uint16_t* row = background.Row(by);
            const uint16_t* level = map.Row(y0 + y) + x0;
            uint16_t* out = screen.Row(oy + y) + ox;
            if (dy != 0 && y >= rowsFrom && y < rowsTo) {
                patch(row, level, 0, w);
                std::memcpy(out, level, bytes);
                continue;
            }
            if (dx != 0) patch(row, level, columnsFrom, columnsTo);
            std::memcpy(out, row + wx, size_t(2) * size_t(w - wx));
            std::memcpy(out + (w - wx), row, size_t(2) * size_t(wx));
        }
    }
    draw->UnlockViewport(screen);
    draw->UnlockViewport(background);
    draw->UnlockViewport(map);
    return fits;
}

int32_t KTEngine::UpdateView()
{
    KTWorldView& view = m_view;
    CameraStep();
    if (!view.BackgroundValid()) view.SetScrollState(3);
    if (!view.ScreenIntact()) {
        view.SetBackgroundValid(false);
        view.SetScreenIntact(true);
        view.SetScrollState(3);
    }
    view.DecayKeyScroll();
    auto drawGreyZones = [&] {
        if (m_surfaces)
            m_grid.DrawGreyZones(*m_surfaces, view.Position(), view.Size(), view.BackgroundWrap());
    };
    switch (view.ScrollState()) {
        case 1:
            drawGreyZones();
            PresentBackground();
            view.SetBackgroundValid(true);
            view.KeepPosition();
            DrawScene(0);
            break;
        case 2:
            view.ClampScroll();
            drawGreyZones();
            view.SetPosition(view.Position() + view.Scroll().vector);
            if (!ScrollAndPresentBackground()) {
                ScrollBackground();
                PresentBackground();
            }
            view.SetBackgroundValid(true);
            view.KeepPosition();
            if (view.TakesPointer()) UpdateHover(GetPointerMapPoint());
            DrawScene(0);
            break;
        case 3:
            RedrawBackground();
            if (m_surfaces) m_grid.ResetGreyZones();
            drawGreyZones();
            view.SetBackgroundValid(PresentBackground());
            view.KeepPosition();
            DrawScene(0);
            break;
        default:
            view.SetBackgroundValid(false);
            break;
    }
    view.UpdateListenerAndMovieEffect();
    view.DrawRubberBand();
    DrawCentredPictureAndExtras();
    view.EndFrame();
    return 0;
}

// The view onto the level picture: where it is, how the camera and the scroll keys move it, how
// it stays inside the level and one floor band, and the cached background under the scene,
// kept under a moving wrap point and patched at its uncovered strips instead of redrawn whole
// every frame.
#include <algorithm>
#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFSurfaceHost.h"
#include "game/app/KTMessage.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/world/KTEngine.h"

namespace {
// The rubber band's edges: selecting and deselecting.
constexpr uint16_t SelectingColour = 1847;
constexpr uint16_t DeselectingColour = 883;
constexpr uint16_t MaxStep = 31;

QFGeoPoint2D Floor(const QFGeoPoint2D& p) { return QFGeoPoint2D(std::floor(p.x), std::floor(p.y)); }
}  // namespace

KTEngine::ViewInput::ViewInput(KTEngine& w) : world(w) { KTMessenger::GetInstance()->AddListener(this); }

KTEngine::ViewInput::~ViewInput() { KTMessenger::GetInstance()->RemoveListener(this); }

bool KTEngine::ViewInput::HandleEvent(KTMessage& message)
{
    if (message.category != MessageCategory::GameCommand) return false;
    const GameCommand code = static_cast<KTMessageCode&>(message).code;
    switch (code) {
        case GameCommand::ScrollDown:
        case GameCommand::ScrollUp:
        case GameCommand::ScrollRight:
        case GameCommand::ScrollLeft:
            world.ScrollStep(code);
            return true;
        default:
            return false;
    }
}

void KTEngine::GetViewRect(QFGeoBoundingBox2D& box) const
{
    box = QFGeoBoundingBox2D(0.0f, 0.0f, viewSize.x, viewSize.y);
}

QFGeoBoundingBox2D KTEngine::ViewBox() const
{
    return QFGeoBoundingBox2D(viewPosition, viewPosition + QFGeoVector2D(viewSize));
}

QFGeoBoundingBox2D KTEngine::PlayGroundBox() const
{
    return QFGeoBoundingBox2D(screenOffset, screenOffset + QFGeoVector2D(viewSize));
}

void KTEngine::SetViewPosition(const QFGeoPoint2D& point) { viewPosition = Floor(point); }

// A profile without band numbers (height and gap 0) has one band, the whole level: the band
// arithmetic would otherwise divide by zero.
uint32_t KTEngine::CoordinateToBand(float y) const
{
    const uint32_t period = static_cast<uint32_t>(bandHeight + bandGap);
    // A point above the level (a view taller than the level is centred above it) lies in the
    // first band, not in one counted from the top of the unsigned range.
    if (period == 0 || !(y >= 0.0f)) return 0;
    const uint32_t whole = static_cast<uint32_t>(static_cast<int32_t>(y));
    return (whole + static_cast<uint32_t>(bandGap) / 2) / period;
}

uint32_t KTEngine::GetLevelBandCount() const
{
    const uint32_t period = static_cast<uint32_t>(bandHeight + bandGap);
    if (period == 0) return 1;
    return (static_cast<uint32_t>(levelSize.y) + static_cast<uint32_t>(bandGap)) / period;
}

uint32_t KTEngine::GetViewBand() const { return CoordinateToBand(viewPosition.y + 0.5f * viewSize.y); }

uint32_t KTEngine::GetBandRange(int32_t y, int32_t& top, int32_t& bottom) const
{
    if (bandHeight + bandGap <= 0) {
        top = 0;
        bottom = static_cast<int32_t>(levelSize.y);
        return 0;
    }
    const uint32_t band = CoordinateToBand(static_cast<float>(y));
    top = static_cast<int32_t>(band) * (bandHeight + bandGap);
    bottom = top + bandHeight;
    return band;
}

uint32_t KTEngine::ClampViewToBand(QFGeoPoint2D& point) const
{
    int32_t top = 0, bottom = 0;
    const uint32_t band = GetBandRange(static_cast<int32_t>(point.y), top, bottom);
    if (point.y < static_cast<float>(top))
        point.y = static_cast<float>(top);
    else if (point.y > static_cast<float>(bottom - static_cast<int32_t>(viewSize.y)))
        point.y = static_cast<float>(bottom - static_cast<int32_t>(viewSize.y));
    return band;
}

QFGeoPoint2D KTEngine::GetBandCentre(uint32_t band) const
{
    return QFGeoPoint2D(
        0.5f * levelSize.x,
        static_cast<float>(band * static_cast<uint32_t>(bandHeight + bandGap)) + 0.5f * bandHeight);
}

void KTEngine::StepBand(QFGeoPoint2D& point, int32_t direction) const
{
    const float step = static_cast<float>(bandHeight + bandGap);
    point.y += direction == 1 ? step : -step;
}

void KTEngine::CenterViewOn(const QFGeoPoint2D& point)
{
    leftDrag = rightDrag = false;
    backgroundValid = false;
    QFGeoPoint2D p = Floor(QFGeoPoint2D(point.x - 0.5f * viewSize.x, point.y - 0.5f * viewSize.y));
    if (p.x < 0.0f) p.x = 0.0f;
    if (p.y < 0.0f) p.y = 0.0f;
    // The upper limit after the lower one: a view larger than the level ends at a negative
    // position.
    if (levelSize.x - viewSize.x <= p.x) p.x = levelSize.x - viewSize.x;
    if (levelSize.y - viewSize.y <= p.y) p.y = levelSize.y - viewSize.y;
    const uint32_t band = ClampViewToBand(p);
    SetViewPosition(p);
    m_scroll.horizontalSteps = m_scroll.verticalSteps = 0;
    KTMessageCode floor(GameCommand::SetFloorFromView, static_cast<int32_t>(band));
    KTMessenger::GetInstance()->Dispatch(floor);
}

bool KTEngine::ClampViewPosition(QFGeoPoint2D& point) const
{
    QFGeoBoundingBox2D rect;
    GetViewRect(rect);
    const float w = rect.max.x - rect.min.x, h = rect.max.y - rect.min.y;
    const QFGeoPoint2D before = point;
    if (point.x < 0.0f) point.x = 0.0f;
    if (point.y < 0.0f) point.y = 0.0f;
    if (w + point.x > levelSize.x) point.x = levelSize.x - w;
    if (h + point.y > levelSize.y) point.y = levelSize.y - h;
    return point.x != before.x || point.y != before.y;
}

QFGeoPoint2D KTEngine::CameraOriginFor(const QFGeoPoint2D& point) const
{
    QFGeoPoint2D origin = Floor(QFGeoPoint2D(point.x - 0.5f * viewSize.x, point.y - 0.5f * viewSize.y));
    ClampViewPosition(origin);
    return origin;
}

bool KTEngine::ResizeView(uint16_t width, uint16_t height)
{
    // The map points at the centre of the old view and of the camera's target view.
    const QFGeoVector2D half(0.5f * viewSize.x, 0.5f * viewSize.y);
    const QFGeoPoint2D centre = viewPosition + half;
    const QFGeoPoint2D targetCentre = cameraTarget + half;
    viewSize = QFGeoVector2D(width, height);
    if (m_surfaces) {
        if (backgroundSurface >= 0) m_surfaces->DeleteSurface(backgroundSurface);
        backgroundSurface = m_surfaces->CreateSurface(width, height, 0);
    }
    if (cameraTarget.x != -1.0f) cameraTarget = CameraOriginFor(targetCentre);
    backgroundValid = false;
    viewPosition = CameraOriginFor(centre);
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

bool KTEngine::ClampScroll()
{
    QFGeoBoundingBox2D rect;
    GetViewRect(rect);
    const float w = rect.max.x - rect.min.x, h = rect.max.y - rect.min.y;
    int32_t top = 0, bottom = 0;
    GetBandRange(static_cast<int32_t>(viewPosition.y), top, bottom);
    QFGeoVector2D& s = m_scroll.vector;
    bool whole = true;
    // On an axis where the level (or the band) is smaller than the view, the two limits
    // contradict each other and would throw the view from one to the other: the view keeps
    // its place on that axis.
    if (levelSize.x < w) {
        if (s.x != 0.0f) whole = false;
        m_scroll.horizontalSteps = 0;
        s.x = 0.0f;
    } else if (viewPosition.x + s.x + w > levelSize.x) {
        m_scroll.horizontalSteps = 0;
        s.x = levelSize.x - viewPosition.x - w;
        whole = false;
    }
    if (levelSize.x >= w && viewPosition.x + s.x < 0.0f) {
        m_scroll.horizontalSteps = 0;
        s.x = -viewPosition.x;
        whole = false;
    }
    if (static_cast<float>(bottom - top) < h) {
        if (s.y != 0.0f) whole = false;
        m_scroll.verticalSteps = 0;
        s.y = 0.0f;
    } else {
        if (viewPosition.y + s.y + h > static_cast<float>(bottom)) {
            m_scroll.verticalSteps = 0;
            s.y = static_cast<float>(bottom) - h - viewPosition.y;
            whole = false;
        }
        if (viewPosition.y + s.y < static_cast<float>(top)) {
            m_scroll.verticalSteps = 0;
            s.y = static_cast<float>(top) - viewPosition.y;
            whole = false;
        }
    }
    return whole;
}

bool KTEngine::CanScrollStep(uint32_t direction) const
{
    return cameraTarget.x == -1.0f && direction < scrollKeys.size() && scrollKeys[direction] == 0;
}

void KTEngine::ScrollStep(GameCommand code)
{
    uint32_t direction = 0;
    bool vertical = true, plus = true;
    switch (code) {
        case GameCommand::ScrollDown:
            direction = 3;
            break;
        case GameCommand::ScrollUp:
            direction = 0, plus = false;
            break;
        case GameCommand::ScrollRight:
            direction = 2, vertical = false;
            break;
        case GameCommand::ScrollLeft:
            direction = 1, vertical = false, plus = false;
            break;
        default:
            return;
    }
    if (!CanScrollStep(direction)) return;
    pendingDrop = -1;
    uint16_t& counter = vertical ? m_scroll.verticalSteps : m_scroll.horizontalSteps;
    uint8_t& sense = scrollDirections[vertical ? 1 : 0];
    uint8_t& reverse = vertical ? m_scroll.verticalReverse : m_scroll.horizontalReverse;
    // A run in the other sense starts again from rest.
    if (sense == (plus ? 1 : 0)) {
        counter = 0;
        sense = plus ? 0 : 1;
    } else if (counter < MaxStep) {
        ++counter;
    }
    reverse = plus ? 0 : 1;
    const auto& table = vertical ? m_scroll.secondSteps : m_scroll.firstSteps;
    const float step = plus ? table[counter] : -table[counter];
    (vertical ? m_scroll.vector.y : m_scroll.vector.x) = step;
    scrollKeys[direction] = 1;
    QFGeoBoundingBox2D rect;
    GetViewRect(rect);
    const float extent = vertical ? rect.max.y - rect.min.y : rect.max.x - rect.min.x;
    if (std::fabs(step) > extent) {
        SetScrollState(3);
        m_scroll.horizontalSteps = m_scroll.verticalSteps = 0;
    } else {
        SetScrollState(2);
    }
}

void KTEngine::SetCameraTarget(const QFGeoPoint2D& target, uint16_t speed)
{
    cameraTarget = Floor(target);
    cameraTargetSpeed = speed;
}

void KTEngine::EndCameraMove()
{
    cameraTarget = QFGeoPoint2D(-1.0f, -1.0f);
    cameraSpeed = 1.0f;
    backgroundValid = false;
    m_scroll.vector = QFGeoVector2D(0.0f, 0.0f);
    if (KTTimedElement* element = cameraElement) {
        cameraElement = nullptr;
        element->End();
    }
}

void KTEngine::CameraStep()
{
    KTWorldElement* followed = followedElement >= 0 ? FindById(followedElement) : nullptr;
    // An NPC that dies or falls unconscious is no longer followed, from this frame on.
    if (followed && followMode == 1 && KTElementKind::IsNpc(followed->Kind()) &&
        (followed->IsDead() || followed->IsUnconscious())) {
        followedElement = -1;
        followMode = 0;
        followed = nullptr;
    }
    if (followed && followMode == 1) {
        QFGeoPoint2D position;
        uint16_t floor = 0;
        QFGeoBoundingBox2D area;
        followed->Standing(position, floor, area);
        if (followCountdown == 0) {
            QFGeoVector2D v = position - viewPosition - QFGeoVector2D(followScreenPoint);
            QFGeoVector2D m(0.0f, 0.0f);
            if (!followed->SpriteMotion(m)) m = QFGeoVector2D(0.0f, 0.0f);
            if (m.x == 0.0f && m.y == 0.0f) {
                // A standing element: the view drifts to it in fifteen frames.
                v = QFGeoVector2D(v.x * 0.0333333f, v.y * 0.0333333f);
                followCountdown = 15;
            } else {
                // A moving element: an axis on which its own motion brings it towards its place
                // on the view waits; the others keep up at the element's own speed.
                const QFGeoVector2D q = position + m - QFGeoVector2D(followScreenPoint) - viewPosition;
                if (std::fabs(q.x) < std::fabs(v.x)) v.x = 0.0f;
                if (std::fabs(q.y) < std::fabs(v.y)) v.y = 0.0f;
                if (std::fabs(v.x) >= 1.0f || std::fabs(v.y) >= 1.0f) {
                    followCountdown = 15;
                    const float speed = followed->GetMoveSpeed();
                    if (std::fabs(v.x) > 1.0f) v.x = v.x < 0.0f ? -speed : speed;
                    if (std::fabs(v.y) > 1.0f) v.y = v.y < 0.0f ? -speed : speed;
                }
            }
            followVelocity = QFGeoVector2D(std::floor(v.x), std::floor(v.y));
        }
        if (followCountdown == 0) return;
        --followCountdown;
        m_scroll.vector = followVelocity;
        const QFGeoVector2D on = position - viewPosition;
        if (std::floor(on.x) == std::floor(followScreenPoint.x)) m_scroll.vector.x = 0.0f;
        if (std::floor(on.y) == std::floor(followScreenPoint.y)) m_scroll.vector.y = 0.0f;
        const bool whole = ClampScroll();
        if (whole || m_scroll.vector.x != 0.0f || m_scroll.vector.y != 0.0f) {
            SetScrollState(2);
            return;
        }
    }
    if (cameraTarget.x == -1.0f) return;
    if (cameraTarget == viewPosition) {
        EndCameraMove();
        return;
    }
    const QFGeoVector2D s = cameraTarget - viewPosition;
    QFGeoVector2D r = s.Normalized(1.0f);
    const float speed = cameraTargetSpeed != 0 ? static_cast<float>(cameraTargetSpeed) : cameraSpeed;
    r = QFGeoVector2D(r.x * speed, r.y * speed);
    if (r.LengthSquared(1.0f) > s.LengthSquared(1.0f)) r = s;
    m_scroll.vector = QFGeoVector2D(std::floor(r.x), std::floor(r.y));
    if (!ClampScroll()) {
        EndCameraMove();
        return;
    }
    if (cameraSpeed == 1.0f)
        cameraSpeedIndex = 0;
    else if (cameraSpeedIndex < MaxStep)
        ++cameraSpeedIndex;
    cameraSpeed = m_scroll.firstSteps[cameraSpeedIndex];
    if (m_scroll.vector.x != 0.0f || m_scroll.vector.y != 0.0f) SetScrollState(2);
}

namespace {
// One axis of a box of the view on the wrapped background: one or two runs, each a start in
// the view, its length and its start on the background.
struct WrappedRun {
    float view, length, background;
};
uint32_t WrapAxis(float lo, float hi, float wrap, float extent, WrappedRun (&runs)[2])
{
    float start = lo + wrap;
    if (start >= extent) start -= extent;
    const float length = hi - lo;
    if (start + length <= extent) {
        runs[0] = {lo, length, start};
        return 1;
    }
    const float first = extent - start;
    runs[0] = {lo, first, start};
    runs[1] = {lo + first, length - first, 0.0f};
    return 2;
}

float WrapCoordinate(float value, float extent)
{
    if (extent <= 0.0f) return 0.0f;
    value = std::fmod(value, extent);
    return value < 0.0f ? value + extent : value;
}
}  // namespace

template <class Piece>
void KTEngine::ForEachBackgroundPiece(const QFGeoBoundingBox2D& box, Piece&& piece) const
{
    if (box.max.x <= box.min.x || box.max.y <= box.min.y) return;
    WrappedRun xs[2], ys[2];
    const uint32_t nx = WrapAxis(box.min.x, box.max.x, backgroundWrap.x, viewSize.x, xs);
    const uint32_t ny = WrapAxis(box.min.y, box.max.y, backgroundWrap.y, viewSize.y, ys);
    for (uint32_t j = 0; j < ny; ++j)
        for (uint32_t i = 0; i < nx; ++i) {
            const WrappedRun &x = xs[i], &y = ys[j];
            piece(QFGeoBoundingBox2D(x.view, y.view, x.view + x.length, y.view + y.length),
                  QFGeoBoundingBox2D(x.background, y.background, x.background + x.length,
                                     y.background + y.length));
        }
}

// Whatever of the box lies outside the level (a level smaller than the view) is black rather
// than read from beyond the picture.
void KTEngine::CopyMapToBackground(const QFGeoBoundingBox2D& box)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || mapSurface < 0 || backgroundSurface < 0) return;
    ForEachBackgroundPiece(box, [&](const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& background) {
        const QFGeoPoint2D lo = view.min + QFGeoVector2D(viewPosition),
                           hi = view.max + QFGeoVector2D(viewPosition);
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
    ForEachBackgroundPiece(QFGeoBoundingBox2D(0.0f, 0.0f, viewSize.x, viewSize.y),
                           [&](const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& background) {
                               const QFGeoBoundingBox2D screen(view.min + QFGeoVector2D(screenOffset),
                                                               view.max + QFGeoVector2D(screenOffset));
                               copied = draw->Blit(backgroundSurface, &background, 0, &screen, 0) && copied;
                           });
    return copied;
}

void KTEngine::RedrawBackground()
{
    backgroundWrap = QFGeoPoint2D(0.0f, 0.0f);
    CopyMapToBackground(QFGeoBoundingBox2D(0.0f, 0.0f, viewSize.x, viewSize.y));
    PaintElementsIntoBackground();
}

void KTEngine::ForEachBackgroundPieceOf(const QFGeoBoundingBox2D& box, const BackgroundPiece& piece) const
{
    ForEachBackgroundPiece(box, piece);
}

// The pixels that stay in view stay where they are on the background: only the wrap point
// moves, and the strips that came into view are drawn from the level picture.
void KTEngine::ScrollBackground()
{
    const QFGeoVector2D d = viewPosition - previousViewPosition;
    const float w = viewSize.x, h = viewSize.y;
    const float ax = std::fabs(d.x), ay = std::fabs(d.y);
    if (ax >= w || ay >= h) {
        RedrawBackground();
        return;
    }
    if (d.x == 0.0f && d.y == 0.0f) return;
    backgroundWrap =
        QFGeoPoint2D(WrapCoordinate(backgroundWrap.x + d.x, w), WrapCoordinate(backgroundWrap.y + d.y, h));
    auto strip = [&](const QFGeoBoundingBox2D& box) {
        CopyMapToBackground(box);
        if (m_surfaces) m_grid.DrawGreyZoneMasks(*m_surfaces, viewPosition, box, backgroundWrap);
    };
    if (d.y < 0.0f) strip(QFGeoBoundingBox2D(0.0f, 0.0f, w, ay));
    if (d.y > 0.0f) strip(QFGeoBoundingBox2D(0.0f, h - ay, w, h));
    if (d.x < 0.0f) strip(QFGeoBoundingBox2D(0.0f, 0.0f, ax, h));
    if (d.x > 0.0f) strip(QFGeoBoundingBox2D(w - ax, 0.0f, w, h));
}

// The box selection being dragged, as four edges cut to the play ground.
void KTEngine::DrawRubberBand()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!boxDrag || !draw) return;
    const QFGeoBoundingBox2D playGround = PlayGroundBox();
    const QFGeoPoint2D a = dragStart - viewPosition + QFGeoVector2D(screenOffset);
    const QFGeoPoint2D b = dragCurrent - viewPosition + QFGeoVector2D(screenOffset);
    auto clip = [&](QFGeoPoint2D p) {
        p.x = std::clamp(p.x, playGround.min.x, playGround.max.x - 1.0f);
        p.y = std::clamp(p.y, playGround.min.y, playGround.max.y - 1.0f);
        return p;
    };
    const QFGeoPoint2D p0 = clip(a), p1 = clip(QFGeoPoint2D(b.x, a.y)), p2 = clip(b),
                       p3 = clip(QFGeoPoint2D(a.x, b.y));
    const uint16_t colour = leftDrag ? SelectingColour : DeselectingColour;
    draw->DrawLine(0, p0, p1, colour);
    draw->DrawLine(0, p1, p2, colour);
    draw->DrawLine(0, p2, p3, colour);
    draw->DrawLine(0, p3, p0, colour);
}

int32_t KTEngine::UpdateView()
{
    CameraStep();
    if (!backgroundValid) SetScrollState(3);
    if (!screenIntact) {
        backgroundValid = false;
        screenIntact = true;
        SetScrollState(3);
    }
    if (scrollState == 1 || scrollState == 2) {
        if (!scrollKeys[1] && !scrollKeys[2] && m_scroll.horizontalSteps != 0) {
            --m_scroll.horizontalSteps;
            SetScrollState(2);
            const float step = m_scroll.firstSteps[m_scroll.horizontalSteps];
            m_scroll.vector.x = m_scroll.horizontalReverse ? -step : step;
        }
        if (!scrollKeys[0] && !scrollKeys[3] && m_scroll.verticalSteps != 0) {
            --m_scroll.verticalSteps;
            SetScrollState(2);
            const float step = m_scroll.secondSteps[m_scroll.verticalSteps];
            m_scroll.vector.y = m_scroll.verticalReverse ? -step : step;
        }
    }
    switch (scrollState) {
        case 1:
            if (m_surfaces) m_grid.DrawGreyZones(*m_surfaces, viewPosition, viewSize, backgroundWrap);
            PresentBackground();
            backgroundValid = true;
            previousViewPosition = viewPosition;
            DrawScene(0);
            break;
        case 2:
            ClampScroll();
            if (m_surfaces) m_grid.DrawGreyZones(*m_surfaces, viewPosition, viewSize, backgroundWrap);
            SetViewPosition(viewPosition + m_scroll.vector);
            ScrollBackground();
            PresentBackground();
            backgroundValid = true;
            previousViewPosition = viewPosition;
            if (takesPointer) m_pointerSteps->UpdateHover();
            DrawScene(0);
            break;
        case 3:
            RedrawBackground();
            if (m_surfaces) {
                m_grid.ResetGreyZones();
                m_grid.DrawGreyZones(*m_surfaces, viewPosition, viewSize, backgroundWrap);
            }
            backgroundValid = PresentBackground();
            previousViewPosition = viewPosition;
            DrawScene(0);
            break;
        default:
            backgroundValid = false;
            break;
    }
    UpdateListenerAndMovieEffect();
    DrawRubberBand();
    DrawCentredPictureAndExtras();
    scrollKeys.fill(0);
    scrollState = 1;
    return 0;
}

// The view onto the level picture: where it is, how the camera and the scroll keys move it, how
// it stays inside the level and one floor band, and what it draws around the scene.
#include "game/world/KTWorldView.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTMessage.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTLevelSprite.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTMarkerSprite.h"
#include "game/world/KTWorldOverlayCanvas.h"

namespace {
// Highest index the scroll counters and the camera's speed index climb to; at it they stay put, so
// a long run keeps the last speed of the step tables instead of reading past it.
constexpr uint16_t MaxStep = 31;
// The rubber band's edges: selecting and deselecting.
constexpr uint16_t SelectingColour = 1847;
constexpr uint16_t DeselectingColour = 883;
// The centred picture is drawn keyed, with the marker colour pure blue darkening what lies
// under it to half.
constexpr uint16_t CentredPictureMarker = 31;
constexpr uint16_t CentredPictureShade = 50;
constexpr uint32_t CentredPictureKeyed = 1;
// Side in pixels of one group's square; sixteen of them take 800 pixels.
constexpr float GroupSquare = 50.0f;

QFGeoPoint2D Floor(const QFGeoPoint2D& p) { return QFGeoPoint2D(std::floor(p.x), std::floor(p.y)); }

// Brings a value into the range from 0 up to, but not including, the extent. fmod keeps the sign
// of its first argument, so a negative rest is lifted by one extent: with 800, 810 becomes 10 and
// -10 becomes 790. An extent of 0 would make fmod give NaN, hence the early answer.
float WrapCoordinate(float value, float extent)
{
    if (extent <= 0.0f) return 0.0f;
    value = std::fmod(value, extent);
    return value < 0.0f ? value + extent : value;
}
// The common way out of a failed read or write. The line it reports is the one in this function,
// so the file's own error text is what tells failures apart.
bool Failed(QFFile& file)
{
    return ReportError(false, "KTengine", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}
}  // namespace

// Builds the speed ramp in pixels per step: entry 0 stands still, entry 1 is 6, and the value
// grows by five percent an entry until it passes 31. The entries run 0, 6, 6, 6, 6, 8, 8, 10 and
// so on, and stay at 32 from entry 21.
void KTScrollBlock::FillStepTables()
{
    float g = 6.0f;
    firstSteps[0] = 0.0f;
    for (uint32_t i = 1; i < StepCount; ++i) {
        // Lifts an odd whole part to the next even one, so every step is an even number of pixels:
        // 7.29 becomes 8.29 and is stored as 8. The lift stays in g and so speeds up the growth
        // too.
        if (static_cast<int32_t>(g) % 2 == 1) g += 1.0f;
        firstSteps[i] = std::floor(g);
        if (g < 31.0f) g *= 1.05f;
    }
    secondSteps = firstSteps;
}

// One sequence of calls serves both directions, so the order and the types of the values are the
// file's layout: changing either makes existing savegames unreadable.
bool KTScrollBlock::Serialize(QFFile& file)
{
    // A read fills a copy and takes it only whole: a block cut short leaves this one as it was.
    KTScrollBlock read = *this;
    KTScrollBlock& block = file.IsReading() ? read : *this;
    // Holds a 16-bit place in the file between the step counters and the surfaces; it is written
    // as 0 and its read value is dropped.
    uint16_t padding = 0;
    // The vector's type tag is written as 0 and ignored when read.
    uint32_t tag = 0;
    // The vector passes through these two floats; a read puts them together again only after every
    // value has arrived.
    float x = block.vector.x, y = block.vector.y;
    if (file.ReadWriteValue(block.horizontalReverse) < 0 || file.ReadWriteValue(block.verticalReverse) < 0 ||
        file.ReadWriteValue(block.horizontalSteps) < 0 || file.ReadWriteValue(block.verticalSteps) < 0 ||
        file.ReadWriteValue(padding) < 0 || file.ReadWriteValue(block.surfaces[0]) < 0 ||
        file.ReadWriteValue(block.surfaces[1]) < 0)
        return Failed(file);
    for (float& f : block.firstSteps)
        if (file.ReadWriteValue(f) < 0) return Failed(file);
    for (float& f : block.secondSteps)
        if (file.ReadWriteValue(f) < 0) return Failed(file);
    if (file.ReadWriteValue(tag) < 0 || file.ReadWriteValue(x) < 0 || file.ReadWriteValue(y) < 0)
        return Failed(file);
    if (!file.IsReading()) return true;
    // Surfaces belong to the world that made them, never to a file.
    read.surfaces[0] = read.surfaces[1] = 0;
    read.vector = QFGeoVector2D(x, y);
    *this = read;
    return true;
}

// The step tables must be filled before the first scroll or camera move, as both take their speeds
// from them. Reading a savegame later replaces them with the file's tables.
KTWorldView::KTWorldView(const QFGeoVector2D& levelSize, uint16_t width, uint16_t height)
    : m_levelSize(levelSize), m_size(width, height)
{
    m_scroll.FillStepTables();
}

KTWorldView::~KTWorldView() = default;

// Listens for exactly as long as it lives: the destructor takes the same pointer off the messenger
// again. The messenger must therefore exist at both moments.
KTWorldView::Input::Input(KTWorldView& owner) : view(owner) { KTMessenger::GetInstance()->AddListener(this); }

KTWorldView::Input::~Input() { KTMessenger::GetInstance()->RemoveListener(this); }

// Turns the four scroll commands into scroll steps and answers true for them even when ScrollStep
// refuses the step. While ownerScrolls is set they pass by unanswered, like any other message.
bool KTWorldView::Input::HandleEvent(KTMessage& message)
{
    if (message.category != MessageCategory::GameCommand || ownerScrolls) return false;
    // The category test above is what makes this cast valid; it has to stay in front.
    const GameCommand code = static_cast<KTMessageCode&>(message).code;
    switch (code) {
        case GameCommand::ScrollDown:
        case GameCommand::ScrollUp:
        case GameCommand::ScrollRight:
        case GameCommand::ScrollLeft:
            view.ScrollStep(code);
            return true;
        default:
            return false;
    }
}

// ---- Where the view is ----

void KTWorldView::SetPosition(const QFGeoPoint2D& point) { m_position = Floor(point); }

// The view's rectangle with its corner at 0,0; the clamping and scrolling code takes only its
// width and height. Box gives the same rectangle in map coordinates, PlayGroundBox in screen
// coordinates.
void KTWorldView::GetRect(QFGeoBoundingBox2D& box) const
{
    box = QFGeoBoundingBox2D(0.0f, 0.0f, m_size.x, m_size.y);
}

QFGeoBoundingBox2D KTWorldView::Box() const
{
    return QFGeoBoundingBox2D(m_position, m_position + QFGeoVector2D(m_size));
}

QFGeoBoundingBox2D KTWorldView::PlayGroundBox() const
{
    return QFGeoBoundingBox2D(m_screenOffset, m_screenOffset + QFGeoVector2D(m_size));
}

// Jumps the view so that the point is in its middle, as far as the level and the band allow. It
// ends drags and key runs and announces the floor, which OriginFor, the same calculation without
// side effects, does not.
void KTWorldView::CenterOn(const QFGeoPoint2D& point)
{
    m_leftDrag = m_rightDrag = false;
    m_backgroundValid = false;
    QFGeoPoint2D p = Floor(QFGeoPoint2D(point.x - 0.5f * m_size.x, point.y - 0.5f * m_size.y));
    if (p.x < 0.0f) p.x = 0.0f;
    if (p.y < 0.0f) p.y = 0.0f;
    // The upper limit after the lower one: a view larger than the level ends at a negative
    // position.
    if (m_levelSize.x - m_size.x <= p.x) p.x = m_levelSize.x - m_size.x;
    if (m_levelSize.y - m_size.y <= p.y) p.y = m_levelSize.y - m_size.y;
    // The band limit comes last and so wins over the level's limits. The band is the one under the
    // view's top edge, not the one under the requested point.
    const uint32_t band = ClampToBand(p);
    SetPosition(p);
    m_scroll.horizontalSteps = m_scroll.verticalSteps = 0;
    // Sent once the new position is set, so a listener that asks the view where it is gets the new
    // place.
    KTMessageCode floor(GameCommand::SetFloorFromView, static_cast<int32_t>(band));
    KTMessenger::GetInstance()->Dispatch(floor);
}

// Keeps a view origin inside the level, without regard to bands, and tells whether it had to move
// it. The far limit is applied last: a view 800 wide on a level 600 wide ends at x = -200.
bool KTWorldView::ClampPosition(QFGeoPoint2D& point) const
{
    QFGeoBoundingBox2D rect;
    GetRect(rect);
    const float w = rect.max.x - rect.min.x, h = rect.max.y - rect.min.y;
    const QFGeoPoint2D before = point;
    if (point.x < 0.0f) point.x = 0.0f;
    if (point.y < 0.0f) point.y = 0.0f;
    if (w + point.x > m_levelSize.x) point.x = m_levelSize.x - w;
    if (h + point.y > m_levelSize.y) point.y = m_levelSize.y - h;
    return point.x != before.x || point.y != before.y;
}

// The origin that shows the point in the middle of the view, limited first by the level and then
// by the band. Resize and AfterSaveGameRead use it to fit a place to the present view size.
QFGeoPoint2D KTWorldView::OriginFor(const QFGeoPoint2D& point) const
{
    QFGeoPoint2D origin = Floor(QFGeoPoint2D(point.x - 0.5f * m_size.x, point.y - 0.5f * m_size.y));
    ClampPosition(origin);
    ClampToBand(origin);
    return origin;
}

void KTWorldView::Resize(uint16_t width, uint16_t height)
{
    // The map points at the centre of the old view and of the camera's target view.
    const QFGeoVector2D half(0.5f * m_size.x, 0.5f * m_size.y);
    // Both centres need the old size, so they are taken before m_size changes. A view 800 wide at
    // x = 100 has its centre at 500; at 1000 wide it moves to x = 0 and keeps that centre.
    const QFGeoPoint2D centre = m_position + half;
    const QFGeoPoint2D targetCentre = m_cameraTarget + half;
    m_size = QFGeoVector2D(width, height);
    // An x of -1 means that no camera move is under way; it is a mark and not a place, so it must
    // not be recalculated.
    if (m_cameraTarget.x != -1.0f) m_cameraTarget = OriginFor(targetCentre);
    m_backgroundValid = false;
    m_position = OriginFor(centre);
}

// ---- The level's floor bands ----

// A profile without band numbers (height and gap 0) has one band, the whole level: the band
// arithmetic would otherwise divide by zero.
uint32_t KTWorldView::CoordinateToBand(float y) const
{
    // One band and the gap below it; bands follow each other at this distance from the top of the
    // level.
    const uint32_t period = static_cast<uint32_t>(m_bandHeight + m_bandGap);
    // A point above the level (a view taller than the level is centred above it) lies in the
    // first band, not in one counted from the top of the unsigned range.
    if (period == 0 || !(y >= 0.0f)) return 0;
    const uint32_t whole = static_cast<uint32_t>(static_cast<int32_t>(y));
    // Adding half the gap splits it between its two neighbours. With height 580 and gap 20, y =
    // 589 gives 599 / 600 = band 0, and y = 590 gives 600 / 600 = band 1. The result is not
    // limited to the level's band count.
    return (whole + static_cast<uint32_t>(m_bandGap) / 2) / period;
}

// The last band needs no gap below it, so one gap is added before dividing: a level 1780 high with
// height 580 and gap 20 has 1800 / 600 = 3 bands.
uint32_t KTWorldView::GetLevelBandCount() const
{
    const uint32_t period = static_cast<uint32_t>(m_bandHeight + m_bandGap);
    if (period == 0) return 1;
    return (static_cast<uint32_t>(m_levelSize.y) + static_cast<uint32_t>(m_bandGap)) / period;
}

// Judged by the middle of the view, whereas ClampToBand and ClampScroll go by its top edge.
uint32_t KTWorldView::GetViewBand() const { return CoordinateToBand(m_position.y + 0.5f * m_size.y); }

// Gives the band of y and the band's limits without the gap, so a y inside a gap lies outside the
// range it gets. With height 580 and gap 20, y = 585 gives band 0 with 0 to 580, and y = 595 gives
// band 1 with 600 to 1180.
uint32_t KTWorldView::GetBandRange(int32_t y, int32_t& top, int32_t& bottom) const
{
    if (m_bandHeight + m_bandGap <= 0) {
        top = 0;
        bottom = static_cast<int32_t>(m_levelSize.y);
        return 0;
    }
    const uint32_t band = CoordinateToBand(static_cast<float>(y));
    top = static_cast<int32_t>(band) * (m_bandHeight + m_bandGap);
    bottom = top + m_bandHeight;
    return band;
}

// Moves a view origin so that the view does not reach past its band, and returns that band. With
// bands of 580 and a view 400 high, y = 300 becomes 580 - 400 = 180. With a gap of 20, y = 595
// already counts as band 1 and becomes 600.
uint32_t KTWorldView::ClampToBand(QFGeoPoint2D& point) const
{
    int32_t top = 0, bottom = 0;
    const uint32_t band = GetBandRange(static_cast<int32_t>(point.y), top, bottom);
    if (point.y < static_cast<float>(top))
        point.y = static_cast<float>(top);
    else if (point.y > static_cast<float>(bottom - static_cast<int32_t>(m_size.y)))
        point.y = static_cast<float>(bottom - static_cast<int32_t>(m_size.y));
    return band;
}

// A map point: the middle of the level's width and of the band's height, gap left out. Band 1 with
// height 580 and gap 20 gives y = 600 + 290 = 890.
QFGeoPoint2D KTWorldView::GetBandCentre(uint32_t band) const
{
    return QFGeoPoint2D(
        0.5f * m_levelSize.x,
        static_cast<float>(band * static_cast<uint32_t>(m_bandHeight + m_bandGap)) + 0.5f * m_bandHeight);
}

// Direction 1 goes one band down, every other value one band up. Nothing is limited here, so the
// result may lie outside the level until the caller clamps it.
void KTWorldView::StepBand(QFGeoPoint2D& point, int32_t direction) const
{
    const float step = static_cast<float>(m_bandHeight + m_bandGap);
    point.y += direction == 1 ? step : -step;
}

// ---- The scroll ----

bool KTWorldView::ClampScroll()
{
    // Shortens the pending scroll vector so that the view would stay inside the level and its
    // band; the position itself is not touched. The answer is true when nothing was cut. A cut
    // axis also loses its step counter, so a key run does not go on pushing against the edge.
    QFGeoBoundingBox2D rect;
    GetRect(rect);
    const float w = rect.max.x - rect.min.x, h = rect.max.y - rect.min.y;
    int32_t top = 0, bottom = 0;
    // The band comes from where the view is now, before the vector is added, so scrolling cannot
    // carry it into the next band.
    GetBandRange(static_cast<int32_t>(m_position.y), top, bottom);
    QFGeoVector2D& s = m_scroll.vector;
    bool whole = true;
    // On an axis where the level (or the band) is smaller than the view, the two limits
    // contradict each other and would throw the view from one to the other: the view keeps
    // its place on that axis.
    if (m_levelSize.x < w) {
        if (s.x != 0.0f) whole = false;
        m_scroll.horizontalSteps = 0;
        s.x = 0.0f;
    } else if (m_position.x + s.x + w > m_levelSize.x) {
        m_scroll.horizontalSteps = 0;
        // Leaves just the way to the edge: at x = 1190 with a view 800 wide on a level 2000 wide,
        // a step of 32 becomes 10.
        s.x = m_levelSize.x - m_position.x - w;
        whole = false;
    }
    // The width test keeps out the level narrower than the view, which the first branch has
    // already settled.
    if (m_levelSize.x >= w && m_position.x + s.x < 0.0f) {
        m_scroll.horizontalSteps = 0;
        s.x = -m_position.x;
        whole = false;
    }
    if (static_cast<float>(bottom - top) < h) {
        // A vector that asked for nothing on this axis still counts as taken whole.
        if (s.y != 0.0f) whole = false;
        m_scroll.verticalSteps = 0;
        s.y = 0.0f;
    } else {
        if (m_position.y + s.y + h > static_cast<float>(bottom)) {
            m_scroll.verticalSteps = 0;
            s.y = static_cast<float>(bottom) - h - m_position.y;
            whole = false;
        }
        if (m_position.y + s.y < static_cast<float>(top)) {
            m_scroll.verticalSteps = 0;
            s.y = static_cast<float>(top) - m_position.y;
            whole = false;
        }
    }
    return whole;
}

// Keys have no effect during a camera move, and each direction gets one step until EndFrame clears
// its flag. The size test must come before the index.
bool KTWorldView::CanScrollStep(uint32_t direction) const
{
    return m_cameraTarget.x == -1.0f && direction < m_scrollKeys.size() && m_scrollKeys[direction] == 0;
}

// Takes one key command into the scroll vector of its axis. The longer a direction is kept up, the
// higher its counter climbs in the step table; DecayKeyScroll lets it run out afterwards.
void KTWorldView::ScrollStep(GameCommand code)
{
    // Index into m_scrollKeys: 0 up, 1 left, 2 right, 3 down. DecayKeyScroll relies on the same
    // numbers.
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
    // Only an accepted step clears the pending drop; a refused one has returned before this.
    m_pendingDrop = -1;
    uint16_t& counter = vertical ? m_scroll.verticalSteps : m_scroll.horizontalSteps;
    // Per axis, 0 after a run to the right or down and 1 after one to the left or up.
    uint8_t& sense = m_scrollDirections[vertical ? 1 : 0];
    uint8_t& reverse = vertical ? m_scroll.verticalReverse : m_scroll.horizontalReverse;
    // A run in the other sense starts again from rest.
    if (sense == (plus ? 1 : 0)) {
        // Table entry 0 is 0, so the command that turns the direction brings the axis to rest, and
        // the next one starts with 6 pixels.
        counter = 0;
        sense = plus ? 0 : 1;
    } else if (counter < MaxStep) {
        ++counter;
    }
    reverse = plus ? 0 : 1;
    const auto& table = vertical ? m_scroll.secondSteps : m_scroll.firstSteps;
    const float step = plus ? table[counter] : -table[counter];
    (vertical ? m_scroll.vector.y : m_scroll.vector.x) = step;
    // Blocks a second step this way until EndFrame and keeps DecayKeyScroll off this axis
    // meanwhile.
    m_scrollKeys[direction] = 1;
    QFGeoBoundingBox2D rect;
    GetRect(rect);
    const float extent = vertical ? rect.max.y - rect.min.y : rect.max.x - rect.min.x;
    // A step longer than the view itself gets state 3 and clears the counters, so no run-out
    // follows it.
    if (std::fabs(step) > extent) {
        SetScrollState(3);
        m_scroll.horizontalSteps = m_scroll.verticalSteps = 0;
    } else {
        SetScrollState(2);
    }
}

// Lets an axis slow down once neither of its keys was used this frame, going back one table entry
// a call. From counter 5 the steps are 6, 6, 6, 6 and then 0, which also leaves the vector at
// rest. It must run before EndFrame, which clears the key flags it tests.
void KTWorldView::DecayKeyScroll()
{
    if (m_scrollState != 1 && m_scrollState != 2) return;
    if (!m_scrollKeys[1] && !m_scrollKeys[2] && m_scroll.horizontalSteps != 0) {
        --m_scroll.horizontalSteps;
        SetScrollState(2);
        const float step = m_scroll.firstSteps[m_scroll.horizontalSteps];
        m_scroll.vector.x = m_scroll.horizontalReverse ? -step : step;
    }
    if (!m_scrollKeys[0] && !m_scrollKeys[3] && m_scroll.verticalSteps != 0) {
        --m_scroll.verticalSteps;
        SetScrollState(2);
        const float step = m_scroll.secondSteps[m_scroll.verticalSteps];
        m_scroll.vector.y = m_scroll.verticalReverse ? -step : step;
    }
}

// Opens the directions for the next frame's keys. State 1 is one of the two in which
// DecayKeyScroll works, so a run can go on slowing down without new commands.
void KTWorldView::EndFrame()
{
    m_scrollKeys.fill(0);
    m_scrollState = 1;
}

// ---- The cached background ----

void KTWorldView::MoveBackgroundWrap(const QFGeoVector2D& d)
{
    // Moves the wrap point by the scroll and keeps it within one view size: 790 moved by 20 in a
    // view 800 wide becomes 10.
    m_backgroundWrap = QFGeoPoint2D(WrapCoordinate(m_backgroundWrap.x + d.x, m_size.x),
                                    WrapCoordinate(m_backgroundWrap.y + d.y, m_size.y));
}

// ---- The camera and the follow ----

void KTWorldView::SetCameraTarget(const QFGeoPoint2D& target, uint16_t speed)
{
    // The target is the view's top left corner, not its middle. The middle is kept beside it so
    // that AfterSaveGameRead can work the corner out again for another view size. A speed of 0
    // leaves the pace to the ramp in CameraTargetStep.
    m_cameraTarget = Floor(target);
    m_cameraTargetPoint =
        QFGeoPoint2D(m_cameraTarget.x + 0.5f * m_size.x, m_cameraTarget.y + 0.5f * m_size.y);
    m_cameraTargetSpeed = speed;
}

bool KTWorldView::SerializeCamera(QFFile& file)
{
    // Position and target go through local values and are taken over only when all the camera's
    // values were read. The scroll block follows directly behind them in the file.
    float px = m_position.x, py = m_position.y, tx = m_cameraTarget.x, ty = m_cameraTarget.y;
    if (file.ReadWriteValue(px) < 0 || file.ReadWriteValue(py) < 0 || file.ReadWriteValue(tx) < 0 ||
        file.ReadWriteValue(ty) < 0 || file.ReadWriteValue(m_cameraTargetSpeed) < 0 ||
        file.ReadWriteValue(m_cameraSpeed) < 0 || file.ReadWriteValue(m_cameraSpeedIndex) < 0)
        return Failed(file);
    if (file.IsReading()) {
        m_position = QFGeoPoint2D(px, py);
        m_cameraTarget = QFGeoPoint2D(tx, ty);
    }
    return m_scroll.Serialize(file);
}

bool KTWorldView::SerializeTargetPoint(QFFile& file)
{
    // The point's type tag is written as 0 and ignored when read.
    uint32_t tag = 0;
    float x = m_cameraTargetPoint.x, y = m_cameraTargetPoint.y;
    if (file.ReadWriteValue(tag) < 0 || file.ReadWriteValue(x) < 0 || file.ReadWriteValue(y) < 0 ||
        file.ReadWriteValue(m_followMode) < 0)
        return Failed(file);
    if (file.IsReading()) m_cameraTargetPoint = QFGeoPoint2D(x, y);
    return true;
}

// Fits the read camera to this view, so both SerializeCamera and SerializeTargetPoint must have
// run before. What the pointer touched and any drag belong to the session before the read and are
// dropped.
void KTWorldView::AfterSaveGameRead()
{
    m_takesPointer = false;
    m_elementUnderPointer = m_previousElementUnderPointer = -1;
    m_hoveredSector = nullptr;
    m_leftDrag = m_rightDrag = m_boxDrag = false;
    m_doorHighlight = 0;
    // The middle is taken with the present size, so a whole-numbered position within the limits
    // comes back unchanged; any other is moved inside them.
    SetPosition(OriginFor(QFGeoPoint2D(m_position.x + 0.5f * m_size.x, m_position.y + 0.5f * m_size.y)));
    // Starts from the stored middle, as the stored corner fits only the view size it was saved
    // with: a middle of x = 500 means corner 100 at 800 wide, but 0 at 1000 wide.
    if (m_cameraTarget.x != -1.0f) m_cameraTarget = OriginFor(m_cameraTargetPoint);
}

void KTWorldView::EndCameraMove()
{
    m_cameraTarget = QFGeoPoint2D(-1.0f, -1.0f);
    // The value 1 makes CameraTargetStep start its ramp from entry 0 at the next move.
    m_cameraSpeed = 1.0f;
    m_backgroundValid = false;
    m_scroll.vector = QFGeoVector2D(0.0f, 0.0f);
    EndCameraElement();
}

// The pointer is cleared before End is called, so a call that comes back here from End finds
// nothing and the element is not ended twice.
void KTWorldView::EndCameraElement()
{
    if (KTTimedElement* element = m_cameraElement) {
        m_cameraElement = nullptr;
        element->End();
    }
}

// Keeps the followed element at m_followScreenPoint within the view. A velocity is chosen when the
// countdown is 0 and then held for fifteen calls. False means the limits cut the step to a
// standstill; true also covers the case with nothing to do.
bool KTWorldView::FollowStep(const QFGeoPoint2D& position, const QFGeoVector2D& motion, float moveSpeed)
{
    if (m_followCountdown == 0) {
        // How far the element is from its wanted place on the view, which is also the way the view
        // has to go.
        QFGeoVector2D v = position - m_position - QFGeoVector2D(m_followScreenPoint);
        if (motion.x == 0.0f && motion.y == 0.0f) {
            // A standing element: the view drifts to it in fifteen frames.
            v = QFGeoVector2D(v.x * 0.0333333f, v.y * 0.0333333f);
            m_followCountdown = 15;
        } else {
            // A moving element: an axis on which its own motion brings it towards its place on
            // the view waits; the others keep up at the element's own speed.
            const QFGeoVector2D q = position + motion - QFGeoVector2D(m_followScreenPoint) - m_position;
            // An element 40 pixels too far right that moves 5 to the left will be 35 away, so the
            // view waits on x; moving 5 to the right makes it 45, and the view goes after it.
            if (std::fabs(q.x) < std::fabs(v.x)) v.x = 0.0f;
            if (std::fabs(q.y) < std::fabs(v.y)) v.y = 0.0f;
            // Below one pixel on both axes the countdown stays 0: the view rests, and the next
            // call measures again.
            if (std::fabs(v.x) >= 1.0f || std::fabs(v.y) >= 1.0f) {
                m_followCountdown = 15;
                if (std::fabs(v.x) > 1.0f) v.x = v.x < 0.0f ? -moveSpeed : moveSpeed;
                if (std::fabs(v.y) > 1.0f) v.y = v.y < 0.0f ? -moveSpeed : moveSpeed;
            }
        }
        // Rounds towards minus, to whole pixels: a standing element 100 pixels away gives 3 a call
        // to the right, but -4 to the left.
        m_followVelocity = QFGeoVector2D(std::floor(v.x), std::floor(v.y));
    }
    if (m_followCountdown == 0) return true;
    --m_followCountdown;
    m_scroll.vector = m_followVelocity;
    const QFGeoVector2D on = position - m_position;
    // An axis stops as soon as the element is on its wanted pixel, even while the held velocity
    // still has calls to go.
    if (std::floor(on.x) == std::floor(m_followScreenPoint.x)) m_scroll.vector.x = 0.0f;
    if (std::floor(on.y) == std::floor(m_followScreenPoint.y)) m_scroll.vector.y = 0.0f;
    const bool whole = ClampScroll();
    if (whole || m_scroll.vector.x != 0.0f || m_scroll.vector.y != 0.0f) {
        SetScrollState(2);
        return true;
    }
    return false;
}

// One step of the camera towards its target, put into the scroll vector. The move ends on arrival
// or as soon as the level or band limits cut a step; EndCameraMove then clears that step, so the
// cut remainder is not travelled.
void KTWorldView::CameraTargetStep()
{
    if (m_cameraTarget.x == -1.0f) return;
    if (m_cameraTarget == m_position) {
        EndCameraMove();
        return;
    }
    const QFGeoVector2D s = m_cameraTarget - m_position;
    QFGeoVector2D r = s.Normalized(1.0f);
    // A set speed stays constant; with 0 the camera's own speed applies, which begins at 1 and
    // then follows the step table: 0, 6, 6, 6, 6, 8.
    const float speed = m_cameraTargetSpeed != 0 ? static_cast<float>(m_cameraTargetSpeed) : m_cameraSpeed;
    r = QFGeoVector2D(r.x * speed, r.y * speed);
    // The last step goes exactly to the target, which the equality test above needs. With (3, 4)
    // left and speed 10, r is (6, 8), longer than the way, and becomes (3, 4).
    if (r.LengthSquared(1.0f) > s.LengthSquared(1.0f)) r = s;
    m_scroll.vector = QFGeoVector2D(std::floor(r.x), std::floor(r.y));
    if (!ClampScroll()) {
        EndCameraMove();
        return;
    }
    // The speed 1 left by EndCameraMove marks a new move and resets the index; later calls climb
    // one entry each up to MaxStep.
    if (m_cameraSpeed == 1.0f)
        m_cameraSpeedIndex = 0;
    else if (m_cameraSpeedIndex < MaxStep)
        ++m_cameraSpeedIndex;
    m_cameraSpeed = m_scroll.firstSteps[m_cameraSpeedIndex];
    if (m_scroll.vector.x != 0.0f || m_scroll.vector.y != 0.0f) SetScrollState(2);
}

// ---- The pointer and the drags ----

void KTWorldView::DrawRubberBand() const
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!m_boxDrag || !draw) return;
    const QFGeoBoundingBox2D playGround = PlayGroundBox();
    // Drag points are kept on the map, so the start stays with the ground while the view scrolls;
    // here they become screen points.
    const QFGeoPoint2D a = m_dragStart - m_position + QFGeoVector2D(m_screenOffset);
    const QFGeoPoint2D b = m_dragCurrent - m_position + QFGeoVector2D(m_screenOffset);
    // Each corner is held inside the play ground by itself, so a band reaching beyond it is drawn
    // along its edge. The far side is exclusive: a ground from 0 to 800 allows up to 799.
    auto clip = [&](QFGeoPoint2D p) {
        p.x = std::clamp(p.x, playGround.min.x, playGround.max.x - 1.0f);
        p.y = std::clamp(p.y, playGround.min.y, playGround.max.y - 1.0f);
        return p;
    };
    const QFGeoPoint2D p0 = clip(a), p1 = clip(QFGeoPoint2D(b.x, a.y)), p2 = clip(b),
                       p3 = clip(QFGeoPoint2D(a.x, b.y));
    const uint16_t colour = m_leftDrag ? SelectingColour : DeselectingColour;
    draw->DrawLine(0, p0, p1, colour);
    draw->DrawLine(0, p1, p2, colour);
    draw->DrawLine(0, p2, p3, colour);
    draw->DrawLine(0, p3, p0, colour);
}

// Has to be called for an element that goes away, as these references are plain ids that would
// otherwise outlive it; -1 means none.
void KTWorldView::ForgetElement(int32_t id)
{
    for (int32_t* ref :
         {&m_followedElement, &m_inspectedElement, &m_elementUnderPointer, &m_previousElementUnderPointer})
        if (*ref == id) *ref = -1;
}

// ---- The markers ----

void KTWorldView::PrepareMarkers()
{
    // Makes what is still absent and keeps the rest, so it can be called again. The canvas comes
    // first because the markers are built on it. Without a draw manager or frames nothing is made,
    // but markers that exist are still prepared.
    QFDrawManager* draw = QFDrawManager::GetInstance();
    KTFrameHolder* frames = KTFrameHolder::Instance();
    if (draw && frames) {
        if (!m_markerCanvas) m_markerCanvas = std::make_unique<KTDrawManagerCanvas>(*draw);
        if (!m_groundMarks)
            m_groundMarks =
                std::make_unique<KTGroundMark>(std::make_unique<KTMarkerSprite>(), *m_markerCanvas, *frames);
        if (!m_blinkMarker)
            m_blinkMarker =
                std::make_unique<KTBlinkMarker>(std::make_unique<KTMarkerSprite>(), *m_markerCanvas, *frames);
        if (!m_worldMarker)
            m_worldMarker = std::make_unique<KTWorldMarker3D>(std::make_unique<KTMarkerSprite>(),
                                                              *m_markerCanvas, *frames);
    }
    if (m_groundMarks) m_groundMarks->Prepare();
    if (m_blinkMarker) m_blinkMarker->Prepare();
    if (m_worldMarker) m_worldMarker->RenderModel();
}

// ---- The extras ----

void KTWorldView::SetGroupSlot(uint16_t index, uint16_t colour)
{
    // Colour 0 empties a slot: DrawScreenExtras skips it.
    if (index >= GroupSlotCount) {
        ReportError(false, "KTengine", __LINE__, "VERBOTEN : Group slot %u out of range 0-15 !",
                    static_cast<unsigned>(index));
        return;
    }
    m_groupSlots[index] = colour;
}

// Made at first use; as long as none could be made the answer is null and the next call tries
// again, so callers must test it.
KTWorldMovieEffect* KTWorldView::MovieEffect()
{
    if (!m_movieEffect) m_movieEffect = KTInterfaceServices::Get().CreateMovieEffect();
    return m_movieEffect.get();
}

// The sound is heard from the middle of the view, in map coordinates and with that point's band,
// while the movie effect is drawn in screen coordinates.
void KTWorldView::UpdateListenerAndMovieEffect()
{
    const QFGeoPoint2D centre(m_position.x + 0.5f * m_size.x, m_position.y + 0.5f * m_size.y);
    if (KTSound* sound = KTSound::GetInstance()) sound->SetListener(centre, CoordinateToBand(centre.y));
    if (KTWorldMovieEffect* effect = MovieEffect()) effect->Draw(PlayGroundBox());
}

void KTWorldView::DrawCentredPicture() const
{
    if (m_centredPicture == -1) return;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    QFResourceManager* resources = QFResourceManager::GetInstance();
    if (!draw || !resources) return;
    int32_t surface = 0;
    // A state the resources do not hold draws nothing: its surface 0 would name the back buffer
    // itself.
    if (!resources->GetStateSurfaceUnchecked(CentredPictureResource, static_cast<uint32_t>(m_centredPicture),
                                             surface) ||
        surface <= 0)
        return;
    const QFGeoVector2D size = draw->GetSurfaceSize(surface);
    // Centred in the play ground rather than the whole screen, on whole pixels: a picture 300 wide
    // in a view 800 wide starts 250 from the left edge.
    const float x = std::floor(m_screenOffset.x + 0.5f * (m_size.x - size.x));
    const float y = std::floor(m_screenOffset.y + 0.5f * (m_size.y - size.y));
    QFGeoBoundingBox2D target(x, y, x + size.x, y + size.y);
    QFGeoBoundingBox2D source(0.0f, 0.0f, size.x, size.y);
    draw->ClipToScreen(target, source);
    // Nothing is left to draw when the picture lies wholly off the screen.
    if (target.max.x <= target.min.x || target.max.y <= target.min.y) return;
    draw->BlitSoftware(surface, &source, 0, &target, CentredPictureMarker, CentredPictureShade,
                       CentredPictureKeyed);
}

// The group squares stand along the bottom of the whole screen, not of the play ground, each at
// the place of its slot: slot 3 covers x from 150 to 200, and an empty slot leaves a hole.
void KTWorldView::DrawScreenExtras() const
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) {
        const float width = static_cast<float>(draw->GetWidth()),
                    bottom = static_cast<float>(draw->GetHeight());
        for (uint32_t i = 0; i < GroupSlotCount; ++i) {
            const float left = GroupSquare * static_cast<float>(i);
            // A screen narrower than the sixteen squares shows those that begin on it.
            if (left >= width) break;
            if (m_groupSlots[i] == 0) continue;
            const QFGeoBoundingBox2D square(left, bottom - GroupSquare, left + GroupSquare, bottom);
            draw->Fill(0, &square, m_groupSlots[i], 0);
        }
    }
    if (m_seekPointsSwitch) DrawSeekPoints();
}

void KTWorldView::DrawSeekPoints() const
{
    if (!m_overlayCanvas) return;
    constexpr float kHalfFrame = 5.0f;
    constexpr float kTriangle = 10.0f;
    const QFGeoBoundingBox2D view = Box();
    const QFGeoVector2D corner(view.min.x, view.min.y);
    for (const std::unique_ptr<KTSeekPoint>& seek : KTLevelAI::SeekPoints()) {
        const QFGeoPoint2D centre(seek->x, seek->y);
        const QFGeoBoundingBox2D frame(centre.x - kHalfFrame, centre.y - kHalfFrame, centre.x + kHalfFrame,
                                       centre.y + kHalfFrame);
        // The small frame alone decides: a point whose frame is out of view loses its triangles
        // too, although they reach 10 pixels from the centre and the frame only 5.
        if (!frame.Intersects(view)) continue;
        m_overlayCanvas->DrawFrame(0, QFGeoBoundingBox2D(frame.min.Minus(corner), frame.max.Minus(corner)),
                                   SeekPointColour);
        for (uint32_t i = 0; i < seek->directions.Count(); ++i) {
            const uint32_t d = seek->directions.At(i);
            QFGeoPoint2D tip, left, right;
            // A narrow triangle pointing in direction d of sixteen: its base corners lie one
            // direction either side of the opposite one, d + 8. For d = 12 they are 19 % 16 = 3
            // and 21 % 16 = 5.
            tip.FromDirection16(d, 1.0f);
            left.FromDirection16((d + 7) % 16, 1.0f);
            right.FromDirection16((d + 9) % 16, 1.0f);
            const auto at = [&](const QFGeoPoint2D& unit) {
                return QFGeoPoint2D(centre.x + kTriangle * unit.x - corner.x,
                                    centre.y + kTriangle * unit.y - corner.y);
            };
            m_overlayCanvas->DrawLine(0, at(tip), at(left), SeekDirectionColour);
            m_overlayCanvas->DrawLine(0, at(left), at(right), SeekDirectionColour);
            m_overlayCanvas->DrawLine(0, at(right), at(tip), SeekDirectionColour);
        }
    }
}

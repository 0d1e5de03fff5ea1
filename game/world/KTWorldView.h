#pragma once
// The world's view onto the level picture: where it lies on the map and on the screen, its
// floor bands, the smooth scroll of the keys and the screen edges with its decay, the camera's
// moves and the follow of an element, the box selection being dragged, the pointer's state in
// the scene, the markers drawn under the characters and the extras drawn around the view. The
// world owns one; what needs the world's elements, level picture or scene stays with the world,
// which hands the view what it needs of them (a followed element's place and motion).

#include <array>
#include <cstdint>
#include <memory>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/app/KTCodes.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTMessageListener.h"
#include "game/level/KTBlinkMarker.h"
#include "game/level/KTGroundMark.h"
#include "game/level/KTWorldMarker3D.h"
#include "game/sequences/KTSequenceManager.h"

class KTSector;
class KTWorldOverlayCanvas;
class QFFile;

// The smooth-scroll state, saved as its raw 284 bytes.
struct KTScrollBlock {
    static constexpr uint32_t StepCount = 32;
    static constexpr uint32_t SavedSize = 284;

    uint8_t horizontalReverse = 0;
    uint8_t verticalReverse = 0;
    uint16_t horizontalSteps = 0;
    uint16_t verticalSteps = 0;
    uint32_t surfaces[2] = {0, 0};
    std::array<float, StepCount> firstSteps{};
    std::array<float, StepCount> secondSteps{};
    QFGeoVector2D vector;

    // Both step tables by the one rule: 0, then a value from 6 grown by 5 % while below 31,
    // nudged to even.
    void FillStepTables();
    bool Serialize(QFFile& file);
};

class KTWorldView {
public:
    // A state of the centred-picture resource drawn in the middle of the view.
    static constexpr uint32_t CentredPictureResource = 194;
    // 16-bit colours set by the script, one 50 x 50 square each along the bottom of the screen.
    static constexpr uint32_t GroupSlotCount = 16;

    // The view keeps inside the level of that size (read whenever it is needed: the level load
    // sets it later). The view listens to the scroll commands from now on.
    KTWorldView(const QFGeoVector2D& levelSize, uint16_t width, uint16_t height);
    ~KTWorldView();
    KTWorldView(const KTWorldView&) = delete;
    KTWorldView& operator=(const KTWorldView&) = delete;

    // ---- Where the view is ----
    const QFGeoVector2D& Size() const { return m_size; }
    const QFGeoPoint2D& Position() const { return m_position; }
    // Map positions are whole pixels: the point is floored.
    void SetPosition(const QFGeoPoint2D& point);
    // Where the view stood when the background last reached the screen.
    const QFGeoPoint2D& PreviousPosition() const { return m_previousPosition; }
    void KeepPosition() { m_previousPosition = m_position; }
    // Where the play ground's top-left corner is on the screen.
    const QFGeoPoint2D& ScreenOffset() const { return m_screenOffset; }
    void SetScreenOffset(const QFGeoPoint2D& offset) { m_screenOffset = offset; }
    // The box from (0, 0) to the view size.
    void GetRect(QFGeoBoundingBox2D& box) const;
    // The view box in map coordinates, and the play ground's box on the screen.
    QFGeoBoundingBox2D Box() const;
    QFGeoBoundingBox2D PlayGroundBox() const;
    // Centres the view on a map point inside the level and its band; the drags end, the
    // background is drawn again, the key scroll stops and the floor of the view's band is
    // announced.
    void CenterOn(const QFGeoPoint2D& point);
    // Keeps a candidate view position inside the level, the lower limits first, so that a level
    // smaller than the view gives a negative position on that axis; true when it changed.
    bool ClampPosition(QFGeoPoint2D& point) const;
    // The view position that centres a map point, floored, kept inside the level and then inside
    // the floor band of its top.
    QFGeoPoint2D OriginFor(const QFGeoPoint2D& point) const;
    // A new size: the view keeps the map point at its centre, the camera's target the point it
    // centres, and the background is drawn again.
    void Resize(uint16_t width, uint16_t height);

    // ---- The level's floor bands ----
    int32_t BandHeight() const { return m_bandHeight; }
    int32_t BandGap() const { return m_bandGap; }
    void SetBands(int32_t height, int32_t gap)
    {
        m_bandHeight = height;
        m_bandGap = gap;
    }
    uint32_t CoordinateToBand(float y) const;
    uint32_t GetLevelBandCount() const;
    uint32_t GetViewBand() const;
    uint32_t GetBandRange(int32_t y, int32_t& top, int32_t& bottom) const;
    uint32_t ClampToBand(QFGeoPoint2D& point) const;
    QFGeoPoint2D GetBandCentre(uint32_t band) const;
    void StepBand(QFGeoPoint2D& point, int32_t direction) const;

    // ---- The scroll ----
    KTScrollBlock& Scroll() { return m_scroll; }
    const KTScrollBlock& Scroll() const { return m_scroll; }
    // 1: the background stands, 2: it scrolls, 3: it is drawn again whole.
    uint8_t ScrollState() const { return m_scrollState; }
    // Requests only raise the state within a frame.
    void SetScrollState(uint8_t state)
    {
        if (state > m_scrollState) m_scrollState = state;
    }
    // Keeps the scroll vector inside the level and the band; true when nothing was cut.
    bool ClampScroll();
    bool CanScrollStep(uint32_t direction) const;
    // Game commands 1 to 4: one key or edge scroll step.
    void ScrollStep(GameCommand code);
    // An axis whose keys were not pressed this frame slows down by one step of its table.
    void DecayKeyScroll();
    // The frame is over: the keys are let go and the background stands until asked otherwise.
    void EndFrame();

    // ---- The cached background under the scene ----
    bool BackgroundValid() const { return m_backgroundValid; }
    void SetBackgroundValid(bool valid) { m_backgroundValid = valid; }
    // The background surface holds the view turned about a wrap point, so that a scroll moves
    // the point instead of the pixels: view point (x, y) lies at ((x + wrap.x) mod view width,
    // (y + wrap.y) mod view height). A full redraw puts the point back at (0, 0).
    const QFGeoPoint2D& BackgroundWrap() const { return m_backgroundWrap; }
    void SetBackgroundWrap(const QFGeoPoint2D& wrap) { m_backgroundWrap = wrap; }
    // The wrap point moved by a scroll of d, inside the view.
    void MoveBackgroundWrap(const QFGeoVector2D& d);
    // Something else drew over the play ground: the next frame draws the background whole.
    bool ScreenIntact() const { return m_screenIntact; }
    void SetScreenIntact(bool intact) { m_screenIntact = intact; }
    // Calls piece(view box, background box) for the one to four boxes of the background that
    // hold a box of the view.
    template <class Piece>
    void ForEachBackgroundPiece(const QFGeoBoundingBox2D& box, Piece&& piece) const;

    // ---- The camera and the follow ----
    // A camera move to a view position, at a fixed speed (0: accelerating). (-1, -1): none.
    void SetCameraTarget(const QFGeoPoint2D& target, uint16_t speed);
    const QFGeoPoint2D& CameraTarget() const { return m_cameraTarget; }
    // The map point the camera's target view centres.
    const QFGeoPoint2D& CameraTargetPoint() const { return m_cameraTargetPoint; }
    // The savegame's view block: the position, the camera's target, target speed, speed and
    // speed index, then the scroll block. False when a field fails.
    bool SerializeCamera(QFFile& file);
    // The camera's target point and the follow mode, as the savegame keeps them.
    bool SerializeTargetPoint(QFFile& file);
    // After a savegame was read: the position and the camera's target made again for this
    // view's size from the points they centre, and the pointer's state back to rest.
    void AfterSaveGameRead();
    float CameraSpeed() const { return m_cameraSpeed; }
    // A script's glide: the speed it starts at, and the map point it is to show.
    void SetCameraSpeed(float speed) { m_cameraSpeed = speed; }
    void SetCameraTargetPoint(const QFGeoPoint2D& point) { m_cameraTargetPoint = point; }
    // The sequence element ended when the camera move ends (not owned).
    KTTimedElement* CameraElement() const { return m_cameraElement; }
    void SetCameraElement(KTTimedElement* element) { m_cameraElement = element; }
    void ForgetCameraElement(const KTTimedElement* element)
    {
        if (m_cameraElement == element) m_cameraElement = nullptr;
    }
    // A camera move that a sequence element orders: it starts at speed 2 and speeds up through
    // the step table, unless it has a fixed speed.
    void StartCameraMove(const QFGeoPoint2D& target, uint16_t speed)
    {
        SetCameraTarget(target, speed);
        m_cameraSpeed = 2.0f;
        m_cameraSpeedIndex = 0;
    }
    // The camera's sequence element, when there is one, is forgotten and ended; the move goes on.
    void EndCameraElement();
    // One frame of the camera move towards its target.
    void CameraTargetStep();
    void EndCameraMove();
    // The element the view follows (-1 none) and whether it follows (1) or not (0).
    int32_t FollowedElement() const { return m_followedElement; }
    void SetFollowedElement(int32_t id) { m_followedElement = id; }
    uint8_t FollowMode() const { return m_followMode; }
    void SetFollowMode(uint8_t mode) { m_followMode = mode; }
    // Where the followed element is kept on the view, and the follow's current step.
    const QFGeoPoint2D& FollowScreenPoint() const { return m_followScreenPoint; }
    void SetFollowScreenPoint(const QFGeoPoint2D& point) { m_followScreenPoint = point; }
    const QFGeoVector2D& FollowVelocity() const { return m_followVelocity; }
    uint16_t FollowCountdown() const { return m_followCountdown; }
    void SetFollowCountdown(uint16_t countdown) { m_followCountdown = countdown; }
    // One frame of the follow of an element standing at position, moving by motion per frame
    // at moveSpeed; true when the follow scrolls the view this frame (the camera move waits).
    bool FollowStep(const QFGeoPoint2D& position, const QFGeoVector2D& motion, float moveSpeed);

    // ---- The pointer, the drags and the elements the pointer names ----
    bool TakesPointer() const { return m_takesPointer; }
    void TakePointer() { m_takesPointer = true; }
    void ReleasePointer() { m_takesPointer = false; }
    // The element whose throw is aimed (-1 none), and the colour of its throw line.
    int32_t PendingDrop() const { return m_pendingDrop; }
    void SetPendingDrop(int32_t id) { m_pendingDrop = id; }
    uint16_t ThrowLineColour() const { return m_throwLineColour; }
    void SetThrowLineColour(uint16_t colour) { m_throwLineColour = colour; }
    // The mouse buttons held on the view, and the box selection being dragged between two map
    // points.
    bool LeftDrag() const { return m_leftDrag; }
    bool RightDrag() const { return m_rightDrag; }
    bool BoxDrag() const { return m_boxDrag; }
    void SetLeftDrag(bool on) { m_leftDrag = on; }
    void SetRightDrag(bool on) { m_rightDrag = on; }
    void SetBoxDrag(bool on) { m_boxDrag = on; }
    const QFGeoPoint2D& DragStart() const { return m_dragStart; }
    const QFGeoPoint2D& DragCurrent() const { return m_dragCurrent; }
    void SetDragBox(const QFGeoPoint2D& start, const QFGeoPoint2D& current)
    {
        m_dragStart = start;
        m_dragCurrent = current;
    }
    // The box selection being dragged, as four edges cut to the play ground of the back buffer.
    void DrawRubberBand() const;
    // The inspected element and the one under the pointer, now and in the frame before: -1 for
    // none.
    int32_t InspectedElement() const { return m_inspectedElement; }
    void SetInspectedElement(int32_t id) { m_inspectedElement = id; }
    int32_t ElementUnderPointer() const { return m_elementUnderPointer; }
    void SetElementUnderPointer(int32_t id) { m_elementUnderPointer = id; }
    int32_t PreviousElementUnderPointer() const { return m_previousElementUnderPointer; }
    void SetPreviousElementUnderPointer(int32_t id) { m_previousElementUnderPointer = id; }
    // An element that leaves the world is no longer followed, inspected or under the pointer.
    void ForgetElement(int32_t id);
    // The sector under the pointer (owned by the grid; null for none) and the pointer's map
    // point on the floor, which the selection turns towards.
    KTSector* HoveredSector() const { return m_hoveredSector; }
    void SetHoveredSector(KTSector* sector) { m_hoveredSector = sector; }
    const QFVector3& CursorPoint3D() const { return m_cursorPoint3D; }
    void SetCursorPoint3D(const QFVector3& point) { m_cursorPoint3D = point; }
    // While set, pointing at a door highlights the room behind it.
    uint8_t DoorHighlight() const { return m_doorHighlight; }
    void SetDoorHighlight(uint8_t on) { m_doorHighlight = on; }

    // ---- The markers ----
    // The marker at the non-player characters' marked places, the marker under the selected
    // characters and the marks where they were sent; each is drawn once it is given its sprite
    // (null until then).
    KTWorldMarker3D* WorldMarker() const { return m_worldMarker.get(); }
    KTBlinkMarker* BlinkMarker() const { return m_blinkMarker.get(); }
    KTGroundMark* GroundMarks() const { return m_groundMarks.get(); }
    void SetWorldMarker(std::unique_ptr<KTWorldMarker3D> marker) { m_worldMarker = std::move(marker); }
    void SetBlinkMarker(std::unique_ptr<KTBlinkMarker> marker) { m_blinkMarker = std::move(marker); }
    void SetGroundMarks(std::unique_ptr<KTGroundMark> marks) { m_groundMarks = std::move(marks); }
    // Every marker without a sprite is given one of its own, drawn through the view's canvas,
    // once a draw manager and a frame holder exist; then each is made ready to draw.
    void PrepareMarkers();

    // ---- The extras around the view ----
    // The centred picture's state, -1 none.
    int32_t CentredPicture() const { return m_centredPicture; }
    void SetCentredPicture(int32_t state) { m_centredPicture = state; }
    const std::array<uint16_t, GroupSlotCount>& GroupSlots() const { return m_groupSlots; }
    // 0 empties the slot; an index past the last slot is refused with a warning.
    void SetGroupSlot(uint16_t index, uint16_t colour);
    // Developer switch of the seek-point view, which draws on the owner's overlay canvas (not
    // owned; none: nothing is drawn).
    uint8_t SeekPointsSwitch() const { return m_seekPointsSwitch; }
    uint8_t& SeekPointsSwitch() { return m_seekPointsSwitch; }
    void SetSeekPointsSwitch(uint8_t on) { m_seekPointsSwitch = on; }
    void SetOverlayCanvas(KTWorldOverlayCanvas* canvas) { m_overlayCanvas = canvas; }
    // Seek points: the frame round every point of the AI's seek points that meets the view, and
    // a triangle pointing along each of its directions.
    static constexpr uint16_t SeekPointColour = 62550;
    static constexpr uint16_t SeekDirectionColour = 2047;
    // Made through the interface on first use; null without one.
    KTWorldMovieEffect* MovieEffect();
    // The sound listener at the view's centre and in its band, and the movie effect over the play
    // ground on the screen.
    void UpdateListenerAndMovieEffect();
    void DrawCentredPicture() const;
    // The group colour squares along the bottom of the back buffer, and the seek points.
    void DrawScreenExtras() const;
    void DrawSeekPoints() const;

private:
    const QFGeoVector2D& m_levelSize;
    QFGeoVector2D m_size;
    QFGeoPoint2D m_position;
    QFGeoPoint2D m_previousPosition;
    QFGeoPoint2D m_screenOffset;
    int32_t m_bandHeight = 0;
    int32_t m_bandGap = 0;

    KTScrollBlock m_scroll;
    uint8_t m_scrollState = 3;
    std::array<uint8_t, 4> m_scrollKeys{};
    std::array<uint8_t, 2> m_scrollDirections{};  // x, y: 0 while the axis goes +, 1 while it goes -

    bool m_backgroundValid = false;
    QFGeoPoint2D m_backgroundWrap;
    bool m_screenIntact = true;

    QFGeoPoint2D m_cameraTarget{-1.0f, -1.0f};
    QFGeoPoint2D m_cameraTargetPoint;
    uint16_t m_cameraTargetSpeed = 0;
    float m_cameraSpeed = 1.0f;
    uint16_t m_cameraSpeedIndex = 0;
    KTTimedElement* m_cameraElement = nullptr;
    int32_t m_followedElement = -1;
    uint8_t m_followMode = 0;
    QFGeoPoint2D m_followScreenPoint;
    QFGeoVector2D m_followVelocity;
    uint16_t m_followCountdown = 0;

    bool m_takesPointer = true;
    int32_t m_pendingDrop = -1;
    uint16_t m_throwLineColour = 0;
    bool m_leftDrag = false, m_rightDrag = false, m_boxDrag = false;
    QFGeoPoint2D m_dragStart, m_dragCurrent;
    int32_t m_inspectedElement = -1;
    int32_t m_elementUnderPointer = -1;
    int32_t m_previousElementUnderPointer = -1;
    KTSector* m_hoveredSector = nullptr;
    QFVector3 m_cursorPoint3D{0.0f, 0.0f, 0.0f};
    uint8_t m_doorHighlight = 0;

    // The markers draw through the canvas: it is made before them and goes after them.
    std::unique_ptr<KTLevelCanvas> m_markerCanvas;
    std::unique_ptr<KTWorldMarker3D> m_worldMarker;
    std::unique_ptr<KTBlinkMarker> m_blinkMarker;
    std::unique_ptr<KTGroundMark> m_groundMarks;

    int32_t m_centredPicture = -1;
    std::array<uint16_t, GroupSlotCount> m_groupSlots{};
    uint8_t m_seekPointsSwitch = 0;
    KTWorldOverlayCanvas* m_overlayCanvas = nullptr;
    std::unique_ptr<KTWorldMovieEffect> m_movieEffect;

    // Scroll commands reach the view through a listener of its own, registered last.
    struct Input : KTMessageListener {
        explicit Input(KTWorldView& owner);
        ~Input() override;
        bool HandleEvent(KTMessage& message) override;
        KTWorldView& view;
        // The world that owns the view takes the scroll keys itself (its developer variant).
        bool ownerScrolls = false;
    };
    Input m_input{*this};

public:
    // From now on the scroll keys reach the view through its owner's ScrollStep only.
    void LeaveScrollKeysToOwner() { m_input.ownerScrolls = true; }
};

namespace worldview {
// One axis of a box of the view on the wrapped background: one or two runs, each a start in
// the view, its length and its start on the background.
struct WrappedRun {
    float view, length, background;
};
inline uint32_t WrapAxis(float lo, float hi, float wrap, float extent, WrappedRun (&runs)[2])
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
}  // namespace worldview

template <class Piece>
void KTWorldView::ForEachBackgroundPiece(const QFGeoBoundingBox2D& box, Piece&& piece) const
{
    if (box.max.x <= box.min.x || box.max.y <= box.min.y) return;
    worldview::WrappedRun xs[2], ys[2];
    const uint32_t nx = worldview::WrapAxis(box.min.x, box.max.x, m_backgroundWrap.x, m_size.x, xs);
    const uint32_t ny = worldview::WrapAxis(box.min.y, box.max.y, m_backgroundWrap.y, m_size.y, ys);
    for (uint32_t j = 0; j < ny; ++j)
        for (uint32_t i = 0; i < nx; ++i) {
            const worldview::WrappedRun &x = xs[i], &y = ys[j];
            piece(QFGeoBoundingBox2D(x.view, y.view, x.view + x.length, y.view + y.length),
                  QFGeoBoundingBox2D(x.background, y.background, x.background + x.length,
                                     y.background + y.length));
        }
}

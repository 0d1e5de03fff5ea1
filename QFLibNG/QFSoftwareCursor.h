#pragma once
// The mouse pointer drawn in software from the cursor resources: moved and redrawn by the input
// thread on the visible surface at every mouse record (restoring what it covered, and composing
// old and new place in one work surface when they overlap, so nothing flickers); drawn into the
// back buffer by the game before its flip; saved, drawn and restored around the flip by the
// menus' interface frame; kicked and brought back by a weapon's recoil, whose moves are queued
// as mouse records so the game sees them as input.
//
// Locks: the cursor lock is held by the input thread for its whole pass and by the main thread
// around its own drawing and the flip (DrawCursor from the main thread takes it itself); the
// queue lock guards selection, the position and the recoil's queued moves. Cursor lock first.

#include <cstdint>
#include <functional>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "platform/PlatformLock.h"

class QFDrawManager;
class QFResourceManager;

// What the cursor needs of the input thread's event queue.
class QFCursorQueue {
public:
    virtual ~QFCursorQueue() = default;
    virtual platform::RecursiveLock& QueueLock() = 0;
    // A mouse record of type 0: offset 0 moves x, offset 4 moves y. Called under the queue lock.
    virtual void QueueCursorMove(uint32_t offset, int32_t data) = 0;
    // Empties the queue; called under the queue lock.
    virtual void ClearQueue() = 0;
};

// The drawing styles' state (the low four bits of a cursor's style word choose the style:
// 1 plain, 2 tinted or pulsing, 4 lens; the others paint nothing).
struct QFCursorStyleState {
    uint16_t marker = 31;  // pure blue: tinted by style 2, transparent to style 4
    uint16_t tintPercent = 50;
    uint16_t tintColour = 0;  // a pixel of the screen's format
    uint8_t pulseMode = 0;
    uint16_t pulseValue = 0;  // 0..100
    uint8_t pulseRising = 1;
    uint32_t lensLevel = 0;
    uint32_t lensTarget = 0;
    uint8_t lensSettling = 0;
    uint8_t lensRising = 0;
    uint32_t lensCountdown = 0;
    QFGeoPoint2D lensLast;
};

class QFSoftwareCursor {
public:
    static constexpr uint16_t kWorkSize = 55;    // largest cursor picture drawn
    static constexpr uint16_t kUnionSize = 110;  // two overlapping places
    static constexpr uint16_t kLensLevels = 12;
    // The cursor the entry selects once the input thread runs.
    static constexpr uint16_t kStartupCursor = 17;
    static const uint16_t kLensWeights[kLensLevels][5];

    // Over the process-wide resource manager (taken again by Attach).
    QFSoftwareCursor(QFCursorQueue& queue, platform::RecursiveLock& cursorLock);
    ~QFSoftwareCursor();
    QFSoftwareCursor(const QFSoftwareCursor&) = delete;
    QFSoftwareCursor& operator=(const QFSoftwareCursor&) = delete;

    // The work surfaces (save, compose, blur, union, frame saves A and B), made once; false
    // when one cannot be made.
    bool CreateSurfaces();
    // The process-wide draw manager; the area becomes the back buffer.
    void Attach(int32_t target);

    void SetCursorPosition(const QFGeoPoint2D& position, const QFGeoVector2D& hotSpot);
    QFGeoPoint2D GetCursorPosition();
    QFGeoVector2D GetHotSpot();
    void SetCursor(uint16_t id, bool animate);
    uint16_t GetCursorId() const { return m_cursorId; }
    uint16_t GetFrame() const { return m_frame; }
    // The position is clamped into the new area (max corner exclusive).
    void SetCursorArea(const QFGeoBoundingBox2D& area);
    const QFGeoBoundingBox2D& GetCursorArea() const { return m_area; }
    // Switching on while off forgets the drawn cursor (and empties the queue).
    void SetSoftwareCursor(bool on);
    bool IsSoftwareCursorOn();
    void SetThreadDrawing(bool on);
    // Whether the input thread draws the cursor on its own; takes the cursor lock.
    bool IsThreadDrawing();
    bool IsDrawn() const { return m_drawn != 0; }
    void ResetSaveBoxes();
    QFGeoVector2D GetCursorSize();
    uint16_t GetCursorHeight();

    // Recoil: the kick (bias (0, -kick)), scaled, jittered by up to spread, taken back over
    // steps main-thread drawings while active.
    void SetRecoil(float scale, float kick, float spread, uint16_t steps);
    void SetRecoilActive(bool active) { m_recoilActive = active ? 1 : 0; }
    void JitterCursor();
    // Results of 0..32767 for the jitter; the process's generator unless set.
    void SetRandomSource(std::function<int32_t()> random) { m_random = std::move(random); }

    // Called by the input thread under both locks.
    void MoveCursor(int16_t dx, int16_t dy);
    bool DrawCursor(bool fromThread);
    // The interface frame's three steps around its flip (back buffer only, no lock).
    void SaveUnderCursor();
    void DrawCursorNow();
    void RestoreUnderCursor(bool toPrimary);

    QFCursorStyleState& Style() { return m_style; }
    int32_t UnionSurface() const { return m_surfaces[Union]; }

private:
    enum Work { Save, Compose, Blur, Union, FrameA, FrameB, WorkCount };
    struct SaveSet {
        QFGeoBoundingBox2D screen;
        QFGeoBoundingBox2D save;
    };
    struct Place {
        int32_t surface = -1;
        QFGeoBoundingBox2D picture;  // P
        QFGeoBoundingBox2D screen;   // S
        bool overlap = false;
        QFGeoBoundingBox2D both;  // U
        uint32_t sourceFlags = 0;
        uint32_t destinationFlags = 0;
        bool fromThread = false;
    };

    bool Rectangles(Place& place);
    void ClampPosition();
    void Paint(uint16_t style, const Place& place);
    // A rectangle of a work surface at P to the target at S (through the union when the places overlap).
    void Send(int32_t surface, const Place& place, uint32_t flags);
    void Magnify(const Place& place);
    void BlurPass(int32_t from, int32_t to, const QFGeoBoundingBox2D& box, bool vertical);
    void StepLens();
    void StepPulse();
    void StepAnimation();
    void StepRecoil();
    uint16_t PulseColour() const;

    QFCursorQueue& m_queue;
    platform::RecursiveLock& m_cursorLock;
    QFDrawManager* m_drawManager = nullptr;
    QFResourceManager* m_resources;
    int32_t m_target = 0;
    QFGeoPoint2D m_position;
    QFGeoVector2D m_hotSpot;
    QFGeoBoundingBox2D m_area{0, 0, 800, 600};
    uint16_t m_cursorId = 0;
    uint16_t m_frame = 0;
    uint8_t m_animate = 1;
    uint32_t m_lastTick = 0;
    uint8_t m_softwareCursor = 1;
    uint8_t m_threadDrawing = 1;
    uint8_t m_drawn = 0;
    QFGeoBoundingBox2D m_savedPicture;
    QFGeoPoint2D m_savedCorner;
    QFCursorStyleState m_style;
    uint8_t m_recoilActive = 0;
    float m_recoilScale = 1;
    QFGeoVector2D m_recoilBias;
    float m_recoilSpread = 0;
    uint16_t m_recoilSteps = 0;
    uint16_t m_recoilStepsLeft = 0;
    std::function<int32_t()> m_random;
    int32_t m_surfaces[WorkCount] = {-1, -1, -1, -1, -1, -1};
    uint32_t m_frameCounter = 0;
    SaveSet m_sets[2];
};

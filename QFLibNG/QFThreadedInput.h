#pragma once
// Reading the keyboard and mouse off the main thread. The input thread sleeps on the two
// devices' notification events, drains their records into a locked queue and moves the
// software cursor by the mouse's movement, so the pointer follows the hand even while a frame
// takes long. The main thread pops the records once per frame, folded into a 256-byte key
// array and a small mouse record.
//
// Locks: the cursor lock, then the queue lock, never the other way round. The input thread
// holds the cursor lock for a whole pass and the queue lock inside it; the main thread takes
// the queue lock alone for queue operations, and the cursor lock around drawing the cursor and
// the flip. Both are re-entrant.

#include <cstdint>
#include <memory>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFList.h"
#include "QFLibNG/QFSoftwareCursor.h"
#include "QFLibNG/QFThread.h"
#include "platform/PlatformEvent.h"
#include "platform/PlatformLock.h"

// What the main thread pops: movements and wheel of one record (or of an X and a Y record
// together), and the three buttons, 1 while pressed.
struct QFMouseRecord {
    int16_t dx = 0;
    int16_t dy = 0;
    int16_t wheel = 0;
    uint8_t button0 = 0;
    uint8_t button1 = 0;
    uint8_t button2 = 0;
};

// One queued record and the device it came from.
struct QFInputEvent {
    enum Type : uint8_t { Mouse = 0, Keyboard = 1 };
    uint8_t type = Mouse;
    QFInputRecord record;
};

class QFThreadedInput;
// The process-wide instance, set by the constructor and cleared by the destructor.
extern QFThreadedInput* g_pQFThreadedInput;

class QFThreadedInput : public QFThread, private QFCursorQueue {
public:
    // The editing keys WaitEvent gives in place of a character.
    enum EditKey : uint16_t {
        KeyUp = 257,
        KeyDown = 258,
        KeyLeft = 259,
        KeyRight = 260,
        KeyDelete = 261,
        KeyInsert = 264
    };
    // How long WaitEvent rests between its looks at an empty queue.
    static constexpr uint32_t kWaitPollMs = 20;
    // How long the thread rests before it tries a refused notification again.
    static constexpr uint32_t kNotificationRetryMs = 50;

    QFThreadedInput();
    // Stops the thread first when it still runs.
    ~QFThreadedInput() override;

    static QFThreadedInput* GetInstance() { return g_pQFThreadedInput; }

    // Starts the input thread (and makes the cursor's work surfaces when there is a draw
    // manager); false when it cannot be made (the program goes on without input).
    bool Start();
    // Asks the thread to leave its loop; it does so at its next wake-up, holding no lock.
    bool Suspend();
    // Asks it to stop and joins it. The devices are released and their notifications cleared
    // before it ends.
    bool Stop();

    // A keyboard record with an offset above 255 is refused.
    bool QueueEvent(uint8_t type, const QFInputRecord& record);
    uint32_t EventCount();
    // For a caller that already holds the queue lock.
    uint32_t EventCountUnlocked() const;
    bool ClearEvents();
    // False on an empty queue (nothing touched); else folds the oldest event into the record
    // or the key array. An X move takes a Y move that follows it along (and the other way round).
    bool PopEvent(QFMouseRecord& mouse, uint8_t* keys);
    // Blocks until a key is released that types a character (its low byte) or is one of the
    // six editing keys.
    uint16_t WaitEvent();

    // The software cursor: while on, the thread moves it by the mouse's records. Switching it
    // on while it is off empties the queue.
    void SetSoftwareCursor(bool on);
    bool IsSoftwareCursorOn() const;
    void SetCursorPosition(const QFGeoPoint2D& position);
    QFGeoPoint2D GetCursorPosition() const;
    // The area the cursor stays in (max corner exclusive); 800 x 600 until set.
    void SetCursorArea(const QFGeoBoundingBox2D& area);
    QFGeoPoint2D GetHotSpot() const;
    void SetHotSpot(const QFGeoPoint2D& hotSpot);

    platform::RecursiveLock& CursorLock() { return m_cursorLock; }
    platform::RecursiveLock& QueueLock() override { return m_queueLock; }
    // The software cursor the thread moves and draws on the front surface at every mouse record.
    QFSoftwareCursor& Cursor() { return *m_cursor; }

    // Passes the thread has made (each woken by a notification), for tests.
    uint32_t PassCount() const;

private:
    void ThreadMain(std::stop_token stop);
    bool SetUpNotifications(std::stop_token& stop);
    void MoveCursor(const QFMouseRecord& move);
    // The recoil's moves, queued as mouse records under the queue lock.
    void QueueCursorMove(uint32_t offset, int32_t data) override;
    void ClearQueue() override { m_queue.Clear(); }

    QFInput* m_input = nullptr;

    platform::RecursiveLock m_cursorLock;
    mutable platform::RecursiveLock m_queueLock;
    QFList<QFInputEvent> m_queue;
    platform::Event m_mouseEvent{false, false, "Mouse Event"};
    platform::Event m_keyboardEvent{false, false, "Keyboard Event"};
    platform::Event m_stopEvent{true, false, "Stop input"};
    platform::Event m_queuedEvent;

    // Made after the locks it uses, and gone before them.
    std::unique_ptr<QFSoftwareCursor> m_cursor;
    QFMouseRecord m_move;  // the thread's own
    uint32_t m_passes = 0;
};

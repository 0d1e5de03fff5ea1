/*
 * Runs a thread that waits for device signals, moves the records it reads into a queue, and moves
 * and redraws the software cursor. Other threads take the events out with PopEvent or WaitEvent.
 * Where both locks are needed, m_cursorLock is taken before m_queueLock. The thread holds
 * m_queueLock while it calls QueueEvent, which takes it again, so that lock must allow the same
 * thread to lock it twice. Stopping needs both the stop token and the stop event.
 */
#include "QFLibNG/QFThreadedInput.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "platform/PlatformClock.h"

QFThreadedInput* g_pQFThreadedInput = nullptr;

namespace {

// The low 16 bits carry the sign: 0xFFFB is -5.
int16_t Signed16(uint32_t data) { return int16_t(uint16_t(data & 0xFFFF)); }
uint8_t Pressed(uint32_t data) { return (data & 0x80) ? 1 : 0; }

// Folds one mouse record into a mouse record: movements by axis, buttons 0 to 2.
void FoldMouse(QFMouseRecord& mouse, const QFInputRecord& record)
{
    switch (record.offset) {
        case platform::kMouseX:
            mouse.dx = Signed16(record.data);
            break;
        case platform::kMouseY:
            mouse.dy = Signed16(record.data);
            break;
        case platform::kMouseWheel:
            mouse.wheel = Signed16(record.data);
            break;
        case platform::kMouseButton0:
            mouse.button0 = Pressed(record.data);
            break;
        case platform::kMouseButton0 + 1:
            mouse.button1 = Pressed(record.data);
            break;
        case platform::kMouseButton0 + 2:
            mouse.button2 = Pressed(record.data);
            break;
        default:
            break;  // the further buttons of the 8-button format
    }
}

}  // namespace

QFThreadedInput::QFThreadedInput()
    : m_input(QFInput::GetInstance()),
      m_cursor(std::make_unique<QFSoftwareCursor>(static_cast<QFCursorQueue&>(*this), m_cursorLock))
{
    g_pQFThreadedInput = this;
}

QFThreadedInput::~QFThreadedInput()
{
    // The thread uses members of this class, so it must be gone before they are destroyed.
    Stop();
    // A later object may have taken the pointer over; then it is left alone.
    if (g_pQFThreadedInput == this) g_pQFThreadedInput = nullptr;
}

bool QFThreadedInput::Start()
{
    if (IsStarted()) return false;
    if (QFDrawManager::GetInstance()) m_cursor->CreateSurfaces();
    // A stop signal left from an earlier run would end the new thread at its first wait.
    m_stopEvent.Reset();
    return StartThread([this](std::stop_token stop) { ThreadMain(stop); }, "input");
}

bool QFThreadedInput::Suspend()
{
    // Does not wait. The started flag stays set until Stop has joined the thread, so Start refuses
    // in between.
    RequestStop();
    // The token does not wake a thread that is blocked in its endless wait; this event does.
    m_stopEvent.Set();
    return true;
}

bool QFThreadedInput::Stop()
{
    Suspend();
    JoinThread();
    return true;
}

bool QFThreadedInput::SetUpNotifications(std::stop_token& stop)
{
    // A notification is accepted only on a released device. A device that does not exist gives
    // nothing to wait for and is left out; a refusal is tried again after a rest.
    if (!m_input) return false;
    // Gives false only when a stop was requested. The rest between tries waits on the stop event,
    // so that a stop cuts it short.
    const auto retry = [&](auto set, bool exists) {
        if (!exists) return true;
        while (!stop.stop_requested()) {
            m_input->Acquire(false);
            if (set()) return true;
            m_stopEvent.Wait(kNotificationRetryMs);
        }
        return false;
    };
    if (!retry([&] { return m_input->SetMouseNotification(&m_mouseEvent); }, m_input->HasMouse()))
        return false;
    if (!retry([&] { return m_input->SetKeyboardNotification(&m_keyboardEvent); }, m_input->HasKeyboard()))
        return false;
    m_input->Acquire(true);
    return true;
}

void QFThreadedInput::ThreadMain(std::stop_token stop)
{
    if (SetUpNotifications(stop)) {
        // The order fixes the indexes tested below: 0 mouse, 1 keyboard, 2 stop. Any result but 0
        // or 1 ends the loop.
        const std::vector<platform::Event*> events{&m_mouseEvent, &m_keyboardEvent, &m_stopEvent};
        while (!stop.stop_requested()) {
            const int32_t which = platform::WaitForAnyEvent(events, platform::Event::kInfinite);
            if (which != 0 && which != 1) break;
            // Held for the whole pass, the redraw included, whereas the queue lock is released
            // before drawing so that readers of the queue need not wait for it.
            platform::LockGuard cursor(m_cursorLock);
            {
                platform::LockGuard queue(m_queueLock);
                ++m_passes;
                if (which == 0) {
                    bool more = true;
                    // Reads until the device reports nothing more, since one signal may stand for
                    // several records.
                    while (more) {
                        QFInputRecord record;
                        bool got = false;
                        more = m_input->ReadMouse(record, &got);
                        // Only records of successful reads are queued.
                        if (!got) continue;
                        QueueEvent(QFInputEvent::Mouse, record);
                        if (m_cursor->IsSoftwareCursorOn()) {
                            FoldMouse(m_move, record);
                            MoveCursor(m_move);
                            // The movements are cleared so that the next record does not apply
                            // them again; the button states stay. A dx of 5 and then a dy of 3
                            // make the moves (5, 0) and (0, 3).
                            m_move.dx = m_move.dy = m_move.wheel = 0;
                        }
                    }
                } else {
                    bool more = true;
                    while (more) {
                        QFInputRecord record;
                        record.offset = 0xFFFF;  // left so by a read that found nothing: refused
                        more = m_input->ReadKeyboard(record);
                        QueueEvent(QFInputEvent::Keyboard, record);
                    }
                }
            }
            // Redrawn at once on the front surface, once the pass's moves are made (nothing is
            // drawn before the cursor is attached to a draw manager and given a cursor).
            if (which == 0) m_cursor->DrawCursor(true);
        }
    }
    // The devices must not signal these events once the thread is gone.
    if (m_input) {
        // Also reached when the set-up was broken off halfway. The devices are released first
        // because a notification can be changed only then.
        m_input->Acquire(false);
        if (m_input->HasMouse()) m_input->SetMouseNotification(nullptr);
        if (m_input->HasKeyboard()) m_input->SetKeyboardNotification(nullptr);
        m_input->Acquire(false);
    }
}

void QFThreadedInput::MoveCursor(const QFMouseRecord& move) { m_cursor->MoveCursor(move.dx, move.dy); }

// Puts a cursor move into the queue in the device's own form. A negative value survives the cast:
// -5 becomes 0xFFFFFFFB, whose low 16 bits FoldMouse reads as -5 again.
void QFThreadedInput::QueueCursorMove(uint32_t offset, int32_t data)
{
    QFInputRecord record;
    record.offset = offset;
    record.data = static_cast<uint32_t>(data);
    QueueEvent(QFInputEvent::Mouse, record);
}

bool QFThreadedInput::QueueEvent(uint8_t type, const QFInputRecord& record)
{
    // PopEvent uses the offset as an index into the key array, so larger ones are kept out.
    if (type == QFInputEvent::Keyboard && record.offset > 255) return false;
    {
        platform::LockGuard guard(m_queueLock);
        m_queue.Append(QFInputEvent{type, record});
    }
    // Wakes WaitEvent when it rests on an empty queue.
    m_queuedEvent.Set();
    return true;
}

uint32_t QFThreadedInput::EventCount()
{
    platform::LockGuard guard(m_queueLock);
    return m_queue.Count();
}

uint32_t QFThreadedInput::EventCountUnlocked() const { return m_queue.Count(); }

bool QFThreadedInput::ClearEvents()
{
    platform::LockGuard guard(m_queueLock);
    m_queue.Clear();
    return true;
}

// Takes the oldest event without waiting; false when there is none. Fields of the mouse record
// that the event does not concern keep their values, so the caller clears old movements. The key
// array needs 256 entries; when it is null, a key event is still used up.
bool QFThreadedInput::PopEvent(QFMouseRecord& mouse, uint8_t* keys)
{
    platform::LockGuard guard(m_queueLock);
    if (m_queue.Count() == 0) return false;
    const QFInputEvent event = m_queue.At(0);
    m_queue.RemoveAt(0);
    const QFInputRecord& record = event.record;
    if (event.type == QFInputEvent::Keyboard) {
        if (record.offset <= 255 && keys) keys[record.offset] = uint8_t(record.data & 0xFF);
        return true;
    }
    FoldMouse(mouse, record);
    // The device reports a diagonal move as an X and a Y record: they come out as one move.
    if (record.offset == platform::kMouseX || record.offset == platform::kMouseY) {
        const uint32_t partner = record.offset == platform::kMouseX ? platform::kMouseY : platform::kMouseX;
        // Joins direct neighbours only: X 5 followed by Y -3 comes out as one move, but X, button,
        // Y takes three calls.
        if (m_queue.Count() > 0) {
            const QFInputEvent& next = m_queue.At(0);
            if (next.type == QFInputEvent::Mouse && next.record.offset == partner) {
                // Must come before the removal, because next refers to the entry in the queue.
                FoldMouse(mouse, next.record);
                m_queue.RemoveAt(0);
            }
        }
    }
    return true;
}

// Blocks until a key event yields a character or one of the listed keys. Events that do not are
// removed and lost to PopEvent as well, mouse events included.
uint16_t QFThreadedInput::WaitEvent()
{
    for (;;) {
        while (EventCount() == 0) {
            // Regains lost devices, then rests until something is queued.
            if (m_input) m_input->Reacquire();
            m_queuedEvent.Wait(kWaitPollMs);
        }
        QFInputEvent event;
        {
            platform::LockGuard guard(m_queueLock);
            // Another reader may have emptied the queue since the count was taken.
            if (m_queue.Count() == 0) continue;
            event = m_queue.At(0);
            m_queue.RemoveAt(0);
        }
        // Keys count on release, when the data is 0; presses are dropped.
        if (event.type != QFInputEvent::Keyboard || event.record.data != 0) continue;
        const uint32_t code = event.record.offset;
        char16_t text[2] = {0, 0};
        if (ScanCodeToChar(code, text, 2, 1) >= 1) {
            // Just the low byte is returned; when it is 0, the key is looked up by its code below.
            const uint16_t low = uint16_t(text[0] & 0xFF);
            if (low != 0) return low;
        }
        switch (code) {
            case 200:
                return KeyUp;
            case 208:
                return KeyDown;
            case 203:
                return KeyLeft;
            case 205:
                return KeyRight;
            case 211:
                return KeyDelete;
            case 210:
                return KeyInsert;
            default:
                // Any other key gives no result and the wait goes on.
                break;
        }
    }
}

void QFThreadedInput::SetSoftwareCursor(bool on) { m_cursor->SetSoftwareCursor(on); }

bool QFThreadedInput::IsSoftwareCursorOn() const { return m_cursor->IsSoftwareCursorOn(); }

void QFThreadedInput::SetCursorPosition(const QFGeoPoint2D& position)
{
    // Position and hot spot are set together, so the current hot spot is passed back unchanged.
    m_cursor->SetCursorPosition(position, m_cursor->GetHotSpot());
}

QFGeoPoint2D QFThreadedInput::GetCursorPosition() const { return m_cursor->GetCursorPosition(); }

void QFThreadedInput::SetCursorArea(const QFGeoBoundingBox2D& area) { m_cursor->SetCursorArea(area); }

QFGeoPoint2D QFThreadedInput::GetHotSpot() const
{
    const QFGeoVector2D hotSpot = m_cursor->GetHotSpot();
    return QFGeoPoint2D(hotSpot.x, hotSpot.y);
}

void QFThreadedInput::SetHotSpot(const QFGeoPoint2D& hotSpot)
{
    m_cursor->SetCursorPosition(m_cursor->GetCursorPosition(), QFGeoVector2D(hotSpot.x, hotSpot.y));
}

uint32_t QFThreadedInput::PassCount() const
{
    // The input thread raises the counter under this lock.
    platform::LockGuard guard(m_queueLock);
    return m_passes;
}

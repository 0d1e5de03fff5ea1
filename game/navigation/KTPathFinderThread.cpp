// The pathfinder's thread and its requests: the queue by priority, the state byte shared with
// the thread, the hand-over each tick, cancelling, and the pathfinder's part of the savegame.
//
// The main thread writes currentRequest, and reads the result list, only while the thread
// waits (states 0, 1 and 3); the state byte's release by its writer and acquire by its reader
// carry them between the threads. The thread's own moves (2 to 4, 4 to 3) and the stop are
// made under the lock, so a stop is never overwritten by a thread that finished meanwhile.

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFEvent.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/level/KTFastFindGrid.h"
#include "game/navigation/KTPathFinder.h"
#include "platform/PlatformEvent.h"

namespace {

constexpr const char* kSource = "KTpathfinder";

// The thread priority of a request priority: the most urgent highest, the least lowest.
int ThreadPriorityOf(uint8_t priority) { return priority == 0 ? 2 : priority == 3 ? -2 : 0; }

// In these states the head of the queue is the request being handled. Even at ResultReady,
// FetchResult still takes the front as the owner of the answer, so nothing may be inserted ahead
// of it.
bool InService(uint8_t state)
{
    return state == KTPathFinder::Posted || state == KTPathFinder::ResultReady ||
           state == KTPathFinder::Searching;
}

bool FileFailed(QFFile& file, int32_t line)
{
    return ReportError(false, kSource, line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// One call serves loading and saving alike, as the file's direction decides. The caller passes its
// own line, so a failure report points at the field and not at this helper.
template <class T>
bool Field(QFFile& file, T& value, int32_t line)
{
    return file.ReadWriteValue(value) >= 0 || FileFailed(file, line);
}

}  // namespace

// State, current request and abort flag are all set before the thread starts, so its first look
// already sees them. A queue that is not empty has its head posted at once, without waiting for
// the next FetchResult.
bool KTPathFinder::StartThread()
{
    // The old thread must be joined first, or two threads would share the current request and the
    // result list.
    if (m_thread.IsStarted()) StopThread();
    if (m_requests.empty()) {
        m_threadState.store(Idle, std::memory_order_release);
    } else {
        m_currentRequest = m_requests.front().get();
        m_threadState.store(Posted, std::memory_order_release);
    }
    m_abortFlag.store(0, std::memory_order_relaxed);
    if (!m_thread.Start([this](std::stop_token) { ThreadProc(); }))
        return ReportError(false, kSource, __LINE__, "Pathfinder error : Cannot create thread.");
    m_thread.SetPriority(ThreadPriorityOf(m_priorityClass));
    return true;
}

// Returns only once the thread has left ThreadProc. The exchange yields the state being replaced,
// and that tells whether the thread sleeps on the event and must be woken, or is at work and gets
// the abort flag. StartThread lowers that flag again.
void KTPathFinder::StopThread()
{
    uint8_t was;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        was = m_threadState.exchange(Stopped, std::memory_order_acq_rel);
    }
    if (was == Idle || was == ResultReady)
        g_QFWakeUpEvent.Set();
    else
        m_abortFlag.store(1, std::memory_order_relaxed);
    m_thread.Join();
}

// The state byte alone decides what happens; the event only ends a sleep. A wake-up that brings no
// new state therefore leads straight back to waiting.
void KTPathFinder::ThreadProc()
{
    for (;;) {
        const uint8_t state = m_threadState.load(std::memory_order_acquire);
        if (state == Stopped) break;
        if (state == Idle || state == ResultReady) {
            if (!g_QFWakeUpEvent.Wait(platform::Event::kInfinite))
                ReportError(false, kSource, __LINE__, "Pathfinder error : WaitForEvent failed");
            continue;
        }
        if (state != Posted) continue;
        if (m_hook) m_hook(HookPoint::SawPosted);
        {
            // The state was read above without the lock, and StopThread may have put Stopped there
            // since. Storing Searching over it would lose the stop, and Join would wait for a
            // thread that never ends.
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_threadState.load(std::memory_order_acquire) != Posted) continue;  // a stop came first
            m_threadState.store(Searching, std::memory_order_release);
        }
        if (m_hook) m_hook(HookPoint::BeforeSearch);
        // The queue holds pointers, so inserting behind the head while the search runs moves
        // pointers, not the request this reference names.
        const KTPathRequest& request = *m_currentRequest;
        Search(request.layer, request.sectorId, request.sizeClass, request.start, request.goal,
               request.startMoved != 0);
        // Remembers the outcome so that the hook and the wait run after the lock is released;
        // StopThread needs that lock. After a stop both are skipped and the loop ends at its top.
        bool ready = false;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            if (m_threadState.load(std::memory_order_acquire) != Stopped) {
                m_threadState.store(ResultReady, std::memory_order_release);
                ready = true;
            }
        }
        if (ready && m_hook) m_hook(HookPoint::AnswerReady);
        if (ready && !g_QFWakeUpEvent.Wait(platform::Event::kInfinite))
            ReportError(false, kSource, __LINE__, "Pathfinder error : WaitForEvent failed");
    }
}

// Takes over the request. False means that the actor's footprint could be neither used nor moved
// into the level: the actor is set idle and the request is dropped. The start is replaced only
// when the footprint had to be moved.
bool KTPathFinder::RequestPath(RequestPtr request, KTPathActor& actor)
{
    QFGeoBoundingBox2D box = actor.Footprint();
    const uint16_t layer = static_cast<uint16_t>(request->layer);
    if (m_grid.IsAreaFree(box, layer)) {
        request->startMoved = 0;
    } else {
        request->startMoved = 1;
        if (!m_grid.ClampAreaIntoLevel(box, layer)) {
            actor.StopCurrentAction(ActorCode::StopUnextractable);
            actor.StartIdle(ActorCode::IdleWaiting);
            const QFGeoPoint2D at = actor.MapPoint();
            ReportError(false, kSource, __LINE__,
                        "UNEKTÖRT : Path request impossible, character cannot be extracted from its obstacle "
                        "(%f,%f) !",
                        static_cast<double>(at.x), static_cast<double>(at.y));
            return false;
        }
        request->start = box.Center();
    }

    const size_t n = m_requests.size();
    // With no request or just one there is nothing to sort, so the new one goes to the end
    // whatever its priority.
    if (n < 2) {
        m_requests.push_back(std::move(request));
        return true;
    }
    // Behind the last request at least as urgent, never ahead of the head in service.
    for (size_t i = n - 1; i >= 1; --i) {
        // Equal priorities stay in order of arrival. With priorities 2, 0, 1, 3 queued, a new 1
        // passes the 3, stops at the 1 and gives 2, 0, 1, 1, 3.
        if (m_requests[i]->priority <= request->priority) {
            m_requests.insert(m_requests.begin() + static_cast<std::ptrdiff_t>(i + 1), std::move(request));
            return true;
        }
    }
    // All requests behind the head are less urgent than the new one. With 3, 2 queued and a new 0,
    // a head in service gives 3, 0, 2, and the thread's priority is raised so that the search
    // ahead of the urgent request gets more time; an idle thread gives 0, 3, 2.
    if (InService(m_threadState.load(std::memory_order_acquire))) {
        // Copied first, because the move below leaves the request pointer empty.
        const uint8_t priority = request->priority;
        m_requests.insert(m_requests.begin() + 1, std::move(request));
        if (priority < m_priorityClass) SetThreadPriorityClass(priority);
    } else {
        m_requests.insert(m_requests.begin(), std::move(request));
    }
    return true;
}

// Moves waiting requests between priorities 2 and 3 as their start enters or leaves the view, then
// sorts them again. The head itself can change, so this runs only from PostHead, while the thread
// is idle.
void KTPathFinder::Reclassify(const QFGeoBoundingBox2D& view)
{
    // Only the unbroken run of priorities 2 and 3 at the end is looked at: for 3, 1, 2, 3 it
    // starts at index 2, and the leading 3 is left alone.
    size_t tail = m_requests.size();
    while (tail > 0 && m_requests[tail - 1]->priority > 1) --tail;
    bool changed = false;
    for (size_t i = tail; i < m_requests.size(); ++i) {
        KTPathRequest& request = *m_requests[i];
        const bool inView = view.Contains(request.start);
        if (request.priority == 3 && inView) {
            request.priority = 2;
            changed = true;
        } else if (request.priority == 2 && !inView) {
            request.priority = 3;
            changed = true;
        }
    }
    if (!changed) return;
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = tail; i + 1 < m_requests.size(); ++i) {
            // The strict comparison keeps equals in order of arrival. When the last of 2, 3, 3
            // comes into view, 2, 3, 2 becomes 2, 2, 3.
            if (m_requests[i + 1]->priority < m_requests[i]->priority) {
                std::swap(m_requests[i], m_requests[i + 1]);
                swapped = true;
            }
        }
    }
}

// Needs a queue that is not empty and an idle thread. The head is taken after Reclassify, which
// may have changed it, and is written before the state that hands it over.
void KTPathFinder::PostHead(const QFGeoBoundingBox2D& view)
{
    Reclassify(view);
    m_currentRequest = m_requests.front().get();
    SetThreadPriorityClass(m_currentRequest->priority);
    m_threadState.store(Posted, std::memory_order_release);
    // Set after the state: a thread woken earlier could still read Idle and go back to sleep with
    // a request posted.
    g_QFWakeUpEvent.Set();
}

// Returns true only with an answer to deliver. On false the request may still have been filled,
// with a cancelled one taken off the queue, so the caller must go by the return value.
bool KTPathFinder::FetchResult(RequestPtr& request, std::vector<QFGeoPoint2D>& points,
                               const QFGeoBoundingBox2D& view)
{
    const uint8_t state = m_threadState.load(std::memory_order_acquire);
    if (state == Idle) {
        if (!m_requests.empty()) PostHead(view);
        return false;
    }
    if (state != ResultReady) return false;
    // The points are copied before PostHead below, which lets the next search write to the result
    // list.
    points = m_resultPoints;
    m_threadState.store(Idle, std::memory_order_release);
    request = std::move(m_requests.front());
    m_requests.erase(m_requests.begin());
    // The abort flag belongs to the request just taken off. It is read here and lowered before the
    // next head is posted, which would otherwise inherit the cancellation.
    const bool delivered = m_abortFlag.load(std::memory_order_relaxed) == 0 && !request->cancelled;
    m_abortFlag.store(0, std::memory_order_relaxed);
    if (!m_requests.empty()) PostHead(view);
    return delivered;
}

// The raised flag also keeps the head out of a savegame. Behind the head, one call removes at most
// one request, the first of this actor.
void KTPathFinder::CancelRequests(int32_t actorId)
{
    if (m_requests.empty()) return;
    if (m_requests.front()->actorId == actorId) {
        // The head may be in service: it stays until its answer comes back, then is dropped.
        m_requests.front()->cancelled = true;
        m_abortFlag.store(1, std::memory_order_relaxed);
    }
    for (size_t i = 1; i < m_requests.size(); ++i) {
        if (m_requests[i]->actorId == actorId) {
            m_requests.erase(m_requests.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// Priorities 1 and 2 share one thread priority, so a change between them updates the field without
// touching the thread.
void KTPathFinder::SetThreadPriorityClass(uint8_t priority)
{
    if (priority == 0 && m_priorityClass != 0)
        m_thread.SetPriority(ThreadPriorityOf(0));
    else if ((priority == 1 || priority == 2) && m_priorityClass != 1 && m_priorityClass != 2)
        m_thread.SetPriority(ThreadPriorityOf(1));
    else if (priority == 3 && m_priorityClass != 3)
        m_thread.SetPriority(ThreadPriorityOf(3));
    m_priorityClass = priority;
}

// The order and width of the fields are the savegame format, the same for reading and writing. The
// first failure ends the chain. The failure tick and the cancelled mark are not stored, so a
// loaded request starts with their defaults.
bool KTPathFinder::SerializeRequest(QFFile& file, KTPathRequest& request)
{
    // Written as zero and ignored on reading; it holds a 16-bit place between layer and goal.
    uint16_t spare = 0;
    return Field(file, request.orderCode, __LINE__) && Field(file, request.reserved, __LINE__) &&
           Field(file, request.startMoved, __LINE__) && Field(file, request.orderValue, __LINE__) &&
           Field(file, request.priority, __LINE__) && Field(file, request.sectorId, __LINE__) &&
           Field(file, request.sizeClass, __LINE__) && Field(file, request.layer, __LINE__) &&
           Field(file, spare, __LINE__) && Field(file, request.goal.x, __LINE__) &&
           Field(file, request.goal.y, __LINE__) && Field(file, request.start.x, __LINE__) &&
           Field(file, request.start.y, __LINE__) && Field(file, request.actorId, __LINE__) &&
           Field(file, request.orderTargetId, __LINE__) && Field(file, request.sequenceElementId, __LINE__);
}

bool KTPathFinder::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTPathFinder");
    if (file.IsReading()) {
        // The thread must be gone before the queue is cleared, since it works on a request the
        // queue owns. A read that fails further down returns with the thread still stopped.
        StopThread();
        uint8_t abort = 0;
        if (!Field(file, abort, __LINE__)) return false;
        m_abortFlag.store(abort, std::memory_order_relaxed);
        m_requests.clear();
        uint16_t count = 0;
        if (!Field(file, count, __LINE__)) return false;
        for (uint16_t i = 0; i < count; ++i) {
            auto request = std::make_unique<KTPathRequest>();
            if (!SerializeRequest(file, *request)) return false;
            m_requests.push_back(std::move(request));
        }
        // No sizes are stored, so the mask lists must already have the shape they had when saved.
        for (std::vector<uint32_t>& layer : m_sectorMasks) {
            for (uint32_t& mask : layer) {
                if (!Field(file, mask, __LINE__)) return false;
            }
        }
        // Comes before StartThread, which posts a loaded head at once, so that the first search
        // meets the loaded masks.
        ApplyAllSectorMasks();
        StartThread();
        return true;
    }

    // A head whose answer is to be dropped, and every cancelled request, are not kept.
    const bool dropHead = m_abortFlag.load(std::memory_order_relaxed) != 0;
    // Collected first because the count precedes the requests in the file. Of four requests with
    // the abort flag up and the third cancelled, two are kept.
    std::vector<KTPathRequest*> kept;
    for (size_t i = 0; i < m_requests.size(); ++i) {
        if ((i == 0 && dropHead) || m_requests[i]->cancelled) continue;
        kept.push_back(m_requests[i].get());
    }
    // Written as zero, since the head that a raised flag refers to is left out.
    uint8_t abort = 0;
    uint16_t count = static_cast<uint16_t>(kept.size());
    if (!Field(file, abort, __LINE__) || !Field(file, count, __LINE__)) return false;
    for (KTPathRequest* request : kept) {
        if (!SerializeRequest(file, *request)) return false;
    }
    for (std::vector<uint32_t>& layer : m_sectorMasks) {
        for (uint32_t& mask : layer) {
            if (!Field(file, mask, __LINE__)) return false;
        }
    }
    return true;
}

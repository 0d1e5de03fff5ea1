#pragma once
// The handshake between the main thread and the threads that read the grid's compiled tables
// (the pathfinder's search). A reader brackets each pass over the tables with BeginRead and
// EndRead; the main thread brackets each change of what readers see with StopReaders and
// ResumeReaders. StopReaders returns only once no reader is inside a pass, and holds new passes
// back until the matching ResumeReaders; stops nest.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class KTGridReaders {
public:
    void BeginRead();
    void EndRead();
    void StopReaders();
    void ResumeReaders();

    // For tests and checks: readers inside a pass, readers held back by a stop, and stops in
    // force (a stopper counts as soon as it waits for the readers to leave).
    uint32_t ActiveReaders();
    uint32_t HeldReaders();
    uint32_t Stops();

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    uint32_t m_readers = 0;
    uint32_t m_held = 0;
    uint32_t m_stops = 0;
};

// One reader's pass, as a scope.
class KTGridReadScope {
public:
    explicit KTGridReadScope(KTGridReaders& readers) : m_readers(readers) { m_readers.BeginRead(); }
    ~KTGridReadScope() { m_readers.EndRead(); }
    KTGridReadScope(const KTGridReadScope&) = delete;
    KTGridReadScope& operator=(const KTGridReadScope&) = delete;

private:
    KTGridReaders& m_readers;
};

// One change by the main thread, as a scope.
class KTGridReadersStopped {
public:
    explicit KTGridReadersStopped(KTGridReaders& readers) : m_readers(readers) { m_readers.StopReaders(); }
    ~KTGridReadersStopped() { m_readers.ResumeReaders(); }
    KTGridReadersStopped(const KTGridReadersStopped&) = delete;
    KTGridReadersStopped& operator=(const KTGridReadersStopped&) = delete;

private:
    KTGridReaders& m_readers;
};

/*
 * Counts readers and stops under one mutex; one condition variable serves both waits, a reader's
 * for no stops and a stopper's for no readers.
 */
#include "game/level/KTGridReaders.h"

void KTGridReaders::BeginRead()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_held;
    m_changed.wait(lock, [this] { return m_stops == 0; });
    --m_held;
    ++m_readers;
}

void KTGridReaders::EndRead()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_readers > 0) --m_readers;
    }
    m_changed.notify_all();
}

void KTGridReaders::StopReaders()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Raised before the wait, so new readers are held back while those inside finish; otherwise
    // overlapping passes could keep m_readers above zero.
    ++m_stops;
    m_changed.wait(lock, [this] { return m_readers == 0; });
}

void KTGridReaders::ResumeReaders()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stops > 0) --m_stops;
    }
    m_changed.notify_all();
}

uint32_t KTGridReaders::ActiveReaders()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_readers;
}

uint32_t KTGridReaders::HeldReaders()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_held;
}

uint32_t KTGridReaders::Stops()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stops;
}

/*
 * Starts and joins the thread; a derived class whose body uses its own members must join in its
 * own destructor.
 */
#include "QFLibNG/QFThread.h"

QFThread::~QFThread() { JoinThread(); }

bool QFThread::StartThread(std::function<void(std::stop_token)> body, const char* name)
{
    if (!m_thread.Start(std::move(body), name)) {
        m_started = 0;
        return false;
    }
    m_started = 1;
    m_ownsHandle = 1;
    return true;
}

void QFThread::JoinThread()
{
    m_thread.RequestStop();
    m_thread.Join();
    m_started = 0;
    m_ownsHandle = 0;
}

#include "QFLibNG/QFLog.h"

#include <bzlib.h>

#include <cstdlib>
#include <cstring>

#include "QFLibNG/QFProcessSettings.h"
#include "platform/PlatformFiles.h"

QFLog& QFLog::GetInstance()
{
    // Never destroyed: a report may come from any static destructor. The stream is finished by
    // the exit handler instead.
    static QFLog* log = [] {
        QFLog* built = new QFLog(DefaultPath());
        std::atexit([] { GetInstance().Close(); });
        return built;
    }();
    return *log;
}

std::string QFLog::DefaultPath()
{
    std::string dir;
    return GetCurrentDir(dir) + "/Data/Configuration/release.log";
}

bool QFLog::Open(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Close();
    m_path = path;
    StartStream("wb");
    return m_stream != nullptr;
}

void QFLog::StartStream(const char* how)
{
    m_failed = false;
    m_file = std::fopen(platform::NativePath(m_path).c_str(), how);
    if (!m_file) return;
    int error = BZ_OK;
    m_stream = BZ2_bzWriteOpen(&error, m_file, 9, 0, 0);
    if (error != BZ_OK || !m_stream) {
        m_stream = nullptr;
        std::fclose(m_file);
        m_file = nullptr;
    }
}

void QFLog::FinishStream()
{
    if (m_stream) {
        int error = BZ_OK;
        BZ2_bzWriteClose(&error, static_cast<BZFILE*>(m_stream), m_failed ? 1 : 0, nullptr, nullptr);
        m_stream = nullptr;
    }
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void QFLog::WriteLine(const char* text)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_stream || !text || m_failed) return;
    std::string line = text;
    line += "\r\n";
    int error = BZ_OK;
    BZ2_bzWrite(&error, static_cast<BZFILE*>(m_stream), line.data(), int(line.size()));
    if (error != BZ_OK) m_failed = true;
}

void QFLog::Flush()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_path.empty()) return;
    FinishStream();
    StartStream("ab");
}

void QFLog::Close()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    FinishStream();
    m_path.clear();
}

bool QFLog::IsOpen() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_stream != nullptr;
}

std::string QFLog::Path() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_path;
}

#pragma once
// The release log: text lines in a bzip2-compressed file under the start directory. Every flush
// finishes the compressed stream and starts a new one behind it, so what is on disk is always a
// sequence of complete streams that a decompressor reading concatenated streams (bzcat) turns
// back into the whole text. Reports come from more than one thread (the input thread warns too),
// so every operation holds the log's lock.

#include <cstdio>
#include <mutex>
#include <string>

class QFLog {
public:
    // The process-wide log, built during static initialisation at DefaultPath().
    static QFLog& GetInstance();
    // The start directory followed by "Data\Configuration\release.log" (with this system's
    // separator; the components are matched without regard to case).
    static std::string DefaultPath();

    QFLog() = default;
    explicit QFLog(const std::string& path) { Open(path); }
    ~QFLog() { Close(); }
    QFLog(const QFLog&) = delete;
    QFLog& operator=(const QFLog&) = delete;

    // Starts a fresh log at path, replacing the file. False when it cannot be created; lines are
    // then dropped until the next Open.
    bool Open(const std::string& path);
    // Appends text and "\r\n"; nothing when no stream is open or text is null.
    void WriteLine(const char* text);
    // Finishes the current stream and starts a new one behind it.
    void Flush();
    // Finishes the stream; later lines and flushes are dropped until the next Open. The
    // process-wide log is closed so at exit, so a report from a later destructor cannot leave an
    // unfinished stream at the end of the file.
    void Close();
    bool IsOpen() const;
    std::string Path() const;

private:
    void StartStream(const char* how);
    void FinishStream();

    mutable std::recursive_mutex m_lock;
    std::string m_path;
    std::FILE* m_file = nullptr;
    void* m_stream = nullptr;  // the bzip2 write stream over m_file
    bool m_failed = false;     // a write failed; the stream is abandoned at its finish
};

#pragma once
// The release log: text lines in a bzip2-compressed file under the start directory. Every flush
// finishes the compressed stream and starts a new one behind it, so what is on disk is always a
// sequence of complete streams that a decompressor reading concatenated streams (bzcat) turns
// back into the whole text. The compressor's memory (some 7 MB at block size 9) is kept from one
// stream to the next, so a flush allocates nothing. Reports come from more than one thread (the
// input thread warns too), so every operation holds the log's lock.

#include <cstddef>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

class QFLog {
public:
    // The process-wide log, built during static initialisation at DefaultPath().
    static QFLog& GetInstance();
    // The start directory followed by "Data\Configuration\release.log" (with this system's
    // separator; the components are matched without regard to case).
    static std::string DefaultPath();

    QFLog();
    explicit QFLog(const std::string& path);
    ~QFLog();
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
    // How many blocks the compressor's memory took from the system since the log was built.
    size_t CompressorBlocksAllocated() const;

private:
    struct Compressor;  // the bzip2 stream, its kept memory and its output buffer

    void OpenFile(const char* how);
    void StartStream();
    // Compresses the pending input with the action; false when the file refused the output.
    bool Compress(int action);
    void FinishStream();
    void CloseFile();

    mutable std::recursive_mutex m_lock;
    std::string m_path;
    std::FILE* m_file = nullptr;
    std::unique_ptr<Compressor> m_compressor;  // made with the first stream, kept from then on
    bool m_streamOpen = false;
    bool m_failed = false;  // a write failed; the stream is abandoned at its finish
};

#include "QFLibNG/QFLog.h"

#include <bzlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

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

namespace {

constexpr int kBlockSize = 9;
constexpr size_t kOutBytes = 64 * 1024;

// The compressor's allocations. Blocks handed back are kept for the next stream, which asks for
// the same sizes again.
struct Block {
    size_t size;
    void* memory;
    bool inUse;
};
struct BlockPool {
    std::vector<Block> blocks;
    size_t allocated = 0;
    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool()
    {
        for (Block& block : blocks) std::free(block.memory);
    }
};

void* PoolAlloc(void* opaque, int items, int size)
{
    auto* pool = static_cast<BlockPool*>(opaque);
    const size_t bytes = size_t(items) * size_t(size);
    for (Block& block : pool->blocks) {
        if (!block.inUse && block.size == bytes) {
            block.inUse = true;
            return block.memory;
        }
    }
    void* memory = std::malloc(bytes);
    if (!memory) return nullptr;
    pool->blocks.push_back({bytes, memory, true});
    ++pool->allocated;
    return memory;
}

void PoolFree(void* opaque, void* memory)
{
    auto* pool = static_cast<BlockPool*>(opaque);
    for (Block& block : pool->blocks) {
        if (block.memory == memory) {
            block.inUse = false;
            return;
        }
    }
}

}  // namespace

struct QFLog::Compressor {
    bz_stream stream;
    BlockPool pool;
    std::vector<char> out = std::vector<char>(kOutBytes);
};

QFLog::QFLog() = default;

QFLog::QFLog(const std::string& path) { Open(path); }

QFLog::~QFLog() { Close(); }

bool QFLog::Open(const std::string& path)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    Close();
    m_path = path;
    OpenFile("wb");
    return m_streamOpen;
}

void QFLog::OpenFile(const char* how)
{
    m_failed = false;
    const std::string native = platform::NativePath(m_path);
    // Truncated once, then written in append mode: a process forked from this one (a test's
    // death test) that writes the same file cannot leave this one's writes behind its end.
    if (how[0] == 'w') {
        std::FILE* fresh = std::fopen(native.c_str(), "wb");
        if (!fresh) return;
        std::fclose(fresh);
    }
    m_file = std::fopen(native.c_str(), "ab");
    if (!m_file) return;
    StartStream();
    if (!m_streamOpen) CloseFile();
}

void QFLog::StartStream()
{
    if (!m_compressor) m_compressor = std::make_unique<Compressor>();
    bz_stream& stream = m_compressor->stream;
    std::memset(&stream, 0, sizeof stream);
    stream.bzalloc = PoolAlloc;
    stream.bzfree = PoolFree;
    stream.opaque = &m_compressor->pool;
    m_streamOpen = BZ2_bzCompressInit(&stream, kBlockSize, 0, 0) == BZ_OK;
}

bool QFLog::Compress(int action)
{
    bz_stream& stream = m_compressor->stream;
    std::vector<char>& out = m_compressor->out;
    for (;;) {
        stream.next_out = out.data();
        stream.avail_out = static_cast<unsigned>(out.size());
        const int rc = BZ2_bzCompress(&stream, action);
        const size_t produced = out.size() - stream.avail_out;
        if (produced > 0 && std::fwrite(out.data(), 1, produced, m_file) != produced) return false;
        if (rc < 0) return false;
        if (action == BZ_FINISH ? rc == BZ_STREAM_END : stream.avail_in == 0) return true;
    }
}

void QFLog::FinishStream()
{
    if (!m_streamOpen) return;
    bz_stream& stream = m_compressor->stream;
    if (!m_failed) {
        stream.next_in = nullptr;
        stream.avail_in = 0;
        if (!Compress(BZ_FINISH)) m_failed = true;
        if (std::fflush(m_file) != 0) m_failed = true;
    }
    BZ2_bzCompressEnd(&stream);  // the memory goes back to the pool
    m_streamOpen = false;
}

void QFLog::CloseFile()
{
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

void QFLog::WriteLine(const char* text)
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (!m_streamOpen || !text || m_failed) return;
    std::string line = text;
    line += "\r\n";
    m_compressor->stream.next_in = line.data();
    m_compressor->stream.avail_in = static_cast<unsigned>(line.size());
    if (!Compress(BZ_RUN)) m_failed = true;
}

void QFLog::Flush()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    if (m_path.empty()) return;
    const bool failed = m_failed;
    FinishStream();
    // A file that refused a write is opened again, as one that could not be opened is: the
    // next stream starts at the file's end either way.
    if (m_file && !failed && !m_failed) {
        StartStream();
        if (m_streamOpen) return;
    }
    CloseFile();
    OpenFile("ab");
}

void QFLog::Close()
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    FinishStream();
    CloseFile();
    m_path.clear();
}

bool QFLog::IsOpen() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_streamOpen;
}

std::string QFLog::Path() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_path;
}

size_t QFLog::CompressorBlocksAllocated() const
{
    std::lock_guard<std::recursive_mutex> guard(m_lock);
    return m_compressor ? m_compressor->pool.allocated : 0;
}

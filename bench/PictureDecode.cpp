// Picture record decoding (800 x 600, each compression) beside the bare decompressor on the same
// data, and attaching a 20 MB resource file; the smoke run takes a small picture and file.
#include <benchmark/benchmark.h>
#include <bzlib.h>
#include <unistd.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QFLibNG/QFPicturePacked.h"
#include "QFLibNG/QFResourceManager.h"
#include "bench/BenchSupport.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace {

// The smoke run decodes a small picture and attaches a small file: it only shows the runs end.
const uint16_t kW = bench::Smoke() ? 64 : 800, kH = bench::Smoke() ? 48 : 600;
// Two bytes a pixel: 800 x 600 gives 960,000 bytes, the smoke run's 64 x 48 gives 6,144.
const size_t kPixelBytes = size_t(kW) * kH * 2;

std::string TempPath(const char* kind, int64_t n)
{
    // The process id keeps runs at the same time from overwriting each other's files; kind and n
    // separate the benchmarks within one run.
    std::string name = "marrowgate-bench-";
    name += std::to_string(getpid());
    name += kind;
    name += std::to_string(n);
    return (std::filesystem::temp_directory_path() / name).string();
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before the caller reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), std::streamsize(bytes.size()));
}

// Builds a record on the first request and keeps it for later ones; an empty string marks one not
// built yet. The compression is also the array index, so it must be 0, 1 or 2. The benchmarks call
// this ahead of their loops, which leaves the packing untimed.
const std::string& Record(uint32_t compression)
{
    static std::string records[3];
    if (records[compression].empty())
        records[compression] = fixtures::PictureRecord(fixtures::PatternPicture(kW, kH, 1), compression);
    return records[compression];
}

void PictureLoad(benchmark::State& state)
{
    const auto compression = static_cast<uint32_t>(state.range(0));
    const std::string path = TempPath("-picture-", compression);
    WriteBytes(path, Record(compression));
    for (auto _ : state) {
        // A new picture per pass, so the time covers its construction and destruction as well as
        // reading the file.
        QFPicturePacked p;
        if (!p.Load(path)) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(p.Pixels());
    }
    // Counts unpacked pixels, not stored bytes, so the rates of the three compressions can be
    // compared directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixelBytes));
    std::filesystem::remove(path);
}

void PictureDecode(benchmark::State& state)
{
    const auto compression = static_cast<uint32_t>(state.range(0));
    const std::string& rec = Record(compression);
    // Steps over the 12 bytes ahead of the packed data, as Decode gets the size and compression as
    // arguments. The pointer stays valid because the record is static.
    const auto* stored = reinterpret_cast<const uint8_t*>(rec.data()) + 12;
    const auto storedSize = static_cast<uint32_t>(rec.size() - 12);
    for (auto _ : state) {
        QFPicturePacked p;
        if (!p.Decode(kW, kH, compression, stored, storedSize)) state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(p.Pixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixelBytes));
    state.counters["stored_KB"] = double(storedSize) / 1024.0;
}

// The bare library call into a block allocated each time, as the decoder does.
void BareDecompress(benchmark::State& state)
{
    const auto compression = static_cast<uint32_t>(state.range(0));
    // A copy, since bzip2 takes its source through a non-const pointer.
    std::string rec = Record(compression);
    char* stored = rec.data() + 12;
    const auto storedSize = static_cast<unsigned>(rec.size() - 12);
    for (auto _ : state) {
        // Plain new[] leaves the block uninitialised; make_unique would clear it first and add
        // that to the time.
        std::unique_ptr<uint8_t[]> out(new uint8_t[kPixelBytes]);
        if (compression == 0) {
            std::memcpy(out.get(), stored, kPixelBytes);
        } else if (compression == 1) {
            // In and out: the room in the block before the call, the bytes written after it. It is
            // therefore set again on each pass, as is the bzip2 length below.
            uLongf length = kPixelBytes;
            uncompress(out.get(), &length, reinterpret_cast<Bytef*>(stored), storedSize);
        } else {
            unsigned length = kPixelBytes;
            BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(out.get()), &length, stored, storedSize, 0, 0);
        }
        benchmark::DoNotOptimize(out.get());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixelBytes));
}

// About 20 MB (1 MB in the smoke run) of 256 x 256 raw pictures; range 1 marks them on demand (read past at
// attach).
void AttachResFile(benchmark::State& state)
{
    const uint32_t flags = static_cast<uint32_t>(state.range(0));
    const std::string path = TempPath("-res-", flags);
    fixtures::ResFileBuilder b;
    // A picture takes 131,072 bytes, so 20 MB makes 160 of them and the smoke run's 1 MB makes 8.
    const size_t count = (bench::Smoke() ? 1u : 20u) * 1024 * 1024 / (256 * 256 * 2);
    for (uint32_t i = 0; i < count; ++i)
        b.Picture(1 + i, flags, fixtures::PictureRecord(fixtures::PatternPicture(256, 256, i), 0));
    const std::string bytes = b.Build();
    WriteBytes(path, bytes);
    for (auto _ : state) {
        // Declared before the manager that refers to it, so it is destroyed after it.
        fixtures::MemorySurfaceHost host;
        QFResourceManager manager(host);
        if (!manager.AddResourceFile(path)) state.SkipWithError("attach failed");
    }
    state.counters["MB"] = double(bytes.size()) / (1024.0 * 1024.0);
    std::filesystem::remove(path);
}

}  // namespace

// DenseRange includes both ends: compressions 0, 1 and 2, the three slots in Record.
BENCHMARK(PictureLoad)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(PictureDecode)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BareDecompress)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(AttachResFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

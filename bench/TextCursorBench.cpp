// One console-width line of 80 characters drawn with a system font (the faces cached after the
// first line), as a font draws it character by character and as the console prints it; and the
// input thread's cursor drawing per move of 2 pixels (composed through the union surface) and
// per move to a separate place; each blit onto the front surface presents it, as a screen would.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFGdiFont.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFSoftwareCursor.h"
#include "tools/FontFiles.h"
#include "tools/ResFileBuilder.h"

namespace {

// Times two ways of putting one 80-character line on an 800 x 600 screen, then a cursor shuttled
// to and fro. The three benchmark bodies each open their own screen first, and those that need a
// font or cursor file write it under the scratch prefix, load it and remove it at the end. Setup
// and one first cursor drawing stay outside the timed loops.
const std::string kLine = "Shadow enabled on NPC ..... no; frame 1234 of 5678; pathfinder idle, 3 of 7 ok!!";

// A prefix and not a folder: callers append their own ending, as in
// /tmp/mg_textcursor_bench_font.fnt. An empty TMPDIR counts as unset, or the files would land in
// the root folder.
std::string Scratch()
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/mg_textcursor_bench";
}

std::unique_ptr<QFDrawManager> Screen()
{
    // Set before Init, as SDL reads it when video starts; the last argument 0 keeps a driver the
    // user has already chosen.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    auto dm = std::make_unique<QFDrawManager>();
    dm->Init(800, 600, 1);
    return dm;
}

void BM_GdiFontLine80(benchmark::State& state)
{
    auto dm = Screen();
    const std::string file = Scratch() + "_font.fnt";
    FILE* out = std::fopen(file.c_str(), "wb");
    const std::string bytes =
        fixtures::GdiFontFile({"QFTTFT", 256, "Console", 0, 12}, "Courrier New", 0xFFFFFF);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    QFGdiFont font(file);
    QFPictureSurfaceCache cache(0);
    font.Attach(&cache, 0);
    const std::u16string text(kLine.begin(), kLine.end());
    const QFGeoBoundingBox2D clip(0, 0, 800, 600);
    for (auto _ : state) {
        // A new pen per pass, since DrawString takes it by reference: the line starts at x = 0
        // whatever the last pass left there.
        QFGeoPoint2D pen(0, 100);
        benchmark::DoNotOptimize(font.DrawString(text, pen, clip, false));
    }
    // The cache is declared after the font and so destroyed before it; detaching here ends the tie
    // while both exist.
    font.Detach();
    std::remove(file.c_str());
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_GdiFontLine80)->Unit(benchmark::kMicrosecond);

void BM_ConsolePrintLine80(benchmark::State& state)
{
    auto dm = Screen();
    dm->OpenConsole(QFGeoBoundingBox2D(0, 0, 800, 600));
    for (auto _ : state) benchmark::DoNotOptimize(dm->ConsolePrint("%s", kLine.c_str()));
}
BENCHMARK(BM_ConsolePrintLine80)->Unit(benchmark::kMicrosecond);

// CursorMoves calls the cursor directly, so nothing needs queueing; the lock is real because the
// cursor's code may take it.
struct Queue : QFCursorQueue {
    platform::RecursiveLock lock;
    platform::RecursiveLock& QueueLock() override { return lock; }
    void QueueCursorMove(uint32_t, int32_t) override {}
    void ClearQueue() override {}
};

void CursorMoves(benchmark::State& state, uint16_t style, int16_t step, bool fromThread = true)
{
    auto dm = Screen();
    fixtures::Picture565 p{32, 32, std::vector<uint16_t>(32 * 32, 0x1234)};
    // The indices run 0, 7, 14 up to 441, so these pixels lie in rows 0 to 13 of the 32.
    for (int i = 0; i < 64; ++i) p.pixels[i * 7 % 1024] = 31;
    fixtures::ResFileBuilder res;
    res.Cursor(1, style, 0, 0, 4, {fixtures::PictureRecord(p, 0)});
    const std::string file = Scratch() + "_cursor.res";
    FILE* out = std::fopen(file.c_str(), "wb");
    const std::string bytes = res.Build();
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    QFResourceManager resources;
    resources.AddResourceFile(file);
    Queue queue;
    platform::RecursiveLock cursorLock;
    QFSoftwareCursor cursor(queue, cursorLock);
    cursor.CreateSurfaces();
    cursor.Attach(0);
    cursor.SetCursor(1, false);
    cursor.SetCursorPosition(QFGeoPoint2D(300, 300), QFGeoVector2D(0, 0));
    cursor.DrawCursor(true);
    // The sign flips before the move, so a step of 2 gives -2, +2, -2: the cursor swings between
    // two places and never drifts off the screen.
    int16_t direction = step;
    for (auto _ : state) {
        direction = static_cast<int16_t>(-direction);
        cursor.MoveCursor(direction, 0);
        benchmark::DoNotOptimize(cursor.DrawCursor(fromThread));
    }
    std::remove(file.c_str());
}

void BM_CursorComposeMove2(benchmark::State& state) { CursorMoves(state, 1, 2); }
// 200 exceeds the picture's width of 32, so the old and new places share no pixel; a step of 2
// leaves 30 columns in common.
void BM_CursorSeparateMove(benchmark::State& state) { CursorMoves(state, 1, 200); }
void BM_CursorTintedMove2(benchmark::State& state) { CursorMoves(state, 2, 2); }
void BM_CursorLensMove2(benchmark::State& state) { CursorMoves(state, 4, 2); }
// The game's drawing into the back buffer: no presentation of the front surface per blit.
void BM_CursorBackBufferMove2(benchmark::State& state) { CursorMoves(state, 1, 2, false); }
BENCHMARK(BM_CursorBackBufferMove2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CursorComposeMove2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CursorSeparateMove)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CursorTintedMove2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CursorLensMove2)->Unit(benchmark::kMicrosecond);

}  // namespace

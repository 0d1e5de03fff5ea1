// A 4 KB text of justified paragraphs (line feeds between them, blank lines between some)
// wrapped into a 300-pixel box with the demo's bitmap font, set beside the same glyphs drawn by
// the font word by word at the pens the layout chose, in one run: the layout's own cost is the
// difference. The measuring mode is set beside the same drawing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFTextLayout.h"
#include "tools/DemoResources.h"

namespace {

// Compares laying out a justified text with drawing its recorded pieces straight from the font. A
// scene generates the text, lays it out once through a font that notes the glyphs and pens, and
// joins those glyphs into words. The timed loop then alternates the layout with a replay of these
// words, using the same font, cache and box for both. Recording must be off by then, or the glyph
// list would grow during the timing.
constexpr uint16_t kScreenWidth = 800, kScreenHeight = 1600;
const QFGeoBoundingBox2D kBox(20, 10, 320, 1590);

// The fixed seed makes the text the same in every run. It stops at the first word that reaches
// 4096 characters, so the last paragraph may be cut short.
std::u16string Paragraphs()
{
    static const char* const words[] = {"the",    "guards",  "change", "at",      "midnight", "while",
                                        "a",      "convoy",  "waits",  "by",      "gate",     "seven;",
                                        "nobody", "crosses", "yard",   "unseen,", "so",       "Marrowgate",
                                        "keeps",  "its",     "watch",  "over",    "river"};
    std::u16string text;
    uint32_t seed = 92;
    int inParagraph = 0, paragraphs = 0;
    while (text.size() < 4096) {
        seed = seed * 1103515245u + 12345u;
        // The high bits choose the word, as the low bits of such a generator repeat after short
        // periods. The first step gives 41796 after the shift, and 41796 % 23 = 5 picks "while".
        const std::string w = words[(seed >> 16) % std::size(words)];
        text.append(w.begin(), w.end());
        // The limit is drawn anew at each word and lies between 40 and 69, so a paragraph has at
        // least 40 words and ends at the 69th at the latest.
        if (++inParagraph < 40 + static_cast<int>((seed >> 8) % 30)) {
            text += u' ';
            continue;
        }
        inParagraph = 0;
        text += ++paragraphs % 3 == 0 ? u"\n\n" : u"\n";
    }
    return text;
}

// Every character the layout hands the font, with its pen.
class RecordingFont : public QFBitmapFont {
public:
    using QFBitmapFont::QFBitmapFont;
    bool DrawChar(uint16_t code, QFGeoPoint2D& pen, const QFGeoBoundingBox2D& clip, bool measureOnly) override
    {
        // Noted before the base call, which moves the pen past the character.
        if (recording) glyphs.push_back({code, pen});
        return QFBitmapFont::DrawChar(code, pen, clip, measureOnly);
    }
    struct Glyph {
        uint16_t code;
        QFGeoPoint2D pen;
    };
    bool recording = false;
    std::vector<Glyph> glyphs;
};

struct Scene {
    std::unique_ptr<QFDrawManager> dm;
    std::filesystem::path root;
    std::unique_ptr<RecordingFont> font;
    std::unique_ptr<QFPictureSurfaceCache> cache;
    std::u16string text = Paragraphs();
    // The words as drawn: each with the pen it starts at.
    std::vector<std::pair<std::u16string, QFGeoPoint2D>> words;

    Scene()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        dm = std::make_unique<QFDrawManager>();
        dm->Init(kScreenWidth, kScreenHeight, 1);
        const char* tmp = std::getenv("TMPDIR");
        root = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "mg_textlayout_bench";
        std::string error;
        demo::WriteDemoResources(root, error);
        font = std::make_unique<RecordingFont>((root / demo::kDemoBitmapFont).string());
        cache = std::make_unique<QFPictureSurfaceCache>(0);
        font->Attach(cache.get(), 1);
        font->recording = true;
        QFTextLayout layout;
        layout.Wrap(*font, text, kBox, QFTextLayout::Justified, 0);
        // Must be off before the loop below: it calls DrawChar while walking glyphs, and a
        // push_back there would invalidate the iteration.
        font->recording = false;
        // No pen inside the box has these values, so the first glyph opens a word and words.back()
        // never meets an empty list.
        float nextX = -1, lastY = -1;
        for (const auto& g : font->glyphs) {
            // A glyph that doesn't start exactly where the last one ended opens a new word. If one
            // ends at x = 27, the next joins it at 27 on the same y, but starts a word at 33 or on
            // another line.
            if (g.pen.x != nextX || g.pen.y != lastY) words.push_back({u"", g.pen});
            words.back().first += static_cast<char16_t>(g.code);
            QFGeoPoint2D end = g.pen;
            // Measures on a copy of the pen to learn where the glyph ends; the recorded pen stays
            // as it was.
            font->DrawChar(g.code, end, kBox, true);
            nextX = end.x;
            lastY = g.pen.y;
        }
    }
    ~Scene()
    {
        // Detached while the cache still exists; the folder goes last, once the font that was
        // opened from it is gone.
        font->Detach();
        cache.reset();
        font.reset();
        dm.reset();
        std::filesystem::remove_all(root);
    }
    void DrawWords()
    {
        for (const auto& [word, at] : words) {
            // A copy, because DrawString may move the pen and the stored start is needed again in
            // the next pass.
            QFGeoPoint2D pen = at;
            benchmark::DoNotOptimize(font->DrawString(word, pen, kBox, false));
        }
    }
};

// Ours against the word-by-word drawing, each run once untimed first, then timed in turn.
void Beside(benchmark::State& state, uint8_t measureOnly)
{
    using Clock = std::chrono::steady_clock;
    Scene scene;
    QFTextLayout layout;
    layout.SetOption(measureOnly);
    double tOurs = 0, tDraw = 0;
    for (auto _ : state) {
        layout.Wrap(*scene.font, scene.text, kBox, QFTextLayout::Justified, 0);
        const auto t0 = Clock::now();
        benchmark::DoNotOptimize(layout.Wrap(*scene.font, scene.text, kBox, QFTextLayout::Justified, 0));
        const auto t1 = Clock::now();
        // Falls between t1 and t2 and so counts for neither side. The benchmark's own time
        // includes all four runs, so read the counters instead.
        scene.DrawWords();
        const auto t2 = Clock::now();
        scene.DrawWords();
        const auto t3 = Clock::now();
        tOurs += std::chrono::duration<double>(t1 - t0).count();
        tDraw += std::chrono::duration<double>(t3 - t2).count();
    }
    state.counters["layout_us"] = tOurs / static_cast<double>(state.iterations()) * 1e6;
    state.counters["draw_us"] = tDraw / static_cast<double>(state.iterations()) * 1e6;
    // Above 1 the layout is the slower: 600 us beside 400 us gives 1.5.
    state.counters["time_ratio"] = tOurs / tDraw;
    state.counters["words"] = static_cast<double>(scene.words.size());
}

void BM_WrapJustified4K(benchmark::State& state) { Beside(state, 0); }
BENCHMARK(BM_WrapJustified4K)->Unit(benchmark::kMicrosecond);

// The replay still draws in full here, so the ratio sets measuring against drawing and the
// difference is not the layout's own cost.
void BM_MeasureJustified4K(benchmark::State& state) { Beside(state, 1); }
BENCHMARK(BM_MeasureJustified4K)->Unit(benchmark::kMicrosecond);

}  // namespace

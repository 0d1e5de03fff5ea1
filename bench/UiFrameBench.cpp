// The interface's per-frame drawing of a page of 50 buttons over a background: the update after
// one button changed its look, beside the same update after all 50 were invalidated (each box
// cleared from the background and the button drawn again), in one run; and an update (and a
// frame) in which nothing changed. Each timed update starts with both back buffers up to date.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFRenderedControl.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFUserInterface.h"
#include "QFLibNG/QFWidget.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

namespace {

// Measures what an interface update costs when one button, all of them or none need drawing. A
// page builds its own screen, resource file, background and widget tree, then updates twice so
// that timing starts from a settled state. The benchmarks change a button's look or invalidate the
// widget, time one update, and run a second one untimed to settle the page again. The frame
// counter is shared by all updates of a page.
constexpr int kControls = 50;
constexpr int32_t kResource = 10;
constexpr uint16_t kWidth = 64, kHeight = 32;

class Button : public QFRenderedControl<QFUIRendererButton> {
public:
    // Written directly by the benchmark, with no call to Invalidate; it reaches the interface
    // through GetState and the renderer through Update.
    int32_t look = 0;
    int32_t GetState() override { return look; }
    void Update() override { m_renderer.SetState(look); }
    QFUIMessage* HandlePointer(const QFPointerEvent&) override { return nullptr; }
};

struct Page {
    std::filesystem::path root;
    std::unique_ptr<QFDrawManager> dm;
    std::unique_ptr<QFResourceManager> resources;
    int32_t background = -1;
    std::unique_ptr<QFUserInterface> ui;
    std::unique_ptr<QFWidget> widget;
    std::vector<std::unique_ptr<Button>> buttons;
    uint32_t frame = 0;

    Page()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        dm = std::make_unique<QFDrawManager>();
        dm->Init(800, 600, 1);
        const char* tmp = std::getenv("TMPDIR");
        root = std::filesystem::path(tmp && *tmp ? tmp : "/tmp") / "mg_uiframe_bench";
        std::filesystem::create_directories(root);
        std::vector<std::string> records;
        for (uint32_t seed = 0; seed < 4; ++seed)
            records.push_back(fixtures::PictureRecord(fixtures::PatternPicture(kWidth, kHeight, seed), 0));
        fixtures::ResFileBuilder res;
        // Four bits for the four pictures; the buttons are later created with this same resource
        // number.
        res.States("BTTN", kResource, 0, 0b1111, records);
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before the resource manager opens it.
        std::ofstream(root / "page.res", std::ios::binary | std::ios::trunc) << res.Build();
        resources = std::make_unique<QFResourceManager>();
        resources->AddResourceFile((root / "page.res").string());

        background = dm->CreateSurface(800, 600, 0);
        dm->Fill(background, nullptr, 0x4208, 0);
        ui = std::make_unique<QFUserInterface>();
        widget = std::make_unique<QFWidget>();
        widget->Create(u"page", {0, 0, 800, 600}, 1);
        for (int i = 0; i < kControls; ++i) {
            auto b = std::make_unique<Button>();
            // Ten columns by five rows: button 23 is at x = 10 + 3 x 78 = 244, y = 20 + 2 x 110 =
            // 240. The last ends at 776, 492, inside the screen, and no two boxes overlap, so
            // redrawing one never touches a neighbour.
            const float x = 10.0f + float(i % 10) * 78, y = 20.0f + float(i / 10) * 110;
            b->CreateWithResource(u"button", {x, y, x + kWidth, y + kHeight}, i + 2, kResource);
            // The widget is handed a plain pointer while buttons keeps ownership; moving the
            // unique_ptr leaves the button at the same address.
            widget->AddChild(b.get());
            buttons.push_back(std::move(b));
        }
        ui->SetDrawTarget(0);
        ui->AddWidget(widget.get());
        ui->SetBackgroundSurface(background);
        ui->RedrawAll(&frame);
        Settle();
    }
    ~Page()
    {
        // The interface drops the widget before it and its buttons are destroyed; the draw manager
        // outlives everything that was made on it.
        ui->RemoveWidgets(nullptr);
        buttons.clear();
        widget.reset();
        ui.reset();
        resources.reset();
        dm.reset();
        std::filesystem::remove_all(root);
    }
    void Update() { ui->Update(frame++); }
    // Both back buffers brought up to date.
    void Settle()
    {
        Update();
        Update();
    }
};

double Since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_UpdateOneChangedBesideAll(benchmark::State& state)
{
    Page page;
    double tOne = 0, tAll = 0;
    int which = 0;
    for (auto _ : state) {
        Button& b = *page.buttons[size_t(which++ % kControls)];
        // Toggling makes a real change at each visit: button 0 goes to 1 in pass 0 and back to 0
        // in pass 50.
        b.look = b.look == 0 ? 1 : 0;
        auto t0 = std::chrono::steady_clock::now();
        page.Update();
        tOne += Since(t0);
        page.Update();  // the other buffer

        // Outside the timed span, so all_us holds the update alone. The untimed update before it
        // keeps the single button's change out of this figure.
        page.widget->Invalidate();
        t0 = std::chrono::steady_clock::now();
        page.Update();
        tAll += Since(t0);
        page.Update();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["one_us"] = tOne / n * 1e6;
    state.counters["all_us"] = tAll / n * 1e6;
    // Lower is better. Were the cost purely per button, this would be 1/50 = 0.02; work that
    // doesn't depend on the number of buttons raises it.
    state.counters["one_to_all"] = tOne / tAll;
}
BENCHMARK(BM_UpdateOneChangedBesideAll)->Unit(benchmark::kMicrosecond);

void BM_UpdateNothingChanged(benchmark::State& state)
{
    Page page;
    double t = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        // The constructor has already settled the page and nothing changes it here, so even the
        // first pass has nothing to redraw.
        page.Update();
        t += Since(t0);
    }
    state.counters["update_us"] = t / static_cast<double>(state.iterations()) * 1e6;
}
BENCHMARK(BM_UpdateNothingChanged)->Unit(benchmark::kMicrosecond);

// The update and the flip of a frame in which nothing changed (no software cursor).
void BM_FrameNothingChanged(benchmark::State& state)
{
    Page page;
    // No counter is needed: the loop holds nothing but the measured work, so the benchmark's own
    // time is the figure.
    for (auto _ : state) {
        page.Update();
        page.ui->Frame();
    }
}
BENCHMARK(BM_FrameNothingChanged)->Unit(benchmark::kMicrosecond);

}  // namespace

#pragma once
// Thin controls over the toolkit's renderers, and a headless screen with a resource of four
// solid state pictures, for the tests of widgets and rendered controls.

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFRenderedControl.h"
#include "QFLibNG/QFResourceManager.h"
#include "TextFixture.h"
#include "tools/ResFileBuilder.h"

namespace controltest {

// Four 6 x 4 state pictures: red, green, blue, white.
inline constexpr int32_t kPictures = 10;
inline constexpr uint16_t kStateColours[] = {0xF800, 0x07E0, 0x001F, 0xFFFF};

struct ControlScreen : texttest::TextScreen {
    std::unique_ptr<QFResourceManager> resources;
    ControlScreen() : TextScreen(200, 100)
    {
        std::vector<std::string> records;
        for (uint16_t colour : kStateColours)
            records.push_back(
                fixtures::PictureRecord(fixtures::Picture565{6, 4, std::vector<uint16_t>(24, colour)}, 0));
        fixtures::ResFileBuilder b;
        b.States("BTTN", kPictures, 0, 0b1111, records);
        testsupport::WriteFile(dir / "ui.res", b.Build());
        resources = std::make_unique<QFResourceManager>();
        resources->AddResourceFile(dir / "ui.res");
    }
    ~ControlScreen() { resources.reset(); }
};

// Shows the renderer state `look`; answers PointerOver while the pointer is in its box.
template <class Renderer>
class TestControl : public QFRenderedControl<Renderer> {
public:
    int32_t look = 0;

    int32_t GetState() override { return look; }
    void Update() override
    {
        if constexpr (requires(Renderer & r) { r.SetState(0); }) this->m_renderer.SetState(GetState());
    }
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override
    {
        if (!this->m_box.ContainsHalfOpen(event.position)) return nullptr;
        this->m_message = QFUIMessage{QFUIMessageCode::PointerOver, this, 0, nullptr};
        return &this->m_message;
    }
};

using BitmapControl = TestControl<QFUIRendererBitmap>;

}  // namespace controltest

#pragma once
// The zooming mission-state panel: a framed panel (picture 252) that zooms over the running
// mission, then asks its question in a message box; the answer sends its message code on the
// bus, any other answer lets the panel zoom away. Nothing in the game creates one: it is kept
// for a mission's start, end or interruption to use. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "QFLibNG/QFWidget.h"
#include "game/app/KTCodes.h"
#include "game/ui/KTMenuStateWidget.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class QFFont;

class KTMissionStateWidget : public QFWidget {
public:
    static constexpr int32_t kPicture = 252;
    static constexpr int32_t kButtonPicture = 282, kButtonText = 209;
    static constexpr const char* kTextFont = "Loading";
    static constexpr const char* kButtonFont = "MenuButtonEnabled";
    static constexpr const char16_t* kName = u"Mission lost,won,start,interrupt";
    inline static const QFGeoBoundingBox2D kBox{0, 0, 600, 400};
    inline static const QFGeoBoundingBox2D kTextBox{25, 50, 575, 320};
    inline static const QFGeoPoint2D kButtonAt{91, 330};
    // The zoom: an appearing panel starts large and shrinks until it asks, a leaving one starts
    // small and grows until it goes.
    static constexpr float kAppearingStart = 1.5f, kAppearingStep = 2.0f / 3.0f, kAppearingEnd = 0.03f;
    static constexpr float kLeavingStart = 0.05f, kLeavingStep = 1.5f, kLeavingEnd = 0.8f;

    enum class Phase { Still, Appearing, Leaving };

    KTMissionStateWidget();
    ~KTMissionStateWidget() override;

    using QFWidget::Create;
    // The window, its picture centred on the current profile's screen; false when the window or
    // the picture cannot be had.
    bool Create();
    void SetText(const std::u16string& text);
    void SetMessageCode(GameCommand code) { m_code = code; }
    // Hides the game's quit-mission button while the panel appears.
    void StartAnimation(bool appearing);
    // One step of the zoom, drawn scaled about the panel's centre.
    void Update() override;

    Phase GetPhase() const { return m_phase; }
    float Scale() const { return m_scale; }
    GameCommand MessageCode() const { return m_code; }
    KTMenuButton& Text() { return m_text; }
    KTMenuTextButton& Button() { return m_button; }

private:
    void Draw();
    // The message box at the end of the appearing zoom.
    void Ask();

    KTMenuPicture m_background;
    KTMenuButton m_text;
    KTMenuTextButton m_button;
    std::unique_ptr<QFFont> m_textFont, m_buttonFont;
    int32_t m_surface = -1;
    std::u16string m_message;
    GameCommand m_code = GameCommand(0);
    Phase m_phase = Phase::Still;
    float m_scale = 1.0f;
};

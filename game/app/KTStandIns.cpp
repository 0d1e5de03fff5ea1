#include "game/app/KTStandIns.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTArchive.h"
#include "game/app/KTChunks.h"
#include "game/app/KTCodes.h"
#include "game/app/KTGame.h"
#include "platform/PlatformClock.h"

bool KTWorldMovieEffectStandIn::Serialize(QFFile& file)
{
    SerializeClassSignature(file, ClassName);
    uint8_t shown = 0;
    if (file.ReadWriteValue(shown) < 0)
        return ReportError(false, "KTMovieEffect", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    return true;
}

bool KTStartupStandIn::AttachResourceFile(const std::string& name) { return FileExists(name); }

void KTStartupStandIn::ShowErrorBox(bool, const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

bool KTStartupStandIn::PumpWindowMessage(bool wait)
{
    // Without a window no message ever comes: a waiting loop still gives the time away.
    if (wait) platform::GetClock().Sleep(10);
    return false;
}

bool KTMenuStandIn::DemoMissionAsked()
{
    const char* asked = std::getenv("MARROWGATE_DEMO_MISSION");
    return asked && std::string(asked) == "1";
}

KTTitleChoice KTMenuStandIn::RunTitleMenu()
{
    // The demo plays first and quits when the player comes back.
    ++m_titleRuns;
    return KTTitleChoice{m_playDemo && m_titleRuns == 1 ? TitleResult::Play : TitleResult::Quit, nullptr};
}

MapResult KTMenuStandIn::RunCampaignMap(KTPendingRequest&)
{
    if (!m_playDemo) return MapResult::BackToTitle;
    // What the new-game page will do: a fresh group on the campaign's side, into its first mission.
    KTGameDataServices& data = KTGameDataServices::Get();
    data.StartNewCampaign();
    data.SelectMission(kDemoMission);
    return MapResult::Play;
}

bool KTInterfaceStandIn::RouteEvent(QFMouseRecord& mouse, uint8_t*, bool)
{
    float width = 800.0f, height = 600.0f;
    KTGameDataServices::Get().GetScreenSize(width, height);
    m_pointer.x = std::clamp(m_pointer.x + static_cast<float>(mouse.dx), 0.0f, std::max(width - 1.0f, 0.0f));
    m_pointer.y = std::clamp(m_pointer.y + static_cast<float>(mouse.dy), 0.0f, std::max(height - 1.0f, 0.0f));

    m_edges = 0;
    // The left button's second release ends its window; the right button's keeps it running,
    // so that a third quick release is a double click again.
    auto edges = [this](ButtonEdges& button, uint8_t down, int32_t click, int32_t doubleClick, int32_t held,
                        bool endsWindow) {
        if (button.countdown > 0) --button.countdown;
        if (button.wasDown && !down) {
            if (button.countdown > 0) {
                m_edges |= static_cast<uint16_t>(doubleClick);
                if (endsWindow) button.countdown = 0;
            } else {
                m_edges |= static_cast<uint16_t>(click);
                button.countdown = DoubleClickWindow;
            }
        }
        if (down) m_edges |= static_cast<uint16_t>(held);
        button.wasDown = down;
    };
    edges(m_left, mouse.button0, PointerButton::LeftClick, PointerButton::LeftDoubleClick,
          PointerButton::LeftHeld, true);
    edges(m_right, mouse.button1, PointerButton::RightClick, PointerButton::RightDoubleClick,
          PointerButton::RightHeld, false);
    return false;
}

void KTInterfaceStandIn::ResetInterfaceInput()
{
    m_edges = 0;
    m_left = m_right = ButtonEdges{};
}

bool KTMissionWorldStandIn::SerializeWorld(QFFile& file)
{
    KTGame* game = KTGame::GetCurrent();
    return game && game->Serialize(file);
}

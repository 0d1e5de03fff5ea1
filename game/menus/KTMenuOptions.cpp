#include "game/menus/KTMenuOptions.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFSystemInfo.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTGame.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/menus/KTMenuGraphics.h"
#include "game/menus/KTMenuKeyConfig.h"
#include "game/menus/KTMenuSound.h"
#include "game/sound/KTSound.h"
#include "game/ui/KTMenuManager.h"
#include "game/world/KTEngine.h"

namespace {

const QFGeoBoundingBox2D kPageBox(0, 0, 800, 600);
const QFGeoBoundingBox2D kTitleBox(0, 60, 660, 600);
const QFGeoBoundingBox2D kInformationBox(0, 100, 660, 600);
constexpr uint32_t kGap = 2;
const QFGeoVector2D kColumnInset(30, 25);
constexpr uint16_t kBitsPerPixel = 16;

// Set when a new screen size was applied: the page that closed for it is built again at once.
uint8_t g_rebuild = 0;

}  // namespace

// Drawn over its manager's background picture, not over a copy of what the screen showed.
KTMenuOptions::KTMenuOptions(KTMenuManager* manager) : KTMenuKeyboardPage(0, manager, 0, 0) {}

KTMenuOptions::~KTMenuOptions() { RemoveChild(nullptr); }

bool KTMenuOptions::IsRebuildPending() { return g_rebuild != 0; }

bool KTMenuOptions::Run(QFUserInterface* owner)
{
    bool changed = false;
    for (;;) {
        KTMenuManager manager(0, kBackground, kFill, owner, nullptr);
        KTMenuOptions page(&manager);
        if (page.Build()) page.Open(1, 1);
        changed = changed || page.IsChanged();
        page.RestoreBackground();
        if (!g_rebuild) return changed;
        // The page and its manager go before the next pass makes them at the new size.
        g_rebuild = 0;
    }
}

bool KTMenuOptions::Build()
{
    if (!Create(u"", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    QFFont* titleFont = GetFont("MissionTitle");
    QFFont* textFont = GetFont("Default");

    m_graphics.SetText(manager, GetMenuText(kGraphicsText), kButtonPicture);
    m_sound.SetText(manager, GetMenuText(kSoundText), kButtonPicture);
    m_keys.SetText(manager, GetMenuText(kKeysText), kButtonPicture);
    m_back.SetText(manager, GetMenuText(kBackText), kButtonPicture);
    KTFocusManager& focus = GetFocusManager();
    for (KTMenuTextButton* button : {&m_graphics, &m_sound, &m_keys, &m_back}) AddChild(button);
    for (KTMenuTextButton* button : {&m_graphics, &m_sound, &m_keys, &m_back}) focus.AddItem(button, 1);
    focus.SetShortcut(&m_back, uint16_t(QFScanCode::Escape));
    LayoutColumnBottomRight({&m_graphics, &m_sound, &m_keys, &m_back}, kGap, kColumnInset);

    m_title.CreateWithResource(GetMenuText(kTitleText), kTitleBox, 0, -1);
    m_title.GetRenderer().SetFont(titleFont);
    AddChild(&m_title);
    m_information.CreateWithResource(GetSystemInfoText(), kInformationBox, 0, -1);
    m_information.GetRenderer().SetFont(textFont);
    AddChild(&m_information);
    return true;
}

std::u16string KTMenuOptions::GetSystemInfoText()
{
    // One fresh look at the machine: the clock it measured, not a new measure of whatever the
    // processor's leaves say.
    const QFSystemInfo info;
    return FormatWide(
        kInformationFormat,
        {GetMenuText(kProcessorLabel), info.Vendor(), int32_t(info.ClockSpeed()), GetMenuText(kClockUnit),
         GetMenuText(kMemoryLabel), info.TotalPhysicalMB(), GetMenuText(kMemoryUnit)});
}

void KTMenuOptions::ApplyScreenSize(uint16_t width, uint16_t height)
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->SetResolution(width, height, kBitsPerPixel);
    if (QFThreadedInput* input = QFThreadedInput::GetInstance())
        input->SetCursorArea(QFGeoBoundingBox2D(0, 0, width, height));
    // A running mission: its interface reads its layout again for the new screen before the
    // world's view takes the play ground that layout gives.
    if (KTGame* game = KTGame::GetCurrent()) {
        game->OnDisplayChanged();
        if (KTEngine* world = KTEngine::Current()) world->ResizeView();
    }
}

void KTMenuOptions::OnGraphics()
{
    const QFGeoPoint2D before = KTPlayerProfileManager::CurrentScreenSize();
    if (!KTMenuGraphics::Run(GetManager()->GetUIRoot())) {
        GetManager()->Redraw();
        return;
    }
    const QFGeoPoint2D after = KTPlayerProfileManager::CurrentScreenSize();
    if (after.x != before.x || after.y != before.y) {
        // The profile only ever holds sides of 1 to the largest a profile may keep.
        ApplyScreenSize(static_cast<uint16_t>(after.x), static_cast<uint16_t>(after.y));
        g_rebuild = 1;
        Close();
    }
    m_changed = 1;
    GetManager()->Redraw();
}

void KTMenuOptions::OnSound()
{
    if (KTMenuSound::Run(GetManager()->GetUIRoot())) {
        m_changed = 1;
        if (KTSound* sound = KTSound::GetInstance()) sound->StartMenuMusic();
    }
    GetManager()->Redraw();
}

// A change of keys alone does not count as a change of the options: the keys are the profile's
// own and take effect at once.
void KTMenuOptions::OnKeys()
{
    KTMenuKeyConfig::Run(GetManager()->GetUIRoot());
    GetManager()->Redraw();
}

void KTMenuOptions::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        const void* source = message.source;
        if (source == static_cast<QFControl*>(&m_back))
            Close();
        else if (source == static_cast<QFControl*>(&m_graphics))
            OnGraphics();
        else if (source == static_cast<QFControl*>(&m_sound))
            OnSound();
        else if (source == static_cast<QFControl*>(&m_keys))
            OnKeys();
    }
    KTMenuKeyboardPage::OnMessage(message);
}

/*
 * Lets the player change a copy of the profile's screen size and switches, and stores that copy
 * when OK follows a press. Run makes the manager and the page, Build creates the controls and has
 * ShowConfig set them from m_working, and Open then shows the page. Presses arrive in OnMessage,
 * which edits m_working and raises m_changed; Apply reads both. Once raised, m_changed stays set,
 * so Cancel drops the copy but Run still answers true.
 */
#include "game/menus/KTMenuGraphics.h"

#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/ui/KTMenuManager.h"

namespace {

const QFGeoBoundingBox2D kPageBox(0, 0, 800, 600);
const QFGeoBoundingBox2D kTitleBox(0, 0, 650, 600);
const QFGeoBoundingBox2D kSizeLabelBox(0, 80, 650, 600);
const QFGeoBoundingBox2D kSwitchesLabelBox(0, 230, 650, 600);
const QFGeoPoint2D kFirstSizeAt(110, 100);
const QFGeoPoint2D kFirstSwitchAt(110, 250);
constexpr uint32_t kGap = 2;
const QFGeoVector2D kColumnInset(30, 25);

}  // namespace

// Drawn over its manager's background picture, not over a copy of what the screen showed.
KTMenuGraphics::KTMenuGraphics(KTMenuManager* manager) : KTMenuKeyboardPage(0, manager, 0, 0)
{
    if (const KTPlayerProfile* profile = KTPlayerProfileManager::Current()) m_working = profile->graphics;
}

// The controls are members of this class and are destroyed before the base class destructor runs,
// so they are taken off the page here while they still exist.
KTMenuGraphics::~KTMenuGraphics() { RemoveChild(nullptr); }

bool KTMenuGraphics::Run(QFUserInterface* owner)
{
    // The page is handed a pointer to this manager, so the manager is declared first and is
    // destroyed after the page.
    KTMenuManager manager(0, kBackground, kFill, owner, nullptr);
    KTMenuGraphics page(&manager);
    if (page.Build()) page.Open(1, 1);
    page.RestoreBackground();
    return page.IsChanged();
}

// Gives back a reference, so ShowConfig reads and OnMessage writes through the same mapping. An
// index other than 0 or 1 lands on zeroStrengthEffects, so callers must stay below kSwitches.
uint8_t& KTMenuGraphics::SwitchByte(KTGraphicConfig& config, int32_t index)
{
    switch (index) {
        case 0:
            return config.elementDisplaySwitch;
        case 1:
            return config.spareSwitch;
        default:
            return config.zeroStrengthEffects;
    }
}

bool KTMenuGraphics::Build()
{
    // Stops before a control is made or added; Run then skips Open.
    if (!Create(u"", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    QFFont* titleFont = GetFont("MissionTitle");
    QFFont* labelFont = GetFont("Default");
    QFFont* enabledFont = GetFont(kEnabledFont);
    QFFont* disabledFont = GetFont(kDisabledFont);

    m_title.CreateWithResource(GetMenuText(kTitleText), kTitleBox, 0, -1);
    m_sizeLabel.CreateWithResource(GetMenuText(kSizeLabelText), kSizeLabelBox, 0, -1);
    m_switchesLabel.CreateWithResource(GetMenuText(kSwitchesLabelText), kSwitchesLabelBox, 0, -1);
    m_title.GetRenderer().SetFont(titleFont);
    m_sizeLabel.GetRenderer().SetFont(labelFont);
    m_switchesLabel.GetRenderer().SetFont(labelFont);
    AddChild(&m_title);
    AddChild(&m_sizeLabel);
    AddChild(&m_switchesLabel);

    m_ok.SetText(manager, GetMenuText(kOkText), kButtonPicture);
    m_cancel.SetText(manager, GetMenuText(kCancelText), kButtonPicture);
    AddChild(&m_ok);
    AddChild(&m_cancel);
    KTFocusManager& focus = GetFocusManager();
    focus.AddItem(&m_ok, 1);
    focus.AddItem(&m_cancel, 1);
    focus.SetShortcut(&m_ok, uint16_t(QFScanCode::Return));
    focus.SetShortcut(&m_ok, uint16_t(QFScanCode::KeypadEnter));
    focus.SetShortcut(&m_cancel, uint16_t(QFScanCode::Escape));
    LayoutColumnBottomRight({&m_ok, &m_cancel}, kGap, kColumnInset);

    std::vector<QFControl*> sizes;
    for (int32_t i = 0; i < kSizes; ++i) {
        m_sizes[i].SetTextAndPicture(manager, GetMenuText(kSizeTexts[i]), kFirstSizeAt, kChoicePicture);
        // Links the choices in a ring: with kSizes at 2, choice 0 points to 1, and the modulo
        // takes choice 1 back to 0.
        m_sizes[i].SetLink(&m_sizes[(i + 1) % kSizes]);
        m_sizes[i].GetRenderer().SetFonts(enabledFont, disabledFont);
        AddChild(&m_sizes[i]);
        sizes.push_back(&m_sizes[i]);
    }
    // The choices were all created at the same point, (110, 100), so the layout runs after the
    // loop, when the column is complete.
    LayoutColumnFromFirst(sizes, kGap);

    std::vector<QFControl*> switches;
    for (int32_t i = 0; i < kSwitches; ++i) {
        m_switches[i].SetTextAndPicture(manager, GetMenuText(kSwitchTexts[i]), kFirstSwitchAt,
                                        kChoicePicture);
        m_switches[i].GetRenderer().SetFonts(enabledFont, disabledFont);
        AddChild(&m_switches[i]);
        switches.push_back(&m_switches[i]);
    }
    LayoutColumnFromFirst(switches, kGap);

    // Comes last because it sets the state of the choices and switches made above.
    ShowConfig();
    return true;
}

void KTMenuGraphics::ShowConfig()
{
    // The width as a whole number, compared as a float: a stored value no integer holds is
    // simply not one of the sizes offered.
    const float width = std::trunc(m_working.screenSize.x);
    // Stays -1 when nothing matches. A stored width of 800.6 is cut to 800 and checks choice 0;
    // 1280 matches neither, so both choices go off and the warning is reported. The stored height
    // plays no part.
    int32_t checked = -1;
    for (int32_t i = 0; i < kSizes; ++i)
        if (width == static_cast<float>(kSizeWidths[i])) checked = i;
    for (int32_t i = 0; i < kSizes; ++i) m_sizes[i].SetFocused(i == checked);
    if (checked < 0) ReportError(false, "KTMenuGraphics", __LINE__, "Warning, unknown screen resolution.");
    // A byte other than 0 shows as on: a 5 stays 5 until the switch is pressed, when OnMessage
    // writes 0 or 1.
    for (int32_t i = 0; i < kSwitches; ++i) m_switches[i].SetFocused(SwitchByte(m_working, i) != 0);
}

// One index picks from both arrays, so width and height stay a pair: 1 gives 1024 x 768. It must
// be below kSizes. Pressing the size already in use still counts as a change.
void KTMenuGraphics::ChooseSize(int32_t index)
{
    m_working.screenSize = QFGeoPoint2D(kSizeWidths[index], kSizeHeights[index]);
    m_changed = 1;
}

void KTMenuGraphics::Apply()
{
    // Closing comes first, so OK leaves the page with or without a change. Without one, neither
    // the profile nor the input queue is touched.
    Close();
    if (!m_changed) return;
    if (KTPlayerProfile* profile = KTPlayerProfileManager::Current()) profile->graphics = m_working;
    if (QFThreadedInput* input = QFThreadedInput::GetInstance()) {
        input->ClearEvents();
        // What was queued before the switch belongs to the old screen: the pointer starts
        // again where the cursor is.
        if (QFUserInterface* root = GetManager()->GetUIRoot()) {
            root->SetPointerPosition(input->GetCursorPosition());
            root->SetPointerHotSpot(QFGeoVector2D(input->GetHotSpot()));
        }
    }
}

void KTMenuGraphics::OnMessage(const QFUIMessage& message)
{
    const void* source = message.source;
    const bool pressed = message.code == QFUIMessageCode::Activated;
    // A check box reports its press as Activated when it turns on and ActivatedAgain when it
    // turns off; a size choice that is already on reports ActivatedAgain and stays on.
    const bool pressedAgain = message.code == QFUIMessageCode::ActivatedAgain;
    // The source is an untyped pointer, so the member's address is converted to QFControl* before
    // comparing; the address of the derived object may differ from that of its base.
    if (pressed && source == static_cast<QFControl*>(&m_ok)) {
        Apply();
    } else if (pressed && source == static_cast<QFControl*>(&m_cancel)) {
        Close();
    } else if (pressed || pressedAgain) {
        for (int32_t i = 0; i < kSizes; ++i)
            if (source == static_cast<QFControl*>(&m_sizes[i])) ChooseSize(i);
        for (int32_t i = 0; i < kSwitches; ++i) {
            if (source != static_cast<QFControl*>(&m_switches[i])) continue;
            // The switch has already taken its new state when the message arrives, so the state is
            // read from it. Pressing twice still leaves m_changed set.
            SwitchByte(m_working, i) = m_switches[i].IsOn() ? 1 : 0;
            m_changed = 1;
        }
    }
    KTMenuKeyboardPage::OnMessage(message);
}

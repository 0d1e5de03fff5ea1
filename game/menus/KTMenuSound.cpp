/*
 * Edits a copy of the current profile's sound configuration through paired choices and stepped
 * sliders. The constructor takes the copy, Build makes the controls, and ShowConfig sets them from
 * the copy. OnMessage writes each press into the copy and marks it changed; only OK carries the
 * copy to the profile. Level and Flag return references into the copy, so display and editing
 * share one mapping from control to field.
 */
#include "game/menus/KTMenuSound.h"

#include "QFLibNG/QFInput.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/sound/KTSound.h"
#include "game/ui/KTMenuManager.h"

namespace {

const QFGeoBoundingBox2D kPageBox(0, 0, 800, 600);
const QFGeoBoundingBox2D kTitleBox(0, 0, 640, 600);
const QFGeoPoint2D kFirstPairAt(110, 70);
const QFGeoPoint2D kSecondPairAt(110, 170);
constexpr float kSliderX = 110;
// The sliders' tops, top to bottom; each label sits 20 pixels above its slider.
constexpr float kSliderY[KTMenuSound::kSliders] = {290, 330, 370, 410, 450};
constexpr float kLabelAbove = 20;
constexpr float kLabelRight = 540, kLabelBottom = 480;
// The levels of the configuration the sliders set, top to bottom: effects, dialogue, music,
// speech and the fifth.
constexpr int32_t kSliderLevel[KTMenuSound::kSliders] = {2, 1, 0, 3, 4};
constexpr uint32_t kGap = 2;
const QFGeoVector2D kColumnInset(30, 25);

}  // namespace

KTMenuSound::KTMenuSound(KTMenuManager* manager)
    : KTMenuKeyboardPage(0, manager, 0, 0), m_profile(KTPlayerProfileManager::Current())
{
    // Without a current profile the page works on a default configuration, and OK then has nowhere
    // to store it.
    if (m_profile) m_working = m_profile->sound;
}

KTMenuSound::~KTMenuSound() { RemoveChild(nullptr); }

// A failed Build gives false, since the change mark starts at 0 and no control was ever pressed.
bool KTMenuSound::Run(QFUserInterface* owner)
{
    KTMenuManager manager(0, kBackground, kFill, owner, nullptr);
    KTMenuSound page(&manager);
    if (page.Build()) page.Open(1, 1);
    page.RestoreBackground();
    return page.IsChanged();
}

// Returns a reference so that one mapping serves both reading in ShowConfig and writing in
// OnMessage. Any number outside 0 to 3, not just 4, reaches the fifth level.
uint16_t& KTMenuSound::Level(KTSoundConfig& config, int32_t level)
{
    switch (level) {
        case 0:
            return config.musicLevel;
        case 1:
            return config.dialogueLevel;
        case 2:
            return config.effectsLevel;
        case 3:
            return config.speechLevel;
        default:
            return config.fifthLevel;
    }
}

bool KTMenuSound::Build()
{
    if (!Create(u"", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    QFFont* text = GetFont("Default");
    QFFont* title = GetFont("MissionTitle");
    QFFont* enabled = GetFont("MenuOptionsEnabled");
    QFFont* disabled = GetFont("MenuOptionsDisabled");

    m_title.CreateWithResource(GetMenuText(kTitleText), kTitleBox, 0, -1);
    m_title.GetRenderer().SetFont(title);
    AddChild(&m_title);

    m_ok.SetText(manager, GetMenuText(kOkText), kButtonPicture);
    m_cancel.SetText(manager, GetMenuText(kCancelText), kButtonPicture);
    AddChild(&m_ok);
    AddChild(&m_cancel);
    LayoutColumnBottomRight({&m_ok, &m_cancel}, kGap, kColumnInset);
    KTFocusManager& focus = GetFocusManager();
    focus.AddItem(&m_ok, 1);
    focus.AddItem(&m_cancel, 1);
    focus.SetShortcut(&m_ok, uint16_t(QFScanCode::Return));
    focus.SetShortcut(&m_ok, uint16_t(QFScanCode::KeypadEnter));
    focus.SetShortcut(&m_cancel, uint16_t(QFScanCode::Escape));

    // The two properties act separately: eax only picks the wording of the 3-D choice, while
    // hardware3D decides whether it is shown. With no sound object both are false, so the choice
    // gets the plain 3-D text and is hidden.
    const KTSound* sound = KTSound::GetInstance();
    const bool hardware3D = sound && sound->hardware3D;
    const bool eax = sound && sound->eax;
    const int32_t texts[2][2] = {{kPlainText, eax ? kEaxText : kThreeDText},
                                 {kHighQualityText, kLowQualityText}};
    const QFGeoPoint2D at[2] = {kFirstPairAt, kSecondPairAt};
    for (int32_t pair = 0; pair < 2; ++pair) {
        for (int32_t choice = 0; choice < 2; ++choice) {
            KTMenuFocusButtonEx& button = m_choices[pair][choice];
            button.SetTextAndPicture(manager, GetMenuText(texts[pair][choice]), at[pair], kChoicePicture);
            button.GetRenderer().SetFonts(enabled, disabled);
            // Each choice links to its partner, 0 to 1 and 1 to 0, so the two pairs stay
            // independent of each other.
            button.SetLink(&m_choices[pair][1 - choice]);
            AddChild(&button);
        }
        LayoutColumnFromFirst({&m_choices[pair][0], &m_choices[pair][1]}, kGap);
    }
    // Without hardware 3-D sound the 3-D choice cannot be made.
    if (!hardware3D) HideChild(&m_choices[0][1]);

    // The labels' boxes reach down over the sliders below them, and a label drawn clears its box:
    // the sliders come after them, so that each full redraw draws them over the labels.
    for (int32_t i = 0; i < kSliders; ++i) {
        // The first label starts at 290 - 20 = 270 and the second at 310, yet each box ends at
        // 480; this is why they overlap the sliders.
        const float y = kSliderY[i] - kLabelAbove;
        m_labels[i].CreateWithResource(GetMenuText(kFirstLabelText + i),
                                       QFGeoBoundingBox2D(kSliderX, y, kLabelRight, kLabelBottom), 0, -1);
        m_labels[i].GetRenderer().SetFont(text);
        AddChild(&m_labels[i]);
    }
    for (int32_t i = 0; i < kSliders; ++i) {
        m_sliders[i].CreateSteps(u"", QFGeoBoundingBox2D(kSliderX, kSliderY[i]), 0, kStepPicture, kSteps);
        AddChild(&m_sliders[i]);
    }
    // Comes last because it sets states on choices and sliders that must already be created.
    ShowConfig();
    return true;
}

// Both choices of a pair are set each time, so the old one is cleared. A flag other than 0 or 1
// would leave neither focused.
void KTMenuSound::ShowConfig()
{
    for (int32_t pair = 0; pair < 2; ++pair) {
        const uint8_t flag = Flag(pair);
        m_choices[pair][0].SetFocused(flag == 0);
        m_choices[pair][1].SetFocused(flag == 1);
    }
    // A level outside the slider's steps selects none.
    for (int32_t i = 0; i < kSliders; ++i) m_sliders[i].SelectStep(Level(m_working, kSliderLevel[i]));
}

void KTMenuSound::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        const void* source = message.source;
        if (source == static_cast<QFControl*>(&m_ok)) {
            Close();
            // The page is still valid after Close, as its owner destroys it later; Run, for one,
            // holds it as a local. The copy reaches only the profile object; nothing here writes
            // the profile archive.
            if (m_changed && m_profile) m_profile->sound = m_working;
            return;
        }
        if (source == static_cast<QFControl*>(&m_cancel)) {
            Close();
            return;
        }
        for (int32_t pair = 0; pair < 2; ++pair)
            for (int32_t choice = 0; choice < 2; ++choice)
                if (source == static_cast<QFControl*>(&m_choices[pair][choice])) {
                    // The choice number is the stored flag: in pair 1, choice 0 sets lowQuality to
                    // 0 for high quality and choice 1 sets it to 1.
                    Flag(pair) = uint8_t(choice);
                    m_changed = 1;
                    return;
                }
        for (int32_t i = 0; i < kSliders; ++i)
            if (source == static_cast<QFControl*>(&m_sliders[i])) {
                // The slider's position goes through kSliderLevel: step 7 on the top slider, index
                // 0, maps to level 2 and sets effectsLevel to 7. A negative step means none is
                // selected and keeps the old level, though the press still counts as a change.
                const int32_t step = m_sliders[i].GetSelectedStep();
                if (step >= 0) Level(m_working, kSliderLevel[i]) = uint16_t(step);
                m_changed = 1;
                return;
            }
    }
    KTMenuKeyboardPage::OnMessage(message);
}

/*
 * Runs a small modal form whose answer is read back from the object after it closes. Build must
 * succeed before the page is opened; it creates the controls, lays them out, registers them with
 * the focus manager and starts the name edit. From then on OnMessage drives the page: pressing a
 * choice reveals the confirm button, and confirm or cancel stores the result and closes. GetName
 * and GetDifficulty read the controls directly, so they are called while the popup object still
 * exists.
 */
#include "game/menus/KTMenuPopup.h"

#include "QFLibNG/QFInput.h"
#include "game/app/KTToolbox.h"
#include "game/ui/KTMenuManager.h"

namespace {

const QFGeoBoundingBox2D kPageBox(0, 0, 800, 600);
const QFGeoBoundingBox2D kTitleBox(107, 65, 537, 100);
const QFGeoBoundingBox2D kNamePromptBox(107, 150, 537, 300);
const QFGeoBoundingBox2D kDifficultyPromptBox(107, 250, 537, 300);
const QFGeoBoundingBox2D kLabelBox(0, 307, 100, 350);
const QFGeoPoint2D kNameAt(110, 175);
// The x of 0 is only a start value here and in kConfirmAt: LayoutRowInBand spreads each row inside
// the band, 107 to 107 + 430 = 537, the same span as the title box.
const QFGeoPoint2D kChoiceAt(0, 290);
const QFGeoPoint2D kConfirmAt(0, 415);
// The band the rows are centred in.
constexpr uint32_t kBandLeft = 107, kBandWidth = 430;
constexpr uint32_t kChoiceGap = 25, kLabelGap = 5, kButtonGap = 20;

}  // namespace

KTMenuPopup::KTMenuPopup(KTMenuManager* manager) : KTMenuKeyboardPage(0, manager, 0, 1) {}

// The controls given to AddChild are members, which C++ destroys after this body and before the
// base class, so they have to be taken off the page here.
KTMenuPopup::~KTMenuPopup() { RemoveChild(nullptr); }

bool KTMenuPopup::Build()
{
    if (!Create(u"", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    QFFont* titleFont = GetFont("MissionTitle");
    QFFont* scrollFont = GetFont("PopupScroll");

    m_title.CreateWithResource(GetMenuText(kTitleText), kTitleBox, 0, -1);
    m_namePrompt.CreateWithResource(GetMenuText(kNamePrompt), kNamePromptBox, 0, -1);
    m_difficultyPrompt.CreateWithResource(GetMenuText(kDifficultyPrompt), kDifficultyPromptBox, 0, -1);
    m_title.GetRenderer().SetFont(titleFont);
    m_namePrompt.GetRenderer().SetFont(scrollFont);
    m_difficultyPrompt.GetRenderer().SetFont(scrollFont);
    AddChild(&m_title);
    AddChild(&m_namePrompt);
    AddChild(&m_difficultyPrompt);

    m_name.Setup(kNameAt, manager);
    // The buffer counts its start record.
    m_name.GetLineBuffer().SetMaximum(int32_t(kMaxName) + 1);
    AddChild(&m_name);

    KTFocusManager& focus = GetFocusManager();
    // The links form a ring, 0 to 1 to 2 and back to 0, and the pictures are consecutive: 389,
    // 390, 391.
    for (int32_t i = 0; i < kChoices; ++i) {
        m_choices[i].SetTextAndPicture(manager, u"", kChoiceAt, kFirstChoicePicture + i);
        m_choices[i].SetLink(&m_choices[(i + 1) % kChoices]);
        AddChild(&m_choices[i]);
        focus.AddItem(&m_choices[i], 1);
    }
    // The row comes before the labels because each label is then laid out in a column that starts
    // from its choice.
    LayoutRowInBand({&m_choices[0], &m_choices[1], &m_choices[2]}, kChoiceGap, kBandLeft, kBandWidth);
    for (int32_t i = 0; i < kChoices; ++i) {
        m_labels[i].CreateWithResource(GetMenuText(kFirstDifficultyText + i), kLabelBox, 0, -1);
        m_labels[i].GetRenderer().SetFont(scrollFont);
        AddChild(&m_labels[i]);
        LayoutColumnFromFirst({&m_choices[i], &m_labels[i]}, kLabelGap);
    }

    m_cancel.SetText(manager, u"", kCancelPicture);
    m_confirm.SetText(manager, u"", kConfirmPicture);
    m_cancel.SetTooltip(true);
    m_cancel.SetTooltipText(GetMenuText(kCancelTip));
    m_cancel.SetTooltipFill(true, 0);
    m_confirm.SetTooltip(true);
    m_confirm.SetTooltipText(GetMenuText(kConfirmTip));
    m_confirm.SetTooltipFill(true, 0);
    m_confirm.MoveTo(kConfirmAt);
    AddChild(&m_confirm);
    AddChild(&m_cancel);
    LayoutRowInBand({&m_confirm, &m_cancel}, kButtonGap, kBandLeft, kBandWidth);

    focus.AddTarget(&m_name);
    focus.AddItem(&m_confirm, 0);
    focus.AddItem(&m_cancel, 0);
    focus.SetShortcut(&m_confirm, uint16_t(QFScanCode::Return));
    focus.SetShortcut(&m_confirm, uint16_t(QFScanCode::KeypadEnter));
    focus.SetShortcut(&m_cancel, uint16_t(QFScanCode::Escape));

    m_name.BeginEdit(manager->GetUIRoot());
    // The hidden state doubles as the record that no difficulty has been picked yet: OnMessage
    // tests it before it accepts a confirmation.
    HideChild(&m_confirm);
    return true;
}

// Only a field with no characters at all gets the default text. A name of blanks comes back as
// typed, so the caller has to trim it.
std::u16string& KTMenuPopup::GetName(std::u16string& out)
{
    out = m_name.GetLineBuffer().GetText();
    if (out.empty()) out = GetMenuText(kDefaultName);
    return out;
}

// A 0 can mean the first choice or none, so the value counts only once GetResult gives 1.
int32_t KTMenuPopup::GetDifficulty() const
{
    for (int32_t i = 0; i < kChoices; ++i)
        if (m_choices[i].IsOn()) return i;
    return 0;
}

// The source is an untyped pointer, so each control is cast to QFControl before the comparison;
// comparing the derived address could fail if the base part lies at an offset. Each message,
// handled or not, still goes on to the base class.
void KTMenuPopup::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        const void* source = message.source;
        if (source == static_cast<QFControl*>(&m_confirm)) {
            // A hidden confirm button answers nothing: a confirmed answer comes with a
            // difficulty chosen.
            if (!IsChildHidden(&m_confirm)) {
                m_result = 1;
                Close();
            }
        } else if (source == static_cast<QFControl*>(&m_cancel)) {
            m_result = 0;
            Close();
        } else {
            for (const KTMenuFocusButtonEx& choice : m_choices)
                if (source == static_cast<const QFControl*>(&choice)) ShowChild(&m_confirm);
        }
    }
    KTMenuKeyboardPage::OnMessage(message);
}

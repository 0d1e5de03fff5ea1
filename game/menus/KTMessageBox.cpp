/*
 * Runs a modal question with one or two buttons and reports which was pressed. The constructor
 * makes the controls, Layout sizes the window and places them, and Open runs the box until a press
 * stores m_result and closes it. The static helpers go through these steps in that order and
 * change labels or hide a button only between Layout and Open. AskRetry and ShowNotice bring a
 * menu manager of their own, while Run uses the caller's.
 */
#include "game/menus/KTMessageBox.h"

#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTToolbox.h"
#include "game/ui/KTMenuManager.h"

namespace {

std::u16string Cut(std::u16string text)
{
    if (text.size() > KTMessageBox::kMaxText) text.resize(KTMessageBox::kMaxText);
    return text;
}

}  // namespace

KTMessageBox::KTMessageBox(KTMenuManager* manager, const std::u16string& text, int32_t picture)
    : KTMenuKeyboardPage(0, manager, picture, 1, 1)
{
    m_font = GetFont(kFont);
    // This box and the position given to button 1 below are provisional; Layout replaces both.
    m_message.CreateWithResource(Cut(text), QFGeoBoundingBox2D(25, 50, 125, 150), 0, 0);
    m_message.GetRenderer().SetLayoutFlags(Centred);
    m_second.SetText(manager, GetMenuText(kNoText), kButtonPicture);
    m_first.SetText(manager, GetMenuText(kYesText), kButtonPicture);
    m_first.MoveTo(QFGeoPoint2D(0, 250));
    m_message.GetRenderer().SetFonts(m_font, m_font, m_font, m_font);
}

// The controls are members and are destroyed before the base page, so they are taken out of its
// children first.
KTMessageBox::~KTMessageBox()
{
    RemoveChild(&m_message);
    RemoveChild(&m_first);
    RemoveChild(&m_second);
}

bool KTMessageBox::Layout()
{
    QFGeoPoint2D size;
    QFResourceManager* resources = QFResourceManager::GetInstance();
    if (!resources || !resources->GetResourceSize(uint32_t(GetPicture()), size) || size.x <= 0 || size.y <= 0)
        return false;
    if (!Create(u"", QFGeoBoundingBox2D(0, 0, size.x, size.y), 0)) return false;
    const QFGeoBoundingBox2D page = GetBox();
    m_first.MoveTo(QFGeoPoint2D(page.max.x, page.max.y - kButtonRise));
    LayoutRowCentred({&m_first, &m_second}, kButtonSpacing);
    // The insets count from the page's own corners. A 400 x 300 page at (0, 0) gives a message box
    // from (70, 30) to (330, 250), with button 1 set at height 230.
    m_message.SetBox(QFGeoBoundingBox2D(page.min.x + kTextLeft, page.min.y + kTextTop,
                                        page.max.x - kTextRight, page.max.y - kTextBottom));
    // The message's box reaches 20 pixels into the button row, and a text clears its box before
    // it draws: drawn first, it leaves the buttons whole.
    AddChild(&m_message);
    AddChild(&m_first);
    AddChild(&m_second);
    KTFocusManager& focus = GetFocusManager();
    focus.AddItem(&m_first, 1);
    focus.AddItem(&m_second, 1);
    focus.SetShortcut(&m_first, uint16_t(QFScanCode::Return));
    focus.SetShortcut(&m_first, uint16_t(QFScanCode::KeypadEnter));
    focus.SetShortcut(&m_second, uint16_t(QFScanCode::Escape));
    // Tells UpdateFrame that there are buttons to press; every earlier return leaves it false.
    m_laidOut = true;
    return true;
}

// Indexes start at 1. Any other index gives null, which the callers test for.
KTMenuTextButton* KTMessageBox::ButtonAt(int32_t index)
{
    if (index == 1) return &m_first;
    if (index == 2) return &m_second;
    return nullptr;
}

void KTMessageBox::SetButtonText(int32_t index, const std::u16string& text)
{
    if (KTMenuTextButton* button = ButtonAt(index)) button->SetText(text);
}

void KTMessageBox::ShowButton(int32_t index, bool visible)
{
    if (KTMenuTextButton* button = ButtonAt(index)) {
        if (visible)
            ShowChild(button);
        else
            HideChild(button);
        // Remembered for PlaceRow, which centres only the buttons marked here. It is inside the
        // check because index - 1 is valid just for 1 and 2.
        m_shown[index - 1] = visible;
    }
    PlaceRow();
}

// Hiding both leaves no row to place.
void KTMessageBox::PlaceRow()
{
    std::vector<QFControl*> row;
    if (m_shown[0]) row.push_back(&m_first);
    if (m_shown[1]) row.push_back(&m_second);
    LayoutRowCentred(row, kButtonSpacing);
}

void KTMessageBox::SetTextAlignment(int32_t code) { m_message.GetRenderer().SetLayoutFlags(code); }

// The result is stored before the close, and the message still goes on to the base page after
// either button.
void KTMessageBox::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        if (message.source == static_cast<QFControl*>(&m_first)) {
            m_result = 1;
            Close();
        } else if (message.source == static_cast<QFControl*>(&m_second)) {
            m_result = 2;
            Close();
        }
    }
    KTMenuKeyboardPage::OnMessage(message);
}

// A box without its window has no button to press: it goes at once rather than leave the
// modal loop waiting for ever.
void KTMessageBox::UpdateFrame()
{
    if (!m_laidOut) {
        m_laidOut = true;  // closed once
        Close();
        return;
    }
    KTMenuKeyboardPage::UpdateFrame();
}

bool KTMessageBox::Run(KTMenuManager* manager, const std::u16string& text, int32_t picture)
{
    KTMessageBox box(manager, text, picture);
    // The return value can be ignored: a box that failed to lay out closes on its first frame with
    // result 0, which gives false here.
    box.Layout();
    box.Open(1, 1);
    box.RestoreBackground();
    return box.GetResult() == 1;
}

bool KTMessageBox::AskRetry(const std::string& fileName)
{
    KTMenuManager manager(0, kPicture, kFill, nullptr, nullptr);
    // The name goes in as text, never as part of the format.
    const std::u16string message = u"Unable to find the file '" + ToWideString(fileName) +
                                   u"' ! Would you like to try to load the file again ?";
    // Declared outside the inner block so that the answer outlasts the box, which is destroyed
    // before the manager it points to.
    bool retry = false;
    {
        KTMessageBox box(&manager, message, kPicture);
        box.Layout();
        box.SetButtonText(1, u"Retry");
        box.SetButtonText(2, u"Cancel");
        box.Open(1, 1);
        box.RestoreBackground();
        retry = box.GetResult() == 1;
    }
    return retry;
}

void KTMessageBox::ShowNotice(const std::string& text)
{
    KTMenuManager manager(0, kPicture, kFill, nullptr, nullptr);
    KTMessageBox box(&manager, ToWideString(text), kPicture);
    box.Layout();
    box.SetButtonText(1, u"OK");
    // Leaves "OK" as the only button in the centred row. The result is not read, as there is
    // nothing to choose.
    box.ShowButton(2, false);
    box.Open(1, 1);
    box.RestoreBackground();
}

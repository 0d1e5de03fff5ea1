#include "support/MenuTestPage.h"

#include "QFLibNG/QFInput.h"

namespace menutest {

QFUIMessage* MenuTestButton::Activate()
{
    ++activations;
    m_message = QFUIMessage{QFUIMessageCode::Activated, Source(), 0, nullptr};
    return &m_message;
}

QFUIMessage* MenuTestButton::SetFocused(uint8_t flag)
{
    focused = flag;
    look = flag ? Lit : Normal;
    m_focusRecord = QFUIMessage{QFUIMessageCode::FocusChanged, Source(), flag, nullptr};
    return &m_focusRecord;
}

QFUIMessage* MenuTestButton::SetHighlight(uint8_t flag)
{
    look = flag ? Down : (focused ? Lit : Normal);
    m_focusRecord = QFUIMessage{QFUIMessageCode::ActivatedAgain, Source(), flag, nullptr};
    return &m_focusRecord;
}

MenuTestPage::MenuTestPage(KTMenuManager* manager, const std::u16string& name)
    : KTMenuKeyboardPage(0, manager, 0, 1)
{
    Build(name);
}

MenuTestPage::MenuTestPage(KTMenuManager* manager, int32_t picture, uint8_t copyScreen,
                           const std::u16string& name)
    : KTMenuKeyboardPage(0, manager, picture, 0, copyScreen)
{
    Build(name);
}

void MenuTestPage::Build(const std::u16string& name)
{
    Create(name, kPageBox, 1);
    ok.CreateWithResource(u"ok", kButtonBox, 2, uipage::kStatesResource);
    cancel.CreateWithResource(u"cancel", kButtonBox, 3, uipage::kStatesResource);
    AddChild(&ok);
    AddChild(&cancel);
    LayoutRowCentred({&ok, &cancel}, kButtonSpacing);
    text.SetText(GetManager(), u"text", uipage::kStatesResource);
    text.MoveTo(kTextButtonAt);
    AddChild(&text);
    GetFocusManager().AddItem(&ok, 1);
    GetFocusManager().AddItem(&cancel, 1);
    GetFocusManager().SetShortcut(&cancel, QFScanCode::Escape);
}

MenuTestPage::~MenuTestPage() { RemoveChild(nullptr); }

void MenuTestPage::OnMessage(const QFUIMessage& message)
{
    received.push_back(ReceivedMessage{message.code, message.source, message.value});
    if (onMessage) onMessage(*this, message);
    if (!m_closeSet || closedItself || message.code != m_closeCode) return;
    if (m_closeSource && message.source != m_closeSource) return;
    closedItself = true;
    Close();
}

std::vector<ReceivedMessage> MenuTestPage::Received(QFUIMessageCode code) const
{
    std::vector<ReceivedMessage> out;
    for (const ReceivedMessage& m : received)
        if (m.code == code) out.push_back(m);
    return out;
}

}  // namespace menutest

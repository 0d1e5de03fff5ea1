/*
 * Assembles the test page and its controls and records what reaches it. Both constructors go
 * through Build, which creates the page before its children and ends in BuildTexts, where the
 * fonts are made and attached before the controls that draw with them. The buttons answer focus
 * and activation with records held in their own members, and OnMessage stores a copy of each
 * record before deciding whether it closes the page.
 */
#include "support/MenuTestPage.h"

#include "QFLibNG/QFInput.h"
#include "tools/FontFiles.h"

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
    // SetHighlight writes the same member, so either call overwrites the record the other
    // returned; the one from Activate lives in m_message and stays intact.
    m_focusRecord = QFUIMessage{QFUIMessageCode::FocusChanged, Source(), flag, nullptr};
    return &m_focusRecord;
}

QFUIMessage* MenuTestButton::SetHighlight(uint8_t flag)
{
    // Letting go of the highlight falls back to the focused look, so a button that still holds the
    // focus stays lit.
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
    // Both buttons were created with the same box, so they would cover each other without this row
    // layout.
    LayoutRowCentred({&ok, &cancel}, kButtonSpacing);
    text.SetText(GetManager(), u"text", uipage::kStatesResource);
    text.MoveTo(kTextButtonAt);
    AddChild(&text);
    GetFocusManager().AddItem(&ok, 1);
    GetFocusManager().AddItem(&cancel, 1);
    GetFocusManager().SetShortcut(&cancel, QFScanCode::Escape);
    BuildTexts();
}

namespace {

// Block glyphs 4 wide and 8 high, every glyph pixel of the ink.
std::unique_ptr<QFBitmapFont> InkFont(const testsupport::ScratchDir& dir, const std::string& name,
                                      uint16_t ink)
{
    fixtures::BitmapFontFixture spec = fixtures::BlockFont(u" abcdefghijklmnopqrstuvwxyz", 8, 4);
    spec.header.name = name;
    for (auto& [code, glyph] : spec.glyphs) glyph.leading = glyph.trailing = 0;
    for (uint16_t& pixel : spec.picture.pixels) pixel = ink;
    testsupport::WriteFile(dir / (name + ".fnt"), fixtures::BitmapFontFile(spec));
    return std::make_unique<QFBitmapFont>(dir / (name + ".fnt"));
}

}  // namespace

void MenuTestPage::BuildTexts()
{
    // The controls below get raw pointers to these fonts; the page owns them and has to keep them
    // as long as the controls draw.
    m_textFont = InkFont(m_fontDir, "menutext", kTextInk);
    m_selectedFont = InkFont(m_fontDir, "menuselected", kSelectedInk);
    m_textFont->Attach(&m_fontCache, 0);
    m_selectedFont->Attach(&m_fontCache, 0);

    caption.CreateWithResource(u"menu test page", kCaptionBox, 4, 0);
    caption.GetRenderer().SetFonts(m_textFont.get(), m_textFont.get(), m_textFont.get(), m_textFont.get());
    AddChild(&caption);

    list.CreateWithResource(u"list", kListBox, 5, uipage::kScrollbarResource);
    list.GetRenderer().SetFonts(m_textFont.get(), m_selectedFont.get(), m_textFont.get(), false);
    for (int32_t i = 0; i < kListEntries; ++i)
        list.AddItem(std::u16string(u"row ") + char16_t(u'a' + i), i, 0);
    AddChild(&list);

    // kKeySetKeys holds 16 codes, so kKeyCount must not exceed 16.
    for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i) keySet.KeyAt(i) = kKeySetKeys[i];
    keyList.CreateWithResource(u"keys", kKeyListBox, 6, uipage::kScrollbarResource);
    keyList.GetRenderer().SetFonts(m_textFont.get(), m_selectedFont.get(), m_selectedFont.get(), false);
    keyList.SetKeySet(&keySet);
    AddChild(&keyList);
}

MenuTestPage::~MenuTestPage()
{
    // Members are destroyed only after this body, so the fonts and m_fontCache still exist when
    // the fonts are detached.
    RemoveChild(nullptr);
    m_textFont->Detach();
    m_selectedFont->Detach();
}

void MenuTestPage::OnMessage(const QFUIMessage& message)
{
    received.push_back(ReceivedMessage{message.code, message.source, message.value});
    // The hook runs before the closing test, so a CloseOn made inside it already applies to this
    // record.
    if (onMessage) onMessage(*this, message);
    if (!m_closeSet || closedItself || message.code != m_closeCode) return;
    if (m_closeSource && message.source != m_closeSource) return;
    // Set ahead of Close, so that a record arriving during or after the closing is stored but
    // cannot close the page twice.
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

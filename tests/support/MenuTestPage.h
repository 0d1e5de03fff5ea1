#pragma once
// The menus' test page: a keyboard page of 400 x 300 with two of the toolkit test page's
// buttons, "ok" and "cancel", in a row centred across it; both are focus items (the arrows move
// between them, Return activates the focused one, Escape presses cancel), and above them a menu
// text button "text" over the same four pictures (its looks 0 to 3; the corners transparent),
// in the window only, not in the focus chain. Across its top a caption "menu test page" and
// between the text button and the row a list box of ten entries "row a" to "row j" over the
// scroll bar resource (six lines show), both in block fonts of the page's own: white glyphs, the
// selected and hovered rows in kSelectedInk. Below the row the key list over `keySet`, whose
// action i is bound to the letter key kKeySetKeys[i]. It keeps a copy of
// every record it is given, counts its frames and closes itself on a chosen record. Built over
// the toolkit test page's resource file (uipage::UiTestPageFiles), which must outlive it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFPictureSurfaceCache.h"

#include "game/ui/KTFocusItem.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuListBox.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"
#include "game/ui/KTWidgetKeyConfig.h"
#include "support/UiTestPage.h"

namespace menutest {

inline const QFGeoBoundingBox2D kPageBox{0, 0, 400, 300};
// Relative to the page; the row layout moves them across.
inline const QFGeoBoundingBox2D kButtonBox{0, 200, 96, 232};
inline constexpr uint32_t kButtonSpacing = 20;
// Where the text button's top-left corner lies in the page.
inline const QFGeoPoint2D kTextButtonAt{152, 100};
// Relative to the page.
inline const QFGeoBoundingBox2D kCaptionBox{0, 10, 400, 18};
inline const QFGeoBoundingBox2D kListBox{100, 140, 300, 192};
inline constexpr int32_t kListEntries = 10;
inline constexpr uint16_t kTextInk = 0xFFFF;
inline constexpr uint16_t kSelectedInk = 0x07FF;
inline const QFGeoBoundingBox2D kKeyListBox{20, 240, 380, 296};
// Q W E R T Y U I O P A S D F G H.
inline constexpr uint16_t kKeySetKeys[16] = {16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 30, 31, 32, 33, 34, 35};

// A test page button that the keys can focus and activate.
class MenuTestButton : public uipage::UiTestButton, public KTFocusItem {
public:
    using uipage::UiTestButton::SetFocused;
    QFUIMessage* Activate() override;
    QFControl* GetControl() override { return this; }
    void SetOption(uint8_t) override {}
    bool HitTest(const QFPointerEvent& event) override
    {
        return IsVisible() && Box().ContainsHalfOpen(event.position);
    }
    bool IsDisabled() override { return false; }
    // Lit while it holds the keyboard focus, as under the pointer.
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override
    {
        QFUIMessage* answer = uipage::UiTestButton::HandlePointer(event);
        if (focused && look == Normal) look = Lit;
        return answer;
    }
    QFUIMessage* SetFocused(uint8_t flag) override;
    QFUIMessage* SetHighlight(uint8_t flag) override;
    // The record's source as the controls write it.
    void* Source() { return static_cast<QFControl*>(this); }

    uint8_t focused = 0;

private:
    QFUIMessage m_focusRecord;
};

// A received record without its link.
struct ReceivedMessage {
    QFUIMessageCode code;
    void* source;
    int32_t value;
};

class MenuTestPage : public KTMenuKeyboardPage {
public:
    // Over the screen as it is (save screen 1), or over the picture (-1: none) when one is given.
    explicit MenuTestPage(KTMenuManager* manager, const std::u16string& name = u"menu test page");
    MenuTestPage(KTMenuManager* manager, int32_t picture, uint8_t copyScreen,
                 const std::u16string& name = u"menu test page");
    ~MenuTestPage() override;

    // The record that closes the page: this code from this source (null: any source).
    void CloseOn(QFUIMessageCode code, const void* source)
    {
        m_closeCode = code;
        m_closeSource = source;
        m_closeSet = true;
    }
    void OnMessage(const QFUIMessage& message) override;
    void UpdateFrame() override { ++frames; }
    // Counts the full redraws that reached the page.
    void Invalidate() override
    {
        ++invalidations;
        KTMenuKeyboardPage::Invalidate();
    }

    // The records of one code, in order.
    std::vector<ReceivedMessage> Received(QFUIMessageCode code) const;

    MenuTestButton ok, cancel;
    KTMenuTextButton text;
    KTMenuButton caption;
    KTMenuListBox list;
    KTKeyConfig keySet;
    KTWidgetKeyConfig keyList;
    std::vector<ReceivedMessage> received;
    int frames = 0;
    int invalidations = 0;
    // Called with every record before the page looks at it.
    std::function<void(MenuTestPage&, const QFUIMessage&)> onMessage;
    bool closedItself = false;

private:
    void Build(const std::u16string& name);
    void BuildTexts();

    testsupport::ScratchDir m_fontDir;
    QFPictureSurfaceCache m_fontCache{0};
    std::unique_ptr<QFBitmapFont> m_textFont, m_selectedFont;

    QFUIMessageCode m_closeCode = QFUIMessageCode::Activated;
    const void* m_closeSource = nullptr;
    bool m_closeSet = false;
};

}  // namespace menutest

/*
 * Shows texts page by page in modal windows over the game's interface. The Show methods build one
 * menu manager and hand it to RunPages, or straight to RunPagesForText for a given string, which
 * opens a new page for whatever the last one could not fit. The tick kept in g_lastTick links
 * separate calls: IsFirstInTick compares it with the world's tick to set the manager's flags, and
 * RunPages updates it afterwards. The flag must therefore be read before any page runs.
 */
#include "game/menus/KTPopup.h"

#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFTextLayout.h"
#include "game/app/KTToolbox.h"
#include "game/menus/KTGameRoot.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTUserInterface.h"
#include "game/world/KTEngine.h"

namespace {

// The world tick of the last popup series, for the program.
int64_t g_lastTick = -1;

bool IsSeparator(char16_t c) { return QFTextLayout::Separators.find(c) != std::u16string_view::npos; }

}  // namespace

void KTPopup::ShowText(int32_t id)
{
    const uint8_t first = IsFirstInTick() ? 1 : 0;
    KTMenuManager manager(0, 0, first, first, KTGameInterfaceRoot(), nullptr);
    RunPages(&manager, id);
}

void KTPopup::ShowAllLevelTexts()
{
    // The ids are simply positions in the group: three entries give 0, 1 and 2. Without a mission
    // resource the list stays empty and ShowTexts returns at once.
    const KTMissionResourceDescription* mission = KTLocalizedResources::GetInstance().GetMissionResource(0);
    std::vector<int32_t> ids;
    if (mission)
        for (size_t i = 0; i < mission->group.size(); ++i) ids.push_back(int32_t(i));
    ShowTexts(ids);
}

// A level without popup texts opens nothing, not even the darkened screen.
void KTPopup::ShowTexts(const std::vector<int32_t>& ids)
{
    if (ids.empty()) return;
    // Asked once for the whole list, since the first RunPages already records the tick and a
    // second query would answer false.
    const uint8_t first = IsFirstInTick() ? 1 : 0;
    KTMenuManager manager(0, 0, first, first, KTGameInterfaceRoot(), nullptr);
    for (int32_t id : ids) RunPages(&manager, id);
}

void KTPopup::ShowString(const std::u16string& text, const std::string& fontName, int32_t alignment)
{
    const uint8_t first = IsFirstInTick() ? 1 : 0;
    KTMenuManager manager(0, 0, first, first, KTGameInterfaceRoot(), nullptr);
    // This path does not record the tick, so a popup text shown later in the same tick can still
    // count as the first.
    RunPagesForText(&manager, text, fontName, alignment);
}

void KTPopup::RunPages(KTMenuManager* manager, int32_t id)
{
    std::u16string text;
    GetPopupText(text, id);
    RunPagesForText(manager, text, "", kJustified);
    const KTEngine* world = KTEngine::Current();
    g_lastTick = world ? int64_t(world->TickCount()) : -1;
}

void KTPopup::RunPagesForText(KTMenuManager* manager, std::u16string text, const std::string& fontName,
                              int32_t alignment)
{
    // A page closed without its button leaves the remaining text empty, which ends the loop just
    // as a fully read text does. If 900 characters go in and 400 are left over, the next page
    // starts with those 400.
    while (!text.empty()) {
        std::u16string rest, shown;
        {
            KTPopup page(manager, text, fontName, alignment);
            if (!page.Layout()) return;
            page.Open(1, 1);
            rest = page.GetRemainingText();
            // The comparison uses the page's own text because BreakLongWords may have added
            // spaces. The remainder can contain them too, so measuring it against the original
            // text could stop the series too early. Both strings are copied before the page is
            // destroyed.
            shown = page.TextArea().GetRenderer().Text();
            page.RestoreBackground();
        }
        // A page that showed nothing of its text would come back as it was for ever.
        if (rest.size() >= shown.size()) return;
        text = std::move(rest);
    }
}

void KTPopup::GetPopupText(std::u16string& text, int32_t id)
{
    // A negative id lies beyond every table's end.
    switch (KTLocalizedResources::GetInstance().GetPopupText(uint32_t(id), text)) {
        case KTPageServices::PopupText::NoTexts:
            text = kNoTexts;
            break;
        case KTPageServices::PopupText::TableNotLoaded:
            text = kNoTable;
            break;
        case KTPageServices::PopupText::NoSuchText:
            text = kInvalidId;
            break;
        case KTPageServices::PopupText::Found:
            break;
    }
}

bool KTPopup::IsFirstInTick()
{
    const KTEngine* world = KTEngine::Current();
    // Without a world the answer is false, whatever tick is remembered.
    return world && int64_t(world->TickCount()) != g_lastTick;
}

void KTPopup::ForgetLastTick() { g_lastTick = -1; }

int64_t KTPopup::LastTick() { return g_lastTick; }

KTPopup::KTPopup(KTMenuManager* manager, const std::u16string& text, const std::string& fontName,
                 int32_t alignment)
    : KTMenuKeyboardPage(0, manager, -1, 1, 0), m_text(text), m_alignment(alignment)
{
    m_font = GetFont(fontName.empty() ? std::string(kDefaultFont) : fontName);
}

KTPopup::~KTPopup()
{
    RemoveChild(&m_continue);
    RemoveChild(&m_textArea);
}

// Separators are copied unchanged and only words wider than the width are cut. With characters 10
// wide and a width of 45, "abcdefghij kl" becomes "abcd efgh ij kl".
std::u16string KTPopup::BreakLongWords(const std::u16string& text, QFFont& font, int32_t width)
{
    std::u16string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        if (IsSeparator(text[at])) {
            out += text[at++];
            continue;
        }
        size_t end = at;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        const std::u16string_view word(text.data() + at, end - at);
        if (font.TextExtent(word) <= width) {
            out += word;
        } else {
            // Each piece holds as many characters as fit, one at least.
            size_t piece = 0;
            for (size_t i = 0; i < word.size(); ++i) {
                // The test i > piece keeps at least one character in a piece even when that
                // character alone is too wide, so no empty pieces arise.
                if (i > piece && font.TextExtent(word.substr(piece, i + 1 - piece)) > width) {
                    out += word.substr(piece, i - piece);
                    out += u' ';
                    piece = i;
                }
            }
            out += word.substr(piece);
        }
        at = end;
    }
    return out;
}

bool KTPopup::Layout()
{
    if (!Create(u"", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    m_continue.SetText(manager, GetMenuText(kButtonText), kButtonPicture);

    // The rows' width inside the layout's margins.
    const uint32_t margin = QFTextLayout().Margin();
    int32_t width = int32_t(kTextBox.max.x - kTextBox.min.x);
    // The text box is 400 wide; a margin of 10 would leave 380. Margins that would use up the
    // whole width are ignored, so the width stays positive.
    if (width > int32_t(2 * margin)) width -= int32_t(2 * margin);
    m_textArea.CreateWithResource(m_font ? BreakLongWords(m_text, *m_font, width) : m_text, kTextBox, 0, -1);
    m_textArea.GetRenderer().SetFonts(m_font, m_font, m_font, m_font);
    m_textArea.GetRenderer().SetLayoutFlags(m_alignment);
    AddChild(&m_continue);
    AddChild(&m_textArea);

    KTFocusManager& focus = GetFocusManager();
    focus.AddItem(&m_continue, 0);
    // All three keys act as the button, so Escape also moves on to the next page instead of
    // dropping the rest of the text.
    focus.SetShortcut(&m_continue, uint16_t(QFScanCode::Return));
    focus.SetShortcut(&m_continue, uint16_t(QFScanCode::KeypadEnter));
    focus.SetShortcut(&m_continue, uint16_t(QFScanCode::Escape));

    m_continue.MoveTo(kButtonAt);
    LayoutRowCentred({&m_continue}, 0);
    return true;
}

void KTPopup::OnContinue()
{
    // The overflow is taken before closing because RunPagesForText reads it once Open has
    // returned.
    m_remaining = m_textArea.GetRenderer().GetOverflow();
    Close();
}

void KTPopup::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated && message.source == static_cast<QFControl*>(&m_continue))
        OnContinue();
    // The base class gets every message, including the one that has just closed the page.
    KTMenuKeyboardPage::OnMessage(message);
}

/*
 * Shows the mission's result text on a debriefing page and records what the player chose there.
 * The Show functions clear the shared result, create a manager and call Run, which opens one page
 * after another until no text is left over or the result flag is set. OK passes on the text that
 * did not fit, while Restart and Load fill the result cell and raise the flag. The cell and flag
 * are shared by all pages and are read through the getters once the run is over.
 */
#include "game/menus/KTMenuMissionResult.h"

#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFTextLayout.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTPlayerProfile.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/menus/KTGameRoot.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTUserInterface.h"

namespace {

// Outlives the pages: the game reads it after the run.
KTMenuPair g_result;
// Nonzero ends the run even if text is left: set when a save was chosen or when the manager
// reports that everything was closed.
uint8_t g_resultFlag = 0;

// The layout keeps this much free at each side of a box.
constexpr int32_t kLayoutMargin = 2;

bool IsSeparator(char16_t c) { return QFTextLayout::Separators.find(c) != std::u16string_view::npos; }

std::u16string MissionResultText()
{
    std::u16string text;
    KTLocalizedResources::GetInstance().GetMissionTitle(text, KTMenuMissionResult::kMissionResultKind, 0);
    return text;
}

// Counts up from zero: 3 gives 0, 1, 2, and 0 gives an empty list, for which ShowList opens no
// page.
std::vector<int32_t> Numbers(uint32_t count)
{
    std::vector<int32_t> list;
    for (uint32_t i = 0; i < count; ++i) list.push_back(int32_t(i));
    return list;
}

}  // namespace

KTMenuMissionResult::KTMenuMissionResult(KTMenuManager* manager, const std::u16string& text, uint8_t options)
    : KTMenuKeyboardPage(0, manager, kBackground, 0, 0), m_options(options)
{
    m_titleFont = GetFont(kTitleFont);
    m_bodyFont = GetFont(kBodyFont);
    m_titleText = GetMenuText(kTitleText);
    // Broken to the width the layout really has, the box less 2 on each side. Without a font
    // nothing can be measured and the text is used as it came.
    m_bodyText = m_bodyFont
                     ? BreakWideWords(text, *m_bodyFont, int32_t(kBodyRight - kBodyLeft) - 2 * kLayoutMargin)
                     : text;
}

// The controls are members and die before the base class does, so they are taken out of it first.
KTMenuMissionResult::~KTMenuMissionResult()
{
    RemoveChild(&m_ok);
    RemoveChild(&m_restart);
    RemoveChild(&m_load);
    RemoveChild(&m_title);
    RemoveChild(&m_body);
}

// Copies the text, adding line breaks only inside words wider than the given width. With 10 units
// per character and a width of 35, "abcdefgh" measures 80; three characters fit, so it becomes
// "abc", "def" and "gh" on separate lines. Separators are copied unchanged.
std::u16string KTMenuMissionResult::BreakWideWords(const std::u16string& text, QFFont& font, int32_t width)
{
    if (width <= 0) return text;
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (IsSeparator(text[i])) {
            out += text[i++];
            continue;
        }
        size_t end = i;
        while (end < text.size() && !IsSeparator(text[end])) ++end;
        std::u16string_view word(text.data() + i, end - i);
        while (font.TextExtent(word) > width) {
            // The longest head that fits, one character at least.
            size_t cut = 1;
            while (cut < word.size() && font.TextExtent(word.substr(0, cut + 1)) <= width) ++cut;
            // Reached only when a single character is wider than the line. It is kept as it is;
            // going on would add a line break with nothing after it.
            if (cut >= word.size()) break;
            out.append(word.substr(0, cut));
            out += u'\n';
            word.remove_prefix(cut);
        }
        out.append(word);
        i = end;
    }
    return out;
}

bool KTMenuMissionResult::Build()
{
    // The controls' boxes are the page's own: adding them places them on the screen.
    if (!Create(u"Debriefing", QFGeoBoundingBox2D(0, 0, kWidth, kHeight), 0)) return false;
    KTMenuManager* manager = GetManager();

    m_ok.SetText(manager, u"", kOkPicture);
    m_ok.MoveTo(QFGeoPoint2D(0, kButtonRow));
    m_ok.SetText(GetMenuText(kOkText));
    AddChild(&m_ok);
    KTFocusManager& focus = GetFocusManager();
    focus.AddItem(&m_ok, 0);
    // Both Return and the keypad's Enter trigger OK.
    focus.SetShortcut(&m_ok, uint16_t(QFScanCode::Return));
    focus.SetShortcut(&m_ok, uint16_t(QFScanCode::KeypadEnter));

    m_restart.SetText(manager, GetMenuText(kRestartText), kRestartPicture);
    m_load.SetText(manager, GetMenuText(kLoadText), kLoadPicture);
    // Taken before the row is centred, so Restart and Load are offset from where OK was first
    // placed, not from its centred position.
    const QFGeoPoint2D corner = m_ok.Box().min;
    m_restart.MoveTo(QFGeoPoint2D(corner.x + kRestartOffset, corner.y));
    m_load.MoveTo(QFGeoPoint2D(corner.x + kLoadOffset, corner.y));
    AddChild(&m_restart);
    AddChild(&m_load);
    // With options 0 both buttons are hidden but remain children, so the destructor removes them
    // in either case.
    if (m_options == 0) {
        HideChild(&m_restart);
        HideChild(&m_load);
    }
    LayoutRowCentred({&m_ok}, 0);

    m_title.CreateWithResource(m_titleText,
                               QFGeoBoundingBox2D(kTitleLeft, kTitleTop, kTitleRight, kTitleBottom), 0, -1);
    m_body.CreateWithResource(m_bodyText, QFGeoBoundingBox2D(kBodyLeft, kBodyTop, kBodyRight, kBodyBottom), 0,
                              -1);
    m_title.GetRenderer().SetFonts(m_titleFont, m_titleFont, m_titleFont, m_titleFont);
    m_body.GetRenderer().SetFonts(m_bodyFont, m_bodyFont, m_bodyFont, m_bodyFont);
    m_body.GetRenderer().SetLayoutFlags(kBodyAlignment);
    AddChild(&m_title);
    AddChild(&m_body);
    return true;
}

void KTMenuMissionResult::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        if (message.source == static_cast<QFControl*>(&m_ok)) return OnOk();
        if (message.source == static_cast<QFControl*>(&m_restart)) return OnRestart();
        if (message.source == static_cast<QFControl*>(&m_load)) return OnLoad();
    }
    KTMenuKeyboardPage::OnMessage(message);
}

void KTMenuMissionResult::OnOk()
{
    // Measured again rather than taken from the last drawing: what is left does not depend on
    // whether the body was drawn before the key came.
    m_body.GetRenderer().CaptionHeight();
    // Needs the measuring call above, whose return value is not used. An empty rest tells Run that
    // this was the last page.
    m_remaining = m_body.GetRenderer().OverflowText();
    Close();
}

void KTMenuMissionResult::OnRestart()
{
    KTPlayerProfileManager* profiles = KTPlayerProfileManager::GetInstance();
    KTPlayerProfile* profile = profiles ? profiles->GetCurrentProfile() : nullptr;
    KTSaveGame* slot = profile ? profile->FindSlot(kRestartSlot) : nullptr;
    // Stored even when no slot was found. In that case the code and flag stay as they were, and
    // the page closes with no remaining text, which ends Run as well.
    g_result.data = slot;
    if (slot) {
        g_result.code = kLoadCode;
        g_resultFlag = 1;
    }
    Close();
}

void KTMenuMissionResult::OnLoad()
{
    // Whatever the list answers replaces the stored result, but only the load code raises the flag
    // and closes this page. Otherwise the page stays open and is redrawn.
    g_result = KTMenuList::Run(GetManager()->GetUIRoot(), KTMenuList::Load);
    if (g_result.code == kLoadCode) {
        g_resultFlag = 1;
        Close();
        return;
    }
    GetManager()->Redraw();
}

void KTMenuMissionResult::Run(KTMenuManager* manager, const std::u16string& text, uint8_t options)
{
    std::u16string shown = text;
    for (;;) {
        // A new page is made for each stretch of text: one that fills two and a half boxes takes
        // three pages, each starting with what the last one left over. The rest is copied out
        // before the old page is destroyed.
        KTMenuMissionResult page(manager, shown, options);
        page.Build();
        page.Open(1, 1);
        if (page.GetRemainingText().empty() || g_resultFlag) return;
        shown = page.GetRemainingText();
        page.RestoreBackground();
    }
}

// Must come before each new run: a flag still set from an earlier one would make Run stop after
// the first page.
void KTMenuMissionResult::ClearResult()
{
    g_result.Clear();
    g_resultFlag = 0;
}

void KTMenuMissionResult::Show(const std::u16string& text, uint8_t options)
{
    ClearResult();
    KTMenuManager manager(0, 0, 1, 1, KTGameInterfaceRoot(), nullptr);
    // Only options 1 attaches the quick load keys. Other nonzero values still show the Restart and
    // Load buttons, since Build tests for zero alone.
    if (options == 1) manager.AttachKeyTranslator(KTGameInputTranslator::QuickLoad);
    Run(&manager, text, options);
    if (manager.WasClosedAll()) g_resultFlag = 1;
}

void KTMenuMissionResult::ShowMissionText(uint8_t options) { Show(MissionResultText(), options); }

void KTMenuMissionResult::ShowList(const std::vector<int32_t>& list, uint8_t options)
{
    ClearResult();
    KTMenuManager manager(0, 0, 1, 1, KTGameInterfaceRoot(), nullptr);
    if (options == 1) manager.AttachKeyTranslator(KTGameInputTranslator::QuickLoad);
    // Every entry shows the mission's one result text: the resources hold no text per number.
    for (size_t i = 0; i < list.size(); ++i) {
        Run(&manager, MissionResultText(), options);
        // A flag raised by a page is kept; otherwise it becomes 1 if the manager was closed as a
        // whole. Either way the remaining entries are skipped.
        if (g_resultFlag == 0) g_resultFlag = manager.WasClosedAll();
        if (g_resultFlag == 1) break;
    }
}

// The count in words[2] is shown before the one in words[0]: with 2 and 1 there, the lists are 0,
// 1 and then 0. Without a mission description it returns early and an earlier result stays in
// place.
void KTMenuMissionResult::ShowAllResults()
{
    const KTMissionResourceDescription* mission = KTLocalizedResources::GetInstance().GetMissionResource(0);
    if (!mission) return;
    // Copied first: the pages read the descriptions again.
    const uint32_t first = mission->words[0], second = mission->words[2];
    ShowList(Numbers(second), 0);
    ShowList(Numbers(first), 0);
}

// Points at the shared cell itself, not a copy, so its contents change with the next ClearResult
// or run.
KTMenuPair* KTMenuMissionResult::GetResultCell() { return &g_result; }

uint8_t KTMenuMissionResult::GetResultFlag() { return g_resultFlag; }

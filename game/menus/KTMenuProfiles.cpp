/*
 * Shows the profile manager's entries as a fixed column of edit lines, where line i stands for
 * profile i. Build creates the lines once; RefreshLines and UpdateButtons then fill, hide or show
 * controls to match the manager. OnMessage sends button presses and line events to the handlers,
 * which change the manager first, then the lines, and then save. Selection lives in the lines' own
 * states, so the handlers ask GetSelectedLine for their target and check that a profile exists
 * there.
 */
#include "game/menus/KTMenuProfiles.h"

#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/menus/KTMenuPopup.h"
#include "game/menus/KTMessageBox.h"
#include "game/ui/KTMenuManager.h"

namespace {

const QFGeoBoundingBox2D kPageBox(0, 0, 800, 600);
const QFGeoPoint2D kFirstLineAt(110, 132);
constexpr uint32_t kGap = 2;
const QFGeoVector2D kColumnInset(30, 25);

}  // namespace

KTMenuProfiles::KTMenuProfiles(KTMenuManager* manager)
    : KTMenuKeyboardPage(0, manager, 0, 0), m_profiles(KTPlayerProfileManager::GetInstance())
{
}

KTMenuProfiles::~KTMenuProfiles() { RemoveChild(nullptr); }

// The manager is declared before the page so that it outlives it: locals are destroyed in reverse
// order. The background is restored even when Build fails and the page never opens.
void KTMenuProfiles::Run(QFUserInterface* owner)
{
    KTMenuManager manager(0, kBackground, kFill, owner, nullptr);
    KTMenuProfiles page(&manager);
    if (page.Build()) page.Open(1, 1);
    page.RestoreBackground();
}

bool KTMenuProfiles::Build()
{
    if (!Create(u"", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    m_choose.SetText(manager, GetMenuText(kChooseText), kButtonPicture);
    m_new.SetText(manager, GetMenuText(kNewText), kButtonPicture);
    m_rename.SetText(manager, GetMenuText(kRenameText), kButtonPicture);
    m_delete.SetText(manager, GetMenuText(kDeleteText), kButtonPicture);
    KTFocusManager& focus = GetFocusManager();
    for (KTMenuTextButton* button : {&m_choose, &m_new, &m_rename, &m_delete}) {
        AddChild(button);
        focus.AddItem(button, 1);
    }
    LayoutColumnBottomRight({&m_choose, &m_new, &m_rename, &m_delete}, kGap, kColumnInset);

    std::vector<QFControl*> column;
    for (int32_t i = 0; i < kLines; ++i) {
        m_lines[i].Setup(kFirstLineAt, manager);
        // The buffer counts its start record.
        m_lines[i].GetLineBuffer().SetMaximum(int32_t(kMaxName) + 1);
        AddChild(&m_lines[i]);
        m_lines[i].SetLink(&m_lines[(i + 1) % kLines]);
        column.push_back(&m_lines[i]);
    }
    // The lines were all set up at the same point; this call spreads them down from the first one.
    LayoutColumnFromFirst(column, kGap);
    RefreshLines();
    UpdateButtons();
    return true;
}

// A progress of 40 gives the difficulty text followed by " / 40 %".
std::u16string KTMenuProfiles::FormatProfileLine(const KTPlayerProfile& profile)
{
    const std::u16string difficulty = KTPlayerProfile::GetDifficultyText(profile.GetDifficulty());
    return difficulty + u" / " + ToWideString(std::to_string(profile.GetProgress())) + u" %";
}

// The details go into the renderer's suffix and not into the field's text, so that OnNameEdited
// reads back the name alone. The field is made visible because RefreshLines hides lines without a
// profile.
void KTMenuProfiles::ShowProfile(int32_t line, const KTPlayerProfile& profile)
{
    KTWidgetEditField& field = m_lines[line];
    field.SetText(profile.GetName());
    field.GetRenderer().SetSuffix(FormatProfileLine(profile));
    field.GetRenderer().SetShowSuffix(true);
    field.SetVisible(true);
}

// Rereads all lines instead of patching one, so that they match the manager's order again after a
// deletion. Unused lines are emptied and hidden but stay in the column and the ring, which keeps
// line numbers equal to profile indexes.
void KTMenuProfiles::RefreshLines()
{
    // A line left selected by a profile that has gone must not stay the selected one.
    m_lines[0].DeselectChain(nullptr);
    for (int32_t i = 0; i < kLines; ++i) {
        KTPlayerProfile* profile = m_profiles ? m_profiles->GetProfile(size_t(i)) : nullptr;
        if (profile) {
            ShowProfile(i, *profile);
            if (profile == m_profiles->GetCurrentProfile()) SelectLine(i);
        } else {
            m_lines[i].SetText(u"");
            m_lines[i].GetRenderer().SetSuffix(u"");
            m_lines[i].SetVisible(false);
        }
    }
}

// With no profiles only New is shown; with 1 to 9 all four buttons are; with 10 New goes, since no
// line is left for another.
void KTMenuProfiles::UpdateButtons()
{
    const size_t count = m_profiles ? m_profiles->GetProfileCount() : 0;
    m_new.SetVisible(count < size_t(kLines));
    m_choose.SetVisible(count > 0);
    m_rename.SetVisible(count > 0);
    m_delete.SetVisible(count > 0);
}

// Lines are tested from the top, so if two are in one of these states the lower index wins.
// Callers must test for -1 before using the result as an index.
int16_t KTMenuProfiles::GetSelectedLine()
{
    for (int32_t i = 0; i < kLines; ++i) {
        const int32_t state = m_lines[i].State();
        if (state == KTWidgetEditField::Over || state == KTWidgetEditField::Selected ||
            state == KTWidgetEditField::Held || state == KTWidgetEditField::Editing)
            return int16_t(i);
    }
    return -1;
}

void KTMenuProfiles::SelectLine(int32_t line)
{
    if (line < 0 || line >= kLines) return;
    m_lines[line].Select();
}

// Gives -1 for a source that is not a line, such as a button, and OnMessage then leaves the
// message to the base class.
int32_t KTMenuProfiles::LineOf(const void* source) const
{
    for (int32_t i = 0; i < kLines; ++i)
        if (source == static_cast<const QFControl*>(&m_lines[i])) return i;
    return -1;
}

void KTMenuProfiles::SaveProfiles()
{
    if (m_profiles) m_profiles->Save();
}

void KTMenuProfiles::OnDelete()
{
    const int16_t line = GetSelectedLine();
    // Nothing selected: nothing to delete.
    if (line < 0 || !m_profiles || !m_profiles->GetProfile(size_t(line))) return;
    if (KTMessageBox::Run(GetManager(), GetMenuText(kDeleteQuestion), kQuestionPicture)) {
        // The profile's own numbered folder goes with it, nothing else.
        m_profiles->DeleteProfileAt(size_t(line));
        // The first remaining profile becomes current whichever one was deleted. This has to
        // precede RefreshLines, which selects the line of the current profile.
        if (m_profiles->GetProfileCount() > 0) m_profiles->SelectProfile(0);
        RefreshLines();
        UpdateButtons();
        SaveProfiles();
    }
    // Done after a refusal too, because the question was shown over this page.
    GetManager()->Redraw();
}

// The result is read straight after Open, so this relies on Open returning only once the popup has
// closed. If Build fails the result is still 0, and the case passes for a cancelled popup.
void KTMenuProfiles::OnNew()
{
    if (!m_profiles || m_profiles->GetProfileCount() >= size_t(kLines)) return;
    KTMenuPopup popup(GetManager());
    if (popup.Build()) popup.Open(1, 1);
    if (popup.GetResult() == 1) {
        std::u16string name;
        popup.GetName(name);
        // The popup replaces only an empty field, so a name of three blanks arrives here
        // unchanged, is trimmed to nothing and becomes "Player".
        name = TrimWideString(name);
        if (name.empty()) name = kDefaultName;
        KTPlayerProfile* profile = m_profiles->CreateProfile(name, popup.GetDifficulty());
        const int32_t line = int32_t(m_profiles->GetProfileCount()) - 1;
        if (KTCampaign* campaign = KTCampaign::GetInstance()) {
            // The reset comes before the totals are read, so the new profile does not inherit the
            // score and missions of the campaign played before it.
            campaign->Reset(0, true);
            profile->TakeCampaignTotals(campaign->GetTotalScore(), campaign->GetMissionsAccomplished());
        }
        if (line < kLines) {
            ShowProfile(line, *profile);
            SelectLine(line);
        }
        UpdateButtons();
        SaveProfiles();
    }
    // The popup's background is put back on each path that built a popup object, and only then is
    // the page redrawn.
    popup.RestoreBackground();
    GetManager()->Redraw();
}

// Ends what the rename button began. The trimmed name goes into the profile and back into the
// field, so typing "  Ann " leaves "Ann" in both. The renamed profile also becomes the current
// one.
void KTMenuProfiles::OnNameEdited(int32_t line)
{
    KTPlayerProfile* profile = m_profiles ? m_profiles->GetProfile(size_t(line)) : nullptr;
    if (!profile) return;
    std::u16string name = TrimWideString(m_lines[line].GetLineBuffer().GetText());
    if (name.empty()) name = kDefaultName;
    profile->SetName(name);
    ShowProfile(line, *profile);
    SelectLine(line);
    m_profiles->SelectProfile(size_t(line));
    SaveProfiles();
}

void KTMenuProfiles::OnMessage(const QFUIMessage& message)
{
    const void* source = message.source;
    if (message.code == QFUIMessageCode::Activated) {
        if (source == static_cast<QFControl*>(&m_delete)) return OnDelete();
        if (source == static_cast<QFControl*>(&m_new)) return OnNew();
        // Only starts the edit; nothing is stored until the line reports EditEnded and
        // OnNameEdited runs.
        if (source == static_cast<QFControl*>(&m_rename)) {
            const int16_t line = GetSelectedLine();
            if (line >= 0) m_lines[line].BeginEdit(GetManager()->GetUIRoot());
            return;
        }
        if (source == static_cast<QFControl*>(&m_choose)) {
            const int16_t line = GetSelectedLine();
            if (line < 0 || !m_profiles || !m_profiles->GetProfile(size_t(line))) return;
            m_profiles->SelectProfile(size_t(line));
            SaveProfiles();
            Close();
            return;
        }
    }
    const int32_t line = LineOf(source);
    if (line >= 0 && message.code == QFUIMessageCode::EditEnded) return OnNameEdited(line);
    // A second press on the selected line (the field reports it as a double click).
    if (line >= 0 &&
        (message.code == QFUIMessageCode::DoubleClick || message.code == QFUIMessageCode::ActivatedAgain)) {
        // The line must already be the selected one, so a double click cannot choose a profile
        // other than the one GetSelectedLine reports.
        if (GetSelectedLine() != line || !m_profiles || !m_profiles->GetProfile(size_t(line))) return;
        m_profiles->SelectProfile(size_t(line));
        SaveProfiles();
        Close();
        return;
    }
    KTMenuKeyboardPage::OnMessage(message);
}

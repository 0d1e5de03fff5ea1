/*
 * Lists the current profile's savegame slots and records which one the player settled on, and
 * whether to load it or save into it. Run builds and opens the page, then turns its result into
 * the code and slot for the caller. Meanwhile OnMessage drives the page: a new selection refreshes
 * the buttons and the thumbnail, typing decides whether OK is shown, and Accept and Delete act on
 * the selection. Rows carry slot indexes, so the list has to be filled again when slots are sorted
 * or removed while it is in use.
 */
#include "game/menus/KTMenuList.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFPicturePacked.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTSaveGame.h"
#include "game/menus/KTMessageBox.h"
#include "game/ui/KTMenuManager.h"

namespace {

const QFGeoBoundingBox2D kPageBox(0, 0, 800, 600);
const QFGeoBoundingBox2D kLoadListBox(110, 70, 530, 520);
// Ends at y 490, 30 less than the load list, which leaves room for the description field at y 500.
const QFGeoBoundingBox2D kSaveListBox(110, 70, 530, 490);
const QFGeoPoint2D kThumbnailAt(562, 75);
const QFGeoPoint2D kDescriptionAt(110, 500);
constexpr uint32_t kColumnGap = 2;
const QFGeoVector2D kColumnInset(30, 25);

// The slots a load may offer: the player's own and the two quick saves.
bool ListedForLoad(const KTSaveGame& slot)
{
    const std::string& name = slot.GetName();
    return name != KTSaveGame::kHidden && name != KTSaveGame::kContinue && name != KTSaveGame::kRestart;
}

// Only the space character counts as blank, so a tab gives true; an empty text gives false.
bool HasNonBlank(const std::u16string& text)
{
    for (char16_t c : text)
        if (c != u' ') return true;
    return false;
}

}  // namespace

// A mode other than 1 becomes Save, so later tests have just two values to tell apart: 5, for
// instance, gives Save.
KTMenuList::KTMenuList(KTMenuManager* manager, uint8_t mode)
    : KTMenuKeyboardPage(0, manager, 0, 0), m_mode(mode == Load ? Load : Save)
{
    if (KTPlayerProfileManager* profiles = KTPlayerProfileManager::GetInstance())
        m_profile = profiles->GetCurrentProfile();
}

// The children are members and are destroyed before the base class destructor runs, so they are
// detached here. The description field was added in save mode only, hence the test. FreeThumbnail
// still uses m_thumbnail, so it has to run in this body.
KTMenuList::~KTMenuList()
{
    RemoveChild(&m_ok);
    RemoveChild(&m_delete);
    RemoveChild(&m_back);
    RemoveChild(&m_thumbnail);
    RemoveChild(&m_list);
    if (m_mode == Save) RemoveChild(&m_description);
    FreeThumbnail();
}

KTMenuPair KTMenuList::Run(QFUserInterface* owner, uint8_t mode)
{
    KTMenuPair answer;
    KTMenuManager manager(0, kBackground, kFill, owner, nullptr);
    {
        KTMenuList page(&manager, mode);
        if (page.Build()) page.Open(1, 1);
        page.RestoreBackground();
        // Compared by value because ChosenToLoad is 0 and would read as false. NothingChosen
        // matches neither branch and leaves the answer as it was constructed. The slot comes from
        // the profile, not from the page that is about to end.
        if (page.GetResultCode() == ChosenToLoad) {
            answer.code = LoadSlot;
            answer.data = page.GetChosenSlot();
        } else if (page.GetResultCode() == ChosenToSave) {
            answer.code = SaveSlot;
            answer.data = page.GetChosenSlot();
        }
    }
    return answer;
}

bool KTMenuList::Build()
{
    if (!Create(u"", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    GetFont("Default");
    QFFont* listDefault = GetFont("ListDefault");
    QFFont* listFocused = GetFont("ListFocused");
    QFFont* listSelected = GetFont("ListSelected");

    m_ok.SetText(manager, GetMenuText(m_mode == Load ? kLoadText : kSaveText), kButtonPicture);
    m_delete.SetText(manager, GetMenuText(kDeleteText), kButtonPicture);
    m_back.SetText(manager, GetMenuText(kBackText), kButtonPicture);
    AddChild(&m_ok);
    AddChild(&m_delete);
    AddChild(&m_back);
    KTFocusManager& focus = GetFocusManager();
    focus.AddItem(&m_ok, 1);
    focus.AddItem(&m_delete, 1);
    focus.AddItem(&m_back, 1);
    focus.SetShortcut(&m_ok, uint16_t(QFScanCode::Return));
    focus.SetShortcut(&m_ok, uint16_t(QFScanCode::KeypadEnter));
    focus.SetShortcut(&m_back, uint16_t(QFScanCode::Escape));
    LayoutColumnBottomRight({&m_ok, &m_delete, &m_back}, kColumnGap, kColumnInset);
    // Nothing is selected yet, so there is nothing to load or delete; UpdateButtons and
    // OnEditChanged show the buttons when they can be used.
    HideChild(&m_ok);
    HideChild(&m_delete);

    m_thumbnail.CreateWithResource(u"", QFGeoBoundingBox2D(kThumbnailAt, kThumbnailAt), 0, kThumbnailPicture);
    AddChild(&m_thumbnail);

    m_list.CreateWithResource(u"", m_mode == Load ? kLoadListBox : kSaveListBox, 0, kListPicture);
    m_list.GetRenderer().SetFonts(listDefault, listFocused, listSelected, false);
    AddChild(&m_list);
    focus.AddTarget(&m_list);

    if (m_mode == Save) {
        m_description.Setup(kDescriptionAt, manager);
        // The buffer counts its start record.
        m_description.GetLineBuffer().SetMaximum(int32_t(kMaxDescription) + 1);
        AddChild(&m_description);
        focus.AddTarget(&m_description);
        m_description.BeginEdit(manager->GetUIRoot());
    }

    FillList();
    UpdateThumbnail();
    return true;
}

void KTMenuList::OnMessage(const QFUIMessage& message)
{
    const void* source = message.source;
    const bool fromButton = source == static_cast<QFControl*>(&m_ok) ||
                            source == static_cast<QFControl*>(&m_delete) ||
                            source == static_cast<QFControl*>(&m_back);
    const bool fromList = source == static_cast<QFControl*>(&m_list);
    const bool fromField = m_mode == Save && source == static_cast<QFControl*>(&m_description);
    switch (message.code) {
        case QFUIMessageCode::Activated:
            // Activated from the list counts as OK, so in load mode it picks the selected slot at
            // once.
            if (source == static_cast<QFControl*>(&m_ok) || fromList)
                Accept();
            else if (source == static_cast<QFControl*>(&m_delete))
                Delete();
            else if (source == static_cast<QFControl*>(&m_back))
                Close();
            break;
        case QFUIMessageCode::PointerOver:
            if (fromButton && m_mode == Save && m_description.IsEditing())
                m_description.EndEdit(true, GetManager()->GetUIRoot());
            break;
        case QFUIMessageCode::SelectionChanged:
            if (fromList) {
                UpdateButtons();
                UpdateThumbnail();
            }
            break;
        case QFUIMessageCode::EditEnded:
        case QFUIMessageCode::TextChanged:
            if (fromField) OnEditChanged();
            break;
        default:
            break;
    }
    KTMenuKeyboardPage::OnMessage(message);
}

// Null covers a missing profile, no selection and a row value below 0, so callers need a single
// test. The row's value, not its position in the list, is the slot's index in the profile.
KTSaveGame* KTMenuList::SelectedSlot() const
{
    if (!m_profile || m_list.GetSelection() == KTMenuListBox::kNone) return nullptr;
    const int32_t index = const_cast<KTMenuListBox&>(m_list).GetSelectedValue();
    return index < 0 ? nullptr : m_profile->GetSlot(size_t(index));
}

void KTMenuList::FillList()
{
    m_list.Clear();
    if (!m_profile) return;
    // Sorting must come before the loop, since each row stores its slot's index in the sorted
    // order. Slots left out keep their numbers: if slot 0 is skipped, the first row holds 1.
    m_profile->SortSlots();
    for (size_t i = 0; i < m_profile->GetSlotCount(); ++i) {
        const KTSaveGame& slot = *m_profile->GetSlot(i);
        if (m_mode == Load ? !ListedForLoad(slot) : slot.IsFixedSlot()) continue;
        m_list.AddItem(slot.GetDescription(), int32_t(i), 0);
    }
    m_list.Invalidate();
}

// Sets m_chosen and m_result before Close, so that Run finds them once Open is over. When a
// profile, a slot to load or a description is missing, it returns with the page still open.
void KTMenuList::Accept()
{
    if (!m_profile) return;
    if (m_mode == Load) {
        KTSaveGame* slot = SelectedSlot();
        if (!slot) return;
        m_chosen = slot;
        m_result = ChosenToLoad;
        Close();
        return;
    }
    // A description of blanks alone is refused here even when OK is visible, as UpdateButtons
    // shows OK for a selected slot whatever its description.
    const std::u16string description = TrimWideString(m_description.GetLineBuffer().GetText());
    if (description.empty()) return;
    KTSaveGame* selected = SelectedSlot();
    // With no row selected, the typed description makes a new slot instead of replacing an
    // existing one. The page closes afterwards, so the list is not filled again.
    if (!selected) {
        // A new slot takes the profile's next numbered name: the description never names a file.
        const int32_t index = m_profile->CreateSlot(description);
        m_chosen = m_profile->GetSlot(size_t(index));
        m_result = ChosenToSave;
        if (KTPlayerProfileManager* profiles = KTPlayerProfileManager::GetInstance()) profiles->Save();
        Close();
        return;
    }
    const bool overwrite = KTMessageBox::Run(GetManager(), GetMenuText(kOverwriteQuestion), kQuestionPicture);
    GetManager()->Redraw();
    // The selected slot's description changes only after the player agrees, so a refusal leaves
    // the slot as it was.
    if (overwrite) {
        selected->SetDescription(description);
        m_chosen = selected;
        m_result = ChosenToSave;
        Close();
    } else {
        // The page stays open after a refusal; with nothing chosen, leaving by Back then gives the
        // caller no slot.
        m_chosen = nullptr;
        m_result = NothingChosen;
    }
}

void KTMenuList::Delete()
{
    if (!m_profile || m_list.GetSelection() == KTMenuListBox::kNone) return;
    const int32_t index = m_list.GetSelectedValue();
    if (KTMessageBox::Run(GetManager(), GetMenuText(kDeleteQuestion), kQuestionPicture)) {
        // The slot's own files only: DeleteSlot refuses a name that is no slot name.
        m_profile->DeleteSlot(size_t(index));
        if (KTPlayerProfileManager* profiles = KTPlayerProfileManager::GetInstance()) profiles->Save();
        // The remaining rows were numbered before the slot was removed, so they are rebuilt before
        // the buttons and the thumbnail look up the selection again.
        FillList();
        UpdateButtons();
        UpdateThumbnail();
    }
    GetManager()->Redraw();
}

// Delete follows the selection alone. OK does too, except that in save mode typing can bring it
// back through OnEditChanged. In save mode a selected slot's description also replaces the text in
// the field, and losing the selection empties it.
void KTMenuList::UpdateButtons()
{
    KTSaveGame* slot = SelectedSlot();
    if (!slot) {
        if (m_mode == Save) m_description.SetText(u"");
        HideChild(&m_ok);
        HideChild(&m_delete);
        return;
    }
    if (m_mode == Save) m_description.SetText(slot->GetDescription());
    ShowChild(&m_ok);
    ShowChild(&m_delete);
}

// Text alone is enough to show OK, which is how a new save is confirmed with no row selected.
// Delete is left alone because it needs a slot.
void KTMenuList::OnEditChanged()
{
    if (m_mode != Save) return;
    if (HasNonBlank(m_description.GetLineBuffer().GetText()))
        ShowChild(&m_ok);
    else
        HideChild(&m_ok);
}

// The page owns the surface, and -1 means it has none, so a second call in a row does nothing.
void KTMenuList::FreeThumbnail()
{
    if (m_thumbnailSurface < 0) return;
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->DeleteSurface(m_thumbnailSurface);
    m_thumbnail.ResetPicture();
    m_thumbnailSurface = -1;
}

void KTMenuList::UpdateThumbnail()
{
    // The surface number starts at -1 and is set only further down, so save mode leaves here each
    // time with the thumbnail hidden.
    if (m_mode != Load && m_thumbnailSurface < 0) {
        HideChild(&m_thumbnail);
        return;
    }
    // m_thumbnailSurface holds one number, so the old surface is released before a new one can
    // take its place.
    FreeThumbnail();
    KTSaveGame* slot = SelectedSlot();
    if (!slot) {
        HideChild(&m_thumbnail);
        return;
    }
    QFDrawManager* draw = QFDrawManager::GetInstance();
    QFPicturePacked picture;
    if (!draw || !picture.Load(slot->GetThumbnailFileName())) return;
    const int32_t surface = draw->CreateSurface(picture.Width(), picture.Height(), QFSURFACE_SYSTEMMEMORY);
    if (surface < 0) return;
    // The new surface is not yet in m_thumbnailSurface, where FreeThumbnail would find it, so a
    // failed copy has to delete it here.
    if (!picture.BlitToSurface(*draw, surface)) {
        draw->DeleteSurface(surface);
        return;
    }
    m_thumbnailSurface = surface;
    m_thumbnail.SetPicture(surface);
    ShowChild(&m_thumbnail);
}

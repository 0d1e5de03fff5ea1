/*
 * Edits a set of keys in place: m_list is given the address of m_working, so row edits and
 * whole-set replacements meet in that one object. Run builds and opens the page, and OnMessage
 * turns button presses into a replacement of the set, OnOk or a plain Close. A replacement first
 * ends a waiting capture and afterwards refills the list so that it shows the new keys. OnOk
 * copies the set into the profile and saves before the translator loads its bindings.
 */
#include "game/menus/KTMenuKeyConfig.h"

#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/ui/KTMenuManager.h"

namespace {

const QFGeoBoundingBox2D kPageBox(0, 0, 800, 600);
const QFGeoBoundingBox2D kListBox(110, 70, 530, 520);
constexpr uint32_t kColumnGap = 2;
const QFGeoVector2D kColumnInset(30, 25);

}  // namespace

// m_profile is declared before m_working and is therefore initialised first, which lets the
// initialiser of m_working test it.
KTMenuKeyConfig::KTMenuKeyConfig(KTMenuManager* manager)
    : KTMenuKeyboardPage(0, manager, 0, 0),
      m_profile(KTPlayerProfileManager::Current()),
      // Without a profile the page edits the keys the translator plays.
      m_working(m_profile ? m_profile->keys1 : KTGameInputTranslator::CurrentKeyConfig())
{
}

// Takes the member controls off the page before they are destroyed, which happens ahead of the
// base class destructor.
KTMenuKeyConfig::~KTMenuKeyConfig() { RemoveChild(nullptr); }

void KTMenuKeyConfig::Run(QFUserInterface* owner)
{
    KTMenuManager manager(0, kBackground, kFill, owner, nullptr);
    KTMenuKeyConfig page(&manager);
    if (page.Build()) page.Open(1, 1);
    page.RestoreBackground();
}

bool KTMenuKeyConfig::Build()
{
    if (!Create(u"", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    QFFont* listDefault = GetFont("ListDefault");
    QFFont* listFocused = GetFont("ListFocused");
    QFFont* listSelected = GetFont("ListSelected");

    m_ok.SetText(manager, GetMenuText(kOkText), kButtonPicture);
    m_firstSet.SetText(manager, GetMenuText(kFirstSetText), kButtonPicture);
    m_secondSet.SetText(manager, GetMenuText(kSecondSetText), kButtonPicture);
    m_ownSet.SetText(manager, GetMenuText(kOwnSetText), kButtonPicture);
    m_back.SetText(manager, GetMenuText(kBackText), kButtonPicture);
    const std::vector<QFControl*> column{&m_ok, &m_firstSet, &m_secondSet, &m_ownSet, &m_back};
    for (QFControl* button : column) AddChild(button);
    LayoutColumnBottomRight(column, kColumnGap, kColumnInset);

    m_list.CreateWithResource(u"", kListBox, 0, kListPicture);
    m_list.GetRenderer().SetFonts(listDefault, listFocused, listSelected, false);
    m_list.SetKeySet(&m_working);
    m_list.Refill();
    AddChild(&m_list);

    // Return and Escape belong to the list: they start a capture or are refused by it.
    KTFocusManager& focus = GetFocusManager();
    focus.AddTarget(&m_list);
    for (KTMenuTextButton* button : {&m_ok, &m_firstSet, &m_secondSet, &m_ownSet, &m_back})
        focus.AddItem(button, 1);
    return true;
}

// Needs both an edit and a profile; otherwise the own set stays untouched. It changes keys2 in the
// profile object at once, while the Save call is left to OnOk.
void KTMenuKeyConfig::KeepEditsAsOwnSet()
{
    if (m_list.IsChanged() && m_profile) m_profile->keys2 = m_working;
}

void KTMenuKeyConfig::OnOk()
{
    // A row still waiting for its key keeps the key it had.
    m_list.CancelCapture();
    if (m_profile) {
        KeepEditsAsOwnSet();
        // After an edit, keys1 and keys2 end up equal, since both are copied from the same working
        // set.
        m_profile->keys1 = m_working;
        if (KTPlayerProfileManager* profiles = KTPlayerProfileManager::GetInstance()) profiles->Save();
    }
    // LoadKeyBindings is passed no keys, so it comes after the profile has received the new set.
    if (KTGameInputTranslator* translator = KTGameInputTranslator::GetInstance())
        translator->LoadKeyBindings();
    Close();
}

void KTMenuKeyConfig::TakeReadySet(uint16_t preset)
{
    m_list.CancelCapture();
    // Must come before the working set is replaced, or the edits would be gone.
    KeepEditsAsOwnSet();
    // A file that cannot be read whole leaves the working set as it was.
    KTKeyConfig read(m_working);
    if (read.SerializeSetFile(preset, false)) m_working = read;
    m_list.Refill();
}

void KTMenuKeyConfig::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        const void* source = message.source;
        if (source == static_cast<QFControl*>(&m_ok)) return OnOk();
        if (source == static_cast<QFControl*>(&m_firstSet)) return TakeReadySet(0);
        if (source == static_cast<QFControl*>(&m_secondSet)) return TakeReadySet(1);
        if (source == static_cast<QFControl*>(&m_ownSet)) {
            m_list.CancelCapture();
            // Unlike a ready set, the own set replaces edits without keeping them first. Without a
            // profile the working set stays as it is.
            if (m_profile) m_working = m_profile->keys2;
            m_list.Refill();
            return;
        }
        if (source == static_cast<QFControl*>(&m_back)) {
            Close();
            return;
        }
    }
    KTMenuKeyboardPage::OnMessage(message);
}

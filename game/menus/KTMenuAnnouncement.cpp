/*
 * Shows one announcement page chosen by a kind number from 0 to 4. Run checks the kind, Build
 * makes the window with a hidden text and a growing picture, and UpdateFrame later reveals the
 * text and starts the jingle. HandleInput closes the page, after which Run restores what lay
 * beneath. The stored kind indexes the table unchecked, so Build must have succeeded before frames
 * run.
 */
#include "game/menus/KTMenuAnnouncement.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFPointerEvent.h"
#include "QFLibNG/QFUIPointer.h"
#include "game/app/KTToolbox.h"
#include "game/sound/KTSound.h"
#include "game/ui/KTMenuManager.h"

namespace {

constexpr const char* kSource = "KTmenuannouncement";

// By kind: the place whose conquest it tells (sportsclub, speakeasy, weaponery, tribunal,
// newspaper), its picture, text and jingle.
constexpr KTMenuAnnouncement::KindEntry kKindTable[KTMenuAnnouncement::kKinds] = {
    {369, 425, Jingle::ConqueredSportsclub}, {371, 423, Jingle::ConqueredSpeakeasy},
    {370, 424, Jingle::ConqueredWeaponery},  {372, 427, Jingle::ConqueredTribunal},
    {373, 426, Jingle::ConqueredNewspaper},
};

constexpr uint16_t kClosingEdges =
    QFUIPointer::LeftClick | QFUIPointer::RightClick | QFUIPointer::LeftDoubleClick;

void WarnUnknownKind(int32_t kind)
{
    ReportError(false, kSource, __LINE__, "Unknown announcement kind %d: nothing is shown", int(kind));
}

}  // namespace

const KTMenuAnnouncement::KindEntry* KTMenuAnnouncement::FindKind(int32_t kind)
{
    return kind >= 0 && kind < kKinds ? &kKindTable[kind] : nullptr;
}

void KTMenuAnnouncement::Run(KTMenuManager* manager, int32_t kind)
{
    // Checked before the page exists: making it already copies the screen and loads the
    // background.
    if (!FindKind(kind)) {
        WarnUnknownKind(kind);
        return;
    }
    KTMenuAnnouncement page(manager);
    if (page.Build(kind)) page.Open(1, 1);
    // Needed after a failed Build too, because the constructor has already put the background over
    // the screen.
    page.RestoreBackground();
}

KTMenuAnnouncement::KTMenuAnnouncement(KTMenuManager* manager) : KTMenuPage(0, manager, kBackground, 1) {}

KTMenuAnnouncement::~KTMenuAnnouncement() { RemoveChild(nullptr); }

bool KTMenuAnnouncement::Build(int32_t kind)
{
    const KindEntry* entry = FindKind(kind);
    if (!entry) {
        WarnUnknownKind(kind);
        return false;
    }
    if (!Create(u"Map", kPageBox, 0)) return false;
    m_kind = kind;

    m_text.CreateWithResource(GetMenuText(entry->text), kTextBox, 0, -1);
    QFFont* font = GetFont(kFont);
    m_text.GetRenderer().SetFont(font);
    m_text.GetRenderer().SetLayoutFlags(kTextAlignment);
    AddChild(&m_text);
    // Hidden until UpdateFrame reveals it; this visibility is also what tells UpdateFrame whether
    // the jingle has been started.
    m_text.SetVisible(false);

    // A box without width takes the picture's size.
    m_picture.Create(u"", QFGeoBoundingBox2D(kPictureAt, kPictureAt), 0, entry->picture, kPictureSteps);
    AddChild(&m_picture);
    return true;
}

void KTMenuAnnouncement::UpdateFrame()
{
    // A visible text means that the work below is done, so the jingle starts once and not on each
    // frame.
    if (m_picture.Remaining() > kPictureSteps || m_text.IsVisible()) return;
    m_text.SetVisible(true);
    if (KTSound* sound = KTSound::GetInstance()) sound->PlayJingle(kKindTable[m_kind].jingle);
    Invalidate();
}

QFUIMessage* KTMenuAnnouncement::HandleInput(const QFPointerEvent& event)
{
    bool close = (event.edges & kClosingEdges) != 0;
    // The keys are scanned only if no button edge has decided already, and the scan ends at the
    // first new press.
    for (uint32_t key = 0; !close && key < uint32_t(QFKeyState::kKeys); ++key)
        close = IsKeyNewlyPressed(event, key);
    if (!close) return QFWidget::HandleInput(event);
    Close();
    // Null hands nothing on: the input that closes the page is used up here.
    return nullptr;
}

/*
 * Runs the campaign map between missions and reads and writes the savegames that belong to it. Run
 * works in passes: it restores a map save handed in, lets CheckCampaignEnd decide whether the map
 * is shown, has Build create the controls from the current campaign, and opens the page until it
 * closes. Clicks arrive in OnMessage, whose handlers leave their outcome in m_result, m_pending
 * and m_rebuild for Run to read after closing. UpdateFrame does the timed work: the blink clock,
 * the front button, the prompt, the notice and the announcements. The campaign is shared state
 * outside the page, so it must be restored or switched before Build reads it.
 */
#include "game/menus/KTMenuMap.h"

#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPicture.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTMissionSaves.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTSaveGame.h"
#include "game/data/KTSaveGameThumbnail.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuAnnouncement.h"
#include "game/menus/KTMenuList.h"
#include "game/menus/KTMenuMissionPrep.h"
#include "game/menus/KTMenuOptions.h"
#include "game/menus/KTMenuSpeakeasy.h"
#include "game/menus/KTMenuSportsclub.h"
#include "game/menus/KTMenuVideo.h"
#include "game/menus/KTMessageBox.h"
#include "game/ui/KTMenuManager.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformFiles.h"

namespace {

constexpr const char* kSource = "KTMenuMap";

bool AccessFailed(const std::string& fileName)
{
    return ReportError(false, kSource, __LINE__, "Unable to access to the file '%s' for serialization.",
                       fileName.c_str());
}

// A save that did not reach the slot's file is told to the player: the reporter drops warnings
// of this level, and the old savegame is still there.
bool SaveFailed(const std::string& fileName)
{
    KTMessageBox::ShowNotice("The savegame '" + fileName +
                             "' could not be written: the previous one is kept.");
    return false;
}

// Loads in two stages: the campaign is first read into a pending copy, and the running campaign is
// touched only by ApplyPendingCampaign at the end. Each earlier return therefore leaves the
// current campaign in force.
bool LoadState(KTGameDataServices& data, const std::string& fileName)
{
    QFFile file;
    if (file.Open(fileName, QFFile::ModeRead) != 0) return AccessFailed(fileName);
    // The header has to be read to reach the campaign block behind it; the two values themselves
    // are not used here.
    uint32_t missionId = 0, stamp = 0;
    if (!data.SerializeSaveGameHeader(file, missionId, stamp)) {
        file.Close();
        return false;
    }
    const bool read = data.ReadPendingCampaign(file);
    file.Close();
    if (!read) {
        // A partly read campaign must not stay pending, or a later apply could pick it up.
        data.DropPendingCampaign();
        return false;
    }
    data.ApplyPendingCampaign();
    return true;
}

bool SaveState(KTGameDataServices& data, const std::string& fileName)
{
    // For a slot file "a" the data goes to "a.new" first, so the old file stays whole while the
    // new one is being written.
    const std::string writtenName = fileName + ".new";
    QFFile file;
    if (file.Open(writtenName, QFFile::ModeWrite) != 0) {
        AccessFailed(writtenName);
        return SaveFailed(fileName);
    }
    // Mission id 0 is what marks the file as a map save: Run and HandleListResult test for it to
    // choose between restoring the map and handing a mission to the main loop.
    uint32_t missionId = 0, stamp = 0;
    const bool written = data.SerializeSaveGameHeader(file, missionId, stamp) && data.WriteCampaign(file);
    // The file is closed before it is renamed, so that its data is out of the stream and no open
    // handle stands in the way of the replacement.
    file.Close();
    if (!written || !platform::ReplaceFile(writtenName, fileName)) {
        // Reached when writing failed as well as when the replacement failed; in both cases the
        // temporary file is of no further use.
        platform::RemoveFile(writtenName);
        ReportError(false, kSource, __LINE__, "Unable to replace the savegame '%s'", fileName.c_str());
        return SaveFailed(fileName);
    }
    return true;
}

}  // namespace

bool KTMenuMap::SerializeState(KTSaveGame* slot, bool load, QFPicture* picture)
{
    KTGameDataServices& data = KTGameDataServices::Get();
    const std::string fileName = data.GetSlotFileName(slot);
    if (fileName.empty()) return AccessFailed(fileName);
    // A failure ends here, before the thumbnail and the "Continue" mirror, so neither is changed
    // to match a state that was not saved or loaded.
    if (!(load ? LoadState(data, fileName) : SaveState(data, fileName))) return false;

    if (!load && picture) {
        const std::string thumbnailName = data.GetSlotDescriptionFileName(slot);
        QFFile thumbnail;
        // The campaign is already on disk at this point, so a thumbnail that cannot be opened is
        // reported but does not make the save fail.
        if (thumbnail.Open(thumbnailName, QFFile::ModeWrite) != 0) {
            AccessFailed(thumbnailName);
        } else {
            KTSaveGameThumbnail::Write(thumbnail, *picture);
            thumbnail.Close();
        }
        data.RefreshSlot(slot);
    }
    KTMissionSaves::MirrorIntoContinueSlot(slot);
    return true;
}

// Captures the screen at full size and then shrinks it. Callers have to do this before they open a
// list or a question, since whatever is on the screen ends up in the picture. A null result is
// allowed: SerializeState then saves without a thumbnail.
std::unique_ptr<QFPicture> KTMenuMap::GrabThumbnail()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return nullptr;
    auto picture = std::make_unique<QFPicture>();
    if (!picture->CaptureSurface(*draw, 0) ||
        !picture->Resize(QFGeoVector2D(KTSaveGameThumbnail::kWidth, KTSaveGameThumbnail::kHeight), 1))
        return nullptr;
    return picture;
}

namespace {

// The page's own coordinate space. DrawDistricts also uses its size to find where the page lies on
// a larger screen.
const QFGeoBoundingBox2D kPageBox(0, 0, 800, 600);
const QFGeoBoundingBox2D kTotalBox(0, 0, 200, 50);
// Upper left corners in page coordinates, indexed by place. The district pictures and the place
// buttons share them, so moving a point moves both.
const QFGeoPoint2D kDistrictPoints[KTMenuMap::kPlaces] = {{6, 147}, {2, 47},    {251, 125}, {260, 9},
                                                          {516, 5}, {584, 166}, {28, 364},  {419, 320}};
constexpr int32_t kButtonTexts[KTMenuMap::kButtons] = {KTMenuMap::kTitleText, KTMenuMap::kLoadText,
                                                       KTMenuMap::kSaveText, KTMenuMap::kOptionsText,
                                                       KTMenuMap::kSportsclubText};
constexpr uint8_t kListSave = KTMenuList::Save, kListLoad = KTMenuList::Load;

// The establishments' icons: the four speakeasies and the sportsclub.
struct Site {
    int32_t place;
    QFGeoPoint2D at;
    // On side 1 a won speakeasy shows 261 + 1 = 262 and the won sportsclub 264 + 1 = 265; a place
    // not won shows the picture field unchanged.
    int32_t wonPicture;  // plus the side
    int32_t picture;
    int32_t tooltip;
};
constexpr int32_t kSpeakeasyPlaces[] = {1, 6, 3, 4};
const Site kSiteIcons[KTMenuMap::kSites] = {{1, {140, 83}, 261, 360, 340},
                                            {6, {294, 406}, 261, 360, 340},
                                            {3, {347, 64}, 261, 360, 340},
                                            {4, {616, 78}, 261, 360, 340},
                                            {2, {326, 191}, 264, 362, 344}};

// The fixed icons; a state of -1 is the side state of the place.
struct Icon {
    int32_t picture;
    QFGeoPoint2D at;
    int32_t state;
    int32_t tooltip;
    int32_t place;
};
constexpr int32_t kSideState = -1;
const Icon kMapIcons[KTMenuMap::kIcons] = {
    {256, {111, 232}, 0, 342, 0},          {260, {200, 478}, kSideState, 341, 6},
    {260, {385, 7}, kSideState, 341, 3},   {257, {619, 357}, kSideState, 345, 7},
    {260, {550, 428}, kSideState, 341, 7}, {259, {446, 203}, kSideState, 346, 2},
    {256, {683, 228}, 1, 343, 5}};

// The labels: under site icon n (sites) or map icon n (icons), with the text of side 0 and 1.
struct LabelSpec {
    bool underSite;
    int32_t index;
    int32_t text[2];
};
// A row's position is also its index in m_labels, so the table must not grow beyond kLabels. The
// index field counts within kSiteIcons or kMapIcons, whichever underSite selects, so reordering
// those tables means changing it here.
const LabelSpec kLabelTable[] = {{true, 0, {225, 232}},  {true, 1, {225, 232}},  {true, 2, {225, 232}},
                                 {true, 3, {225, 232}},  {true, 4, {229, 229}},  {false, 1, {226, 226}},
                                 {false, 2, {226, 226}}, {false, 4, {226, 226}}, {false, 3, {230, 230}},
                                 {false, 5, {231, 231}}};

// The announcement kinds of each place, in order; -1 ends a list.
constexpr int32_t kAnnouncements[KTMenuMap::kPlaces][2] = {{-1, -1}, {1, -1},  {3, 0}, {2, 1},
                                                           {1, -1},  {-1, -1}, {1, 2}, {2, 4}};

void GiveTooltip(QFControl& control, int32_t text)
{
    control.SetTooltip(true);
    control.SetTooltipText(GetMenuText(text));
}

// 1 for an id beginning with the letter P, else 0.
int32_t SideOfMission(uint32_t missionId) { return (missionId & 0xFF) == 'P' ? 1 : 0; }

// Adds the place as one digit, so 3 gives "Place3"; it holds for 0 to 9 only.
std::u16string PlaceName(int32_t place) { return u"Place" + std::u16string(1, char16_t(u'0' + place)); }

}  // namespace

KTMenuPair KTMenuMapPages::RunList(QFUserInterface* owner, uint8_t mode)
{
    return KTMenuList::Run(owner, mode);
}
bool KTMenuMapPages::RunOptions(QFUserInterface* owner) { return KTMenuOptions::Run(owner); }
bool KTMenuMapPages::RunMissionPrep(QFUserInterface* owner) { return KTMenuMissionPrep::Run(owner); }
KTMenuPair KTMenuMapPages::RunSportsclub(QFUserInterface* owner) { return KTMenuSportsclub::Run(owner); }
KTMenuPair KTMenuMapPages::RunSpeakeasy(QFUserInterface* owner, int32_t place)
{
    return KTMenuSpeakeasy::Run(owner, place);
}
void KTMenuMapPages::RunAnnouncement(KTMenuManager* manager, int32_t kind)
{
    KTMenuAnnouncement::Run(manager, kind);
}

// Has to outlive the pages that use it, since KTMenuMap keeps a reference; the function's static
// object does so, and it has no fields that callers could disturb for each other.
KTMenuMapPages& KTMenuMapPages::Default()
{
    static KTMenuMapPages pages;
    return pages;
}

KTMenuMap::KTMenuMap(KTMenuManager* manager, KTMenuMapPages& pages)
    : KTMenuKeyboardPage(0, manager, 1, 0), m_pages(pages), m_clock(platform::GetClock().TickCount())
{
    m_pending.Clear();
}

// The controls are members and are destroyed before the base class is, so the base must not be
// left holding pointers to them.
KTMenuMap::~KTMenuMap() { RemoveChild(nullptr); }

int32_t KTMenuMap::Run(QFUserInterface* owner, KTMenuPair& pending, KTMenuMapPages& pages)
{
    bool firstPass = true;
    for (;;) {
        KTMenuManager manager(0, kBackground, kFill, owner, nullptr);
        KTMenuMap page(&manager, pages);
        bool restored = false;
        auto* slot = static_cast<KTSaveGame*>(pending.data);
        // Restoring comes before CheckCampaignEnd and Build because both look at the campaign. A
        // slot with a mission id other than 0 is not a map save and is passed over.
        if (pending.code == KTMenuList::LoadSlot && slot && slot->GetMissionId() == 0) {
            SerializeState(slot, true, nullptr);
            // Without this the next pass would load the same slot again and undo what was done on
            // the map since.
            pending.code = 0;
            restored = true;
        }
        // The page exists but was never opened. Its result and pending pair already say how to go
        // on: back to the title, or a savegame to load.
        if (!page.CheckCampaignEnd()) {
            pending = page.m_pending;
            return page.m_result;
        }
        KTCampaign* campaign = KTCampaign::GetInstance();
        // Asked after CheckCampaignEnd, which may have reset the campaign for the other side. A
        // pass that began with a restored save, and each later pass, skips the prompt and the
        // notice.
        if (firstPass && !restored && campaign)
            page.SetPending(campaign->AnyValueSet(), campaign->IsFinalMissionOpen());
        firstPass = false;
        if (page.Build()) page.Open(1, 1);
        page.RestoreBackground();
        // A close without a rebuild request ends the screen. m_result is still Play unless a
        // handler or the campaign's end set it to BackToTitle.
        if (!page.m_rebuild) {
            pending = page.m_pending;
            return page.m_result;
        }
        // The next pass creates its manager for the current screen size, so the resolution and the
        // cursor's range are set first. This also runs after a map save was loaded, where the size
        // need not have changed.
        const QFGeoPoint2D size = KTPlayerProfileManager::CurrentScreenSize();
        if (QFDrawManager* draw = QFDrawManager::GetInstance())
            draw->SetResolution(uint16_t(size.x), uint16_t(size.y), 16);
        if (QFThreadedInput* input = QFThreadedInput::GetInstance())
            input->SetCursorArea(QFGeoBoundingBox2D(0, 0, size.x, size.y));
    }
}

// Creates the controls in an order that matters: place buttons before the icons that attach to
// them, and icons before the labels that are measured against them. Without a campaign it still
// succeeds, with side 0, no districts, no place buttons and a total of 0.
bool KTMenuMap::Build()
{
    // Everything is placed in page coordinates: the page lies at the origin until Open centres it.
    if (!Create(u"Map", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    KTCampaign* campaign = KTCampaign::GetInstance();
    const int32_t side = campaign ? campaign->GetSide() : 0;

    std::vector<QFControl*> row;
    for (int32_t i = 0; i < kButtons; ++i) {
        m_buttons[i].SetText(manager, GetMenuText(kButtonTexts[i]), kButtonPicture);
        row.push_back(&m_buttons[i]);
    }
    GiveTooltip(m_buttons[Sportsclub], kSportsclubTip);
    m_buttons[Sportsclub].SetVisible(campaign && campaign->AnyValueSet());
    for (KTMenuTextButton& button : m_buttons) AddChild(&button);
    const float height = m_buttons[0].Box().max.y - m_buttons[0].Box().min.y;
    // Puts the first button on the page's bottom edge before the row is laid out; a button 30 high
    // would get its top at 600 - 30 = 570.
    m_buttons[0].MoveTo(QFGeoPoint2D(m_buttons[0].Box().min.x, kPageBox.max.y - height));
    LayoutRowCentred(row, 0);
    for (KTMenuTextButton& button : m_buttons) GetFocusManager().AddItem(&button, 1);

    // Owners: the player's side where it has played a lettered mission, else Map.csv's.
    int32_t owners[kPlaces];
    for (int32_t k = 0; k < kPlaces; ++k) {
        // -1 means no known owner, and DrawDistricts skips such a place.
        owners[k] = -1;
        if (!campaign) continue;
        const auto place = KTMissionLocation(k);
        // A win of the player's side outranks the map entry, so the entry is looked up only for
        // places this side has not won.
        if (campaign->IsPlaceWon(side, place)) {
            owners[k] = side;
            continue;
        }
        const KTMapEntry* entry = campaign->GetProfiles().FindMapEntry(place);
        if (!entry) {
            ReportError(false, "KTMenuMap", __LINE__,
                        "Map.csv has no entry for the place %s: its district is not drawn",
                        KTProfileManager::LocationName(place));
            continue;
        }
        owners[k] = int32_t(side == 1 ? entry->ownerSide1 : entry->ownerSide0);
    }
    DrawDistricts(owners);

    // A place button for the first open mission of each place, in mission-list order.
    std::vector<const KTMissionProfile*> open;
    if (campaign) campaign->CollectSideMissions(open, false);
    for (const KTMissionProfile* mission : open) {
        const auto place = int32_t(mission->location);
        // The range test must come first, as the place is used as an index right after it. A
        // mission id already stored means an earlier mission took the place, so with two open
        // missions in one place the first in the list gets the button.
        if (place < 0 || place >= kPlaces || m_placeMissions[place]) continue;
        KTMenuMarkerButton& button = m_places[place];
        const QFGeoPoint2D at = kDistrictPoints[place];
        button.CreateWithResource(PlaceName(place), QFGeoBoundingBox2D(at.x, at.y, at.x, at.y), 0,
                                  kPlacePictures[place]);
        button.SetBlink(true, kBlinkMs);
        // The button keeps the address of m_clock and follows it as UpdateFrame writes new times.
        button.SetClock(&m_clock);
        std::u16string tip;
        KTLocalizedResources::GetInstance().GetMissionText(tip, 1, mission->id);
        button.SetTooltip(true);
        button.SetTooltipText(tip);
        // The stored id doubles as the sign that the button exists: PlaceButton returns null and
        // OnMessage ignores the place while it is 0.
        m_placeMissions[place] = mission->id;
        AddChild(&button);
        // After the loop this is the button added last, the starting value for the swap in
        // UpdateFrame.
        m_front = &button;
    }
    const auto companionOf = [&](int32_t place) -> KTMenuMarkerButton* { return PlaceButton(place); };
    // The place's owner if that is the player's side, else 3. For side 1, a place owned by 1 gives
    // state 1, and one owned by 0, 2 or nobody gives state 3.
    const auto sideState = [&](int32_t place) { return owners[place] == side ? owners[place] : 3; };

    for (int32_t i = 0; i < kSites; ++i) {
        const Site& site = kSiteIcons[i];
        const bool won = campaign && campaign->IsPlaceWon(side, KTMissionLocation(site.place));
        const QFGeoPoint2D at = site.at;
        // Cutting the five letters of "Place" leaves the digit, so place 3 becomes "Site3".
        m_sites[i].CreateWithResource(u"Site" + PlaceName(site.place).substr(5),
                                      QFGeoBoundingBox2D(at.x, at.y, at.x, at.y), 0,
                                      won ? site.wonPicture + side : site.picture);
        m_sites[i].SetBlink(false, 1000);
        m_sites[i].SetVisible(false);
        GiveTooltip(m_sites[i], site.tooltip);
        // With an open mission the icon is given to the place's button as well as to the page
        // further down; without one it belongs to the page alone.
        if (KTMenuMarkerButton* button = companionOf(site.place)) button->AddChild(&m_sites[i]);
    }
    for (int32_t i = 0; i < kIcons; ++i) {
        const Icon& icon = kMapIcons[i];
        const QFGeoPoint2D at = icon.at;
        m_icons[i].CreateWithResource(u"Icon" + std::u16string(1, char16_t(u'0' + i)),
                                      QFGeoBoundingBox2D(at.x, at.y, at.x, at.y), 0, icon.picture);
        m_icons[i].SetValue(icon.state == kSideState ? sideState(icon.place) : icon.state);
        GiveTooltip(m_icons[i], icon.tooltip);
        if (KTMenuMarkerButton* button = companionOf(icon.place)) button->AddChild(&m_icons[i]);
    }
    QFFont* font = GetFont(kFont);
    for (size_t i = 0; i < std::size(kLabelTable); ++i) {
        const LabelSpec& label = kLabelTable[i];
        KTMenuTextLabel& text = m_labels[i];
        QFControl& under = label.underSite ? static_cast<QFControl&>(m_sites[label.index])
                                           : static_cast<QFControl&>(m_icons[label.index]);
        const int32_t place = label.underSite ? kSiteIcons[label.index].place : kMapIcons[label.index].place;
        text.GetRenderer().SetStyle(font);
        text.CreateWithResource(GetMenuText(label.text[side == 1 ? 1 : 0]), QFGeoBoundingBox2D(0, 0, 0, 0), 0,
                                kLabelPicture);
        // Both boxes must be final here: the icon's gives the position, and the label's size comes
        // from its creation just before.
        PlaceLabelUnder(under, text);
        if (KTMenuMarkerButton* button = companionOf(place)) button->AddChild(&text);
        AddChild(&text);
    }
    for (KTMenuIconButton& icon : m_icons) AddChild(&icon);
    for (KTMenuBlinkPicture& site : m_sites) AddChild(&site);

    const std::u16string total =
        FormatWide(GetMenuText(kTotalText), {campaign ? campaign->GetTotalScore() : 0});
    m_total.CreateWithResource(total, kTotalBox, 0, -1);
    m_total.GetRenderer().SetFont(font);
    AddChild(&m_total);
    return true;
}

// Paints the districts into the manager's background surface rather than as controls. They are
// therefore drawn once per Build, and a changed owner shows only after a rebuild.
void KTMenuMap::DrawDistricts(const int32_t owners[kPlaces])
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    QFResourceManager* resources = QFResourceManager::GetInstance();
    const int32_t background = GetManager()->Background();
    if (!draw || !resources || background < 0) return;
    // The background holds picture 181 centred on the screen: the districts go where it lies.
    const QFGeoPoint2D size = KTPlayerProfileManager::CurrentScreenSize();
    // On a 1024 x 768 screen the offset is (112, 84), so district 1 at (2, 47) is drawn at (114,
    // 131). At 800 x 600 it is zero.
    const QFGeoVector2D offset((size.x - kPageBox.max.x) / 2, (size.y - kPageBox.max.y) / 2);
    bool used[3] = {};
    for (int32_t k = 0; k < kPlaces; ++k) {
        if (owners[k] < 0 || owners[k] > 2) continue;
        const auto picture = uint32_t(kDistrictPictures[owners[k]]);
        int32_t surface = -1;
        // Marked before the surface is fetched, so the picture is released below even if this
        // district's state was not found.
        used[owners[k]] = true;
        if (!resources->GetStateSurfaceUnchecked(picture, uint32_t(k), surface) || surface < 0) continue;
        const QFGeoVector2D extent = draw->GetSurfaceSize(surface);
        const QFGeoPoint2D at = kDistrictPoints[k] + offset;
        const QFGeoBoundingBox2D from(0, 0, extent.x, extent.y);
        const QFGeoBoundingBox2D to(at.x, at.y, at.x + extent.x, at.y + extent.y);
        draw->Blit(surface, &from, background, &to, QFBLIT_COLORKEY);
    }
    // Several districts can share an owner's picture; it is released once, after the last of them
    // was drawn.
    for (int32_t owner = 0; owner < 3; ++owner)
        if (used[owner]) resources->Release(uint32_t(kDistrictPictures[owner]));
}

// For a control from x 100 to 140 with its bottom at 60 and a label of 60 x 12, left is 100 + (40
// - 60) / 2 = 90, and the label goes to (90, 60)-(150, 72). A label wider than its control sticks
// out equally on both sides.
void KTMenuMap::PlaceLabelUnder(QFControl& control, QFControl& label)
{
    const QFGeoBoundingBox2D& c = control.Box();
    const QFGeoBoundingBox2D& l = label.Box();
    const float width = l.max.x - l.min.x, height = l.max.y - l.min.y;
    const float left = c.min.x + ((c.max.x - c.min.x) - width) / 2;
    label.SetBox(QFGeoBoundingBox2D(left, c.max.y, left + width, c.max.y + height));
}

// Finds the control by address and returns once its handler has run; any other message goes on to
// the base page.
void KTMenuMap::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        const void* source = message.source;
        for (int32_t button = 0; button < kButtons; ++button) {
            // The button is converted to its QFControl base first, because a base object need not
            // start at the same address as the object it is part of.
            if (source != static_cast<const QFControl*>(&m_buttons[button])) continue;
            switch (button) {
                case Title:
                    return OnTitle();
                case Load:
                    return HandleListResult(m_pages.RunList(GetManager()->GetUIRoot(), kListLoad));
                case Save:
                    return OnSave();
                case Options:
                    return OnOptions();
                default:
                    return OnSportsclub();
            }
        }
        for (int32_t place = 0; place < kPlaces; ++place)
            if (m_placeMissions[place] && source == static_cast<const QFControl*>(&m_places[place]))
                return OnPlace(place);
    }
    KTMenuKeyboardPage::OnMessage(message);
}

void KTMenuMap::OnTitle()
{
    // The picture is taken before the question covers the map.
    std::unique_ptr<QFPicture> picture = GrabThumbnail();
    if (!KTMessageBox::Run(GetManager(), GetMenuText(kLeaveQuestion), kQuestionPicture)) {
        GetManager()->Redraw();
        return;
    }
    KTGameDataServices& data = KTGameDataServices::Get();
    data.SelectMission(0);
    // The outcome is not checked: if the file cannot be written, the player has been told by a
    // notice, and the map closes to the title all the same.
    if (KTSaveGame* slot = data.GetOrCreateSlot(GetMenuText(kContinueDescription), KTSaveGame::kContinue))
        SerializeState(slot, false, picture.get());
    m_result = BackToTitle;
    Close();
}

// The picture is taken before the list opens, or the thumbnail would show the list. Leaving the
// list without choosing a slot saves nothing and just redraws the map.
void KTMenuMap::OnSave()
{
    std::unique_ptr<QFPicture> picture = GrabThumbnail();
    const KTMenuPair chosen = m_pages.RunList(GetManager()->GetUIRoot(), kListSave);
    if (chosen.code == KTMenuList::SaveSlot && chosen.data)
        SerializeState(static_cast<KTSaveGame*>(chosen.data), false, picture.get());
    GetManager()->Redraw();
}

void KTMenuMap::OnOptions()
{
    // The options page may change the size itself, so the old one has to be noted before it runs.
    const QFGeoPoint2D before = KTPlayerProfileManager::CurrentScreenSize();
    if (m_pages.RunOptions(GetManager()->GetUIRoot()) &&
        KTPlayerProfileManager::CurrentScreenSize() != before) {
        m_rebuild = true;
        Close();
    }
    GetManager()->Redraw();
}

void KTMenuMap::OnSportsclub() { HandleListResult(m_pages.RunSportsclub(GetManager()->GetUIRoot())); }

// The place must have an open mission, which OnMessage checks before calling. The mission is
// selected before the preparation page opens. A confirmed start closes the map with m_result still
// Play, which tells Run's caller to start it.
void KTMenuMap::OnPlace(int32_t place)
{
    KTGameDataServices::Get().SelectMission(m_placeMissions[place]);
    if (m_pages.RunMissionPrep(GetManager()->GetUIRoot())) {
        Close();
        return;
    }
    GetManager()->Redraw();
}

void KTMenuMap::OnSpeakeasy(int32_t place)
{
    if (std::find(std::begin(kSpeakeasyPlaces), std::end(kSpeakeasyPlaces), place) ==
        std::end(kSpeakeasyPlaces))
        return;
    HandleListResult(m_pages.RunSpeakeasy(GetManager()->GetUIRoot(), place));
}

void KTMenuMap::HandleListResult(const KTMenuPair& result)
{
    auto* slot = static_cast<KTSaveGame*>(result.data);
    if (result.code != KTMenuList::LoadSlot || !slot) {
        GetManager()->Redraw();
        return;
    }
    if (slot->GetMissionId() != 0) {
        // Copied to the page so that Run can hand the pair to its caller; m_result stays Play.
        m_pending = result;
        KTGameDataServices::Get().SelectMission(slot->GetMissionId());
        Close();
        return;
    }
    // A map save; a load that fails leaves the campaign as it was, built again all the same.
    SerializeState(slot, true, nullptr);
    m_rebuild = true;
    Close();
}

// Needs a campaign, which CheckCampaignEnd has made sure of. The reset comes first so that the
// list of open missions is the new side's, and the video plays last, with the new campaign already
// in place.
void KTMenuMap::SwitchSide(int32_t side, const char* video)
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    campaign->Reset(side, false);
    std::vector<const KTMissionProfile*> open;
    campaign->CollectSideMissions(open, false);
    if (!open.empty()) campaign->SelectMission(open.front()->id);
    campaign->StartNewCampaign();
    PlayVideo(VideoPath(video), nullptr);
}

// Judges by the current mission's side. Without a current mission, or with that side unfinished,
// the map is shown. With side 0 complete and side 1 not, the campaign switches to side 1 and the
// map is shown for it. Only when both sides are complete does it return false.
bool KTMenuMap::CheckCampaignEnd()
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    KTMission* current = campaign ? campaign->GetCurrentMission() : nullptr;
    if (!current) return true;
    const int32_t side = SideOfMission(current->GetId());
    const int32_t other = 1 - side;
    if (!campaign->IsSideCompleted(side)) return true;
    if (!campaign->IsSideCompleted(other)) {
        SwitchSide(other, side == 0 ? kFirstShortVideo : kSecondShortVideo);
        return true;
    }
    // Both sides are done. A campaign that ended on side 0 goes on in the level scripts' save
    // of that name; without one (or when it ended on side 1) the outro ends it.
    KTGameDataServices& data = KTGameDataServices::Get();
    if (side == 0) {
        if (KTSaveGame* ending = data.FindSlot(kEndingSlot)) {
            // Builds the same pair as choosing a mission savegame from the list, so the caller
            // needs no special case for the ending.
            m_pending.code = KTMenuList::LoadSlot;
            m_pending.data = ending;
            data.SelectMission(data.GetMissionId(ending));
            return false;
        }
    }
    PlayVideo(VideoPath(kOutroVideo), nullptr);
    m_result = BackToTitle;
    return false;
}

void KTMenuMap::UpdateFrame()
{
    m_clock = platform::GetClock().TickCount();

    // The first place button under the pointer is drawn in front of the others.
    for (int32_t place = 0; place < kPlaces; ++place) {
        KTMenuMarkerButton* button = PlaceButton(place);
        if (!button || !button->IsPressed()) continue;
        if (button != m_front) {
            // Both positions are looked up before anything is replaced, since after the first
            // replacement the old front button stands in both. With the pressed button at 8 and
            // the front one at 12, they trade places and the pressed one ends at 12.
            const int32_t at = FindChild(button), front = m_front ? FindChild(m_front) : -1;
            if (at >= 0 && front >= 0) {
                ReplaceChild(at, m_front);
                ReplaceChild(front, button);
            }
            m_front = button;
        }
        break;
    }

    if (m_promptPending) {
        // Cleared before the box runs, so the question comes once even if UpdateFrame is entered
        // again while the box is open.
        m_promptPending = false;
        m_promptOpen = true;
        const bool yes = KTMessageBox::Run(GetManager(), GetMenuText(kSportsclubPrompt), kQuestionPicture);
        GetManager()->Redraw();
        if (yes) OnSportsclub();
        m_promptOpen = false;
    }
    KTMenuKeyboardPage::UpdateFrame();
    if (m_noticePending) {
        m_noticePending = false;
        ShowFinalNotice();
    }
    // m_promptOpen can be true here only in a nested call made while the prompt, or the sportsclub
    // opened from it, is still running. Announcements then wait until that has ended.
    if (m_promptOpen) return;
    Announce();
}

void KTMenuMap::ShowFinalNotice()
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    const int32_t side = campaign && campaign->GetSide() == 1 ? 1 : 0;
    {
        KTMessageBox box(GetManager(), GetMenuText(kFinalNotice[side]), kNoticePicture);
        box.SetTextAlignment(KTMessageBox::Left);
        // The layout follows the alignment it depends on, and hiding button 2 leaves "OK" as the
        // one answer. The inner block destroys the box before the map is redrawn.
        box.Layout();
        box.SetButtonText(1, u"OK");
        box.ShowButton(2, false);
        box.Open(1, 1);
        box.RestoreBackground();
    }
    GetManager()->Redraw();
}

// Called from UpdateFrame, so it relies on AcknowledgePlaceWon answering true once for a win;
// otherwise the announcement would come back on the next frame. A place with two kinds, such as 7
// with 2 and 4, shows them one after the other with a redraw after each.
void KTMenuMap::Announce()
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    if (!campaign) return;
    const int32_t side = campaign->GetSide();
    for (int32_t place = 0; place < kPlaces; ++place) {
        if (!campaign->AcknowledgePlaceWon(side, KTMissionLocation(place))) continue;
        for (const int32_t kind : kAnnouncements[place]) {
            if (kind < 0) break;
            m_pages.RunAnnouncement(GetManager(), kind);
            GetManager()->Redraw();
        }
    }
}

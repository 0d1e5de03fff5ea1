/*
 * Builds and runs the three-tab page shown before a mission, keeping the slots, the stock and the
 * characters' inventories in step. Build fills the page, then OnMessage and UpdateFrame drive it:
 * tab buttons end in SwitchTab, stock items in GiveFromStock, dropped objects in ReturnObject.
 * Objects handed out are owned by m_given while characters hold only their ids, so an id has to
 * leave its character before the object is destroyed. Run reads the answer from the latched Start
 * button, which ConfirmStart leaves on only when the group has been written.
 */
#include "game/menus/KTMenuMissionPrep.h"

#include <algorithm>
#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFUIMessage.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTCurrentWorldQueries.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/data/KTWorldQueries.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMessageBox.h"
#include "game/sound/KTSound.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuUserInterface.h"
#include "game/ui/KTWidgetInventory.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/ui/KTWidgetUpgradePanel.h"

namespace {

constexpr const char* kSource = "KTmenumissionprep";

// While the group is written the carried objects are the page's, in no world: the campaign
// resolves them here.
class MenuObjectQueries : public KTWorldQueries {
public:
    // Ids that belong to no menu object give null, so callers get no profile rather than one from
    // a world.
    const KTObjectProfile* GetObjectProfile(int32_t elementId) override
    {
        const KTElementObject* object = KTMenuObjects::Find(KTDragValue::FromElement(elementId));
        return object ? object->profile : nullptr;
    }
    int32_t CountHarmedCivilians() override { return 0; }
};

// Any side other than 0 or 1 offers nothing. The callers pass -1 when there is no campaign, which
// leaves the equipment tab without stock.
bool AvailableOnSide(const KTObjectProfile& profile, int32_t side)
{
    if (side == 1) return profile.policeSide != 0;
    if (side == 0) return profile.mafiaSide != 0;
    return false;
}

}  // namespace

// The menu controls' own flag only changes their look: the page hides a control from drawing
// and the pointer along with it.
void KTMenuMissionPrep::Show(QFControl& control, bool shown)
{
    control.SetVisible(shown);
    Sync(control);
}

// Takes the visible flag as it stands, for callers such as GiveFromStock that have just changed an
// item's count rather than asked for it to be shown or hidden.
void KTMenuMissionPrep::Sync(QFControl& control)
{
    if (control.IsVisible())
        ShowChild(&control);
    else
        HideChild(&control);
}

bool KTMenuMissionPrep::Run(QFUserInterface* owner)
{
    // The root is declared outside the manager's scope and the manager outside the page's, so they
    // are destroyed in reverse: page, manager, root. Each uses the one before it and must not
    // outlive it.
    KTMenuUserInterface root(KTMenuUserInterface::MenuLayoutFile, KTUserInterface::BindingFile);
    bool start = false;
    {
        KTMenuManager manager(0, SideBackground(), 0, owner, &root);
        {
            KTMenuMissionPrep page(&manager);
            if (page.Build()) page.Open(1, 1);
            // Read while the page still exists, since the button dies with it. After a refused
            // start question ConfirmStart has released the button, so leaving by Back later
            // answers false.
            start = page.ButtonAt(Start).IsOn();
            page.RestoreBackground();
        }
    }
    return start;
}

std::string KTMenuMissionPrep::VoicePath(uint32_t missionId)
{
    std::string path = kVoiceFolder;
    // The id is read as packed characters. For 0x3231 the lowest byte 0x31 gives "1" and the next,
    // 0x32, gives "2", so the file is "12_briefing.wav" in the voice folder. A zero byte ends the
    // name even if higher bytes are set, and an id of 0 adds no characters.
    for (uint32_t rest = missionId; rest != 0 && (rest & 0xFF) != 0; rest >>= 8) path += char(rest & 0xFF);
    return path + kVoiceEnding;
}

KTMenuMissionPrep::KTMenuMissionPrep(KTMenuManager* manager)
    : KTMenuCharacterCards(manager, kCardArea, kCardsTeam, false)
{
}

KTMenuMissionPrep::~KTMenuMissionPrep()
{
    // Ids come off the characters before m_given is cleared, because the characters outlive this
    // loop and would otherwise keep ids of destroyed objects. Removing index 0 until the count is
    // zero avoids skipping entries as the list shrinks.
    for (KTWidgetPortrait* slot : PlacedSlots()) {
        KTWidgetUpgradePanel* card = slot->IsBound() ? CardOfCharacter(slot->BoundActor()) : nullptr;
        KTElementActorPC* character = card ? card->Owner() : nullptr;
        while (character && character->GetInventoryCount() != 0)
            character->RemoveInventoryObject(character->GetInventoryObject(0), false);
        if (KTWidgetInventory* strip = slot->Inventory()) strip->Refresh();
    }
    m_given.clear();
    // The controls are members of this class and are destroyed before the base destructor runs, so
    // the base must let go of them here.
    RemoveChild(nullptr);
    // When BuildCards failed, Build returned before asking for the mission's resources or lowering
    // the music, so there is nothing to undo.
    if (!m_built) return;
    KTLocalizedResources::GetInstance().ReleaseMissionResource(MissionId());
    if (KTSound* sound = KTSound::GetInstance()) {
        sound->SetMusicVolume(1.0f);
        sound->StopDialogue();
    }
}

// Answers 0 when there is no campaign or no current mission. The callers pass that 0 on to the
// resource lookups and to VoicePath without a check.
uint32_t KTMenuMissionPrep::MissionId()
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    KTMission* mission = campaign ? campaign->GetCurrentMission() : nullptr;
    return mission ? mission->GetId() : 0;
}

bool KTMenuMissionPrep::Build()
{
    if (!BuildCards(u"MissionPrep", kPageBox, 0, kSlotsClosed, 0)) return false;
    // Set as soon as the card page exists, before the mission resources and the sound are touched,
    // so that the destructor undoes them.
    m_built = true;
    KTCampaign* campaign = KTCampaign::GetInstance();
    KTMenuManager* manager = GetManager();
    KTFocusManager& focus = GetFocusManager();
    std::vector<QFControl*> row;
    for (int32_t i = 0; i < kButtons; ++i) {
        KTMenuFocusButtonEx& button = m_buttons[size_t(i)];
        button.SetTextAndPicture(manager, GetMenuText(kButtonTexts[i]), QFGeoPoint2D(0, 0), kButtonPicture);
        // The links form a ring: button 0 links to 1 and so on, and button 4 links back to 0
        // through (4 + 1) % 5.
        button.SetLink(&m_buttons[size_t((i + 1) % kButtons)]);
        AddChild(&button);
        row.push_back(&button);
        focus.AddItem(&button, 1);
    }
    // A mission without prerequisites, or no campaign at all, can start at once, so Start is shown
    // and the team and equipment tabs are not. Otherwise Start stays hidden until UpdateFrame
    // finds a chosen character carrying something.
    const bool open = !campaign || campaign->HasNoPrerequisites();
    Show(m_buttons[Start], open);
    Show(m_buttons[Team], !open);
    Show(m_buttons[Equipment], !open);
    // Back is set so that its lower edge meets the page's: with a height of 40 its top goes to 600
    // - 40 = 560. The row is centred afterwards.
    const float height = m_buttons[Back].Box().max.y - m_buttons[Back].Box().min.y;
    m_buttons[Back].MoveTo(QFGeoPoint2D(0, kPageBox.max.y - height));
    LayoutRowCentred(row, 0);

    QFFont* font = GetFont(kFont);
    m_title.CreateWithResource(u"", kTitleBox, 0, -1);
    m_title.GetRenderer().SetFont(font);
    AddChild(&m_title);
    m_standing.CreateWithResource(
        FormatWide(GetMenuText(kStandingText), {campaign ? campaign->GetReputation() : 0}), kStandingBox, 0,
        -1);
    m_standing.GetRenderer().SetFont(font);
    AddChild(&m_standing);
    const uint32_t mission = MissionId();
    m_picture.CreateWithResource(u"", QFGeoBoundingBox2D(kPictureAt, kPictureAt), 0,
                                 KTLocalizedResources::GetInstance().GetMissionResourceHandle(mission));
    AddChild(&m_picture);

    if (campaign) {
        // All roster members need their cards before the last group is put back, because FindCard
        // looks the members up among the cards.
        for (KTStateHuman* member : campaign->GetRoster()) AddCard(member, -1, false);
        const std::vector<KTStateHuman*> last = campaign->GetGroup();
        // Puts the previous choice back into the slots in its old order. Entry 0 is not placed, so
        // a group of three fills at most two slots; members with no life points left, or without a
        // card, are passed over.
        for (size_t i = 1; i < last.size(); ++i) {
            KTWidgetUpgradePanel* card =
                last[i] && last[i]->GetLifePoints() != 0 ? FindCard(last[i]) : nullptr;
            if (card && card->Owner()) MoveCard(card, nullptr, card->Owner());
        }
        if (!PlacedSlots().empty()) FocusSlot(PlacedSlots().front());
        // The choice now lives in the slots alone. ConfirmStart adds the chosen characters one by
        // one and relies on the group being empty when it does.
        campaign->ClearGroup();
    }

    const int32_t side = campaign ? campaign->GetSide() : -1;
    const int32_t weaponries = campaign ? campaign->CountWonPlaces(side, KTMapResource::Weaponry) : 0;
    for (int32_t i = 0; i < kStockItems; ++i) {
        KTWidgetStockItem& item = m_stock[size_t(i)];
        const KTObjectProfile* profile =
            campaign ? campaign->GetProfiles().FindObjectProfile(TagFromString(kItemCodes[i])) : nullptr;
        const int32_t size = profile ? profile->frameSize : 0;
        // Sizes up to 1 take picture 248, size 2 takes 249 and anything larger 250. A missing
        // profile counts as size 0.
        const int32_t picture = kSlotPictures[size <= 1 ? 0 : size == 2 ? 1 : 2];
        // The profile's icon cell sets the place on the page: column 2, row 1 gives x = 2 * 85 +
        // 282 = 452 and y = 1 * 94 + 1 = 95.
        const QFGeoPoint2D at(float(profile ? profile->iconColumn : 0) * kStockColumn + kStockLeft,
                              float(profile ? profile->iconRow : 0) * kStockRow + kStockTop);
        item.Create(u"", QFGeoBoundingBox2D(at, at), 0, picture, profile, nullptr,
                    profile ? KTWidgetInventory::GetItemSurface(*profile) : KTWidgetStockItem::NoDragPicture);
        item.GetRenderer().SetItem(this, i);
        if (!profile) {
            // Nothing to hand out: the item stays hidden and locked.
            ReportError(false, kSource, __LINE__,
                        "The stock's object \"%s\" has no object profile: it is not offered", kItemCodes[i]);
            item.GetRenderer().Count() = 0;
            item.SetTooltipText(GetMenuText(kLockedTip));
        } else if (weaponries < profile->weaponriesNeeded) {
            // Locked by setting the count to zero, which is what ShowTab and GiveFromStock test.
            // With two weaponries needed and one won the item is locked; with two won it takes its
            // stock count.
            item.GetRenderer().Count() = 0;
            item.SetTooltipText(GetMenuText(kLockedTip));
        } else {
            // Clamped before the conversion to unsigned: a stock count of -1 would otherwise turn
            // into 4294967295 items.
            item.GetRenderer().Count() = uint32_t(std::max(profile->StockCount(), 0));
            if (item.Count() == 0) item.SetTooltipText(GetMenuText(KTWidgetStockItem::kOutOfStockTip));
        }
        AddChild(&item);
        // Hidden at first whatever the count; only ShowTab for the equipment tab brings the items
        // up.
        Show(item, false);
    }

    // No button message arrives for this first tab, so latching the button, showing the contents
    // and setting m_tab are done by hand. The three must agree, since SwitchTab acts on the
    // difference between the latched button and m_tab.
    m_buttons[Briefing].SetFocused(true);
    ShowTab(Briefing, true);
    m_tab = Briefing;
    PlayVoice();
    return true;
}

// The music is lowered for the whole life of the page, not just while the voice is heard: changing
// tabs touches neither, and the destructor restores the volume and stops the voice.
void KTMenuMissionPrep::PlayVoice()
{
    KTSound* sound = KTSound::GetInstance();
    if (sound) sound->SetMusicVolume(kMusicUnderVoice);
    KTPlayMissionVoice(VoicePath(MissionId()), kSource, "briefing");
}

int32_t KTMenuMissionPrep::LatchedButton() const
{
    for (int32_t i = 0; i < kButtons; ++i)
        if (m_buttons[size_t(i)].IsOn()) return i;
    return NoTab;
}

// Hiding touches only the tab's own controls, while the caption and slot mode are set on showing
// and stay until the next tab replaces them. Values that are not tabs, such as NoTab, only switch
// card moves off.
void KTMenuMissionPrep::ShowTab(int32_t tab, bool shown)
{
    // Characters move only on the team tab.
    EnableCardMoves(tab == Team);
    if (tab == Briefing) {
        if (shown) {
            std::u16string text;
            KTLocalizedResources::GetInstance().GetMissionText(text, kBriefingText, MissionId());
            m_title.SetText(text);
            // Applied only when shown, so hiding this tab cannot overwrite the mode that the next
            // tab sets.
            SetSlotMode(kSlotsClosed);
        }
        Show(m_picture, shown);
    } else if (tab == Team) {
        if (shown) {
            m_title.SetText(GetMenuText(kTeamCaption));
            SetSlotMode(kSlotsOpen);
        }
        ShowCards(shown, true);
    } else if (tab == Equipment) {
        const KTCampaign* campaign = KTCampaign::GetInstance();
        const int32_t side = campaign ? campaign->GetSide() : -1;
        if (shown) {
            m_title.SetText(GetMenuText(kEquipmentCaption));
            SetSlotMode(kSlotsClosed);
        }
        for (KTWidgetStockItem& item : m_stock) {
            const KTElementObject* kind = item.Template();
            // An item with nothing to hand out (locked or out of stock) stays hidden.
            const bool offered =
                kind && kind->profile && AvailableOnSide(*kind->profile, side) && item.Count() != 0;
            Show(item, shown && offered);
        }
    }
}

void KTMenuMissionPrep::SwitchTab()
{
    const int32_t latched = LatchedButton();
    if (latched != m_tab) {
        // The old tab is hidden before the new one is shown. ShowTab enables card moves for Team
        // even when hiding it, so the later call for the new tab is what switches them off again.
        ShowTab(m_tab, false);
        m_tab = latched;
        ShowTab(m_tab, true);
    }
    UpdateFocusLayout();
    if (GetManager()) GetManager()->Redraw();
}

// The windows hidden here come back before the answer is returned, whichever button was pressed.
// Button 1 carries the yes text, so only a result of 1 counts as consent.
bool KTMenuMissionPrep::AskToStart()
{
    QFUserInterface* root = GetManager() ? GetManager()->GetUIRoot() : nullptr;
    if (root) root->SetWidgetsVisible(nullptr, false);
    KTMessageBox box(GetManager(), GetMenuText(kStartQuestion), KTMessageBox::kPicture);
    box.SetButtonText(1, GetMenuText(KTMessageBox::kYesText));
    box.SetButtonText(2, GetMenuText(KTMessageBox::kNoText));
    if (box.Layout()) box.Open(1, 1);
    box.RestoreBackground();
    if (root) root->SetWidgetsVisible(nullptr, true);
    return box.GetResult() == 1;
}

void KTMenuMissionPrep::ConfirmStart()
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    if (AskToStart() && campaign) {
        MenuObjectQueries objects;
        KTWorldQueries* installed = KTInstalledWorldQueries();
        // The local object is installed only while the group is written and the previous queries
        // are put back before it goes out of scope. Leaving this block early without that would
        // leave a dangling pointer installed.
        KTWorldQueries::Set(&objects);
        for (KTWidgetPortrait* slot : PlacedSlots()) {
            KTWidgetUpgradePanel* card = slot->IsBound() ? CardOfCharacter(slot->BoundActor()) : nullptr;
            KTElementActorPC* character = card ? card->Owner() : nullptr;
            if (KTStateHuman* record = character ? character->CharacterRecord() : nullptr)
                campaign->AddToGroup(record);
        }
        KTWorldQueries::Set(installed);
        campaign->RandomValue();
        Close();
    } else {
        // After a refusal the current tab's button is latched again and Start released, so
        // LatchedButton matches m_tab and Run does not read a confirmed start. The range check
        // keeps NoTab, which is 5, from indexing past the five buttons.
        if (m_tab >= 0 && m_tab < kButtons) m_buttons[size_t(m_tab)].SetFocused(true);
        m_buttons[Start].SetFocused(false);
    }
    if (GetManager()) GetManager()->Redraw();
}

// Searches placed slots only. A character who has left the slots is not found even if still
// carrying the object, which is why Drop empties the inventory before the base moves the
// character.
KTElementActorPC* KTMenuMissionPrep::CarrierOf(int32_t objectId)
{
    for (KTWidgetPortrait* slot : PlacedSlots()) {
        KTWidgetUpgradePanel* card = slot->IsBound() ? CardOfCharacter(slot->BoundActor()) : nullptr;
        KTElementActorPC* character = card ? card->Owner() : nullptr;
        if (character && character->HasInventoryObject(objectId)) return character;
    }
    return nullptr;
}

bool KTMenuMissionPrep::AnyoneCarries()
{
    for (KTWidgetPortrait* slot : PlacedSlots()) {
        KTWidgetUpgradePanel* card = slot->IsBound() ? CardOfCharacter(slot->BoundActor()) : nullptr;
        if (card && card->Owner() && card->Owner()->GetInventoryCount() != 0) return true;
    }
    return false;
}

// Matches by profile address, so the object must share the very profile its stock item was created
// with. A null profile matches nothing.
KTWidgetStockItem* KTMenuMissionPrep::StockItemOf(const KTObjectProfile* profile)
{
    for (KTWidgetStockItem& item : m_stock)
        if (profile && item.Template() && item.Template()->profile == profile) return &item;
    return nullptr;
}

// Gives one object to the first highlighted character in the slots. If that character's strip
// answers no for the item's template, the search ends there without trying another and the stock
// is unchanged.
void KTMenuMissionPrep::GiveFromStock(KTWidgetStockItem& item)
{
    if (item.Count() == 0 || !item.Template()) return;
    for (KTWidgetPortrait* slot : PlacedSlots()) {
        KTWidgetUpgradePanel* card = slot->IsBound() ? CardOfCharacter(slot->BoundActor()) : nullptr;
        KTElementActorPC* character = card ? card->Owner() : nullptr;
        if (!character || !character->IsHighlighted()) continue;
        KTWidgetInventory* strip = slot->Inventory();
        if (!strip || !strip->HasItemFor(item.Template()->Id())) return;
        item.AddCount(-1);
        Sync(item);
        KTMenuObject object = item.CreateObject();
        if (!object) return;
        // The character receives only the id; moving the object into m_given keeps it alive while
        // it is carried. OnMessage recognises a successful gift by the growth of that list.
        character->AddInventoryObject(object->Id(), false);
        m_given.push_back(std::move(object));
        strip->Refresh();
        Invalidate();
        return;
    }
}

// Works only for objects in m_given and leaves everything as it was for others, including objects
// still held by their stock item. Drop compares the list's size before and after to tell the two
// cases apart.
void KTMenuMissionPrep::ReturnObject(int32_t objectId)
{
    const auto given = std::find_if(m_given.begin(), m_given.end(),
                                    [objectId](const KTMenuObject& o) { return o->Id() == objectId; });
    if (given == m_given.end()) return;
    if (KTWidgetStockItem* item = StockItemOf((*given)->profile)) {
        // An item coming back from zero may still have a tip telling why it could not be handed
        // out, which no longer applies.
        if (item->Count() == 0) item->SetTooltipText(std::u16string());
        item->AddCount(1);
        // Off the equipment tab the stock stays out of sight.
        if (m_tab != Equipment) item->SetVisible(false);
        Sync(*item);
    }
    if (KTElementActorPC* carrier = CarrierOf(objectId)) {
        carrier->RemoveInventoryObject(objectId, false);
        for (KTWidgetPortrait* slot : PlacedSlots())
            if (slot->BoundActor() == carrier->ElementId() && slot->Inventory()) slot->Inventory()->Refresh();
    }
    // Last, because this destroys the object: its profile was needed to find the stock item, and
    // the carrier must have dropped the id first.
    m_given.erase(given);
    Invalidate();
}

// Runs at the start of each frame but waits until no drag is in progress. An object dropped on a
// strip is still held by its stock item; the ids in each chosen character's record are offered to
// that item, and those it gives up move to m_given. Until then ReturnObject cannot find them.
void KTMenuMissionPrep::ClaimDraggedObjects()
{
    if (KTDragDropManager::GetInstance()->IsDragging()) return;
    for (KTWidgetStockItem& item : m_stock) {
        if (item.DraggedCount() == 0) continue;
        for (KTWidgetPortrait* slot : PlacedSlots()) {
            KTWidgetUpgradePanel* card = slot->IsBound() ? CardOfCharacter(slot->BoundActor()) : nullptr;
            KTElementActorPC* character = card ? card->Owner() : nullptr;
            const KTStateHuman* record = character ? character->CharacterRecord() : nullptr;
            if (!record) continue;
            for (int32_t id : record->GetItems())
                if (KTMenuObject taken = item.TakeDragged(KTDragValue::FromElement(id)))
                    m_given.push_back(std::move(taken));
        }
    }
}

void KTMenuMissionPrep::OnMessage(const QFUIMessage& message)
{
    for (KTWidgetStockItem& item : m_stock) {
        if (message.source != static_cast<QFControl*>(&item)) continue;
        if (message.code == QFUIMessageCode::PointerOver) {
            const KTObjectProfile* profile = item.Template() ? item.Template()->profile : nullptr;
            // Pointing at a stock item updates the skill gauge of each chosen character for that
            // item's profile, or for null when the item has no template.
            for (KTWidgetPortrait* slot : PlacedSlots()) slot->UpdateSkillGauge(profile);
            return;
        }
        if (message.code == QFUIMessageCode::Activated) {
            // A gift ends the handling here. If the list has not grown, the activation goes on to
            // the base class like any other message.
            const size_t before = m_given.size();
            GiveFromStock(item);
            if (m_given.size() != before) return;
        }
        break;
    }
    if (message.code == QFUIMessageCode::Activated) {
        for (int32_t i = 0; i < kButtons; ++i) {
            if (message.source != static_cast<QFControl*>(&m_buttons[size_t(i)])) continue;
            if (i == Back)
                Close();
            else if (i == Start)
                ConfirmStart();
            else
                SwitchTab();
            return;
        }
    }
    KTMenuCharacterCards::OnMessage(message);
}

void KTMenuMissionPrep::UpdateFrame()
{
    ClaimDraggedObjects();
    KTCampaign* campaign = KTCampaign::GetInstance();
    if (campaign && !campaign->HasNoPrerequisites()) {
        const bool carries = AnyoneCarries();
        // Start is switched and the page redrawn only when the answer changes, not on each frame.
        if (m_buttons[Start].IsVisible() != carries) {
            Show(m_buttons[Start], carries);
            Invalidate();
        }
    }
    KTMenuCharacterCards::UpdateFrame();
}

bool KTMenuMissionPrep::AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                                   const QFGeoVector2D& grabOffset, uint16_t& cursor)
{
    // With the equipment tab latched an object is accepted over the drop area alone, and the base
    // class is not asked even when the position lies outside it.
    if (object != 0 && m_buttons[Equipment].IsOn()) return kDropArea.ContainsHalfOpen(position);
    return KTMenuCharacterCards::AcceptDrop(position, object, payload, grabOffset, cursor);
}

void KTMenuMissionPrep::Drop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                             const QFGeoVector2D& grabOffset)
{
    if (object != 0 && m_buttons[Equipment].IsOn()) {
        ReturnObject(KTDragValue::ToElement(object));
        Invalidate();
        return;
    }
    KTWidgetUpgradePanel* card = CardOfCharacter(KTDragValue::ToElement(payload));
    if (KTElementActorPC* character = card ? card->Owner() : nullptr) {
        // Each pass must remove one object or the loop would not end. ReturnObject does so for the
        // page's own objects; for others m_given keeps its size and the id is taken off directly.
        while (character->GetInventoryCount() != 0) {
            const int32_t id = character->GetInventoryObject(0);
            const size_t before = m_given.size();
            ReturnObject(id);
            // An object the page did not make still comes off.
            if (m_given.size() == before) character->RemoveInventoryObject(id, false);
        }
    }
    KTMenuCharacterCards::Drop(position, object, payload, grabOffset);
}

/*
 * Runs the page that offers a map place's characters as cards and moves the chosen ones into the
 * campaign's roster at once. Build turns CollectCandidates' list into records, and one index
 * stands for the same character in m_candidates and m_records. Hire and Dismiss pass a record's
 * ownership between m_candidates and the roster, while m_records keeps its address so that it can
 * be recognised in either place. After a move FillSlots rebuilds the team slots from the roster's
 * end. FillSlots and Undo both tell hires from old members by position: the first
 * m_oldMembers.size() roster entries are the old ones.
 */
#include "game/menus/KTMenuSpeakeasy.h"

#include <algorithm>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFPicture.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTPlayerProfile.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/menus/KTMenuCardPageCalls.h"
#include "game/menus/KTMenuList.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuUserInterface.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/ui/KTWidgetUpgradePanel.h"

namespace {

constexpr const char* kSource = "KTmenuspeakeasy";

// The side's own faction: gangsters on side 0, federal agents on side 1, anyone elsewhere.
bool OfSide(int32_t side, const KTSoldierProfile& profile)
{
    if (side == 0) return profile.characterType == KTCharacterType::Gangster;
    if (side == 1) return profile.characterType == KTCharacterType::Fed;
    return true;
}

}  // namespace

KTMenuPair KTMenuSpeakeasy::Run(QFUserInterface* owner, int32_t place)
{
    KTMenuUserInterface root(KTMenuUserInterface::MenuLayoutFile, KTUserInterface::BindingFile);
    // Only a load goes back to the map: a save answer was acted on here.
    const KTMenuPair answer = ktcardpages::RunPage<KTMenuSpeakeasy>(owner, root, place);
    return answer.code == KTMenuList::LoadSlot ? answer : KTMenuPair{};
}

KTMenuSpeakeasy::KTMenuSpeakeasy(KTMenuManager* manager)
    : KTMenuCharacterCards(manager, kCardArea, kCardsTeam, true)
{
}

KTMenuSpeakeasy::~KTMenuSpeakeasy()
{
    // Every slot emptied first: none keeps naming a character that goes below.
    for (KTWidgetPortrait* slot : TeamSlots()) UnbindSlot(slot);
    ShowMoreMark(false);
    // These controls are members, destroyed before the base class is, so they leave its child list
    // here; otherwise the base would be left pointing at dead controls.
    for (KTMenuTextButton& button : m_buttons) RemoveChild(&button);
    RemoveChild(&m_caption);
    RemoveChild(&m_standing);
    m_oldMembers.clear();
    // The candidates still held (never hired, or dismissed again) go with m_candidates.
}

// One walk serves two questions. With a list it goes through the whole map entry and also returns
// whether any candidate is within reach; with null it stops at the first one that is. False can
// mean a bad place, no campaign, no entry, no candidates or only locked ones, so the list, not the
// result, tells whether there are cards to show.
bool KTMenuSpeakeasy::CollectCandidates(int32_t place, std::vector<Candidate>* list)
{
    if (list) list->clear();
    const KTCampaign* campaign = KTCampaign::GetInstance();
    // The range is checked on the plain number, before the cast, so that only real places are
    // looked up.
    if (!campaign || place < 0 || place >= int32_t(KTMissionLocation::End)) return false;
    const KTMissionLocation location = KTMissionLocation(place);
    const KTMapEntry* entry = campaign->GetProfiles().FindMapEntry(location);
    if (!entry) return false;
    const int32_t side = campaign->GetSide();
    bool affordable = false;
    for (uint32_t id : entry->characters) {
        if (campaign->IsInRoster(id)) continue;
        const KTSoldierProfile* profile = campaign->GetProfiles().FindSoldierProfile(id);
        if (!profile) {
            ReportError(false, kSource, __LINE__,
                        "Map.csv: the place %s offers the soldier \"%s\", which has no profile: left out",
                        KTProfileManager::LocationName(location), TagToString(id).c_str());
            continue;
        }
        if (!OfSide(side, *profile)) continue;
        // Meeting the minimum exactly is enough: a standing of 30 reaches a requirement of 30,
        // while 29 does not and the character is listed as locked.
        const bool reached = campaign->GetReputation() >= profile->minimumReputation;
        if (list)
            list->emplace_back(profile, reached);
        else if (reached)
            return true;
        affordable = affordable || reached;
    }
    return affordable;
}

// FillSlots has to come last: it finds this visit's hires through the cards and tells them from
// earlier members by the size of m_oldMembers. Meant for one call on a fresh page, as
// m_candidates, m_records and m_oldMembers are appended to without being cleared.
bool KTMenuSpeakeasy::Build(int32_t place)
{
    if (!BuildCards(u"Speakeasy", kPageBox, 0, kSlotsForNewcomers, 0)) return false;
    KTCampaign* campaign = KTCampaign::GetInstance();
    const int32_t standing = campaign ? campaign->GetReputation() : 0;
    KTMenuManager* manager = GetManager();
    KTFocusManager& focus = GetFocusManager();
    std::vector<QFControl*> row;
    for (int32_t i = 0; i < kButtons; ++i) {
        KTMenuTextButton& button = m_buttons[size_t(i)];
        button.SetText(manager, GetMenuText(kButtonTexts[i]), kButtonPicture);
        AddChild(&button);
        row.push_back(&button);
        focus.AddItem(&button, 1);
    }
    // Puts the button flush with the page's lower edge: one 40 high goes to y = 600 - 40 = 560.
    const float height = m_buttons[Back].Box().max.y - m_buttons[Back].Box().min.y;
    m_buttons[Back].MoveTo(QFGeoPoint2D(0, kPageBox.max.y - height));
    LayoutRowCentred(row, 0);

    QFFont* lockFont = GetFont(kLockFont);
    const std::u16string lockLabel = FormatWide(GetMenuText(kLockText), {standing});
    std::vector<Candidate> candidates;
    CollectCandidates(place, &candidates);
    // The base puts an only card into a slot by itself, which here would hire it unasked.
    m_building = true;
    for (const Candidate& candidate : candidates) {
        // The record lives on the heap, so the plain pointer kept in m_records stays good when
        // m_candidates grows and when the ownership passes to the roster.
        m_candidates.push_back(std::make_unique<KTStateHuman>(candidate.first));
        m_records.push_back(m_candidates.back().get());
        KTWidgetUpgradePanel* card = AddCard(m_records.back(), -1, false);
        if (candidate.second) continue;
        card->GetRenderer().SetLocked(true);
        card->GetRenderer().SetLabel(lockLabel, lockFont);
    }
    m_building = false;

    QFFont* font = GetFont(kFont);
    m_caption.CreateWithResource(GetMenuText(kCaptionText), kCaptionBox, 0, -1);
    m_caption.GetRenderer().SetFont(font);
    // The text redraws its box cleared to the background: only as far down as its lines go,
    // or it would wipe the team slots that share the column with it.
    if (font) {
        const uint16_t lines = m_caption.GetRenderer().DrawCaption(*font, true);
        QFGeoBoundingBox2D box = kCaptionBox;
        // For example, 5 lines of a font 16 high end the box at 20 + 5 * 16 = 100 instead of 500;
        // a longer text still stops at 500.
        box.max.y = std::min(box.max.y, box.min.y + float(lines) * float(font->Height()));
        m_caption.SetBox(box);
    }
    AddChild(&m_caption);
    m_standing.CreateWithResource(FormatWide(GetMenuText(kStandingText), {standing}), kStandingBox, 0, -1);
    m_standing.GetRenderer().SetFont(font);
    AddChild(&m_standing);

    const std::vector<KTWidgetPortrait*> slots = TeamSlots();
    const QFGeoBoundingBox2D firstSlot =
        slots.empty() ? QFGeoBoundingBox2D(0, 0, 0, 0) : slots.front()->Box();
    // The iterator constructor widens the mark character by character; the 3 is its length and has
    // to change with it.
    const std::u16string more(kMoreMark, kMoreMark + 3);
    // Only prepared here: ShowMoreMark adds it to the page when it is needed. Without team slots
    // its box is empty.
    m_more.CreateWithResource(more, firstSlot, 0, -1);
    m_more.GetRenderer().SetFont(font);

    // Taken before anything can be hired on this page, and in roster order, so that
    // m_oldMembers[i] is the character of roster entry i, as FillSlots expects.
    if (campaign)
        for (KTStateHuman* member : campaign->GetRoster()) {
            m_oldMembers.push_back(KTMenuDragSupport::MakeOwner(member));
            m_oldMembers.back()->SetActivated(false);
        }
    FillSlots();
    return true;
}

void KTMenuSpeakeasy::ShowMoreMark(bool shown)
{
    // FillSlots calls this on every refresh; without the check the mark would be added again while
    // it is already a child, or removed when it is not one.
    if (shown == m_moreShown) return;
    m_moreShown = shown;
    // Laid over the first slot while it is up; the slot under it is the interface's.
    if (shown) {
        AddChild(&m_more);
        m_more.Invalidate();
    } else {
        RemoveChild(&m_more);
    }
    Invalidate();
}

// Shows the last entries of the roster that fit. With 8 slots, 3 old members and 9 hires, count is
// 12 and first is 4: entry 3 is a hire out of view, so its card is locked, entries 4 to 11 fill
// the slots and the mark is up. With 5 members first is 0, the mark is down and three slots stay
// empty.
void KTMenuSpeakeasy::FillSlots()
{
    const KTCampaign* campaign = KTCampaign::GetInstance();
    const std::vector<KTStateHuman*> roster = campaign ? campaign->GetRoster() : std::vector<KTStateHuman*>{};
    const std::vector<KTWidgetPortrait*> slots = TeamSlots();
    const size_t count = roster.size(), old = m_oldMembers.size();
    // Compared before subtracting because the sizes are unsigned: 5 - 8 would wrap to a huge
    // index.
    const size_t first = count > slots.size() ? count - slots.size() : 0;
    // All slots are emptied before any is bound, since the window moves: when 8 members become 9
    // in 8 slots, each member still shown sits one slot earlier than before.
    for (KTWidgetPortrait* slot : slots) UnbindSlot(slot);
    // Hired on this visit but pushed out of the slots: still not to be hired twice.
    for (size_t i = old; i < first; ++i)
        if (KTWidgetUpgradePanel* card = FindCard(roster[i])) {
            card->GetRenderer().SetLocked(true);
            card->Invalidate();
        }
    ShowMoreMark(first > 0);
    for (size_t i = first, slot = 0; i < count && slot < slots.size(); ++i, ++slot) {
        KTElementActorPC* character = nullptr;
        if (i < old) {
            character = m_oldMembers[i].get();
            character->SetActivated(false);
        } else if (KTWidgetUpgradePanel* card = FindCard(roster[i])) {
            character = card->Owner();
            if (character) character->SetActivated(true);
        }
        // An entry with neither an old member's character nor a card leaves its slot empty; the
        // entries after it do not close the gap.
        if (character) BindSlot(slots[slot], character);
    }
}

int32_t KTMenuSpeakeasy::CandidateIndex(const KTStateHuman* record) const
{
    const auto found = std::find(m_records.begin(), m_records.end(), record);
    return found == m_records.end() ? -1 : int32_t(found - m_records.begin());
}

void KTMenuSpeakeasy::Hire(KTStateHuman* record)
{
    const int32_t index = CandidateIndex(record);
    KTCampaign* campaign = KTCampaign::GetInstance();
    // Hired already (the roster holds it) or not one of this page's: nothing.
    if (index < 0 || !campaign || !m_candidates[size_t(index)]) return;
    // The entry left null marks the character as hired: a second Hire stops at it, and Dismiss
    // acts only when it finds it.
    campaign->AddToRoster(std::move(m_candidates[size_t(index)]));
}

// The reverse of Hire, putting the record back under its old index. An old member is not in
// m_records, so dragging one out of its slot leaves the roster as it is.
void KTMenuSpeakeasy::Dismiss(KTStateHuman* record)
{
    const int32_t index = CandidateIndex(record);
    KTCampaign* campaign = KTCampaign::GetInstance();
    if (index < 0 || !campaign || m_candidates[size_t(index)]) return;
    m_candidates[size_t(index)] = campaign->RemoveFromRoster(record);
}

// A character leaving the very slot that shows it is dismissed, whatever the target; otherwise it
// is hired, unless the target is the page itself. With no character given, the selected card
// supplies it. True means that the slots were filled anew, even if Hire or Dismiss found nothing
// to do.
bool KTMenuSpeakeasy::MoveCard(KTDropTarget* source, KTDropTarget* target, KTElementActorPC* character)
{
    if (m_building || source == target) return false;
    if (!character) {
        const int32_t selected = Selected();
        if (selected < 0 || selected >= int32_t(Cards().size())) return false;
        KTWidgetUpgradePanel& card = *Cards()[size_t(selected)];
        if (card.GetRenderer().IsLocked()) return false;
        character = card.Owner();
        if (!character) return false;
    }
    KTStateHuman* record = character->CharacterRecord();
    KTWidgetPortrait* shown = nullptr;
    for (KTWidgetPortrait* slot : PlacedSlots())
        if (slot->IsBound() && slot->BoundActor() == character->ElementId()) shown = slot;
    if (shown && source == static_cast<KTDropTarget*>(shown)) {
        Dismiss(record);
    } else {
        if (target == static_cast<KTDropTarget*>(this)) return false;
        // A card the standing does not reach, or one hired already, is not hired (again).
        KTWidgetUpgradePanel* card = CardOfCharacter(character->ElementId());
        if (card && card->GetRenderer().IsLocked()) return false;
        Hire(record);
    }
    FillSlots();
    Invalidate();
    return true;
}

// Depends on new members standing at the roster's end: with 3 old members and 2 hires it removes
// entry 4, then entry 3, and stops at a size of 3. The list is fetched again after each removal
// because the loop works on a copy. The slots are not refreshed, as the caller closes the page
// next.
void KTMenuSpeakeasy::Undo()
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    if (!campaign) return;
    for (std::vector<KTStateHuman*> roster = campaign->GetRoster(); roster.size() > m_oldMembers.size();
         roster = campaign->GetRoster()) {
        KTStateHuman* last = roster.back();
        const int32_t index = CandidateIndex(last);
        std::unique_ptr<KTStateHuman> record = campaign->RemoveFromRoster(last);
        // A member that came by another way (an arrival) has a card too: the page keeps its
        // record while the card shows it.
        if (index >= 0)
            m_candidates[size_t(index)] = std::move(record);
        else
            m_released.push_back(std::move(record));
    }
}

void KTMenuSpeakeasy::RunOptions()
{
    if (ktcardpages::OptionsChangedResolution(GetManager()->GetUIRoot())) {
        // Set before closing, so that IsRestarting tells this close from one that ends the visit.
        m_restart = true;
        Close();
    }
    GetManager()->Redraw();
}

// The answer stays in m_listAnswer after the page closes. Only a load's code closes it; after any
// other answer the page goes on and is redrawn.
void KTMenuSpeakeasy::RunList(uint8_t mode)
{
    QFUserInterface* owner = GetManager()->GetUIRoot();
    if (mode == KTMenuList::Save) {
        m_listAnswer = ktcardpages::RunSaveList(owner);
    } else {
        m_listAnswer = KTMenuCardPageCalls::Current().RunList(owner, mode);
        if (m_listAnswer.code == KTMenuList::LoadSlot) {
            Close();
            return;
        }
    }
    GetManager()->Redraw();
}

void KTMenuSpeakeasy::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        for (int32_t i = 0; i < kButtons; ++i) {
            if (message.source != static_cast<QFControl*>(&m_buttons[size_t(i)])) continue;
            switch (i) {
                case Back:
                    Undo();
                    Close();
                    break;
                case Options:
                    RunOptions();
                    break;
                case Load:
                    RunList(KTMenuList::Load);
                    break;
                case Save:
                    RunList(KTMenuList::Save);
                    break;
                default:
                    // Done has nothing left to write: each hire entered the roster when it was
                    // made.
                    Close();
                    break;
            }
            return;
        }
    }
    // Other codes, and activations from anything but the five buttons, are left to the base; a
    // handled button has returned before this.
    KTMenuCharacterCards::OnMessage(message);
}

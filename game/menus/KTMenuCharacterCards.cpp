/*
 * Runs a page of character cards beside the team's portrait slots: a scrolling column of cards, a
 * strip that scrolls it, and the placing of characters into slots. Clicks, drops and messages end
 * in SelectCard, FocusSlot or MoveCard; MoveCard changes the slots through BindSlot and
 * UnbindSlot, which keep m_placed and the cards' locks in step. ScrollTo lays the column out and
 * ShowCards decides what is visible. Newly won soldiers join one at a time from UpdateFrame, and
 * input is held back meanwhile.
 */
#include "game/menus/KTMenuCharacterCards.h"

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFList.h"
#include "QFLibNG/QFUIPointer.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageElementEvent.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTSoundServices.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDragValue.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTUIRendererPictures.h"
#include "game/ui/KTUserInterface.h"
#include "game/ui/KTWidgetInventory.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/ui/KTWidgetUpgradePanel.h"
#include "platform/PlatformClock.h"

namespace {

uint32_t Now() { return platform::GetClock().TickCount(); }

float Height(const QFControl& control) { return control.Box().max.y - control.Box().min.y; }

// Touching edges count as inside, a partly covered box does not: in an area from y 0 to 400, a
// card from 300 to 400 passes and one from 301 to 401 fails.
bool Inside(const QFGeoBoundingBox2D& box, const QFGeoBoundingBox2D& area)
{
    return box.min.x >= area.min.x && box.min.y >= area.min.y && box.max.x <= area.max.x &&
           box.max.y <= area.max.y;
}

// Takes temporaries, which live until Dispatch returns.
void Post(KTMessage&& message) { KTMessenger::GetInstance()->Dispatch(message); }

// The side's own faction: gangsters on side 0, federal agents on side 1, anyone elsewhere.
bool OfSide(int32_t side, const KTSoldierProfile& profile)
{
    if (side == 0) return profile.characterType == KTCharacterType::Gangster;
    if (side == 1) return profile.characterType == KTCharacterType::Fed;
    return true;
}

}  // namespace

KTMenuCharacterCards::KTMenuCharacterCards(KTMenuManager* manager, const QFGeoBoundingBox2D& cardArea,
                                           int32_t cardMode, bool cardsShown)
    : KTMenuKeyboardPage(0, manager, uint8_t{1}, uint8_t{0}), m_cardsShown(cardsShown), m_cardArea(cardArea)
{
    // The mode belongs to the card class, not to one card, so it is set before the page makes its
    // cards.
    KTWidgetUpgradePanel::SetCardMode(cardMode);
    KTMessenger::GetInstance()->AddListener(this);
    KTDragDropManager::GetInstance()->AddDropTarget(this);
}

// The page leaves the messenger and the drag manager first, so neither calls into a page that is
// being taken apart. The strip and the cards are detached before their memory goes.
KTMenuCharacterCards::~KTMenuCharacterCards()
{
    KTMessenger::GetInstance()->RemoveListener(this);
    KTDragDropManager::GetInstance()->RemoveDropTarget(this);
    RemoveChild(&m_strip);
    for (auto& card : m_cards) RemoveChild(card.get());
    m_cards.clear();
}

KTUserInterface* KTMenuCharacterCards::MenuRoot() const
{
    return GetManager() ? dynamic_cast<KTUserInterface*>(GetManager()->GetUIRoot()) : nullptr;
}

// Collected anew on each call, in the root's order, which SetSlotMode relies on to find the first
// slot. Empty without a menu root.
std::vector<KTWidgetPortrait*> KTMenuCharacterCards::TeamSlots() const
{
    std::vector<KTWidgetPortrait*> slots;
    KTUserInterface* root = MenuRoot();
    if (!root) return slots;
    QFList<KTPortraitSlot*> found;
    root->CollectSlots(found);
    for (uint32_t i = 0; i < found.Count(); ++i)
        if (auto* portrait = dynamic_cast<KTWidgetPortrait*>(found.At(i))) slots.push_back(portrait);
    return slots;
}

bool KTMenuCharacterCards::BuildCards(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id,
                                      int32_t slotMode, uint8_t portraitFlag)
{
    if (!Create(name, box, id)) return false;
    m_portraitFlag = portraitFlag;
    SetSlotMode(slotMode);
    // The strip stands against the right edge of the card area and has the area's full height.
    m_strip.Setup(QFGeoPoint2D(m_cardArea.max.x, m_cardArea.min.y),
                  uint32_t(m_cardArea.max.y - m_cardArea.min.y), kStripPicture);
    AddChild(&m_strip);
    GetFocusManager().AddTarget(&m_strip);
    // This only gathers the soldiers; their arrival starts with the next ShowCards that shows the
    // cards, for instance through AddCard.
    CollectArrivals(m_arrivals);
    LayoutStrip();
    return true;
}

// The returned card belongs to the page and keeps its address when more cards are added, as the
// list holds pointers.
KTWidgetUpgradePanel* KTMenuCharacterCards::AddCard(KTStateHuman* state, int32_t picture, bool silent)
{
    auto made = std::make_unique<KTWidgetUpgradePanel>();
    KTWidgetUpgradePanel* card = made.get();
    // An empty box at the origin: the face's picture gives the card its size.
    card->Create(u"", QFGeoBoundingBox2D(0, 0, 0, 0), 0, KTWidgetUpgradePanel::kCardPicture, nullptr, state,
                 picture);
    const KTCharacterProfile* profile = state ? state->GetProfile() : nullptr;
    // The menu portrait table has one entry per profile code; the flag has no say in it here.
    const int32_t portrait = KTUserInterface::GetMenuPortraitResource(profile ? profile->id : 0);
    card->GetRenderer().Build(this, kCardBack, state, kLevelSlots, portrait, false);
    // The box comes from the renderer once it is built; ScrollTo stacks the cards by these
    // heights.
    card->SetBox(card->GetRenderer().Box());
    if (picture == -1) card->SetDragPicture(GetCardPicture(*card));
    const KTCampaign* campaign = KTCampaign::GetInstance();
    // The lock set here is the same one that marks a card as placed. With a reputation of 20 and a
    // minimum of 30 the card counts as placed, so MoveCard will not put it into a slot.
    if (!silent && profile && campaign && campaign->GetReputation() < profile->minimumReputation) {
        card->GetRenderer().SetLocked(true);
        card->GetRenderer().SetLabel(FormatWide(GetMenuText(kRequirementText), {profile->minimumReputation}),
                                     GetFont(kRequirementFont));
    }
    if (m_cards.empty()) {
        m_selected = 0;
        m_firstVisible = 0;
    }
    // Listed before the calls below, because MoveCard and ScrollTo find cards through m_cards.
    m_cards.push_back(std::move(made));
    // A card the standing does not reach yet stays out of the slots, the only one too.
    if (m_cards.size() == 1 && !IsPlaced(*card)) MoveCard(card, nullptr, card->Owner());
    // Hidden first; the forced scroll then gives the card its position and shows it if it lies in
    // the area and cards are shown.
    card->SetVisible(false);
    ScrollTo(m_firstVisible, true);
    return card;
}

void KTMenuCharacterCards::ScrollTo(int32_t index, bool force)
{
    const int32_t count = int32_t(m_cards.size());
    // An index at or past the end is ignored, which also covers an empty list.
    if (index >= count) return;
    // Keeps the last page full: with 10 cards and 4 visible, index 8 becomes 6. With fewer cards
    // than fit, the result is 0.
    index = std::max(0, std::min(index, count - int32_t(m_visibleCount)));
    if (!force && index == m_firstVisible) return;
    const int32_t difference = index - m_firstVisible;
    m_firstVisible = index;
    // The selection travels with the window and so keeps its place on the screen: when the first
    // card goes from 2 to 4, a selection of 3 becomes 5, held within the list.
    if (m_selected >= 0 && m_selected < count) {
        RedrawCard(m_selected);
        m_selected = std::max(0, std::min(m_selected + difference, count - 1));
        RedrawCard(m_selected);
    }
    // Cards from the index on are stacked downwards from the top of the area, the earlier ones
    // upwards above it. With index 2 and heights of 100, card 3 lies 100 below the top, card 1
    // lies 100 above it. Cards out of the window thus fail the area test in ShowCards.
    QFGeoPoint2D at = m_cardArea.min;
    for (int32_t i = index; i < count; ++i) {
        m_cards[size_t(i)]->MoveTo(at);
        at.y += Height(*m_cards[size_t(i)]);
    }
    at = m_cardArea.min;
    for (int32_t i = index - 1; i >= 0; --i) {
        at.y -= Height(*m_cards[size_t(i)]);
        m_cards[size_t(i)]->MoveTo(at);
    }
    for (auto& card : m_cards) card->SetState(KTWidgetUpgradePanel::Idle);
    // The cards moved: which of them lie in the area is counted again even when the shown value
    // is unchanged, or a card scrolled into view would stay hidden.
    ShowCards(m_cardsShown, true);
}

void KTMenuCharacterCards::ShowCards(bool shown, bool force)
{
    // Decided before the early return, so even a call that changes nothing else starts the
    // arrivals or stops them. Each start sets the waiting time back and closes the slots.
    m_arrivalsRunning = shown && !m_arrivals.empty();
    if (m_arrivalsRunning) {
        m_lastArrival = Now();
        SetSlotMode(kSlotsClosed);
    }
    if (!force && shown == m_cardsShown) return;
    m_cardsShown = shown;
    m_visibleCount = 0;
    for (auto& card : m_cards) {
        // Each card is taken out before it may be added again, so none is a child twice and the
        // children follow the list order.
        RemoveChild(card.get());
        if (Inside(card->Box(), m_cardArea)) {
            // Counts the cards that fit the area, even while they are not shown; ScrollTo and the
            // strip need the number either way.
            ++m_visibleCount;
            if (shown) {
                AddChild(card.get());
                card->SetVisible(true);
                continue;
            }
        }
        card->SetVisible(false);
    }
    LayoutStrip();
}

void KTMenuCharacterCards::LayoutStrip()
{
    m_strip.SetRange(uint32_t(m_cards.size()), uint32_t(std::max(m_firstVisible, 0)), m_visibleCount);
    // Before BuildCards has added the strip, only its range is updated.
    if (FindChild(&m_strip) < 0) return;
    HideChild(&m_strip);
    if (m_cardsShown) ShowChild(&m_strip);
}

// Goes by a number of cards relative to the first visible one. A step that lands at or past the
// card count has no effect, as ScrollTo ignores it.
void KTMenuCharacterCards::ScrollBy(int32_t count) { ScrollTo(std::max(m_firstVisible + count, 0), false); }

void KTMenuCharacterCards::RedrawCard(int32_t index)
{
    if (index >= 0 && index < int32_t(m_cards.size())) m_cards[size_t(index)]->Invalidate();
}

void KTMenuCharacterCards::Select(int32_t index)
{
    if (index < 0 || index >= int32_t(m_cards.size())) return;
    RedrawCard(m_selected);
    m_selected = index;
    RedrawCard(m_selected);
    // Forced although the first card is the same: the cards are laid out again and return to Idle.
    ScrollTo(m_firstVisible, true);
}

// Works in two steps: choosing another card selects it, and choosing the selected card again sends
// it to a free slot. If the newly selected card is already in a slot, that slot gets the focus.
void KTMenuCharacterCards::SelectCard(int32_t index)
{
    if (index < 0 || index >= int32_t(m_cards.size())) return;
    KTWidgetUpgradePanel& card = *m_cards[size_t(index)];
    if (index == m_selected) {
        if (!IsPlaced(card)) MoveCard(&card, nullptr, card.Owner());
        return;
    }
    Select(index);
    // A card locked for lack of reputation also passes as placed, but no slot holds it, so nothing
    // is focused.
    if (!IsPlaced(card) || !card.Owner()) return;
    if (KTWidgetPortrait* slot = PlacedSlotHolding(card.Owner()->ElementId())) FocusSlot(slot);
}

// Makes the slot's character the one highlighted among the placed, and brings its card into the
// window as the selected one. An empty slot or a character that is not activated changes nothing.
void KTMenuCharacterCards::FocusSlot(KTWidgetPortrait* slot)
{
    KTElementActorPC* character = CharacterOf(slot);
    if (!character || !character->IsActivated()) return;
    for (KTWidgetPortrait* placed : m_placed)
        if (KTElementActorPC* other = CharacterOf(placed)) other->SetHighlighted(placed == slot);
    // Set before ScrollTo, which uses the count to limit how far the window can go.
    m_visibleCount = kFocusWindow;
    const int32_t index = IndexOfCard(character->CharacterRecord());
    if (index < 0) return;
    int32_t first = m_firstVisible;
    const int32_t window = int32_t(kFocusWindow);
    // Scrolls no further than needed. With the first card at 2 the window covers 2 to 5: index 6
    // makes the first card 3, index 1 makes it 1, and index 5 leaves it at 2.
    if (index < first)
        first = index;
    else if (index >= first + window - 1)
        first = index - window + 1;
    ScrollTo(first, false);
    // The window of four holds until the cards are counted again.
    m_visibleCount = kFocusWindow;
    // The selection is set after scrolling, because ScrollTo shifts it along with the window.
    RedrawCard(m_selected);
    m_selected = index;
    RedrawCard(m_selected);
}

// The slot must be unbound beforehand, as MoveCard sees to, or it would stand in m_placed twice.
// The list keeps the order of binding, and MoveCard treats its first entry specially.
void KTMenuCharacterCards::BindSlot(KTWidgetPortrait* slot, KTElementActorPC* character)
{
    if (!slot || !character) return;
    m_placed.push_back(slot);
    character->SetHighlighted(false);
    const KTStateHuman* record = character->CharacterRecord();
    const KTCharacterProfile* profile = record ? record->GetProfile() : nullptr;
    slot->Bind(*character,
               ktui::StatePicture(KTUserInterface::GetMenuPortraitResource(profile ? profile->id : 0), 1));
    slot->SetVisible(true);
    SetCardPlaced(character, true);
    if (KTWidgetInventory* strip = slot->Inventory()) strip->Refresh();
    slot->ResetState();
}

void KTMenuCharacterCards::UnbindSlot(KTWidgetPortrait* slot)
{
    if (!slot || !slot->IsBound()) return;
    // Looked up before Unbind, since the way to the character leads through the id the slot is
    // bound to.
    KTElementActorPC* character = CharacterOf(slot);
    slot->Unbind();
    slot->SetVisible(false);
    m_placed.erase(std::remove(m_placed.begin(), m_placed.end(), slot), m_placed.end());
    if (character) SetCardPlaced(character, false);
}

void KTMenuCharacterCards::SetSlotMode(int32_t mode)
{
    const std::vector<KTWidgetPortrait*> slots = TeamSlots();
    // The first slot stays closed whatever mode is asked for.
    for (size_t i = 0; i < slots.size(); ++i) slots[i]->slotMode = i == 0 ? kSlotsClosed : mode;
}

// Gathers the soldiers offered by the places the side has won, leaving out those already in the
// roster, the fallen and those of another faction. StepArrivals takes them from the back, so the
// last one found arrives first.
void KTMenuCharacterCards::CollectArrivals(std::vector<const KTSoldierProfile*>& list)
{
    list.clear();
    const KTCampaign* campaign = KTCampaign::GetInstance();
    if (!campaign) return;
    const int32_t side = campaign->GetSide();
    for (int32_t place = 0; place < int32_t(KTMissionLocation::End); ++place) {
        const KTMissionLocation location = KTMissionLocation(place);
        if (!campaign->IsPlaceWon(side, location)) continue;
        const KTMapEntry* entry = campaign->GetProfiles().FindMapEntry(location);
        if (!entry) continue;
        for (uint32_t id : entry->characters) {
            if (campaign->IsInRoster(id) || campaign->IsFallen(id)) continue;
            const KTSoldierProfile* profile = campaign->GetProfiles().FindSoldierProfile(id);
            if (!profile) {
                ReportError(false, "KTMenuCharacterCards", __LINE__,
                            "Map.csv: the place %s offers the soldier \"%s\", which has no profile: left out",
                            KTProfileManager::LocationName(location), TagToString(id).c_str());
                continue;
            }
            // Two places can offer the same soldier, who must join once.
            if (std::find(list.begin(), list.end(), profile) != list.end()) continue;
            if (OfSide(side, *profile)) list.push_back(profile);
        }
    }
}

KTWidgetUpgradePanel* KTMenuCharacterCards::FindCard(const KTStateHuman* state)
{
    const int32_t index = IndexOfCard(state);
    return index < 0 ? nullptr : m_cards[size_t(index)].get();
}

// Compares the records by address: another record with the same profile is not a match.
int32_t KTMenuCharacterCards::IndexOfCard(const KTStateHuman* state)
{
    if (!state) return -1;
    for (size_t i = 0; i < m_cards.size(); ++i)
        if (m_cards[i]->Owner() && m_cards[i]->Owner()->CharacterRecord() == state) return int32_t(i);
    return -1;
}

// Searches by element id, which is what bound slots and dragged values carry, unlike IndexOfCard
// with its record.
KTWidgetUpgradePanel* KTMenuCharacterCards::CardOfCharacter(int32_t elementId)
{
    for (auto& card : m_cards)
        if (card->Owner() && card->Owner()->ElementId() == elementId) return card.get();
    return nullptr;
}

int32_t KTMenuCharacterCards::SideBackground()
{
    const KTCampaign* campaign = KTCampaign::GetInstance();
    // Without a campaign the second background is used, as for side 1.
    return kBackgrounds[campaign && campaign->GetSide() == 0 ? 0 : 1];
}

// The renderer's lock is the one mark for both cases that keep a card from being placed: it sits
// in a slot, or the reputation is too low.
bool KTMenuCharacterCards::IsPlaced(KTWidgetUpgradePanel& card) { return card.GetRenderer().IsLocked(); }

KTDropTarget* KTMenuCharacterCards::AsTarget(KTWidgetPortrait* slot)
{
    // Converting to the base can change the pointer's value, so slots are compared with a target
    // in this form.
    return static_cast<KTDropTarget*>(slot);
}

// Finds slots that hold a character; TeamSlotOf also finds the empty ones.
KTWidgetPortrait* KTMenuCharacterCards::PlacedSlotOf(KTDropTarget* target)
{
    for (KTWidgetPortrait* slot : m_placed)
        if (target && AsTarget(slot) == target) return slot;
    return nullptr;
}

KTWidgetPortrait* KTMenuCharacterCards::TeamSlotOf(KTDropTarget* target)
{
    if (!target) return nullptr;
    for (KTWidgetPortrait* slot : TeamSlots())
        if (AsTarget(slot) == target) return slot;
    return nullptr;
}

KTWidgetPortrait* KTMenuCharacterCards::PlacedSlotHolding(int32_t elementId)
{
    for (KTWidgetPortrait* slot : m_placed)
        if (slot->BoundActor() == elementId) return slot;
    return nullptr;
}

// Goes from the slot's bound id to the card and its owner, so a character without a card on this
// page gives null.
KTElementActorPC* KTMenuCharacterCards::CharacterOf(KTWidgetPortrait* slot)
{
    if (!slot || !slot->IsBound()) return nullptr;
    KTWidgetUpgradePanel* card = CardOfCharacter(slot->BoundActor());
    return card ? card->Owner() : nullptr;
}

bool KTMenuCharacterCards::IsCard(KTDropTarget* target)
{
    for (auto& card : m_cards)
        if (target && static_cast<KTDropTarget*>(card.get()) == target) return true;
    return false;
}

KTWidgetPortrait* KTMenuCharacterCards::FreeSlot()
{
    KTUserInterface* root = MenuRoot();
    return root ? dynamic_cast<KTWidgetPortrait*>(root->FindFreePortrait()) : nullptr;
}

void KTMenuCharacterCards::SetCardPlaced(KTElementActorPC* character, bool placed)
{
    KTWidgetUpgradePanel* card = CardOfCharacter(character->ElementId());
    if (!card) return;
    // Taking a character out clears the lock; this does not free a card locked by reputation,
    // since MoveCard keeps those out of the slots.
    card->GetRenderer().SetLocked(placed);
    card->Invalidate();
}

// Moves a character between the cards and the slots. A null target means the next free slot, and a
// null character means the selected card's. A source that is a placed slot moves that slot's own
// character, whatever character was passed. The result is false on every path, so the outcome
// shows in the slots and cards alone.
bool KTMenuCharacterCards::MoveCard(KTDropTarget* source, KTDropTarget* target, KTElementActorPC* character)
{
    if (source == target) return false;
    // The slot at the front of m_placed does not give up its character as a source.
    if (!m_placed.empty() && source == AsTarget(m_placed.front())) return false;
    if (!character) {
        if (m_selected < 0 || m_selected >= int32_t(m_cards.size())) return false;
        KTWidgetUpgradePanel& selected = *m_cards[size_t(m_selected)];
        if (IsPlaced(selected)) return false;
        character = selected.Owner();
        if (!character) return false;
    }
    if (KTWidgetPortrait* from = PlacedSlotOf(source)) {
        // Must be read while the slot is still bound; afterwards the slot no longer leads to its
        // character.
        KTElementActorPC* moved = CharacterOf(from);
        if (moved) Select(IndexOfCard(moved->CharacterRecord()));
        UnbindSlot(from);
        // Dropped on the page, the character simply leaves the slot. Dropped on another team slot,
        // it replaces whoever was there. With any other target it also ends up without a slot.
        if (target != static_cast<KTDropTarget*>(this)) {
            KTWidgetPortrait* to = TeamSlotOf(target);
            if (to && moved) {
                UnbindSlot(to);
                BindSlot(to, moved);
            }
        }
        return false;
    }
    // A card dropped back on the page or on another card stays where it was.
    if (target == static_cast<KTDropTarget*>(this) || IsCard(target)) return false;
    KTWidgetPortrait* to = target ? TeamSlotOf(target) : FreeSlot();
    if (!to) return false;
    // A character sits in one slot at most, and a card the standing does not reach in none.
    KTWidgetUpgradePanel* card = CardOfCharacter(character->ElementId());
    if (card && IsPlaced(*card)) return false;
    // The former occupant goes out and its card becomes free again; for an empty slot this does
    // nothing.
    UnbindSlot(to);
    BindSlot(to, character);
    return false;
}

int32_t KTMenuCharacterCards::GetCardPicture(KTWidgetUpgradePanel& card)
{
    const int32_t surface = ktui::StatePicture(card.GetRenderer().ResourceId(), 1);
    // A surface of 0 is turned into -1, the value AddCard takes as "no picture given".
    return surface == 0 ? -1 : surface;
}

bool KTMenuCharacterCards::AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t,
                                      const QFGeoVector2D&, uint16_t&)
{
    return object == 0 && m_dropArea.ContainsHalfOpen(position);
}

// Moves nothing itself: the posted event names the page as target and comes back through
// HandleEvent to MoveCard, which empties the source if it is a slot and ignores it if it is a
// card.
void KTMenuCharacterCards::Drop(const QFGeoPoint2D&, uint64_t, uint64_t payload, const QFGeoVector2D&)
{
    Post(KTMessageElementEvent(KTDragDropManager::GetInstance()->GetDragSource(),
                               static_cast<KTDropTarget*>(this), KTDragValue::ToElement(payload)));
    Invalidate();
}

QFUIMessage* KTMenuCharacterCards::HandleInput(const QFPointerEvent& event)
{
    // Input is swallowed while soldiers arrive, so the selection that StepArrivals relies on is
    // not disturbed.
    if (m_arrivalsRunning) return nullptr;
    if (KTDragDropManager::GetInstance()->IsDragging() &&
        (event.edges & (QFUIPointer::LeftClick | QFUIPointer::LeftDoubleClick))) {
        Post(KTMessageCode(GameCommand::Drop));
        Invalidate();
    }
    // Posted only when the pointer is not where the messenger last had it.
    if (!(KTMessenger::GetInstance()->currentPosition == event.position))
        Post(KTMessagePoint(PointerCode::Move, event.position));
    KTUserInterface* root = MenuRoot();
    const QFUIPointer* pointer = root ? root->GetPointer() : nullptr;
    if (pointer && pointer->Edges() != 0)
        Post(KTMessagePoint(PointerCode::Buttons, pointer->Position(), int32_t(pointer->Edges())));
    if (m_cardsShown && event.wheel != 0 && !m_cards.empty()) {
        // A negative wheel value goes one card down the list, a positive one goes one card up. The
        // clamp below keeps the target within the list.
        const int32_t target = m_firstVisible + (event.wheel < 1 ? 1 : -1);
        ScrollTo(std::max(0, std::min(target, int32_t(m_cards.size()) - 1)), false);
    }
    // The focus is noted before the base page handles the input, since that can move it; the
    // layout is renewed only after a change.
    KTFocusManager& focus = GetFocusManager();
    const int32_t item = focus.FocusedEntry();
    const KTFocusTarget* focused = focus.GetFocusedTarget();
    QFUIMessage* chain = KTMenuKeyboardPage::HandleInput(event);
    if (focus.FocusedEntry() != item || focus.GetFocusedTarget() != focused) UpdateFocusLayout();
    return chain;
}

void KTMenuCharacterCards::UpdateFocusLayout()
{
    KTFocusManager& focus = GetFocusManager();
    // Layout 0 needs both: cards shown and the strip focused.
    focus.SetLayout(m_cardsShown && focus.GetFocusedTarget() == &m_strip ? 0 : 1);
}

void KTMenuCharacterCards::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::SelectionChanged &&
        message.source == static_cast<QFControl*>(&m_strip)) {
        // The selected card is passed in again, so SelectCard takes its second step and sends the
        // card to a free slot.
        SelectCard(m_selected);
        return;
    }
    if (message.code == QFUIMessageCode::Activated && m_cardsShown) {
        for (size_t i = 0; i < m_cards.size(); ++i) {
            // A hidden card's message is passed over. Cards answer to Activated alone, the slots
            // below to ActivatedAgain as well.
            if (message.source != static_cast<QFControl*>(m_cards[i].get()) || !m_cards[i]->IsVisible())
                continue;
            SelectCard(int32_t(i));
            return;
        }
    }
    if (message.code == QFUIMessageCode::Activated || message.code == QFUIMessageCode::ActivatedAgain) {
        for (KTWidgetPortrait* slot : m_placed) {
            if (message.source != static_cast<QFControl*>(slot)) continue;
            FocusSlot(slot);
            return;
        }
    }
    KTMenuKeyboardPage::OnMessage(message);
}

// Scroll steps from the strip move the window here, while its key steps go to StepStripKeys, which
// moves the selection.
void KTMenuCharacterCards::UpdateFrame()
{
    if (m_arrivalsRunning && Now() - m_lastArrival >= kArrivalPeriod) StepArrivals();
    if (const int32_t steps = m_strip.TakeScroll()) ScrollBy(steps);
    StepStripKeys();
    KTMenuKeyboardPage::UpdateFrame();
}

// Recruits one soldier per call, and only when the last card is selected. Otherwise the call just
// scrolls to the end and selects the last card, and the recruit follows one period later.
void KTMenuCharacterCards::StepArrivals()
{
    const int32_t last = int32_t(m_cards.size()) - 1;
    KTCampaign* campaign = KTCampaign::GetInstance();
    if (m_selected == last && !m_arrivals.empty() && campaign) {
        // The profile is taken from the back but removed only after the card exists.
        const KTSoldierProfile* profile = m_arrivals.back();
        campaign->AddToRoster(std::make_unique<KTStateHuman>(profile));
        // The roster keeps the record; the card shows the roster's.
        KTStateHuman* record = campaign->FindRosterMemberByProfileId(profile->id);
        KTWidgetUpgradePanel* card = AddCard(record, -1, false);
        card->GetRenderer().SetOverlayPicture(kArrivalMark);
        KTSoundServices::Get().PlayJingle(Jingle::Recruit);
        m_arrivals.pop_back();
    }
    // The card count is read again here, because AddCard may have raised it since the start.
    ScrollTo(int32_t(m_cards.size()) - 1, false);
    Select(int32_t(m_cards.size()) - 1);
    // Set again after the calls above, which pass through ShowCards and change it. The slots open
    // once the last soldier has joined.
    m_arrivalsRunning = !m_arrivals.empty();
    if (!m_arrivalsRunning) SetSlotMode(kSlotsOpen);
    m_lastArrival = Now();
}

void KTMenuCharacterCards::StepStripKeys()
{
    const int32_t steps = m_strip.TakeKeyScroll();
    if (steps == 0 || m_cards.empty()) return;
    const int32_t target = std::max(0, std::min(m_selected + steps, int32_t(m_cards.size()) - 1));
    if (target == m_selected) return;
    // With the first card at 2 and 4 visible, this is 5. From a selection of 5, one step down
    // gives the target 6: the window scrolls by 1 and carries the selection to 6. A target within
    // the window is selected directly.
    const int32_t lastVisible = m_firstVisible + int32_t(m_visibleCount) - 1;
    if (target < m_firstVisible)
        ScrollBy(target - m_firstVisible);
    else if (target > lastVisible)
        ScrollBy(target - lastVisible);
    else
        SelectCard(target);
}

// Turns messages into changes of the cards and slots, and returns false on every path, whether it
// acted or not.
bool KTMenuCharacterCards::HandleEvent(KTMessage& message)
{
    if (message.category == MessageCategory::GameCommand) {
        auto* command = dynamic_cast<KTMessageCode*>(&message);
        if (!command) return false;
        if (command->code == GameCommand::Drop) {
            Invalidate();
        } else if (auto* event = dynamic_cast<KTMessageElementEvent*>(&message);
                   event && command->code == GameCommand::ElementEvent) {
            // While m_cardMoves is off, an element event only redraws the page.
            if (m_cardMoves) {
                // A click on an empty slot comes from nowhere with value 0, which is no
                // character there (0 is also an element id): the selected card's goes in.
                KTWidgetUpgradePanel* card = event->first ? CardOfCharacter(event->value) : nullptr;
                MoveCard(static_cast<KTDropTarget*>(event->first), static_cast<KTDropTarget*>(event->second),
                         card ? card->Owner() : nullptr);
            }
            Invalidate();
        }
        return false;
    }
    if (message.category != MessageCategory::ElementCommand) return false;
    auto* about = dynamic_cast<KTMessageData*>(&message);
    if (!about || !about->element) return false;
    KTWidgetPortrait* slot = PlacedSlotHolding(about->element->ElementId());
    // Commands about characters that sit in no slot, or have no card on this page, are passed
    // over.
    if (!slot || !CharacterOf(slot)) return false;
    if (about->code == ElementCommand::SelectAloneWithVoice) {
        FocusSlot(slot);
    } else if (about->code == ElementCommand::Deselect) {
        slot->Deactivate();
    } else if (about->code == ElementCommand::RefreshPortrait) {
        if (KTWidgetInventory* strip = slot->Inventory()) strip->Refresh();
        slot->ResetState();
    }
    return false;
}

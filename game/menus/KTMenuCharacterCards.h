#pragma once
// The page base of the three pages on which the player arranges the characters between
// missions (mission preparation, the speakeasy, the sportsclub): a column of character cards
// with the card-list scroll bar beside it, and the team slots ("Slot" portraits) of the menu
// interface root. A character goes into a slot when its card is dragged onto it or activated,
// and out again when the slot is dragged onto the card area. Characters that have newly become
// available arrive as cards of their own, one a second with a jingle, while no input is taken.
//
// Cards, slots and the page name each other through the drop-target interface they share; the
// characters are the cards' own (one per card, made for the roster's record). A slot holds its
// character by element id, which the page finds again among its cards. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "game/app/KTMessageListener.h"
#include "game/ui/KTDropTarget.h"
#include "game/ui/KTMenuCardWidget.h"
#include "game/ui/KTMenuKeyboardPage.h"

class KTElementActorPC;
class KTSoldierProfile;
class KTStateHuman;
class KTUserInterface;
class KTWidgetPortrait;
class KTWidgetUpgradePanel;

class KTMenuCharacterCards : public KTMenuKeyboardPage, public KTMessageListener, public KTDropTarget {
public:
    // The card's second face, the level slots' picture, the strip's picture, the mark drawn on
    // an arrival.
    static constexpr int32_t kCardBack = 200;
    static constexpr int32_t kLevelSlots = 8222;
    static constexpr int32_t kStripPicture = 247;
    static constexpr int32_t kArrivalMark = 367;
    // "needs a reputation of %d" on a card the standing does not reach yet, in this font.
    static constexpr int32_t kRequirementText = 351;
    static constexpr const char* kRequirementFont = "Dialogue";
    // An arrival at most this often (milliseconds).
    static constexpr uint32_t kArrivalPeriod = 1000;
    // The cards a focused slot's card is kept in view among.
    static constexpr uint32_t kFocusWindow = 4;
    // Slot modes (the portrait's): closed (no drag, no drop), open to characters without a
    // slot, open to every character.
    static constexpr int32_t kSlotsClosed = 0, kSlotsForNewcomers = 1, kSlotsOpen = 2;
    // The card modes of the shared card table.
    static constexpr int32_t kCardsTeam = 0, kCardsTraining = 1;
    // The pages' background for side 0, for any other side.
    static constexpr int32_t kBackgrounds[2] = {196, 197};
    // The background of the campaign's side.
    static int32_t SideBackground();
    // The area that all three pages lay their cards in, and where a dragged character counts
    // as dropped on the page.
    static inline const QFGeoBoundingBox2D kCardArea{282, 0, 632, 565};
    static inline const QFGeoBoundingBox2D kDropArea{0, 0, 680, 565};

    // The keyboard page (id 0, items in a row); the card mode into the shared card table; the
    // listener and the drop target registered.
    KTMenuCharacterCards(KTMenuManager* manager, const QFGeoBoundingBox2D& cardArea, int32_t cardMode,
                         bool cardsShown);
    // Both unregistered; the strip and every card removed, the cards deleted.
    ~KTMenuCharacterCards() override;

    // The page window; false (and nothing else done) when it cannot be made. Then the slot
    // mode, the strip at the card area's top-right corner, the arrivals collected and the strip
    // laid out. Subclasses call it first in their Build.
    bool BuildCards(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id, int32_t slotMode,
                    uint8_t portraitFlag);
    // A card for the record (the roster's; kept, not owned); picture -1 takes GetCardPicture.
    // Unless silent, a record whose requirement the standing does not reach is placed and
    // labelled with it. The only card goes straight into the first free slot.
    KTWidgetUpgradePanel* AddCard(KTStateHuman* state, int32_t picture, bool silent);

    void ShowCards(bool shown, bool force);
    // The first visible card; an index past the last one does nothing.
    void ScrollTo(int32_t index, bool force);
    // From the first visible card, not above the first card.
    void ScrollBy(int32_t count);
    // On the selected card: its character to the first free slot (unless it is placed).
    void SelectCard(int32_t index);
    // Only for a slot whose character is active: its character highlighted alone, its card in
    // view among four and selected.
    void FocusSlot(KTWidgetPortrait* slot);
    void BindSlot(KTWidgetPortrait* slot, KTElementActorPC* character);
    void UnbindSlot(KTWidgetPortrait* slot);
    // Every slot but the first, which is always closed.
    void SetSlotMode(int32_t mode);
    // The profiles offered at the places won for the side (faction 1 on side 0, 3 on side 1),
    // not in the roster, not fallen, each once. A place naming a profile that does not exist is
    // reported and that entry skipped.
    void CollectArrivals(std::vector<const KTSoldierProfile*>& list);
    KTWidgetUpgradePanel* FindCard(const KTStateHuman* state);
    int32_t IndexOfCard(const KTStateHuman* state);

    // Source and target are a card's, a slot's or the page's drop target (target null: the
    // first free slot); no character: the selected card's. True when something changed that
    // the base did not: the base answers false.
    virtual bool MoveCard(KTDropTarget* source, KTDropTarget* target, KTElementActorPC* character);
    // State 1 of the card's face; -1 for none.
    virtual int32_t GetCardPicture(KTWidgetUpgradePanel& card);

    // A character (no object) over the drop area.
    bool AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                    const QFGeoVector2D& grabOffset, uint16_t& cursor) override;
    // ElementEvent from the drag's source to the page with the character.
    void Drop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
              const QFGeoVector2D& grabOffset) override;

    // Nothing while arrivals run. A drop, pointer moves and button states onto the bus, the
    // wheel one card, then the keys.
    QFUIMessage* HandleInput(const QFPointerEvent& event) override;
    void OnMessage(const QFUIMessage& message) override;
    void UpdateFrame() override;
    // The focus layout 0 (a column) while the strip holds the focus of shown cards, else 1.
    void UpdateFocusLayout();
    void LayoutStrip();
    // Drop (42) and ElementEvent (43); element commands about a placed slot's character.
    bool HandleEvent(KTMessage& message) override;

    // What the page shows and holds.
    const std::vector<std::unique_ptr<KTWidgetUpgradePanel>>& Cards() const { return m_cards; }
    const std::vector<KTWidgetPortrait*>& PlacedSlots() const { return m_placed; }
    const std::vector<const KTSoldierProfile*>& ArrivalQueue() const { return m_arrivals; }
    KTMenuCardWidget& Strip() { return m_strip; }
    int32_t Selected() const { return m_selected; }
    int32_t FirstVisible() const { return m_firstVisible; }
    uint32_t VisibleCount() const { return m_visibleCount; }
    bool AreCardsShown() const { return m_cardsShown; }
    bool AreArrivalsRunning() const { return m_arrivalsRunning; }
    void EnableCardMoves(bool enabled) { m_cardMoves = enabled; }
    uint8_t PortraitFlag() const { return m_portraitFlag; }
    const QFGeoBoundingBox2D& CardArea() const { return m_cardArea; }
    // The menu interface root (null when the manager's is another kind) and its slots.
    KTUserInterface* MenuRoot() const;
    std::vector<KTWidgetPortrait*> TeamSlots() const;
    // The card whose character has the element id, null for none.
    KTWidgetUpgradePanel* CardOfCharacter(int32_t elementId);

private:
    static bool IsPlaced(KTWidgetUpgradePanel& card);
    static KTDropTarget* AsTarget(KTWidgetPortrait* slot);
    KTWidgetPortrait* PlacedSlotOf(KTDropTarget* target);
    KTWidgetPortrait* TeamSlotOf(KTDropTarget* target);
    KTWidgetPortrait* PlacedSlotHolding(int32_t elementId);
    KTElementActorPC* CharacterOf(KTWidgetPortrait* slot);
    bool IsCard(KTDropTarget* target);
    void SetCardPlaced(KTElementActorPC* character, bool placed);
    void RedrawCard(int32_t index);
    // The selection moved (old and new card redrawn) and the cards laid out again.
    void Select(int32_t index);
    KTWidgetPortrait* FreeSlot();
    void StepArrivals();
    void StepStripKeys();

    bool m_cardsShown;
    QFGeoBoundingBox2D m_cardArea;
    KTMenuCardWidget m_strip;
    std::vector<KTWidgetPortrait*> m_placed;
    std::vector<std::unique_ptr<KTWidgetUpgradePanel>> m_cards;
    int32_t m_selected = -1;
    int32_t m_firstVisible = -1;
    uint32_t m_visibleCount = 0;
    QFGeoBoundingBox2D m_dropArea = kDropArea;
    bool m_arrivalsRunning = false;
    uint32_t m_lastArrival = 0;
    std::vector<const KTSoldierProfile*> m_arrivals;
    bool m_cardMoves = true;
    uint8_t m_portraitFlag = 0;
};

#pragma once
// The page where the player trains the roster: the campaign's five training pools (one per
// skill) as level controls, every roster member as a card with five skill rows. Points go from
// a pool into a row of the selected card as pending levels (a pool pressed, or dragged onto a
// card) and back (a pending level dragged onto its pool or double-clicked); the concentrate and
// spread buttons first take every pending level back, then hand the pools out by themselves.
// Apply writes the rows' levels into the characters and what is left into the pools; nothing
// else writes the campaign. The savegame list's answer is Run's, for the map to act on.
//
// The pools' template objects stand in the cards' shared table while the page lives; closing
// clears them and the card mode. Main thread only.

#include <array>
#include <cstdint>

#include "game/menus/KTMenuCharacterCards.h"
#include "game/ui/KTMenuPair.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"
#include "game/ui/KTWidgetLevel.h"

class QFUserInterface;

class KTMenuSportsclub : public KTMenuCharacterCards {
public:
    // The buttons: back (nothing written), options, load, save, apply.
    enum Button : int32_t { Back = 0, Options = 1, Load = 2, Save = 3, Apply = 4 };
    static constexpr int32_t kButtons = 5;
    static constexpr int32_t kButtonTexts[kButtons] = {16, 31, 10, 11, 15};
    static constexpr int32_t kButtonPicture = 255;
    static constexpr int32_t kPools = 5;
    // By pool (the campaign value and the skill row of the same index): the training's object
    // profile, its picture, its tooltip.
    static constexpr const char* kPoolIds[kPools] = {"UPSH", "UPTH", "UPCC", "UPFA", "UPCH"};
    static constexpr int32_t kPoolPictures[kPools] = {287, 289, 288, 291, 290};
    static constexpr int32_t kFirstPoolTip = 485;
    // The distribution buttons: concentrate, then spread; label and tooltip.
    static constexpr int32_t kDistributionPicture = 286;
    static constexpr int32_t kConcentrateText = 354, kConcentrateTip = 483;
    static constexpr int32_t kSpreadText = 353, kSpreadTip = 484;
    static constexpr int32_t kCaptionText = 352;
    // Every card's drag picture and the pools' (state 0).
    static constexpr int32_t kCardDragPicture = 292;
    static constexpr const char* kFont = "Version";
    static inline const QFGeoBoundingBox2D kPageBox{0, 0, 800, 600};
    static inline const QFGeoBoundingBox2D kCaptionBox{10, 300, 230, 500};

    // Which way the distribution orders the cards: spread to the least trained first,
    // concentrate to the most trained.
    enum class Order { Spread, Concentrate };

    // The menu interface root from the binding alone (no slots), then the page on a manager over
    // the side's background, built and run, again at the new size after the options changed the
    // display resolution. The savegame list's answer: {7, slot} load, {8, slot} saved, {0, none}.
    static KTMenuPair Run(QFUserInterface* owner);

    explicit KTMenuSportsclub(KTMenuManager* manager);
    // The controls removed; the shared table's pool entries cleared and the card mode 0.
    ~KTMenuSportsclub() override;

    // False when the card page cannot be made.
    bool Build();

    void OnMessage(const QFUIMessage& message) override;
    // A pending level given back (WidgetValue with a pool's skill number) raises that pool;
    // every message then goes on to the base.
    bool HandleEvent(KTMessage& message) override;
    // State 0 of the card drag picture for every card.
    int32_t GetCardPicture(KTWidgetUpgradePanel& card) override;
    // No team slots here: nothing moves.
    bool MoveCard(KTDropTarget*, KTDropTarget*, KTElementActorPC*) override { return false; }

    // Every pending level cancelled and every pool back at its campaign value, then the pools
    // handed out in the order.
    void Distribute(Order order);
    // Pool i's level into campaign value i, every card's rows into its character.
    void ApplyTraining();

    KTMenuTextButton& ButtonAt(int32_t index) { return m_buttons[size_t(index)]; }
    KTMenuTextButton& ConcentrateButton() { return m_concentrate; }
    KTMenuTextButton& SpreadButton() { return m_spread; }
    KTWidgetLevel& Pool(int32_t index) { return m_pools[size_t(index)]; }
    KTMenuButton& CaptionText() { return m_caption; }
    bool IsRestarting() const { return m_restart; }
    const KTMenuPair& ListAnswer() const { return m_listAnswer; }

private:
    void Reset();
    // One point of the pool to the selected card's row, when the row is open and the pool not
    // empty.
    void GiveFromPool(int32_t pool);
    void RunOptions();

    std::array<KTMenuTextButton, kButtons> m_buttons;
    KTMenuButton m_caption;
    bool m_restart = false;
    std::array<KTWidgetLevel, kPools> m_pools;
    KTMenuTextButton m_concentrate;
    KTMenuTextButton m_spread;
    KTMenuPair m_listAnswer;
};

#pragma once
// The page the player sees before a mission starts: on three tabs the briefing (the mission's
// picture and text while its voice plays), the choice of the characters that go (the card
// page's slots) and the equipment handed out from a stock of twenty kinds of object. Run
// answers whether the start was confirmed; only then has the page written the chosen
// characters, in the order their slots were filled, and what they carry into the campaign's
// group.
//
// The objects handed out are the page's own, made outside any world; the characters carry them
// by element id while the page lives, and closing takes every one off again. Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/menus/KTMenuCharacterCards.h"
#include "game/ui/KTMenuDragItem.h"
#include "game/ui/KTMenuFocusButton.h"
#include "game/ui/KTMenuStateWidget.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTWidgetStockItem.h"

class QFUserInterface;

class KTMenuMissionPrep : public KTMenuCharacterCards {
public:
    // The buttons: back, the briefing, team and equipment tabs, start.
    enum Button : int32_t { Back = 0, Briefing = 1, Team = 2, Equipment = 3, Start = 4, NoTab = 5 };
    static constexpr int32_t kButtons = 5;
    static constexpr int32_t kButtonTexts[kButtons] = {16, 24, 25, 26, 27};
    static constexpr int32_t kButtonPicture = 255;
    static constexpr int32_t kStockItems = 20;
    // The stock's kinds, by item.
    static constexpr const char* kItemCodes[kStockItems] = {
        "MEDI", "BATT", "MATT", "CHLF", "COLT", "MONY", "SBKN", "GREN", "HDCF", "KNUC",
        "GLAS", "AMCO", "AMPG", "AMMG", "AMWI", "PUMP", "ROPE", "THKN", "MAGU", "WINC"};
    // The stock slot by size class (1 or less, 2, more).
    static constexpr int32_t kSlotPictures[3] = {248, 249, 250};
    static constexpr float kStockLeft = 282, kStockTop = 1, kStockColumn = 85, kStockRow = 94;
    // Menu texts: the standing ("%d"), the team and equipment captions, an item the won
    // weaponries do not reach yet, the start question.
    static constexpr int32_t kStandingText = 350, kTeamCaption = 348, kEquipmentCaption = 347;
    static constexpr int32_t kLockedTip = 319, kStartQuestion = 165;
    // The mission text of the briefing.
    static constexpr uint32_t kBriefingText = 2;
    static constexpr const char* kFont = "Version";
    static inline const QFGeoBoundingBox2D kPageBox{0, 0, 800, 600};
    static inline const QFGeoBoundingBox2D kTitleBox{10, 260, 230, 500};
    static inline const QFGeoBoundingBox2D kStandingBox{10, 510, 230, 545};
    static inline const QFGeoPoint2D kPictureAt{282, 0};
    static constexpr const char* kVoiceFolder = "Data\\Sounds\\";
    static constexpr const char* kVoiceEnding = "_briefing.wav";
    // The music's share while the briefing speaks.
    static constexpr float kMusicUnderVoice = 0.2f;

    // The menu interface root and its binding, a manager over the side's background, the page
    // built and run; true when the player confirmed the start.
    static bool Run(QFUserInterface* owner);
    // The briefing voice of the mission: its id's bytes from the lowest up to the first zero.
    static std::string VoicePath(uint32_t missionId);

    explicit KTMenuMissionPrep(KTMenuManager* manager);
    // Every object taken off every chosen character and destroyed, the controls removed, the
    // mission's description released, the music back to its level, the voice stopped.
    ~KTMenuMissionPrep() override;

    // False when the card page cannot be made.
    bool Build();

    void OnMessage(const QFUIMessage& message) override;
    void UpdateFrame() override;
    // An object while the equipment tab is up, over the drop area; else the base's rule.
    bool AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                    const QFGeoVector2D& grabOffset, uint16_t& cursor) override;
    // An object goes back to the stock; a character leaving the team takes its objects off
    // first, then moves as the base moves it.
    void Drop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
              const QFGeoVector2D& grabOffset) override;

    // What the page shows, for its callers and the tests.
    KTMenuFocusButtonEx& ButtonAt(int32_t index) { return m_buttons[size_t(index)]; }
    KTWidgetStockItem& StockItem(int32_t index) { return m_stock[size_t(index)]; }
    KTMenuButton& TitleText() { return m_title; }
    KTMenuButton& StandingText() { return m_standing; }
    KTMenuPicture& MissionPicture() { return m_picture; }
    int32_t CurrentTab() const { return m_tab; }
    // The index of the first latched button, NoTab for none.
    int32_t LatchedButton() const;
    // The objects the chosen characters carry, made by the page.
    size_t GivenCount() const { return m_given.size(); }

protected:
    // The start question on the page's manager, with the menu interface's windows hidden while
    // it is open: true for yes.
    virtual bool AskToStart();

private:
    void Show(QFControl& control, bool shown);
    // The control drawn exactly while its flag says it is visible.
    void Sync(QFControl& control);
    void ShowTab(int32_t tab, bool shown);
    void SwitchTab();
    void ConfirmStart();
    void GiveFromStock(KTWidgetStockItem& item);
    // The object back to its stock item, off the character carrying it, destroyed.
    void ReturnObject(int32_t objectId);
    // Objects dragged from the stock onto a character's strip become the page's.
    void ClaimDraggedObjects();
    void PlayVoice();
    KTWidgetStockItem* StockItemOf(const KTObjectProfile* profile);
    KTElementActorPC* CarrierOf(int32_t objectId);
    bool AnyoneCarries();
    uint32_t MissionId();

    std::array<KTMenuFocusButtonEx, kButtons> m_buttons;
    KTMenuPicture m_picture;
    KTMenuButton m_title;
    KTMenuButton m_standing;
    int32_t m_tab = NoTab;
    std::array<KTWidgetStockItem, kStockItems> m_stock;
    std::vector<KTMenuObject> m_given;
    bool m_built = false;
};

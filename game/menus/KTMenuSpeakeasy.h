#pragma once
// The page where the player hires characters at one map place: the characters of the place
// who are not in the roster and belong to the campaign's side, as cards (one the standing does
// not reach shown locked). A card moved onto a team slot (or activated) hires its character at
// once; an active slot dragged away dismisses it again. The slots show the end of the roster:
// the members from before this visit inactive, this visit's hires active, "..." over the first
// slot when the roster is longer than the slots. Back undoes this visit's hires; the savegame
// list's answers are acted on as the sportsclub acts on them (a save writes the map state, a
// load is handed to the map through Run's answer).
//
// The candidates' records are the page's until they are hired, the roster's while they are;
// a dismissed one comes back to the page. The old members' characters are the page's own,
// made for the roster's records. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/menus/KTMenuCharacterCards.h"
#include "game/ui/KTMenuDragItem.h"
#include "game/ui/KTMenuPair.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class QFUserInterface;

class KTMenuSpeakeasy : public KTMenuCharacterCards {
public:
    // The buttons: back (undo the hires), options, load, save, done (keep them).
    enum Button : int32_t { Back = 0, Options = 1, Load = 2, Save = 3, Done = 4 };
    static constexpr int32_t kButtons = 5;
    static constexpr int32_t kButtonTexts[kButtons] = {16, 31, 10, 11, 15};
    static constexpr int32_t kButtonPicture = 255;
    // Menu texts: the page's caption, the standing ("%d"), the lock label ("%d": the standing).
    static constexpr int32_t kCaptionText = 349, kStandingText = 350, kLockText = 351;
    static constexpr const char* kFont = "Version";
    static constexpr const char* kLockFont = "MissionTitle";
    static constexpr const char* kMoreMark = "...";
    static inline const QFGeoBoundingBox2D kPageBox{0, 0, 800, 600};
    static inline const QFGeoBoundingBox2D kCaptionBox{10, 20, 230, 500};
    static inline const QFGeoBoundingBox2D kStandingBox{10, 500, 230, 560};

    // A candidate's profile and whether the standing reaches its requirement.
    using Candidate = std::pair<const KTSoldierProfile*, bool>;

    // The menu interface root from the layout and the binding, then the page on a manager over
    // the side's background, built and run, again at the new size after the options changed
    // the display resolution. The answer is the savegame list's load answer ({7, slot}) for
    // the map to act on, {0, none} otherwise.
    static KTMenuPair Run(QFUserInterface* owner, int32_t place);

    KTMenuSpeakeasy(KTMenuManager* manager);
    // The controls removed, the candidates not hired deleted, the old members' characters too.
    ~KTMenuSpeakeasy() override;

    // False when the card page cannot be made.
    bool Build(int32_t place);
    // The place's candidates in map entry order (list may be null); whether any is affordable,
    // with no list the answer at the first affordable one.
    static bool CollectCandidates(int32_t place, std::vector<Candidate>* list);
    // The slots show the end of the roster.
    void FillSlots();
    // Hires (onto a slot or the first free one) and dismisses (a slot's character moved away).
    bool MoveCard(KTDropTarget* source, KTDropTarget* target, KTElementActorPC* character) override;
    void OnMessage(const QFUIMessage& message) override;

    // What the page shows and holds, for its callers and the tests.
    KTMenuTextButton& ButtonAt(int32_t index) { return m_buttons[size_t(index)]; }
    KTMenuButton& CaptionText() { return m_caption; }
    KTMenuButton& StandingText() { return m_standing; }
    KTMenuButton& MoreMark() { return m_more; }
    bool IsMoreMarkShown() const { return m_moreShown; }
    bool IsRestarting() const { return m_restart; }
    size_t OldMemberCount() const { return m_oldMembers.size(); }
    KTElementActorPC* OldMember(size_t index) const { return m_oldMembers[index].get(); }
    const KTMenuPair& ListAnswer() const { return m_listAnswer; }

private:
    void Undo();
    void RunOptions();
    void RunList(uint8_t mode);
    void ShowMoreMark(bool shown);
    // The record's card index, -1 for none.
    int32_t CandidateIndex(const KTStateHuman* record) const;
    void Hire(KTStateHuman* record);
    void Dismiss(KTStateHuman* record);

    std::array<KTMenuTextButton, kButtons> m_buttons;
    KTMenuButton m_caption;
    KTMenuButton m_standing;
    bool m_restart = false;
    std::vector<KTMenuOwner> m_oldMembers;
    KTMenuButton m_more;
    bool m_moreShown = false;
    // By card: the candidate's record while the page holds it, null while the roster does.
    std::vector<std::unique_ptr<KTStateHuman>> m_candidates;
    std::vector<KTStateHuman*> m_records;
    // Members undone that were not this page's candidates.
    std::vector<std::unique_ptr<KTStateHuman>> m_released;
    bool m_building = false;
    KTMenuPair m_listAnswer;
};

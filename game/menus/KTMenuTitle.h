#pragma once
// The title menu: the current player profile's name and statistics, and seven buttons in a
// column (play, load, profiles, options, movies, credits, quit) that run their sub-pages over
// the title or close it with the main loop's result. The first start asks for a player through
// the new-profile popup before the page shows.

#include <cstdint>

#include "game/app/KTCodes.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuPair.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class KTPlayerProfile;
class KTSaveGame;
class QFUserInterface;

// What the title's buttons open, each a page of its own on a manager of its own over the
// title's interface root; tests replace them to record what the title asks for.
class KTMenuTitlePages {
public:
    virtual ~KTMenuTitlePages() = default;
    virtual void RunNewGame(QFUserInterface* owner);
    virtual KTMenuPair RunList(QFUserInterface* owner, uint8_t mode);
    virtual void RunProfiles(QFUserInterface* owner);
    virtual bool RunOptions(QFUserInterface* owner);
    virtual void RunMovies(QFUserInterface* owner);
    virtual void StartMenuMusic();
    // The pages above as built.
    static KTMenuTitlePages& Default();
};

class KTMenuTitle : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kBackground = 272;
    static constexpr uint16_t kFill = 0;
    static constexpr int32_t kButtonPicture = 167;
    static constexpr int32_t kCreditsBackground = 393, kCreditsPicture = 394;
    static constexpr int32_t kPlayText = 0, kLoadText = 10, kProfilesText = 1, kMoviesText = 2,
                             kCreditsText = 3, kQuitText = 4, kOptionsText = 12;
    static constexpr int32_t kDifficultyLabel = 67, kTotalLabel = 65, kCompletionLabel = 66;
    // How long a pass of the credits lasts at least, in milliseconds.
    static constexpr uint32_t kCreditsPassMs = 20;
    // The buttons in the column's order.
    enum Button : int32_t { Play, Load, Profiles, Options, Movies, Credits, Quit, kButtons };

    explicit KTMenuTitle(KTMenuManager* manager, KTMenuTitlePages& pages = KTMenuTitlePages::Default());
    ~KTMenuTitle() override;

    bool Build();
    void OnMessage(const QFUIMessage& message) override;
    TitleResult GetResult() const { return m_result; }
    KTSaveGame* GetLoadRequest() const { return static_cast<KTSaveGame*>(m_loadRequest.data); }
    // The first-run popup when the profile manager asks for it, then the current profile's
    // name and statistics.
    void UpdateProfileText();
    // Scrolls the credits up over their background until Escape or the left button.
    void RunCredits();
    // The credits' scroll offset after a pass at offset s on a screen H rows high, for a
    // picture Hc rows high: a row further until its last (768 - H) / 2 rows lie below the
    // screen's bottom edge.
    static int32_t NextCreditsRow(int32_t s, int32_t H, int32_t Hc);
    // The offset the last pass of the credits drew at.
    int32_t CreditsRow() const { return m_creditsRow; }

    // "%s : %s\n\n\n%s : %i\n\n\n%s : %i %%\n\n\n" of the profile's difficulty, campaign total
    // and completion.
    static std::u16string FormatStatistics(const KTPlayerProfile& profile);

    KTMenuTextButton& ButtonAt(int32_t button) { return m_buttons[button]; }
    KTMenuButton& NameText() { return m_name; }
    KTMenuButton& StatisticsText() { return m_statistics; }

private:
    void OnPlay();
    void OnLoad();
    void OnProfiles();
    void OnOptions();
    void OnQuit();
    void OnCredits();

    KTMenuTitlePages& m_pages;
    KTMenuTextButton m_buttons[kButtons];
    KTMenuButton m_name;
    KTMenuButton m_statistics;
    TitleResult m_result = TitleResult::None;
    KTMenuPair m_loadRequest;
    int32_t m_creditsRow = 0;
};

// A surface of the screen's size in the colour with the picture centred on it (a picture
// larger than the screen cropped to its centre); -1 without a draw manager.
int32_t MakeCenteredPictureSurface(int32_t picture, uint16_t colour);

#pragma once
// The diary, which is also the in-game menu: resume, load, save, options, restart and quit in a
// row at the bottom, the mission's short briefings in the left column, and three views of the
// mission on the right: the level's miniature map with a marker per known element (a click on
// it closes the diary and centres the world's view there), the journal of every line the game
// showed, and the team's character cards. The views are painted into the interface's background
// over a copy of what lay there when the diary opened; the view last shown is kept for the next
// opening. Mode 0 runs over the running mission and hands its result to the game; mode 1 (the
// engine's request to look through the short briefings) lists every short briefing of the
// mission and its result is not read. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "game/app/KTCodes.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuListControl.h"
#include "game/ui/KTMenuPair.h"
#include "game/ui/KTMenuRenderedControls.h"
#include "game/ui/KTMenuTextButton.h"

class KTBriefingPage;
class KTShortBriefingList;
class KTWidgetUpgradePanel;
class KTWorldElement;
class QFUserInterface;

// The view the diary shows; one value for the whole program, kept from one opening to the next.
enum class KTDiaryView : uint8_t { Map = 0, Journal = 1, Team = 2 };

// World points to points of the miniature map and back. The level's floors lie one under the
// other as bands of the band height with a gap between two; the map shows the bands stacked
// without their gaps. A level whose band height, gap plus band height, number of bands or width
// is zero (or a map of no size) has no scale: it is not valid and maps nothing.
struct KTDiaryMapScale {
    float scaleX = 1.0f, scaleY = 1.0f;
    float bandHeight = 0, bandGap = 0;
    bool valid = false;

    static KTDiaryMapScale For(uint32_t bandHeight, uint32_t bandGap, const QFGeoVector2D& levelSize,
                               const QFGeoVector2D& mapSize);
    // Relative to the map's top-left corner.
    QFGeoPoint2D ToMap(const QFGeoPoint2D& world) const;
    QFGeoPoint2D ToWorld(const QFGeoPoint2D& map) const;
};

class KTMenuDiary : public KTMenuKeyboardPage {
public:
    enum Mode : uint8_t { FromGame = 0, FromEngine = 1 };
    // What the diary hands back: end codes of the running mission (the list's 7 and 8 pass
    // through as they are).
    enum Code : int32_t {
        Resume = int32_t(EndCode::None),
        Restart = int32_t(EndCode::Restart),
        Quit = int32_t(EndCode::QuitToTitle),
        Load = int32_t(EndCode::Load),
        Save = int32_t(EndCode::Save),
    };

    static constexpr int32_t kResumeText = 9, kLoadText = 10, kSaveText = 11, kOptionsText = 12,
                             kRestartText = 13, kQuitText = 14;
    static constexpr int32_t kQuitQuestion = 35, kQuestionPicture = 252;
    static constexpr int32_t kButtonPicture = 312;
    static constexpr int32_t kEmblemPicture = 299;
    static constexpr int32_t kMarkerPicture = 300;
    static constexpr int32_t kMarkerStates = 8;
    static constexpr int32_t kJournalPicture[2] = {363, 364};
    static constexpr int32_t kJournalScrollBar = 278;
    static constexpr int32_t kEmptyJournalText = 417;
    static constexpr const char* kJournalFont = "Diary";
    // The view buttons: the picture and the label naming the view a press goes to.
    static constexpr int32_t kMapButtonPicture = 365, kTeamButtonPicture = 384, kJournalButtonPicture = 385;
    static constexpr int32_t kMapButtonText = 481, kTeamButtonText = 25, kJournalButtonText = 482;
    // The team's cards.
    static constexpr int32_t kCardFaceB = 200, kCardSlots = 8222;
    // Where the views and the briefings go in the 800 x 600 page.
    static constexpr float kViewLeft = 300;
    static constexpr float kJournalInsetX = 10, kJournalInsetY = 40;
    static constexpr float kEmblemAt = 20;
    static constexpr float kBriefingsLeft = 4, kBriefingsTop = 270, kBriefingsRight = 250,
                           kBriefingsBottom = 550;
    // The marker picture's hot spot.
    static constexpr float kMarkerHotX = 4, kMarkerHotY = 7;
    // Marker states, by what the element is.
    enum Marker : int32_t {
        NoMarker = -1,
        ObjectMarker = 0,
        CivilianMarker = 1,
        Side0Marker = 2,
        Side1Marker = 3,
        Side2Marker = 4,
        IntactTargetMarker = 5,
        UsedTargetMarker = 6,
        KeyMarker = 7,
    };

    KTMenuDiary(KTMenuManager* manager, uint8_t mode);
    ~KTMenuDiary() override;

    // The engine's entry: the diary in mode 1 over the running mission's interface.
    static void Run();
    // The game's entry: the diary in mode 0 over the interface, its result and its changed flag.
    static KTMenuPair RunFromGame(QFUserInterface* root, bool& displayChanged);

    // False when the window cannot be made, or the journal picture or a marker state has no
    // surface.
    bool Build();
    KTMenuPair GetResult() const { return m_result; }
    // The options changed the screen size.
    bool IsDirty() const { return m_changed != 0; }

    void OnMessage(const QFUIMessage& message) override;
    QFUIMessage* HandleInput(const QFPointerEvent& event) override;
    void Update() override;
    QFDrawRecord* CollectDraw(uint32_t frame) override;

    void OnResume();
    void OnLoad();
    void OnSave();
    void OnOptions();
    void OnRestart();
    void OnQuit();
    void OnMapButton();
    void OnTeamButton();

    void FillJournal();
    void DrawMapView();
    void DrawJournalView();
    void DrawSavedBackground();
    void DrawMapMarkers();
    void DrawMapMarker(int32_t marker, const QFGeoPoint2D& world);

    // The marker an element gets, NoMarker when it is unknown or shows none.
    static int32_t MarkerFor(KTWorldElement& element);

    static KTDiaryView GetView();
    static void SetView(KTDiaryView view);

    KTMenuTextButton& ResumeButton() { return m_resume; }
    KTMenuTextButton& LoadButton() { return m_load; }
    KTMenuTextButton& SaveButton() { return m_save; }
    KTMenuTextButton& OptionsButton() { return m_options; }
    KTMenuTextButton& RestartButton() { return m_restart; }
    KTMenuTextButton& QuitButton() { return m_quit; }
    KTMenuTextButton& MapButton() { return m_mapButton; }
    KTMenuTextButton& TeamButton() { return m_teamButton; }
    KTMenuValueWidget& Emblem() { return m_emblem; }
    KTMenuDiaryText& Journal() { return m_journal; }
    const std::vector<std::unique_ptr<KTWidgetUpgradePanel>>& TeamPanels() const { return m_panels; }
    KTShortBriefingList* Briefings() const { return m_briefings; }
    const QFGeoBoundingBox2D& MapBox() const { return m_mapBox; }
    const QFGeoBoundingBox2D& JournalBox() const { return m_journalBox; }
    const QFGeoBoundingBox2D& SavedBox() const { return m_savedBox; }
    const KTDiaryMapScale& MapScale() const { return m_scale; }
    int32_t MarkerSurface(int32_t state) const { return m_markers[size_t(state)]; }
    // The markers the last map view drew: state and screen point (the picture's top-left).
    struct DrawnMarker {
        int32_t state;
        QFGeoPoint2D at;
    };
    const std::vector<DrawnMarker>& DrawnMarkers() const { return m_drawnMarkers; }

private:
    class BriefingPage;

    // The buttons' pictures and labels and the widgets shown for the view.
    void ShowView(KTDiaryView view);
    void PaintView(KTDiaryView view);
    void SetJournalShown(bool shown);
    void SetPanelsShown(bool shown);
    void SaveBackgroundOnce();
    void RedrawViews();
    void ComputeScale();
    // The list in the mode and a result pair; the page stays open unless the code is that one.
    void RunList(uint8_t mode, int32_t closingCode);
    // The surface the views are painted into: the interface's background (its target without
    // one).
    int32_t PaintSurface() const;
    QFGeoVector2D PageOffset();

    KTMenuTextButton m_resume;
    KTMenuTextButton m_load;
    KTMenuTextButton m_save;
    KTMenuTextButton m_options;
    KTMenuTextButton m_restart;
    KTMenuTextButton m_quit;
    KTMenuTextButton m_mapButton;
    KTMenuTextButton m_teamButton;
    KTMenuValueWidget m_emblem;
    KTMenuDiaryText m_journal;
    std::vector<std::unique_ptr<KTWidgetUpgradePanel>> m_panels;
    KTMenuPair m_result;
    uint8_t m_mode = FromGame;
    KTShortBriefingList* m_briefings = nullptr;
    std::unique_ptr<KTShortBriefingList> m_ownBriefings;
    std::unique_ptr<BriefingPage> m_briefingPage;
    uint8_t m_drawn = 0;
    uint8_t m_changed = 0;
    QFGeoBoundingBox2D m_mapBox;
    QFGeoBoundingBox2D m_journalBox;
    KTDiaryMapScale m_scale;
    std::array<int32_t, kMarkerStates> m_markers;
    bool m_markersHeld = false;
    int32_t m_savedSurface = -1;
    QFGeoBoundingBox2D m_savedBox;
    int32_t m_journalPicture = kJournalPicture[0];
    std::vector<DrawnMarker> m_drawnMarkers;
};

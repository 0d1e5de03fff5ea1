#pragma once
// The campaign map screen between missions: the city's eight districts coloured by their owner
// (the player's side where it has played a mission there), a blinking button on every place
// with an open mission of the side, the establishments' icons and labels, the campaign total
// and a row of five buttons (back to the title, load, save, options, sportsclub). A place
// button opens mission preparation; a confirmed start closes the map and the main loop plays
// the mission. While it is up the map announces newly won places, offers the sportsclub when
// training points wait, and tells the player once the side's final mission is open. Before it
// shows, a side whose campaign is complete hands over to the other side or ends the campaign.
//
// A map-screen save is an ordinary slot whose file holds the savegame header with mission id 0
// and the campaign, nothing of a world; its thumbnail is the screen reduced to 160 x 120. The
// pages that leave a state of the map behind (the map itself, the debriefing, the speakeasy,
// the sportsclub) save through SerializeState with a picture from GrabThumbnail.

#include <cstdint>
#include <memory>

#include "game/ui/KTMenuFocusPicture.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuPair.h"
#include "game/ui/KTMenuRenderedControls.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class KTSaveGame;
class QFPicture;
class QFUserInterface;

// The pages the map opens, each on a manager of its own over the map's interface root (the
// announcements on the map's manager); tests replace them to record what the map asks for.
class KTMenuMapPages {
public:
    virtual ~KTMenuMapPages() = default;
    virtual KTMenuPair RunList(QFUserInterface* owner, uint8_t mode);
    virtual bool RunOptions(QFUserInterface* owner);
    virtual bool RunMissionPrep(QFUserInterface* owner);
    virtual void RunAnnouncement(KTMenuManager* manager, int32_t kind);
    // The sportsclub and the place's speakeasy: the savegame list's answer each of them got.
    virtual KTMenuPair RunSportsclub(QFUserInterface* owner);
    virtual KTMenuPair RunSpeakeasy(QFUserInterface* owner, int32_t place);
    // The pages above as built.
    static KTMenuMapPages& Default();
};

class KTMenuMap : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kBackground = 181;
    static constexpr uint16_t kFill = 0;
    static constexpr int32_t kButtonPicture = 255;
    static constexpr int32_t kLabelPicture = 193;
    static constexpr int32_t kQuestionPicture = 252;
    static constexpr int32_t kNoticePicture = 339;
    static constexpr const char* kFont = "Version";
    static constexpr int32_t kPlaces = 8;
    static constexpr uint32_t kBlinkMs = 333;
    // The district pictures by owner (state k is district k).
    static constexpr int32_t kDistrictPictures[3] = {179, 180, 178};
    // The place buttons' pictures, by place.
    static constexpr int32_t kPlacePictures[kPlaces] = {184, 185, 186, 187, 188, 189, 190, 191};
    static constexpr int32_t kTitleText = 14, kLoadText = 10, kSaveText = 11, kOptionsText = 12,
                             kSportsclubText = 412, kSportsclubTip = 476, kLeaveQuestion = 35,
                             kContinueDescription = 161, kTotalText = 409, kSportsclubPrompt = 413;
    // The final-mission notice, by side.
    static constexpr int32_t kFinalNotice[2] = {496, 497};
    // The slot of the level scripts' auto-save that ends a campaign begun on side 1.
    static constexpr const char* kEndingSlot = "Dadozorida";
    // The buttons in the row's order.
    enum Button : int32_t { Title, Load, Save, Options, Sportsclub, kButtons };
    enum Result : int32_t { Play = 0, BackToTitle = 1 };
    static constexpr int32_t kSites = 5, kIcons = 7, kLabels = 12;

    explicit KTMenuMap(KTMenuManager* manager, KTMenuMapPages& pages = KTMenuMapPages::Default());
    // Every control leaves the page before it goes.
    ~KTMenuMap() override;

    // The screen until it closes for good: a manager over picture 181 and the page on it for
    // each pass; a rebuild (display size changed, map save loaded) starts the next pass. The
    // pending pair comes in from the main loop ({7, slot} with a map save is restored first) and
    // goes back with the mission savegame to load, if any. Result 0: a mission is selected;
    // 1: back to the title.
    static int32_t Run(QFUserInterface* owner, KTMenuPair& pending,
                       KTMenuMapPages& pages = KTMenuMapPages::Default());

    bool Build();
    void OnMessage(const QFUIMessage& message) override;
    void UpdateFrame() override;
    // False when Run must return at once (the campaign ended, or goes on in a savegame).
    bool CheckCampaignEnd();
    // What the savegame list or the sportsclub returned: {7, mission savegame} closes the map
    // for the main loop to load it, {7, map save} restores it and rebuilds; anything else
    // redraws.
    void HandleListResult(const KTMenuPair& result);
    // The speakeasy of place 1, 6, 3 or 4; no control of the screen leads to it.
    void OnSpeakeasy(int32_t place);
    // The label's box below the control, centred on it, its size kept.
    static void PlaceLabelUnder(QFControl& control, QFControl& label);
    // Decided once a call of Run, before its first build.
    void SetPending(bool sportsclubPrompt, bool finalNotice)
    {
        m_promptPending = sportsclubPrompt;
        m_noticePending = finalNotice;
    }

    // Saves (load false) or loads the map-screen state of a slot. A save goes to a temporary
    // file that replaces the slot's only when complete, and a failed save says so in a notice
    // naming the file; a load puts the campaign in place only when the whole block was read.
    // The thumbnail is written only with a picture, and only then is the slot refreshed from
    // its file. Either way a user slot is mirrored into "Continue". False when it failed.
    static bool SerializeState(KTSaveGame* slot, bool load, QFPicture* picture);
    // The screen (surface 0) reduced to 160 x 120; null without a draw manager or a screen.
    static std::unique_ptr<QFPicture> GrabThumbnail();

    int32_t GetResult() const { return m_result; }
    const KTMenuPair& GetPendingLoad() const { return m_pending; }
    bool IsRebuildRequested() const { return m_rebuild; }
    bool IsPromptPending() const { return m_promptPending; }
    bool IsNoticePending() const { return m_noticePending; }
    KTMenuTextButton& ButtonAt(int32_t button) { return m_buttons[button]; }
    // Null for a place without an open mission.
    KTMenuMarkerButton* PlaceButton(int32_t place)
    {
        return m_placeMissions[place] ? &m_places[place] : nullptr;
    }
    uint32_t PlaceMission(int32_t place) const { return m_placeMissions[place]; }
    KTMenuMarkerButton* FrontPlaceButton() const { return m_front; }
    KTMenuBlinkPicture& SiteIcon(int32_t index) { return m_sites[index]; }
    KTMenuIconButton& MapIcon(int32_t index) { return m_icons[index]; }
    KTMenuTextLabel& Label(int32_t index) { return m_labels[index]; }
    KTMenuButton& TotalText() { return m_total; }
    uint32_t FrameClock() const { return m_clock; }

private:
    void OnTitle();
    void OnSave();
    void OnOptions();
    void OnSportsclub();
    void OnPlace(int32_t place);
    void DrawDistricts(const int32_t owners[kPlaces]);
    void ShowFinalNotice();
    void Announce();
    // Another side's campaign from its first open mission, after the video.
    void SwitchSide(int32_t side, const char* video);

    KTMenuMapPages& m_pages;
    int32_t m_result = Play;
    KTMenuPair m_pending;
    KTMenuTextButton m_buttons[kButtons];
    KTMenuMarkerButton m_places[kPlaces];
    KTMenuBlinkPicture m_sites[kSites];
    KTMenuIconButton m_icons[kIcons];
    KTMenuTextLabel m_labels[kLabels];
    KTMenuButton m_total;
    uint32_t m_placeMissions[kPlaces] = {};
    bool m_rebuild = false;
    uint32_t m_clock;
    KTMenuMarkerButton* m_front = nullptr;
    bool m_promptPending = false;
    bool m_promptOpen = false;
    bool m_noticePending = false;
};

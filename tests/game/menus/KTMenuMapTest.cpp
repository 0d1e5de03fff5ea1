// The campaign map screen over the demo campaign: its savegames (what the file holds, the
// thumbnail and the refresh, a write or read that fails).
#include "game/menus/KTMenuMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "MapScreenFixture.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFMissionRecord.h"
#include "QFLibNG/QFPicture.h"
#include "game/data/KTSaveGameHeader.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuList.h"
#include "game/menus/KTMenuScreenServices.h"
#include "game/menus/KTMenuVideo.h"
#include "support/SurfacePixels.h"
#include "tools/LocalizedTableFiles.h"

namespace {

namespace fs = std::filesystem;
using maptest::Id;
using menutest::PageStep;

class MapSaves : public maptest::MapScreenTest {
protected:
    // A campaign one mission into side 0.
    void PlayFirstMission()
    {
        Campaign().SelectMission(Id("MA"));
        Campaign().EndMission(true);
        Campaign().SetTotalScore(340);
    }
    // The state saved with the notice of a failure answered by Return; the notice's text, if one
    // was shown.
    bool SaveAnswering(KTSaveGame* slot, std::u16string& notice)
    {
        bool written = true;
        driver->onPass = [&](KTMenuManager& manager, uint32_t) {
            if (KTMessageBox* box = Top<KTMessageBox>(manager)) notice = box->Message().GetRenderer().Text();
        };
        EXPECT_TRUE(driver->RunLoop(
            "map save", [&] { written = KTMenuMap::SerializeState(slot, false, nullptr); },
            {PageStep::Wait(), PageStep::Wait(), PageStep::Press(QFScanCode::Return)}, 20));
        driver->onPass = nullptr;
        return written;
    }
};

TEST_F(MapSaves, SaveLoadAndSaveAgainGiveEqualFilesMarkedAsTheMapsAndMirroredIntoContinue)
{
    PlayFirstMission();
    KTSaveGame* slot = Slot("Savegame_000");
    ASSERT_TRUE(KTMenuMap::SerializeState(slot, false, nullptr));
    const std::string first = testsupport::ReadFile(FileOf(slot));
    {
        QFFile file;
        ASSERT_EQ(file.Open(slot->GetFileName(), QFFile::ModeRead), 0);
        KTSaveGameHeader header;
        ASSERT_TRUE(SerializeSaveGameHeader(file, header));
        EXPECT_EQ(header.missionId, 0u);
        EXPECT_EQ(header.campaignStamp, 0u);
        EXPECT_EQ(header.version, KTArchiveVersion::Written);
    }
    // Without a picture: no thumbnail. (The mirror's write of the profiles refreshes every
    // slot: "Continue" itself shows that the save did not.)
    EXPECT_FALSE(fs::exists(FileOf(slot, "_t")));
    KTSaveGame* cont = data->FindSlot("Continue");
    ASSERT_NE(cont, nullptr);
    EXPECT_EQ(testsupport::ReadFile(FileOf(cont)), first);
    EXPECT_FALSE(fs::exists(FileOf(slot, ".new")));

    // The campaign moves on; the load brings it back, and saving it again writes the same file.
    Campaign().SetTotalScore(5);
    Campaign().SelectMission(Id("ML"));
    Campaign().EndMission(true);
    ASSERT_TRUE(KTMenuMap::SerializeState(slot, true, nullptr));
    EXPECT_EQ(Campaign().GetTotalScore(), 340);
    EXPECT_EQ(Campaign().FindMissionEntry(Id("ML"))->GetState(), KTMission::kNotPlayed);
    ASSERT_NE(Campaign().GetCurrentMission(), nullptr);
    EXPECT_EQ(Campaign().GetCurrentMission()->GetId(), Id("MA"));
    ASSERT_TRUE(KTMenuMap::SerializeState(slot, false, nullptr));
    EXPECT_EQ(testsupport::ReadFile(FileOf(slot)), first);

    // With the screen's picture: the thumbnail, mirrored too.
    std::unique_ptr<QFPicture> picture = KTMenuMap::GrabThumbnail();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Width(), 160);
    EXPECT_EQ(picture->Height(), 120);
    ASSERT_TRUE(KTMenuMap::SerializeState(slot, false, picture.get()));
    EXPECT_TRUE(fs::exists(FileOf(slot, "_t")));
    EXPECT_EQ(testsupport::ReadFile(FileOf(cont, "_t")), testsupport::ReadFile(FileOf(slot, "_t")));
}

// "Continue" is not mirrored into itself, so nothing else reads its file: saved without a
// picture it keeps the mission id it had, with one it reads its file's.
TEST_F(MapSaves, OnlyASaveWithAPictureRefreshesTheSlot)
{
    KTSaveGame* cont = Slot("Continue");
    ASSERT_TRUE(KTMenuMap::SerializeState(cont, false, nullptr));
    EXPECT_EQ(cont->GetMissionId(), KTSaveGame::kNoMission);
    EXPECT_FALSE(fs::exists(FileOf(cont, "_t")));
    std::unique_ptr<QFPicture> picture = KTMenuMap::GrabThumbnail();
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(KTMenuMap::SerializeState(cont, false, picture.get()));
    EXPECT_EQ(cont->GetMissionId(), 0u);
    EXPECT_TRUE(fs::exists(FileOf(cont, "_t")));
    EXPECT_EQ(data->FindSlot("Continue"), cont);
    EXPECT_EQ(Player().GetSlotCount(), 1u);
}

TEST_F(MapSaves, AFailedWriteKeepsTheSlotsFileAndANoticeNamesIt)
{
    PlayFirstMission();
    KTSaveGame* slot = Slot("Savegame_000");
    ASSERT_TRUE(KTMenuMap::SerializeState(slot, false, nullptr));
    const std::string first = testsupport::ReadFile(FileOf(slot));
    const std::string mirrored = testsupport::ReadFile(FileOf(data->FindSlot("Continue")));

    // The temporary file cannot be made: a folder stands in its place.
    fs::create_directories(FileOf(slot, ".new"));
    Campaign().SetTotalScore(999);
    testsupport::CollectWarnings warnings;
    std::u16string notice;
    EXPECT_FALSE(SaveAnswering(slot, notice));
    EXPECT_EQ(testsupport::ReadFile(FileOf(slot)), first);
    EXPECT_EQ(testsupport::ReadFile(FileOf(data->FindSlot("Continue"))), mirrored);
    EXPECT_NE(notice.find(fixtures::Utf16(slot->GetFileName())), std::u16string::npos)
        << ToNarrowString(notice);
    EXPECT_TRUE(warnings.Saw("for serialization"));

    // Once it can be written, the save goes through and leaves no temporary file.
    fs::remove_all(FileOf(slot, ".new"));
    notice.clear();
    EXPECT_TRUE(SaveAnswering(slot, notice));
    EXPECT_TRUE(notice.empty());
    EXPECT_NE(testsupport::ReadFile(FileOf(slot)), first);
    EXPECT_FALSE(fs::exists(FileOf(slot, ".new")));
}

TEST_F(MapSaves, AFailedLoadLeavesTheCampaignAsItWas)
{
    PlayFirstMission();
    KTSaveGame* slot = Slot("Savegame_000");
    ASSERT_TRUE(KTMenuMap::SerializeState(slot, false, nullptr));
    const std::string good = testsupport::ReadFile(FileOf(slot));
    struct Case {
        const char* what;
        std::string bytes;  // empty: no file at all
    } cases[] = {
        {"no file", ""},
        {"a wrong magic", "XXXX" + good.substr(4)},
        {"cut inside the campaign", good.substr(0, good.size() - 6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(FileOf(slot));
        if (!c.bytes.empty()) testsupport::WriteFile(FileOf(slot), c.bytes);
        Campaign().SetTotalScore(12);
        Campaign().SelectMission(Id("ML"));
        testsupport::CollectWarnings warnings;
        EXPECT_FALSE(KTMenuMap::SerializeState(slot, true, nullptr));
        EXPECT_EQ(Campaign().GetTotalScore(), 12);
        ASSERT_NE(Campaign().GetCurrentMission(), nullptr);
        EXPECT_EQ(Campaign().GetCurrentMission()->GetId(), Id("ML"));
        EXPECT_FALSE(Campaign().HasPending());
    }
    // The good file loads.
    testsupport::WriteFile(FileOf(slot), good);
    EXPECT_TRUE(KTMenuMap::SerializeState(slot, true, nullptr));
    EXPECT_EQ(Campaign().GetTotalScore(), 340);
}

}  // namespace

namespace {

using maptest::Solid;

// The owners' district colours and the background's.
constexpr uint16_t kCity = 0x0001;
constexpr uint16_t kOwnerColours[3] = {0xF800, 0x001F, 0x8400};  // pictures 179, 180, 178
constexpr uint32_t kMissionTexts = 700;

// What the map asks of the pages it opens.
struct Pages : KTMenuMapPages {
    KTMenuPair RunList(QFUserInterface*, uint8_t mode) override
    {
        lists.push_back(mode);
        return listAnswer;
    }
    bool RunOptions(QFUserInterface*) override
    {
        ++options;
        if (onOptions) onOptions();
        return optionsChanged;
    }
    bool RunMissionPrep(QFUserInterface*) override
    {
        const KTMission* mission = KTCampaign::GetInstance()->GetCurrentMission();
        prepared.push_back(mission ? mission->GetId() : 0);
        return start;
    }
    void RunAnnouncement(KTMenuManager* manager, int32_t kind) override
    {
        announced.push_back({kind, pass ? *pass : manager->FrameCounter()});
    }
    KTMenuPair RunSportsclub(QFUserInterface*) override
    {
        ++sportsclubs;
        return trainingAnswer;
    }
    KTMenuPair RunSpeakeasy(QFUserInterface*, int32_t place) override
    {
        speakeasies.push_back(place);
        return trainingAnswer;
    }
    std::vector<uint8_t> lists;
    KTMenuPair listAnswer;
    int options = 0;
    bool optionsChanged = false;
    std::function<void()> onOptions;
    std::vector<uint32_t> prepared;
    bool start = false;
    std::vector<std::pair<int32_t, uint32_t>> announced;  // kind, pass
    const uint32_t* pass = nullptr;                       // the driver's, when given
    int sportsclubs = 0;
    std::vector<int32_t> speakeasies;
    KTMenuPair trainingAnswer;  // the sportsclub's and the speakeasy's
};

// The demo campaign with two side-0 missions more: "MB" at the factory (after "MA" in the list,
// also open from the start) and "MC" at the hotel.
class MapPage : public maptest::MapScreenTest {
protected:
    void ChangeTables(fixtures::ProfileTableSet& tables) override
    {
        for (const auto& [id, place] : {std::pair{"MB", "Factory"}, {"MC", "GrandHotel"}})
            tables.missions.Row().Set(0, id).Set(1, "demo").Set(2, "demo").Set(3, "").Set(10, "").Set(11,
                                                                                                      place);
        if (!withRestaurant) {
            tables.map = fixtures::ProfileTable::Map();
            for (const char* place :
                 {"GrandHotel", "Factory", "Port", "Brothel", "TrainStation", "Appartment", "Motel"})
                tables.map.Row()
                    .Set(0, place)
                    .Set(1, "Hallick")
                    .Set(2, "Police")
                    .Set(3, "")
                    .Set(4, "SpeakEasy");
        }
    }
    void AddResources(fixtures::ResFileBuilder& res) override
    {
        MapScreenTest::AddResources(res);
        res.Picture(KTMenuMap::kBackground, 0, Solid(800, 600, kCity))
            .Picture(KTMenuMap::kNoticePicture, 0, Solid(440, 220, 0x0410));
        for (int32_t owner = 0; owner < 3; ++owner)
            res.PictureList(uint32_t(KTMenuMap::kDistrictPictures[owner]), 0,
                            std::vector<std::string>(8, Solid(20, 20, kOwnerColours[owner])));
        std::vector<std::string> looks;
        for (uint16_t look = 0; look < 4; ++look) looks.push_back(Solid(24, 24, uint16_t(0x1000 + look)));
        for (int32_t picture : KTMenuMap::kPlacePictures) res.PictureList(uint32_t(picture), 0, looks);
        res.States("BTTN", KTMenuMap::kButtonPicture, 0, 0b1111, looks);
        res.PictureList(KTMenuMap::kLabelPicture, 0, {Solid(20, 2, 0x2000), Solid(20, 2, 0x2001)});
        for (uint32_t icon : {256, 257, 259, 260}) res.PictureList(icon, 0, looks);
        for (uint32_t site : {261, 262, 264, 265, 360, 362})
            res.Picture(site, 0, Solid(16, 16, uint16_t(0x3000 + site)));
        res.Text(kMissionTexts, {u"zero", u"the factory job"});
    }
    std::vector<std::u16string> MenuTexts() override
    {
        std::vector<std::u16string> texts = MapScreenTest::MenuTexts();
        texts[KTMenuMap::kTotalText] = u"total %i";
        texts[KTMenuMap::kSportsclubPrompt] = u"train now";
        texts[KTMenuMap::kFinalNotice[0]] = u"last mission";
        texts[KTMenuMap::kLeaveQuestion] = u"leave";
        return texts;
    }
    void SetUp() override
    {
        MapScreenTest::SetUp();
        ClearSearchPaths();
        AddSearchPath("1033");
        QFMissionRecord record;
        record.textTable = kMissionTexts;
        testsupport::WriteFile(root / "Data/Text/1033/LWLevelMA.lwd", fixtures::MissionFile(record));
        SetVideoPlayer([this](const std::string& path) { videos.push_back(path); });
        g_launchSettings.soundOn = true;
    }
    void TearDown() override
    {
        SetVideoPlayer(nullptr);
        KTLocalizedResources::DestroyInstance();
        ClearSearchPaths();
        MapScreenTest::TearDown();
    }

    // The district's colour on the interface's background, at its point plus the centring.
    uint16_t DistrictPixel(KTMenuManager& manager, int32_t place, QFGeoVector2D offset)
    {
        static const QFGeoPoint2D points[8] = {{6, 147}, {2, 47},    {251, 125}, {260, 9},
                                               {516, 5}, {584, 166}, {28, 364},  {419, 320}};
        const QFGeoPoint2D at = points[place] + offset + QFGeoVector2D(10, 10);
        return testsupport::ReadSurfacePixels(*draw, manager.Background(),
                                              QFGeoBoundingBox2D(at.x, at.y, at.x + 1, at.y + 1))
            .at(0);
    }

    // A key pressed and let go, queued for the next pass.
    void QueueKey(uint32_t scanCode)
    {
        QFInputRecord r;
        r.offset = scanCode;
        r.data = 0x80;
        input->QueueEvent(QFInputEvent::Keyboard, r);
        r.data = 0;
        input->QueueEvent(QFInputEvent::Keyboard, r);
    }
    void QueueMouse(uint32_t offset, uint32_t value)
    {
        QFInputRecord r;
        r.offset = offset;
        r.data = value;
        input->QueueEvent(QFInputEvent::Mouse, r);
    }
    // The pointer to the control's centre and, with click, the left button pressed and let go.
    void QueuePoint(KTMenuManager& manager, const QFControl& control, bool click)
    {
        const QFUIPointer* pointer = manager.GetUIRoot()->GetPointer();
        const QFGeoPoint2D at = pointer ? pointer->Position() : QFGeoPoint2D(0, 0);
        const QFGeoPoint2D centre = control.Box().Center();
        QueueMouse(platform::kMouseX, uint32_t(int32_t(centre.x - at.x)));
        QueueMouse(platform::kMouseY, uint32_t(int32_t(centre.y - at.y)));
        if (!click) return;
        QueueMouse(platform::kMouseButton0, 0x80);
        QueueMouse(platform::kMouseButton0, 0);
    }
    // A slot whose file is a mission savegame of that mission.
    KTSaveGame* MissionSave(const std::string& name, uint32_t missionId)
    {
        KTSaveGame* slot = Slot(name);
        {
            QFFile file;
            EXPECT_EQ(file.Open(slot->GetFileName(), QFFile::ModeWrite), 0);
            uint32_t stamp = 5;
            EXPECT_TRUE(data->SerializeSaveGameHeader(file, missionId, stamp));
        }
        slot->RefreshFromFile();
        return slot;
    }
    void SetSideState(int32_t side, int32_t state)
    {
        for (KTMission& mission : Campaign().GetMissions())
            if (KTCampaign::SideOf(*mission.GetProfile()) == side) mission.SetState(state);
    }

    // What Run showed: the texts of the message boxes in order, the passes of the map built.
    struct Seen {
        std::vector<std::u16string> boxes;
        size_t maps = 0;
    };
    // Runs the map, answering each box (Escape for the sportsclub prompt, Return for the others)
    // and acting on the map once it stood a few passes with no box over it. A map page closed by
    // the options page (a display change here) is followed by a new one.
    int32_t RunMap(KTMenuPair& pending, Seen& seen,
                   const std::function<void(KTMenuManager&, KTMenuMap&, size_t)>& act,
                   std::function<int32_t(KTMenuPair&)> run = {})
    {
        if (!run) run = [this](KTMenuPair& pair) { return KTMenuMap::Run(nullptr, pair, pages); };
        int32_t result = -1;
        bool boxUp = false;
        int options = pages.options;
        uint32_t since = 0;
        driver->onPass = [&](KTMenuManager& manager, uint32_t) {
            ++since;
            if (KTMessageBox* top = Top<KTMessageBox>(manager)) {
                // A box that follows another at once is told apart by its text.
                const std::u16string& text = top->Message().GetRenderer().Text();
                if (!boxUp || seen.boxes.back() != text) {
                    boxUp = true;
                    since = 0;
                    seen.boxes.push_back(text);
                }
                if (since == 2)
                    QueueKey(seen.boxes.back() == u"train now" ? QFScanCode::Escape : QFScanCode::Return);
            } else if (KTMenuMap* page = Top<KTMenuMap>(manager)) {
                if (seen.maps == 0 || pages.options != options) {
                    ++seen.maps;
                    options = pages.options;
                    since = 0;
                }
                if (boxUp) {
                    boxUp = false;
                    since = 0;
                }
                if (since == 3) act(manager, *page, seen.maps);
            }
        };
        EXPECT_TRUE(driver->RunLoop(
            "map", [&] { result = run(pending); }, {}, 300));
        driver->onPass = nullptr;
        return result;
    }

    bool withRestaurant = true;
    Pages pages;
    std::vector<std::string> videos;
};

// The first open mission of a place is its button's; a played one colours the district in the
// player's side whatever Map.csv says, where the centred background lies at either width.
TEST_F(MapPage, ThePlacesShowTheirFirstOpenMissionAndPlayedDistrictsTheSidesColour)
{
    for (const uint16_t width : {800, 1024}) {
        SCOPED_TRACE(width);
        const uint16_t height = width == 800 ? 600 : 768;
        if (draw->GetWidth() != width) {
            ASSERT_TRUE(draw->SetResolution(width, height, 16));
        }
        Player().graphics.screenSize = QFGeoPoint2D(width, height);
        const QFGeoVector2D offset((width - 800) / 2.0f, (height - 600) / 2.0f);
        Campaign().Reset(0, true);
        for (const bool played : {false, true}) {
            if (played) {
                Campaign().SelectMission(Id("MA"));
                Campaign().EndMission(true);
            }
            KTMenuManager manager(0, KTMenuMap::kBackground, KTMenuMap::kFill, nullptr, nullptr);
            KTMenuMap page(&manager, pages);
            ASSERT_TRUE(page.Build());
            // Factory: "MA" first, then "MB" once "MA" is played; hotel "MC"; motel "ML" after "MA".
            EXPECT_EQ(page.PlaceMission(1), Id(played ? "MB" : "MA"));
            EXPECT_EQ(page.PlaceMission(0), Id("MC"));
            EXPECT_EQ(page.PlaceMission(6), played ? Id("ML") : 0u);
            EXPECT_EQ(page.PlaceMission(2), 0u);  // the other side's
            EXPECT_EQ(page.PlaceButton(2), nullptr);
            ASSERT_NE(page.PlaceButton(1), nullptr);
            EXPECT_EQ(page.PlaceButton(1)->Name(), u"Place1");
            if (!played) {
                EXPECT_EQ(page.PlaceButton(1)->TooltipText(), u"the factory job");
            }
            // The last made, in mission-list order ("MC" comes last).
            EXPECT_EQ(page.FrontPlaceButton(), page.PlaceButton(0));
            // Map.csv: the hotel the Family's, the factory the rival gang's until played, the
            // apartments the Law's.
            EXPECT_EQ(DistrictPixel(manager, 0, offset), kOwnerColours[0]);
            EXPECT_EQ(DistrictPixel(manager, 1, offset), kOwnerColours[played ? 0 : 2]);
            EXPECT_EQ(DistrictPixel(manager, 5, offset), kOwnerColours[1]);
            EXPECT_EQ(DistrictPixel(manager, 2, offset), kOwnerColours[2]);
        }
    }
    draw->SetResolution(800, 600, 16);
}

// The sportsclub prompt and the final-mission notice are decided once a call: none with every
// training pool empty (and the sportsclub button locked), each once with points waiting and the
// side's last mission current, not again when a display change builds the screen anew. Leaving
// for the title asks, then saves the map into "Continue" with its picture.
TEST_F(MapPage, ThePromptAndTheNoticeShowOnceACallAndTheTitleSavesContinue)
{
    struct Case {
        const char* what;
        int32_t points;
        const char* current;
        bool resize;
        std::vector<std::u16string> boxes;
    } cases[] = {
        {"nothing waits", 0, "MA", false, {u"leave"}},
        {"points and the last mission", 2, "ML", true, {u"train now", u"last mission", u"leave"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Campaign().Reset(0, true);
        Campaign().UpgradePoints()[3] = c.points;
        Campaign().SelectMission(Id(c.current));
        Player().graphics.screenSize = QFGeoPoint2D(800, 600);
        pages.optionsChanged = c.resize;
        pages.onOptions = [&] { Player().graphics.screenSize = QFGeoPoint2D(1024, 768); };
        std::vector<bool> sportsclub;
        Seen seen;
        KTMenuPair pending;
        const int32_t result =
            RunMap(pending, seen, [&](KTMenuManager& manager, KTMenuMap& page, size_t maps) {
                sportsclub.push_back(page.ButtonAt(KTMenuMap::Sportsclub).IsVisible());
                if (c.resize && maps == 1)
                    QueuePoint(manager, page.ButtonAt(KTMenuMap::Options), true);
                else
                    QueuePoint(manager, page.ButtonAt(KTMenuMap::Title), true);
            });
        EXPECT_EQ(result, KTMenuMap::BackToTitle);
        EXPECT_EQ(seen.boxes, c.boxes);
        EXPECT_EQ(seen.maps, c.resize ? 2u : 1u);
        EXPECT_EQ(draw->GetWidth(), c.resize ? 1024 : 800);
        EXPECT_EQ(sportsclub, std::vector<bool>(seen.maps, c.points != 0));
        EXPECT_EQ(Campaign().GetCurrentMission(), nullptr);
        KTSaveGame* cont = data->FindSlot("Continue");
        ASSERT_NE(cont, nullptr);
        EXPECT_EQ(cont->GetMissionId(), 0u);
        EXPECT_TRUE(fs::exists(FileOf(cont, "_t")));
        if (draw->GetWidth() != 800) draw->SetResolution(800, 600, 16);
    }
}

// Two places won at once are announced in place order within one frame, each kind of the place
// in turn; the next frames announce nothing more.
TEST_F(MapPage, TwoPlacesWonAtOnceAreAnnouncedInPlaceOrderInOneFrame)
{
    for (const char* won : {"ML", "MA"})
        Campaign().FindMissionEntry(Id(won))->SetState(KTMission::kAccomplished);
    KTMenuManager manager(0, KTMenuMap::kBackground, KTMenuMap::kFill, nullptr, nullptr);
    KTMenuMap page(&manager, pages);
    ASSERT_TRUE(page.Build());
    uint32_t passes = 0;
    pages.pass = &passes;
    driver->onPass = [&](KTMenuManager&, uint32_t pass) {
        passes = pass;
        if (pass == 6) page.Close();
    };
    ASSERT_TRUE(driver->Run(page, {}, 20));
    pages.pass = nullptr;
    driver->onPass = nullptr;
    ASSERT_EQ(pages.announced.size(), 3u);
    // The factory (place 1): kind 1; the motel (place 6): kinds 1 and 2.
    EXPECT_EQ(pages.announced[0].first, 1);
    EXPECT_EQ(pages.announced[1].first, 1);
    EXPECT_EQ(pages.announced[2].first, 2);
    EXPECT_EQ(pages.announced[0].second, pages.announced[2].second);
    for (const char* won : {"ML", "MA"})
        EXPECT_EQ(Campaign().FindMissionEntry(Id(won))->GetState(), KTMission::kShown);
}

// A place button blinks between its looks 1 and 2 every 333 ms of the stepped clock; under the
// pointer it shows the hover look and its phase goes on changing. The button under the pointer is
// swapped to the front of the page's children.
TEST_F(MapPage, APlaceButtonBlinksEvery333MsAndTheHoveredOneComesToTheFront)
{
    KTMenuManager manager(0, KTMenuMap::kBackground, KTMenuMap::kFill, nullptr, nullptr);
    KTMenuMap page(&manager, pages);
    ASSERT_TRUE(page.Build());
    KTMenuMarkerButton* factory = page.PlaceButton(1);
    KTMenuMarkerButton* hotel = page.PlaceButton(0);
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(hotel, nullptr);
    const int32_t hotelAt = page.FindChild(hotel), factoryAt = page.FindChild(factory);
    ASSERT_EQ(page.FrontPlaceButton(), hotel);
    struct Step {
        uint32_t clock;
        int32_t look;
        bool phase;
        int32_t state;
    };
    std::vector<Step> steps;
    constexpr uint32_t kPoint = 80, kHotel = 160, kEnd = 170;
    KTMenuMarkerButton* frontOnFactory = nullptr;
    int32_t factoryIndex = -1, hotelIndex = -1;
    driver->onPass = [&](KTMenuManager& m, uint32_t pass) {
        if (pass <= kHotel)
            steps.push_back({page.FrameClock(), factory->GetState(), factory->Phase(), factory->State()});
        if (pass == kPoint) QueuePoint(m, *factory, false);
        if (pass == kHotel) {
            frontOnFactory = page.FrontPlaceButton();
            factoryIndex = page.FindChild(factory);
            hotelIndex = page.FindChild(hotel);
            QueuePoint(m, *hotel, false);
        }
        if (pass == kEnd) page.Close();
    };
    ASSERT_TRUE(driver->Run(page, {}, kEnd + 10));
    driver->onPass = nullptr;
    // The times at which the phase changed, idle and hovered.
    std::vector<uint32_t> idle, hovered;
    for (size_t i = 2; i < steps.size(); ++i) {
        if (steps[i].phase == steps[i - 1].phase) continue;
        (i <= kPoint ? idle : hovered).push_back(steps[i].clock);
        if (i <= kPoint) {
            EXPECT_EQ(steps[i].look, steps[i].phase ? 2 : 1);
        }
    }
    ASSERT_GE(idle.size(), 3u);
    ASSERT_GE(hovered.size(), 3u);
    for (const auto* times : {&idle, &hovered})
        for (size_t i = 1; i < times->size(); ++i) {
            EXPECT_GE((*times)[i] - (*times)[i - 1], KTMenuMap::kBlinkMs);
            EXPECT_LT((*times)[i] - (*times)[i - 1], KTMenuMap::kBlinkMs + 2 * KTMenuManager::kPassMs);
        }
    EXPECT_EQ(steps.back().state, 1);  // under the pointer
    EXPECT_EQ(steps.back().look, 2);
    EXPECT_EQ(frontOnFactory, factory);
    EXPECT_EQ(factoryIndex, hotelAt);
    EXPECT_EQ(hotelIndex, factoryAt);
    // The pointer on the hotel's button swaps the two back.
    EXPECT_EQ(page.FrontPlaceButton(), hotel);
    EXPECT_EQ(page.FindChild(hotel), hotelAt);
    EXPECT_EQ(page.FindChild(factory), factoryAt);
}

// What the savegame list returns: another code only redraws; a mission savegame closes the map
// with {7, slot} and its mission selected; a map save restores the campaign and builds anew.
TEST_F(MapPage, TheListsResultLoadsAMissionSaveOrRestoresAMapSave)
{
    KTSaveGame* mission = MissionSave("Savegame_001", Id("ML"));
    Campaign().SetTotalScore(70);
    Campaign().SelectMission(Id("MA"));
    KTSaveGame* map = Slot("Savegame_000");
    ASSERT_TRUE(KTMenuMap::SerializeState(map, false, nullptr));
    Campaign().SetTotalScore(3);
    Campaign().SelectMission(Id("MA"));
    struct Case {
        const char* what;
        KTMenuPair answer;
        bool closes;
    } cases[] = {
        {"nothing chosen", {0, nullptr}, false},
        {"a slot to save into", {8, map}, false},
        {"a mission savegame", {7, mission}, true},
        {"a map save", {7, map}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTMenuManager manager(0, KTMenuMap::kBackground, KTMenuMap::kFill, nullptr, nullptr);
        KTMenuMap page(&manager, pages);
        ASSERT_TRUE(page.Build());
        bool open = false;
        driver->onPass = [&](KTMenuManager&, uint32_t pass) {
            if (pass == 2) page.HandleListResult(c.answer);
            if (pass == 4) {
                open = true;
                page.Close();
            }
        };
        ASSERT_TRUE(driver->Run(page, {}, 10));
        driver->onPass = nullptr;
        EXPECT_EQ(open, !c.closes);
        const bool loadsMission = c.answer.data == mission && c.answer.code == 7;
        const bool restores = c.answer.data == map && c.answer.code == 7;
        EXPECT_EQ(page.GetPendingLoad().code, loadsMission ? 7 : 0);
        EXPECT_EQ(page.GetPendingLoad().data, loadsMission ? mission : nullptr);
        EXPECT_EQ(page.IsRebuildRequested(), restores);
        EXPECT_EQ(page.GetResult(), KTMenuMap::Play);
        EXPECT_EQ(Campaign().GetTotalScore(), restores ? 70 : 3);
        ASSERT_NE(Campaign().GetCurrentMission(), nullptr);
        EXPECT_EQ(Campaign().GetCurrentMission()->GetId(), Id(loadsMission ? "ML" : "MA"));
        Campaign().SelectMission(Id("MA"));
    }
}

// From the title's load: a map save given to Run opens the map on the restored campaign, without
// the prompt its training points would give; a mission savegame chosen on the map's load page
// comes back with the pair.
TEST_F(MapPage, RunOpensAMapSaveAndHandsBackAMissionSaveToLoad)
{
    Campaign().SelectMission(Id("MA"));
    Campaign().EndMission(true);
    Campaign().UpgradePoints()[0] = 4;
    KTSaveGame* map = Slot("Savegame_000");
    ASSERT_TRUE(KTMenuMap::SerializeState(map, false, nullptr));
    Campaign().Reset(0, true);
    KTSaveGame* mission = MissionSave("Savegame_001", Id("ML"));
    pages.listAnswer = KTMenuPair{7, mission};

    Seen seen;
    std::vector<uint32_t> motel;
    KTMenuPair pending{7, map};
    const int32_t result = RunMap(pending, seen, [&](KTMenuManager& manager, KTMenuMap& page, size_t) {
        motel.push_back(page.PlaceMission(6));
        QueuePoint(manager, page.ButtonAt(KTMenuMap::Load), true);
    });
    EXPECT_EQ(result, KTMenuMap::Play);
    EXPECT_TRUE(seen.boxes.empty());
    EXPECT_EQ(motel, std::vector<uint32_t>{Id("ML")});  // "MA" played in the saved campaign
    EXPECT_EQ(pages.lists, std::vector<uint8_t>{KTMenuList::Load});
    EXPECT_EQ(pending.code, 7);
    EXPECT_EQ(pending.data, mission);
    EXPECT_EQ(Campaign().GetCurrentMission()->GetId(), Id("ML"));
}

// The main loop's turn of the map: its pending request goes in as the map's pair (a map save is
// opened) and comes back from it; leaving for the title is the loop's BackToTitle.
TEST_F(MapPage, TheLoopsTurnRunsTheMapWithItsPendingRequest)
{
    Campaign().SetTotalScore(55);
    KTSaveGame* map = Slot("Savegame_000");
    ASSERT_TRUE(KTMenuMap::SerializeState(map, false, nullptr));
    Campaign().SetTotalScore(0);
    KTPendingRequest request{EndCode::Load, map};
    MapResult result = MapResult::Quit;
    std::vector<int32_t> totals;
    Seen seen;
    KTMenuPair unused;
    RunMap(
        unused, seen,
        [&](KTMenuManager& manager, KTMenuMap& page, size_t) {
            totals.push_back(Campaign().GetTotalScore());
            QueuePoint(manager, page.ButtonAt(KTMenuMap::Title), true);
        },
        [&](KTMenuPair&) {
            result = KTMenuScreenServices().RunCampaignMap(request);
            return 0;
        });
    EXPECT_EQ(result, MapResult::BackToTitle);
    EXPECT_EQ(totals, std::vector<int32_t>{55});
    EXPECT_EQ(request.code, EndCode::None);
    EXPECT_EQ(request.slot, nullptr);
}

// The sportsclub button and the speakeasy of a place run their pages and hand the savegame
// list's answer those got to the list result: a mission savegame closes the map to load it. No
// speakeasy runs for a place other than 1, 6, 3 and 4.
TEST_F(MapPage, TheSportsclubsAndTheSpeakeasysAnswersGoToTheListResult)
{
    Campaign().UpgradePoints()[0] = 4;
    KTSaveGame* mission = MissionSave("Savegame_001", Id("ML"));
    for (const bool sportsclub : {true, false}) {
        SCOPED_TRACE(sportsclub);
        pages = Pages{};
        pages.trainingAnswer = KTMenuPair{7, mission};
        Seen seen;
        KTMenuPair pending;
        const int32_t result = RunMap(pending, seen, [&](KTMenuManager& manager, KTMenuMap& page, size_t) {
            if (sportsclub) return QueuePoint(manager, page.ButtonAt(KTMenuMap::Sportsclub), true);
            page.OnSpeakeasy(2);
            page.OnSpeakeasy(6);
        });
        EXPECT_EQ(result, KTMenuMap::Play);
        EXPECT_EQ(pages.sportsclubs, sportsclub ? 1 : 0);
        EXPECT_EQ(pages.speakeasies, sportsclub ? std::vector<int32_t>{} : std::vector<int32_t>{6});
        EXPECT_EQ(pending.code, 7);
        EXPECT_EQ(pending.data, mission);
        EXPECT_EQ(Campaign().GetCurrentMission()->GetId(), Id("ML"));
        Campaign().SelectMission(Id("MA"));
    }
}

// The end of a side's campaign, checked before the map is built.
TEST_F(MapPage, TheEndOfASidesCampaignHandsOverOrEndsIt)
{
    struct Case {
        const char* what;
        const char* current;  // null: none
        bool side0Done, side1Done;
        bool ending;  // a "Dadozorida" slot, of mission "PB"
        bool shows;
        std::vector<std::string> videos;
        int32_t result;
        const char* selected;  // afterwards; null: none
        int32_t side;
    } cases[] = {
        {"no current mission", nullptr, true, true, false, true, {}, 0, nullptr, 0},
        {"side 0 goes on", "MA", false, false, false, true, {}, 0, "MA", 0},
        {"side 0 done, side 1 open", "ML", true, false, false, true, {"\\Shortro1.vid"}, 0, "PB", 1},
        {"side 1 done, side 0 open", "PA", false, true, false, true, {"\\Shortro2.vid"}, 0, "MA", 0},
        {"side 1 done last", "PA", true, true, true, false, {"\\Outro.vid"}, 1, "PA", 1},
        {"side 0 done last", "ML", true, true, true, false, {}, 0, "PB", 0},
        {"side 0 done last, no ending slot", "ML", true, true, false, false, {"\\Outro.vid"}, 1, "ML", 0},
    };
    KTSaveGame* ending = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        videos.clear();
        Campaign().Reset(c.current && c.current[0] == 'P' ? 1 : 0, true);
        SetSideState(0, c.side0Done ? KTMission::kShown : KTMission::kNotPlayed);
        SetSideState(1, c.side1Done ? KTMission::kShown : KTMission::kNotPlayed);
        if (c.current) Campaign().SelectMission(Id(c.current));
        if (c.ending && !ending) ending = MissionSave(KTMenuMap::kEndingSlot, Id("PB"));
        if (!c.ending && ending) {
            Player().DeleteSlotByName(KTMenuMap::kEndingSlot);
            ending = nullptr;
        }
        KTMenuManager manager(0, KTMenuMap::kBackground, KTMenuMap::kFill, nullptr, nullptr);
        KTMenuMap page(&manager, pages);
        EXPECT_EQ(page.CheckCampaignEnd(), c.shows);
        std::vector<std::string> expected;
        for (const std::string& video : c.videos) expected.push_back(VideoPath(video.c_str()));
        EXPECT_EQ(videos, expected);
        EXPECT_EQ(page.GetResult(), c.result);
        EXPECT_EQ(Campaign().GetSide(), c.side);
        KTMission* current = Campaign().GetCurrentMission();
        EXPECT_EQ(current ? current->GetId() : 0u, c.selected ? Id(c.selected) : 0u);
        const bool loads = c.ending && c.current && c.current[0] == 'M';
        EXPECT_EQ(page.GetPendingLoad().code, loads ? 7 : 0);
        EXPECT_EQ(page.GetPendingLoad().data, loads ? ending : nullptr);
        // A side handed over plays its video once: the next check goes on.
        if (!c.videos.empty() && c.shows) {
            videos.clear();
            EXPECT_TRUE(page.CheckCampaignEnd());
            EXPECT_TRUE(videos.empty());
            EXPECT_FALSE(Campaign().GetGroup().empty());
        }
    }
}

class MapPageWithoutRestaurant : public MapPage {
protected:
    MapPageWithoutRestaurant() { withRestaurant = false; }
};

TEST_F(MapPageWithoutRestaurant, APlaceWithoutAnEntryDrawsNoDistrictAndWarns)
{
    testsupport::CollectWarnings warnings;
    KTMenuManager manager(0, KTMenuMap::kBackground, KTMenuMap::kFill, nullptr, nullptr);
    KTMenuMap page(&manager, pages);
    ASSERT_TRUE(page.Build());
    EXPECT_TRUE(warnings.Saw("Restaurant")) << (warnings.Texts().empty() ? "" : warnings.Texts().front());
    EXPECT_EQ(DistrictPixel(manager, 7, QFGeoVector2D(0, 0)), kCity);
    EXPECT_EQ(DistrictPixel(manager, 6, QFGeoVector2D(0, 0)), kOwnerColours[2]);
}

TEST(MapPageLabel, ALabelGoesUnderItsControlCentredOnIt)
{
    KTMenuTextLabel label, wide;
    label.Create(u"", QFGeoBoundingBox2D(0, 0, 40, 10), 0);
    KTMenuIconButton icon;
    icon.Create(u"", QFGeoBoundingBox2D(100, 50, 148, 98), 0);
    KTMenuMap::PlaceLabelUnder(icon, label);
    EXPECT_EQ(label.Box(), QFGeoBoundingBox2D(104, 98, 144, 108));
    wide.Create(u"", QFGeoBoundingBox2D(0, 0, 80, 12), 0);
    KTMenuMap::PlaceLabelUnder(icon, wide);
    EXPECT_EQ(wide.Box(), QFGeoBoundingBox2D(84, 98, 164, 110));
}

}  // namespace

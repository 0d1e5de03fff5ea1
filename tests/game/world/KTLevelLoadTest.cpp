/*
 * Builds small proto-level and mission files in a scratch folder, runs KTLevelLoad on them, and
 * checks the resulting world, what the host was offered or shown, or the fatal report that was
 * thrown. The fixture holds a description of a good level; a test alters that description, writes
 * the files, then loads. Changes to the mission take effect only once demo.lwm is written again,
 * while changes to the settings need only come before the load. The element factory, sound system,
 * script program and ambient light are process-wide, so the tests that touch them also set them
 * back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "WorldFixture.h"
#include "game/app/KTChunks.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTMapPosition.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPatchSector.h"
#include "game/level/KTProtoLevel.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSectorZone.h"
#include "game/navigation/KTPathFinder.h"
#include "game/sound/KTSound.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTLevelLoad.h"
#include "platform/PlatformAudioFake.h"
#include "support/TestSupport.h"
#include "tools/ChunkFileBuilder.h"
#include "tools/DemoMissionLoad.h"
#include "tools/MissionFiles.h"
#include "tools/PathGraphBuilder.h"
#include "tools/ScriptTestNatives.h"
#include "tools/SoundSourceFiles.h"

using namespace worldtest;

namespace {

// Fields not set here keep the defaults of BeamMeSpec, so a test can spoil or vary a single one
// afterwards.
fixtures::BeamMeSpec Point(int16_t x, int16_t y, uint32_t direction)
{
    fixtures::BeamMeSpec p;
    p.x = x;
    p.y = y;
    p.direction = direction;
    return p;
}

// Remembers which beam-me point it was prepared for, so a test can tell which point led to which
// element. An index of -1 means that PrepareForMission was not called.
class PlacedElement : public TestElement {
public:
    using TestElement::TestElement;
    void PrepareForMission(const KTBeamMePoint& point) override
    {
        beamMe = static_cast<int32_t>(point.index);
    }
    int32_t beamMe = -1;
};

// Makes a PlacedElement whatever the kind, which is what allows the tests to static_cast a world's
// elements to PlacedElement without checking.
class TestFactory : public KTElementFactory {
public:
    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool) override
    {
        auto* element = new PlacedElement(kind);
        element->SetClassCode(code);
        return element;
    }
};

// The members are public because the rows of the structural fault test reach them through a
// KTLevelLoadTest reference; protected access from the derived test class would not compile there.
class KTLevelLoadTest : public ::testing::Test {
public:
    KTLevelLoadTest()
    {
        KTElementFactory::Set(&factory);
        std::string error;
        EXPECT_TRUE(fixtures::WriteLevelPictures(dir.Path(), "demo", 640, 448, error)) << error;
        mission.points = {Point(100, 120, 3), Point(200, 220, 18)};
        mission.points[1].scriptClass = "Hero";
        settings.folder = dir.Path().string();
        settings.protoLevelName = "demo";
        settings.missionFileName = "demo";
        // With scripts on, a load stops when there is no StartUp script, so tests that are not
        // about scripts run without them.
        settings.scriptsOn = false;
    }
    // The factory is a member of this fixture while the registered pointer is global, so it must
    // be withdrawn before the member is gone.
    ~KTLevelLoadTest() override { KTElementFactory::Set(nullptr); }

    // Writes both files with the same level id. The bytes in protoExtra must be whole chunks; they
    // go inside "LWPL" after "MISC", or before it when miscFirst is false. Later changes to
    // mission need demo.lwm written again.
    void WriteFiles(const std::string& protoExtra = {}, bool miscFirst = true)
    {
        fixtures::ChunkFileBuilder proto;
        proto.Begin("LWPL", 1);
        if (!miscFirst) proto.Bytes(protoExtra);
        // The 4 is the level's default ground material, which BeamMeMaterialAndTenants expects
        // back for a point whose own material is not kept.
        fixtures::MiscChunk(proto, mission.levelId, 4);
        if (miscFirst) proto.Bytes(protoExtra);
        proto.End();
        testsupport::WriteFile(dir.Path() / "demo.lwp", proto.Str());
        testsupport::WriteFile(dir.Path() / "demo.lwm", fixtures::MissionFile(mission));
    }

    // A world with one sector, loaded; the world stays for the checks.
    std::unique_ptr<KTEngine> Load(KTLevelLoadHost* host = nullptr)
    {
        // A new world for each load means ids start again at 0, so the results of two loads can be
        // compared directly.
        auto world = std::make_unique<KTEngine>(nullptr, 800, 600, companions);
        // The grid owns its sectors once its tables are compiled.
        sector = new KTSector;
        world->Grid().Sectors().Add(sector);
        KTLevelLoad load(*world, nullptr, settings, host);
        last.reset();
        // The result is not looked at here: structural faults leave Run as an exception, which
        // passes through to the calling test.
        load.Run();
        lastPoints = load.BeamMePoints().size();
        return world;
    }

    testsupport::ScratchDir dir;
    // While this lives, a fatal report arrives as a thrown testsupport::FatalReport that a test
    // can catch and inspect.
    testsupport::FatalThrows fatal;
    TestFactory factory;
    // The sector made by the latest Load. It belongs to that world's grid, so use it only while
    // the returned world is alive.
    KTSector* sector = nullptr;
    fixtures::MissionSpec mission;
    KTLevelLoadSettings settings;
    KTWorldCompanions companions;
    std::unique_ptr<KTEngine> last;
    size_t lastPoints = 0;
};

// What a loaded world holds, for comparing two loads.
std::vector<std::string> Describe(const KTEngine& world)
{
    // One "id:kind:beamMe" line per element in world order, then the point count and the size.
    // Being plain strings, the result outlives the world, which callers may pass as a temporary.
    std::vector<std::string> out;
    for (KTWorldElement* e : world.Elements())
        out.push_back(std::to_string(e->Id()) + ":" + std::to_string(e->Kind()) + ":" +
                      std::to_string(static_cast<PlacedElement*>(e)->beamMe));
    out.push_back("points " + std::to_string(world.beamMePoints));
    // The sizes are floating point, and std::to_string prints six decimals, hence
    // "640.000000x448.000000" in the expected text.
    out.push_back("size " + std::to_string(world.levelSize.x) + "x" + std::to_string(world.levelSize.y));
    return out;
}

// Every beam-me point given a member.
demo::GroupLoadHost* AssignAll()
{
    // One static host serves each call and nothing here resets it between loads. Tests that read
    // what a host recorded therefore make their own.
    static demo::GroupLoadHost all;
    return &all;
}

TEST_F(KTLevelLoadTest, PermutedAndUnknownChunksGiveTheSameWorldAndTheSameIds)
{
    WriteFiles();
    const auto plain = Describe(*Load(AssignAll()));
    fixtures::ChunkFileBuilder unknown;
    // The unknown chunk carries a "MISC" of its own inside. The loader has to step over the whole
    // outer chunk; if it went into it, the inner 99 could be taken for level data.
    unknown.Begin("ZZZZ", 9).U32(77).Begin("MISC", 2).U32(99).End().End();
    // Passing false puts the unknown chunk ahead of the real "MISC", so this load differs from the
    // first in both order and content.
    WriteFiles(unknown.Str(), false);
    mission.extraChunks = unknown.Str();
    testsupport::WriteFile(dir.Path() / "demo.lwm", fixtures::MissionFile(mission));
    const auto other = Describe(*Load(AssignAll()));
    EXPECT_EQ(plain, other);
    // Two element lines plus the "points" and "size" lines make four.
    EXPECT_EQ(plain.size(), 4u);  // two player characters
    // Id 0, kind 12, prepared for point 0; the next line is its neighbour with id 1 at point 1.
    EXPECT_EQ(plain[0], "0:12:0");
    EXPECT_EQ(plain[1], "1:12:1");
    EXPECT_EQ(plain[3], "size 640.000000x448.000000");
}

TEST_F(KTLevelLoadTest, OnlyTheSecondPointAssignedGivesOnePcAndTwoScriptEntries)
{
    WriteFiles();
    demo::GroupLoadHost second;
    // Slots count from 0, so this fills the second point only. Both points are still offered to
    // the host, as the size of offered shows.
    second.onlySlots = {1};
    auto world = Load(&second);
    ASSERT_EQ(second.offered.size(), 2u);
    ASSERT_EQ(world->PlayerCharacters().size(), 1u);
    EXPECT_EQ(static_cast<PlacedElement*>(world->FindById(world->PlayerCharacters()[0]))->beamMe, 1);
    // The script list keeps one entry per point, with -1 for a point that got no element.
    // Positions thus still match the point numbers: {-1, id} and not just {id}.
    EXPECT_EQ(world->ScriptObjects(), (std::vector<int32_t>{-1, world->PlayerCharacters()[0]}));
}

TEST_F(KTLevelLoadTest, StructuralFaultsStopWithTheirTexts)
{
    // The text is searched for in the report's format string before its values are filled in,
    // which is why the rows contain %s, %u and %f literally.
    struct Row {
        const char* name;
        std::function<void(KTLevelLoadTest&)> prepare;
        const char* text;
    };
    const Row rows[] = {
        {"HEAD not first",
         [](KTLevelLoadTest& t) {
             fixtures::ChunkFileBuilder b;
             // An unknown chunk may stand elsewhere, but the mission file has to begin with
             // "HEAD", so the same "ZZZZ" is fatal in this place.
             b.Begin("LWMI", 1).Begin("ZZZZ", 1).End();
             fixtures::HeadChunk(b, 1, "demo");
             b.End();
             testsupport::WriteFile(t.dir.Path() / "demo.lwm", b.Str());
         },
         "Expected chunk %s but found %s"},
        {"no StartUp", [](KTLevelLoadTest& t) { t.settings.scriptsOn = true; },
         "AUF WIEDERSEHEN : Structural error in KTD, a Level is missing its startup script."},
        {"wrong layer",
         [](KTLevelLoadTest& t) {
             t.mission.points[0].layer = 1;
             testsupport::WriteFile(t.dir.Path() / "demo.lwm", fixtures::MissionFile(t.mission));
         },
         "AUF WIEDERSEHEN : Beam-me at (%f,%f) lying on wrong layer (%d) !"},
        {"bad sector index",
         [](KTLevelLoadTest& t) {
             // Load puts a single sector into the grid, so 0 is the only index in range and 5 is
             // beyond it.
             t.mission.points[1].sector = 5;
             testsupport::WriteFile(t.dir.Path() / "demo.lwm", fixtures::MissionFile(t.mission));
         },
         "Chunk \"GOOD\" record %u names sector %u of %u !"},
        {"bad projection area index",
         [](KTLevelLoadTest& t) {
             // Load adds no projection areas to its world, so index 3 names one that does not
             // exist.
             t.mission.points[0].projectionArea = 3;
             testsupport::WriteFile(t.dir.Path() / "demo.lwm", fixtures::MissionFile(t.mission));
         },
         "Chunk \"GOOD\" record %u names projection area %u of %u !"},
        {"more tenant lists than buildings",
         [](KTLevelLoadTest& t) {
             // One tenant list, holding tenant 0, is already one too many for a level without
             // buildings.
             t.mission.tenants = {{0}};
             testsupport::WriteFile(t.dir.Path() / "demo.lwm", fixtures::MissionFile(t.mission));
         },
         "Chunk \"GUYS\" names %u buildings, the level has %u !"},
        {"no map picture", [](KTLevelLoadTest& t) { std::filesystem::remove(t.dir.Path() / "demo.map"); },
         "Unable to load map picture \"%s\" !"},
        {"no proto-level", [](KTLevelLoadTest& t) { std::filesystem::remove(t.dir.Path() / "demo.lwp"); },
         "STRENGSTENS UNTERSAGT : Unable to open proto-level file !"},
    };
    for (const Row& row : rows) {
        WriteFiles();
        mission = fixtures::MissionSpec{};
        mission.points = {Point(100, 120, 3), Point(200, 220, 18)};
        // Undoes the "no StartUp" row, which would otherwise leave scripts on for the rows after
        // it.
        settings.scriptsOn = false;
        std::string error;
        // Writes the pictures again because a row may delete one: without this, the missing
        // demo.map would also stop the "no proto-level" row, with the wrong text.
        fixtures::WriteLevelPictures(dir.Path(), "demo", 640, 448, error);
        row.prepare(*this);
        try {
            Load();
            // Reached only when the load did not throw, which is a failure for each of these rows.
            ADD_FAILURE() << row.name << ": loaded";
        } catch (const testsupport::FatalReport& report) {
            EXPECT_NE(report.format.find(row.text), std::string::npos) << row.name << ": " << report.format;
        }
        // The exception cuts reading short while chunks are still open. That record outlives the
        // load, so it is emptied before the next row reads a file.
        ClearOpenChunks();
    }
}

TEST_F(KTLevelLoadTest, MismatchingLevelIdsOnlyWarn)
{
    mission.levelId = 2;
    // Writes both files with id 2; the mission alone is then written again with id 3, leaving the
    // proto-level at 2.
    WriteFiles();
    mission.levelId = 3;
    testsupport::WriteFile(dir.Path() / "demo.lwm", fixtures::MissionFile(mission));
    // Has to exist before the load, since it can only collect warnings raised during its lifetime.
    testsupport::CollectWarnings warnings;
    auto world = Load();
    EXPECT_TRUE(warnings.Saw("ACHTUNG : Proto-level and mission do not match (This may cause crashes) !"));
    EXPECT_EQ(world->beamMePoints, 2u);
}

TEST_F(KTLevelLoadTest, LevelSoundsGoToTheSoundSystem)
{
    WriteFiles(fixtures::SoundChunkBytes(fixtures::DemoSoundSources()));
    // Without a sound system the chunk is passed over.
    EXPECT_EQ(Load()->beamMePoints, 2u);

    platform::FakeAudioLibrary library;
    ASSERT_TRUE(library.Init(44100, 32, 0));
    // The load is not handed the sound system; it finds the one created here. That is the only
    // difference from the first load above, which read the same files.
    KTSound& sound = KTSound::Create(library);
    sound.libraryUp = true;
    {
        auto world = Load();
        EXPECT_EQ(world->beamMePoints, 2u);
        ASSERT_EQ(sound.Sources().SlotCount(), 2u);
        EXPECT_EQ(sound.Sources().GetSource(0)->ambient, 1);
        EXPECT_EQ(sound.Sources().GetSource(0)->kind, KTSoundSource::Continuous);
        EXPECT_EQ(sound.Sources().GetSource(1)->kind, KTSoundSource::Repeat);
        EXPECT_EQ(sound.Sources().GetSource(1)->shape.points.size(), 1u);
        // Samples are looked up by number, here 1 and 2, whereas the sources above are reached by
        // slot, counted from 0.
        ASSERT_EQ(sound.cache.LevelSamples().size(), 2u);
        EXPECT_EQ(sound.cache.LevelSamples().at(1)->fileName, "snd_001.wav");
        EXPECT_EQ(sound.cache.LevelSamples().at(1)->loop, 1);
        EXPECT_EQ(sound.cache.LevelSamples().at(2)->fileName, "snd_002.wav");
        // The sound system reads the world's bands from now on.
        ASSERT_NE(sound.World(), nullptr);
        // The map is 448 high, so 700 and 5000 also compare the two sides beyond its lower edge.
        for (float y : {0.0f, 700.0f, 5000.0f})
            EXPECT_EQ(sound.World()->CoordinateToBand(y), static_cast<int32_t>(world->CoordinateToBand(y)));
        EXPECT_EQ(sound.World()->FindSpeaker(123456), nullptr);
    }
    // The world's link goes with it.
    EXPECT_EQ(sound.World(), nullptr);
    // The sound system was created on the local library, so it has to go before that library does
    // at the end of the test.
    KTSound::Destroy();
}

TEST_F(KTLevelLoadTest, TheLaunchSettingSwitchesTheLevelsScriptsAndBindsTheWorldToStartUp)
{
    WriteFiles();
    std::string error;
    ASSERT_TRUE(scripttest::LoadScript(scripttest::kStartUpScript, QFSimpleVirtualMachine::Program(), error))
        << error;
    // The script stays loaded for both rounds, so in the second one it is the setting alone that
    // leaves the world unbound. Running "on" first also shows that the switch is turned back off
    // by a load.
    for (const bool on : {true, false}) {
        settings.scriptsOn = on;
        auto world = Load();
        EXPECT_EQ(world->beamMePoints, 2u) << on;
        EXPECT_EQ(KTScriptable::ScriptsOn(), on);
        EXPECT_EQ(world->IsBound(), on);
    }
    // The program is shared by the process, and the "no StartUp" row of the fault test depends on
    // no startup script being loaded.
    QFSimpleVirtualMachine::Shutdown();
}

TEST_F(KTLevelLoadTest, LoadingTextsComeBeforeTheirProgressInFileOrder)
{
    fixtures::ChunkFileBuilder sounds;
    // No sound system is created in this test, yet the chunk's loading text and progress are still
    // expected.
    sounds.Begin("SND ", 1).U16(0).End();
    WriteFiles(sounds.Str());
    demo::GroupLoadHost host;
    Load(&host);
    const std::vector<std::string>& shown = host.shown;
    // Guards the range below, which takes the first seven entries; what is shown after them is
    // left open.
    ASSERT_GE(shown.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 7),
              (std::vector<std::string>{"Loading background", "+10", "+10", "Loading misc info from file",
                                        "+1", "Loading sound sources data from file", "+1"}));
}

// A player character standing at its beam-me point in a recording area, as the placement
// checks see it.
class StandingPC : public PlacedElement, public KTLevelActor {
public:
    // The sector is fixed at construction and does not depend on the position, so an actor reports
    // standing in it wherever its point lies.
    StandingPC(uint32_t kind, KTSector* standsIn) : PlacedElement(kind), sector(standsIn) {}
    void PrepareForMission(const KTBeamMePoint& point) override
    {
        // The base call records the point's index; the position kept below is what MapPosition
        // hands to the placement checks.
        PlacedElement::PrepareForMission(point);
        at = point.position;
        placed = true;
    }
    KTSector* GetCurrentSector() const override { return sector; }
    KTLevelActor* AsLevelActor() override { return this; }
    uint32_t KindWord() const override { return Kind(); }
    KTMapPosition MapPosition() const override { return KTMapPosition(at.x, at.y, 0, sector); }
    // From here on the answers are neutral: no projection area, no motion, alive, conscious and
    // not carried. Nothing about the actor's state then keeps it from being placed.
    KTSightObstacle* ProjectionArea() const override { return nullptr; }
    QFGeoVector2D MotionVector() const override { return {}; }
    void ChangeProjectionArea(KTSightObstacle*) override {}
    void UpdatePlacement() override {}
    int32_t ElementId() const override { return Id(); }
    bool HoldsObject(const KTObjectProfile*) const override { return false; }
    bool IsShown() const override { return true; }
    void SetShown(bool) override {}
    bool IsDead() const override { return false; }
    bool IsUnconscious() const override { return false; }
    KTLevelActor* CarriedElement() const override { return nullptr; }
    bool IsCarried() const override { return false; }
    void SetArea(uint16_t, KTSector*) override {}
    void SetMapPoint(const QFGeoPoint2D&) override {}
    QFVector<KTLightZone*>& LightZones() override { return lights; }
    void SetGroundMaterial(int32_t) override {}
    KTElement* AsElement() override { return nullptr; }
    KTSector* sector;
    QFVector<KTLightZone*> lights;
};

struct EnteredArea : KTSectorMotionArea {
    void OnEnter(KTLevelActor* actor, KTGateBase* gate) override
    {
        // The -2 marks an entry through a gate. The test expects real element ids, so it also
        // proves that placement passes no gate.
        entered.push_back(gate ? -2 : actor->ElementId());
    }
    std::vector<int32_t> entered;
};

struct InsideRecord : KTPatchSector {
    void OnElementInside(KTLevelElement* element) override
    {
        // The cast result is used directly, so an element reported to this sector must also be a
        // KTLevelActor, as StandingPC is.
        inside.push_back(dynamic_cast<KTLevelActor*>(element)->ElementId());
    }
    std::vector<int32_t> inside;
};

// Adds the four corners going round the centre, so the outline does not cross itself. The last
// argument is half the side: centre (100,120) with 10 spans 90 to 110 by 110 to 130. The sector
// passed in is returned, which is why callers may cast it back to its own type.
KTPatchSector* Square(KTPatchSector* sector, float x, float y, float half)
{
    for (auto [dx, dy] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        sector->AddPoint(QFGeoPoint2D(x + dx * half, y + dy * half));
    return sector;
}

TEST_F(KTLevelLoadTest, PlayerCharactersEnterTheirAreaAndThePatchSectorsAroundThem)
{
    WriteFiles();
    auto* area = new EnteredArea;
    struct PCFactory : KTElementFactory {
        KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool) override
        {
            auto* element =
                KTElementKind::IsPlayerCharacter(kind) ? new StandingPC(kind, area) : new PlacedElement(kind);
            element->SetClassCode(code);
            return element;
        }
        KTSector* area = nullptr;
    } pcs;
    pcs.area = area;
    KTElementFactory::Set(&pcs);
    // The first point (100,120) lies in the state sector and in the trigger sector of an
    // auto-opening patch; the second (200,220) in neither.
    KTPatch patch;
    patch.autoOpen = 1;
    patch.currentState = 1;  // open already: no animation to play
    patch.states.Add(KTPatchState());
    auto* state = static_cast<InsideRecord*>(Square(new InsideRecord, 100, 120, 10));
    auto* away = static_cast<InsideRecord*>(Square(new InsideRecord, 400, 400, 10));
    patch.states.At(0).sectors.Add(state);
    patch.states.At(0).sectors.Add(away);
    // Spans 80 to 120 by 100 to 140, which takes in the first point but not (200,220).
    patch.triggerSector = Square(new KTPatchSector, 100, 120, 20);
    // The sector finds its patch through this link; GetFirstOccupant below reads what the sector
    // reported to it.
    patch.triggerSector->patch = &patch;
    int32_t first = -1, second = -1;
    {
        // Built by hand because Load would add a plain KTSector instead of the recording ones.
        auto world = std::make_unique<KTEngine>(nullptr, 800, 600, companions);
        for (KTSector* s : std::initializer_list<KTSector*>{area, state, away, patch.triggerSector})
            world->Grid().Sectors().Add(s);
        world->Grid().Patches().Add(&patch);
        KTLevelLoad load(*world, nullptr, settings, AssignAll());
        ASSERT_TRUE(load.Run());
        ASSERT_EQ(world->PlayerCharacters().size(), 2u);
        first = world->PlayerCharacters()[0];
        second = world->PlayerCharacters()[1];
        // Both enter, in point order, because both StandingPC objects name this area as their
        // current sector. The patch sectors go by position instead, so only the first is reported
        // there.
        EXPECT_EQ(area->entered, (std::vector<int32_t>{first, second}));
        EXPECT_EQ(state->inside, std::vector<int32_t>{first});
        EXPECT_TRUE(away->inside.empty());
        // The real trigger sector counts the first in.
        EXPECT_EQ(patch.GetFirstOccupant(), first);
    }
    EXPECT_NE(first, second);
    // The local factory ends with this test, so the global pointer must not be left on it.
    KTElementFactory::Set(&factory);
}

TEST_F(KTLevelLoadTest, MapWidthGivesGridCells)
{
    // The results fit cells 64 wide with a started cell counted whole: 1000 / 64 is 15.6 and gives
    // 16, 1024 / 64 is exactly 16, and 1025 needs a 17th.
    for (uint16_t width : {1000, 1024}) {
        std::string error;
        ASSERT_TRUE(fixtures::WriteLevelPictures(dir.Path(), "demo", width, 64, error));
        WriteFiles();
        auto world = Load();
        EXPECT_EQ(world->Grid().Columns(), 16u) << width;
    }
    EXPECT_EQ(KTLevelLoad::CellsFor(1025), 17u);
}

// The motion chunk gives the world's pathfinder its graph, opened once both files are read; a
// door patch's mask reaches it through the world.
TEST_F(KTLevelLoadTest, MotionChunkBuildsThePathGraphAndPatchesSwitchIt)
{
    fixtures::PathLevelPlan plan;
    plan.sizeClasses = {{12.0f, 10.0f}};
    // The three obstacles fill x 300 to 340 over the full height of the floor, y 32 to 416. The
    // first two are solid wall; the middle one, y 180 to 260, is the door and is tied to mask bit
    // 0x4.
    plan.floors = {{{{32, 32, 600, 416},
                     {{{300, 32, 340, 180}, 0}, {{300, 260, 340, 416}, 0}, {{300, 180, 340, 260}, 0x4}}}}};
    fixtures::ProtoLevelRecord level;
    fixtures::ApplyPathLevel(plan, level);
    fixtures::ChunkFileBuilder move;
    move.Begin("MOVE", 1).Bytes(fixtures::MotionBody(level)).Bytes(fixtures::GraphBody(level.graph)).End();
    WriteFiles(move.Str());
    auto world = Load();
    KTPathFinder& finder = world->PathFinder();
    ASSERT_EQ(finder.LayerCount(), 1);
    EXPECT_EQ(finder.SectorMask(0, 0), KTPathFinder::InitialSectorMask);
    // The points lie on either side of the wall, so a route exists only through the door.
    const QFGeoPoint2D start(150, 100), goal(450, 100);
    EXPECT_FALSE(finder.Search(0, 0, 0, start, goal, false));

    ASSERT_EQ(KTPatchWorld::Current(), world.get());
    // Clearing 0x4 takes the door obstacle out of the way, so the same search that failed before
    // now succeeds. The call goes through KTPatchWorld, not the finder, to prove that the world
    // passes the mask on.
    KTPatchWorld::Current()->SetSectorPathMask(0, 0, (KTPathFinder::InitialSectorMask & ~0x4u) | 0x8u, false);
    EXPECT_EQ(finder.SectorMask(0, 0), (KTPathFinder::InitialSectorMask & ~0x4u) | 0x8u);
    EXPECT_EQ(world->ProtoLevel().inactiveAreas[0][0]->zones.Count(), 1u);
    EXPECT_TRUE(finder.Search(0, 0, 0, start, goal, false));
}

TEST_F(KTLevelLoadTest, AmbientLightFromTheProfile)
{
    // The three pairs fit (value + 10) / 20, so the setting's range of -10 to 10 maps onto light
    // from 0 to 1.
    const std::pair<float, float> rows[] = {{-10.0f, 0.0f}, {0.0f, 0.5f}, {10.0f, 1.0f}};
    WriteFiles();
    for (auto [value, light] : rows) {
        settings.lightValue = value;
        Load();
        EXPECT_FLOAT_EQ(KTAmbientLight(), light) << value;
        // The light zones read the same value outside their reach.
        KTLightZone zone;
        zone.radius = 10.0f;
        EXPECT_FLOAT_EQ(zone.LightAt(QFGeoPoint2D(100.0f, 100.0f)), light) << value;
    }
    // The ambient light is global; 0.5 is the level that a setting of 0 gives.
    KTSetAmbientLight(0.5f);
}

TEST_F(KTLevelLoadTest, PoMinimapOnlyForSideVariantOne)
{
    WriteFiles();
    std::filesystem::remove(dir.Path() / "demo.min");
    // With variant 1 the load manages without demo.min; with 0 the same missing file is fatal.
    settings.sideVariant = 1;
    EXPECT_EQ(Load()->beamMePoints, 2u);
    settings.sideVariant = 0;
    EXPECT_THROW(Load(), testsupport::FatalReport);
    ClearOpenChunks();
}

TEST_F(KTLevelLoadTest, BeamMeMaterialAndTenants)
{
    mission.points[0].material = 9;
    // Unlike 9, this value is not kept: the point comes out with the level's default material.
    mission.points[1].material = 12;
    // Has bits set in both the low and the high byte, so a load that kept just one byte would be
    // noticed.
    mission.points[1].flags = 0x201;
    // Tenant indexes in saved order: the two player characters come after the tenants are read,
    // so a tenant needs an element made before: none here, a non-human warns.
    WriteFiles();
    demo::GroupLoadHost host;
    host.fillsGroup = false;
    auto world = Load(&host);
    const std::vector<KTBeamMePoint>& seen = host.offered;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].groundMaterial, 9);
    EXPECT_EQ(seen[1].groundMaterial, 4);  // the level's default from "MISC"
    EXPECT_EQ(seen[1].flags, 0x201);
    EXPECT_EQ(seen[1].direction, 18u);
    EXPECT_EQ(seen[1].index, 1u);
    // Compares addresses, which is sound because world still holds the grid that this sector
    // belongs to.
    EXPECT_EQ(seen[0].sector, sector);
}

}  // namespace

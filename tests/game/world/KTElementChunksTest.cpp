/*
 * Writes small proto-level and mission files whose element records are single u16 values, loads
 * them into a KTEngine, and checks the elements, messages and reports that come of it. A test
 * fills protoChunks and mission and calls Load, which writes both files and runs the loader on a
 * new world. The loader asks the installed factory for each element and gets a RecordElement,
 * whose value decides what reading its record does. Listeners on the messenger and a recording
 * mission start log what happens during and after the load.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "QFLibNG/QFFile.h"
#include "WorldFixture.h"
#include "game/app/KTChunks.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorBuilding.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTLevelLoad.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"
#include "tools/MissionFiles.h"

using namespace worldtest;

namespace {

// Record values with a meaning of their own.
constexpr uint16_t Refused = 0xDEAD;  // the record is refused
// Unlike a refusal, which only makes LoadFromLevel return false, this one raises its report from
// inside the read, when an object has already joined the world.
constexpr uint16_t Fatal = 0xFA7A;    // a fatal report while the record is read
constexpr uint16_t Carries = 0xCA11;  // a soldier made with an object it carries

// A class with a record of its own: a u16 value, read as the values above say.
class RecordElement : public TestElement {
public:
    // Every construction is counted here and every destruction below, so that alive tells whether
    // a load that failed left anything behind.
    RecordElement(uint32_t kind, bool visible) : TestElement(kind), shown(visible) { ++alive; }
    ~RecordElement() override { --alive; }
    bool LoadFromLevel(QFFile& file, KTEngine& world) override
    {
        // A read that fails with a negative result is refused in the same way as the value
        // Refused.
        if (file.ReadWriteValue(value) < 0 || value == Refused) return false;
        // A soldier's objects join the world while the soldier reads: before the soldier.
        if (value == Carries)
            world.AddElement(new RecordElement(KTElementKind::Object, false), true, true, -1);
        // Objects join the world while they read, as their class does.
        if (KTElementKind::CategoryOf(Kind()) == KTElementCategory::Object)
            world.AddElement(this, true, true, -1);
        // Stands after both joins above: an object is already in the world's list when the report
        // is thrown, while a soldier is still known to the loader alone.
        if (value == Fatal) ReportError(true, "KTengine", __LINE__, "a record that ends the load");
        // An effect's record may leave it with another code; the loader gives it back its own.
        if (Kind() == KTElementKind::Effect) SetClassCode(KTElementClassCode::MaskedEffect);
        return true;
    }
    void SetFromProtoLevel(bool fromProto) override { fromProtoLevel = fromProto ? 1 : 0; }
    // As a player character's flag does: stored, and told about on the bus.
    void SetActivated(bool on) override
    {
        // The flag is stored before the message goes out, so a listener that asks IsActivated gets
        // the new state.
        activated = on ? 1 : 0;
        KTMessageData message(on ? ElementCommand::PcActivated : ElementCommand::PcDeactivated, AsElement(),
                              0);
        KTMessenger::GetInstance()->Dispatch(message);
    }
    // Anything but 0 counts, so an element on which SetActivated was never called, still at -1,
    // also answers true.
    bool IsActivated() const override { return activated != 0; }
    void AfterLevelLoad(uint8_t graphicSwitch) override { afterLoad = graphicSwitch; }
    // The soldier is of the kind other soldiers of the common types perceive.
    bool MatchesClassMask(uint32_t mask) const override
    {
        return KTElementKind::IsSoldier(Kind()) && (mask & 0x10);
    }
    bool AddDetectable(int32_t id, uint32_t list) override
    {
        // Written as own id, list, then the id added: element 3 given element 2 for list 0 logs
        // "3:0<2".
        noticed.push_back(std::to_string(Id()) + ":" + std::to_string(list) + "<" + std::to_string(id));
        return true;
    }
    // Shared by all elements, which keeps the order of calls across them. It also outlives each
    // world, so a test that reads it clears it before loading.
    static inline std::vector<std::string> noticed;
    static inline int alive = 0;
    // The -1 here and in the flags below means the setter was not called, which 0 could not tell
    // apart from a call with 0 or false.
    int afterLoad = -1;
    uint16_t value = 0;
    bool shown;
    int fromProtoLevel = -1;
    int activated = -1;
};

// Makes the same class for every kind, which is what lets At cast without a check. The code is set
// afterwards because the constructor takes only the kind and the visibility.
class RecordFactory : public KTElementFactory {
public:
    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override
    {
        auto* element = new RecordElement(kind, shown);
        element->SetClassCode(code);
        return element;
    }
};

// Listens from construction to destruction, so it has to be made before the load whose messages it
// should catch. Messages of other types than KTMessageData are passed over.
class CommandRecorder : public KTMessageListener {
public:
    CommandRecorder() { KTMessenger::GetInstance()->AddListener(this); }
    ~CommandRecorder() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* data = dynamic_cast<KTMessageData*>(&message)) codes.push_back({data->code, data->value});
        return false;
    }
    std::vector<std::pair<ElementCommand, int32_t>> codes;
};

// Each value is written low byte first: 0xDEAD becomes the bytes AD DE.
std::string Records(std::initializer_list<uint16_t> values)
{
    std::string out;
    for (uint16_t v : values) out += std::string{char(v & 0xFF), char(v >> 8)};
    return out;
}

// Makes one record of each value, so {2, 3} gives two records and {} a chunk with none. The array
// of five holds a tag of exactly four letters and its closing zero; a literal of another length
// does not compile.
std::string Chunk(const char (&tag)[5], uint32_t version, std::initializer_list<uint16_t> values)
{
    std::vector<std::string> records;
    for (uint16_t v : values) records.push_back(Records({v}));
    fixtures::ChunkFileBuilder b;
    fixtures::ElementRecordsChunk(b, tag, version, records);
    return b.Str();
}

class KTElementChunksTest : public ::testing::Test {
public:
    KTElementChunksTest()
    {
        KTElementFactory::Set(&factory);
        std::string error;
        // An EXPECT, since the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(fixtures::WriteLevelPictures(dir.Path(), "demo", 640, 448, error)) << error;
        settings.folder = dir.Path().string();
        settings.protoLevelName = "demo";
        settings.missionFileName = "demo";
        settings.scriptsOn = false;
    }
    ~KTElementChunksTest() override { KTElementFactory::Set(nullptr); }

    // Both files are written anew from protoChunks and mission, so a test may change these between
    // two loads. The proto-level takes its level id from the same mission struct that the mission
    // file is built from.
    void WriteFiles()
    {
        fixtures::ChunkFileBuilder proto;
        proto.Begin("LWPL", 1);
        fixtures::MiscChunk(proto, mission.levelId, 0);
        // Put in before End, so the test's chunks lie inside the LWPL chunk.
        proto.Bytes(protoChunks);
        proto.End();
        testsupport::WriteFile(dir.Path() / "demo.lwp", proto.Str());
        testsupport::WriteFile(dir.Path() / "demo.lwm", fixtures::MissionFile(mission));
    }

    // Run's result is not looked at; tests of bad input wait for the FatalReport instead. When
    // that is thrown, load is destroyed first and then the world with the elements it owns, all
    // before the test catches it.
    std::unique_ptr<KTEngine> Load(KTLevelLoadHost* host = nullptr)
    {
        WriteFiles();
        auto world = std::make_unique<KTEngine>(nullptr, 800, 600, companions);
        // The sectors are added by hand before the load. Just one of them is a building, and the
        // tenant tests expect just one list of tenants.
        world->Grid().Sectors().Add(new KTSector);
        world->Grid().Sectors().Add(new KTSectorBuilding);
        KTLevelLoad load(*world, nullptr, settings, host);
        load.Run();
        return world;
    }

    // Takes a place in the element list, not an id; the two differ once a soldier carries an
    // object.
    static RecordElement& At(KTEngine& world, size_t i)
    {
        return *static_cast<RecordElement*>(world.Elements()[i]);
    }

    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    RecordFactory factory;
    KTWorldCompanions companions;
    fixtures::MissionSpec mission;
    std::string protoChunks;
    KTLevelLoadSettings settings;
};

// Row i is compared with element i, whose id is i as well. The proto-level's three records come
// first (0 to 2), then the mission's element chunks (3 to 6), then the trailing CART and BONU (7
// and 8).
TEST_F(KTElementChunksTest, EveryChunkMakesItsKindInFileOrder)
{
    protoChunks = Chunk("TGET", 7, {1}) + Chunk("ANIM", 2, {2, 3});
    mission.elementSubChunks = {Chunk("PRIS", 1, {4}), Chunk("TGET", 7, {5}), Chunk("CIVI", 6, {6}),
                                Chunk("EVIL", 6, {7}), Chunk("XXXX", 1, {99})};
    mission.trailingChunks = Chunk("CART", 2, {8}) + Chunk("BONU", 2, {9});
    CommandRecorder recorder;
    auto world = Load();

    struct Row {
        uint32_t kind;
        KTElementClassCode code;
        uint16_t value;
        bool shown;
    };
    const Row rows[] = {
        {KTElementKind::Target, KTElementClassCode::Target, 1, true},
        {KTElementKind::Effect, KTElementClassCode::Effect, 2, true},
        {KTElementKind::Effect, KTElementClassCode::Effect, 3, true},
        {KTElementKind::PlayerCharacter, KTElementClassCode::PlayerCharacter, 4, true},
        {KTElementKind::Target, KTElementClassCode::Target, 5, true},
        {KTElementKind::Civilian, KTElementClassCode::Civilian, 6, false},
        {KTElementKind::Soldier, KTElementClassCode::Soldier, 7, false},
        {KTElementKind::Mobile, KTElementClassCode::Mobile, 8, true},
        {KTElementKind::Object, KTElementClassCode::Object, 9, false},
    };
    ASSERT_EQ(world->Elements().size(), std::size(rows));  // the bonus is in once, the unknown one not at all
    for (size_t i = 0; i < std::size(rows); ++i) {
        RecordElement& e = At(*world, i);
        EXPECT_EQ(e.Id(), static_cast<int32_t>(i));
        EXPECT_EQ(e.Kind(), rows[i].kind) << i;
        // For rows 1 and 2 this shows that the loader gives the code back, as reading those
        // records had set MaskedEffect.
        EXPECT_EQ(e.ClassCode(), rows[i].code) << i;
        EXPECT_EQ(e.value, rows[i].value) << i;
        EXPECT_EQ(e.shown, rows[i].shown) << i;
    }
    // Elements 0 and 4 are both targets from a TGET chunk, the first in the proto-level and the
    // second in the mission, so only the file they came from sets them apart.
    EXPECT_EQ(At(*world, 0).fromProtoLevel, 1);
    EXPECT_EQ(At(*world, 4).fromProtoLevel, 0);
    EXPECT_EQ(At(*world, 3).activated, 0);
    EXPECT_EQ(world->ScriptObjects().size(), std::size(rows));
    size_t portraitsOff = 0;
    for (const auto& [code, value] : recorder.codes)
        if (code == ElementCommand::PcDeactivated && value == 0) ++portraitsOff;
    // SetActivated sends this message at each call with false, so switching the one mission
    // character off twice would give 2.
    EXPECT_EQ(portraitsOff, 1u);
}

// After loading: every element finished, the view on the first activated player character
// with its selection, the first notice of who perceives whom (the soldier the player
// characters, they the soldier and the object), then the aggression steps.
TEST_F(KTElementChunksTest, FinishingTheLoadedWorld)
{
    // Declared before world, so that the recorder the companions point to is still there when the
    // world is destroyed.
    RecordingMissionStart start;
    companions.start = &start;
    // Set to 0 so that the check of afterLoad below can tell the value passed on from the -1 of an
    // element that was not finished.
    settings.elementDisplaySwitch = 0;
    protoChunks = Chunk("TGET", 7, {1}) + Chunk("ANIM", 2, {2});
    mission.elementSubChunks = {Chunk("PRIS", 1, {3}), Chunk("EVIL", 6, {4})};
    mission.trailingChunks = Chunk("BONU", 2, {5});
    mission.points = {fixtures::BeamMeSpec{}};
    demo::GroupLoadHost group;
    RecordElement::noticed.clear();
    auto world = Load(&group);
    // 0 target, 1 effect, 2 mission PC (not activated), 3 soldier, 4 bonus, 5 group PC.
    ASSERT_EQ(world->Elements().size(), 6u);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(At(*world, i).afterLoad, 0) << i;
    EXPECT_EQ(world->loadedElementCount, 6u);
    // Both player characters get a "rate" call, but the view is centred on 5 alone, because 2 is
    // not activated.
    EXPECT_EQ(start.calls,
              (std::vector<std::string>{"cycles", "centre 5", "aggression 0", "rate 2", "rate 5"}));
    // Soldier 3 gets player characters 2 and 5 in list 0, each of them gets the soldier in list 0,
    // and then each gets the bonus 4 in list 2. The target 0 and the effect 1 take no part.
    EXPECT_EQ(RecordElement::noticed,
              (std::vector<std::string>{"3:0<2", "3:0<5", "2:0<3", "5:0<3", "2:2<4", "5:2<4"}));

    // No activated player character: the interface takes its floor from the view's band.
    struct BandRecorder : KTMessageListener {
        BandRecorder() { KTMessenger::GetInstance()->AddListener(this); }
        ~BandRecorder() override { KTMessenger::GetInstance()->RemoveListener(this); }
        bool HandleEvent(KTMessage& message) override
        {
            if (auto* code = dynamic_cast<KTMessageCode*>(&message);
                code && code->code == GameCommand::SetFloorFromView)
                bands.push_back(code->value);
            return false;
        }
        std::vector<int32_t> bands;
    } bands;
    start.calls.clear();
    // Loaded without the group host this time, which leaves no activated player character. The
    // first world lives until the new one is loaded, as the assignment comes last.
    world = Load();
    EXPECT_EQ(bands.bands, std::vector<int32_t>{3});
    EXPECT_EQ(start.calls.front(), "cycles");
    EXPECT_EQ(std::count(start.calls.begin(), start.calls.end(), "centre 5"), 0);
}

// The mission start: the script's "Initialize" only with scripts on, the interface refreshed,
// effects without frame sounds, the AI's first placing and the listener.
TEST_F(KTElementChunksTest, StartingTheMission)
{
    RecordingMissionStart start;
    companions.start = &start;
    protoChunks = Chunk("ANIM", 2, {2});
    mission.elementSubChunks = {Chunk("CIVI", 6, {4})};
    struct RefreshRecorder : KTMessageListener {
        RefreshRecorder() { KTMessenger::GetInstance()->AddListener(this); }
        ~RefreshRecorder() override { KTMessenger::GetInstance()->RemoveListener(this); }
        bool HandleEvent(KTMessage& message) override
        {
            if (auto* code = dynamic_cast<KTMessageCode*>(&message);
                code && code->code == GameCommand::Refresh)
                ++refreshes;
            return false;
        }
        int refreshes = 0;
    } refresh;
    // Each turn loads a world of its own, so the start without scripts does not follow on one with
    // them.
    for (bool scripts : {true, false}) {
        auto world = Load();
        // Drops what the load itself logged, leaving only the calls of StartMission to compare.
        start.calls.clear();
        world->StartMission(scripts);
        std::vector<std::string> expected{"frame sounds 0", "AI", "listener"};
        if (scripts) expected.insert(expected.begin(), "Initialize");
        EXPECT_EQ(start.calls, expected) << scripts;
    }
    // The recorder spans both turns, loads included: one refresh for each start, with scripts or
    // without, and none from loading.
    EXPECT_EQ(refresh.refreshes, 2);
}

TEST_F(KTElementChunksTest, FourSubChunksAdvanceFiveEach)
{
    // The chunks hold no records, so the steps of 5 counted below cannot come from reading any.
    mission.elementSubChunks = {Chunk("CIVI", 6, {}), Chunk("EVIL", 6, {}), Chunk("TGET", 7, {})};
    demo::GroupLoadHost host;
    Load(&host);
    EXPECT_EQ(std::count(host.steps.begin(), host.steps.end(), 5.0f), 4);
}

TEST_F(KTElementChunksTest, HumanTenantsOnlyAndBadRecordsStop)
{
    mission.elementSubChunks = {Chunk("CIVI", 6, {1}), Chunk("TGET", 7, {2})};
    // Place 0 is the civilian and place 1 the target, so only the first stays a tenant and the
    // second brings the warning.
    mission.tenants = {{0, 1}};
    testsupport::CollectWarnings warnings;
    auto world = Load();
    ASSERT_EQ(world->buildingTenants.size(), 1u);
    EXPECT_EQ(world->buildingTenants[0], std::vector<int32_t>{0});
    EXPECT_TRUE(warnings.Saw("VERBOTEN : A building occupant is not a human !"));

    struct Row {
        const char* name;
        std::string chunk;
        const char* text;
    };
    const Row rows[] = {
        {"refused record", Chunk("EVIL", 6, {3, Refused}), "Chunk \"%s\" record %u cannot be read !"},
        {"wrong version", Chunk("EVIL", 5, {3}), ""},
        {"count past the end",
         [] {
             // The count announces two records but only one u16 follows it.
             fixtures::ChunkFileBuilder b;
             b.Begin("CIVI", 6).U16(2).U16(1).End();
             return b.Str();
         }(),
         ""},
    };
    for (const Row& row : rows) {
        // The tenants named above would point at places that these rows' files do not fill in the
        // same way.
        mission.tenants.clear();
        mission.elementSubChunks = {row.chunk};
        try {
            Load();
            ADD_FAILURE() << row.name << ": loaded";
        } catch (const testsupport::FatalReport& report) {
            // The report keeps its format unexpanded, which is why the expected text still has %s
            // and %u in it.
            EXPECT_NE(report.format.find(row.text), std::string::npos) << row.name << ": " << report.format;
        }
        // The throw leaves the load in the middle of its chunks, so the open ones are cleared
        // before the next row loads.
        ClearOpenChunks();
    }
}

// Tenants are named by their place in the element list as the load built it: the object the
// first soldier carries came into the list before the soldier, though the soldier was made first.
TEST_F(KTElementChunksTest, TenantsAreNamedByTheirPlaceInTheElementList)
{
    // The first soldier is made, then its object joins the list while its record is read, then the
    // soldier itself joins. The list becomes object, carrier, second soldier, and places 1 and 2
    // are the two soldiers.
    mission.elementSubChunks = {Chunk("EVIL", 6, {Carries, 3})};
    mission.tenants = {{1, 2}};
    testsupport::CollectWarnings warnings;
    auto world = Load();
    ASSERT_EQ(world->Elements().size(), 3u);
    const KTWorldElement* carrier = world->Elements()[1];
    const KTWorldElement* second = world->Elements()[2];
    ASSERT_EQ(carrier->Kind(), KTElementKind::Soldier);
    ASSERT_EQ(world->Elements()[0]->Kind(), KTElementKind::Object);
    EXPECT_LT(carrier->Id(), world->Elements()[0]->Id()) << "the soldier was made before its object";
    ASSERT_EQ(world->buildingTenants.size(), 1u);
    EXPECT_EQ(world->buildingTenants[0], (std::vector<int32_t>{carrier->Id(), second->Id()}));
    // A place taken for an id, or counted by soldier records, could name the object and bring this
    // warning.
    EXPECT_FALSE(warnings.Saw("VERBOTEN : A building occupant is not a human !"));
}

// An element whose record ends the load with a fatal report goes with the world: the world owns
// what it took, the loader the one it was reading.
TEST_F(KTElementChunksTest, AFatalReportWhileARecordIsReadLeavesNoElementBehind)
{
    // The first case fails with one soldier in the world and one still with the loader. The second
    // adds a carried object that the world owns. In the third the failing bonus is already in the
    // world while the loader is still reading it, so both have a hold on it.
    const struct {
        const char* name;
        std::string elements;
        std::string trailing;
    } cases[] = {
        {"a soldier", Chunk("EVIL", 6, {3, Fatal}), ""},
        {"a soldier after one with an object", Chunk("EVIL", 6, {Carries, Fatal}), ""},
        {"a bonus that joined the world", "", Chunk("BONU", 2, {9, Fatal})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the bonus case would still load the soldiers of the one before
        // and fail on them.
        mission.elementSubChunks.clear();
        if (!c.elements.empty()) mission.elementSubChunks = {c.elements};
        mission.trailingChunks = c.trailing;
        EXPECT_THROW(Load(), testsupport::FatalReport);
        ClearOpenChunks();
        // More than 0 would mean an element left behind, less than 0 one that was deleted twice.
        EXPECT_EQ(RecordElement::alive, 0);
    }
}

TEST_F(KTElementChunksTest, AClassCodeWithoutAClassStopsTheLoadNamingChunkRecordAndCode)
{
    // A factory that makes everything but mobile elements, and no factory at all.
    struct NoMobiles : RecordFactory {
        KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override
        {
            return code == KTElementClassCode::Mobile ? nullptr : RecordFactory::Create(kind, code, shown);
        }
    } noMobiles;
    for (KTElementFactory* installed :
         {static_cast<KTElementFactory*>(&noMobiles), static_cast<KTElementFactory*>(nullptr)}) {
        // The null entry comes second, so the local noMobiles is no longer installed when it goes
        // out of scope.
        KTElementFactory::Set(installed);
        mission.trailingChunks = Chunk("CART", 2, {1, 2});
        // EXPECT_THROW swallows the exception, so the text is read from the collected reports,
        // where tag, record and code are already filled in. Two records are given, and the load
        // has to stop at record 0.
        testsupport::CollectWarnings reports;
        EXPECT_THROW(Load(), testsupport::FatalReport);
        EXPECT_TRUE(reports.Saw("Chunk \"CART\" record 0: no element class of code 0x1003 !"))
            << (reports.Texts().empty() ? "" : reports.Texts().back());
        ClearOpenChunks();
    }
}

}  // namespace

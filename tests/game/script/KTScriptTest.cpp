// The script host: the registry of script objects, the recording a new scriptable object
// closes, and what handles name before and after a savegame.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptElementNatives.h"
#include "game/script/KTScriptMachine.h"
#include "game/sequences/KTSequence.h"
#include "game/world/WorldFixture.h"
#include "support/TestSupport.h"
#include "tools/ScriptTestNatives.h"

namespace {

using KTScriptHandle::Kind;
using worldtest::TestElement;

// A world of count registered elements (the first a player character) and the host installed.
struct HostWorld {
    explicit HostWorld(int count = 10)
    {
        KTScriptHost::Set(&host);
        world = std::make_unique<KTEngine>(nullptr, 800, 600);
        for (int i = 0; i < count; ++i) {
            auto* e = new TestElement(i == 0 ? KTElementKind::PlayerCharacter : KTElementKind::Civilian);
            world->AddElement(e, true, true, -1);
            ids.push_back(e->Id());
        }
    }
    ~HostWorld()
    {
        world.reset();
        KTScriptHost::Set(nullptr);
    }
    KTScript host;
    std::unique_ptr<KTEngine> world;
    std::vector<int32_t> ids;
};

TEST(KTScriptRegistry, UnregisteringMovesTheLaterEntriesDown)
{
    HostWorld w;
    KTScript::UnregisterObject(KTScriptHandle::Element(w.ids[3]));
    ASSERT_EQ(KTScript::RegistrySize(), 9u);
    for (int i = 3; i < 9; ++i) EXPECT_EQ(w.world->ScriptObjects()[i], w.ids[i + 1]);
    EXPECT_FALSE(KTScript::IsRegisteredObject(KTScriptHandle::Element(w.ids[3])));
    // Unregistering what is not registered changes nothing.
    KTScript::UnregisterObject(KTScriptHandle::Element(w.ids[3]));
    KTScript::UnregisterObject(KTScriptHandle::Make(Kind::Gate, w.ids[4]));
    EXPECT_EQ(KTScript::RegistrySize(), 9u);
    EXPECT_TRUE(KTScript::RegisterObject(KTScriptHandle::Element(w.ids[3])));
    EXPECT_EQ(w.world->ScriptObjects().back(), w.ids[3]);
}

TEST(KTScriptRegistry, SetObjectAtGrowsTheRegistryWithEmptyEntries)
{
    HostWorld w;
    auto* late = new TestElement(KTElementKind::Effect);
    w.world->AddElement(late, false, true, -1);
    KTScript::SetObjectAt(KTScriptHandle::Element(late->Id()), 12);
    ASSERT_EQ(KTScript::RegistrySize(), 13u);
    EXPECT_EQ(w.world->ScriptObjects()[10], -1);
    EXPECT_EQ(w.world->ScriptObjects()[11], -1);
    EXPECT_EQ(w.world->ScriptObjects()[12], late->Id());
    EXPECT_EQ(KTScript::Element(KTScriptHandle::Element(late->Id())), late);
}

// None, another kind's handle with an element's index, and an id the registry lacks are all
// unregistered; the bare id of element 0 is not its handle.
TEST(KTScriptRegistry, OnlyAHandleOfARegisteredElementIsRegistered)
{
    HostWorld w;
    auto* loose = new TestElement(KTElementKind::PlayerCharacter);
    w.world->AddElement(loose, false, true, -1);
    struct Case {
        const char* what;
        uint32_t handle;
        bool registered;
    };
    const Case cases[] = {
        {"none", 0, false},
        {"a registered element", KTScriptHandle::Element(w.ids[0]), true},
        {"a bare id", static_cast<uint32_t>(w.ids[1]), false},
        {"a gate slot", KTScriptHandle::Make(Kind::Gate, w.ids[1]), false},
        {"an element not registered", KTScriptHandle::Element(loose->Id()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KTScript::IsRegisteredObject(c.handle), c.registered);
        EXPECT_EQ(KTScript::Element(c.handle) != nullptr, c.registered);
    }
}

TEST(KTScriptRecording, AScriptableObjectMadeDuringARecordingClosesIt)
{
    HostWorld w;
    KTScript::SetRecordingLevel(3);
    KTScript::SetRecordedSequence(std::make_unique<KTSequence>());
    KTScript::Movers().push_back(w.ids[0]);
    KTScript::ReachedPositions().emplace_back();
    {
        KTScriptable made;
        EXPECT_EQ(KTScript::RecordingLevel(), 0u);
        EXPECT_EQ(KTScript::RecordedSequence(), nullptr);
        EXPECT_EQ(KTScript::Movers().size(), 1u);  // the reserved positions stay
    }
    // The world's end forgets them.
    w.world.reset();
    EXPECT_TRUE(KTScript::Movers().empty());
    EXPECT_TRUE(KTScript::ReachedPositions().empty());
}

// The handle of a deleted element names nothing, and natives report it as an invalid actor.
TEST(KTScriptHandles, AnElementsHandleNamesNothingOnceTheElementIsDeleted)
{
    HostWorld w;
    testsupport::CollectWarnings warnings;
    const uint32_t pc = KTScriptHandle::Element(w.ids[0]);
    EXPECT_TRUE(KTScriptElementNatives::IsActorPC(pc));
    EXPECT_FALSE(KTScriptElementNatives::IsActorPC(KTScriptHandle::Element(w.ids[1])));
    KTWorldElement* element = KTScript::Element(pc);
    ASSERT_NE(element, nullptr);
    w.world->RemoveAndDeleteAfterStep(element);
    w.world->Update();  // the step deletes what it was given
    EXPECT_EQ(KTScript::Element(pc), nullptr);
    EXPECT_TRUE(warnings.Texts().empty());
    EXPECT_FALSE(KTScriptElementNatives::IsActorPC(pc));
    EXPECT_FALSE(KTScriptElementNatives::IsActorPC(KTScriptHandle::Make(Kind::Patch, w.ids[0])));
    EXPECT_FALSE(KTScriptElementNatives::IsActorPC(0));  // none: quietly false
    EXPECT_EQ(warnings.Count("(\"IsActorPC\") : invalid actor"), 2u);
}

// A class holding an Actor and a gate handle (a plain int to the savegame).
const char* const kHolder =
    "class Holder\n"
    "member Actor Hero 0\n"
    "member int Door 4\n"
    "member Location Place 8\n"
    "function Initialize\n"
    " beginfunction 4, 0\n"
    " assignconsti S0, 0\n"
    " returnvalue S0\n";

// A world like the saved one: the same elements in the same order, and two gates.
std::unique_ptr<HostWorld> MissionWorld()
{
    auto w = std::make_unique<HostWorld>(4);
    for (int i = 0; i < 2; ++i) w->world->Grid().Gates().Add(new KTGateBase);
    return w;
}

uint32_t Member(QFSimpleVirtualMachine& m, uint32_t offset)
{
    uint32_t v;
    std::memcpy(&v, m.Members().At(offset), 4);
    return v;
}

TEST(KTScriptHandles, ActorAndGateHandlesInMembersNameTheSameObjectsAfterALoad)
{
    testsupport::ScratchDir dir;
    QFSimpleVirtualMachine::Shutdown();
    std::string error;
    ASSERT_TRUE(scripttest::LoadScript(kHolder, QFSimpleVirtualMachine::Program(), error)) << error;
    int32_t heroId = -1;
    {
        auto saved = MissionWorld();
        KTScriptMachine m;
        ASSERT_TRUE(m.Bind("Holder"));
        heroId = saved->ids[2];
        const uint32_t values[] = {KTScriptHandle::Element(heroId), KTScriptHandle::Make(Kind::Gate, 1), 0};
        std::memcpy(m.Members().At(0), values, sizeof values);
        QFFile file;
        ASSERT_EQ(file.Open(dir / "state", QFFile::ModeWrite), 0);
        ASSERT_TRUE(m.SaveState(file));
    }
    // The saved bytes hold the element's id, not its handle.
    const std::string bytes = testsupport::ReadFile(dir / "state");
    int32_t savedId;
    std::memcpy(&savedId, bytes.data(), 4);
    EXPECT_EQ(savedId, heroId);

    auto loaded = MissionWorld();
    KTScriptMachine m;
    ASSERT_TRUE(m.Bind("Holder"));
    QFFile file;
    ASSERT_EQ(file.Open(dir / "state", QFFile::ModeRead), 0);
    ASSERT_TRUE(m.SaveState(file));
    KTWorldElement* hero = KTScript::Element(Member(m, 0));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->Id(), heroId);
    EXPECT_EQ(hero, loaded->world->FindById(heroId));
    EXPECT_EQ(KTScript::Gate(Member(m, 4)), loaded->world->Grid().Gates().At(1));
    EXPECT_EQ(Member(m, 8), 0u);  // no location: none again
    m.Unbind();
    QFSimpleVirtualMachine::Shutdown();
}

// A script zone of the level's table is saved as a point inside it and read back as a point.
TEST(KTScriptHandles, ASavedLocationOfAScriptZoneReadsBackAsAPoint)
{
    testsupport::ScratchDir dir;
    HostWorld w(1);
    KTFastFindGrid& grid = w.world->Grid();
    auto* zone = new KTSectorScript;
    zone->id = grid.Sectors().Count();
    zone->layer = 1;
    zone->bounds = QFGeoBoundingBox2D(10.0f, 20.0f);
    zone->bounds.max = QFGeoPoint2D(30.0f, 60.0f);
    grid.Sectors().Add(zone);
    grid.ScriptObjects().Add(KTScriptObjectRef{nullptr, zone});
    const uint32_t handle = KTScriptHandle::Make(Kind::LevelLocation, 0);
    EXPECT_EQ(KTScript::LocationKind(handle), 2);
    EXPECT_EQ(KTScript::Zone(handle), zone);
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "location", QFFile::ModeWrite), 0);
        uint32_t value = handle;
        KTEngine::SerializeLocation(file, &value);
    }
    QFFile file;
    ASSERT_EQ(file.Open(dir / "location", QFFile::ModeRead), 0);
    uint32_t value = 0;
    KTEngine::SerializeLocation(file, &value);
    ASSERT_TRUE(KTScriptHandle::Is(value, Kind::PointLocation));
    EXPECT_EQ(KTScript::LocationKind(value), 0);
    const KTMapPointRef* point = KTScript::Point(value);
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->x, 20.0f);
    EXPECT_EQ(point->y, 40.0f);
    EXPECT_EQ(point->layer, 1);
    EXPECT_EQ(point->sector, zone);
    EXPECT_EQ(KTScript::Zone(value), nullptr);
}

}  // namespace

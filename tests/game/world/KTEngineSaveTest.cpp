#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTArchiveVersions.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTDetectable.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTLevelCounters.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTEngine.h"
#include "platform/PlatformClock.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoSaveGames.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/SaveGameFiles.h"
#include "tools/SilentInterface.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// The same length, and no byte apart (the first that differs is named).
void ExpectSameBytes(const std::string& bytes, const std::string& expected)
{
    ASSERT_EQ(bytes.size(), expected.size());
    const auto differs = std::mismatch(bytes.begin(), bytes.end(), expected.begin());
    EXPECT_EQ(differs.first, bytes.end())
        << "the bytes differ from offset " << (differs.first - bytes.begin());
}

using Positions = std::map<int32_t, std::pair<float, float>>;

Positions PositionsOf(KTEngine& world)
{
    Positions out;
    for (KTWorldElement* element : world.Elements())
        if (KTElement* shell = element->AsElement())
            out[element->Id()] = {shell->Placement().mapPosition.x, shell->Placement().mapPosition.y};
    return out;
}

// The system's clock with its calendar standing still: the AI seeds the generator with the
// calendar second of each save, and two saves of one world are to give the same bytes.
class FixedCalendarClock final : public platform::Clock {
public:
    uint32_t TickCount() override { return system.TickCount(); }
    uint64_t PerformanceCounter() override { return system.PerformanceCounter(); }
    uint64_t PerformanceFrequency() override { return system.PerformanceFrequency(); }
    void Sleep(uint32_t milliseconds) override { system.Sleep(milliseconds); }
    uint32_t CalendarSeconds() override { return 1700000000; }
    platform::SystemClock system;
};

// The demo mission's worlds, and its golden savegame after 500 steps with the world's positions
// over the next 100 steps, made once for the suite.
class WorldSave : public ::testing::Test {
protected:
    fixtures::SilentInterfaceScope silentInterface;

    static void SetUpTestSuite()
    {
        fixtures::SilentInterfaceScope suiteInterface;
        platform::SetClock(&s_clock);
        s_dir = new testsupport::ScratchDir;
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(s_dir->Path() / "tree", error)) << error;
        s_worlds = new demo::DemoSaveWorlds(s_dir->Path() / "tree", true);
        ASSERT_TRUE(s_worlds->Ready(error)) << error;
        std::unique_ptr<KTEngine> world = s_worlds->NewWorld(error);
        ASSERT_TRUE(world) << error;
        for (int i = 0; i < 500; ++i) world->Update();
        world->civilianVictims = 7;
        s_saved = PositionsOf(*world);
        s_golden = s_dir->Path() / "golden";
        ASSERT_TRUE(demo::WriteWorldSaveGame(*world, s_golden.string(), KTArchiveVersion::Written, error))
            << error;
        for (int i = 0; i < 100; ++i) {
            world->Update();
            s_after.push_back(PositionsOf(*world));
        }
        s_worlds->EndWorld(world);
    }
    static void TearDownTestSuite()
    {
        delete s_worlds;
        delete s_dir;
        KTMessenger::DeleteInstance();
        platform::SetClock(nullptr);
    }

    std::unique_ptr<KTEngine> Fresh()
    {
        std::string error;
        std::unique_ptr<KTEngine> world = s_worlds->NewWorld(error);
        EXPECT_TRUE(world) << error;
        return world;
    }
    // The golden savegame written again at the version, through a fresh world.
    std::filesystem::path AtVersion(uint32_t version)
    {
        const std::filesystem::path path = s_dir->Path() / ("v" + std::to_string(version));
        std::string error;
        EXPECT_TRUE(demo::ConvertDemoSaveGame(*s_worlds, s_golden.string(), path.string(), version, error))
            << error;
        return path;
    }
    bool Read(KTEngine& world, const std::filesystem::path& path)
    {
        std::string error;
        return demo::ReadWorldSaveGame(world, path.string(), error);
    }
    std::filesystem::path Write(KTEngine& world, const std::string& name)
    {
        const std::filesystem::path path = s_dir->Path() / name;
        std::string error;
        EXPECT_TRUE(demo::WriteWorldSaveGame(world, path.string(), KTArchiveVersion::Written, error))
            << error;
        return path;
    }
    void End(std::unique_ptr<KTEngine>& world) { s_worlds->EndWorld(world); }

    testsupport::FatalThrows fatal;
    static testsupport::ScratchDir* s_dir;
    static demo::DemoSaveWorlds* s_worlds;
    static std::filesystem::path s_golden;
    static Positions s_saved;  // when the golden savegame was written
    static std::vector<Positions> s_after;
    static FixedCalendarClock s_clock;
};

testsupport::ScratchDir* WorldSave::s_dir = nullptr;
demo::DemoSaveWorlds* WorldSave::s_worlds = nullptr;
std::filesystem::path WorldSave::s_golden;
Positions WorldSave::s_saved;
std::vector<Positions> WorldSave::s_after;
FixedCalendarClock WorldSave::s_clock;

// The group's player characters come back with records of their own, named by their profiles.
TEST_F(WorldSave, ALoadedWorldSavesTheSameBytes)
{
    std::unique_ptr<KTEngine> world = Fresh();
    ASSERT_TRUE(Read(*world, s_golden));
    EXPECT_EQ(world->WorldTime(), 500u);
    EXPECT_EQ(world->civilianVictims, 7u);
    ASSERT_NO_FATAL_FAILURE(ExpectSameBytes(ReadFile(Write(*world, "again")), ReadFile(s_golden)));
    End(world);
}

// What the golden lacks: a player character with a gun in its hands and ammunition carried, and a
// bullet in flight. Saved, read into a fresh world and saved again, the bytes stay the same.
TEST_F(WorldSave, AHeldGunACarriedObjectAndABulletInFlightSaveTheSameBytesAgain)
{
    std::unique_ptr<KTEngine> world = Fresh();
    ASSERT_TRUE(Read(*world, s_golden));
    KTElementActorPC* pc = nullptr;
    int32_t gun = -1, ammo = -1;
    for (KTWorldElement* element : world->Elements()) {
        if (!pc) pc = dynamic_cast<KTElementActorPC*>(element);
        if (auto* object = dynamic_cast<KTElementObject*>(element)) {
            const KTObjectProfile* profile = object->GetObjectProfile();
            if (profile && profile->type == KTObjectType::Gun && gun < 0) gun = object->Id();
            if (profile && profile->type == KTObjectType::Ammo && ammo < 0) ammo = object->Id();
        }
    }
    ASSERT_TRUE(pc && gun >= 0 && ammo >= 0);
    ASSERT_EQ(pc->CollectObject(gun), gun);
    ASSERT_EQ(pc->CollectObject(ammo), ammo);
    pc->SetHeldObject(gun);
    QFVector3 muzzle = pc->Placement().worldPosition;
    muzzle.z += 40;
    pc->FireBullet(muzzle, QFVector3(2, 0, 0));
    world->Update();
    const auto bullets = [](KTEngine& w) {
        return std::count_if(w.Elements().begin(), w.Elements().end(),
                             [](KTWorldElement* e) { return e->Kind() == KTElementKind::Bullet; });
    };
    ASSERT_EQ(bullets(*world), 1);
    const int32_t pcId = pc->Id();
    const uint32_t carried = pc->GetInventoryCount();
    const std::string first = ReadFile(Write(*world, "armed"));
    End(world);

    std::unique_ptr<KTEngine> again = Fresh();
    ASSERT_TRUE(Read(*again, s_dir->Path() / "armed"));
    EXPECT_EQ(bullets(*again), 1);
    auto* armed = dynamic_cast<KTElementActorPC*>(again->FindById(pcId));
    ASSERT_NE(armed, nullptr);
    ASSERT_NE(armed->HeldObject(), nullptr);
    EXPECT_EQ(armed->HeldObject()->Id(), gun);
    EXPECT_EQ(armed->GetInventoryCount(), carried);
    ASSERT_NO_FATAL_FAILURE(ExpectSameBytes(ReadFile(Write(*again, "armed-again")), first));
    End(again);
}

// The objects that the player characters saw when the game was saved are shown after the load,
// with their graphics, and stay shown while the characters go on seeing them.
TEST_F(WorldSave, ObjectsSeenWhenSavedShowAfterTheLoad)
{
    std::unique_ptr<KTEngine> world = Fresh();
    ASSERT_TRUE(Read(*world, s_golden));
    // Each object the player characters fully see, with the number of them that see it.
    std::map<int32_t, int> seen;
    for (int32_t id : world->PlayerCharacters())
        if (auto* pc = dynamic_cast<KTElementActorHuman*>(world->FindById(id)))
            for (const KTDetectable& record : pc->detections[KTEngine::ObjectsList])
                if (record.seen) ++seen[record.elementId];
    ASSERT_FALSE(seen.empty()) << "the golden savegame has objects in sight";
    for (int step = 0; step <= 3; ++step) {
        for (const auto& [id, watchers] : seen) {
            SCOPED_TRACE("object " + std::to_string(id) + ", step " + std::to_string(step));
            auto* object = dynamic_cast<KTElementObject*>(world->FindById(id));
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->SeenCount(), watchers);
            EXPECT_TRUE(object->IsDisplayed());
            EXPECT_GT(object->UpdateDisplayState(), 0);
            // Made again by the savegame in a running mission, it has its graphics to be drawn.
            ASSERT_NE(object->GetSprite(), nullptr);
            EXPECT_NE(object->GetSprite()->GetAnimationTable(), nullptr);
        }
        world->Update();
    }
    End(world);
}

// Without a campaign the savegame names no roster member: every player character it makes again
// has a record of its own, filled from the savegame, and takes its figure from the profile that
// record read, the group's two gangsters as the mission's own character.
TEST_F(WorldSave, ACharacterMadeAgainWithARecordOfItsOwnTakesItsFigureFromTheRecordsProfile)
{
    std::unique_ptr<KTEngine> world = Fresh();
    ASSERT_TRUE(Read(*world, s_golden));
    std::vector<std::string> profiles;
    for (int32_t id : world->PlayerCharacters()) {
        auto* pc = dynamic_cast<KTElementActorPC*>(world->FindById(id));
        ASSERT_NE(pc, nullptr);
        ASSERT_NE(pc->ownRecord, nullptr);
        EXPECT_EQ(pc->CharacterRecord(), pc->ownRecord.get());
        const KTCharacterProfile* profile = pc->ownRecord->GetProfile();
        ASSERT_NE(profile, nullptr) << id;
        profiles.push_back(profile->name);
        EXPECT_NE(pc->Sprite().table, nullptr) << profile->name;
        EXPECT_EQ(pc->Sprite().name, profile->spriteProfile) << profile->name;
    }
    // The group's members in the order of their arrival points, after the mission's own one.
    ASSERT_EQ(profiles.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(profiles.begin() + 1, profiles.end()),
              (std::vector<std::string>{"Vinnie", "Lou"}));
    End(world);
}

// The mobile element saved on its way back goes on back after a load, its rider with it.
TEST_F(WorldSave, ALoadedWorldStepsAsTheSavedOne)
{
    std::unique_ptr<KTEngine> world = Fresh();
    ASSERT_TRUE(Read(*world, s_golden));
    ASSERT_EQ(s_after.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        world->Update();
        ASSERT_EQ(PositionsOf(*world), s_after[size_t(i)]) << "step " << i;
    }
    End(world);
}

// The world's part begins after the header (16 bytes, 20 from the campaign stamp's version); the
// sound record of a world without a sound system is a single 0.
TEST_F(WorldSave, OlderVersionsKeepTheirLayoutAndRead)
{
    const std::string messenger = fixtures::ClassSignatureBytes("KTMessenger");
    // Signature 16, world time 4, cheat bits 4, developer flag 1, view and camera 24, scroll block
    // 284, tick, id and repulsive counters 12, movie effect 17, end flags 3, camera point and
    // follow mode 13.
    constexpr size_t headOfMessenger = 16 + 16 + 4 + 4 + 1 + 24 + 284 + 12 + 17 + 3 + 13;
    const struct {
        uint32_t version;
        size_t messengerAt;  // in the file
        uint32_t worldTime;  // as a fresh world reads it
    } cases[] = {
        {10, headOfMessenger - 4 + 1, 0},  // no world time; the sound's byte before the messenger
        {12, headOfMessenger + 1, 500},   {13, headOfMessenger, 500},  // the sound after the elements
        {15, headOfMessenger + 4, 500},   {KTArchiveVersion::Written, headOfMessenger + 4, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        const std::string bytes = ReadFile(AtVersion(c.version));
        ASSERT_GT(bytes.size(), c.messengerAt + 16);
        EXPECT_EQ(bytes.substr(c.messengerAt, 16), messenger);
        if (c.messengerAt != headOfMessenger && c.messengerAt != headOfMessenger + 4) {
            EXPECT_EQ(bytes[c.messengerAt - 1], '\0');
        }
        std::unique_ptr<KTEngine> world = Fresh();
        ASSERT_TRUE(Read(*world, s_dir->Path() / ("v" + std::to_string(c.version))));
        EXPECT_EQ(world->WorldTime(), c.worldTime);
        // Every field after the gates read where it was written.
        EXPECT_EQ(world->civilianVictims, 7u);
        EXPECT_EQ(world->GetOverAggressivePC(), -1);
        End(world);
    }
    // The second end element is the only field between versions 15 and 16.
    EXPECT_EQ(ReadFile(AtVersion(16)).size(), ReadFile(AtVersion(15)).size() + 4);
}

// The elements the installed factory makes while it is in place, handed on to the factory
// installed before.
class MadeElements : public KTElementFactory {
public:
    MadeElements() : m_next(KTElementFactory::Get()) { KTElementFactory::Set(this); }
    ~MadeElements() override { KTElementFactory::Set(m_next); }
    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override
    {
        return Note(m_next->Create(kind, code, shown));
    }
    KTWorldElement* LoadFromMission(QFFile& file, KTEngine& world) override
    {
        return Note(m_next->LoadFromMission(file, world));
    }
    KTWorldElement* CreateSaved(KTElementClassCode code, KTStateHuman* character,
                                const KTObjectProfile* profile) override
    {
        return Note(m_next->CreateSaved(code, character, profile));
    }
    bool SerializeAI(QFFile& file) override { return m_next->SerializeAI(file); }
    bool Made(const KTWorldElement* element) const { return m_made.count(element) != 0; }

private:
    KTWorldElement* Note(KTWorldElement* element)
    {
        if (element) m_made.insert(element);
        return element;
    }
    KTElementFactory* m_next;
    std::set<const KTWorldElement*> m_made;
};

TEST_F(WorldSave, RecreatedElementsTakeTheirSavedIdsAndPlacesAndLevelElementsStay)
{
    std::unique_ptr<KTEngine> world = Fresh();
    std::set<int32_t> before;
    for (KTWorldElement* element : world->Elements()) before.insert(element->Id());
    // An element the read made is told by the factory's record of it, never by its address
    // against one the read deleted, which the allocator may hand out again.
    MadeElements made;
    ASSERT_TRUE(Read(*world, s_golden));
    bool sawObject = false, sawPc = false, sawSoldier = false;
    int32_t previous = -1;
    for (KTWorldElement* element : world->Elements()) {
        EXPECT_GT(element->Id(), previous);  // the saved (id) order
        previous = element->Id();
        switch (element->ClassCode()) {
            case KTElementClassCode::Object:
                sawObject = true;
                EXPECT_NE(element->GetObjectProfile(), nullptr);
                EXPECT_TRUE(made.Made(element));
                break;
            case KTElementClassCode::PlayerCharacter:
                sawPc = true;
                EXPECT_TRUE(made.Made(element));
                EXPECT_NE(s_saved.at(element->Id()), std::make_pair(0.0f, 0.0f));
                break;
            case KTElementClassCode::Soldier:
                sawSoldier = true;
                EXPECT_TRUE(before.count(element->Id()));
                EXPECT_FALSE(made.Made(element));
                break;
            default:
                break;
        }
    }
    EXPECT_TRUE(sawObject && sawPc && sawSoldier);
    EXPECT_EQ(world->PlayerCharacters().size(), 3u);
    // Every element, made again or kept from the level, stands where it stood when saved.
    EXPECT_EQ(PositionsOf(*world), s_saved);
    End(world);
}

TEST_F(WorldSave, LevelElementsAreMatchedByClassCodeAndId)
{
    // A level element gone when the game was saved leaves the fresh world.
    std::unique_ptr<KTEngine> saved = Fresh();
    KTWorldElement* soldier = nullptr;
    for (KTWorldElement* element : saved->Elements())
        if (element->ClassCode() == KTElementClassCode::Soldier) soldier = element;
    ASSERT_NE(soldier, nullptr);
    const int32_t gone = soldier->Id();
    saved->RemoveAndDeleteAfterStep(soldier);
    saved->Update();
    const std::filesystem::path without = Write(*saved, "without-soldier");
    End(saved);
    std::unique_ptr<KTEngine> world = Fresh();
    ASSERT_NE(world->FindById(gone), nullptr);
    ASSERT_TRUE(Read(*world, without));
    EXPECT_EQ(world->FindById(gone), nullptr);
    End(world);
    // A listed element the level lacks fails the read.
    testsupport::CollectWarnings warnings;
    world = Fresh();
    world->RemoveAndDeleteAfterStep(world->FindById(gone));
    world->Update();
    EXPECT_FALSE(Read(*world, s_golden));
    EXPECT_TRUE(warnings.Saw("the savegame lists an element the level does not have"));
    End(world);
}

TEST_F(WorldSave, ReferencesReadAsNoneForMinusOneAndUnknownIds)
{
    std::unique_ptr<KTEngine> world = Fresh();
    const int32_t known = world->Elements().front()->Id();
    const std::filesystem::path path = s_dir->Path() / "references";
    {
        QFFile out;
        ASSERT_EQ(out.Open(path.string(), QFFile::ModeWrite), 0);
        for (int32_t id : {-1, 99999, -7, known}) out.ReadWriteValue(id);
    }
    QFFile in;
    ASSERT_EQ(in.Open(path.string(), QFFile::ModeRead), 0);
    for (int32_t expected : {-1, -1, -1, known}) {
        KTWorldElement* element = world->Elements().back();
        ASSERT_TRUE(world->SerializeElementPointer(in, element));
        EXPECT_EQ(element ? element->Id() : -1, expected);
    }
    // A failed read says so.
    testsupport::CollectWarnings warnings;
    int32_t id = known;
    EXPECT_FALSE(world->SerializeElementPointer(in, id));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
    End(world);
}

TEST_F(WorldSave, SelectionsHoldAnElementOnceAndALostCameraElementIsCleared)
{
    std::unique_ptr<KTEngine> world = Fresh();
    const int32_t pc = world->PlayerCharacters().back();
    world->Selection() = {pc, pc};
    // A camera element that is no command the manager holds.
    struct Stray : KTTimedElement {
        int32_t StepsLeft() const override { return 1; }
        void SetStepsLeft(int32_t) override {}
        void End() override {}
    } stray;
    world->View().SetCameraElement(&stray);
    const std::filesystem::path first = Write(*world, "twice");
    EXPECT_EQ(world->View().CameraElement(), nullptr);
    const std::filesystem::path second = Write(*world, "twice-again");
    // The same bytes: the stray element was written as the single 0 of none.
    EXPECT_EQ(ReadFile(first), ReadFile(second));
    End(world);
    world = Fresh();
    ASSERT_TRUE(Read(*world, second));
    EXPECT_EQ(world->Selection(), std::vector<int32_t>{pc});
    End(world);
}

// A throw's point (its field 5) and a camera's point (its field 13) travel with their commands.
TEST_F(WorldSave, AThrowsPointAndACamerasPointSurviveASaveGame)
{
    std::unique_ptr<KTEngine> world = Fresh();
    const int32_t pc = world->PlayerCharacters().back();
    auto sequence = std::make_unique<KTSequence>();
    auto throwing =
        std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(ActorCommand::Throw), pc);
    throwing->AddField(0, -1);
    throwing->AddField(5, QFVector3(321.5f, 123.25f, 4));
    auto camera =
        std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(WorldCommand::ScrollCamera), -1);
    camera->AddField(13, QFGeoPoint2D(640, 480));
    camera->AddField(14, 2);
    const int32_t throwId = throwing->Id(), cameraId = camera->Id();
    sequence->AddElement(std::move(throwing));
    sequence->AddElement(std::move(camera));
    KTSequenceManager::Current()->RegisterSequence(std::move(sequence));  // both wait in the queue
    const std::filesystem::path saved = Write(*world, "points");
    End(world);
    world = Fresh();
    ASSERT_TRUE(Read(*world, saved));
    KTSequenceManager* manager = KTSequenceManager::Current();
    auto* throwBack = dynamic_cast<KTSequenceElementGeneric*>(manager->FindElement(throwId));
    auto* cameraBack = dynamic_cast<KTSequenceElementGeneric*>(manager->FindElement(cameraId));
    ASSERT_TRUE(throwBack && cameraBack);
    const QFVector3 at = throwBack->GetField<QFVector3>(5);
    EXPECT_EQ(std::tuple(at.x, at.y, at.z), std::tuple(321.5f, 123.25f, 4.0f));
    EXPECT_EQ(throwBack->FindField(0), -1);
    EXPECT_EQ(cameraBack->GetField<QFGeoPoint2D>(13), QFGeoPoint2D(640, 480));
    EXPECT_EQ(cameraBack->FindField(14), 2);
    ASSERT_NO_FATAL_FAILURE(ExpectSameBytes(ReadFile(Write(*world, "points-again")), ReadFile(saved)));
    End(world);
}

TEST_F(WorldSave, AFailedReadAnswersFalse)
{
    const std::string golden = ReadFile(s_golden);
    testsupport::CollectWarnings warnings;
    const struct {
        const char* name;
        std::string bytes;
        const char* warning;
    } cases[] = {
        {"truncated", golden.substr(0, golden.size() - 3), "Serialize failed reason is"},
        {"half", golden.substr(0, golden.size() / 2), "Serialize failed reason is"},
        // The world's signature, right after the 20-byte header.
        {"signature", golden.substr(0, 20) + std::string(16, 'x') + golden.substr(36),
         "Digital signature of readed stream is not valid"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        warnings.Clear();
        const std::filesystem::path path = s_dir->Path() / c.name;
        WriteFile(path, c.bytes);
        std::unique_ptr<KTEngine> world = Fresh();
        EXPECT_FALSE(Read(*world, path));
        EXPECT_TRUE(warnings.Saw(c.warning));
        End(world);
    }
}

// The surrender mode is the world's to save: a load gives it back to the world and to the
// interface's button.
TEST_F(WorldSave, TheSurrenderModeSurvivesASaveGameAndReachesTheInterface)
{
    struct SurrenderInterface : fixtures::SilentInterface {
        void SetSurrenderState(uint8_t state) override { states.push_back(state); }
        std::vector<int> states;
    } ui;
    KTInterfaceServices* before = KTServices::Current().ui;
    KTInterfaceServices::Set(&ui);
    struct Restore {
        KTInterfaceServices* ui;
        ~Restore() { KTInterfaceServices::Set(ui); }
    } restore{before};
    for (const uint8_t surrender : {1, 0}) {
        std::unique_ptr<KTEngine> world = Fresh();
        world->surrender = surrender;
        const std::filesystem::path path = Write(*world, "surrender" + std::to_string(surrender));
        End(world);
        world = Fresh();
        world->surrender = surrender ? 0 : 1;
        ui.states.clear();
        ASSERT_TRUE(Read(*world, path));
        EXPECT_EQ(world->surrender, surrender);
        EXPECT_EQ(ui.states, std::vector<int>{surrender});
        End(world);
    }
}

// The scroll block names two surfaces, which are the world's own and never the file's: a file
// whose block names surfaces that exist, whole or cut inside the block, releases none of them.
TEST_F(WorldSave, SurfacesAScrollBlockNamesAreNeverTheFiles)
{
    const std::string golden = ReadFile(s_golden);
    const size_t block = demo::WorldScrollBlockOffset(KTArchiveVersion::Written);
    fixtures::MemorySurfaceHost host;
    s_worlds->SetSurfaces(&host);
    testsupport::CollectWarnings warnings;
    for (const bool cut : {true, false}) {
        SCOPED_TRACE(cut ? "cut inside the block" : "whole");
        std::unique_ptr<KTEngine> world = Fresh();
        ASSERT_TRUE(world);
        // Made before the read, as the interface's and the running world's are.
        const int32_t kept[2] = {host.CreateSurface(8, 8, 0), host.CreateSurface(8, 8, 0)};
        std::string bytes = golden;
        for (int k = 0; k < 2; ++k)
            for (int b = 0; b < 4; ++b) bytes[block + 8 + 4 * k + b] = char(uint32_t(kept[k]) >> (8 * b));
        if (cut) bytes.resize(block + 20);
        const std::filesystem::path path = s_dir->Path() / "surfaces";
        WriteFile(path, bytes);
        EXPECT_EQ(Read(*world, path), !cut);
        EXPECT_EQ(world->View().Scroll().surfaces[0], 0u);
        EXPECT_EQ(world->View().Scroll().surfaces[1], 0u);
        End(world);
        for (int32_t id : kept) {
            EXPECT_NE(host.Find(id), nullptr) << "surface " << id;
            host.DeleteSurface(id);
        }
    }
    s_worlds->SetSurfaces(nullptr);
    EXPECT_EQ(host.Count(), 0u) << "the worlds released their own surfaces";
}

// What a read sets beyond its world (the element and repulsive-point counters, the random
// generator) is as it was after a read that fails, wherever the file was cut.
TEST_F(WorldSave, AFailedReadLeavesTheCountersAndTheGeneratorAsTheyWere)
{
    const std::string golden = ReadFile(s_golden);
    testsupport::CollectWarnings warnings;
    for (size_t cut : {golden.size() - 1, golden.size() / 2, size_t(200)}) {
        SCOPED_TRACE(cut);
        std::unique_ptr<KTEngine> world = Fresh();
        ASSERT_TRUE(world);
        KTWorldElement::ResetIds(KTWorldElement::NextId() + 1000);
        KTLevelCounters::repulsivePointId = 54321;
        QFSeedRandom(4711);
        const auto before =
            std::make_tuple(KTWorldElement::NextId(), KTLevelCounters::repulsivePointId,
                            KTLevelCounters::sectorId, KTLevelCounters::lineId,
                            KTLevelCounters::sightObstacleSerial, KTEngine::voicePause, QFRandomState());
        const std::filesystem::path path = s_dir->Path() / "cut";
        WriteFile(path, golden.substr(0, cut));
        EXPECT_FALSE(Read(*world, path));
        EXPECT_EQ(
            std::make_tuple(KTWorldElement::NextId(), KTLevelCounters::repulsivePointId,
                            KTLevelCounters::sectorId, KTLevelCounters::lineId,
                            KTLevelCounters::sightObstacleSerial, KTEngine::voicePause, QFRandomState()),
            before);
        End(world);
    }
}

// A player character made again from a savegame is its noise's source under its saved id.
TEST_F(WorldSave, EachPlayerCharactersNoiseNamesItAfterALoad)
{
    std::unique_ptr<KTEngine> world = Fresh();
    ASSERT_TRUE(Read(*world, s_golden));
    size_t pcs = 0;
    for (KTWorldElement* element : world->Elements())
        if (auto* pc = dynamic_cast<KTElementActorPC*>(element)) {
            ++pcs;
            EXPECT_EQ(pc->noiseSource.ownerId, pc->Id());
        }
    EXPECT_GT(pcs, 0u);
    End(world);
}

// Scripts off (the "-NOSCRIPT" launch): the script states a savegame holds are stepped over.
TEST(WorldSaveScripts, ASaveWithScriptsReadsWithoutThem)
{
    fixtures::SilentInterfaceScope silentInterface;
    testsupport::FatalThrows fatal;
    testsupport::ScratchDir dir;
    const std::filesystem::path golden = dir.Path() / "golden";
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path() / "tree", error)) << error;
    {
        demo::DemoSaveWorlds worlds(dir.Path() / "tree", true);
        ASSERT_TRUE(demo::WriteDemoSaveGame(worlds, golden.string(), 50, error)) << error;
    }
    {
        demo::DemoSaveWorlds worlds(dir.Path() / "tree", false);
        std::unique_ptr<KTEngine> world = worlds.NewWorld(error);
        ASSERT_TRUE(world) << error;
        EXPECT_TRUE(demo::ReadWorldSaveGame(*world, golden.string(), error)) << error;
        EXPECT_EQ(world->WorldTime(), 50u);
        worlds.EndWorld(world);
    }
    KTMessenger::DeleteInstance();
}

// Mutated demo savegames, as the fuzz target reads them: every one ends in an answer, none in
// the program's end.
TEST_F(WorldSave, MutatedSaveGamesReadWithoutACrash)
{
    const std::string golden = ReadFile(s_golden);
    testsupport::CollectWarnings warnings;
    std::mt19937 random(53);
    for (int n = 0; n < 24; ++n) {
        std::string bytes = golden;
        const int flips = 1 + int(random() % 4);
        for (int f = 0; f < flips; ++f) bytes[random() % bytes.size()] = char(random());
        const std::filesystem::path path = s_dir->Path() / "mutant";
        WriteFile(path, bytes);
        std::unique_ptr<KTEngine> world = Fresh();
        // A bad savegame fails the load and the game goes on: no reader may end the program.
        try {
            Read(*world, path);
        } catch (const testsupport::FatalReport& report) {
            ADD_FAILURE() << "mutant " << n << ": fatal report \"" << report.format << "\"";
        }
        End(world);
    }
}

}  // namespace

// The console's cheats on the demo mission's characters: its soldier and civilian, its three
// player characters (the mission's own one deactivated) and the grenade profile of its tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "ConsoleFixture.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/app/KTToolbox.h"
#include "game/console/KTConsoleCheats.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTArtificialIntelligence.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementsFactory.h"
#include "game/elements/KTElementsPlayerControl.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sprites/KTFrameDictionary.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/KTWorldServices.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramAI.h"
#include "support/SilentPages.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"
#include "tools/SilentInterface.h"
#include "tools/SpriteBankFiles.h"

namespace {

// The demo mission's world with its group of two (and the mission's own deactivated player
// character), a console unlocked over it whose overlay is a recorder, and portraits that
// remember which are shown.
class ConsoleOnDemo : public ::testing::Test {
protected:
    // Stands in for the interface and keeps just enough state for the cheats to be observed: whose
    // portrait is shown, and who has no room for another item.
    struct Portraits : fixtures::SilentInterface {
        bool IsPortraitVisible(KTElement* pc) override { return shown.count(pc) != 0; }
        void SetPortraitVisible(KTElement* pc, bool visible) override
        {
            if (visible)
                shown.insert(pc);
            else
                shown.erase(pc);
        }
        // The characters listed have no room left in their strip.
        bool InventoryHasItemFor(KTElement* pc, KTElement*) override { return !full.count(pc); }
        // The pointers serve only as identities and are not owned. A test puts a character into
        // full to make the cheats pass it over.
        std::set<KTElement*> shown, full;
    };
    struct Pages : testsupport::SilentPages {
        void RunNewspaper() override { ++newspapers; }
        int newspapers = 0;
    };
    // The order matters: the copied tree comes before the sprites read from it, the element
    // factory and services before the world is loaded, and the world before the console that
    // points to it.
    void SetUp() override
    {
        std::string error;
        // A failed assertion in SetUp skips the test body, so no test runs on a half-built
        // mission. TearDown still runs, which is why it resets the program-wide pointers itself.
        ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
        sprites.emplace(dir.Path());
        KTElementFactory::Set(&factory);
        KTServiceSet set;
        set.ui = &portraits;
        set.pages = &pages;
        // The scope object keeps the services installed until TearDown resets it. Portraits and
        // pages are passed by address, and as members they outlive it.
        installed.emplace(set);
        KTConsoleOverlay::Set(&overlay);
        services.CreateWorld();
        KTLevelLoadSettings load;
        load.folder = (dir.Path() / "Data" / "Levels").string();
        load.protoLevelName = load.missionFileName = "demo";
        // The level's scripts stay off, so what the tests observe comes from the cheats and the
        // world's own steps.
        load.scriptsOn = false;
        ASSERT_TRUE(KTLevelLoad(World(), nullptr, load, &group).Run());
        console = std::make_unique<KTCheatConsole>();
        console->SetWorld(&World());
        // The digest of the test word has to be in the settings before the word is typed, since
        // typing it is what unlocks the console.
        settings.SetDigest(consoletest::DigestOf(consoletest::kTestWord));
        Enter(consoletest::kTestWord);
        ASSERT_FALSE(console->IsLocked());
        // Drops whatever unlocking recorded, so that each test begins with an empty record.
        overlay.calls.clear();
    }
    // Undone from the top down: the console holds a pointer to the world and goes first, then the
    // world goes while the overlay, services and factory are still in place. The messenger
    // instance is deleted last, so the next test starts without it.
    void TearDown() override
    {
        console.reset();
        services.DeleteWorld();
        KTConsoleOverlay::Set(nullptr);
        installed.reset();
        KTElementFactory::Set(nullptr);
        KTMessenger::DeleteInstance();
    }
    // Feeds the line one key at a time, as typing would, and returns the answer to the Return key:
    // false when the line closed the console.
    bool Enter(const std::string& line)
    {
        for (char c : line) console->OnKey(static_cast<uint8_t>(c));
        return console->OnKey(KTCheatConsole::kReturn);
    }
    KTEngine& World() { return *services.World(); }
    // Gives null both for an unknown id and for an element of another class. FullHouse uses this
    // to ask whether an owner is a player character, but callers that dereference the result must
    // be sure of the id.
    template <class Element>
    Element* Find(int32_t id)
    {
        KTWorldElement* element = World().FindById(id);
        return element ? dynamic_cast<Element*>(element->AsElement()) : nullptr;
    }
    // Looked up afresh at each call. With no soldiers in the level, at(0) throws, so a missing one
    // shows up as a test failure instead of a bad reference.
    KTElementActorNPC& Soldier() { return *Find<KTElementActorNPC>(World().Soldiers().at(0)); }
    KTElementActorNPC& Civilian()
    {
        for (int32_t id : World().Npcs())
            if (KTElementKind::IsCivilian(World().FindById(id)->Kind())) return *Find<KTElementActorNPC>(id);
        throw std::runtime_error("no civilian");
    }
    // Keeps the order of the world's own list. The tests depend on it when they index the
    // characters and when they expect the first one with room to be served.
    std::vector<KTElementActorPC*> Pcs()
    {
        std::vector<KTElementActorPC*> pcs;
        for (int32_t id : World().PlayerCharacters()) pcs.push_back(Find<KTElementActorPC>(id));
        return pcs;
    }
    // The damage commands held for the element: their two values.
    std::vector<std::pair<int32_t, int32_t>> DamageFor(int32_t id)
    {
        std::vector<std::pair<int32_t, int32_t>> found;
        KTSequenceManager& manager = World().SequenceManager();
        for (uint32_t s = 0; s < manager.SequenceCount(); ++s)
            for (uint32_t e = 0; e < manager.SequenceAt(s).ElementCount(); ++e)
                if (auto* damage =
                        dynamic_cast<const KTSequenceElementDamage*>(&manager.SequenceAt(s).ElementAt(e));
                    damage && damage->ActorId() == id && damage->type == int32_t(ActorCommand::Hit))
                    found.emplace_back(damage->lifeDamage, damage->stunDamage);
        return found;
    }
    // The grenades the character carries.
    int Grenades(KTElementActorPC& pc)
    {
        int count = 0;
        for (KTWorldElement* element : World().Elements())
            if (auto* object = dynamic_cast<KTElementObject*>(element->AsElement());
                object && object->ownerId == pc.Id() && object->profile &&
                object->profile->subtype == KTObjectSubtype::Grenade)
                ++count;
        return count;
    }

    // Declared first and so destroyed last: the sprites and the world built from this directory
    // are gone before it is.
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::optional<testsupport::DemoEffectSprites> sprites;
    KTElementsFactory factory;
    testsupport::ProgramAI programAI;
    KTElementsPlayerControl control;
    Portraits portraits;
    Pages pages;
    std::optional<KTServiceScope> installed;
    KTWorldServices services;
    demo::GroupLoadHost group;
    consoletest::RecordingOverlay overlay;
    consoletest::ScratchSettings settings;
    std::unique_ptr<KTCheatConsole> console;
};

TEST_F(ConsoleOnDemo, NukeHandsEachSoldierADeadlyDamageCommand)
{
    const int32_t soldier = Soldier().Id();
    Enter("nuke");
    EXPECT_EQ(overlay.Of("print "), (std::vector<std::string>{"Nuking ...", "Nuked 1 soldiers"}));
    EXPECT_EQ(DamageFor(soldier), (std::vector<std::pair<int32_t, int32_t>>{{1000, 1000}}));
    EXPECT_TRUE(DamageFor(Civilian().Id()).empty());
    // Until now the damage was only a queued command. These steps give the sequence manager time
    // to deliver it.
    for (int i = 0; i < 5; ++i) World().Update();
    EXPECT_TRUE(Soldier().IsDead());
    EXPECT_FALSE(Civilian().IsDead());
}

// The AI log display inspects the first NPC a dragged box holds; MORPHEUS and HADES act on
// it, and say so when there is none.
TEST_F(ConsoleOnDemo, ABoxDraggedWithTheAiDisplayChoosesTheNpcThatMorpheusKnocksOut)
{
    // With no NPC inspected, the command still prints its heading and then a hint in place of
    // acting.
    Enter("morpheus");
    EXPECT_EQ(overlay.Of("print "),
              (std::vector<std::string>{"MORPHEUS",
                                        "Please enable view cone of a NPC before using this command."}));
    Enter("ai");
    KTElementActorNPC& soldier = Soldier();
    const QFGeoPoint2D at = soldier.Placement().mapPosition;
    // The box reaches 5 units to each side of the soldier's map position, so it holds him and
    // leaves him as the inspected NPC. Without the AI display switched on above, the drag would
    // not inspect anyone.
    World().View().SetDragBox(QFGeoPoint2D(at.x - 5, at.y - 5), QFGeoPoint2D(at.x + 5, at.y + 5));
    World().SelectInBox();
    EXPECT_EQ(World().View().InspectedElement(), soldier.Id());
    overlay.calls.clear();
    Enter("morpheus");
    EXPECT_EQ(overlay.Of("print "), (std::vector<std::string>{"MORPHEUS", "Sleep well..."}));
    EXPECT_TRUE(soldier.IsUnconscious());
    EXPECT_EQ(soldier.Posture(), KTHumanPosture::Unconscious);
    // WAKEUP brings every unconscious NPC round; HADES kills the inspected one.
    Enter("wakeup");
    // The soldier must be awake again before HADES, so that his death is that command's doing. He
    // is still the inspected NPC, so no second drag is needed.
    EXPECT_FALSE(soldier.IsUnconscious());
    overlay.calls.clear();
    Enter("hades");
    EXPECT_EQ(overlay.Of("print "), (std::vector<std::string>{"HADES", "Sleep well... forever!"}));
    EXPECT_TRUE(soldier.IsDead());
    // A box over nobody inspects nobody.
    World().View().SetDragBox(QFGeoPoint2D(at.x + 50, at.y + 50), QFGeoPoint2D(at.x + 60, at.y + 60));
    World().SelectInBox();
    EXPECT_EQ(World().View().InspectedElement(), -1);
}

TEST_F(ConsoleOnDemo, TheDivineInterventionStrikesTheNpcsTheBoxMeets)
{
    Enter("dies irae");
    KTElementActorNPC& soldier = Soldier();
    // The screen boxes are set by hand to fix the geometry. The drag from (110, 130) to (200, 200)
    // covers only the soldier's corner, x 110 to 120 and y 130 to 140, which shows that touching
    // is enough. The civilian at 400 is well clear.
    soldier.Sprite().screenBox = QFGeoBoundingBox2D(100, 100, 120, 140);
    Civilian().Sprite().screenBox = QFGeoBoundingBox2D(400, 400, 420, 440);
    // Set beforehand so that the -1 expected below proves that the strike clears the inspection,
    // and not that there was none to begin with.
    World().View().SetInspectedElement(soldier.Id());
    World().View().SetDragBox(QFGeoPoint2D(110, 130), QFGeoPoint2D(200, 200));
    World().SelectInBox();
    EXPECT_EQ(World().View().InspectedElement(), -1);
    EXPECT_EQ(DamageFor(soldier.Id()), (std::vector<std::pair<int32_t, int32_t>>{{1000, 1000}}));
    EXPECT_TRUE(DamageFor(Civilian().Id()).empty());
}

TEST_F(ConsoleOnDemo, HonoluluSendsTheViewConeNpcAwayAndBringsItBack)
{
    Enter("honolulu");
    EXPECT_TRUE(overlay.Of("print ").empty());  // no view cone: nothing at all
    KTElementActorNPC& civilian = Civilian();
    World().View().SetInspectedElement(civilian.Id());
    Enter("honolulu");
    // Going away takes two changes, deactivation and the away flag. The flag is what lets a second
    // entry recognise its own work and undo it.
    EXPECT_FALSE(civilian.IsActivated());
    EXPECT_EQ(civilian.AI().moveResultFlags & KTArtificialIntelligence::AwayFlag,
              KTArtificialIntelligence::AwayFlag);
    Enter("honolulu");
    EXPECT_TRUE(civilian.IsActivated());
    EXPECT_EQ(civilian.AI().moveResultFlags & KTArtificialIntelligence::AwayFlag, 0);
    EXPECT_EQ(overlay.Of("print "),
              (std::vector<std::string>{"Honolulu", "Bye, I'm on holiday.", "Honolulu", "I'm back!"}));
    // Another NPC away by other means cannot be brought back by it.
    overlay.calls.clear();
    World().View().SetInspectedElement(Soldier().Id());
    // Deactivated directly, the soldier lacks the away flag, so the command refuses: its heading
    // plus three lines of explanation make the four expected.
    Soldier().SetActivated(false);
    Enter("honolulu");
    EXPECT_EQ(overlay.Of("print ").size(), 4u);
    EXPECT_EQ(overlay.Of("print ")[1],
              "Cheat couldn't be performed. There are two possibilities to do this cheat:");
    // LAST MAN STANDING sends every other one away.
    Soldier().SetActivated(true);
    // The soldier is still the inspected NPC, and that makes him the one who stays.
    Enter("last man standing");
    EXPECT_TRUE(Soldier().IsActivated());
    EXPECT_FALSE(civilian.IsActivated());
    EXPECT_EQ(overlay.Of("print ").back(), "Lonely hero...");
}

TEST_F(ConsoleOnDemo, WeaponGrenadeGivesAGrenToTheFirstPcThatCanCollectIt)
{
    std::vector<KTElementActorPC*> pcs = Pcs();
    // Asserted because the code below indexes three characters.
    ASSERT_EQ(pcs.size(), 3u);
    const std::vector<int> before = {Grenades(*pcs[0]), Grenades(*pcs[1]), Grenades(*pcs[2])};
    const size_t elements = World().Elements().size();
    // With the first character full, the grenade must pass to the second, and the third must get
    // nothing although there is room.
    portraits.full.insert(pcs[0]);
    Enter("weapon grenade");
    EXPECT_EQ(overlay.Of("print "), std::vector<std::string>{"Weapon !"});
    EXPECT_EQ(Grenades(*pcs[0]), before[0]);
    EXPECT_EQ(Grenades(*pcs[1]), before[1] + 1);
    EXPECT_EQ(Grenades(*pcs[2]), before[2]);
    // One element more for one grenade given: trying the full character first left no spare object
    // behind.
    EXPECT_EQ(World().Elements().size(), elements + 1);
    // Nobody has room: the object goes again.
    portraits.full.insert(pcs.begin(), pcs.end());
    overlay.calls.clear();
    Enter("weapon grenade");
    EXPECT_EQ(overlay.Of("print "), std::vector<std::string>{"Nixda !"});
    EXPECT_EQ(World().Elements().size(), elements + 1);
    // No such object, or none named: nothing.
    overlay.calls.clear();
    Enter("weapon xyzw");
    Enter("weapon");
    EXPECT_TRUE(overlay.Of("print ").empty());
    EXPECT_EQ(World().Elements().size(), elements + 1);
}

TEST_F(ConsoleOnDemo, FullHouseFillsTheGunsAndOffersEachPcAGrenade)
{
    std::vector<KTElementActorPC*> pcs = Pcs();
    // Only the last character is full, so two of the three grenades find an owner.
    portraits.full.insert(pcs[2]);
    const int first = Grenades(*pcs[0]), last = Grenades(*pcs[2]);
    const size_t elements = World().Elements().size();
    Enter("fullhouse");
    EXPECT_EQ(overlay.Of("print "), std::vector<std::string>{"Ammunition !"});
    EXPECT_EQ(World().ammunition, 1);
    EXPECT_EQ(Grenades(*pcs[0]), first + 1);
    EXPECT_EQ(Grenades(*pcs[2]), last);
    // Two more, not three: the grenade nobody could take must not stay in the world.
    EXPECT_EQ(World().Elements().size(), elements + 2);
    int guns = 0;
    for (KTWorldElement* element : World().Elements()) {
        auto* object = dynamic_cast<KTElementObject*>(element->AsElement());
        if (!object || !object->profile || object->profile->type != KTObjectType::Gun) continue;
        // The revolver lying in room A keeps its rounds.
        EXPECT_EQ(object->GetObjectCount() == 100, Find<KTElementActorPC>(object->ownerId) != nullptr);
        ++guns;
    }
    // Without this the loop would pass even if the level held no guns.
    EXPECT_GT(guns, 0);
}

// CALL takes the handle STATUS PC prints.
TEST_F(ConsoleOnDemo, CallHidesAndShowsThePortraitOfThePcOfTheHandle)
{
    KTElementActorPC* pc = Pcs().at(1);
    // Shown first, so that hiding it is a visible change.
    pc->ShowPortrait();
    Enter("status pc");
    const std::vector<std::string> status = overlay.Of("markup ");
    // Six lines for three characters make two each, so index 2 starts those of the second, the pc
    // chosen above.
    ASSERT_EQ(status.size(), 6u);
    // The handle is what follows the last markup tag: a line ending in ">1f" yields "1f".
    const std::string handle = status[2].substr(status[2].rfind('>') + 1);
    overlay.calls.clear();
    Enter("call " + handle + " hideinterface");
    EXPECT_FALSE(pc->IsPortraitVisible());
    Enter("call " + handle + " displayinterface");
    EXPECT_TRUE(pc->IsPortraitVisible());
    EXPECT_EQ(overlay.Of("markup "),
              (std::vector<std::string>{
                  "Hiding interface for ActorPC(<COLOR=FF0000>" + handle + "<COLOR=FFFFFF>)",
                  "Displaying interface for ActorPC(<COLOR=FF0000>" + handle + "<COLOR=FFFFFF>)"}));
    // The handle of no PC, one with other characters, and too few words do nothing.
    overlay.calls.clear();
    // A handle is the element's id in hexadecimal. The soldier's is well formed, so only his not
    // being a player character can stop the command.
    const std::string soldier = KTCheatConsole::Format("%x", static_cast<uint32_t>(Soldier().Id()));
    for (const std::string& line :
         {"call " + soldier + " hideinterface", "call " + handle + "z hideinterface",
          "call -" + handle + " hideinterface", "call " + handle})
        Enter(line);
    EXPECT_TRUE(pc->IsPortraitVisible());
    EXPECT_TRUE(overlay.Of("markup ").empty());
}

TEST_F(ConsoleOnDemo, TheCharactersCheatsHandTheirDamageToTheSequenceManager)
{
    std::vector<KTElementActorPC*> pcs = Pcs();
    Enter("mister sandman");
    for (KTElementActorPC* pc : pcs)
        EXPECT_EQ(DamageFor(pc->Id()), (std::vector<std::pair<int32_t, int32_t>>{{100, 0}}));
    // Emptied on purpose: HALLOWGATE works on the selection and must say so when there is none.
    World().Selection().clear();
    overlay.calls.clear();
    Enter("hallowgate");
    EXPECT_EQ(overlay.Of("print "),
              (std::vector<std::string>{"Hallowgate", "You must select at least one PC."}));
    World().Selection() = {pcs[1]->Id()};
    // The name is fixed because HALLOWGATE prints it and MOBERT matches its words against it.
    pcs[1]->CharacterRecord()->SetName(u"Lucky Ned");
    overlay.calls.clear();
    Enter("hallowgate");
    EXPECT_EQ(overlay.Of("print "),
              (std::vector<std::string>{"Hallowgate", "Lucky Ned has been recalled by Hallowgate."}));
    EXPECT_EQ(DamageFor(pcs[1]->Id()).back(), std::make_pair(10000, 0));
    // MOBERT knocks out the PCs its words name.
    Enter("mobert lucky ned");
    EXPECT_EQ(DamageFor(pcs[1]->Id()).back(), std::make_pair(100, 100));
    Enter("mobert lucky");
    // No step of the world runs in this test, so the commands pile up: SANDMAN, HALLOWGATE and
    // MOBERT make three. Half of the name must not match, so the count stays there.
    EXPECT_EQ(DamageFor(pcs[1]->Id()).size(), 3u);
    EXPECT_EQ(DamageFor(pcs[2]->Id()).size(), 1u);
    // TOMBLARD knocks out the soldiers only.
    Enter("tomblard");
    EXPECT_TRUE(Soldier().IsUnconscious());
    EXPECT_FALSE(Civilian().IsUnconscious());
    // AWARE reveals the NPCs.
    const uint16_t seen = Soldier().SeenCount();
    Enter("aware");
    EXPECT_EQ(Soldier().SeenCount(), seen + 1);
    EXPECT_TRUE(Soldier().IsDisplayed());
    EXPECT_TRUE(Civilian().IsDisplayed());
}

// CHROMA recolours the colour table of the first selected PC's frame.
TEST_F(ConsoleOnDemo, ChromaPatchesTheFrameTableOfTheFirstSelectedPc)
{
    KTElementActorPC* pc = Pcs().at(1);
    World().Selection() = {pc->Id()};
    // The figures stand in plain frames: the one shown becomes the bank's coded standing frame.
    EXPECT_EQ(pc->GetFrameColourTable(), nullptr);
    KTSprite& figure = pc->Sprite();
    (*figure.GetAnimationTable())[figure.row].frames[figure.frame] = fixtures::DemoCodedFrame(0);
    KTFrameDictionary* table = pc->GetFrameColourTable();
    ASSERT_NE(table, nullptr);
    // A copy, since the command changes the table in place and the expected result has to start
    // from the old entries.
    const std::vector<uint16_t> before = table->AsRead();
    Enter("chroma 0 360 180 100 100");
    std::vector<uint16_t> expected = before;
    KTChromaShift shift;
    shift.endHue = 360, shift.rotation = 180;
    // The expected table comes from the same Recolour with the table's own values, so what is
    // tested here is how the command reads its numbers and picks the table. The two 100s
    // correspond to the defaults left in shift.
    const uint32_t patched = KTConsoleCheats::Recolour(expected, table->ShadowValue(), table->ColourKey(),
                                                       table->Converted555(), shift);
    // If nothing were patched, the tables would match even with a command that did nothing.
    ASSERT_GT(patched, 0u);
    EXPECT_EQ(table->AsRead(), expected);
    EXPECT_EQ(overlay.Of("print "),
              std::vector<std::string>{"Patching finished : " + std::to_string(patched) + " pixels patched"});
}

TEST_F(ConsoleOnDemo, WinEndsTheMissionWithTheNewspaper)
{
    EXPECT_FALSE(Enter("win"));
    EXPECT_EQ(overlay.Of("print "), std::vector<std::string>{"Mission won !"});
    EndCode end = EndCode::None;
    // Steps until the world reports an end, at most five times, so that a win that never arrives
    // fails the check instead of hanging the test.
    for (int i = 0; i < 5 && end == EndCode::None; ++i) end = World().Update();
    EXPECT_EQ(end, EndCode::Accomplished);
    // Exactly one: the newspaper must not be run again by a later step.
    EXPECT_EQ(pages.newspapers, 1);
}

}  // namespace

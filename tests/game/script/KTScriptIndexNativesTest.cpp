// The natives that number what a script holds: each gives the place its getter by index reads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementActorPC.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTPatch.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptIndexNatives.h"
#include "game/script/KTScriptObjectNatives.h"
#include "game/script/NativesWorld.h"
#include "game/sound/KTSound.h"
#include "game/sound/KTSoundSource.h"
#include "game/sound/KTSoundSourceManager.h"
#include "game/world/WorldFixture.h"
#include "platform/PlatformAudioFake.h"
#include "support/TestSupport.h"
#include "tools/ByteWriter.h"
#include "tools/LevelZoneFiles.h"

namespace {

using KTScriptHandle::Kind;
using worldtest::TestElement;
namespace N = KTScriptIndexNatives;

// Fixture for the index natives. Its tests fill the grid's tables directly and then compare each
// native's answer with the slot the entry was put in.
class IndexNatives : public nativestest::NativesWorld {
protected:
    void TearDown() override
    {
        // One test stores addresses of its own locals in this table. They have ended by the time
        // TearDown runs, so the table is emptied before the base class takes its turn.
        Grid().ScriptObjects().Clear();
        NativesWorld::TearDown();
    }
};

TEST_F(IndexNatives, AnActorIsNumberedInTheRegistryElseAmongTheMobilesWithoutTheRegistrysSize)
{
    std::vector<uint32_t> registered;
    // The second argument of Add puts the element in the script registry. These eleven take places
    // 0 to 10, so the player character added next gets 11 and the size becomes 12.
    for (int i = 0; i < 11; ++i) registered.push_back(Add(new TestElement(KTElementKind::Civilian), true));
    auto* pc = new KTElementActorPC();
    const uint32_t pcHandle = Add(pc, true);
    ASSERT_EQ(KTScript::RegistrySize(), 12u);
    // Added without registration, the two mobiles are numbered in their own list from 0.
    const uint32_t firstMobile = Add(new TestElement(KTElementKind::Mobile), false);
    const uint32_t secondMobile = Add(new TestElement(KTElementKind::Mobile), false);
    // Neither registered nor a mobile, so no list numbers this soldier and its index is -1.
    const uint32_t loose = Add(new TestElement(KTElementKind::Soldier), false);

    const int32_t index = N::GetActorIndex(pcHandle);
    EXPECT_EQ(index, 11);
    EXPECT_EQ(KTScriptObjectNatives::GetActor(index), pcHandle);
    EXPECT_EQ(N::GetActorIndex(registered[3]), 3);
    EXPECT_EQ(N::GetActorIndex(firstMobile), 0);
    EXPECT_EQ(N::GetActorIndex(secondMobile), 1);
    // Reading a mobile back needs the registry size added: its index is 1, but GetActor finds it
    // at 12 + 1 = 13. Index 1 alone falls within the registry's twelve places.
    EXPECT_EQ(KTScriptObjectNatives::GetActor(12 + 1), secondMobile);
    EXPECT_EQ(N::GetActorIndex(loose), -1);
    EXPECT_EQ(N::GetActorIndex(0), -1);
    EXPECT_EQ(N::GetActorIndex(KTScriptHandle::Make(Kind::Gate, 0)), -1);
    EXPECT_TRUE(warnings.Texts().empty());
}

// Two entries of every table: each handle's entry gives its place, and a handle of another kind,
// none or a slot past the table gives -1, quietly.
TEST_F(IndexNatives, EveryTableIndexIsTheEntrysPlaceAndAnythingElseIsMinusOne)
{
    for (int i = 0; i < 2; ++i) {
        Grid().Gates().Add(new KTGateBase);
        Grid().AddPatch(new KTPatch, 0, true);
    }
    // The building part is none of the buildings that scripts number.
    AddSector(new KTSectorBuilding);
    // Sits between the two buildings on purpose: if it were counted, the second building would get
    // 2 instead of the expected 1.
    AddSector(new KTSectorBuildingPart);
    AddSector(new KTSectorBuilding);
    LoadWays(2);
    // The location table holds a point between the zones; zones are numbered among themselves.
    KTMapPointRef point;
    KTSectorScript zoneA, zoneB;
    // Slots 0, 1 and 2 hold a zone, a point and a zone. The handle for slot 2 must therefore give
    // zone index 1, not 2.
    Grid().ScriptObjects().Add(KTScriptObjectRef{nullptr, &zoneA, nullptr});
    Grid().ScriptObjects().Add(KTScriptObjectRef{nullptr, nullptr, &point});
    Grid().ScriptObjects().Add(KTScriptObjectRef{nullptr, &zoneB, nullptr});

    struct Case {
        const char* native;
        int32_t (*index)(uint32_t);
        // A handle of the right kind that must give -1. For most rows it is slot 2, one beyond the
        // two entries; for zones it is slot 1, which exists but holds the point.
        uint32_t first, second, past;
    };
    const Case cases[] = {
        {"GetGateIndex", N::GetGateIndex, KTScriptHandle::Make(Kind::Gate, 0),
         KTScriptHandle::Make(Kind::Gate, 1), KTScriptHandle::Make(Kind::Gate, 2)},
        {"GetPatchIndex", N::GetPatchIndex, KTScriptHandle::Make(Kind::Patch, 0),
         KTScriptHandle::Make(Kind::Patch, 1), KTScriptHandle::Make(Kind::Patch, 2)},
        {"GetBuildingIndex", N::GetBuildingIndex, KTScriptHandle::Make(Kind::Building, 0),
         KTScriptHandle::Make(Kind::Building, 1), KTScriptHandle::Make(Kind::Building, 2)},
        {"GetWayIndex", N::GetWayIndex, KTScriptHandle::Make(Kind::Way, 0),
         KTScriptHandle::Make(Kind::Way, 1), KTScriptHandle::Make(Kind::Way, 2)},
        {"GetZoneIndex", N::GetZoneIndex, KTScriptHandle::Make(Kind::LevelLocation, 0),
         KTScriptHandle::Make(Kind::LevelLocation, 2), KTScriptHandle::Make(Kind::LevelLocation, 1)},
    };
    const uint32_t element = Add(new TestElement(KTElementKind::Civilian), true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native);
        EXPECT_EQ(c.index(c.first), 0);
        EXPECT_EQ(c.index(c.second), 1);
        EXPECT_EQ(c.index(c.past), -1);
        EXPECT_EQ(c.index(0), -1);
        EXPECT_EQ(c.index(element), -1);
    }
    // Slot 0 exists in both tables, so -1 here shows that the kind is checked and not just the
    // slot number.
    EXPECT_EQ(N::GetGateIndex(KTScriptHandle::Make(Kind::Patch, 0)), -1);
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(IndexNatives, ASoundSourceIsNumberedOnlyWhileTheLibraryIsUp)
{
    platform::FakeAudioLibrary library;
    KTSound& sound = KTSound::Create(library);
    for (int i = 0; i < 3; ++i) sound.Sources().Add(new KTSoundSource);
    // Leaves a gap at place 1. The source behind it keeps place 2, as the later check on its index
    // shows.
    ASSERT_TRUE(sound.Sources().Remove(sound.Sources().GetSource(1)));
    const uint32_t second = KTScriptHandle::Make(Kind::SoundSource, 2);
    // Switched off: -1 for any handle, and nothing said.
    sound.libraryUp = false;
    EXPECT_EQ(N::GetSoundSourceIndex(second), -1);
    EXPECT_EQ(N::GetSoundSourceIndex(0), -1);
    EXPECT_TRUE(warnings.Texts().empty());

    sound.libraryUp = true;
    EXPECT_EQ(N::GetSoundSourceIndex(KTScriptHandle::Make(Kind::SoundSource, 0)), 0);
    EXPECT_EQ(N::GetSoundSourceIndex(second), 2);
    EXPECT_TRUE(warnings.Texts().empty());
    // A removed source, a slot past the table, none and a handle of another kind are unknown.
    for (uint32_t bad : {KTScriptHandle::Make(Kind::SoundSource, 1),
                         KTScriptHandle::Make(Kind::SoundSource, 3), 0u, KTScriptHandle::Make(Kind::Gate, 0)})
        EXPECT_EQ(N::GetSoundSourceIndex(bad), -1);
    // One warning for each of the four bad handles. With the library down, the same kind of call
    // with 0 gave no warning.
    EXPECT_EQ(warnings.Count("ScriptError: unknow sound source in GetSoundSourceIndex !"), 4u);
    EXPECT_EQ(warnings.Texts().size(), 4u);  // the manager's own index check is not reached
    sound.libraryUp = false;
    KTSound::Destroy();
}

}  // namespace

// The natives that ask what an element is, switch elements on and off, and drive the scenery's
// animations and the level's patches.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementFX.h"
#include "game/elements/KTElementFXMasked.h"
#include "game/elements/KTElementMobile.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPatch.h"
#include "game/level/KTScriptHandle.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptElementNatives.h"
#include "game/script/NativesWorld.h"
#include "game/world/WorldFixture.h"
#include "support/TestSupport.h"
#include "tools/ScriptNotingMachine.h"

namespace {

using KTScriptHandle::Kind;
using worldtest::TestElement;
namespace N = KTScriptElementNatives;

// A mission world with the script host installed.
class ElementNatives : public nativestest::NativesWorld {
protected:
    using NativesWorld::Add;
    // Declaring this overload would hide the ones inherited under the same name, so the using line
    // above brings them back. This one wraps a bare element of a given kind and passes it on.
    uint32_t Add(uint32_t kind, bool script = true) { return Add(new TestElement(kind), script); }
};

using KindTest = bool (*)(uint32_t);
// Pairs a native with the name it uses in its own warning, so the expected text can be built from
// the table.
struct KindNative {
    const char* name;
    KindTest test;
};
// The six tests that report an unregistered handle, then the one that tests no registry.
const KindNative kKindNatives[] = {
    {"IsActorCharacter", N::IsActorCharacter},
    {"IsActorObject", N::IsActorObject},
    {"IsActorPC", N::IsActorPC},
    {"IsActorNPC", N::IsActorNPC},
    {"IsActorSoldier", N::IsActorSoldier},
    {"IsActorCivilian", N::IsActorCivilian},
    {"IsActorAnimation", N::IsActorAnimation},
};

// The elements are plain test elements that differ in their kind alone, so a native that looked at
// the C++ class instead would give wrong answers here.
TEST_F(ElementNatives, TheKindTestsReadTheKindWord)
{
    struct Case {
        uint32_t kind;
        // One character for each native: a dot expects false and a letter true, the letter itself
        // being just a hint to the reader. For a civilian, "h..n.c." expects true from
        // IsActorCharacter, IsActorNPC and IsActorCivilian.
        const char* answers;  // in the order of kKindNatives
    };
    const Case cases[] = {
        {KTElementKind::Effect, "......a"},          {KTElementKind::Mobile, "......."},
        {KTElementKind::Object, ".o....."},          {KTElementKind::Civilian, "h..n.c."},
        {KTElementKind::MaskedEffect, "......a"},    {KTElementKind::Target, "......a"},
        {KTElementKind::PlayerCharacter, "h.p...."}, {KTElementKind::Soldier, "h..ns.."},
    };
    for (const Case& c : cases) {
        const uint32_t handle = Add(c.kind);
        // Uses n for both the native and the character, so a native added to the table needs one
        // more character in every answer string.
        for (size_t n = 0; n < std::size(kKindNatives); ++n)
            EXPECT_EQ(kKindNatives[n].test(handle), c.answers[n] != '.')
                << kKindNatives[n].name << " of kind " << c.kind;
    }
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(ElementNatives, NoneIsQuietlyFalseAndAnUnregisteredHandleIsReported)
{
    const uint32_t loose = Add(KTElementKind::Effect, false);  // in the world, not registered
    // A handle of another kind altogether: it names no element, yet is not the quiet 0.
    const uint32_t gate = KTScriptHandle::Make(Kind::Gate, 0);
    for (const KindNative& native : kKindNatives) EXPECT_FALSE(native.test(0)) << native.name;
    EXPECT_TRUE(warnings.Texts().empty());
    for (const KindNative& native : kKindNatives) {
        // Skipped because it would answer true for the loose effect and warn about neither handle;
        // it is checked on its own below.
        if (std::string(native.name) == "IsActorAnimation") continue;
        SCOPED_TRACE(native.name);
        warnings.Clear();
        EXPECT_FALSE(native.test(loose));
        EXPECT_FALSE(native.test(gate));
        // The loose element and the gate handle each give one warning, under the name of the
        // native that was called.
        EXPECT_EQ(
            warnings.Count("ACHTUNG : Script error (\"" + std::string(native.name) + "\") : invalid actor !"),
            2u);
    }
    // The animation test asks no registry: the loose effect is one, and nothing is said.
    warnings.Clear();
    EXPECT_TRUE(N::IsActorAnimation(loose));
    EXPECT_FALSE(N::IsActorAnimation(gate));
    // An element handle whose id the world does not hold is also quietly false.
    EXPECT_FALSE(N::IsActorAnimation(KTScriptHandle::Element(999)));
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(ElementNatives, TheAnimationNativesTakeRegisteredEffectsOnly)
{
    // An element of kind Target counts as an animation too, not just one of kind Effect.
    auto* effect = new KTElementFX(KTElementKind::Target);
    const uint32_t animation = Add(effect);
    const uint32_t soldier = Add(KTElementKind::Soldier);
    const uint32_t loose = Add(KTElementKind::Effect, false);

    EXPECT_TRUE(N::IsAnimationActive(animation));
    EXPECT_TRUE(N::SetAnimationState(animation, false));
    // Switching an animation off takes it out of the world. IsAnimationActive and IsActorActive
    // then both answer false.
    EXPECT_FALSE(effect->InWorld());
    EXPECT_FALSE(N::IsAnimationActive(animation));
    EXPECT_FALSE(N::IsActorActive(animation));
    EXPECT_TRUE(N::SetAnimationState(animation, true));
    EXPECT_TRUE(N::IsActorActive(animation));
    // Moved away from the start by hand, so that the rewind has something to undo.
    effect->Sprite().frame = 3;
    effect->Sprite().tick = 5;
    EXPECT_TRUE(N::RewindAnimation(animation));
    EXPECT_EQ(effect->Sprite().frame, 0u);
    // The tick gets the marker for a restart instead of keeping its old count of 5.
    EXPECT_EQ(effect->Sprite().tick, KTSprite::Restarted);
    EXPECT_TRUE(N::IsActorActive(soldier));  // any registered element has the flag
    EXPECT_TRUE(warnings.Texts().empty());

    struct Case {
        const char* native;
        std::function<bool(uint32_t)> call;
    };
    const Case cases[] = {
        {"IsAnimationActive", N::IsAnimationActive},
        {"SetAnimationState", [](uint32_t h) { return N::SetAnimationState(h, false); }},
        {"RewindAnimation", N::RewindAnimation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native);
        warnings.Clear();
        // Three different reasons for refusal: the soldier is registered but is no animation, the
        // effect is an animation but is not registered, and 0 names nothing. Each gives one
        // warning.
        for (uint32_t handle : {soldier, loose, 0u}) EXPECT_FALSE(c.call(handle));
        EXPECT_EQ(warnings.Count("ACHTUNG : Script error (\"" + std::string(c.native) +
                                 "\") : invalid animation !"),
                  3u);
    }
    // SetAnimationState was called with false on this effect, so its still being in the world
    // shows that the refusal came before the change.
    EXPECT_TRUE(world->FindById(KTScriptHandle::ElementId(loose))->InWorld());
    warnings.Clear();
    EXPECT_FALSE(N::IsActorActive(loose));
    EXPECT_TRUE(warnings.Saw("ACHTUNG : Script error (\"IsActorActive\") : invalid animation !"));
}

// The element commands the bus carries.
struct ElementCommands : KTMessageListener {
    ElementCommands() { KTMessenger::GetInstance()->AddListener(this); }
    ~ElementCommands() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        // Keeps the code and the element but not the value, as these tests only ask which command
        // went to whom.
        if (auto* data = dynamic_cast<KTMessageData*>(&message))
            seen.push_back({static_cast<int32_t>(data->code), data->element});
        return false;
    }
    std::vector<std::pair<int32_t, KTElement*>> seen;
};

TEST_F(ElementNatives, DeactivatingAPlayerCharacterTellsTheBusAndEmptiesItsSlots)
{
    auto* pc = new KTElementActorPC();
    const uint32_t handle = Add(pc);
    // Every slot is filled first, and the ASSERT makes sure of it. Otherwise the check for empty
    // slots at the end could pass on slots that were never used.
    for (uint32_t slot = 0; slot < KTElementActorPC::SlotCount; ++slot)
        ASSERT_TRUE(pc->SetSequenceSlotValues(7, slot, slot + 1));
    ElementCommands bus;
    EXPECT_TRUE(N::Deactivate(handle));
    EXPECT_FALSE(pc->IsActivated());
    EXPECT_TRUE(N::Activate(handle));
    EXPECT_TRUE(pc->IsActivated());
    using P = std::pair<int32_t, KTElement*>;
    // Code 12 goes out for the deactivation and code 11 for the activation, once each and in that
    // order.
    EXPECT_EQ(bus.seen, (std::vector<P>{{12, pc}, {11, pc}}));
    for (uint32_t slot = 0; slot < KTElementActorPC::SlotCount; ++slot) {
        // Checked after the character is active again, so activation does not bring the old slot
        // contents back.
        EXPECT_FALSE(pc->SlotInUse(slot)) << slot;
        EXPECT_EQ(pc->slotValue[slot], KTElementActorPC::NoValue);
    }
    EXPECT_TRUE(pc->InWorld());  // a character's presence is not its active flag
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(ElementNatives, AMobileHidesAndShowsWithItsPartsAndOtherElementsSwitchTheirFlag)
{
    auto* mobile = new KTElementMobile();
    for (int i = 0; i < 2; ++i) mobile->AddPart(new KTElementFXMasked());
    const uint32_t handle = Add(mobile);
    auto* civilian = new TestElement(KTElementKind::Civilian);
    const uint32_t other = Add(civilian);
    // Lists the mobile's own flag first and then its parts in order, so two parts give three flags
    // and one comparison covers them all.
    const auto shown = [&] {
        std::vector<bool> flags{mobile->InWorld()};
        for (uint32_t i = 0; i < mobile->PartCount(); ++i) flags.push_back(mobile->Part(i)->InWorld());
        return flags;
    };
    ElementCommands bus;
    EXPECT_TRUE(N::Deactivate(handle));
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
    EXPECT_TRUE(N::Activate(handle));
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(N::Deactivate(other));
    EXPECT_FALSE(civilian->InWorld());
    EXPECT_TRUE(N::Activate(other));
    EXPECT_TRUE(civilian->InWorld());
    // Only the player character's switch is told on the bus. Neither the mobile nor the civilian
    // sends anything.
    EXPECT_TRUE(bus.seen.empty());
    EXPECT_TRUE(warnings.Texts().empty());

    // None and an unregistered element are refused.
    const uint32_t loose = Add(KTElementKind::Civilian, false);
    EXPECT_FALSE(N::Activate(0));
    EXPECT_FALSE(N::Activate(loose));
    EXPECT_EQ(warnings.Count("Script Error \"Activate\" : illegal actor"), 2u);
    EXPECT_FALSE(N::Deactivate(0));
    EXPECT_FALSE(N::Deactivate(loose));
    EXPECT_EQ(warnings.Count("Script Error: You tried to deactivate an illegal actor"), 2u);
    // The refused Deactivate must not have touched the element, even though the world holds it.
    EXPECT_TRUE(world->FindById(KTScriptHandle::ElementId(loose))->InWorld());
}

// A patch of two states at rest, the first of the level's table, bound to "Door" (which notes
// "Open" as 1 and "Close" as 2) when asked.
class PatchNatives : public ElementNatives {
protected:
    void SetUp() override
    {
        ElementNatives::SetUp();
        // A failed ASSERT in SetUp keeps gtest from running the test body, so a script that did
        // not load shows its own error and not a string of later ones.
        ASSERT_TRUE(scripts.Loaded()) << scripts.Error();
        patch = new KTPatch;
        // Two states make 0 and 1 the indexes to play. State 0 is the one at rest.
        patch->states.Add(KTPatchState{});
        patch->states.Add(KTPatchState{});
        world->Grid().AddPatch(patch, 0, true);
        // The patch is the first in the grid's table, so index 0 names it. A handle holds the
        // index and not a pointer.
        handle = KTScriptHandle::Make(Kind::Patch, 0);
        // Marked valid beforehand, since a request to redraw shows only as this flag turning
        // false.
        world->View().SetBackgroundValid(true);
    }
    // Reduces the notes to their numbers in the order they came, so a test can check which
    // handlers ran and in what order.
    std::vector<int32_t> Noted()
    {
        std::vector<int32_t> whats;
        for (const scripttest::Note& note : scripttest::Notes()) whats.push_back(note.what);
        return whats;
    }

    // Built with the fixture and so before SetUp, which can then check that it loaded. It uses the
    // scratch directory of the base class, which already exists by then.
    scripttest::NotingScripts scripts{"class Door\n" + scripttest::NotingHandler("Open", 1, false, "0") +
                                          scripttest::NotingHandler("Close", 2, false, "0"),
                                      dir.Path()};
    KTPatch* patch = nullptr;
    uint32_t handle = 0;
};

TEST_F(PatchNatives, PlayPatchSwitchesTheStateTellsTheClassAndRedrawsTheBackground)
{
    ASSERT_TRUE(patch->BindClass("Door"));
    // The state it shows: nothing changes and nobody is told, but the background is redrawn.
    EXPECT_FALSE(N::IsPatchPlaying(handle));
    EXPECT_TRUE(N::PlayPatch(handle, 0));
    EXPECT_EQ(patch->currentState, 0u);
    EXPECT_FALSE(world->View().BackgroundValid());
    EXPECT_TRUE(Noted().empty());

    // Has to be set again, because the call before already made the background invalid and would
    // hide whether this one does.
    world->View().SetBackgroundValid(true);
    EXPECT_TRUE(N::PlayPatch(handle, 1));
    EXPECT_EQ(patch->currentState, 1u);
    EXPECT_TRUE(N::IsPatchPlaying(handle));
    EXPECT_FALSE(world->View().BackgroundValid());
    EXPECT_TRUE(N::PlayPatch(handle, 0));
    EXPECT_FALSE(N::IsPatchPlaying(handle));
    // Opening notes 1 on the way to state 1, closing notes 2 on the way back to 0. The first call,
    // which changed no state, added nothing.
    EXPECT_EQ(Noted(), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(PatchNatives, StopPatchRestsThePatchQuietlyAndRedrawsTheBackground)
{
    ASSERT_TRUE(patch->BindClass("Door"));
    // Changed on the patch itself and not through PlayPatch. With false the class is not told, so
    // the empty notes at the end speak for this call and for StopPatch together.
    patch->PlayAnimation(1, false);
    ASSERT_EQ(patch->currentState, 1u);
    EXPECT_TRUE(N::StopPatch(handle));
    EXPECT_EQ(patch->currentState, 0u);
    // The target is reset along with the current state, so the patch has no state left to move to.
    EXPECT_EQ(patch->targetState, 0u);
    EXPECT_FALSE(world->View().BackgroundValid());
    EXPECT_TRUE(Noted().empty());
}

// None, a slot past the table and another kind's handle name no patch: a warning and false, and
// the background stays.
TEST_F(PatchNatives, AHandleThatNamesNoPatchIsReportedAndChangesNothing)
{
    // The table holds one patch, so index 1 is the first one past it. The gate handle has the
    // valid index 0, so it is refused only if the kind is looked at before the index.
    for (uint32_t bad : {0u, KTScriptHandle::Make(Kind::Patch, 1), KTScriptHandle::Make(Kind::Gate, 0)}) {
        EXPECT_FALSE(N::IsPatchPlaying(bad));
        EXPECT_FALSE(N::PlayPatch(bad, 1));
        EXPECT_FALSE(N::StopPatch(bad));
    }
    EXPECT_EQ(warnings.Count("ACHTUNG : Script error (\"IsPatchPlaying\") : invalid patch !"), 3u);
    EXPECT_EQ(warnings.Count("ACHTUNG : Script error (\"PlayPatch\") : invalid patch !"), 3u);
    EXPECT_EQ(warnings.Count("ACHTUNG : Script error (\"StopPatch\") : invalid patch !"), 3u);
    EXPECT_TRUE(world->View().BackgroundValid());
    EXPECT_EQ(patch->currentState, 0u);
}

}  // namespace

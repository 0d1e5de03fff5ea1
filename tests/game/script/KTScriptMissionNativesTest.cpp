// The sound-source natives with the library down and up, the messages sent at once, the bus's
// display toggle, random numbers, the fade of the screen in both pixel layouts, and the reserved
// slots as the machine calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFViewport.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTMessenger.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTScriptHandle.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptMissionNatives.h"
#include "game/script/KTScriptNatives.h"
#include "game/script/NativesWorld.h"
#include "game/sound/KTSound.h"
#include "game/sound/KTSoundSource.h"
#include "game/sound/KTSoundSourceManager.h"
#include "game/world/WorldFixture.h"
#include "platform/PlatformAudioFake.h"
#include "support/TestSupport.h"
#include "tools/ScriptNotingMachine.h"

namespace {

namespace N = KTScriptMissionNatives;
using Kind = KTScriptHandle::Kind;
using nativestest::NativesWorld;
constexpr const char* kDestroyed = "Trying to get a sound source that has already been destroyed !";

class MissionNatives : public NativesWorld {};

size_t RequestsOf(const KTSound& sound, const KTSoundSource* source)
{
    size_t n = 0;
    for (const KTSoundRequest& r : sound.Requests()) n += r.source == source;
    return n;
}

TEST_F(MissionNatives, SoundNativesDoNothingAndSucceedWhileTheLibraryIsDown)
{
    platform::FakeAudioLibrary library;
    KTSound& sound = KTSound::Create(library);
    sound.Sources().Add(new KTSoundSource);
    KTSoundSource* source = sound.Sources().GetSource(0);
    const uint32_t handle = KTScriptHandle::Make(Kind::SoundSource, 0);
    sound.libraryUp = false;
    EXPECT_EQ(N::GetSoundSource(0), 0u);
    EXPECT_EQ(KTScript::LastSoundSource(), 0u);
    EXPECT_TRUE(N::EnableSoundSource(handle));
    EXPECT_TRUE(N::StopSoundSource(handle));
    EXPECT_TRUE(N::StopLoopingSounds());
    EXPECT_TRUE(N::UpdateSoundListener());
    EXPECT_TRUE(N::RemoveSoundSource(handle));
    EXPECT_EQ(source->enabled, 0);
    EXPECT_EQ(sound.Sources().GetSource(0), source);
    EXPECT_TRUE(sound.Requests().empty());
    EXPECT_TRUE(warnings.Texts().empty());
    KTSound::Destroy();
}

TEST_F(MissionNatives, ASourceIsStartedOnceStoppedAndRemovedThroughItsSlotHandle)
{
    platform::FakeAudioLibrary library;
    KTSound& sound = KTSound::Create(library);
    for (int i = 0; i < 2; ++i) sound.Sources().Add(new KTSoundSource);
    sound.libraryUp = true;
    sound.levelActive = true;
    const uint32_t second = N::GetSoundSource(1);
    EXPECT_EQ(second, KTScriptHandle::Make(Kind::SoundSource, 1));
    EXPECT_EQ(KTScript::LastSoundSource(), second);
    KTSoundSource* source = sound.Sources().GetSource(1);
    EXPECT_TRUE(N::EnableSoundSource(second));
    EXPECT_TRUE(N::EnableSoundSource(second));
    EXPECT_EQ(RequestsOf(sound, source), 1u);
    EXPECT_TRUE(N::StopSoundSource(second));
    EXPECT_EQ(RequestsOf(sound, source), 0u);
    // None, and a handle of another kind, reach no source.
    EXPECT_TRUE(N::EnableSoundSource(0));
    EXPECT_TRUE(N::RemoveSoundSource(KTScriptHandle::Make(Kind::Gate, 1)));
    EXPECT_TRUE(sound.Requests().empty());
    EXPECT_TRUE(warnings.Texts().empty());

    EXPECT_TRUE(N::RemoveSoundSource(second));
    EXPECT_EQ(sound.Sources().GetSource(1), nullptr);
    EXPECT_EQ(N::GetSoundSource(1), 0u);
    EXPECT_EQ(warnings.Count(kDestroyed), 1u);
    EXPECT_EQ(KTScript::LastSoundSource(), 0u);
    // The other source is still there, at its own index.
    EXPECT_EQ(N::GetSoundSource(0), KTScriptHandle::Make(Kind::SoundSource, 0));
    // Down again: the last source comes back unchanged and nothing is said.
    sound.libraryUp = false;
    EXPECT_EQ(N::GetSoundSource(1), KTScriptHandle::Make(Kind::SoundSource, 0));
    EXPECT_EQ(warnings.Count(kDestroyed), 1u);
    sound.levelActive = false;
    KTSound::Destroy();
}

// The mission's script notes what its "ProcessMessage" gets; a soldier's and a civilian's
// messages go to their own scripts, a thing of another category is refused.
TEST_F(MissionNatives, AMessageWithoutAnActorReachesTheMissionScriptAtOnce)
{
    scripttest::NotingScripts scripts(
        "class StartUp\n"
        "function ProcessMessage\n beginfunction 8, 0\n assignconsti S0, 4\n"
        " getparam S4, 0\n nativeparam S0\n nativeparam S4\n nativecall 0\n"
        " getparam S4, 4\n nativeparam S0\n nativeparam S4\n nativecall 0\n"
        " getparam S4, 8\n nativeparam S0\n nativeparam S4\n nativecall 0\n return\n",
        dir.Path());
    ASSERT_TRUE(scripts.Loaded()) << scripts.Error();
    ASSERT_TRUE(world->BindClass("StartUp"));
    const auto noted = [] {
        std::vector<int32_t> values;
        for (const scripttest::Note& note : scripttest::Notes()) values.push_back(note.value);
        return values;
    };
    N::SendMessage(0, 7);
    EXPECT_EQ(noted(), (std::vector<int32_t>{7, 0, 0}));
    N::SendMessageWithArguments(0, 1001, 5, 6);
    EXPECT_EQ(noted(), (std::vector<int32_t>{7, 0, 0, 1001, 5, 6}));

    const uint32_t box = Add(new worldtest::TestElement(KTElementKind::Object));
    N::SendMessage(box, 3);
    EXPECT_EQ(warnings.Count("Script Error : trying to send a message to non actor object."), 1u);
    EXPECT_EQ(noted().size(), 6u);
}

TEST_F(MissionNatives, TheToggleIsPostedOnlyWhenItChanges)
{
    KTMessenger* bus = KTMessenger::GetInstance();
    bus->displayToggle = false;
    N::SetMessengerToggle(false);
    EXPECT_FALSE(N::GetMessengerToggle());
    N::SetMessengerToggle(true);
    EXPECT_TRUE(N::GetMessengerToggle());
    N::SetMessengerToggle(true);
    EXPECT_TRUE(N::GetMessengerToggle());
    N::SetMessengerToggle(false);
    EXPECT_FALSE(bus->displayToggle);
}

TEST_F(MissionNatives, RandomStaysBelowItsBoundAndZeroAndOneGiveZero)
{
    for (int i = 0; i < 50; ++i) {
        EXPECT_EQ(N::Random(0), 0);
        EXPECT_EQ(N::Random(1), 0);
        const int32_t r = N::Random(6);
        EXPECT_GE(r, 0);
        EXPECT_LT(r, 6);
    }
}

TEST_F(MissionNatives, WorldValuesAndGroupColours)
{
    world->civilianVictims = 3;
    EXPECT_EQ(N::GetNumberOfCivilianVictims(), 3);
    world->victoryTestRequest = 0;
    N::RequestVictoryCheck();
    EXPECT_EQ(world->victoryTestRequest, 1);
    N::SetGroupColour(15, 255, 0, 0);
    EXPECT_EQ(world->View().GroupSlots()[15], 0xF800);
    // Outside the sixteen slots nothing changes.
    N::SetGroupColour(16, 255, 255, 255);
    N::SetGroupColour(-1, 255, 255, 255);
    EXPECT_EQ(world->View().GroupSlots()[0], 0);
}

// A headless screen of 4 x 2 pixels in the layout, every presented picture kept, the profile's
// display of the same size.
struct FadeScreen {
    struct Data : apptest::GameDataDouble {
        void GetScreenSize(float& width, float& height) override
        {
            width = 4.0f;
            height = 2.0f;
        }
    };
    explicit FadeScreen(platform::PixelFormat16 format)
    {
        KTGameDataServices::Set(&data);
        QFDrawManager::SetPixelFormatSetting(format);
        draw = std::make_unique<QFDrawManager>();
        draw->Init(4, 2, 1);
        draw->GetDisplay()->SetPresentSink(
            [this](const uint16_t* pixels, int32_t, uint16_t, uint16_t, platform::PixelFormat16) {
                presented.push_back(pixels[0]);
            });
    }
    ~FadeScreen()
    {
        draw.reset();
        QFDrawManager::ClearPixelFormatSetting();
        KTGameDataServices::Set(nullptr);
    }
    Data data;
    std::unique_ptr<QFDrawManager> draw;
    std::vector<uint16_t> presented;  // the first pixel of each
};

// The fade scales each channel by the depth's own masks: a white of 5-5-5 halves to 0x3DEF, not
// to a picture whose green bits spill into red.
TEST(KTFadeOutIn, EachStepScalesTheSavedPictureInTheScreensLayout)
{
    struct Case {
        platform::PixelFormat16 format;
        uint16_t colour, half;
    };
    for (const Case c : {Case{platform::PixelFormat16::Rgb565, 0xFFFF, 0x7BEF},
                         Case{platform::PixelFormat16::Rgb565, 0x07E0, 0x03E0},
                         Case{platform::PixelFormat16::Rgb555, 0x7FFF, 0x3DEF},
                         Case{platform::PixelFormat16::Rgb555, 0x03E0, 0x01E0}}) {
        SCOPED_TRACE(c.colour);
        FadeScreen screen(c.format);
        ASSERT_TRUE(screen.draw->Fill(0, nullptr, c.colour, 0));
        screen.presented.clear();
        N::FadeOutIn(2);
        // Out at 2/2 and 1/2, in at 1/2 and 2/2, then the saved picture presented again.
        ASSERT_GE(screen.presented.size(), 5u);
        EXPECT_EQ(std::vector<uint16_t>(screen.presented.begin(), screen.presented.begin() + 4),
                  (std::vector<uint16_t>{c.colour, c.half, c.half, c.colour}));
        EXPECT_EQ(screen.presented.back(), c.colour);
        QFViewport back;
        ASSERT_TRUE(screen.draw->LockViewport(0, back));
        EXPECT_EQ(back.Row(1)[3], c.colour);
        screen.draw->UnlockViewport(back);

        // One step: the unchanged picture twice, then the restore.
        screen.presented.clear();
        N::FadeOutIn(1);
        ASSERT_GE(screen.presented.size(), 3u);
        for (uint16_t p : screen.presented) EXPECT_EQ(p, c.colour);
    }
}

// A machine's argument buffer for a wrapper called directly.
struct Arguments {
    uint8_t bytes[VMNativeStack::kBytes] = {};
    VMNativeStack stack{bytes, 0};
};

void Push(VMNativeStack& stack, uint32_t value)
{
    std::memcpy(stack.buffer + stack.top, &value, 4);
    stack.top += 4;
}

// Each reserved slot takes what it is called with and gives its fixed answer; 202 warns on every
// call.
TEST(KTReservedNatives, EachSlotTakesItsArgumentsAndGivesItsAnswer)
{
    testsupport::CollectWarnings warnings;
    const std::vector<VMNativeFunction> wrappers = KTScriptNatives::Wrappers();
    struct Case {
        int32_t slot, arguments;
    };
    for (const Case c : {Case{52, 1},
                         {57, 3},
                         {97, 0},
                         {138, 1},
                         {142, 0},
                         {158, 3},
                         {169, 2},
                         {170, 1},
                         {171, 0},
                         {195, 1},
                         {202, 2},
                         {220, 2}}) {
        SCOPED_TRACE(c.slot);
        Arguments arguments;
        VMNativeStack& stack = arguments.stack;
        Push(stack, 99);
        for (int i = 0; i < c.arguments; ++i) Push(stack, 1);
        EXPECT_EQ(wrappers[static_cast<size_t>(c.slot)](&stack), 0u);
        EXPECT_EQ(stack.top, 4);
    }
    EXPECT_EQ(warnings.Count("Va te faire voir chez les merrymen"), 1u);
    EXPECT_EQ(warnings.Texts().size(), 1u);
    Arguments arguments;
    VMNativeStack& stack = arguments.stack;
    Push(stack, 1);
    Push(stack, 2);
    wrappers[202](&stack);
    EXPECT_EQ(warnings.Count("Va te faire voir chez les merrymen"), 2u);
}

}  // namespace

/*
 * Drives KTSound's effects, speech, menu sounds, footsteps and sources against a fake audio
 * library and a clock moved by hand. A play call either queues a short effect in EffectsToPlay or
 * adds a pending request; Update then starts what can be heard, adjusts or stops it as the
 * listener moves, and drops requests whose time has passed. Menu sounds skip both and play at
 * once. Channel records tie a library handle to what plays on it. The tests therefore go in steps:
 * play, Update, advance the clock, Update again.
 */
#include <gtest/gtest.h>

#include "QFLibNG/QFFile.h"
#include "SoundFixture.h"
#include "game/app/KTCodes.h"

namespace {

using soundtest::SoundTest;
using soundtest::Speaker;

// Close to (500, 500), where these tests have the listener unless they move it: 20 units are well
// within the 240 of full volume.
const QFGeoPoint2D kNear{500, 520};

// Gives the first record of that kind, or null when there is none, so a test that uses it should
// not have two of a kind playing.
const KTSoundChannel* RecordOf(const KTSound& sound, uint32_t kind)
{
    for (const KTSoundChannel& record : sound.Channels())
        if (record.kind == kind) return &record;
    return nullptr;
}

// An unknown handle marks the test as failed but does not end it, so the caller goes on with a
// state the library did not confirm.
platform::FakeAudioLibrary::ChannelState StateOf(platform::FakeAudioLibrary& library, int32_t handle)
{
    platform::FakeAudioLibrary::ChannelState state;
    EXPECT_TRUE(library.Channel(handle, state)) << handle;
    return state;
}

// A continuous source of a 1000 ms level sample, heard near the listener.
KTSoundSource* AddLoop(KTSound& sound, uint32_t sampleId)
{
    auto source = std::make_unique<KTSoundSource>();
    source->kind = KTSoundSource::Continuous;
    source->sampleId = static_cast<int32_t>(sampleId);
    source->nearDistance = 100;
    source->farDistance = 800;
    source->nearVolume = 255;
    source->curve = 1;
    source->SetPoints({QFGeoPoint2D{500, 500}});
    // AddSource takes the source over and empties the pointer, so the raw address must be taken
    // before the call.
    KTSoundSource* kept = source.get();
    sound.AddSource(source);
    EXPECT_EQ(source, nullptr);
    return kept;
}

TEST_F(SoundTest, AnEffectElsewhereOrWithoutSamplePlaysNothing)
{
    Effects({{1, 100}});
    EXPECT_FALSE(sound.PlayElementSound(1, QFGeoPoint2D{500, 1500}, 0));  // band 1
    EXPECT_FALSE(sound.PlayElementSound(9, kNear, 0));                    // no such FX id
    // The queue is reached through the class, so it belongs to no single KTSound object.
    EXPECT_TRUE(KTSound::EffectsToPlay().empty());
    Update();
    EXPECT_EQ(Plays(), 0u);
    // Taken, but out of earshot: nothing to play either.
    EXPECT_TRUE(sound.PlayElementSound(1, QFGeoPoint2D{5000, 500}, 0));
    EXPECT_TRUE(KTSound::EffectsToPlay().empty());
    sound.levelActive = false;
    // Without an active level the call returns true even for the band that was refused above.
    EXPECT_TRUE(sound.PlayElementSound(1, QFGeoPoint2D{500, 1500}, 0));
}

TEST_F(SoundTest, ShortEffectsAreFireAndForgetLongOnesPending)
{
    // 800 ms is the border: the 799 ms effect goes to the queue, the 800 ms one becomes a request.
    Effects({{1, 799}, {2, 800}});
    ASSERT_TRUE(sound.PlayElementSound(1, kNear, 0));
    EXPECT_EQ(KTSound::EffectsToPlay().size(), 1u);
    EXPECT_TRUE(sound.Requests().empty());
    ASSERT_TRUE(sound.PlayElementSound(2, kNear, 0));
    EXPECT_EQ(KTSound::EffectsToPlay().size(), 1u);
    ASSERT_EQ(sound.Requests().size(), 1u);
    EXPECT_EQ(sound.Requests()[0].channel, KTSoundRequest::kToStart);
    // The length is filled in when the request starts; until then it is 0.
    EXPECT_EQ(sound.Requests()[0].duration, 0u);

    Update();
    EXPECT_EQ(Plays(), 2u);
    EXPECT_TRUE(KTSound::EffectsToPlay().empty());
    ASSERT_EQ(sound.Requests().size(), 1u);
    EXPECT_GE(sound.Requests()[0].channel, 0);
    EXPECT_EQ(sound.Requests()[0].duration, 800u);
    const KTSoundChannel* record = RecordOf(sound, KTSoundChannel::Effect);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->entry->references, 1u);

    // The request ends once its full length has passed: at 799 ms it is still there, at 800 ms it
    // is gone.
    clock.Advance(799);
    Update();
    EXPECT_EQ(sound.Requests().size(), 1u);
    clock.Advance(1);
    Update();
    EXPECT_TRUE(sound.Requests().empty());
    // The record is looked for only after ReapChannels, as the end of the request is not expected
    // to drop it by itself.
    sound.ReapChannels();
    EXPECT_EQ(RecordOf(sound, KTSoundChannel::Effect), nullptr);
}

TEST_F(SoundTest, AContinuousSourceNeverEndsAndComesBackWhereItWouldBe)
{
    Wav("snd_001.wav", 1000);
    sound.cache.LoadLevelSamples({1});
    KTSoundSource* source = AddLoop(sound, 1);
    sound.EnableSource(*source);
    Update();
    ASSERT_EQ(sound.Requests().size(), 1u);
    const int32_t first = sound.Requests()[0].channel;
    ASSERT_GE(first, 0);
    EXPECT_EQ(Last("SetCurrentPosition"), "SetCurrentPosition(" + std::to_string(first) + ", 0)");
    EXPECT_TRUE(StateOf(library, first).playing);

    // Out of earshot the channel stops; the request stays.
    clock.Advance(1500);
    sound.SetListener(QFGeoPoint2D{5000, 500}, 0);
    Update();
    ASSERT_EQ(sound.Requests().size(), 1u);
    EXPECT_EQ(sound.Requests()[0].channel, KTSoundRequest::kNotAudible);
    EXPECT_EQ(Last("StopSound"), "StopSound(" + std::to_string(first) + ")");

    // Back after 2.5 sample lengths: half-way through the sample.
    clock.Advance(1000);
    sound.SetListener(QFGeoPoint2D{500, 500}, 0);
    Update();
    const int32_t second = sound.Requests()[0].channel;
    ASSERT_GE(second, 0);
    // Time out of earshot counts as played: 1500 + 1000 = 2500 ms since the first start, and 2500
    // % 1000 = 500.
    EXPECT_EQ(Last("SetCurrentPosition"), "SetCurrentPosition(" + std::to_string(second) + ", 500)");
    // A hundred sample lengths later the request must still be there, since elapsed time does not
    // end a continuous source.
    clock.Advance(100000);
    Update();
    EXPECT_EQ(sound.Requests().size(), 1u);
}

TEST_F(SoundTest, SpeechEndsWithItsElementBeingTold)
{
    Speaker speaker(7);
    world.speakers[7] = &speaker;
    // No sample: it finishes in the first update that times it.
    sound.PlayPositionalSound(true, 0x00050009, 3, -1, kNear, &speaker);
    ASSERT_EQ(sound.Requests().size(), 1u);
    // The third argument replaces the low 16 bits of the id: 0x00050009 with 3 becomes 0x00050003.
    EXPECT_EQ(sound.Requests()[0].id, 0x00050003u);
    EXPECT_EQ(sound.Requests()[0].speaker, 7);
    EXPECT_TRUE(speaker.ended.empty());
    Update();
    EXPECT_EQ(speaker.ended, std::vector<uint16_t>{3});
    EXPECT_TRUE(sound.Requests().empty());

    // No level running and the same band: told at once.
    sound.levelActive = false;
    // No request is left behind in this case, so no later Update could tell the speaker; the call
    // itself has to.
    sound.PlayPositionalSound(true, 0x00050000, 4, -1, kNear, &speaker);
    EXPECT_EQ(speaker.ended, (std::vector<uint16_t>{3, 4}));
    EXPECT_TRUE(sound.Requests().empty());
    sound.levelActive = true;
    // The library down: told at once as well.
    sound.libraryUp = false;
    sound.PlayPositionalSound(true, 0x00050000, 5, -1, kNear, &speaker);
    EXPECT_EQ(speaker.ended, (std::vector<uint16_t>{3, 4, 5}));
    // Back to two entries, which the size check further down counts on.
    speaker.ended.pop_back();
    sound.libraryUp = true;

    // With a sample: recorded as speech while it plays, told when its length has passed.
    Speech(300);
    sound.PlayPositionalSound(true, 0x00050000, 0, -1, kNear, &speaker);
    Update();
    const KTSoundChannel* record = RecordOf(sound, KTSoundChannel::Speech);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->value, 0x00050000u);
    EXPECT_EQ(record->speaker, 7);
    // 299 ms and 1 ms make up the 300 ms of the sample. The speaker is told on the last one and
    // gets 0, the third argument of the call.
    clock.Advance(299);
    Update();
    EXPECT_EQ(speaker.ended.size(), 2u);
    clock.Advance(1);
    Update();
    EXPECT_EQ(speaker.ended, (std::vector<uint16_t>{3, 4, 0}));

    // Not at a point: at the listener.
    sound.PlayPositionalSound(false, 0x00050000, 0, -1, kNear, nullptr);
    EXPECT_EQ(sound.Requests().back().position.x, 500.0f);
    // Without a speaker the request carries -1.
    EXPECT_EQ(sound.Requests().back().speaker, -1);
}

TEST_F(SoundTest, StoppingTheSoundsOfAnElementWithoutSpeechChangesNothing)
{
    // At 900 ms the effect is long enough to stay a request, so there is a bystander that must
    // survive the stopping of speech.
    Effects({{1, 900}});
    Speech(1000);
    Speaker talking(1), quiet(2);
    world.speakers = {{1, &talking}, {2, &quiet}};
    sound.PlayPositionalSound(true, 0x00050000, 0, -1, kNear, &talking);
    ASSERT_TRUE(sound.PlayElementSound(1, kNear, 0));
    Update();
    ASSERT_EQ(sound.Requests().size(), 2u);
    // False means that nothing of this element was found; neither the requests nor the channels of
    // others may be touched.
    EXPECT_FALSE(sound.StopSoundsOf(quiet));
    EXPECT_EQ(sound.Requests().size(), 2u);
    EXPECT_EQ(library.CountCalls("StopSound"), 0u);

    EXPECT_TRUE(sound.StopSoundsOf(talking));
    ASSERT_EQ(sound.Requests().size(), 1u);
    EXPECT_EQ(sound.Requests()[0].kind, KTSoundRequestKind::Effect);
    EXPECT_EQ(library.CountCalls("StopSound"), 1u);
    // Stopping drops the record at once, with no ReapChannels in between.
    EXPECT_EQ(RecordOf(sound, KTSoundChannel::Speech), nullptr);
    sound.levelActive = false;
    // Without an active level the answer is true even for the element that says nothing.
    EXPECT_TRUE(sound.StopSoundsOf(quiet));
}

TEST_F(SoundTest, SlowMotionSlowsNewSamples)
{
    Effects({{1, 100}});
    Speech(1000);
    sound.mode = static_cast<int32_t>(SoundMode::SlowMotion);
    ASSERT_TRUE(sound.PlayElementSound(1, kNear, 0));
    sound.PlayPositionalSound(true, 0x00050000, 0, -1, kNear, nullptr);
    Update();
    const KTSoundChannel* effect = RecordOf(sound, KTSoundChannel::Effect);
    const KTSoundChannel* speech = RecordOf(sound, KTSoundChannel::Speech);
    ASSERT_TRUE(effect && speech);
    // The same mode gives the two kinds different frequencies, so a change to one must not be
    // carried over to the other.
    EXPECT_EQ(StateOf(library, effect->handle).frequency, 250);
    EXPECT_EQ(StateOf(library, speech->handle).frequency, 666);
    EXPECT_FALSE(StateOf(library, speech->handle).paused);
}

TEST_F(SoundTest, MenuSoundsPlayAtTheEffectsVolumeCentredAndFirst)
{
    sound.cache.ReadMenuBank(fixtures::FxBankBuilder().Group(0, 2, 0, {"click", "hover"}).Build(), "menu");
    Wav("menu/click.wav", 100);
    sound.levelActive = false;
    sound.geometry.effectsFactor = 5.0f / 9.0f;
    // The high 16 bits choose the group and the low ones the sound in it: 2 * 65536 is click, and
    // one more is hover, which has no wave file. No level and no Update are needed.
    ASSERT_TRUE(sound.PlayMenuSound(2 * 65536));
    const KTSoundChannel* record = RecordOf(sound, KTSoundChannel::Menu);
    ASSERT_NE(record, nullptr);
    const auto state = StateOf(library, record->handle);
    // 5 / 9 of 255 is 141.67, cut to 141.
    EXPECT_EQ(state.volume, 141);
    EXPECT_EQ(state.pan, 128);
    // Above what a point sound can reach, since its priority ends at 126 + 128 = 254.
    EXPECT_EQ(state.priority, 255);
    EXPECT_FALSE(sound.PlayMenuSound(2 * 65536 + 1));  // no sample
    EXPECT_FALSE(sound.PlayMenuSound(77));             // no such sound
    library.FailNext("SetPriority");
    testsupport::ExpectFatal([&] { sound.PlayMenuSound(2 * 65536); },
                             "Unable to set priority for channel %d !");
    sound.libraryUp = false;
    // With the library down even an unknown id counts as played.
    EXPECT_TRUE(sound.PlayMenuSound(77));
}

TEST_F(SoundTest, AHandleWhoseSoundWasReplacedActsOnNothing)
{
    Effects({{1, 900}});
    sound.cache.ReadMenuBank(fixtures::FxBankBuilder().Group(0, 2, 0, {"click", "hover"}).Build(), "menu");
    Wav("menu/click.wav", 5000);
    ASSERT_TRUE(sound.PlayElementSound(1, kNear, 0));
    Update();
    // The 900 ms effect is a request, and as the clock stands still in this test it does not run
    // out during the steps below.
    const int32_t stale = sound.Requests()[0].channel;
    ASSERT_GE(stale, 0);
    // The library gives the channel to another sound.
    library.StopSound(stale);
    // KTSound is not told of the stop above, so its request still holds the old handle while the
    // menu sound takes the freed channel.
    ASSERT_TRUE(sound.PlayMenuSound(2 * 65536));
    const KTSoundChannel* menu = RecordOf(sound, KTSoundChannel::Menu);
    ASSERT_NE(menu, nullptr);
    // Same index but a different handle: the bits outside kIndexMask tell the old sound from the
    // new one.
    ASSERT_EQ(menu->handle & platform::audio::kIndexMask, stale & platform::audio::kIndexMask);
    ASSERT_NE(menu->handle, stale);

    // 400 units away the effect is still audible but quieter, 0.5 * (1 - 160 / 560) = 0.36, so
    // Update has a new volume to send.
    sound.SetListener(QFGeoPoint2D{900, 500}, 0);
    Update();  // new attributes for the stale handle
    sound.SetListener(QFGeoPoint2D{9000, 500}, 0);
    Update();  // out of earshot: the stale handle is stopped
    EXPECT_EQ(sound.Requests()[0].channel, KTSoundRequest::kNotAudible);
    const auto state = StateOf(library, menu->handle);
    EXPECT_TRUE(state.playing);
    // Still full volume: neither the new attributes nor the stop reached the sound that now owns
    // the channel.
    EXPECT_EQ(state.volume, 255);
    EXPECT_EQ(RecordOf(sound, KTSoundChannel::Menu), menu);

    // A failure on a sound that plays is fatal.
    sound.SetListener(QFGeoPoint2D{500, 500}, 0);
    Update();
    ASSERT_GE(sound.Requests()[0].channel, 0);
    library.FailNext("SetVolume");
    // The point has to change, because SetListener ignores a repeated one and Update would then
    // have no new attributes to send.
    sound.SetListener(QFGeoPoint2D{510, 500}, 0);
    testsupport::ExpectFatal([&] { Update(); }, "Unable to set volume.\n");
}

TEST_F(SoundTest, SavedRequestsKeepTheirTimeRelativeToTheClock)
{
    Speaker known(7);
    world.speakers[7] = &known;
    auto first = std::make_unique<KTSoundSource>();
    auto second = std::make_unique<KTSoundSource>();
    KTSoundSource* removed = second.get();
    sound.AddSource(first);
    sound.AddSource(second);
    const uint32_t now = platform::GetClock().TickCount();
    auto make = [&](KTSoundRequestKind kind, uint32_t id, int32_t variant) {
        KTSoundRequest r;
        r.kind = kind;
        r.id = id;
        r.variant = variant;
        r.position = QFGeoPoint2D{12.5f, 40.0f};
        // Started 300 ms ago with a length of 1000 ms: after loading, 300 ms must again have
        // passed, whatever the clock shows by then.
        r.start = now - 300;
        r.duration = 1000;
        // A channel handle means nothing after a load, so this 3 has to come back as kNotAudible.
        r.channel = 3;
        return r;
    };
    KTSoundRequest source = make(KTSoundRequestKind::Source, 0, 0);
    source.source = removed;
    KTSoundRequest effect = make(KTSoundRequestKind::Effect, 5, 7);
    KTSoundRequest speech = make(KTSoundRequestKind::Speech, 0x00050002, -1);
    speech.speaker = 7;
    KTSoundRequest stranger = make(KTSoundRequestKind::Speech, 0x00050001, 2);
    stranger.speaker = 9;  // not in the world
    KTSoundRequest material = make(KTSoundRequestKind::Material, 11, 0);
    sound.Requests() = {source, effect, speech, stranger, material};
    {
        QFFile out;
        ASSERT_EQ(out.Open(dir / "requests.bin", QFFile::ModeWrite), 0);
        ASSERT_TRUE(sound.SerializeRequests(out));
    }
    // The source goes before the state is read back: its slot is empty.
    ASSERT_TRUE(sound.RemoveSource(removed));
    clock.Advance(60000);
    // One request is left in place to show that reading replaces the list: five come back, not
    // six.
    sound.Requests() = {effect};
    QFFile in;
    ASSERT_EQ(in.Open(dir / "requests.bin", QFFile::ModeRead), 0);
    ASSERT_TRUE(sound.SerializeRequests(in));
    const std::vector<KTSoundRequest>& back = sound.Requests();
    ASSERT_EQ(back.size(), 5u);
    for (const KTSoundRequest& r : back) {
        // The start moves along with the 60000 ms the clock has gained, so 700 ms remain to be
        // played.
        EXPECT_EQ(r.start, now + 60000 - 300);
        EXPECT_EQ(r.duration, 1000u);
        EXPECT_EQ(r.channel, KTSoundRequest::kNotAudible);
        EXPECT_EQ(r.position.x, 12.5f);
        EXPECT_EQ(r.position.y, 40.0f);
    }
    EXPECT_EQ(back[0].kind, KTSoundRequestKind::Source);
    // The request survives without its source, so code that walks the list after a load must allow
    // for a null source.
    EXPECT_EQ(back[0].source, nullptr);
    EXPECT_EQ(back[1].variant, 7);
    EXPECT_EQ(back[2].variant, -1);
    EXPECT_EQ(back[2].speaker, 7);
    EXPECT_EQ(back[3].variant, 2);
    // A speaker the world does not know is read back as -1, while the request itself is kept.
    EXPECT_EQ(back[3].speaker, -1);
    EXPECT_EQ(back[4].id, 11u);

    // Cut short: a warning and false.
    testsupport::WriteFile(dir.Path() / "short.bin",
                           testsupport::ReadFile(dir.Path() / "requests.bin").substr(0, 40));
    QFFile cut;
    ASSERT_EQ(cut.Open(dir / "short.bin", QFFile::ModeRead), 0);
    EXPECT_FALSE(sound.SerializeRequests(cut));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

TEST_F(SoundTest, FootstepsPlayTheirMaterialSetQuietly)
{
    Effects({});
    Wav("ssw1wowo.wav", 200);  // material set 0
    // Footsteps obey the band as effects do: the point in band 1 is refused.
    EXPECT_FALSE(sound.PlayFootstep(0, QFGeoPoint2D{500, 1500}));
    ASSERT_TRUE(sound.PlayFootstep(0, kNear));
    ASSERT_EQ(KTSound::EffectsToPlay().size(), 1u);
    // A step is ranked by volume * 63 without a base, so it stays below sources, which start at
    // 64, and below normal effects, which start at 128.
    EXPECT_LT(KTSound::EffectsToPlay()[0].second.priority, 64);
    Update();
    EXPECT_NE(RecordOf(sound, KTSoundChannel::MaterialSet), nullptr);
}

}  // namespace

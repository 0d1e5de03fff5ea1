/*
 * Follows sound sources from a level chunk or a savegame through their slots in the manager to
 * playing and ending. Enabling a source makes a request for it, and UpdateRequests starts and
 * times that request. When it ends, the kind decides what follows: kind 0 is disabled, kind 3 is
 * removed, and a repeating source waits for a countdown that UpdateSources runs down, while a
 * continuous one goes on. A removed source leaves its slot empty, so the indexes of the others do
 * not shift.
 */
#include <gtest/gtest.h>
#include <set>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "SoundFixture.h"
#include "game/app/KTChunks.h"
#include "tools/ChunkFileBuilder.h"
#include "tools/SoundSourceFiles.h"

namespace {

using fixtures::SoundSourceRecord;
using soundtest::SoundTest;

class SoundSourcesTest : public SoundTest {
protected:
    // Reads the chunk as the level loader hands it over.
    void ReadChunk(const std::string& bytes)
    {
        testsupport::WriteFile(dir.Path() / "level.bin", bytes);
        QFFile file;
        ASSERT_EQ(file.Open(dir / "level.bin", QFFile::ModeRead), 0);
        try {
            sound.ReadLevelSounds(file);
        } catch (...) {
            // A fatal error leaves the read in the middle of a chunk, and that chunk would still
            // count as open in the next case. Close it first, then let the caller see the error.
            ClearOpenChunks();
            throw;
        }
    }
    void ReadSources(const std::vector<SoundSourceRecord>& records)
    {
        // The wave files must exist before the chunk is read, because reading it also loads the
        // samples.
        for (const SoundSourceRecord& r : records) Wav("snd_" + Three(r.sampleId) + ".wav", 100);
        ReadChunk(fixtures::SoundChunkBytes(records));
    }
    static std::string Three(uint32_t id)
    {
        // Pads to the three digits used in the sample file names: 4 becomes 004. Seven digits are
        // the most that fit beside the closing zero.
        char text[8];
        std::snprintf(text, sizeof text, "%03u", id);
        return text;
    }
    KTSoundSource& At(int32_t index)
    {
        // The index must name a filled slot: the check only marks the test as failed, and the
        // pointer is dereferenced either way.
        KTSoundSource* source = sound.Sources().GetSource(index);
        EXPECT_NE(source, nullptr) << index;
        return *source;
    }
    size_t SourceRequests(const KTSoundSource& source) const
    {
        size_t n = 0;
        // Matches by address, so requests of another source with the same sample are not counted.
        for (const KTSoundRequest& r : sound.Requests()) n += r.source == &source;
        return n;
    }
    void SaveSources(const std::string& name)
    {
        QFFile out;
        ASSERT_EQ(out.Open(dir / name, QFFile::ModeWrite), 0);
        ASSERT_TRUE(sound.Sources().Serialize(out));
    }
};

// A positional source at the listener with the given kind.
SoundSourceRecord Near(uint32_t sampleId, uint8_t kind)
{
    // Fields not set here keep the record's defaults, and the tests rely on those to make the
    // source enabled.
    SoundSourceRecord r;
    r.sampleId = sampleId;
    r.kind = kind;
    r.nearDistance = 100;
    r.farDistance = 800;
    r.points = {{500, 500}};
    return r;
}

TEST_F(SoundSourcesTest, TheChunkGivesEveryField)
{
    SoundSourceRecord ambient;
    ambient.sampleId = 3;
    ambient.enabled = 0;
    ambient.kind = 1;
    ambient.ambient = 1;
    ambient.curve = 2;
    SoundSourceRecord line = Near(4, 2);
    line.minPause = 10;
    line.maxPause = 20;
    // The chunk stores the number of steps less one, so 4 is read back as 5.
    line.storedSteps = 4;
    // 65535 shows that coordinates are read without a sign; as a signed 16-bit value it would be
    // -1.
    line.points = {{10, 20}, {30, 40}, {65535, 7}};
    line.reach = 77;
    // A value that would stand out if it slipped into one of the fields checked below.
    line.unused = 0xDEADBEEF;
    ReadSources({ambient, line});
    ASSERT_EQ(sound.Sources().SlotCount(), 2u);
    const KTSoundSource& a = At(0);
    EXPECT_EQ(a.sampleId, 3);
    EXPECT_EQ(a.enabled, 0);
    EXPECT_EQ(a.ambient, 1);
    EXPECT_TRUE(a.shape.points.empty());
    EXPECT_EQ(a.curve, 2u);
    EXPECT_EQ(a.steps, 1);
    const KTSoundSource& l = At(1);
    EXPECT_EQ(l.kind, KTSoundSource::Repeat);
    EXPECT_EQ(l.minPause, 10);
    EXPECT_EQ(l.maxPause, 20);
    EXPECT_EQ(l.steps, 5);
    EXPECT_EQ(l.nearDistance, 100);
    EXPECT_EQ(l.farDistance, 800);
    EXPECT_EQ(l.reach, 77);
    ASSERT_EQ(l.shape.points.size(), 3u);
    EXPECT_EQ(l.shape.points[2].x, 65535.0f);
    EXPECT_EQ(l.shape.points[2].y, 7.0f);
    // The samples are known to the cache, the continuous one looping.
    ASSERT_EQ(sound.cache.LevelSamples().size(), 2u);
    EXPECT_EQ(sound.cache.LevelSamples().at(3)->loop, 1);
    EXPECT_EQ(sound.cache.LevelSamples().at(4)->loop, 0);
    EXPECT_EQ(sound.cache.LevelSamples().at(4)->fileName, "snd_004.wav");
}

TEST_F(SoundSourcesTest, LevelVolumesAreCutAtAHundredPercent)
{
    // The percentage is capped at 100 and scaled to 254, with the fraction cut: 40 gives 101.6, so
    // 101, and 150 counts as 100 and gives 254.
    const std::pair<uint16_t, uint16_t> cases[] = {{150, 254}, {100, 254}, {50, 127}, {40, 101}, {0, 0}};
    std::vector<SoundSourceRecord> records;
    for (const auto& [percent, expected] : cases) {
        SoundSourceRecord r = Near(1, 1);
        r.nearPercent = percent;
        r.farPercent = percent;
        records.push_back(r);
    }
    ReadSources(records);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(At(int32_t(i)).nearVolume, cases[i].second) << cases[i].first;
        EXPECT_EQ(At(int32_t(i)).farVolume, cases[i].second) << cases[i].first;
    }
}

TEST_F(SoundSourcesTest, ADamagedChunkIsFatal)
{
    SoundSourceRecord line = Near(1, 1);
    line.points = {{1, 2}, {3, 4}};
    std::string manyPoints = fixtures::SoundChunkBytes({line});
    // The point count (after the header, count, sample id, enabled, kind, ambient and the two
    // distances) says 2000.
    manyPoints[12 + 2 + 4 + 3 + 4] = char(0xD0);
    // The low byte comes first: D0 07 is 0x07D0 = 2000, while just two points follow.
    manyPoints[12 + 2 + 4 + 3 + 5] = char(0x07);
    const std::string cutRecord = fixtures::SoundChunkBytes({line});
    fixtures::ChunkFileBuilder cut;
    // Takes off the 12 header bytes and the last 3 bytes of the record and wraps the rest in a new
    // header. The chunk's size then matches its content, and only the record inside is too short.
    cut.Begin("SND ", 1).Bytes(cutRecord.substr(12, cutRecord.size() - 12 - 3)).End();
    // The counts of 4000 sources and 2000 points have to be held against the bytes left, not
    // believed. The last case has version 2 where 1 is expected. Messages are compared as format
    // strings, with their placeholders not filled in.
    const std::pair<std::string, std::string> cases[] = {
        {fixtures::SoundChunkBytes({line}, 4000),
         "Error in chunk SND  : %u sound sources do not fit in the %u bytes left"},
        {manyPoints, "Error in chunk SND  : %u points of a sound source do not fit in the %u bytes left"},
        {cut.Str(), "Error in chunk SND  : a sound source record is cut short"},
        {fixtures::ChunkFileBuilder().Begin("SND ", 2).U16(0).End().Str(),
         "Error in chunk %s : Version %d does not match %d"},
    };
    for (const auto& [bytes, format] : cases) {
        // A lambda may not capture a structured binding before clang 16: it takes a name.
        const std::string& chunk = bytes;
        testsupport::ExpectFatal([&] { ReadChunk(chunk); }, format);
    }
}

TEST_F(SoundSourcesTest, MarkingLoopsNeedsEverySample)
{
    sound.libraryUp = false;  // the samples are not loaded
    // Reading the sources still succeeds with the library down; it is the later marking that needs
    // a cache entry for sample 12 and finds none.
    ReadSources({Near(12, 1)});
    testsupport::ExpectFatal([&] { sound.Sources().MarkLoopingSamples(); },
                             "Unable to find cache entry for id %d !");
}

TEST_F(SoundSourcesTest, ARepeatingSourceWaitsBetweenItsPauses)
{
    // The second pair has no span, so there each pause must be exactly 25.
    for (const auto& [low, high] : {std::pair<uint16_t, uint16_t>{25, 75}, {25, 25}}) {
        KTSoundSource source;
        source.kind = KTSoundSource::Repeat;
        source.minPause = low;
        source.maxPause = high;
        source.steps = 5;
        // A fixed seed makes the 400 draws, and with them the set of pauses seen, the same on each
        // run.
        QFSeedRandom(12345);
        std::set<uint16_t> seen;
        for (int i = 0; i < 400; ++i) {
            // Called directly, without a request that ends: it draws the next pause and puts it
            // into countdown.
            sound.SourceFinished(source);
            seen.insert(source.countdown);
        }
        EXPECT_EQ(*seen.begin(), low);
        EXPECT_LE(*seen.rbegin(), high);
        // Whole steps of a fifth of the span; the longest only for the highest draw.
        for (uint16_t pause : seen) EXPECT_EQ((pause - low) % 10, 0) << pause;
        // Five steps over the span of 50 are 10 frames apart, so 25, 35, 45, 55 and 65 turn up,
        // five values in all.
        EXPECT_EQ(seen.size(), low == high ? 1u : 5u);
    }

    // Frame by frame: 25 frames of waiting after the request ends, then the next start.
    SoundSourceRecord door = Near(2, 2);
    // Equal limits fix the pause at 25 frames whatever is drawn.
    door.minPause = door.maxPause = 25;
    ReadSources({door});
    KTSoundSource& source = At(0);
    sound.StartEnabledSources();
    ASSERT_EQ(SourceRequests(source), 1u);
    // This update starts the 100 ms sample; the one after the clock has moved ends the request and
    // sets the countdown.
    sound.UpdateRequests();
    clock.Advance(100);
    sound.UpdateRequests();  // its sample has played
    ASSERT_EQ(SourceRequests(source), 0u);
    EXPECT_EQ(source.countdown, 25);
    for (int frame = 0; frame < 25; ++frame) {
        sound.UpdateSources();
        ASSERT_EQ(SourceRequests(source), 0u) << frame;
    }
    // The 25 updates above use up the countdown, and the source starts on the one after them.
    sound.UpdateSources();
    EXPECT_EQ(SourceRequests(source), 1u);
}

TEST_F(SoundSourcesTest, EnablingAnEnabledSourceStartsNothingMore)
{
    SoundSourceRecord off = Near(1, 1);
    off.enabled = 0;
    ReadSources({off});
    KTSoundSource& source = At(0);
    sound.EnableSource(source);
    // The second call finds the source enabled with a request and must not add another, or the
    // sample would play twice at once.
    sound.EnableSource(source);
    EXPECT_EQ(SourceRequests(source), 1u);
    EXPECT_TRUE(sound.HasPendingRequest(source));
    // Restarting the sources after a move leaves one with a request alone.
    sound.RestartSources(QFGeoPoint2D{600, 500}, 0);
    EXPECT_EQ(SourceRequests(source), 1u);
    EXPECT_TRUE(sound.attributeRefresh);
    // This takes the request away but leaves the source enabled, which is why the restart below
    // gives it exactly one again.
    sound.StopLoopingSounds();
    EXPECT_TRUE(sound.Requests().empty());
    sound.RestartSources(QFGeoPoint2D{600, 500}, 0);
    EXPECT_EQ(SourceRequests(source), 1u);
}

// A savegame brings the sources' pending requests back (from version 13 on): the activation
// that ends the read starts only the enabled sources without one, so that none plays twice.
TEST_F(SoundSourcesTest, ALoadLeavesEverySourceOneRequest)
{
    g_launchSettings.soundOn = true;
    ReadSources({Near(1, 1), Near(2, 1), Near(3, 2)});
    sound.StartEnabledSources();
    sound.UpdateRequests();
    ASSERT_EQ(sound.Requests().size(), 3u);
    // Serialize writes or reads depending on how the file was opened, so one function serves both
    // directions.
    const auto serialize = [&](QFFile& file) { return sound.Serialize(file); };
    // In version 12 no requests are saved and the activation has to make all three; from 13 on it
    // finds them and must add none.
    for (uint32_t version : {12u, 13u, 19u}) {
        SCOPED_TRACE(version);
        ASSERT_TRUE(testsupport::RoundTrip(dir.Path() / "sound.sav", serialize, serialize, version));
        ASSERT_EQ(sound.Sources().SlotCount(), 3u);
        // The sources are looked up again by index, because addresses taken before the load need
        // not hold any more.
        for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(SourceRequests(At(i)), 1u) << i;
        EXPECT_EQ(sound.Requests().size(), 3u);
    }
}

TEST_F(SoundSourcesTest, OneShotSourcesEndDisabledOrGone)
{
    ReadSources({Near(1, 0), Near(2, 3)});
    sound.StartEnabledSources();
    sound.UpdateRequests();
    EXPECT_EQ(library.CountCalls("PlaySound"), 2u);
    clock.Advance(100);
    sound.UpdateRequests();
    EXPECT_TRUE(sound.Requests().empty());
    EXPECT_EQ(At(0).enabled, 0);
    EXPECT_EQ(sound.Sources().SlotCount(), 2u);
    EXPECT_EQ(sound.Sources().GetSource(1), nullptr);
    // An emptied slot is still a valid index: it gives null without the warning that an index out
    // of range brings.
    EXPECT_FALSE(warnings.Saw("Invalid sound source index !"));
    // Nothing plays it again.
    sound.RestartSources(QFGeoPoint2D{500, 500}, 0);
    // A restart considers enabled sources alone, and here one is disabled and the other is gone.
    EXPECT_TRUE(sound.Requests().empty());
}

TEST_F(SoundSourcesTest, RemovedSourcesLeaveTheirSlotEmpty)
{
    std::vector<SoundSourceRecord> five;
    for (uint32_t i = 1; i <= 5; ++i) five.push_back(Near(i, 1));
    ReadSources(five);
    std::vector<KTSoundSource*> before;
    for (int32_t i = 0; i < 5; ++i) before.push_back(&At(i));
    sound.StartEnabledSources();
    sound.UpdateRequests();
    ASSERT_EQ(sound.Requests().size(), 5u);
    // The requests stand in the order of the slots here, so the third one belongs to the third
    // source.
    const int32_t channel = sound.Requests()[2].channel;
    ASSERT_TRUE(sound.RemoveSource(before[2]));
    EXPECT_EQ(Last("StopSound"), "StopSound(" + std::to_string(channel) + ")");
    EXPECT_EQ(sound.Requests().size(), 4u);
    EXPECT_EQ(sound.Sources().GetSource(2), nullptr);
    // The sources behind the gap must keep their indexes; closing it would make saved requests
    // find the wrong source.
    for (int32_t i : {0, 1, 3, 4}) EXPECT_EQ(sound.Sources().GetSource(i), before[size_t(i)]);
    EXPECT_EQ(sound.Sources().IndexOf(before[3]), 3);
    EXPECT_FALSE(sound.Sources().Remove(before[2]));  // no longer held
    // Null counts as removed, unlike a source that the manager does not hold.
    EXPECT_TRUE(sound.Sources().Remove(nullptr));

    before[4]->countdown = 9;
    before[4]->enabled = 1;
    SaveSources("sources.bin");
    // A second KTSound reads the file, so what is checked below cannot be left over from the one
    // that wrote it.
    KTSound other(library);
    QFFile in;
    ASSERT_EQ(in.Open(dir / "sources.bin", QFFile::ModeRead), 0);
    ASSERT_TRUE(other.Sources().Serialize(in));
    ASSERT_EQ(other.Sources().SlotCount(), 5u);
    EXPECT_EQ(other.Sources().GetSource(2), nullptr);
    for (int32_t i : {0, 1, 3, 4}) {
        const KTSoundSource* s = other.Sources().GetSource(i);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->sampleId, i + 1);
        EXPECT_EQ(s->shape.points.size(), 1u);
        EXPECT_EQ(s->shape.points[0].x, 500.0f);
        EXPECT_EQ(s->farDistance, 800);
    }
    EXPECT_EQ(other.Sources().GetSource(4)->countdown, 9);
    // The empty slot is saved as -1 right after the two slots before it.
    const std::string bytes = testsupport::ReadFile(dir.Path() / "sources.bin");
    // Apart from the 16 bytes of signature, the 2 of the slot count and the 2 of the empty slot,
    // the whole file belongs to the full slots.
    const size_t slot = (bytes.size() - 16 - 2 - 2) / 4;  // the four full slots are equal in size
    EXPECT_EQ(bytes.substr(16 + 2 + 2 * slot, 2), std::string("\xFF\xFF", 2));
    // Cut short: a warning and false.
    testsupport::WriteFile(dir.Path() / "short.bin", bytes.substr(0, bytes.size() - 3));
    QFFile cut;
    ASSERT_EQ(cut.Open(dir / "short.bin", QFFile::ModeRead), 0);
    // The missing 3 bytes belong to the last source, so the read fails only after the earlier
    // slots have come in well.
    EXPECT_FALSE(other.Sources().Serialize(cut));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

TEST_F(SoundSourcesTest, TheManagerWarnsOfBadIndexesAndSecondAdds)
{
    ReadSources({Near(1, 1)});
    // With one slot held, 1 is the first index past the end and -1 lies before the start; each
    // gives null and one warning.
    EXPECT_EQ(sound.Sources().GetSource(1), nullptr);
    EXPECT_EQ(sound.Sources().GetSource(-1), nullptr);
    EXPECT_EQ(warnings.Count("Invalid sound source index !"), 2u);
    KTSoundSource& held = At(0);
    // Set to 1 so that a refused Add can be told from a real one, which would disable the source.
    held.enabled = 1;
    EXPECT_FALSE(sound.Sources().Add(&held));
    EXPECT_TRUE(warnings.Saw("Sound source already managed"));
    EXPECT_EQ(sound.Sources().SlotCount(), 1u);
    EXPECT_EQ(held.enabled, 1);

    // Added at run time: disabled, at the end. With no level the caller keeps it.
    auto made = std::make_unique<KTSoundSource>();
    made->enabled = 1;
    KTSoundSource* raw = made.get();
    // Without an active level AddSource reports success but leaves the pointer filled, so the same
    // object can be added again below.
    sound.levelActive = false;
    EXPECT_TRUE(sound.AddSource(made));
    EXPECT_EQ(made.get(), raw);
    EXPECT_TRUE(sound.RemoveSource(raw));  // no level: nothing to do
    sound.levelActive = true;
    EXPECT_TRUE(sound.AddSource(made));
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(sound.Sources().IndexOf(raw), 1);
    // Adding resets the flag that was set to 1 above, so a source made at run time stays silent
    // until it is enabled.
    EXPECT_EQ(raw->enabled, 0);
}

TEST_F(SoundSourcesTest, ASavedSourceKeepsEveryField)
{
    KTSoundSource source;
    source.kind = KTSoundSource::Repeat;
    source.curve = 3;
    source.sampleId = 42;
    source.ambient = 0;
    source.nearDistance = 11;
    source.farDistance = 22;
    source.reach = 33;
    source.nearVolume = 200;
    source.farVolume = 20;
    source.minPause = 5;
    source.maxPause = 6;
    source.steps = 7;
    source.countdown = 8;
    source.enabled = 1;
    source.SetPoints({QFGeoPoint2D{1.5f, 2.5f}, QFGeoPoint2D{3.5f, 4.5f}});
    {
        QFFile out;
        ASSERT_EQ(out.Open(dir / "source.bin", QFFile::ModeWrite), 0);
        // Writing covers the running state too, such as countdown and enabled, so a source saved
        // during its pause goes on waiting after a load.
        ASSERT_TRUE(source.Serialize(out));
    }
    // Signature, 2 + 4 + 1 + 5 x 2 + 4 x 2 + 3 bytes, the count and two points.
    EXPECT_EQ(testsupport::ReadFile(dir.Path() / "source.bin").size(), 16u + 28u + 2u + 16u);
    KTSoundSource back;
    QFFile in;
    ASSERT_EQ(in.Open(dir / "source.bin", QFFile::ModeRead), 0);
    ASSERT_TRUE(back.Serialize(in));
    EXPECT_EQ(back.kind, source.kind);
    EXPECT_EQ(back.curve, 3u);
    EXPECT_EQ(back.sampleId, 42);
    EXPECT_EQ(back.reach, 33);
    EXPECT_EQ(back.nearVolume, 200);
    // The shape carries its own copies of the near volume and the curve, and the shape is what the
    // geometry is given, so loading must fill both places.
    EXPECT_EQ(back.shape.nearVolume, 200);
    EXPECT_EQ(back.shape.curve, 3);
    EXPECT_EQ(back.steps, 7);
    EXPECT_EQ(back.countdown, 8);
    EXPECT_EQ(back.enabled, 1);
    ASSERT_EQ(back.shape.points.size(), 2u);
    EXPECT_EQ(back.shape.points[1].y, 4.5f);
}

TEST_F(SoundSourcesTest, ASourceOnAnotherBandIsNotHeard)
{
    SoundSourceRecord below = Near(1, 1);
    below.points = {{500, 1200}};
    SoundSourceRecord ambient;
    ambient.sampleId = 2;
    ambient.ambient = 1;
    ReadSources({below, ambient});
    sound.StartEnabledSources();
    sound.UpdateRequests();
    // Both enabled sources get a request, heard or not; the unheard one stays in the list without
    // a channel.
    ASSERT_EQ(sound.Requests().size(), 2u);
    EXPECT_EQ(sound.Requests()[0].channel, KTSoundRequest::kNotAudible);
    EXPECT_GE(sound.Requests()[1].channel, 0);  // heard on every band
}

}  // namespace

/*
 * Saves and reloads KTSprite records, loads sprites from scripts, palettes, effect records and
 * bank frames, and checks that a sprite moved for one drawing is put back. Serialize handles both
 * directions, depending on how the file was opened, so the same field order serves writing and
 * reading. LoadGraphics takes shared tables from the scriptor, while BuildSingleRowTable and
 * CreateAnimationTable give the sprite a table of its own; ownsTable tells the two apart.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "QFLibNG/QFFile.h"
#include "SpriteScriptFixture.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPlacementBuckets.h"
#include "game/level/PlacementTestSetup.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "support/TestSupport.h"
#include "tools/ByteWriter.h"
#include "tools/LevelGridBuilder.h"

namespace {

using fixtures::RunOfFrames;
using spritetest::SpriteScriptTest;

// Offers both directions of Serialize as plain byte strings, so a test can compare, cut or alter a
// record between saving and reading.
class SpriteRecord : public SpriteScriptTest {
protected:
    std::string Saved(KTSprite& sprite)
    {
        QFFile file;
        EXPECT_EQ(file.Open(dir / "sprite.bin", QFFile::ModeWrite), 0);
        EXPECT_TRUE(sprite.Serialize(file));
        // The file is closed before it is read back, so the whole record is on disk by then.
        file.Close();
        return testsupport::ReadFile(dir.Path() / "sprite.bin");
    }
    // Returns Serialize's answer instead of expecting success, because some tests hand in damaged
    // records.
    bool Read(KTSprite& sprite, const std::string& bytes)
    {
        testsupport::WriteFile(dir.Path() / "in.bin", bytes);
        QFFile file;
        EXPECT_EQ(file.Open(dir / "in.bin", QFFile::ModeRead), 0);
        return sprite.Serialize(file);
    }
    // The placement's part by itself, to be added to an expected record without spelling out its
    // layout.
    std::string PlacementRecord(KTPositionInterface& placement)
    {
        QFFile file;
        EXPECT_EQ(file.Open(dir / "placement.bin", QFFile::ModeWrite), 0);
        EXPECT_TRUE(placement.Serialize(file));
        file.Close();
        return testsupport::ReadFile(dir.Path() / "placement.bin");
    }

    std::unique_ptr<KTFastFindGrid> grid = fixtures::LevelGridBuilder::RoomWithDoor();
};

TEST_F(SpriteRecord, ANewSpriteWritesItsInitialValues)
{
    KTSprite sprite(12u);
    EXPECT_EQ(sprite.placement.ownerKind, 12u);
    EXPECT_EQ(sprite.colourTable, 0xFFFF);
    const std::string bytes = Saved(sprite);

    // The record is built by hand, field by field, so that a change of order or width shows up
    // here. Adding up the widths gives the offsets used further down: the end mark starts at 212
    // and the substitution count at 247, and with the count's 4 bytes the sprite's own part comes
    // to 251.
    fixtures::ByteWriter w;
    // A 16-byte signature of the class name comes before the fields.
    const QFMd5 signature = ComputeClassSignature("KTSprite");
    w.Bytes(std::string(reinterpret_cast<const char*>(signature.Digest()), 16));
    w.U32(0).U32(0).U32(0xFFFFFFFF).U16(0).U16(0).U32(600).U8(0).U8(0).U8(0);
    w.Bytes(std::string(160, '\xFF'));
    w.U32(0).U32(0).U8(0).U32(0xFFFFFFFF);                  // depth, reserved, element -1
    w.U32(0xFFFFFFFF).U32(0xFFFFFFFF).U32(0).U16(0);        // end mark, jump steps, sound
    w.U32(0xFFFFFFFF);                                      // last request
    w.U32(0).U32(0).U32(0x3F800000).U32(0x3F800000).U8(1);  // screen box (0, 0)-(1, 1)
    w.U32(0);                                               // no substitutions
    // The placement is written last, after the sprite's own fields, and must have the same owner
    // kind 12 for the bytes to agree.
    KTPositionInterface placement(12);
    EXPECT_EQ(w.Size(), 251u);
    EXPECT_EQ(bytes, w.Str() + PlacementRecord(placement));
}

TEST_F(SpriteRecord, SubstitutionsRoundTripWhateverTheListsHeld)
{
    KTSprite out(0u);
    out.SubstituteAnimation(5, 9);
    out.SubstituteAnimation(3, 4);
    // No graphics are loaded in this test, so the row, the frame and the animation are not held
    // against a table and come back as they were.
    out.row = 7;
    out.frame = 2;
    out.tick = 1;
    out.animation = 40;
    out.depth = 12.5f;
    out.endMarkFrame = 2;
    out.endMarkTick = 0;
    out.trail[0].row = 3;
    out.trail[0].mapPoint = QFGeoPoint2D(4, 5);
    const std::string bytes = Saved(out);
    // The count 2 is followed by the pairs, replaced id first, each number four bytes with the
    // lowest first: 4 + 2 x 8 = 20 bytes. The length is passed to std::string because the text
    // contains zero bytes.
    EXPECT_EQ(bytes.substr(247, 20), std::string("\x02\0\0\0\x05\0\0\0\x09\0\0\0\x03\0\0\0\x04\0\0\0", 20));

    KTSprite in(0u);
    // Three pairs of its own, more than the record holds, so that adding to the lists or leaving a
    // remainder would show.
    in.SubstituteAnimation(1, 2);
    in.SubstituteAnimation(6, 8);
    in.SubstituteAnimation(10, 11);
    ASSERT_TRUE(Read(in, bytes));
    ASSERT_EQ(in.replacedIds.Count(), 2u);
    EXPECT_EQ(std::make_pair(in.replacedIds.At(0), in.replacementIds.At(0)), std::make_pair(5u, 9u));
    EXPECT_EQ(std::make_pair(in.replacedIds.At(1), in.replacementIds.At(1)), std::make_pair(3u, 4u));
    EXPECT_EQ(std::make_tuple(in.row, in.frame, in.tick, in.animation), std::make_tuple(7u, 2u, 1u, 40u));
    EXPECT_EQ(in.depth, 12.5f);
    EXPECT_EQ(std::make_pair(in.endMarkFrame, in.endMarkTick), std::make_pair(2u, 0u));
    EXPECT_EQ(in.trail[0].row, 3u);
    EXPECT_EQ(in.trail[0].mapPoint, QFGeoPoint2D(4, 5));
    EXPECT_TRUE(in.trail[1].IsEmpty());
    // Writing the loaded sprite again must give the same bytes, which also covers the fields not
    // compared above.
    EXPECT_EQ(Saved(in), bytes);
}

TEST_F(SpriteRecord, AReadThatFailsLeavesTheLaterFieldsAndAnswersFalse)
{
    testsupport::CollectWarnings texts;
    KTSprite out(0u);
    out.depth = 3.0f;
    out.endMarkFrame = 1;
    out.endMarkTick = 1;
    out.jumpSteps = 1;
    const std::string bytes = Saved(out);
    // Cut inside the end mark frame (offset 212).
    KTSprite in(0u);
    // Values that differ from those in the record, so that a field which was read after all would
    // be noticed.
    in.endMarkFrame = 7;
    in.endMarkTick = 8;
    in.jumpSteps = 9;
    in.lastRequest = 10;
    // 214 is two bytes into the four of the end mark frame. That field keeps its old value too: a
    // half-read number is not stored.
    EXPECT_FALSE(Read(in, bytes.substr(0, 214)));
    EXPECT_EQ(in.depth, 3.0f) << "read before the cut";
    EXPECT_EQ(std::make_tuple(in.endMarkFrame, in.endMarkTick, in.jumpSteps, in.lastRequest),
              std::make_tuple(7u, 8u, 9, 10));
    EXPECT_TRUE(texts.Saw("Serialize failed reason is"));

    // A count of substitutions the file cannot hold.
    std::string many = bytes;
    // This is the lowest byte of the count, so the record now claims 255 pairs where it has none.
    many[247] = '\xFF';
    EXPECT_FALSE(Read(in, many));
}

TEST_F(SpriteRecord, ALoadedStateOutsideTheTableIsDroppedWithAWarning)
{
    Write("cases", Case("odd-even"));
    KTSprite out(0u);
    out.LoadGraphics(0, "cases", "case", "");
    out.SetAnimation(4, -1);
    out.frame = 3;
    const std::string good = Saved(out);
    // Frame 3 fits the row and is accepted below; 4 is the first one past it.
    out.frame = 4;
    out.trail[1].row = 9;
    out.trail[1].frame = 0;
    const std::string bad = Saved(out);
    // The frame goes back to 0 so that the unknown id is what gets this record refused.
    out.frame = 0;
    out.animation = 7;
    const std::string unknown = Saved(out);

    testsupport::CollectWarnings texts;
    KTSprite in(0u);
    in.LoadGraphics(0, "cases", "case", "");
    // The good record is read first, so the sprite has an animation to lose when the bad ones
    // follow.
    ASSERT_TRUE(Read(in, good));
    EXPECT_EQ(std::make_tuple(in.animation, in.row, in.frame), std::make_tuple(4u, 1u, 3u));
    EXPECT_TRUE(texts.Texts().empty());
    for (const std::string* bytes : {&bad, &unknown}) {
        // Reading still succeeds: a state that does not fit is dropped and the rest of the record
        // is kept.
        ASSERT_TRUE(Read(in, *bytes));
        EXPECT_EQ(in.animation, KTNoAnimation);
        EXPECT_EQ(std::make_pair(in.row, in.frame), std::make_pair(0u, 0u));
    }
    EXPECT_TRUE(in.trail[1].IsEmpty()) << "a trail record outside the table";
    // One warning for each of the two records; the dropped trail record adds none with this text.
    EXPECT_EQ(texts.Count("which it does not have"), 2u);
}

TEST_F(SpriteRecord, AccessorsAndStates)
{
    KTSprite s(0u);
    // Widths go up to the next multiple of 4, so 5 gives 8, while 0 and 4 stay as they are.
    for (auto [w, aligned] : {std::pair{0, 0}, {1, 4}, {4, 4}, {5, 8}}) {
        s.width = uint16_t(w);
        EXPECT_EQ(s.GetAlignedWidth(), aligned) << w;
    }
    Write("cases", Case("durations"));
    s.LoadGraphics(0, "cases", "case", "");
    s.SetAnimation(1, 0);
    // The steps 3 and 5 add up to the distance 8, and over two ticks of duration that makes a
    // speed of 4.
    EXPECT_FLOAT_EQ(s.GetSpeed(), 4.0f);
    EXPECT_FLOAT_EQ(s.GetAnimationDistance(1), 8.0f);
    EXPECT_EQ(s.GetFrameWidth(), fixtures::kDemoFigureWidth);
    EXPECT_FALSE(s.IsAtFirstFrame());

    s.placement.SetMapPoint(QFGeoPoint2D(10, 20));
    s.placement.worldPosition = QFVector3(10, 20, 0);
    s.frame = 1;
    s.SaveAnimationState();
    s.frame = 0;
    // The sprite is moved away so that restoring has something to undo. The saved 3-D position is
    // what comes back, and the map place is worked out from it.
    s.placement.SetMapPoint(QFGeoPoint2D(0, 0));
    s.RestoreAnimationState();
    EXPECT_EQ(s.frame, 1u);
    EXPECT_EQ(s.placement.worldPosition, QFVector3(10, 20, 0));
    EXPECT_EQ(s.placement.placementFlags, KTPlacementValid::All) << "updated from the 3-D position";
}

class SpriteLoad : public SpriteScriptTest {};

TEST_F(SpriteLoad, ProfilesGrowTheSizeAndShareTheirTables)
{
    fixtures::SpriteScript script = Case("two-profiles");
    // Neither profile is the larger one in both directions, so the result 64 x 60 has to take its
    // width from the first and its height from the second.
    script.profiles[0].width = 64;
    script.profiles[0].height = 32;
    script.profiles[1].width = 40;
    script.profiles[1].height = 60;
    Write("sizes", script);
    KTSprite s(0u);
    s.LoadGraphics(0, "sizes", "first", "");
    EXPECT_EQ(std::make_pair(s.width, s.height), std::make_pair(uint16_t(64), uint16_t(32)));
    s.LoadGraphics(0, "sizes", "second", "");
    EXPECT_EQ(std::make_pair(s.width, s.height), std::make_pair(uint16_t(64), uint16_t(60)));
    // Name and anchor do not accumulate as the size does; they follow the profile loaded last.
    EXPECT_EQ(s.name, "second");
    EXPECT_EQ(s.ownsTable, 0);
    EXPECT_EQ(s.colourTable, 0xFFFF) << "no palette given";
    EXPECT_EQ(s.placement.anchor, QFGeoVector2D(12, 44));
    KTSprite t(0u);
    t.LoadGraphics(0, "sizes", "second", "");
    EXPECT_EQ(t.table, s.table);
    EXPECT_EQ(t.index, s.index);
}

TEST_F(SpriteLoad, APaletteRecoloursCodedProfilesOnly)
{
    const fixtures::SpriteBank bank = fixtures::DemoSpriteBank();
    testsupport::WriteFile(dir.Path() / "Data/Palette/Demo.pal", fixtures::PaletteFile(bank.groups[0]));
    Write("coded", OneProfile({RunOfFrames(0, fixtures::DemoCodedFrame(0), 1, 0, 0)}));
    Write("stream", OneProfile({RunOfFrames(0, 0, 1, 0, 0)}));
    testsupport::CollectWarnings texts;
    KTSprite coded(0u), stream(0u);
    coded.LoadGraphics(0, "coded", "p", "Demo");
    EXPECT_NE(coded.colourTable, 0xFFFF);
    // Loading the same palette file again answers with the same table number, which is how the
    // sprite's number can be checked.
    EXPECT_EQ(coded.colourTable, holder->LoadGroupFile("Data\\Palette\\Demo.pal"));
    EXPECT_TRUE(texts.Texts().empty());
    // The palette exists, but the profile has stream frames: it is ignored with a warning and
    // loading goes on.
    stream.LoadGraphics(0, "stream", "p", "Demo");
    EXPECT_EQ(stream.colourTable, 0xFFFF);
    EXPECT_EQ(
        texts.Count("A custom palette was specified for an uncompressed sprite, the sprite file is stream."),
        1u);
    KTSprite missing(0u);
    // A palette file that does not exist is not fatal; the sprite keeps the value for no palette.
    missing.LoadGraphics(0, "coded", "p", "None");
    EXPECT_EQ(missing.colourTable, 0xFFFF);
}

TEST_F(SpriteLoad, AnEffectRecordPlacesTheSpriteByTheProfilesOrigin)
{
    fixtures::SpriteScript script = OneProfile({RunOfFrames(0, 0, 1, 0, 0)});
    script.profiles[0].originX = 3;
    script.profiles[0].originY = 4;
    Write("fx", script, "Data/Animations");
    // Both names are written with a 16-bit length in front, followed by three 16-bit numbers for
    // the place. -10 is stored as its 16-bit pattern and must be read back as signed.
    auto record = [](const std::string& file, const std::string& profile) {
        fixtures::ByteWriter w;
        w.U16(uint16_t(file.size())).Bytes(file).U16(uint16_t(profile.size())).Bytes(profile);
        w.U16(uint16_t(-10)).U16(20).U16(5);
        return w.Str();
    };
    auto load = [&](KTSprite& s, const std::string& bytes) {
        testsupport::WriteFile(dir.Path() / "record.bin", bytes);
        QFFile file;
        EXPECT_EQ(file.Open(dir / "record.bin", QFFile::ModeRead), 0);
        return s.Load(file, SpriteScriptKind::Animation);
    };
    KTSprite s(0u);
    // A width larger than the frame's, to show that Load starts the size afresh where LoadGraphics
    // lets it grow.
    s.width = 100;
    ASSERT_TRUE(load(s, record("fx", "p")));
    // x is -10 + 3 = -7. y is 20 + 4 + 5 = 29, as the height 5 is added on top of the origin, and
    // z is the height itself.
    EXPECT_EQ(s.placement.worldPosition, QFVector3(-7, 29, 5));
    EXPECT_FLOAT_EQ(s.depth, 29.0f) << "the depth of its own place";
    EXPECT_EQ(s.name, "fx");
    EXPECT_EQ(std::make_pair(s.width, s.height), std::make_pair(uint16_t(24), uint16_t(48))) << "set anew";

    const std::string whole = record("fx", "p");
    struct Row {
        const char* what;
        std::string bytes;
        const char* said;
    };
    // The whole record has 2 + 2 + 2 + 1 + 6 = 13 bytes. Three bytes end after one letter of "fx",
    // four end right after the name, and twelve leave the last number of the place half there.
    const Row rows[] = {
        {"a long file name", record(std::string(132, 'f'), "p"), "file name of 132 characters is over 131"},
        {"a long profile name", record("fx", std::string(132, 'p')),
         "profile name of 132 characters is over 131"},
        {"cut in a name", whole.substr(0, 3), "ends inside its sprite-script file name"},
        {"cut before the profile", whole.substr(0, 4), "ends before its profile name"},
        {"cut in the place", whole.substr(0, whole.size() - 1), "ends inside its place"},
    };
    for (const Row& row : rows) {
        // A collector for each row, so that a text from an earlier row cannot satisfy the check.
        testsupport::CollectWarnings texts;
        KTSprite t(0u);
        EXPECT_THROW(load(t, row.bytes), testsupport::FatalReport) << row.what;
        EXPECT_TRUE(texts.Saw(row.said)) << row.what;
    }
    // A name of 131 characters passes on to the scriptor, which finds no such file.
    testsupport::CollectWarnings texts;
    KTSprite longest(0u);
    EXPECT_THROW(load(longest, record(std::string(131, 'f'), "p")), testsupport::FatalReport);
    EXPECT_TRUE(texts.Saw("STRENG VERBOTEN"));
}

TEST_F(SpriteLoad, OwnTablesAreRunsOfBankFrames)
{
    testsupport::CollectWarnings texts;
    KTSprite s(0u);
    std::vector<QFGeoPoint2D> offsets = {{1, 2}, {3, 4}, {5, 6}};
    // Three frames from 100 on, each with duration 2. The size is not given; it comes from the
    // bank's frames.
    ASSERT_TRUE(s.BuildSingleRowTable(100, 3, 2, 0, offsets));
    ASSERT_EQ(s.RowCount(), 1u);
    const KTAnimationRow& r = s.Row(0);
    EXPECT_EQ(r.frames, (std::vector<uint32_t>{100, 101, 102}));
    EXPECT_EQ(r.durations, (std::vector<uint16_t>{2, 2, 2}));
    EXPECT_EQ(r.steps, (std::vector<uint16_t>{0, 0, 0}));
    EXPECT_EQ(r.offsets[2], QFGeoPoint2D(5, 6));
    EXPECT_EQ(std::make_pair(s.width, s.height), std::make_pair(uint16_t(24), uint16_t(48)));
    EXPECT_EQ(s.ownsTable, 1);
    // Such a table has no animation ids; its rows are addressed by number.
    EXPECT_EQ(s.index, nullptr);

    // The new table has empty rows and the size starts again from 0 x 0. r refers to the table
    // before it and must not be used any more.
    ASSERT_TRUE(s.CreateAnimationTable(2));
    EXPECT_EQ(std::make_pair(s.width, s.height), std::make_pair(uint16_t(0), uint16_t(0)));
    const uint32_t frames = holder->FrameCount();
    // The run would need the frames numbered frames - 1 and frames, and the second is one past the
    // end. The last check shows that the final frame alone fits.
    EXPECT_FALSE(s.FillRow(1, frames - 1, 2, 0, 0, offsets)) << "past the bank";
    EXPECT_FALSE(s.FillRow(2, 0, 1, 0, 0, offsets)) << "no such row";
    EXPECT_FALSE(s.FillRow(0, 0, 4, 0, 0, offsets)) << "too few offsets";
    // A refused call leaves the row as it was instead of filling part of it.
    EXPECT_EQ(s.Row(1).FrameCount(), 0u);
    EXPECT_EQ(texts.Texts().size(), 3u);
    EXPECT_TRUE(s.FillRow(1, frames - 1, 1, 0, 0, offsets));

    // A sprite that had a profile owns the table it builds afterwards.
    Write("cases", Case("odd-even"));
    KTSprite marker(0u);
    marker.LoadGraphics(0, "cases", "case", "");
    // The profile's table is shared with the scriptor, so the sprite must leave it and its index
    // behind rather than write into them.
    marker.BuildSingleRowTable(0, 1, 0, 0, offsets);
    EXPECT_EQ(marker.ownsTable, 1);
    EXPECT_EQ(marker.index, nullptr);
}

TEST_F(SpriteLoad, TheSpriteServicesDeleteTheScriptorOfAMission)
{
    Write("cases", Case("odd-even"));
    KTSprite s(0u);
    s.LoadGraphics(0, "cases", "case", "");
    // There has to be a scriptor first, or the check after the deletion would pass without it.
    ASSERT_NE(KTSpriteScriptor::Current(), nullptr);
    KTFrameHolderServices services;
    services.DeleteSpriteScriptor();
    EXPECT_EQ(KTSpriteScriptor::Current(), nullptr);
}

// A drawing that moves a sprite for one picture puts it back where the world's buckets find
// it: the buckets heard of the move, so they hear of the way back.
TEST(SpritePlaceKeeper, PutsThePlaceBackWhereTheBucketsFindIt)
{
    leveltest::StandInElement element(1, 3, QFGeoPoint2D(100, 100));
    // The map place is (x, y - z) = (100, 120 - 20), which agrees with the point the element was
    // made with.
    element.placement.worldPosition = QFVector3(100, 120, 20);
    KTPlacementBuckets buckets;
    buckets.Resize(1024, 1024);
    buckets.Add(element, 0);
    KTSprite sprite(element.placement);
    {
        // The keeper notes the place when it is made and puts it back when the block ends, so the
        // drawing's move has to happen inside these braces.
        const KTSpritePlaceKeeper keep(sprite);
        element.placement.worldPosition = QFVector3(900, 900, 0);
        // Marking just the 3-D position as valid makes Update work out the map place from it and
        // report the move to the buckets.
        element.placement.placementFlags = KTPlacementValid::World;
        element.placement.Update();
    }
    EXPECT_EQ(element.placement.mapPosition.x, 100.0f);
    std::vector<KTPlacementElement*> near;
    buckets.Collect(QFGeoBoundingBox2D(90, 90, 110, 110), near);
    EXPECT_EQ(near, std::vector<KTPlacementElement*>{&element});
    near.clear();
    buckets.Collect(QFGeoBoundingBox2D(890, 890, 910, 910), near);
    EXPECT_TRUE(near.empty());
    std::vector<KTPlacementBuckets::Filed> kept;
    // The buckets keep a place of their own for each element. One entry with y = 120 shows that it
    // was moved back and not filed a second time.
    buckets.CollectUnordered(QFGeoBoundingBox2D(), kept);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].world.y, 120.0f);
    // Taken out while both the element and the buckets still exist.
    buckets.Remove(element);
}

}  // namespace

// The AI's savegame records: an NPC's record field by field and by archive version, the
// stimuli by source kind, the pointer lists by their rules, the civilians' walking flags, the
// global record and its random seed, and damaged records that fail the read.

#include <cstring>
#include <functional>
#include <map>

#include "AIFixture.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTArchive.h"
#include "game/app/KTArchiveVersions.h"
#include "game/elements/KTDetectable.h"
#include "game/level/KTFastFindGrid.h"
#include "game/world/KTAlertCounters.h"
#include "game/world/WorldFixture.h"
#include "platform/PlatformClock.h"
#include "tools/ByteWriter.h"
#include "tools/SaveGameFiles.h"

namespace aitest {
namespace {

using Base = KTArtificialIntelligenceBase;
using IO = std::function<bool(QFFile&)>;

// Runs a serialize callback against a QFFile in a scratch directory. Write returns the bytes it
// produced and Read feeds bytes back through the same kind of callback. The AI's serialize
// functions work in both directions, chosen by the file's mode, so a test can compare a write with
// bytes built by hand, read those bytes, and write once more to compare again.
class SaveTest : public AITest {
protected:
    // A test may install a SteppedClock that lives on its own stack. That clock is gone by the
    // time the fixture is destroyed, so the pointer must be cleared here or later tests would
    // reach a dead object.
    ~SaveTest() override { platform::SetClock(nullptr); }

    // For writes that must succeed: a callback returning false fails the test here. Tests that
    // want a refused write open their own QFFile instead.
    std::string Write(const IO& io, uint32_t version = KTArchiveVersion::Written)
    {
        const std::string path = dir / "out";
        {
            // The inner scope destroys the QFFile before ReadFile opens the same path, so the
            // bytes are fetched only after the writer is finished with them.
            QFFile file;
            EXPECT_EQ(file.Open(path, QFFile::ModeWrite), 0);
            file.SetVersion(version);
            EXPECT_TRUE(io(file));
        }
        return testsupport::ReadFile(path);
    }
    // Hands back the callback's result without judging it, so callers can expect success or
    // failure. The version is set on the file and is not part of the bytes, so a caller must pass
    // the one the bytes were written with.
    bool Read(const std::string& bytes, const IO& io, uint32_t version = KTArchiveVersion::Written)
    {
        const std::string path = dir / "in";
        testsupport::WriteFile(path, bytes);
        QFFile file;
        EXPECT_EQ(file.Open(path, QFFile::ModeRead), 0);
        file.SetVersion(version);
        return io(file);
    }
    // The bytes of the grid's reference of a sector, and of a path's status.
    std::string SectorBytes(KTSector* sector)
    {
        // The sector pointer is captured by value and the lambda is mutable, so the call works on
        // a modifiable copy and cannot change the caller's pointer.
        return Write([sector](QFFile& f) mutable {
            return KTFastFindGrid::GetInstance()->SerializeSectorRef(f, sector);
        });
    }
    // Like the sector's bytes, these come from the game's own serializer. Expected records built
    // from them check where the part lies in the record, not its inner layout.
    std::string PathBytes(KTPath& path)
    {
        return Write([&path](QFFile& f) { return path.SerializeStatus(f); });
    }
    static fixtures::ByteWriter& F32(fixtures::ByteWriter& w, float value)
    {
        // Copies the float's bit pattern into an integer without a numeric conversion: 12.5f
        // becomes 0x41480000, where a cast would give 12.
        uint32_t bits = 0;
        std::memcpy(&bits, &value, 4);
        return w.U32(bits);
    }
    std::string PositionBytes(const KTMapPosition& p)
    {
        fixtures::ByteWriter w;
        w.Bytes(fixtures::ClassSignatureBytes(Base::PositionTag));
        F32(w, p.x);
        F32(w, p.y).U16(p.layer).Bytes(SectorBytes(p.sector));
        return w.Str();
    }
    // Turns an element id into the 16-bit index that records use for references. An id the world
    // does not find gives NoSavedIndex, the value that stands for no element.
    uint16_t Index(int32_t id) const
    {
        const KTWorldElement* element = world.level.world->FindById(id);
        return element ? static_cast<uint16_t>(world.level.world->SavedIndexOf(element))
                       : KTEngine::NoSavedIndex;
    }
    testsupport::ScratchDir dir;
};

// Sets fields to telling values, builds the expected record by hand and compares. The numbers at
// the line ends of the expected record follow the order of its field groups, so a field added to
// or moved within the record must be changed here at the same place.
TEST_F(SaveTest, AnNpcsRecordHoldsItsFieldsInTheirOrder)
{
    TestMind& mind = Add();
    humantest::TestHuman& pc = world.AddHuman(KTElementKind::PlayerCharacter);
    KTSector* area = world.level.Area();
    mind.neverSurrender = 1;
    mind.hidePoint = KTMapPosition(300, 200, 0, area);
    mind.moveGoal = KTMapPosition(410.5f, 320.25f, 0, area);
    mind.moveGoalFlags = 0x2201;
    mind.blockedRetries = 3;
    mind.forbiddenRemarks = {3, 9};
    mind.AddLogEntry(KTAILogKind::Event, 7);
    mind.AddLogEntry(KTAILogKind::Decision, 15);
    mind.state = KTAIState::Seeking;
    mind.previousState = KTAIState::Default;
    mind.substate = 39;
    mind.alertLevel = 1;
    mind.timerSubstate = 40;
    mind.reservedByte1 = 5;
    mind.approachSet = 1;
    mind.approachStop = 0;
    mind.approachDistance = 12.5f;
    mind.macroBytesLeft = 4;
    mind.inMacro = 1;
    mind.targetElement = pc.Id();
    mind.eventTimerOn = 1;
    mind.eventTimerEnd = 777;
    mind.macroTimerEnd = 888;
    mind.eventScratch = 0x1234;
    mind.auxElement2 = mind.owner->Id();
    mind.lookPoint = KTMapPosition(50, 60, 0, area);
    mind.dangerPoint = QFGeoPoint2D(70, 80);
    mind.panicLevel = 2;
    mind.panicSeen = 1;
    // The -1 is an entry of its own: it is written as NoSavedIndex and must come back as -1,
    // keeping the list's length at two.
    mind.friendsInSight = {pc.Id(), -1};
    mind.pendingReached = 1;
    mind.postAction = 422;
    mind.ranForHelp = 1;
    KTStimulus queued;
    queued.event = KTAIEvent::View;
    queued.sourceKind = KTStimulusSource::Element;
    queued.element3 = pc.Id();
    queued.sender = pc.Id();
    mind.queuedStimuli.push_back(queued);
    mind.locked = 1;
    mind.auxElement3 = pc.Id();
    mind.macroRestart = 1;
    mind.defaultMoveFlags = 0x2001;
    mind.cachedPercent = 42;
    mind.percentCached = 1;

    fixtures::ByteWriter w;
    w.Bytes(fixtures::ClassSignatureBytes(KTArtificialIntelligence::LocalAITag));
    w.U8(1).Bytes(PositionBytes(mind.hidePoint));              // 2
    w.Bytes(PositionBytes(mind.moveGoal)).U16(0x2201).U16(3);  // 3
    w.U32(2).U32(3).U32(9);                                    // 4
    w.U16(0);                                                  // 5
    // The count, values and ticks are taken from the mind's own log, so this part checks how
    // entries are laid out, not which entries are there.
    w.U32(static_cast<uint32_t>(mind.log.size()));             // 6
    for (const KTAILogEntry& e : mind.log) w.U32(e.kind).U32(e.value).U32(e.tick);
    w.U16(Index(mind.owner->Id()));                                                 // 7
    w.U32(KTAIState::Seeking).U32(KTAIState::Default).U32(39).U32(1).U32(40);       // 8
    w.U8(5).U8(1).U8(0);                                                            // 9, 10
    F32(w, 12.5f).Bytes(PathBytes(mind.route));                                     // 10, 11
    w.U8(0);                                                                        // 12
    w.U16(4).U8(1);                                                                 // 13
    // Five references in a row, of which only targetElement is set. Unset ones still take their
    // two bytes as NoSavedIndex, so the fields behind them stay in place.
    w.U16(Index(pc.Id())).U16(KTEngine::NoSavedIndex).U16(KTEngine::NoSavedIndex);  // 14
    w.U16(KTEngine::NoSavedIndex).U16(KTEngine::NoSavedIndex);
    w.U8(1).U32(777).U8(0).U32(888);                                  // 15
    w.U16(0x1234).U8(0);                                              // 16
    w.U16(Index(mind.owner->Id()));                                   // 17
    w.Bytes(PositionBytes(mind.lookPoint));                           // 18
    F32(w, 70.0f);                                                    // 19
    F32(w, 80.0f).U8(2).U8(1);                                        // 19, 20
    w.Bytes(fixtures::ClassSignatureBytes("ListOfPointerToHumans"));  // 21
    w.U32(2).U16(Index(pc.Id())).U16(KTEngine::NoSavedIndex);
    w.U8(0).U8(1).U8(0);                                               // 22
    w.U32(422).U8(1).U8(0);                                            // 23
    w.U8(0).U8(0);                                                     // 24
    w.U32(1).Bytes(fixtures::ClassSignatureBytes(Base::StimulusTag));  // 25
    // The sender is written as its 32-bit id, while element3 is a 16-bit saved index. Both name
    // the same character here, yet they take four and two bytes.
    w.U8(0).U32(KTAIEvent::View).U32(KTStimulusSource::Element).U32(pc.Id()).U16(Index(pc.Id()));
    w.U8(1).U8(0);                              // 26
    // auxElement3 goes in as its plain 32-bit id, unlike targetElement and auxElement2, which are
    // saved indexes. The value before it is an unset -1.
    w.U32(0xFFFFFFFF).U32(pc.Id());             // 27
    w.U8(0).U8(1);                              // 28
    w.U16(0x2001);                              // 29
    w.U32(KTArtificialIntelligence::NoRemark);  // 30
    w.U8(42).U8(1).U8(1);                       // 31
    const std::string golden = w.Str();
    EXPECT_EQ(Write([&](QFFile& f) { return mind.SerializeLocalAI(f); }), golden);

    // Read back over other values, the fields are the saved ones.
    mind.queuedStimuli.clear();
    // The stale entry shows that reading replaces the list: if the read only appended, the 7 would
    // still stand in front of the two saved ids.
    mind.friendsInSight = {7};
    mind.log.clear();
    mind.forbiddenRemarks.clear();
    mind.lookPoint = KTMapPosition();
    mind.substate = 0;
    mind.cachedPercent = 0;
    ASSERT_TRUE(Read(golden, [&](QFFile& f) { return mind.SerializeLocalAI(f); }));
    // Writing again after the read covers the fields that have no check of their own: a value lost
    // or shifted on the way in would change these bytes.
    EXPECT_EQ(Write([&](QFFile& f) { return mind.SerializeLocalAI(f); }), golden);
    EXPECT_EQ(mind.queuedStimuli.size(), 1u);
    EXPECT_EQ(mind.friendsInSight, (std::vector<int32_t>{pc.Id(), -1}));
    EXPECT_EQ(mind.lookPoint.sector, area);

    // Older versions: neither field, the hide point only, both.
    const size_t hide = PositionBytes(mind.hidePoint).size();
    // The versions do not simply grow. Version 3 has the hide point, 4 and 5 lack it, 6 has it
    // again, and 7 adds the neverSurrender byte. A position takes 30 bytes (16 signature, 4 + 4
    // coordinates, 2 layer, 4 sector), so versions 4 and 5 are 31 bytes shorter than the current
    // record.
    const struct {
        uint32_t version;
        size_t missing;
        uint8_t neverSurrender;
        float hideX;
    } versions[] = {{5, 1 + hide, 0, 0.0f},
                    {6, 1, 0, 300.0f},
                    {3, 1, 0, 300.0f},
                    {4, 1 + hide, 0, 0.0f},
                    {7, 0, 1, 300.0f}};
    for (const auto& v : versions) {
        SCOPED_TRACE(v.version);
        const std::string bytes = Write([&](QFFile& f) { return mind.SerializeLocalAI(f); }, v.version);
        EXPECT_EQ(bytes.size(), golden.size() - v.missing);
        // Each version is read into a new mind, so a field missing from the record shows its
        // starting value, 0 or 0.0, and not something left by the pass before.
        TestMind& old = Add();
        ASSERT_TRUE(Read(
            bytes, [&](QFFile& f) { return old.SerializeLocalAI(f); }, v.version));
        EXPECT_EQ(old.neverSurrender, v.neverSurrender);
        EXPECT_EQ(old.hidePoint.x, v.hideX);
        // The move goal lies behind both optional fields, so it is right only if the reader
        // skipped exactly the fields its version lacks.
        EXPECT_EQ(old.moveGoal.x, 410.5f);
    }
}

// Compares sizes for the offset, since two extra bytes are all that being on route adds. For the
// remark only the reading mind is checked, so the test holds whether the write leaves the remark
// out or the read discards it.
TEST_F(SaveTest, TheMacroOffsetFollowsOnRouteAndAPendingRemarkIsDropped)
{
    TestMind& mind = Add();
    const size_t off = Write([&](QFFile& f) { return mind.SerializeLocalAI(f); }).size();
    mind.onRoute = 1;  // no macro runs: an offset all the same
    const std::string on = Write([&](QFFile& f) { return mind.SerializeLocalAI(f); });
    EXPECT_EQ(on.size(), off + 2);

    mind.onRoute = 0;
    mind.pendingRemark = 12;
    mind.pendingRemarkFlags = 0x0020;
    const std::string saying = Write([&](QFFile& f) { return mind.SerializeLocalAI(f); });
    TestMind& back = Add();
    ASSERT_TRUE(Read(saying, [&](QFFile& f) { return back.SerializeLocalAI(f); }));
    EXPECT_EQ(back.pendingRemark, KTArtificialIntelligence::NoRemark);
    EXPECT_EQ(back.pendingRemarkFlags, 0);
}

// Each direction drops one forbidden bit and reports it. Writing turns 0x2003 into 0x2001, losing
// 0x0002, and also changes the live civilian. Reading turns 0x1001 into 0x0001, losing 0x1000.
TEST_F(SaveTest, ACiviliansWalkingFlagsAreClearedWrittenAndRead)
{
    TestMind& civilian = Add(KTElementKind::Civilian);
    civilian.defaultMoveFlags = 0x2003;
    std::string bytes = Write([&](QFFile& f) { return civilian.SerializeLocalAI(f); });
    EXPECT_TRUE(world.warnings.Saw("Bad walking flags for civilians written!"));
    EXPECT_EQ(civilian.defaultMoveFlags, 0x2001);
    // The flags lie before the pending remark and the three percent bytes.
    const size_t at = bytes.size() - 9;
    EXPECT_EQ(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8, 0x2001);
    bytes[at + 1] = 0x10;  // 0x1001
    world.warnings.Clear();
    TestMind& back = Add(KTElementKind::Civilian);
    ASSERT_TRUE(Read(bytes, [&](QFFile& f) { return back.SerializeLocalAI(f); }));
    EXPECT_TRUE(world.warnings.Saw("Bad walking flags for civilians read!"));
    EXPECT_EQ(back.defaultMoveFlags, 0x0001);
    // A soldier keeps them.
    world.warnings.Clear();
    // The same bytes, written by a civilian, are read unchanged here: the clean-up depends on the
    // kind of the mind that reads, not on anything in the record.
    TestMind& soldier = Add();
    ASSERT_TRUE(Read(bytes, [&](QFFile& f) { return soldier.SerializeLocalAI(f); }));
    EXPECT_EQ(soldier.defaultMoveFlags, 0x1001);
    EXPECT_TRUE(world.warnings.Texts().empty());
}

TEST_F(SaveTest, StimuliOfEverySavedKindRoundTrip)
{
    TestMind& mind = Add();
    humantest::TestHuman& a = world.AddHuman(KTElementKind::PlayerCharacter);
    humantest::TestHuman& b = world.AddHuman(KTElementKind::PlayerCharacter);
    KTSector* area = world.level.Area();
    // Fills the fields of every saved kind with values at once, so that each pass of the loop only
    // has to change sourceKind.
    KTStimulus full;
    full.flag = 1;
    full.event = KTAIEvent::Hear;
    full.sender = a.Id();
    full.noise.position = KTMapPosition(120, 130, 0, area);
    full.noise.kind = 3;
    full.noise.range = 250;
    full.noise.height = 32.0f;
    full.noise.sourceId = b.Id();
    full.position2 = KTMapPosition(1, 2, 0, area);
    full.element3 = a.Id();
    full.position4 = KTMapPosition(3, 4, 0, area);
    full.element4 = b.Id();
    full.value4 = -5;
    full.element5 = mind.owner->Id();
    full.elementA6 = a.Id();
    full.elementB6 = b.Id();
    // This position has no sector, so kinds 6 and 7 also show that a missing sector survives the
    // round trip.
    full.position7 = KTMapPosition(5, 6, 0, nullptr);
    full.element7 = a.Id();
    full.value8a = 11;
    full.value8b = 12;
    full.position8 = KTMapPosition(7, 8, 0, area);
    full.element8 = b.Id();
    full.value9 = 99;
    full.element11 = a.Id();
    std::map<int32_t, std::string> written;
    for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}) {
        SCOPED_TRACE(kind);
        KTStimulus stimulus = full;
        stimulus.sourceKind = kind;
        written[kind] = Write([&](QFFile& f) { return Base::SerializeStimulus(f, stimulus); });
        KTStimulus back;
        ASSERT_TRUE(Read(written[kind], [&](QFFile& f) { return Base::SerializeStimulus(f, back); }));
        // The copy read back has only its own kind's fields set while the original has the others
        // filled too, so this equality holds only if it ignores the fields of other kinds.
        EXPECT_TRUE(back == stimulus);
        EXPECT_EQ(back.flag, 1);
        EXPECT_EQ(back.sender, a.Id());
        // The record holds its kind's fields only.
        EXPECT_EQ(Write([&](QFFile& f) { return Base::SerializeStimulus(f, back); }), written[kind]);
    }
    // Kind 0: the five leading fields; kind 6: its two elements, then kind 7's fields.
    EXPECT_EQ(written[0].size(), 16u + 1 + 4 + 4 + 4);
    // The two extra elements of kind 6 are 16-bit references, hence 4 bytes more. The tail of
    // record 6, as long as kind 7's own part, must then equal that part byte for byte.
    ASSERT_EQ(written[6].size(), written[7].size() + 4);
    EXPECT_EQ(written[6].substr(written[6].size() - (written[7].size() - 29)), written[7].substr(29));
    // Kind 10 is never saved: false, and no report.
    KTStimulus ten = full;
    ten.sourceKind = 10;
    world.warnings.Clear();
    // Opened by hand because Write would fail the test on the false that is expected here.
    QFFile file;
    ASSERT_EQ(file.Open(dir / "ten", QFFile::ModeWrite), 0);
    EXPECT_FALSE(Base::SerializeStimulus(file, ten));
    EXPECT_TRUE(world.warnings.Texts().empty());
}

// Only the upper 16 bits of the float are saved, which keeps the sign, the exponent and seven
// mantissa bits. 32.0 and -7.75 fit and come back exactly. 1.2345 is 0x3F9E0419 and comes back as
// 0x3F9E0000, which is 1.234375.
TEST_F(SaveTest, ANoisesHeightKeepsTheHighHalfOfItsPattern)
{
    Add();
    const struct {
        float saved;
        uint32_t readBits;
    } cases[] = {{32.0f, 0x42000000u}, {1.2345f, 0x3F9E0000u}, {-7.75f, 0xC0F80000u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        KTStimulus noise;
        noise.sourceKind = KTStimulusSource::Perception;
        noise.noise.position = KTMapPosition(10, 10, 0, world.level.Area());
        noise.noise.height = c.saved;
        const std::string bytes = Write([&](QFFile& f) { return Base::SerializeStimulus(f, noise); });
        KTStimulus back;
        ASSERT_TRUE(Read(bytes, [&](QFFile& f) { return Base::SerializeStimulus(f, back); }));
        uint32_t bits = 0;
        std::memcpy(&bits, &back.noise.height, 4);
        EXPECT_EQ(bits, c.readBits);
    }
}

TEST_F(SaveTest, PointerListsKeepWhatTheirRuleKeeps)
{
    TestMind& mind = Add();
    humantest::TestHuman& pc = world.AddHuman(KTElementKind::PlayerCharacter);
    auto* object = new HeldObject(KTObjectType::Stuff);
    World().AddElement(object, false, true, -1);
    const int32_t npc = mind.owner->Id();
    using List = Base::PointerList;
    // Writing accepts each of these lists; the rule of the list's kind is applied on reading. An
    // entry that does not fit is kept, skipped or fails the read, depending on the kind. For Npcs,
    // {-1, npc, -1} shrinks to {npc}, but a player character fails the whole list.
    const struct {
        const char* what;
        List kind;
        std::vector<int32_t> saved;
        bool read;
        std::vector<int32_t> kept;
    } cases[] = {
        {"humans keep none", List::Humans, {pc.Id(), -1, object->Id()}, true, {pc.Id(), -1, object->Id()}},
        {"actors refuse none", List::Actors, {pc.Id(), -1}, false, {}},
        {"actors refuse an object", List::Actors, {object->Id()}, false, {}},
        {"elements as actors", List::Elements, {npc, pc.Id()}, true, {npc, pc.Id()}},
        {"NPCs skip none", List::Npcs, {-1, npc, -1}, true, {npc}},
        {"NPCs refuse a PC", List::Npcs, {pc.Id()}, false, {}},
        {"objects skip the others", List::Objects, {pc.Id(), object->Id(), -1}, true, {object->Id()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> list = c.saved;
        const std::string bytes =
            Write([&](QFFile& f) { return Base::SerializePointerList(f, list, c.kind); });
        // Starts with a foreign entry so that a read which appended to the list would be noticed.
        std::vector<int32_t> back{12345};
        world.warnings.Clear();
        EXPECT_EQ(Read(bytes, [&](QFFile& f) { return Base::SerializePointerList(f, back, c.kind); }),
                  c.read);
        EXPECT_TRUE(world.warnings.Texts().empty());
        // After a failed read the list's contents are left unchecked, so callers should not count
        // on them.
        if (c.read) {
            EXPECT_EQ(back, c.kept);
        }
    }
    // A reference beyond the element list fails without a report.
    fixtures::ByteWriter w;
    w.Bytes(fixtures::ClassSignatureBytes("ListOfPointerToHumans")).U32(1).U16(500);
    std::vector<int32_t> back;
    world.warnings.Clear();
    EXPECT_FALSE(Read(w.Str(), [&](QFFile& f) { return Base::SerializePointerList(f, back, List::Humans); }));
    EXPECT_TRUE(world.warnings.Texts().empty());
}

TEST_F(SaveTest, AReferenceWhoseIndexWouldReadAsNoneFailsTheWriteWithAReport)
{
    Add();
    // A compound element's parts are elements of the list: enough of them for saved indexes past
    // what 16 bits tell from none.
    auto* compound = new worldtest::TestElement(KTElementKind::Mobile);
    // Runs up to and including NoSavedIndex, so the parts alone number one more than that value
    // and some element must get the saved index that means none.
    for (uint32_t i = 0; i <= KTEngine::NoSavedIndex; ++i)
        compound->parts.push_back(new worldtest::TestElement(KTElementKind::Effect));
    World().AddElement(compound, false, true, -1);
    ASSERT_GT(World().Elements().size(), size_t(KTEngine::NoSavedIndex));
    // The two neighbours on the limit: the first has the highest index below NoSavedIndex and must
    // be written, the second has NoSavedIndex itself and would be read back as no element.
    const int32_t last = World().ElementAtSavedIndex(KTEngine::NoSavedIndex - 1)->Id();
    const int32_t beyond = World().ElementAtSavedIndex(KTEngine::NoSavedIndex)->Id();
    EXPECT_EQ(World().SavedIndexOf(World().FindById(beyond)), KTEngine::NoSavedIndex);
    // The AI's references and the detection record share the one writer.
    int32_t referenced = -1;
    // Both lambdas look at referenced when they run, so the loop picks the element by assigning it
    // before each write. The first passes on a copy, which keeps the call from changing the shared
    // variable.
    const IO writers[] = {
        [&](QFFile& f) {
            int32_t id = referenced;
            return Base::SerializeElementRef(f, id);
        },
        [&](QFFile& f) {
            KTDetectable record(referenced);
            return record.Serialize(f, World());
        },
    };
    for (const IO& write : writers) {
        referenced = last;
        world.warnings.Clear();
        const std::string bytes = Write(write);
        // The reference ends both records, low byte first: 30 D4 is 0xD430, one below
        // NoSavedIndex.
        EXPECT_EQ(bytes.substr(bytes.size() - 2), std::string("\x30\xD4", 2));
        EXPECT_TRUE(world.warnings.Texts().empty());

        referenced = beyond;
        const std::string path = dir / "beyond";
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeWrite), 0);
        file.SetVersion(KTArchiveVersion::Written);
        EXPECT_FALSE(write(file));
        ASSERT_EQ(world.warnings.Texts().size(), 1u);
        EXPECT_NE(world.warnings.Texts()[0].find("does not fit its 16 bits"), std::string::npos);
    }
}

TEST_F(SaveTest, TheGlobalRecordSeedsTheGeneratorWithTheCalendarSecondAndEndsTheSilences)
{
    platform::SteppedClock clock;
    clock.SetCalendarSeconds(1234567);
    platform::SetClock(&clock);
    Add();
    KTAlertCounters::soldiersAtLevel = {3, 2, 1};
    Base::soldierFlag = 1;
    Base::searchCounter = 6;
    Base::savedValueA = 0xAAAA;
    Base::savedValueB = 0xBBBB;
    // Writing has a side effect: it takes the clock's calendar second as the new seed and starts
    // the generator from it, in the running game as well as in the record.
    const std::string bytes = Write(&Base::SerializeGlobal);
    EXPECT_EQ(Base::randomSeed, 1234567u);
    // The game goes on with the numbers of the saved seed.
    std::vector<int32_t> goingOn;
    // These must be the first draws after the write, since the load restarts the generator from
    // the saved seed and its first five numbers are compared with them.
    for (int i = 0; i < 5; ++i) goingOn.push_back(QFRandom());
    Base::remarkSilences.push_back(KTRemarkSilence());
    KTAlertCounters::Reset();
    Base::searchCounter = 0;
    // A different generator state and a different clock time show that the loaded seed comes from
    // the record and not from either of them.
    QFSeedRandom(99);
    clock.SetCalendarSeconds(7);
    ASSERT_TRUE(Read(bytes, &Base::SerializeGlobal));
    EXPECT_EQ(Base::randomSeed, 1234567u);
    std::vector<int32_t> loaded;
    for (int i = 0; i < 5; ++i) loaded.push_back(QFRandom());
    EXPECT_EQ(loaded, goingOn);
    EXPECT_EQ(KTAlertCounters::soldiersAtLevel, (std::array<int16_t, 3>{3, 2, 1}));
    EXPECT_EQ(Base::searchCounter, 6);
    EXPECT_EQ(Base::savedValueA, 0xAAAAu);
    EXPECT_EQ(Base::savedValueB, 0xBBBBu);
    EXPECT_TRUE(Base::remarkSilences.empty());
    // These are static members that outlive the fixture, so they are put back for the tests that
    // follow.
    Base::soldierFlag = 0;
    Base::searchCounter = 0;
}

// Reads every proper prefix of a good record, the empty one included, and expects the shared
// values untouched each time. The read must therefore hold back its changes until the whole record
// has proved good; assigning values as they arrive would fail here.
TEST_F(SaveTest, AGlobalRecordThatFailsLeavesTheRunningGamesSharedValues)
{
    Add();
    KTAlertCounters::soldiersAtLevel = {3, 2, 1};
    Base::soldierFlag = 1;
    Base::searchCounter = 6;
    Base::savedValueA = 0xAAAA;
    Base::savedValueB = 0xBBBB;
    const std::string bytes = Write(&Base::SerializeGlobal);
    // The running game's values, different from the saved ones.
    const auto running = [] {
        KTAlertCounters::soldiersAtLevel = {0, 1, 0};
        Base::soldierFlag = 0;
        Base::searchCounter = 2;
        Base::savedValueA = 5;
        Base::savedValueB = 7;
        Base::randomSeed = 11;
        Base::remarkSilences.assign(1, KTRemarkSilence());
        QFSeedRandom(42);
    };
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        running();
        KTSignatureGuard guard;
        const bool read = Read(bytes.substr(0, cut), &Base::SerializeGlobal);
        // A short record may be refused by the return value or noted by the guard; either counts
        // as a failed read. The guard is made anew for each cut.
        ASSERT_TRUE(!read || guard.Failed());
        EXPECT_EQ(KTAlertCounters::soldiersAtLevel, (std::array<int16_t, 3>{0, 1, 0}));
        EXPECT_EQ(Base::soldierFlag, 0);
        EXPECT_EQ(Base::searchCounter, 2);
        EXPECT_EQ(Base::savedValueA, 5u);
        EXPECT_EQ(Base::savedValueB, 7u);
        EXPECT_EQ(Base::randomSeed, 11u);
        EXPECT_EQ(Base::remarkSilences.size(), 1u);
        // Right after seeding, the state is the seed itself, so 42 means the generator was neither
        // reseeded nor drawn from.
        EXPECT_EQ(QFRandomState(), 42u);
    }
    // The uncut record still loads from the same starting state, so the failures above come from
    // the cuts and not from the record.
    running();
    ASSERT_TRUE(Read(bytes, &Base::SerializeGlobal));
    EXPECT_EQ(Base::searchCounter, 6);
    EXPECT_TRUE(Base::remarkSilences.empty());
    Base::soldierFlag = 0;
    Base::searchCounter = 0;
}

TEST_F(SaveTest, ACutOrDamagedRecordFailsTheReadAndNeverEndsTheProgram)
{
    TestMind& mind = Add();
    humantest::TestHuman& pc = world.AddHuman(KTElementKind::PlayerCharacter);
    mind.friendsInSight = {pc.Id()};
    mind.forbiddenRemarks = {1};
    KTStimulus queued;
    queued.sourceKind = KTStimulusSource::PositionValue;
    queued.position4 = KTMapPosition(5, 5, 0, world.level.Area());
    mind.queuedStimuli.push_back(queued);
    const std::string local = Write([&](QFFile& f) { return mind.SerializeLocalAI(f); });
    const std::string global = Write(&Base::SerializeGlobal);
    // Each record is paired with its own reader. The local one reads into a newly added mind every
    // time, so a half-read mind does not carry over to the next cut.
    for (const auto& [record, io] :
         {std::pair{local, IO([&](QFFile& f) { return Add().SerializeLocalAI(f); })},
          std::pair{global, IO(&Base::SerializeGlobal)}}) {
        for (size_t cut = 0; cut < record.size(); cut += 3) {
            SCOPED_TRACE(cut);
            KTSignatureGuard guard;
            bool read = false;
            ASSERT_NO_THROW(read = Read(record.substr(0, cut), io));
            EXPECT_TRUE(!read || guard.Failed());
        }
    }
    // Counts past the bytes left.
    std::string huge = local;
    // Offset of the forbidden remarks' count: signature 16, neverSurrender 1, two positions of 30,
    // then move flags and retries of 2 each, which makes 81.
    const size_t counts = 16 + 1 + 2 * (16 + 10 + 4) + 4;
    // The count is stored low byte first, so this is its highest byte: 1 becomes 0x7F000001, far
    // more entries than the record has bytes for.
    huge[counts + 3] = '\x7F';
    KTSignatureGuard guard;
    EXPECT_FALSE(Read(huge, [&](QFFile& f) { return Add().SerializeLocalAI(f); }));
}

}  // namespace
}  // namespace aitest

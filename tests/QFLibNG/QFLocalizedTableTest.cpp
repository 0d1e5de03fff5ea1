/*
 * Checks the tables that load actor and mission records from files named after a numeric id.
 * Records are built in memory, turned into file bytes by the fixtures, written to a scratch folder
 * and loaded back through the table. Actor tables are given their folder, while mission tables
 * read from the current one, so mission tests hold an InScratch for as long as they load. The
 * tests also pin what a second load of an id does: a good file replaces the record, a damaged one
 * removes it.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "QFLibNG/QFLocalizedTable.h"
#include "support/TestSupport.h"
#include "tools/LocalizedTableFiles.h"

namespace {

// Only textTable depends on the seed, 520 for seed 20, which tells loaded records apart. The
// second item has no values, so a list of length zero is read as well.
QFMissionRecord SampleMission(uint32_t seed)
{
    QFMissionRecord r;
    r.textTable = 500 + seed;
    r.value = 7;
    r.items = {{1, 2, {3, 4, 5}}, {6, 7, {}}};
    r.groupHead = 8;
    r.group = {9, 10};
    r.words[0] = 11, r.words[1] = 12, r.words[2] = 13, r.words[3] = 14;
    r.pair[0] = 15, r.pair[1] = 16;
    return r;
}

// Runs a test in a scratch folder, as the mission table reads from the current folder.
struct InScratch {
    // dir is declared before old, so it exists before the body enters it and is destroyed last,
    // after the destructor has left the folder. The current folder belongs to the whole process,
    // so two of these must not overlap on different threads.
    InScratch() : old(std::filesystem::current_path()) { std::filesystem::current_path(dir.Path()); }
    ~InScratch() { std::filesystem::current_path(old); }
    testsupport::ScratchDir dir;
    std::filesystem::path old;
};

}  // namespace

TEST(QFLocalizedTable, FileNamesSpellTheIdFromItsLowestByte)
{
    std::string name;
    QFActorTable actors;
    actors.MakeFileName(name, fixtures::FourCharId("ABCD"));
    EXPECT_EQ(name, "actorABCD.dat");
    actors.MakeFileName(name, 0);
    EXPECT_EQ(name, "actor.dat");
    // The bytes left at zero add nothing to the name, so two letters give XY. Each call replaces
    // what the string held before.
    actors.MakeFileName(name, 'X' | ('Y' << 8));
    EXPECT_EQ(name, "actorXY.dat");
    QFMissionTable missions;
    missions.MakeFileName(name, fixtures::FourCharId("M01A"));
    EXPECT_EQ(name, "LWLevelM01A.lwd");
}

TEST(QFLocalizedTable, ActorRecordsLoadFromTheirFolderAndReload)
{
    testsupport::ScratchDir dir;
    const std::string folder = dir.Path().string() + "/";
    const uint32_t id = fixtures::FourCharId("JOHN");
    QFActorRecord first;
    first.stringTable = 40;
    first.lines = {{1, 2}, {}, {3}};
    testsupport::WriteFile(dir / "actorJOHN.dat", fixtures::ActorFile(first));

    QFActorTable table;
    // The first call adds record 99 and the next one finds it again, which is why the count below
    // is 2 with JOHN and not 3.
    EXPECT_EQ(table.FindOrAdd(99).stringTable, 0xFFFFFFFFu);  // a new record has the defaults
    EXPECT_EQ(table.FindOrAdd(99).wordA, 2u);
    ASSERT_TRUE(table.Load(id, folder));
    ASSERT_NE(table.Find(id), nullptr);
    EXPECT_EQ(table.Find(id)->lines, first.lines);
    EXPECT_EQ(std::string(table.Find(id)->tag, 4), "NEUF");

    QFActorRecord second;
    second.stringTable = 41;
    second.wordB = 5;
    second.lines = {{9}};
    testsupport::WriteFile(dir / "actorJOHN.dat", fixtures::ActorFile(second));
    ASSERT_TRUE(table.Load(id, folder));
    // Loading the same id again replaces the record in place of adding one; the lines of the first
    // file must be gone, not joined by the new ones.
    EXPECT_EQ(table.Count(), 2);
    EXPECT_EQ(table.Find(id)->stringTable, 41u);
    EXPECT_EQ(table.Find(id)->wordB, 5u);
    EXPECT_EQ(table.Find(id)->lines, second.lines);
    // Records stay in the order of addition.
    EXPECT_EQ(table.EntryAt(0).id, 99u);
    EXPECT_EQ(table.EntryAt(1).id, id);
    EXPECT_THROW(table.EntryAt(2), std::out_of_range);

    EXPECT_FALSE(table.Load(fixtures::FourCharId("NONE"), folder));
    EXPECT_EQ(table.Count(), 2);
}

TEST(QFLocalizedTable, MissionRecordsStaySortedAndReadEveryField)
{
    InScratch scratch;
    for (uint32_t id : {30u, 10u, 20u}) {
        // An id below 256 is a single character in the file name, here an unprintable one, as the
        // zero bytes above it are left out.
        testsupport::WriteFile(scratch.dir.Path() / ("LWLevel" + std::string(1, char(id)) + ".lwd"),
                               fixtures::MissionFile(SampleMission(id)));
    }
    QFMissionTable table;
    for (uint32_t id : {30u, 10u, 20u}) ASSERT_TRUE(table.Load(id));
    ASSERT_EQ(table.Count(), 3);
    EXPECT_EQ(table.EntryAt(0).id, 10u);
    EXPECT_EQ(table.EntryAt(1).id, 20u);
    EXPECT_EQ(table.EntryAt(2).id, 30u);
    // The absent ids fall between two records, before the first and after the last, the places
    // where a search in sorted records can go wrong.
    EXPECT_EQ(table.Find(15), nullptr);
    EXPECT_EQ(table.Find(5), nullptr);
    EXPECT_EQ(table.Find(31), nullptr);

    const QFMissionRecord* r = table.Find(20);
    ASSERT_NE(r, nullptr);
    const QFMissionRecord want = SampleMission(20);
    EXPECT_EQ(r->textTable, want.textTable);
    EXPECT_EQ(r->value, want.value);
    ASSERT_EQ(r->items.size(), 2u);
    EXPECT_EQ(r->items[0].second, 2u);
    EXPECT_EQ(r->items[0].values, want.items[0].values);
    EXPECT_EQ(r->groupHead, want.groupHead);
    EXPECT_EQ(r->group, want.group);
    EXPECT_EQ(r->words[3], 14u);
    EXPECT_EQ(r->pair[1], 16u);

    table.Remove(20);
    EXPECT_EQ(table.Find(20), nullptr);
    EXPECT_EQ(table.Count(), 2);
    EXPECT_NE(table.Find(30), nullptr);
}

TEST(QFLocalizedTable, AFileCutShortLeavesNoRecord)
{
    InScratch scratch;
    const std::string whole = fixtures::MissionFile(SampleMission(1));
    std::string hugeCount = whole;
    // Read lowest byte first, these bytes make the item count 0x7FFFFFFF, or 2147483647, far more
    // items than the file holds.
    hugeCount[8] = '\xff', hugeCount[9] = '\xff', hugeCount[10] = '\xff', hugeCount[11] = '\x7f';
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"inside the item lists", whole.substr(0, 20)},
        {"inside the grouped words", whole.substr(0, whole.size() - 4)},
        {"an item count beyond the file", hugeCount},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::WriteFile(scratch.dir / "LWLevelA.lwd", whole);
        QFMissionTable table;
        // The whole file is loaded first, so that the failed load after it has a record to remove;
        // a stale record left in place would make the count 1.
        ASSERT_TRUE(table.Load('A'));
        testsupport::WriteFile(scratch.dir / "LWLevelA.lwd", c.bytes);
        EXPECT_FALSE(table.Load('A'));
        EXPECT_EQ(table.Find('A'), nullptr);
        EXPECT_EQ(table.Count(), 0);
    }
    QFActorRecord actor;
    actor.lines = {{1, 2, 3}};
    const std::string actorBytes = fixtures::ActorFile(actor);
    testsupport::WriteFile(scratch.dir / "actorB.dat", actorBytes.substr(0, actorBytes.size() - 2));
    QFActorTable actors;
    // Here no earlier load succeeded, so a count of 0 means that the half-read record was not
    // kept.
    EXPECT_FALSE(actors.Load('B', scratch.dir.Path().string() + "/"));
    EXPECT_EQ(actors.Count(), 0);
}

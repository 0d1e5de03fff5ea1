// The profile table archive and the references to records that other archives hold.
#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "QFLibNG/QFFile.h"
#include "game/data/KTProfileManager.h"

using profiletest::Id;
using profiletest::ProfileFolder;

namespace {

// A manager whose records set every field the CSV files can give, besides the demo campaign.
std::unique_ptr<KTProfileManager> FullManager(ProfileFolder& folder)
{
    // Starts from the demo tables and adds one row to each of the five. Those rows come last in
    // their tables, so the tests reach them with back() or, for the soldier, as index 8.
    folder.tables = fixtures::DemoProfileTables();
    fixtures::ProfileTable& s = folder.tables.soldiers;
    s.Row()
        .Set(0, "FULL")
        .Set(1, "Full")
        .Set(2, "hallick")
        .Set(3, "spr")
        .Set(4, "prof")
        .Set(5, "pal")
        .Set(6, "ACT9");
    // Gives the numeric columns values that differ, so that two swapped fields can't compare
    // equal. Column 7 becomes 250, the maximum life; columns 8 to 12 become -2 to 2, which covers
    // negative numbers and zero; from 13 on the value is three times the column, 39 up to 84.
    for (size_t c = 7; c <= 28; ++c)
        s.Set(c, std::to_string(c == 7 ? 250 : (c <= 12 ? int(c) - 10 : int(c) * 3)));
    s.Set(29, "SECO");
    folder.tables.civilians.Row().Set(0, "CIVX").Set(1, "X").Set(2, "vip").Set(3, "a").Set(4, "b").Set(5,
                                                                                                       "c");
    folder.tables.civilians.Set(6, "ACTX").Set(7, "LNKX").Set(8, "-8");
    fixtures::ProfileTable& o = folder.tables.objects;
    o.Row()
        .Set(0, "OBJX")
        .Set(1, "Thing")
        .Set(2, "keycode")
        .Set(3, "key c")
        .Set(4, "s")
        .Set(5, "p")
        .Set(6, "q");
    // Fills the numeric columns with 7c - 100, so column 7 is -51 and column 8 is -44. The words
    // and the "4-2" pair set next must come after this loop, which would otherwise overwrite them.
    for (size_t c = 7; c <= 52; ++c) o.Set(c, std::to_string(int(c) * 7 - 100));
    o.Set(11, "yes").Set(23, "medicine").Set(47, "x").Set(48, "yes").Set(51, "4-2");
    folder.tables.missions.Row()
        .Set(0, "PZ")
        .Set(1, "l")
        .Set(2, "m")
        .Set(3, "3")
        .Set(4, "-4")
        .Set(5, "5")
        .Set(6, "6");
    // Set on the table itself goes on filling the row that Row() added last. The trailing '-' in
    // column 10 is deliberate: it yields a third, empty prerequisite with id 0 and the single load
    // error that the round trip expects.
    folder.tables.missions.Set(7, "7")
        .Set(8, "8")
        .Set(9, "9")
        .Set(10, "M1-P1-")
        .Set(11, "Restaurant")
        .Set(12, "12");
    folder.tables.missions.Set(13, "13").Set(14, "1|2|3").Set(17, "4|5|6");
    // Column 3 lists characters, here two, while the empty column 4 gives a place without
    // resources, so the archive has to carry an empty list too.
    folder.tables.map.Row()
        .Set(0, "Motel")
        .Set(1, "Police")
        .Set(2, "Vantorre")
        .Set(3, "FULL-GAN1")
        .Set(4, "");
    return folder.Load();
}

// Compares the part that soldiers and civilians share. The order of the arguments matters: a is
// the record read back, whose display name must be empty, and b the one loaded from CSV, which may
// have a display name.
void ExpectCharacter(const KTCharacterProfile& a, const KTCharacterProfile& b)
{
    EXPECT_EQ(a.id, b.id);
    EXPECT_EQ(a.name, b.name);
    EXPECT_EQ(a.characterType, b.characterType);
    EXPECT_EQ(a.spriteFile, b.spriteFile);
    EXPECT_EQ(a.spriteProfile, b.spriteProfile);
    EXPECT_EQ(a.palette, b.palette);
    EXPECT_EQ(a.actorTableId, b.actorTableId);
    EXPECT_EQ(a.linkedId, b.linkedId);
    EXPECT_EQ(a.maximumLife, b.maximumLife);
    EXPECT_EQ(a.bonuses, b.bonuses);
    EXPECT_EQ(a.civilianValue, b.civilianValue);
    EXPECT_EQ(a.minimumReputation, b.minimumReputation);
    EXPECT_EQ(a.charismaLock, b.charismaLock);
    EXPECT_EQ(a.skillLevels, b.skillLevels);
    EXPECT_EQ(a.displayName, u"");  // not archived
}

// Archives all the tables and returns the bytes of the file. It uses EXPECT throughout because the
// ASSERT macros return without a value and so can't stand in a function that returns a string. The
// file is closed before it is read again, so that everything written is in it.
std::string WriteTables(KTProfileManager& manager, const std::string& path)
{
    QFFile out;
    EXPECT_EQ(out.Open(path, QFFile::ModeWrite), 0);
    EXPECT_TRUE(manager.SerializeTables(out));
    out.Close();
    return testsupport::ReadFile(path);
}

}  // namespace

// Writes the full manager, reads the file into another one and compares the tables record by
// record. Fields outside the archive are checked twice: the copy must have the value of a new
// record, and for some of them the source must have another value, since otherwise the first check
// would prove nothing.
TEST(ProfileArchive, RoundTripsEveryArchivedFieldAndRebuildsTheOthers)
{
    ProfileFolder folder;
    profiletest::MenuTexts texts(folder.dir);
    auto written = FullManager(folder);
    ASSERT_EQ(written->GetErrors().size(), 1u);  // the trailing '-' of the prerequisites
    const std::string path = folder.dir / "tables.bin";
    WriteTables(*written, path);

    KTProfileManager read;
    read.ReadMapTable("Data\\Configuration\\Map.csv");  // emptied by the archive
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    // The same call writes or reads depending on the mode the file was opened in, so both
    // directions go through the tables in one order.
    ASSERT_TRUE(read.SerializeTables(in));
    // Reading must end exactly at the end of the file; bytes left over would mean that something
    // written was not read back.
    EXPECT_EQ(in.Position(), in.Size());

    // An ASSERT, because the loop indexes both tables with the same i and would run past the end
    // of a shorter one.
    ASSERT_EQ(read.GetMissionTable().size(), written->GetMissionTable().size());
    for (size_t i = 0; i < read.GetMissionTable().size(); ++i) {
        const KTMissionProfile& a = *read.GetMissionTable()[i];
        const KTMissionProfile& b = *written->GetMissionTable()[i];
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.protoLevelName, b.protoLevelName);
        EXPECT_EQ(a.missionFileName, b.missionFileName);
        EXPECT_EQ(a.text3, b.text3);
        EXPECT_EQ(a.bandHeight, b.bandHeight);
        EXPECT_EQ(a.bandGap, b.bandGap);
        EXPECT_EQ(a.location, b.location);
        EXPECT_EQ(a.newspaperPicture, b.newspaperPicture);
        EXPECT_EQ(a.number13, b.number13);
        EXPECT_EQ(a.text6 + "|" + a.text7 + "|" + a.text8, b.text6 + "|" + b.text7 + "|" + b.text8);
        EXPECT_EQ(a.prerequisites, b.prerequisites);
        // Not archived: the light and the colours are those of a new record.
        EXPECT_EQ(a.ambientLight, 0.0f);
        EXPECT_EQ(a.colours, KTMissionProfile().colours);
    }
    const KTMissionProfile& last = *read.GetMissionTable().back();
    // "M1-P1-" splits into M1, P1 and an empty part. The 0 of the empty part is archived like the
    // other ids, so the list keeps its three entries.
    EXPECT_EQ(last.prerequisites, (std::vector<uint32_t>{Id("M1"), Id("P1"), 0}));
    // The source does have a light, 9 from column 9, so the 0 found in the copy shows that the
    // archive leaves it out.
    EXPECT_EQ(written->GetMissionTable().back()->ambientLight, 9.0f);

    ASSERT_EQ(read.GetSoldierTable().size(), written->GetSoldierTable().size());
    for (size_t i = 0; i < read.GetSoldierTable().size(); ++i) {
        const KTSoldierProfile& a = *read.GetSoldierTable()[i];
        const KTSoldierProfile& b = *written->GetSoldierTable()[i];
        ExpectCharacter(a, b);
        EXPECT_EQ(a.displayTextId, -1);
        EXPECT_EQ(a.secondId, 0u);
    }
    EXPECT_EQ(written->GetSoldierTable().back()->displayName, u"Text 249");
    EXPECT_EQ(written->GetSoldierTable().back()->secondId, Id("SECO"));
    // 78 is 3 * 26, the value FullManager put in column 26.
    EXPECT_EQ(read.GetSoldierTable().back()->bonuses[kBonusPlaster], 78);

    ASSERT_EQ(read.GetCivilianTable().size(), written->GetCivilianTable().size());
    for (size_t i = 0; i < read.GetCivilianTable().size(); ++i)
        ExpectCharacter(*read.GetCivilianTable()[i], *written->GetCivilianTable()[i]);
    EXPECT_EQ(read.GetCivilianTable().back()->linkedId, Id("LNKX"));

    ASSERT_EQ(read.GetObjectTable().size(), written->GetObjectTable().size());
    for (size_t i = 0; i < read.GetObjectTable().size(); ++i) {
        const KTObjectProfile& a = *read.GetObjectTable()[i];
        const KTObjectProfile& b = *written->GetObjectTable()[i];
        EXPECT_EQ(a.spriteFile, b.spriteFile);
        EXPECT_EQ(a.spriteProfile, b.spriteProfile);
        EXPECT_EQ(a.palette, b.palette);
        EXPECT_EQ(a.name, b.name);
        EXPECT_EQ(a.id, b.id);
        EXPECT_EQ(a.type, b.type);
        EXPECT_EQ(a.subtype, b.subtype);
        EXPECT_EQ(a.range, b.range);
        EXPECT_EQ(a.skill, b.skill);
        EXPECT_EQ(a.value12, b.value12);
        EXPECT_EQ(a.values14to18, b.values14to18);
        EXPECT_EQ(a.frameSize, b.frameSize);
        EXPECT_EQ(a.weight, b.weight);
        EXPECT_EQ(a.amount, b.amount);
        EXPECT_EQ(a.values21and22, b.values21and22);
        EXPECT_EQ(a.weaponriesNeeded, b.weaponriesNeeded);
        EXPECT_EQ(a.values45and46, b.values45and46);
        EXPECT_EQ(a.policeSide, b.policeSide);
        EXPECT_EQ(a.mafiaSide, b.mafiaSide);
        EXPECT_EQ(a.values49and50, b.values49and50);
        EXPECT_EQ(a.iconColumn, b.iconColumn);
        EXPECT_EQ(a.iconRow, b.iconRow);
        EXPECT_EQ(a.value52, b.value52);
        // Not archived.
        EXPECT_EQ(a.scatter, 0);
        EXPECT_EQ(a.dispersion, 0.0f);
        EXPECT_EQ(a.rowA, KTObjectProfile::Row{});
        EXPECT_EQ(a.rowC, KTObjectProfile::Row{});
        EXPECT_EQ(a.derived, (std::array<KTObjectProfile::Row, 8>{}));
        EXPECT_EQ(a.soundId, 0);
        EXPECT_EQ(a.stimulusValue, 0);
    }
    const KTObjectProfile& thing = *read.GetObjectTable().back();
    EXPECT_EQ(thing.subtype, KTObjectSubtype(27));
    // Column 8 of the row: 8 * 7 - 100 = -44, so a negative range survives as well.
    EXPECT_EQ(thing.range, float(8 * 7 - 100));
    // The second half of the "4-2" in column 51.
    EXPECT_EQ(thing.iconRow, 2);
    EXPECT_EQ(thing.mafiaSide, 1);
    // The source has computed rows here, so the empty ones in the copy come from the archive and
    // not from an object that has none.
    EXPECT_NE(written->GetObjectTable().back()->derived[7], KTObjectProfile::Row{});

    // The reader had a map table before the archive was read. Equal sizes show that reading
    // replaces the entries instead of adding to them.
    ASSERT_EQ(read.GetMapTable().size(), written->GetMapTable().size());
    for (size_t i = 0; i < read.GetMapTable().size(); ++i) {
        const KTMapEntry& a = *read.GetMapTable()[i];
        const KTMapEntry& b = *written->GetMapTable()[i];
        EXPECT_EQ(a.characters, b.characters);
        EXPECT_EQ(a.resources, b.resources);
        EXPECT_EQ(a.ownerSide0, b.ownerSide0);
        EXPECT_EQ(a.ownerSide1, b.ownerSide1);
        EXPECT_EQ(a.location, b.location);
    }
    EXPECT_TRUE(read.GetMapTable().back()->resources.empty());
}

// Pins the bytes of the format, which a round trip can't do: a change made alike to writing and
// reading would still pass there but break existing archives.
TEST(ProfileArchive, RecordLayouts)
{
    testsupport::ScratchDir dir;
    KTProfileManager empty;
    EXPECT_EQ(WriteTables(empty, dir / "empty.bin"), std::string(20, '\0'));  // five counts of 0

    ProfileFolder folder;
    folder.tables.map.Row()
        .Set(0, "Port")
        .Set(1, "Police")
        .Set(2, "Hallick")
        .Set(3, "AB")
        .Set(4, "Tribunal-MafiaHQ");
    folder.tables.missions.Row().Set(0, "M1").Set(1, "ab").Set(10, "P1");
    auto manager = folder.Load();
    const std::string bytes = WriteTables(*manager, dir / "small.bin");
    // Numbers and counts take four bytes, low byte first, ids four characters padded with zeros,
    // and texts a two-byte length before their characters. The explicit lengths keep std::string
    // from stopping at the first zero, and "ab" is a literal of its own because \x00ab would be
    // read as one hexadecimal escape.
    const std::string mission = std::string("\x01\x00\x00\x00", 4) + std::string("M1\0\0", 4) +
                                std::string(
                                    "\x02\x00"
                                    "ab",
                                    4) +
                                std::string(4, '\0') +                         // mission file name, text 3
                                std::string(8, '\0') +                         // numbers 4, 5
                                std::string("\x08\x00\x00\x00", 4) +           // location: none
                                std::string(8, '\0') + std::string(6, '\0') +  // numbers 12, 13; texts 6 to 8
                                std::string("\x01\x00\x00\x00P1\0\0", 8);      // prerequisites
    // One entry: a list of one character id, a list of the two resources 3 and 5, then three
    // numbers for the owners and the location. "AB" is split off for the same reason as "ab"
    // above, A and B being hexadecimal digits.
    const std::string map = std::string("\x01\x00\x00\x00", 4) +
                            std::string(
                                "\x01\x00\x00\x00"
                                "AB\0\0",
                                8) +
                            std::string("\x02\x00\x00\x00\x03\x00\x00\x00\x05\x00\x00\x00", 12) +
                            std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x02\x00\x00\x00", 12);
    // The 12 zeros are the counts of the soldier, civilian and object tables, which are empty and
    // stand between the missions and the map.
    EXPECT_EQ(bytes, mission + std::string(12, '\0') + map);
}

TEST(ProfileArchive, AFailedReadStopsItsTableAndRefusesCountsTheFileCannotHold)
{
    ProfileFolder folder;
    auto written = FullManager(folder);
    const std::string path = folder.dir / "tables.bin";
    const std::string bytes = WriteTables(*written, path);

    // Cut inside the soldier table, where the count still fits the rest of the file: the
    // missions come back, the soldiers stop where the file ends, and the later tables find
    // nothing.
    {
        // Reads the missions alone to learn where the soldier table starts, so the cut doesn't
        // depend on the lengths of the mission texts.
        KTProfileManager probe;
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        ASSERT_TRUE(probe.SerializeMissionTable(in));
        const uint32_t soldiersStart = in.Position();
        // Keeps the count and 9 * 116 = 1044 bytes. 116 is the size of a soldier without texts, so
        // a count of 9 is still accepted, but the texts make the real records longer and the file
        // ends before the ninth.
        testsupport::WriteFile(folder.dir / "cut.bin", bytes.substr(0, soldiersStart + 4 + 9 * 116));
    }
    testsupport::CollectWarnings warnings;
    KTProfileManager read;
    QFFile in;
    ASSERT_EQ(in.Open(folder.dir / "cut.bin", QFFile::ModeRead), 0);
    EXPECT_FALSE(read.SerializeTables(in));
    EXPECT_EQ(read.GetMissionTable().size(), written->GetMissionTable().size());
    ASSERT_EQ(read.GetSoldierTable().size(), 9u);  // made before any was read
    EXPECT_EQ(read.GetSoldierTable()[0]->id, Id("GAN1"));
    ExpectCharacter(*read.GetSoldierTable()[1], *written->GetSoldierTable()[1]);
    EXPECT_EQ(written->GetSoldierTable()[8]->maximumLife, 250);
    EXPECT_EQ(read.GetSoldierTable()[8]->maximumLife, 100);  // a new record, never reached
    EXPECT_TRUE(read.GetCivilianTable().empty());
    EXPECT_TRUE(read.GetMapTable().empty());
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is read error"));

    // A count of more records (or list values) than the rest of the file holds is refused before
    // anything is made.
    for (const std::string& lying :
         {std::string("\xFF\xFF\xFF\x0F", 4),
          std::string("\x01\x00\x00\x00", 4) + std::string(36, '\0') + std::string("\xFF\xFF\x00\x00", 4)}) {
        // The first case claims 268435455 missions. The second claims one, gives it 36 zero bytes,
        // which is the smallest mission without its prerequisite count, and then claims 65535
        // prerequisites where 64 bytes, or 16 ids, are left.
        testsupport::WriteFile(folder.dir / "lying.bin", lying + std::string(64, '\0'));
        KTProfileManager reader;
        QFFile file;
        ASSERT_EQ(file.Open(folder.dir / "lying.bin", QFFile::ModeRead), 0);
        // Cleared in each round, so that the warning of the first case can't satisfy the check of
        // the second.
        warnings.Clear();
        EXPECT_FALSE(reader.SerializeMissionTable(file));
        EXPECT_TRUE(warnings.Saw("more")) << warnings.Texts().front();
        // None for the refused record count; the refused list may leave the one mission it belongs
        // to.
        EXPECT_LE(reader.GetMissionTable().size(), 1u);
    }
}

// Other archives refer to a record by its position in its table, so a reference only makes sense
// with the same tables loaded. Null and a record outside the tables are both written as -1 and
// read back as null.
TEST(ProfileArchive, ReferencesAreTableIndexes)
{
    ProfileFolder folder;
    auto manager = folder.Load();  // headers only
    folder.tables = fixtures::DemoProfileTables();
    // The pointers below belong to this second manager; the assignment destroys the first.
    manager = folder.Load();
    const KTMissionProfile* mission = manager->GetMissionTable()[2].get();
    const KTSoldierProfile* soldier = manager->GetSoldierTable()[5].get();
    const KTObjectProfile* object = manager->GetObjectTable()[1].get();
    const KTCharacterProfile* civilian = manager->GetCivilianTable()[2].get();
    KTMissionProfile strangerMission;
    KTObjectProfile strangerObject;
    KTSoldierProfile strangerSoldier;

    const std::string path = folder.dir / "refs.bin";
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        const KTMissionProfile* m[] = {mission, nullptr, &strangerMission};
        for (auto* p : m) EXPECT_TRUE(manager->SerializeMissionProfile(out, p));
        const KTSoldierProfile* s[] = {soldier, nullptr};
        for (auto* p : s) EXPECT_TRUE(manager->SerializeSoldierProfile(out, p));
        const KTObjectProfile* o[] = {object, &strangerObject};
        for (auto* p : o) EXPECT_TRUE(manager->SerializeObjectProfile(out, p));
        const KTCharacterProfile* c[] = {soldier, civilian, nullptr, &strangerSoldier};
        for (auto* p : c) EXPECT_TRUE(manager->SerializeCharacterProfile(out, p));
    }
    // Builds the expected bytes, low byte first: 5 gives 05 00 00 00 and -1 gives four FF bytes.
    auto le = [](std::initializer_list<int32_t> values) {
        std::string out;
        for (int32_t v : values)
            for (int i = 0; i < 4; ++i) out += char(uint32_t(v) >> (8 * i));
        return out;
    };
    // Missions, soldiers and objects take one number each: 2 -1 -1, then 5 -1, then 1 -1. A
    // character takes two, its table (1 for soldiers, 2 for civilians) and its index: 1 5, 2 2,
    // and -1 -1 for null. The stranger gives 2 -1: not being found among the soldiers, it is
    // written as a civilian without an index.
    EXPECT_EQ(testsupport::ReadFile(path), le({2, -1, -1, 5, -1, 1, -1, 1, 5, 2, 2, -1, -1, 2, -1}));

    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    // Starts from a pointer that is neither the expected record nor null, so the read has to
    // replace it.
    const KTMissionProfile* m = &strangerMission;
    EXPECT_TRUE(manager->SerializeMissionProfile(in, m));
    EXPECT_EQ(m, mission);
    EXPECT_TRUE(manager->SerializeMissionProfile(in, m));
    EXPECT_EQ(m, nullptr);
    EXPECT_TRUE(manager->SerializeMissionProfile(in, m));
    const KTSoldierProfile* s = nullptr;
    EXPECT_TRUE(manager->SerializeSoldierProfile(in, s));
    EXPECT_EQ(s, soldier);
    EXPECT_TRUE(manager->SerializeSoldierProfile(in, s));
    EXPECT_EQ(s, nullptr);
    const KTObjectProfile* o = nullptr;
    EXPECT_TRUE(manager->SerializeObjectProfile(in, o));
    EXPECT_EQ(o, object);
    EXPECT_TRUE(manager->SerializeObjectProfile(in, o));
    EXPECT_EQ(o, nullptr);
    const KTCharacterProfile* c = nullptr;
    EXPECT_TRUE(manager->SerializeCharacterProfile(in, c));
    EXPECT_EQ(c, soldier);
    EXPECT_TRUE(manager->SerializeCharacterProfile(in, c));
    EXPECT_EQ(c, civilian);
    EXPECT_TRUE(manager->SerializeCharacterProfile(in, c));
    EXPECT_EQ(c, nullptr);
    // The read before left c null. Setting it again shows that the pair 2 -1 really stores null.
    c = civilian;
    EXPECT_TRUE(manager->SerializeCharacterProfile(in, c));
    EXPECT_EQ(c, nullptr);

    // At the end of the file, and with an index beyond the table: false, the pointer kept.
    testsupport::CollectWarnings warnings;
    // The assignment in the argument resets the pointer and passes that same variable by
    // reference, so the next line can tell whether the failed read touched it.
    EXPECT_FALSE(manager->SerializeObjectProfile(in, o = object));
    EXPECT_EQ(o, object);
    // One number for the mission, index 4, then two pairs for characters: civilian 5, and index 3
    // of a table 9.
    testsupport::WriteFile(folder.dir / "beyond.bin", le({4, 2, 5, 9, 3}));
    QFFile beyond;
    ASSERT_EQ(beyond.Open(folder.dir / "beyond.bin", QFFile::ModeRead), 0);
    EXPECT_FALSE(manager->SerializeMissionProfile(beyond, m = mission));
    EXPECT_EQ(m, mission);
    EXPECT_FALSE(manager->SerializeCharacterProfile(beyond, c = civilian));  // civilian 5 of 3
    EXPECT_EQ(c, civilian);
    // This call gets the pair 9 3, so the failed one before it had consumed both of its numbers. c
    // still points to the civilian, which makes the change to null visible.
    EXPECT_TRUE(manager->SerializeCharacterProfile(beyond, c));  // no such table: none, whatever the index
    EXPECT_EQ(c, nullptr);
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is read error"));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is a profile index beyond its table"));
}

// Guards the check of a count against the rest of the file. If a reader took the smallest record
// of a table to be larger than it is, it would refuse the count of 1 in these files, although they
// are complete.
TEST(ProfileArchive, TablesOfTheSmallestRecordsReadBack)
{
    // Empty texts and lists: each file holds exactly the count and its smallest records.
    ProfileFolder folder;
    folder.tables.missions.Row().Set(0, "M1");
    folder.tables.soldiers.Row().Set(0, "S");
    folder.tables.civilians.Row().Set(0, "C");
    folder.tables.objects.Row().Set(0, "O");
    folder.tables.map.Row().Set(0, "Port");
    auto manager = folder.Load();
    using Serialize = bool (KTProfileManager::*)(QFFile&);
    // Each size is the four-byte count plus one record. The mission's 40 are the id (4), six empty
    // texts (12), five numbers (20) and an empty prerequisite list (4); the map's 20 are two empty
    // lists (8) and three numbers (12).
    const struct {
        Serialize serialize;
        size_t bytes;
    } tables[] = {
        {&KTProfileManager::SerializeMissionTable, 4 + 40},
        {&KTProfileManager::SerializeSoldierTable, 4 + 116},
        {&KTProfileManager::SerializeCivilianTable, 4 + 116},
        {&KTProfileManager::SerializeObjectTable, 4 + 120},
        {&KTProfileManager::SerializeMapTable, 4 + 20},
    };
    for (const auto& t : tables) {
        const std::string path = folder.dir / "one.bin";
        {
            QFFile out;
            ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
            // The parentheses around ->* are required, since a call binds more tightly than a
            // member pointer.
            EXPECT_TRUE((manager.get()->*t.serialize)(out));
        }
        EXPECT_EQ(testsupport::ReadFile(path).size(), t.bytes);
        KTProfileManager read;
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        EXPECT_TRUE((read.*t.serialize)(in));
        EXPECT_EQ(in.Position(), in.Size());
    }
}

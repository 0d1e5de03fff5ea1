// The five table readers over files written by our builder: the shared reading rules, each
// table's columns, the derived object values, lookups, and files that cannot be read.
#include <gtest/gtest.h>

#include "ProfileFixture.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFWideLine.h"
#include "game/data/KTProfileManager.h"

using profiletest::Id;
using profiletest::ProfileFolder;

namespace {

// Builds a list of equal texts, used for filler cells as well as for expected messages that come
// up several times.
std::vector<std::string> Repeat(const std::string& text, size_t count)
{
    return std::vector<std::string>(count, text);
}

}  // namespace

// Each surplus field gives its own message, so a row two fields too long is named twice. A row of
// exactly the table's width gives none.
TEST(ProfileTables, ExtraFieldsGiveOneMessageEachNamingTheirRow)
{
    const struct {
        // A pointer to member picks the table to fill, which lets one loop body serve all five
        // tables.
        fixtures::ProfileTable fixtures::ProfileTableSet::*table;
        size_t columns;
        // Mission rows are numbered from 2 in messages, the other tables from 1. The longer row is
        // the second one, so it is named as firstRow + 1: 3 for missions and 2 elsewhere.
        int firstRow;
        const char* message;
    } cases[] = {
        {&fixtures::ProfileTableSet::missions, 18, 2, "In Mission Profile: column out of bound at line %d\n"},
        {&fixtures::ProfileTableSet::soldiers, 30, 1, "In Soldier Profile: column out of bound at line %d\n"},
        {&fixtures::ProfileTableSet::civilians, 9, 1,
         "In Character Profile: column out of bound at line %d\n"},
        {&fixtures::ProfileTableSet::objects, 53, 1, "In Object Profile: column out of bound at line %d\n"},
        {&fixtures::ProfileTableSet::map, 5, 1, "In Mission Profile: column out of bound at line %d\n"},
    };
    for (const auto& c : cases) {
        ProfileFolder folder;
        std::vector<std::string> full = Repeat("7", c.columns);
        // The first cell holds a two-character text, since "7" would be reported as a mission id.
        // The sevens in keyword columns may still cause other messages, which is why the count
        // below looks for the column message alone.
        full[0] = "AB";
        std::vector<std::string> longer = full;
        longer.insert(longer.end(), {"x", "y"});
        (folder.tables.*c.table).RawRow(full).RawRow(longer);
        testsupport::CollectWarnings warnings;
        auto manager = folder.Load();
        // The second data row, and no other, has two fields too many.
        char expected[128];
        std::snprintf(expected, sizeof expected, c.message, c.firstRow + 1);
        const auto& errors = manager->GetErrors();
        // Two messages in all, and the next check finds two for the expected row. Together they
        // show that the row of regular width was not reported.
        EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                                [](const std::string& e) {
                                    return e.find("column out of bound") != std::string::npos;
                                }),
                  2)
            << c.message;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), std::string(expected)), 2) << expected;
        EXPECT_TRUE(warnings.Saw(std::string("OJE ! Profile error : ") + expected));
    }
}

// The row has eleven fields for nine columns. The first nine land where they belong and the last
// two are dropped after their messages.
TEST(ProfileTables, ExtraFieldsKeepTheRegularColumns)
{
    ProfileFolder folder;
    folder.tables.civilians.RawRow(
        {"CIV1", "Barman", "man", "humans", "man_1", "pal", "ACT1", "LINK", "12", "x", "y"});
    auto manager = folder.Load();
    ASSERT_EQ(manager->GetCivilianTable().size(), 1u);
    const KTCharacterProfile& c = *manager->GetCivilianTable()[0];
    EXPECT_EQ(c.id, Id("CIV1"));
    EXPECT_EQ(c.name, "Barman");
    EXPECT_EQ(c.characterType, KTCharacterType::Man);
    EXPECT_EQ(c.spriteFile, "humans");
    EXPECT_EQ(c.spriteProfile, "man_1");
    EXPECT_EQ(c.palette, "pal");
    EXPECT_EQ(c.actorTableId, Id("ACT1"));
    EXPECT_EQ(c.linkedId, Id("LINK"));
    EXPECT_EQ(c.civilianValue, 12);
    // The civilian table has no columns for life, display name or skills, so these keep the
    // defaults of the record.
    EXPECT_EQ(c.maximumLife, 100);
    EXPECT_TRUE(c.displayName.empty());
    EXPECT_EQ(c.skillLevels, (std::array<int32_t, 5>{}));
    EXPECT_EQ(manager->GetErrors(), Repeat("In Character Profile: column out of bound at line 1\n", 2));
}

// The same demo tables are written in five styles and must give the same records as the default
// style. The last style combines the comma with all three flags, so the variations have to work
// together as well as singly.
TEST(ProfileTables, SeparatorsTrailingSeparatorsAndBlankFirstCellsReadAlike)
{
    const fixtures::CsvStyle styles[] = {
        {';', false, false, false}, {',', false, false, false}, {';', true, false, false},
        {';', false, true, false},  {',', true, true, true},
    };
    ProfileFolder reference;
    reference.tables = fixtures::DemoProfileTables();
    auto expected = reference.Load();
    // A reference that itself read badly would make the comparisons worthless, so the test stops
    // here in that case.
    ASSERT_TRUE(expected->GetErrors().empty());
    for (const auto& style : styles) {
        ProfileFolder folder;
        folder.tables = fixtures::DemoProfileTables();
        auto manager = folder.Load(style);
        // The message is evaluated only when the check fails. The list then has an entry, so
        // front() is not called on an empty one.
        EXPECT_TRUE(manager->GetErrors().empty()) << manager->GetErrors().front();
        // The sizes are settled first because the loops below index both tables by position.
        ASSERT_EQ(manager->GetSoldierTable().size(), 8u);
        ASSERT_EQ(manager->GetMissionTable().size(), 4u);
        for (size_t i = 0; i < 8; ++i) {
            const KTSoldierProfile& a = *manager->GetSoldierTable()[i];
            const KTSoldierProfile& b = *expected->GetSoldierTable()[i];
            EXPECT_EQ(a.id, b.id);
            EXPECT_EQ(a.skillLevels, b.skillLevels);
            EXPECT_EQ(a.bonuses, b.bonuses);
            EXPECT_EQ(a.secondId, b.secondId);
            EXPECT_EQ(a.displayTextId, b.displayTextId);  // the dropped blank row is no row
        }
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(manager->GetMissionTable()[i]->colours, expected->GetMissionTable()[i]->colours);
            EXPECT_EQ(manager->GetMissionTable()[i]->prerequisites,
                      expected->GetMissionTable()[i]->prerequisites);
        }
        EXPECT_EQ(manager->GetObjectTable()[4]->value52, 1);
        EXPECT_EQ(manager->GetMapTable()[2]->resources, expected->GetMapTable()[2]->resources);
    }
}

// Missing cells at the end of a row are no error: the fields behind them keep their defaults and
// nothing is reported. The style used here closes each row with a separator, which must not count
// as one more empty field.
TEST(ProfileTables, ShortRowsKeepDefaultsAndATrailingSeparatorAddsNoField)
{
    ProfileFolder folder;
    // Three values and a separator: three fields, the type column keeps its default.
    folder.tables.soldiers.RawRow({"GAN1", "Vinnie", "gangster"});
    // The empty third cell is read and gives Other. The seventh cell is the last one filled, so
    // the actor table is set and the columns after it are not.
    folder.tables.soldiers.RawRow({"GAN2", "Lou", "", "humans", "g", "", "ACT2"});  // seven fields
    folder.tables.objects.RawRow({"REVO", "Revolver", "gun"});
    folder.tables.missions.RawRow({"M1", "demo"});
    folder.tables.map.RawRow({"Port"});
    auto manager = folder.Load({';', false, true, false});
    ASSERT_EQ(manager->GetSoldierTable().size(), 2u);
    const KTSoldierProfile& s = *manager->GetSoldierTable()[1];
    EXPECT_EQ(s.actorTableId, Id("ACT2"));
    EXPECT_EQ(s.characterType, KTCharacterType::Other);
    EXPECT_EQ(s.maximumLife, 100);
    EXPECT_EQ(s.skillLevels, (std::array<int32_t, 5>{}));
    EXPECT_EQ(s.bonuses, (std::array<int32_t, 14>{}));
    EXPECT_EQ(s.minimumReputation, 0);
    EXPECT_EQ(s.charismaLock, 0);
    EXPECT_EQ(s.secondId, 0u);
    EXPECT_EQ(s.linkedId, 0u);
    EXPECT_EQ(s.civilianValue, 0);
    EXPECT_EQ(manager->GetSoldierTable()[0]->spriteFile, "");

    const KTObjectProfile& o = *manager->GetObjectTable()[0];
    EXPECT_EQ(o.type, KTObjectType::Gun);
    EXPECT_EQ(o.subtype, KTObjectSubtype::Nix);
    EXPECT_EQ(o.weight, 1);  // never 0, also when the row has none
    EXPECT_EQ(o.range, 0.0f);
    EXPECT_EQ(o.skill, KTSkill::None);
    EXPECT_EQ(o.iconColumn, 0);
    // The derived table is computed for this row too; with rows A, B and C all zero, its values
    // come out as zero.
    EXPECT_EQ(o.derived, (std::array<KTObjectProfile::Row, 8>{}));

    const KTMissionProfile& m = *manager->GetMissionTable()[0];
    EXPECT_EQ(m.protoLevelName, "demo");
    EXPECT_EQ(m.missionFileName, "");
    EXPECT_EQ(m.bandHeight, 0);
    EXPECT_EQ(m.ambientLight, 0.0f);
    // The same value an unknown place gives. The difference is that a missing cell adds no error,
    // which the last check of this test confirms.
    EXPECT_EQ(m.location, KTMissionLocation::End);
    EXPECT_TRUE(m.prerequisites.empty());
    // Compared through PackColor and not with a fixed number, since this test chooses no screen
    // format of its own.
    for (const uint16_t colour : m.colours) EXPECT_EQ(colour, KTProfileManager::PackColor(225, 240, 255));

    const KTMapEntry& e = *manager->GetMapTable()[0];
    EXPECT_EQ(e.location, KTMissionLocation::Port);
    EXPECT_EQ(e.ownerSide0, KTMapOwner::End);
    EXPECT_TRUE(e.characters.empty());
    EXPECT_TRUE(e.resources.empty());
    EXPECT_TRUE(manager->GetErrors().empty());
}

// Shooting, throwing, close combat and medicine are capped at 5 while charisma is not. The cap
// works upwards only, so negative levels come through unchanged.
TEST(ProfileTables, SoldierColumnsCapsAndDisplayNames)
{
    ProfileFolder folder;
    // The display names are filled in during Load, so the menu texts have to be in place before
    // it.
    profiletest::MenuTexts texts(folder.dir);
    // Starts a row and sets just the cells named, leaving the others to the table builder. The
    // pairs hold the column and the text, so a case can list the few columns it is about.
    auto soldier = [&](const std::string& id, const std::vector<std::pair<size_t, std::string>>& cells) {
        folder.tables.soldiers.Row().Set(0, id);
        for (const auto& [column, text] : cells) folder.tables.soldiers.Set(column, text);
    };
    // Charisma 8, close combat 9, shooting 10, medicine 11, throwing 12.
    soldier("GAN1", {{1, "Vinnie"},
                     {2, "GANGSTER"},
                     {7, "140"},
                     {8, "9"},
                     {9, "7"},
                     {10, "9"},
                     {11, "6"},
                     {12, "5"},
                     {13, "1"},
                     {14, "2"},
                     {17, "5"},
                     {26, "14"},
                     {27, "30"},
                     {28, "1"},
                     {29, "TWIN"}});
    soldier("GAN2", {{8, "-3"}, {9, "-1"}, {10, "-1"}, {11, "0"}, {12, "-7"}});
    // Fills the table up to 34 rows, one more than there are display names for.
    for (int i = 3; i <= 34; ++i) soldier("S" + std::to_string(i), {});
    auto manager = folder.Load();
    ASSERT_EQ(manager->GetSoldierTable().size(), 34u);
    const KTSoldierProfile& a = *manager->GetSoldierTable()[0];
    EXPECT_EQ(a.name, "Vinnie");
    EXPECT_EQ(a.characterType, KTCharacterType::Gangster);
    EXPECT_EQ(a.maximumLife, 140);
    EXPECT_EQ(a.SkillLevel(KTSkill::Charisma), 9);  // not capped
    EXPECT_EQ(a.SkillLevel(KTSkill::CloseCombat), 5);
    EXPECT_EQ(a.SkillLevel(KTSkill::Shooting), 5);
    EXPECT_EQ(a.SkillLevel(KTSkill::Medicine), 5);
    EXPECT_EQ(a.SkillLevel(KTSkill::Throwing), 5);
    // The 14 bonuses fill columns 13 to 26. The first and the last column are both set, so a shift
    // by one at either end would show.
    EXPECT_EQ(a.bonuses[kBonusMachineGun], 1);
    EXPECT_EQ(a.bonuses[kBonusGrenade], 2);
    EXPECT_EQ(a.bonuses[kBonusKnuckle], 5);
    EXPECT_EQ(a.bonuses[kBonusPlaster], 14);
    EXPECT_EQ(a.minimumReputation, 30);
    EXPECT_EQ(a.charismaLock, 1);
    EXPECT_EQ(a.secondId, Id("TWIN"));
    const KTSoldierProfile& b = *manager->GetSoldierTable()[1];
    // The array follows the order of the skills, not that of the columns: the cells -3, -1, -1, 0,
    // -7 of columns 8 to 12 come out as shooting, throwing, close combat, medicine, charisma.
    EXPECT_EQ(b.skillLevels, (std::array<int32_t, 5>{-1, -7, -1, 0, -3}));  // negatives kept

    // The name comes from text 233 + 2 x row index, and displayTextId is the number after it. Row
    // 1 gives 235, and row 32 gives 233 + 64 = 297 with 298 as its text id.
    EXPECT_EQ(a.displayName, u"Text 233");
    EXPECT_EQ(a.displayTextId, 234);
    EXPECT_EQ(b.displayName, u"Text 235");
    EXPECT_EQ(manager->GetSoldierTable()[32]->displayName, u"Text 297");
    EXPECT_EQ(manager->GetSoldierTable()[32]->displayTextId, 298);
    // Row 33 would be the next in the series but is past the last named soldier: it gets an empty
    // name and -1, not whatever text comes next.
    EXPECT_EQ(manager->GetSoldierTable()[33]->displayName, u"");
    EXPECT_EQ(manager->GetSoldierTable()[33]->displayTextId, -1);
    EXPECT_TRUE(manager->GetErrors().empty());
}

// Three rows: one that fills the columns with telling values, and two for special values of the
// weight and of the icon position. The derived table is checked against numbers worked out by
// hand.
TEST(ProfileTables, ObjectColumnsAndTheDerivedTable)
{
    ProfileFolder folder;
    fixtures::ProfileTable& t = folder.tables.objects;
    t.Row().Set(0, "REVO").Set(1, "Revolver").Set(2, "Gun").Set(3, "38").Set(4, "objects").Set(5, "revolver");
    t.Set(6, "steel")
        .Set(7, "2")
        .Set(8, "7.9")
        .Set(9, "6")
        .Set(10, "0")
        .Set(11, "YES")
        .Set(12, "12")
        .Set(13, "15");
    // Each of these cells is ten times its column number, so a value in the wrong field tells
    // which column it came from.
    for (size_t c = 14; c <= 22; ++c) t.Set(c, std::to_string(c * 10));
    // Text in columns 24 and 28 must go unreported; the error list is still empty at the end.
    t.Set(23, "Close Combat").Set(24, "junk").Set(28, "junk");
    // Row A, B, C: position 0 is the worked example, the others cover negatives and the cap.
    const int32_t a[5] = {10, 0, -10, 100, 1}, b[5] = {20, 0, -20, 100, 3}, c[5] = {90, 76, -50, 100, 77};
    // The three rows lie one after the other, five cells each: A from column 29, B from 34 and C
    // from 39. Position j of each takes part in column j of the derived table.
    for (size_t j = 0; j < 5; ++j) {
        t.Set(29 + j, std::to_string(a[j]))
            .Set(34 + j, std::to_string(b[j]))
            .Set(39 + j, std::to_string(c[j]));
    }
    t.Set(44, "2").Set(45, "45").Set(46, "46").Set(47, "x").Set(48, "no").Set(49, "49").Set(50, "50");
    t.Set(51, "3-1").Set(52, "0");
    // A weight of -2 and an icon text in one piece. The next row has an icon text in three pieces.
    t.Row().Set(0, "HEAV").Set(2, "stuff").Set(10, "-2").Set(51, "3");
    t.Row().Set(0, "THRE").Set(2, "stuff").Set(51, "3-1-2");
    auto manager = folder.Load();
    ASSERT_EQ(manager->GetObjectTable().size(), 3u);
    const KTObjectProfile& o = *manager->GetObjectTable()[0];
    EXPECT_EQ(o.id, Id("REVO"));
    EXPECT_EQ(o.name, "Revolver");
    EXPECT_EQ(o.type, KTObjectType::Gun);
    EXPECT_EQ(o.subtype, KTObjectSubtype::Revolver);
    EXPECT_EQ(o.spriteFile, "objects");
    EXPECT_EQ(o.spriteProfile, "revolver");
    EXPECT_EQ(o.palette, "steel");
    EXPECT_EQ(o.frameSize, 2);
    EXPECT_EQ(o.range, 7.0f);  // the text goes through an integer first
    EXPECT_EQ(o.amount, 6);
    // The cell holds 0, which is raised to 1. Other values are not forced upwards: the second row
    // keeps its -2.
    EXPECT_EQ(o.weight, 1);
    EXPECT_EQ(o.scatter, 1);
    EXPECT_EQ(o.value12, 12);
    EXPECT_EQ(o.dispersion, 15.0f);
    EXPECT_EQ(o.values14to18, (std::array<int32_t, 5>{140, 150, 160, 170, 180}));
    EXPECT_EQ(o.soundId, 190);
    EXPECT_EQ(o.stimulusValue, 200);
    EXPECT_EQ(o.values21and22, (std::array<int32_t, 2>{210, 220}));
    EXPECT_EQ(o.skill, KTSkill::CloseCombat);
    EXPECT_EQ(o.weaponriesNeeded, 2);
    EXPECT_EQ(o.values45and46, (std::array<int32_t, 2>{45, 46}));
    EXPECT_EQ(o.policeSide, 1);
    EXPECT_EQ(o.mafiaSide, 0);
    EXPECT_EQ(o.values49and50, (std::array<int32_t, 2>{49, 50}));
    // The icon cell is a list of exactly two pieces, column and then row: "3-1" gives 3 and 1.
    EXPECT_EQ(o.iconColumn, 3);
    EXPECT_EQ(o.iconRow, 1);
    EXPECT_EQ(o.value52, 0);
    // Fractions are cut towards zero, not rounded. At the last position (1, 3, 77) the second row
    // is 0.6 + 1.2 = 1.8, stored as 1, and the fourth is 2.4 + 15.4 = 17.8, stored as 17. At the
    // first, 1.3 x 90 = 117 is held to 100. There is no matching lower limit before -80, as the
    // third position shows.
    const std::array<KTObjectProfile::Row, 8> derived = {{
        {10, 0, -10, 100, 1},
        {14, 0, -14, 100, 1},    // 0.6 a + 0.4 b
        {18, 0, -18, 100, 2},    // 0.2 a + 0.8 b
        {34, 15, -26, 100, 17},  // 0.8 b + 0.2 c
        {62, 45, -38, 100, 47},  // 0.4 b + 0.6 c
        {90, 76, -50, 100, 77},
        {100, 98, -64, 100, 100},   // 1.3 c, at most 100: -64.99999762 in double
        {100, 100, -80, 100, 100},  // 1.6 c, at most 100
    }};
    EXPECT_EQ(o.derived, derived);

    EXPECT_EQ(manager->GetObjectTable()[1]->weight, -2);
    EXPECT_EQ(manager->GetObjectTable()[1]->iconColumn, 0);  // one piece: unset
    EXPECT_EQ(manager->GetObjectTable()[2]->iconColumn, 0);  // three pieces: unset
    EXPECT_EQ(manager->GetObjectTable()[2]->iconRow, 0);
    EXPECT_TRUE(manager->GetErrors().empty());
}

// 1.3 as a float lies below 1.3: in double, 1.3 x c of a multiple of 10 falls just short of
// the whole number that single-precision arithmetic rounds it up to.
TEST(ProfileTables, DerivedRowsSixAndSevenTakeTheFloatFactorsInDouble)
{
    // With c = 10 the double product is about 12.9999995, which is cut to 12, not 13. The factor
    // 1.6 as a float lies slightly above 1.6, so row 7 reaches its whole numbers: 16 for 10 and 96
    // for 60. For 70 it would be 112 and is held to 100.
    const struct {
        int32_t c, row6, row7;
    } cases[] = {{10, 12, 16}, {20, 25, 32}, {30, 38, 48}, {40, 51, 64},
                 {50, 64, 80}, {60, 77, 96}, {70, 90, 100}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.c);
        KTObjectProfile o;
        // Row C alone is enough, because the last two derived rows do not use A or B. The table is
        // computed directly on the record, without a file or a manager.
        o.rowC = {k.c, k.c, k.c, k.c, k.c};
        o.ComputeDerivedTable();
        EXPECT_EQ(o.derived[6][0], k.row6);
        EXPECT_EQ(o.derived[7][4], k.row7);
    }
}

// One row that is right throughout, and two that collect the reported cases. All of it runs in
// both screen formats because the four colours are packed while the table is read.
TEST(ProfileTables, MissionRows)
{
    for (const auto format : {platform::PixelFormat16::Rgb565, platform::PixelFormat16::Rgb555}) {
        QFDrawManager::SetPixelFormatSetting(format);
        auto draw = std::make_unique<QFDrawManager>();
        ASSERT_TRUE(draw->Init(800, 600, 1));
        const uint16_t depth = format == platform::PixelFormat16::Rgb565 ? 16 : 15;
        ProfileFolder folder;
        fixtures::ProfileTable& t = folder.tables.missions;
        t.Row()
            .Set(0, "P1")
            .Set(1, "docks")
            .Set(2, "docks_m")
            .Set(3, "t3")
            .Set(4, "4")
            .Set(5, "-5")
            .Set(6, "t6");
        t.Set(7, "t7")
            .Set(8, "t8")
            .Set(9, "-10")
            .Set(10, "A1-A2")
            .Set(11, "factory")
            .Set(12, "12")
            .Set(13, "13");
        t.Set(14, "255|0|0").Set(15, "0|255|0").Set(16, "0|0|255").Set(17, "8|16|24");
        // Three cells of this row are reported: the empty piece in the list, the unknown place and
        // the colour with two numbers. The row is still kept, with defaults for place and colour.
        t.Row().Set(0, "M1").Set(10, "A1--A2").Set(11, "Casino").Set(15, "1|2");
        // The id is one character too long, and the list starts with an empty piece.
        t.Row().Set(0, "MAB").Set(10, "-A1");
        auto manager = folder.Load();
        ASSERT_EQ(manager->GetMissionTable().size(), 3u);
        const KTMissionProfile& p = *manager->GetMissionTable()[0];
        EXPECT_EQ(p.id, 0x3150u);
        EXPECT_TRUE(p.IsPoliceMission());
        EXPECT_TRUE(p.IsNumberedMission());
        EXPECT_EQ(p.protoLevelName, "docks");
        EXPECT_EQ(p.missionFileName, "docks_m");
        EXPECT_EQ(p.text3, "t3");
        EXPECT_EQ(p.bandHeight, 4);
        EXPECT_EQ(p.bandGap, -5);
        // Joining the three texts checks their contents and their order in one comparison.
        EXPECT_EQ(p.text6 + p.text7 + p.text8, "t6t7t8");
        EXPECT_EQ(p.ambientLight, -10.0f);
        EXPECT_EQ(p.prerequisites, (std::vector<uint32_t>{Id("A1"), Id("A2")}));
        EXPECT_EQ(p.location, KTMissionLocation::Factory);
        EXPECT_EQ(p.newspaperPicture, 12);
        EXPECT_EQ(p.number13, 13);
        const std::array<uint16_t, 4> colours = {
            QFWideLine::PackRGB(depth, 255, 0, 0), QFWideLine::PackRGB(depth, 0, 255, 0),
            QFWideLine::PackRGB(depth, 0, 0, 255), QFWideLine::PackRGB(depth, 8, 16, 24)};
        EXPECT_EQ(p.colours, colours);
        // The first argument picks the pair and the flag picks the colour within it: side 1 uses
        // colours 0 and 1, side 0 uses 2 and 3.
        EXPECT_EQ(p.ColourFor(1, false), colours[0]);
        EXPECT_EQ(p.ColourFor(1, true), colours[1]);
        EXPECT_EQ(p.ColourFor(0, false), colours[2]);
        EXPECT_EQ(p.ColourFor(0, true), colours[3]);

        const KTMissionProfile& m = *manager->GetMissionTable()[1];
        EXPECT_FALSE(m.IsPoliceMission());
        // The empty middle piece is reported but stays in the list as id 0, so the list keeps
        // three entries.
        EXPECT_EQ(m.prerequisites, (std::vector<uint32_t>{Id("A1"), 0, Id("A2")}));
        EXPECT_EQ(m.location, KTMissionLocation::End);
        EXPECT_EQ(m.colours[1], QFWideLine::PackRGB(depth, 225, 240, 255));
        // Reported as illegal, yet the record is kept under the first two characters of its id.
        EXPECT_EQ(manager->GetMissionTable()[2]->id, Id("MA"));
        // A list whose first piece is empty counts as no list at all. The "A1" behind it is not
        // read, and no message is given.
        EXPECT_TRUE(manager->GetMissionTable()[2]->prerequisites.empty());
        // The messages come in reading order, row by row and column by column. An id inside a list
        // has no cell position to name and is reported at (-1,-1); the others name their row,
        // counted from 2, and their column.
        const std::vector<std::string> expected = {
            "In mission profile at (-1,-1) : illegal mission ID\n",
            "In mission profile at (3,11) : mission location not recognized (Casino) defaulting to none\n",
            "In mission profile at (3,15) : colour not recognized (1|2), it must be red|green|blue of 0 to "
            "255 in at "
            "most 31 characters; keeping the default colour\n",
            "In mission profile at (4,0) : illegal mission ID\n",
        };
        EXPECT_EQ(manager->GetErrors(), expected);
        // As in the colour test, the draw manager has to go before the setting is cleared for the
        // next pass.
        draw.reset();
        QFDrawManager::ClearPixelFormatSetting();
    }
}

// The rows show how lists are taken apart in the map table, and how unknown words leave End in the
// record while the row itself is kept.
TEST(ProfileTables, MapRows)
{
    ProfileFolder folder;
    fixtures::ProfileTable& t = folder.tables.map;
    t.Row()
        .Set(0, "port")
        .Set(1, "VANTORRE")
        .Set(2, "Police")
        .Set(3, "GAN1-FED1")
        .Set(4, "SpeakEasy-Weaponry");
    // In the character list, an empty piece and the word "NONE" both become 0. In the resource
    // list, the separator at the end leaves an empty piece, which is reported as an unknown
    // resource with an empty name.
    t.Row().Set(0, "Motel").Set(1, "Mayor").Set(2, "hallick").Set(3, "GAN1--NONE").Set(4, "Bank-SportsClub-");
    // The character list starts with an empty piece and the resource cell is empty. Both give
    // empty lists without a message, so the unknown place is the one thing reported for this row.
    t.Row().Set(0, "Nowhere").Set(1, "Police").Set(2, "Police").Set(3, "-GAN1").Set(4, "");
    auto manager = folder.Load();
    ASSERT_EQ(manager->GetMapTable().size(), 3u);
    const KTMapEntry& a = *manager->GetMapTable()[0];
    EXPECT_EQ(a.location, KTMissionLocation::Port);
    EXPECT_EQ(a.ownerSide0, KTMapOwner::Vantorre);
    EXPECT_EQ(a.ownerSide1, KTMapOwner::Police);
    EXPECT_EQ(a.characters, (std::vector<uint32_t>{Id("GAN1"), Id("FED1")}));
    EXPECT_EQ(a.resources, (std::vector<KTMapResource>{KTMapResource::SpeakEasy, KTMapResource::Weaponry}));
    const KTMapEntry& b = *manager->GetMapTable()[1];
    EXPECT_EQ(b.ownerSide0, KTMapOwner::End);
    EXPECT_EQ(b.ownerSide1, KTMapOwner::Hallick);
    EXPECT_EQ(b.characters, (std::vector<uint32_t>{Id("GAN1"), 0, 0}));
    // Unknown resources keep their place in the list as End, so the entries still line up with the
    // pieces of the cell.
    EXPECT_EQ(b.resources, (std::vector<KTMapResource>{KTMapResource::End, KTMapResource::SportsClub,
                                                       KTMapResource::End}));
    const KTMapEntry& c = *manager->GetMapTable()[2];
    EXPECT_EQ(c.location, KTMissionLocation::End);
    EXPECT_TRUE(c.characters.empty());
    EXPECT_TRUE(c.resources.empty());
    // Owner and resource messages have no position. The place message has one, and it counts map
    // rows from 1, so the third row is (3,0).
    EXPECT_EQ(manager->GetErrors(),
              (std::vector<std::string>{
                  "Map owner type \"Mayor\" not recognized !\n",
                  "Map resource type \"Bank\" not recognized !\n",
                  "Map resource type \"\" not recognized !\n",
                  "In mission profile at (3,0) : mission location not recognized (Nowhere) "
                  "defaulting to none\n",
              }));
    EXPECT_EQ(manager->FindMapEntry(KTMissionLocation::Motel), &b);
    // End is looked up like any other value, so asking for it finds the entry whose place was not
    // recognised, not a null pointer.
    EXPECT_EQ(manager->FindMapEntry(KTMissionLocation::End), &c);
    EXPECT_EQ(manager->FindMapEntry(KTMissionLocation::Brothel), nullptr);
}

// Each lookup returns the first match, so with repeated ids the earlier row wins. Finding by id or
// name gives a null pointer when nothing matches, and the index functions give -1.
TEST(ProfileTables, LookupsReturnTheFirstRecordInFileOrder)
{
    ProfileFolder folder;
    folder.tables.soldiers.Row().Set(0, "NONE").Set(1, "Nobody");
    folder.tables.soldiers.Row().Set(0, "GAN1").Set(1, "Vinnie");
    folder.tables.soldiers.Row().Set(0, "GAN1").Set(1, "vinnie");
    folder.tables.civilians.Row().Set(0, "none").Set(1, "Nobody");
    folder.tables.objects.Row().Set(0, "NONE").Set(2, "nix");
    folder.tables.objects.Row().Set(0, "KNIF").Set(2, "club");
    folder.tables.missions.Row().Set(0, "M1").Set(1, "first");
    folder.tables.missions.Row().Set(0, "M1").Set(1, "second");
    auto manager = folder.Load();
    const auto& soldiers = manager->GetSoldierTable();
    // "NONE" reads as id 0, and for soldiers and civilians 0 is an id like any other: it finds
    // such a row if the table has one. Objects differ, as the check further down shows.
    EXPECT_EQ(manager->FindSoldierProfile(0), soldiers[0].get());
    EXPECT_EQ(manager->FindSoldierProfile(Id("GAN1")), soldiers[1].get());  // the duplicate is never found
    EXPECT_EQ(manager->FindSoldierProfile(Id("GAN2")), nullptr);
    // Names are compared with their letter case, so this passes over "Vinnie" in the row before.
    // Through the name, the second GAN1 can be reached although its id never leads to it.
    EXPECT_EQ(manager->FindSoldierProfileByName("vinnie"), soldiers[2].get());
    EXPECT_EQ(manager->FindSoldierProfileByName("VINNIE"), nullptr);
    EXPECT_EQ(manager->FindCivilianProfile(0), manager->GetCivilianTable()[0].get());
    EXPECT_EQ(manager->FindObjectProfile(0), nullptr);  // even with a "NONE" object row
    EXPECT_EQ(manager->FindObjectProfile(Id("KNIF")), manager->GetObjectTable()[1].get());
    EXPECT_EQ(manager->FindMissionProfile(Id("M1"))->protoLevelName, "first");
    EXPECT_EQ(manager->GetMissionIndexById(Id("M1")), 0);
    EXPECT_EQ(manager->GetMissionIndexById(Id("M2")), -1);
    EXPECT_EQ(manager->GetMissionIndex(manager->GetMissionTable()[1].get()), 1);  // by identity
    // This profile has the id of a table row but is not itself in the table, which separates a
    // comparison by address from one by id.
    KTMissionProfile stranger;
    stranger.id = Id("M1");
    EXPECT_EQ(manager->GetMissionIndex(&stranger), -1);
    EXPECT_EQ(manager->GetMissionIndex(nullptr), -1);
    EXPECT_EQ(manager->GetSoldierIndex(soldiers[2].get()), 2);
    // A record from another table is simply not found, even though its id is also used by a
    // soldier row here.
    EXPECT_EQ(manager->GetSoldierIndex(manager->GetCivilianTable()[0].get()), -1);
    EXPECT_EQ(manager->GetCivilianIndex(manager->GetCivilianTable()[0].get()), 0);
    EXPECT_EQ(manager->GetObjectIndex(manager->GetObjectTable()[1].get()), 1);
}

// Loading adds to the tables and does not replace them, so a second load doubles every count.
// GetInstance() returns the manager made last for as long as it lives.
TEST(ProfileTables, LoadingTwiceAppendsAndTheInstanceIsTheLastManagerMade)
{
    ProfileFolder folder;
    folder.tables = fixtures::DemoProfileTables();
    auto manager = folder.Load();
    EXPECT_EQ(KTProfileManager::GetInstance(), manager.get());
    ASSERT_TRUE(manager->LoadTables(KTProfileManager::kConfigurationFolder));
    EXPECT_EQ(manager->GetMissionTable().size(), 8u);
    EXPECT_EQ(manager->GetSoldierTable().size(), 16u);
    EXPECT_EQ(manager->GetMapTable().size(), 16u);
    // Entry 7 is the second copy of entry 2, with five objects to a load. Equal derived tables
    // show that the appended rows were computed too.
    EXPECT_EQ(manager->GetObjectTable()[7]->derived, manager->GetObjectTable()[2]->derived);
    // Destroying the manager must also withdraw it as the instance; the calls below would
    // otherwise use a dangling pointer.
    manager.reset();

    // Without a manager, an empty one answers every lookup with none.
    KTProfileManager* empty = KTProfileManager::GetInstance();
    ASSERT_NE(empty, nullptr);
    // The stand-by manager is one object that is returned again, not a new one for each call.
    EXPECT_EQ(KTProfileManager::GetInstance(), empty);
    EXPECT_TRUE(empty->GetMissionTable().empty());
    EXPECT_EQ(empty->FindSoldierProfile(0), nullptr);
    EXPECT_EQ(empty->FindMissionProfile(Id("M1")), nullptr);
    // Making a manager is enough to replace the stand-by one; no call is needed to register it.
    KTProfileManager next;
    EXPECT_EQ(KTProfileManager::GetInstance(), &next);
}

// Loading is all or nothing: when one of the files cannot be read, the rows of the files that read
// well are not kept either. The error names the file and the reason.
TEST(ProfileTables, AMissingOrDamagedFileIsNamedAndNothingIsLoaded)
{
    // One character over the limit of 79.
    const std::string overlong(80, 'a');
    const struct {
        const char* file;
        bool missing;
        const char* reason;
    } cases[] = {
        {"Missions.csv", true, "Csv file not found ('Data\\Configuration\\Missions.csv')"},
        {"Map.csv", true, "Csv file not found ('Data\\Configuration\\Map.csv')"},
        {"soldiers.csv", false,
         "Csv field longer than 79 characters in 'Data\\Configuration\\soldiers.csv', line 4"},
        {"Objects.csv", false,
         "Csv field longer than 79 characters in 'Data\\Configuration\\Objects.csv', line 4"},
    };
    for (const auto& c : cases) {
        ProfileFolder folder;
        folder.tables = fixtures::DemoProfileTables();
        // The message for this row must stay unseen while the load fails and appear once it
        // succeeds.
        folder.tables.missions.Row().Set(0, "XYZ");  // a profile error in a file that reads well
        folder.Write();
        if (c.missing) {
            std::filesystem::remove(folder.Folder() / c.file);
        } else {
            std::string text = testsupport::ReadFile(folder.Folder() / c.file);
            // Each find skips one line end by adding 2 for its two characters. After three of them
            // the position is the start of the fourth line, the line number the expected message
            // names.
            const size_t third = text.find("\r\n", text.find("\r\n", text.find("\r\n") + 2) + 2) + 2;
            text.insert(third, overlong + ";");  // the fourth line starts with 80 characters
            testsupport::WriteFile(folder.Folder() / c.file, text);
        }
        testsupport::CollectWarnings warnings;
        // This constructor loads the folder at once and has no return value, so success or failure
        // shows in the tables and the error list.
        KTProfileManager manager(KTProfileManager::kConfigurationFolder);
        EXPECT_TRUE(manager.GetMissionTable().empty()) << c.file;
        EXPECT_TRUE(manager.GetSoldierTable().empty()) << c.file;
        EXPECT_TRUE(manager.GetCivilianTable().empty()) << c.file;
        EXPECT_TRUE(manager.GetObjectTable().empty()) << c.file;
        EXPECT_TRUE(manager.GetMapTable().empty()) << c.file;
        const std::string expected = std::string("Profile table Data\\Configuration\\") + c.file +
                                     " not read: " + c.reason + "; no profile table was changed\n";
        // Exactly one entry: the message for the "XYZ" row is left out because its table was not
        // taken over.
        EXPECT_EQ(manager.GetErrors(), std::vector<std::string>{expected});
        EXPECT_TRUE(warnings.Saw(expected)) << c.file;
        EXPECT_FALSE(warnings.Saw("illegal mission ID")) << c.file;

        // Mended, the same manager loads everything once.
        folder.Write();
        EXPECT_TRUE(manager.LoadTables(KTProfileManager::kConfigurationFolder));
        // Four demo missions and the added one. Five and not more also shows that the failed
        // attempt left nothing behind to be doubled.
        EXPECT_EQ(manager.GetMissionTable().size(), 5u);
        // Mission rows count from 2, so the fifth row is row 6.
        EXPECT_EQ(manager.GetErrors().back(), "In mission profile at (6,0) : illegal mission ID\n");
    }
}

// Called one by one, the readers do not depend on each other: a file that cannot be read gives
// false and one error, and the tables read before and after it keep their rows.
TEST(ProfileTables, SingleTableReadersAppendOnlyWhatTheyCanRead)
{
    ProfileFolder folder;
    folder.tables = fixtures::DemoProfileTables();
    folder.Write();
    KTProfileManager manager;
    EXPECT_TRUE(manager.ReadSoldierTable("Data\\Configuration\\soldiers.csv"));
    EXPECT_TRUE(manager.ReadCharacterTable("Data\\Configuration\\civilians.csv"));
    EXPECT_FALSE(manager.ReadMissionTable("Data\\Configuration\\missing.csv"));
    EXPECT_TRUE(manager.ReadObjectTable("Data\\Configuration\\Objects.csv"));
    EXPECT_EQ(manager.GetObjectTable()[0]->derived[0][0], 0);  // until the table is finished
    // A separate step when tables are read singly; LoadTables does it as part of loading. The
    // first derived row then equals row A, here 10.
    manager.FinishObjectTable();
    EXPECT_EQ(manager.GetObjectTable()[0]->derived[0][0], 10);
    EXPECT_TRUE(manager.ReadMapTable("Data\\Configuration\\Map.csv"));
    EXPECT_EQ(manager.GetSoldierTable().size(), 8u);
    EXPECT_EQ(manager.GetCivilianTable().size(), 3u);
    EXPECT_TRUE(manager.GetMissionTable().empty());
    EXPECT_EQ(manager.GetMapTable().size(), 8u);
    EXPECT_EQ(manager.GetErrors().size(), 1u);
}

// The counterpart of the field with 80 characters above: 79 still fit and arrive uncut, in a name
// as well as in a file column.
TEST(ProfileTables, TextFieldsTakeUpTo79Characters)
{
    ProfileFolder folder;
    const std::string longest(79, 'n');
    folder.tables.civilians.Row().Set(0, "CIV1").Set(1, longest).Set(3, longest);
    auto manager = folder.Load();
    ASSERT_EQ(manager->GetCivilianTable().size(), 1u);
    EXPECT_EQ(manager->GetCivilianTable()[0]->name, longest);
    EXPECT_EQ(manager->GetCivilianTable()[0]->spriteFile, longest);
}

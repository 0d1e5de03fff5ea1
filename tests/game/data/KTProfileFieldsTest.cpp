// The field conversions every table reader shares, one table of cases per kind of column.
#include <gtest/gtest.h>

#include <limits>

#include "ProfileFixture.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFWideLine.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTTokenizer.h"
#include "support/TestSupport.h"

using profiletest::Id;

namespace {

// Packs up to four characters into one number with the first in the lowest byte. Characters left
// out are zero, so a short id fills just the low bytes: Code('P', '1') is 0x50 | 0x31 << 8 =
// 0x3150, the number the mission id cases write out by hand.
constexpr uint32_t Code(char a, char b = 0, char c = 0, char d = 0)
{
    // Going through uint8_t keeps a character above 127 from being sign-extended into the higher
    // bytes where char is signed. Widening to uint32_t before the shift keeps the fourth character
    // out of the sign bit of an int.
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

}  // namespace

// The word for "no profile" matches in any letter case and gives 0, the same id as an empty cell,
// while real ids keep their case. "NON" shows that the whole word is needed: it packs like an
// ordinary three-character id.
TEST(ProfileFields, ProfileIds)
{
    const struct {
        const char* text;
        uint32_t id;
    } cases[] = {
        {"NONE", 0},
        {"none", 0},
        {"NoNe", 0},
        {"NON", Code('N', 'O', 'N')},
        {"GAN1", Code('G', 'A', 'N', '1')},
        {"GAN12", Code('G', 'A', 'N', '1')},  // only four characters count
        {"gan1", Code('g', 'a', 'n', '1')},   // letter case counts
        {"", 0},
        {"P1", Code('P', '1')},
    };
    for (const auto& c : cases) EXPECT_EQ(KTProfileManager::ParseProfileId(c.text), c.id) << c.text;
    EXPECT_NE(Id("gan1"), Id("GAN1"));
}

// A text with n separators gives n + 1 pieces, so nothing is merged or dropped: "A1--A2" has two
// bars and three pieces, the middle one empty. Even the empty text gives one empty piece, not an
// empty list.
TEST(ProfileFields, ListsSplitAtEverySeparatorAndKeepEmptyPieces)
{
    const struct {
        const char* text;
        std::vector<std::string> pieces;
        std::vector<std::string> separators;
    } cases[] = {
        {"A1-A2", {"A1", "A2"}, {"-"}},
        {"A1--A2", {"A1", "", "A2"}, {"-", "-"}},
        {"-A1", {"", "A1"}, {"-"}},
        {"A1-", {"A1", ""}, {"-"}},
        {"A1,B;C", {"A1", "B", "C"}, {",", ";"}},
        {"A1", {"A1"}, {}},
        {"", {""}, {}},
    };
    for (const auto& c : cases) {
        // Each character of the second argument is a separator on its own. Separators() returns
        // the ones met, in text order, so "A1,B;C" gives "," and then ";".
        const KTTokenizer tokens(c.text, ",;-");
        EXPECT_EQ(tokens.Pieces(), c.pieces) << c.text;
        EXPECT_EQ(tokens.Separators(), c.separators) << c.text;
    }
}

// Numbers are read leniently: leading blanks and a sign are accepted, reading stops at the first
// character that is no digit, and a text without a leading number gives 0. "2.5" therefore gives
// 2, and "- 4" gives 0 because a blank follows the sign. Values too large for 32 bits stop at the
// nearest limit and do not wrap.
TEST(ProfileFields, NumbersAndYesNo)
{
    const struct {
        const char* text;
        int32_t value;
    } numbers[] = {
        {"12", 12},
        {"  -7x", -7},
        {"+3", 3},
        {"abc", 0},
        {"", 0},
        {"2.5", 2},
        {"\t 40", 40},
        {"- 4", 0},
        {"99999999999", std::numeric_limits<int32_t>::max()},
        {"-99999999999", std::numeric_limits<int32_t>::min()},
        {"-2147483648", std::numeric_limits<int32_t>::min()},
    };
    for (const auto& c : numbers) EXPECT_EQ(KTProfileManager::ParseNumber(c.text), c.value) << c.text;

    for (const char* yes : {"yes", "YES", "Yes", "x", "X"})
        EXPECT_TRUE(KTProfileManager::ParseYesNo(yes)) << yes;
    // Unlike numbers, yes/no cells are compared whole, blanks included. Whatever is not one of the
    // accepted words counts as no, so "1" and "y" are no as well.
    for (const char* no : {"no", "", " yes", "yes ", "y", "xx", "1"})
        EXPECT_FALSE(KTProfileManager::ParseYesNo(no)) << no;
}

// Keywords are matched as whole texts with only the letter case ignored. A leading blank, a plural
// or a doubled blank inside "old man" already gives Other, and no message tells the table author
// about it. Several words may share a type, as "Vantorre" and "gangster" do.
TEST(ProfileFields, CharacterTypesAndSkillsIgnoreLetterCase)
{
    using T = KTCharacterType;
    const struct {
        const char* text;
        T type;
    } types[] = {
        {"gangster", T::Gangster}, {"GANGSTER", T::Gangster}, {"Vantorre", T::Gangster},
        {"cop", T::Cop},           {"Fed", T::Fed},           {"hallick", T::Hallick},
        {"man", T::Man},           {"WOMAN", T::Woman},       {"old man", T::OldMan},
        {"Old Man", T::OldMan},    {"old  man", T::Other},    {"child", T::Child},
        {"reporter", T::Reporter}, {"VIP", T::Vip},           {"", T::Other},
        {" gangster", T::Other},   {"gangsters", T::Other},
    };
    for (const auto& c : types) EXPECT_EQ(KTProfileManager::ParseCharacterType(c.text), c.type) << c.text;

    using S = KTSkill;
    // The two-word skill needs its blank: "CLOSE COMBAT" matches, "closecombat" falls to None.
    const struct {
        const char* text;
        S skill;
    } skills[] = {
        {"shooting", S::Shooting},
        {"Throwing", S::Throwing},
        {"CLOSE COMBAT", S::CloseCombat},
        {"medicine", S::Medicine},
        {"charisma", S::Charisma},
        {"closecombat", S::None},
        {"", S::None},
    };
    for (const auto& c : skills) EXPECT_EQ(KTProfileManager::ParseSkill(c.text), c.skill) << c.text;
}

// An unknown object word gives Nix and a warning but leaves GetErrors() empty, unlike the place
// keywords in the next test. These parsers are called on a manager, not on the class.
TEST(ProfileFields, ObjectKeywordsWarnOutsideTheErrorList)
{
    KTProfileManager manager;
    // The collector has to exist before the first parse, because the check after both tables
    // relies on it having seen all the known words.
    testsupport::CollectWarnings warnings;
    using O = KTObjectType;
    const struct {
        const char* text;
        O type;
    } types[] = {
        {"nix", O::Nix},
        {"test", O::Test},
        {"GUN", O::Gun},
        {"ammo", O::Ammo},
        {"Club", O::Club},
        {"stuff", O::Stuff},
        {"throwable", O::Throwable},
        {"key", O::Key},
        {"KeyCode", O::KeyCode},
        {"evidence", O::Evidence},
        {"upgrade", O::Upgrade},
    };
    for (const auto& c : types) EXPECT_EQ(manager.ParseObjectType(c.text), c.type) << c.text;
    using U = KTObjectSubtype;
    // The codes are written as plain numbers, which pins the enum values and shows the synonyms:
    // "revolver" and "38" are both 2, "winchester" and "riffle" both 5. The key letters run on
    // from 25, so F is 25 + 5 = 30 and K is 25 + 10 = 35.
    const struct {
        const char* text;
        int32_t code;
    } subtypes[] = {
        {"revolver", 2},  {"38", 2},         {"SHOT", 3},       {"thompson", 4},      {"winchester", 5},
        {"riffle", 5},    {"throwknife", 6}, {"booze box", 12}, {"booze barrel", 13}, {"evbribe", 18},
        {"glass", 24},    {"key a", 25},     {"Key F", 30},     {"KEY K", 35},        {"shooting", 36},
        {"Charisma", 40}, {"nix", 0},
    };
    for (const auto& c : subtypes) EXPECT_EQ(int32_t(manager.ParseObjectSubtype(c.text)), c.code) << c.text;
    // "nix" is a known word that also gives the value used for unknown ones. Only the warning
    // tells the two apart, so none may have come up so far.
    EXPECT_TRUE(warnings.Texts().empty());

    EXPECT_EQ(manager.ParseObjectType("rifle"), O::Nix);
    EXPECT_EQ(manager.ParseObjectSubtype("key l"), U::Nix);
    EXPECT_EQ(warnings.Texts(), (std::vector<std::string>{"ACHTUNG : Unknown object type rifle !",
                                                          "ACHTUNG : Unknown object subtype key l !"}));
    EXPECT_TRUE(manager.GetErrors().empty());
}

// Unknown words give End, and each one adds an entry to the error list. The two numbers passed
// with a location serve the message, which names the row and column; the owner and resource
// parsers take the word alone, so their messages carry no position.
TEST(ProfileFields, PlaceKeywordsGiveNoneAndAProfileErrorForUnknownWords)
{
    KTProfileManager manager;
    testsupport::CollectWarnings warnings;
    EXPECT_EQ(manager.ParseMissionLocation("factory", 3, 11), KTMissionLocation::Factory);
    EXPECT_EQ(manager.ParseMissionLocation("TRAINSTATION", 3, 11), KTMissionLocation::TrainStation);
    EXPECT_EQ(manager.ParseMapOwner("police"), KTMapOwner::Police);
    EXPECT_EQ(manager.ParseMapResource("sportsclub"), KTMapResource::SportsClub);
    EXPECT_TRUE(manager.GetErrors().empty());

    EXPECT_EQ(manager.ParseMissionLocation("Casino", 3, 11), KTMissionLocation::End);
    EXPECT_EQ(manager.ParseMissionLocation("End", 4, 0), KTMissionLocation::End);  // the end mark is no place
    EXPECT_EQ(manager.ParseMapOwner("Mayor"), KTMapOwner::End);
    EXPECT_EQ(manager.ParseMapOwner("end"), KTMapOwner::End);
    EXPECT_EQ(manager.ParseMapResource("Bank"), KTMapResource::End);
    const std::vector<std::string> expected = {
        "In mission profile at (3,11) : mission location not recognized (Casino) defaulting to none\n",
        "In mission profile at (4,0) : mission location not recognized (End) defaulting to none\n",
        "Map owner type \"Mayor\" not recognized !\n",
        "Map owner type \"end\" not recognized !\n",
        "Map resource type \"Bank\" not recognized !\n",
    };
    EXPECT_EQ(manager.GetErrors(), expected);
    // The loop below indexes the warnings by the position of the errors, so a differing count has
    // to stop the test here.
    ASSERT_EQ(warnings.Texts().size(), expected.size());
    // Every entry of the error list also went out as a warning, in the same order and with its
    // line break, behind a fixed prefix.
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(warnings.Texts()[i], "OJE ! Profile error : " + expected[i]);
}

// A mission id is expected to have exactly two characters. Other lengths are reported, yet an id
// still comes back: "PAB" is cut to "PA" and "P" stays a single character. The police test looks
// at the first letter, so both count as police missions; they are not numbered ones, which need a
// digit in second place.
TEST(ProfileFields, MissionIds)
{
    const struct {
        const char* text;
        uint32_t id;
        bool reported, police, numbered;
    } cases[] = {
        {"P1", 0x3150, false, true, true},           {"M1", Code('M', '1'), false, false, true},
        {"AB", Code('A', 'B'), false, false, false},  // a lettered mission
        {"1A", Code('1', 'A'), false, false, false}, {"PAB", Code('P', 'A'), true, true, false},
        {"P", Code('P'), true, true, false},         {"", 0, true, false, false},
    };
    for (const auto& c : cases) {
        // A new manager for each case keeps the error list down to what this one text caused.
        KTProfileManager manager;
        KTMissionProfile mission;
        mission.id = manager.ParseMissionId(c.text, 5, 0);
        EXPECT_EQ(mission.id, c.id) << c.text;
        EXPECT_EQ(mission.IsPoliceMission(), c.police) << c.text;
        EXPECT_EQ(mission.IsNumberedMission(), c.numbered) << c.text;
        EXPECT_EQ(manager.GetErrors(),
                  c.reported ? std::vector<std::string>{"In mission profile at (5,0) : illegal mission ID\n"}
                             : std::vector<std::string>{})
            << c.text;
    }
    // A mission id written in a profile id column finds the mission.
    EXPECT_EQ(KTProfileManager::ParseProfileId("P1"), 0x3150u);
}

// The packed value depends on the screen format, so the whole test runs once per format. The
// setting is made before the draw manager is initialised, and the colours are parsed after that.
TEST(ProfileFields, ColoursArePackedForTheScreenFormat)
{
    for (const auto format : {platform::PixelFormat16::Rgb565, platform::PixelFormat16::Rgb555}) {
        QFDrawManager::SetPixelFormatSetting(format);
        auto draw = std::make_unique<QFDrawManager>();
        ASSERT_TRUE(draw->Init(800, 600, 1));
        const uint16_t depth = format == platform::PixelFormat16::Rgb565 ? 16 : 15;
        KTProfileManager manager;
        uint16_t colour = 0;
        EXPECT_TRUE(manager.ParseColor("10|200|255", 2, 14, colour));
        EXPECT_EQ(colour, QFWideLine::PackRGB(depth, 10, 200, 255));
        // For 10, 200, 255 in 5-6-5 bits: 1 << 11 | 50 << 5 | 31 = 0x0E5F. In 5-5-5 bits green has
        // one bit less: 1 << 10 | 25 << 5 | 31 = 0x073F.
        EXPECT_EQ(colour, depth == 16 ? 0x0E5F : 0x073F);
        EXPECT_TRUE(manager.ParseColor("1|2|3|4", 2, 14, colour));  // the rest after the second bar is blue
        EXPECT_EQ(colour, QFWideLine::PackRGB(depth, 1, 2, 3));
        // The default colour of a new mission profile follows the current format too, so a profile
        // has to be built after the format is chosen.
        EXPECT_EQ(KTMissionProfile().colours[3], QFWideLine::PackRGB(depth, 225, 240, 255));
        EXPECT_TRUE(manager.GetErrors().empty());

        // Not three numbers of 0 to 255 in at most 31 characters: reported, colour kept.
        const std::string longest = "0000000000|0000000000|000000255";  // 31 characters
        // The limit counts characters, not digits that matter: 10 + 1 + 10 + 1 + 9 = 31 still
        // reads as 0, 0, 255.
        EXPECT_TRUE(manager.ParseColor(longest, 2, 14, colour));
        EXPECT_EQ(colour, QFWideLine::PackRGB(depth, 0, 0, 255));
        for (const std::string& bad : {std::string("1|2"), std::string("12"), std::string("|"),
                                       std::string("256|0|0"), std::string("-1|0|0"), longest + "0"}) {
            // Set again for each text, so that a failed parse writing to the colour would show up,
            // whatever the case before it left behind.
            colour = 0x1234;
            EXPECT_FALSE(manager.ParseColor(bad, 2, 15, colour)) << bad;
            EXPECT_EQ(colour, 0x1234) << bad;
            ASSERT_FALSE(manager.GetErrors().empty());
            EXPECT_EQ(
                manager.GetErrors().back(),
                "In mission profile at (2,15) : colour not recognized (" + bad +
                    "), it must be red|green|blue of 0 to 255 in at most 31 characters; keeping the default "
                    "colour\n");
        }
        // The rejected texts have already filled the list, so the empty text is checked against
        // this count and not against an empty list.
        const size_t reported = manager.GetErrors().size();
        EXPECT_FALSE(manager.ParseColor("", 2, 16, colour));  // no colour given: nothing to report
        EXPECT_EQ(colour, 0x1234);
        EXPECT_EQ(manager.GetErrors().size(), reported);
        // The draw manager goes first and the setting after it, so the next pass and later tests
        // do not inherit this format.
        draw.reset();
        QFDrawManager::ClearPixelFormatSetting();
    }
}

TEST(ProfileFields, ErrorTextsAreCutAt1023Characters)
{
    KTProfileManager manager;
    testsupport::CollectWarnings warnings;
    const std::string word(2000, 'w');
    manager.ParseMapOwner(word);
    ASSERT_EQ(manager.GetErrors().size(), 1u);
    // The words before the name, up to and including the opening quote, take 16 characters, which
    // leaves 1023 - 16 = 1007 letters. The closing quote and the line break are cut off with the
    // rest.
    EXPECT_EQ(manager.GetErrors()[0], "Map owner type \"" + word.substr(0, 1023 - 16));
    // A text from a file is never read as a format.
    manager.ParseMapOwner("%s%n%d");
    EXPECT_EQ(manager.GetErrors()[1], "Map owner type \"%s%n%d\" not recognized !\n");
}

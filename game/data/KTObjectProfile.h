#pragma once
// One kind of object a character carries, uses, throws or finds: weapons, ammunition, clubs,
// throwables, tools, keys, evidence and skill upgrades.

#include <array>
#include <cstdint>
#include <string>

#include "game/data/KTCharacterProfile.h"

enum class KTObjectType : int32_t {
    Nix = 0,
    Test = 1,
    Gun = 2,
    Ammo = 3,
    Club = 4,
    Stuff = 5,
    Throwable = 6,
    Key = 7,      // carries a key value where a level places it
    KeyCode = 8,  // likewise
    Evidence = 9,
    Upgrade = 10,
};

enum class KTObjectSubtype : int32_t {
    Nix = 0,
    Test = 1,
    Revolver = 2,    // "revolver", "38"
    Shotgun = 3,     // "shotgun", "shot"
    MachineGun = 4,  // "machinegun", "thompson"
    Rifle = 5,       // "riffle", "winchester"
    ThrowKnife = 6,
    Grenade = 7,
    Knuckle = 8,
    Bat = 9,
    Knife = 10,
    Blackjack = 11,
    BoozeBox = 12,
    BoozeBarrel = 13,
    Document = 14,
    Picture = 15,
    Book = 16,
    Bomb = 17,
    EvidenceBribe = 18,
    Chloroform = 19,
    Handcuff = 20,
    Rope = 21,
    Bribe = 22,
    Plaster = 23,
    Glass = 24,
    KeyA = 25,  // "key a" to "key k": 25 to 35
    KeyK = 35,
    // Upgrades: subtype - UpgradeShooting is the skill they raise.
    UpgradeShooting = 36,
    UpgradeThrowing = 37,
    UpgradeCloseCombat = 38,
    UpgradeMedicine = 39,
    UpgradeCharisma = 40,
};

class KTObjectProfile {
public:
    static constexpr size_t kRowValues = 5;
    static constexpr size_t kDerivedRows = 8;
    using Row = std::array<int32_t, kRowValues>;

    // Every field a table row leaves out stays as below: numbers 0, keyword codes what an empty
    // cell gives.
    uint32_t id = 0;
    std::string name;
    std::string spriteFile;     // base name of the sprite-script file (.lws)
    std::string palette;        // base name of a custom palette, empty for none
    std::string spriteProfile;  // the sprite profile inside the sprite-script file
    KTObjectType type = KTObjectType::Nix;
    KTObjectSubtype subtype = KTObjectSubtype::Nix;
    int32_t value12 = 0;
    std::array<int32_t, 5> values14to18{};
    int32_t frameSize = 0;  // the preparation page's frame: at most 1, 2, greater
    // The gravity of a throw or a drop is 0.3 x weight, so it is never 0: a 0 in the file, and a
    // row too short to give one, are 1.
    int32_t weight = 1;
    int32_t amount = 0;  // upgrades: the points that picking the object up adds
    std::array<int32_t, 2> values21and22{};
    int32_t weaponriesNeeded = 0;  // won Weaponry places before the preparation page offers it
    std::array<int32_t, 2> values45and46{};
    int32_t policeSide = 0;  // 1: offered on side 1, used by characters of a side other than 0
    int32_t mafiaSide = 0;   // 1: offered on side 0, used by characters of side 0
    std::array<int32_t, 2> values49and50{};
    int32_t iconColumn = 0;  // the picture at column x 85, row x 94 of the equipment sheet
    int32_t iconRow = 0;
    int32_t value52 = 0;
    uint8_t scatter = 0;      // set: a shot is not rolled but spread by the dispersion
    float range = 0.0f;       // map units
    float dispersion = 0.0f;  // degrees
    Row rowA{}, rowB{}, rowC{};
    // Filled from the three rows by FinishObjectTable.
    std::array<Row, kDerivedRows> derived{};
    int32_t soundId = 0;            // column 19: played at the object element's position
    int32_t stimulusValue = 0;      // column 20: what a stimulus of kind 5 from the object carries
    KTSkill skill = KTSkill::None;  // as an empty cell gives

    // What a character's damage and throwing read: the first and second damage values
    // (columns 21 and 22), and the throw range at the lowest and highest skill (columns 45
    // and 46).
    int32_t DamageMinimum() const { return values21and22[0]; }
    int32_t DamageMaximum() const { return values21and22[1]; }
    // How many the mission preparation's stock holds (column 52).
    int32_t StockCount() const { return value52; }
    int32_t ThrowRangeMinimum() const { return values45and46[0]; }
    int32_t ThrowRangeMaximum() const { return values45and46[1]; }

    // The eight derived rows from rows A, B and C: single-precision factors, products and sums
    // in double, truncated toward zero.
    void ComputeDerivedTable();
};

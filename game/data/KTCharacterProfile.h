#pragma once
// One kind of character: what the world's characters take from the civilian and soldier tables.

#include <array>
#include <cstdint>
#include <string>

// The character type keyword of the tables; 0 and 6 have no keyword.
enum class KTCharacterType : int32_t {
    None = 0,
    Gangster = 1,  // "gangster" and "vantorre": side 0
    Cop = 2,       // counts with side 1 for the character state
    Fed = 3,       // side 1
    Hallick = 4,   // a side of their own in the world
    Other = 5,     // any text that is not a keyword, the empty cell included
    Man = 7,
    Woman = 8,
    OldMan = 9,
    Child = 10,
    Reporter = 11,
    Vip = 12,
};

// The five skills, indexes of the skill levels; None is the object that uses no skill.
enum class KTSkill : int32_t {
    Shooting = 0,
    Throwing = 1,
    CloseCombat = 2,
    Medicine = 3,
    Charisma = 4,
    None = 5,
};
inline constexpr size_t kSkillCount = 5;

// The kinds of held object a character has a bonus with, indexes of the bonuses (soldiers.csv
// columns 13 to 26 in this order).
enum KTWeaponBonus : size_t {
    kBonusMachineGun = 0,  // gun: machinegun, thompson
    kBonusGrenade,         // throwable: grenade
    kBonusUnused2,
    kBonusUnused3,
    kBonusKnuckle,          // club: knuckle
    kBonusBatAndBlackjack,  // club: bat, blackjack
    kBonusKnife,            // club: knife
    kBonusThrowingKnife,    // throwable: throwknife
    kBonusChloroform,       // stuff: chloroform
    kBonusRevolver,         // gun: revolver, 38
    kBonusShotgun,          // gun: shotgun, shot
    kBonusRifle,            // gun: riffle, winchester
    kBonusGlass,            // stuff: glass
    kBonusPlaster,          // stuff: plaster
    kBonusCount,
};

class KTCharacterProfile {
public:
    KTCharacterProfile() = default;
    virtual ~KTCharacterProfile() = default;

    int32_t SkillLevel(KTSkill skill) const { return skillLevels[size_t(skill)]; }

    // Every field a table row leaves out stays as below: numbers 0, keyword codes what an empty
    // cell gives.
    uint32_t id = 0;
    std::string name;           // FindSoldierProfileByName compares with it
    std::string spriteFile;     // base name of the sprite-script file (.lws)
    std::string palette;        // base name of a custom palette (.pal); empty for the sprite's own
    std::string spriteProfile;  // the sprite profile inside the sprite-script file
    uint32_t linkedId = 0;      // civilians only
    uint32_t actorTableId = 0;  // the localized table of the character's exclamations
    int32_t maximumLife = 100;
    std::array<int32_t, kBonusCount> bonuses{};
    int32_t civilianValue = 0;      // civilians only
    int32_t minimumReputation = 0;  // soldiers only: hired only from this campaign reputation on
    int32_t charismaLock = 0;       // soldiers only: not 0 keeps the difficulty from lowering charisma
    // Not 0: the character's promotion at a debriefing ends the campaign. No table has a column
    // for it: every profile reads 0.
    uint8_t campaignEnding = 0;
    std::array<int32_t, kSkillCount> skillLevels{};
    std::u16string displayName;                              // empty for civilians
    KTCharacterType characterType = KTCharacterType::Other;  // as an empty cell gives
};

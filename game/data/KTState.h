#pragma once
// What the game keeps of one human character beyond its place and animation: the profile it
// was made from, its name, life points, the knock-out meter with its flag, the objects it
// carries and its five skill levels. Carried objects are held by element id; the mission world
// resolves them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/KTCharacterProfile.h"

class KTObjectProfile;
class QFFile;

class KTState {
public:
    static constexpr int32_t kDefaultLifePoints = 100;
    static constexpr uint32_t kMaxKnockout = 300;
    static constexpr uint32_t kMaxSkillLevel = 5;
    static constexpr int32_t kNoElement = -1;
    // A rising meter knocks the character out above this, a falling one wakes it below the other.
    static constexpr uint32_t kKnockoutAbove = 50;
    static constexpr uint32_t kWakeBelow = 30;

    KTState();
    // Takes the profile's skill levels, adjusted by the difficulty for the side played.
    explicit KTState(const KTCharacterProfile* profile);
    virtual ~KTState() = default;

    // The profile reference, the name, the two flags, life points, meter and skill levels; the
    // carried objects are not saved.
    virtual bool Serialize(QFFile& file);

    const KTCharacterProfile* GetProfile() const { return m_profile; }
    bool IsInMission() const { return m_inMission; }
    void SetInMission(bool inMission) { m_inMission = inMission; }
    const std::u16string& GetName() const { return m_name; }
    void SetName(const std::u16string& name) { m_name = name; }

    int32_t GetLifePoints() const { return m_lifePoints; }
    // Kept between 0 and the profile's maximum life.
    void AddLifePoints(int32_t delta);
    // As given, never below 0: the debriefing's healing sets a value the profile's maximum does
    // not bound.
    void SetLifePoints(int32_t points) { m_lifePoints = points < 0 ? 0 : points; }

    bool IsKnockedOut() const { return m_knockedOut; }
    uint32_t GetKnockout() const { return m_knockout; }
    void SetKnockout(uint32_t value);

    const std::vector<int32_t>& GetItems() const { return m_items; }
    void AddItem(int32_t elementId) { m_items.push_back(elementId); }
    // The first occurrence; kNoElement empties the list.
    void RemoveItem(int32_t elementId);
    // The first carried object of that object profile, or kNoElement.
    int32_t FindItem(const KTObjectProfile* profile) const;

    uint32_t GetSkillLevel(KTSkill skill) const;

    // Whether a character of this profile fights on the side the campaign plays.
    static bool IsOfPlayerSide(const KTCharacterProfile& profile, int32_t side);
    // The profile's levels as the difficulty leaves them for a character of the side played or
    // of another side.
    static std::array<uint32_t, kSkillCount> AdjustedLevels(const KTCharacterProfile& profile, int32_t side,
                                                            int32_t difficulty);

protected:
    // A failed field: the warning with the file's reason; false.
    static bool Failed(QFFile& file);

    const KTCharacterProfile* m_profile = nullptr;
    bool m_inMission = false;
    std::u16string m_name;
    int32_t m_lifePoints = kDefaultLifePoints;
    bool m_knockedOut = false;
    uint32_t m_knockout = 0;
    std::vector<int32_t> m_items;
    std::array<uint32_t, kSkillCount> m_skillLevels{};
};

#pragma once
// A character of the player's side or an enemy soldier: the state with four misconduct counters
// (kills of three kinds of victims, then hits), five skill values and the number of coming
// accomplished missions it sits out.

#include <array>
#include <cstdint>

#include "game/data/KTState.h"

class KTStateHuman : public KTState {
public:
    using Counters = std::array<int32_t, 4>;
    static constexpr int32_t kMaxSkillValue = 100;
    // A misconduct score from this on suspends the character.
    static constexpr int64_t kSuspendingScore = 10;
    static constexpr int32_t kSuspension = 5;
    static constexpr int32_t kSuspensionPerTribunal = 2;

    KTStateHuman();
    // Starts with the profile's maximum life.
    explicit KTStateHuman(const KTCharacterProfile* profile);

    // Levels above 5 are stored as 5.
    void SetSkillLevel(KTSkill skill, uint32_t level);
    int32_t GetSkillValue(KTSkill skill) const;
    // Nothing changes at level 5; otherwise the value stays between 0 and 100.
    void AddSkillValue(KTSkill skill, int32_t amount);

    const Counters& GetMisconduct() const { return m_misconduct; }
    // Of the given counters, or of the record's own without any.
    int32_t GetMisconductScore(const Counters* counters = nullptr) const;
    void ClearMisconduct() { m_misconduct = {}; }
    // A character not suspended yet is suspended once its score reaches 10, for fewer missions
    // the more Tribunal places the campaign won, and never for fewer than none.
    void AddMisconduct(size_t counter, int32_t amount);

    int32_t GetSuspension() const { return m_suspension; }
    // Never below 0, so that every suspension runs out; 0 also clears the counters.
    void SetSuspension(int32_t missions);

    bool Serialize(QFFile& file) override;

private:
    Counters m_misconduct{};
    std::array<int32_t, kSkillCount> m_skillValues{};
    int32_t m_suspension = 0;
};

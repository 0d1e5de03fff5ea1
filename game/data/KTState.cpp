/*
 * Holds the rules by which a character's numbers change. The constructor with a profile takes the
 * side from the campaign and the setting from KTDifficulty, and AdjustedLevels works out the skill
 * levels from both. AddLifePoints bounds the life points, and SetKnockout derives the knocked-out
 * flag from the way the meter moves. Carried items are plain element ids, which FindItem resolves
 * through the current KTWorldQueries.
 */
#include "game/data/KTState.h"

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTWorldQueries.h"

namespace {

int32_t CampaignSide()
{
    const KTCampaign* campaign = KTCampaign::GetInstance();
    return campaign ? campaign->GetSide() : 0;
}

// Stores a bool as one byte; when reading, any value but 0 becomes true, and a failed field leaves
// the flag as it was.
bool SerializeFlag(QFFile& file, bool& flag)
{
    uint8_t byte = flag ? 1 : 0;
    if (file.ReadWriteValue(byte) < 0) return false;
    flag = byte != 0;
    return true;
}

}  // namespace

KTState::KTState() = default;

KTState::KTState(const KTCharacterProfile* profile) : m_profile(profile)
{
    if (profile) m_skillLevels = AdjustedLevels(*profile, CampaignSide(), KTDifficulty::GetCurrent());
}

bool KTState::IsOfPlayerSide(const KTCharacterProfile& profile, int32_t side)
{
    const KTCharacterType type = profile.characterType;
    // Side 0 has the gangsters, side 1 both Fed and Cop; for any other side no character counts as
    // the player's.
    if (side == 0) return type == KTCharacterType::Gangster;
    return side == 1 && (type == KTCharacterType::Fed || type == KTCharacterType::Cop);
}

std::array<uint32_t, kSkillCount> KTState::AdjustedLevels(const KTCharacterProfile& profile, int32_t side,
                                                          int32_t difficulty)
{
    const bool playerSide = IsOfPlayerSide(profile, side);
    std::array<uint32_t, kSkillCount> levels{};
    for (size_t skill = 0; skill < kSkillCount; ++skill) {
        // Levels are 0 to 5; the tables cap them above, a negative one counts as 0.
        const uint32_t level =
            uint32_t(std::clamp<int32_t>(profile.skillLevels[skill], 0, int32_t(kMaxSkillLevel)));
        const uint32_t raised = std::min(level + 2, kMaxSkillLevel);
        const uint32_t lowered = level > 0 ? level - 1 : 0;
        uint32_t result = level;
        // On easy, the levels 0 to 5 become 0, 3, 4, 5, 5, 5 for the player's side and 0, 0, 1, 2,
        // 3, 4 for the others.
        if (difficulty == KTDifficulty::kEasy) {
            result = playerSide ? (level == 0 ? 0 : raised) : lowered;
        } else if (difficulty == KTDifficulty::kHard) {
            // On hard, the others are raised, even from 0 to 2, while the player's side loses one
            // level in each skill, except that a charisma lock keeps Charisma as it is.
            const bool locked = skill == size_t(KTSkill::Charisma) && profile.charismaLock != 0;
            result = playerSide ? (locked ? level : lowered) : raised;
        }
        levels[skill] = result;
    }
    return levels;
}

void KTState::AddLifePoints(int32_t delta)
{
    // Added in 64 bits, so a large delta cannot overflow before the bounds apply.
    int64_t life = int64_t(m_lifePoints) + delta;
    if (life < 0) life = 0;
    if (m_profile && life > m_profile->maximumLife) life = std::max<int64_t>(m_profile->maximumLife, 0);
    m_lifePoints = int32_t(std::min<int64_t>(life, INT32_MAX));
}

void KTState::SetKnockout(uint32_t value)
{
    // Both tests need the old meter, so the new value is stored last. From 0, a value of 60 knocks
    // the character out; falling to 40 changes nothing, and falling to 20 wakes it.
    if (value > m_knockout && value > kKnockoutAbove) m_knockedOut = true;
    if (value <= m_knockout && value < kWakeBelow) m_knockedOut = false;
    m_knockout = std::min(value, kMaxKnockout);
}

void KTState::RemoveItem(int32_t elementId)
{
    if (elementId == kNoElement) {
        m_items.clear();
        return;
    }
    auto it = std::find(m_items.begin(), m_items.end(), elementId);
    if (it != m_items.end()) m_items.erase(it);
}

int32_t KTState::FindItem(const KTObjectProfile* profile) const
{
    KTWorldQueries& world = KTWorldQueries::Get();
    for (int32_t item : m_items)
        if (world.GetObjectProfile(item) == profile) return item;
    return kNoElement;
}

uint32_t KTState::GetSkillLevel(KTSkill skill) const
{
    return size_t(skill) < kSkillCount ? m_skillLevels[size_t(skill)] : 0;
}

bool KTState::Failed(QFFile& file)
{
    return ReportError(false, "KTStateHuman", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

bool KTState::Serialize(QFFile& file)
{
    // Neither the profile reference nor the name decide the result: a record whose profile left
    // the tables still loads its numbers.
    KTProfileManager::GetInstance()->SerializeCharacterProfile(file, m_profile);
    SerializeWideString(file, m_name);
    if (!SerializeFlag(file, m_inMission) || !SerializeFlag(file, m_knockedOut)) return Failed(file);
    if (file.ReadWriteValue(m_lifePoints) < 0 || file.ReadWriteValue(m_knockout) < 0) return Failed(file);
    for (uint32_t& level : m_skillLevels)
        if (file.ReadWriteValue(level) < 0) return Failed(file);
    return true;
}

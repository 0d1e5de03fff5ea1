/*
 * Ties a character's misconduct to its suspension and keeps its skill values in range.
 * AddMisconduct changes one counter, has GetMisconductScore weigh the counters by character type,
 * and sets a suspension when the score is high enough. SetSuspension clears the counters when it
 * is given 0, so the next score starts from nothing.
 */
#include "game/data/KTStateHuman.h"

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/data/KTCampaign.h"

KTStateHuman::KTStateHuman() = default;

KTStateHuman::KTStateHuman(const KTCharacterProfile* profile) : KTState(profile)
{
    if (profile) m_lifePoints = profile->maximumLife;
}

void KTStateHuman::SetSkillLevel(KTSkill skill, uint32_t level)
{
    if (size_t(skill) >= kSkillCount) return;
    m_skillLevels[size_t(skill)] = std::min(level, kMaxSkillLevel);
}

int32_t KTStateHuman::GetSkillValue(KTSkill skill) const
{
    return size_t(skill) < kSkillCount ? m_skillValues[size_t(skill)] : 0;
}

void KTStateHuman::AddSkillValue(KTSkill skill, int32_t amount)
{
    if (size_t(skill) >= kSkillCount || m_skillLevels[size_t(skill)] == kMaxSkillLevel) return;
    int32_t& value = m_skillValues[size_t(skill)];
    // Added in 64 bits before the clamp: 95 plus 10 gives 100, and 5 minus 10 gives 0.
    value = int32_t(std::clamp<int64_t>(int64_t(value) + amount, 0, kMaxSkillValue));
}

int32_t KTStateHuman::GetMisconductScore(const Counters* counters) const
{
    const Counters& c = counters ? *counters : m_misconduct;
    // Counters of 1, 1, 1 and 1 give 8 for a gangster, whose fourth counter is not weighed, and 26
    // for any other character.
    int64_t score = 0;
    if (m_profile && m_profile->characterType == KTCharacterType::Gangster)
        score = int64_t(c[0]) + 2 * int64_t(c[1]) + 5 * int64_t(c[2]);
    else
        score = 5 * int64_t(c[0]) + 10 * int64_t(c[1]) + 10 * int64_t(c[2]) + c[3];
    return int32_t(std::clamp<int64_t>(score, INT32_MIN, INT32_MAX));
}

void KTStateHuman::AddMisconduct(size_t counter, int32_t amount)
{
    if (counter >= m_misconduct.size()) {
        ReportError(false, "KTStateHuman", __LINE__, "No misconduct counter %zu", counter);
        return;
    }
    m_misconduct[counter] =
        int32_t(std::clamp<int64_t>(int64_t(m_misconduct[counter]) + amount, INT32_MIN, INT32_MAX));
    // A suspension already running is neither restarted nor lengthened, though the counters still
    // change.
    if (m_suspension != 0 || GetMisconductScore() < kSuspendingScore) return;
    const KTCampaign* campaign = KTCampaign::GetInstance();
    const int64_t tribunals = campaign ? campaign->CountWonTribunals() : 0;
    // No won tribunal gives 5 missions, one gives 3, two give 1, and three or more give 0.
    m_suspension = int32_t(std::max<int64_t>(kSuspension - kSuspensionPerTribunal * tribunals, 0));
}

void KTStateHuman::SetSuspension(int32_t missions)
{
    m_suspension = std::max(missions, 0);
    if (m_suspension == 0) ClearMisconduct();
}

bool KTStateHuman::Serialize(QFFile& file)
{
    // The human part goes on whatever the common part gave; either failing fails the record.
    const bool common = KTState::Serialize(file);
    for (int32_t& counter : m_misconduct)
        if (file.ReadWriteValue(counter) < 0) return Failed(file);
    for (int32_t& value : m_skillValues)
        if (file.ReadWriteValue(value) < 0) return Failed(file);
    if (file.ReadWriteValue(m_suspension) < 0) return Failed(file);
    // A suspension below 0 would never run out.
    m_suspension = std::max(m_suspension, 0);
    return common;
}

#pragma once
// One mission of the campaign: its mission profile and its play state. The shell names it
// KTMissionEntry and never looks inside.

#include <cstdint>

class KTMissionProfile;
class QFFile;

struct KTMissionEntry {
protected:
    KTMissionEntry() = default;
    ~KTMissionEntry() = default;
};

class KTMission : public KTMissionEntry {
public:
    enum State : int32_t {
        kNotPlayed = 0,
        kShown = 1,         // accomplished, and the campaign map has shown the conquest
        kAccomplished = 2,  // accomplished, not yet shown
    };

    KTMission() = default;
    // Not owned: the profile lies in the mission table, or with the campaign for a mission
    // played outside the list.
    explicit KTMission(const KTMissionProfile* profile) : m_profile(profile) {}

    const KTMissionProfile* GetProfile() const { return m_profile; }
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    // The mission id of the profile, 0 without one.
    uint32_t GetId() const;

    // No prerequisite of the profile is a campaign mission still unplayed.
    bool ArePrerequisitesPlayed() const;
    // Not played yet, and every prerequisite played.
    bool IsAvailable() const;

    // The state, then the profile as an index of the mission table.
    bool Serialize(QFFile& file);

private:
    const KTMissionProfile* m_profile = nullptr;
    int32_t m_state = kNotPlayed;
};

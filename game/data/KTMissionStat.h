#pragma once
// A mission's statistics record: nine counters and the names of characters, with a text form
// for display and an archive form of its own.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class KTState;
class QFFile;

class KTMissionStat {
public:
    static constexpr size_t kCounters = 9;
    // The only counter the text form shows.
    static constexpr size_t kShownCounter = 8;
    static constexpr int32_t kCounterText = 68;
    static constexpr int32_t kTimeText = 70;
    static constexpr size_t kMaxLine = 127;
    // Most names an archive may declare.
    static constexpr uint32_t kMaxNames = 4096;

    KTMissionStat() = default;
    virtual ~KTMissionStat() = default;

    void AddName(const KTState& state);
    // The first name equal to the state's, letter case counting; nothing when there is none.
    void RemoveName(const KTState& state);

    // Two line breaks, the counter line (menu text 68 with the shown counter) and the time line
    // (menu text 70 with the play time as hours and minutes), each ended by a line break and
    // cut to 127 characters.
    virtual std::u16string GetText(uint32_t playSeconds) const;

    // The counters, then the names.
    bool Serialize(QFFile& file);

    std::array<int32_t, kCounters>& Counters() { return m_counters; }
    const std::vector<std::u16string>& GetNames() const { return m_names; }

private:
    std::array<int32_t, kCounters> m_counters{};
    std::vector<std::u16string> m_names;
};

/*
 * Keeps a list of character names and nine counters for a mission, and turns them into display
 * text or an archive record. AddName and RemoveName work on the name a state reports at that
 * moment, so a state renamed in between no longer matches its entry. Serialize runs the same
 * statements for reading and writing up to the name count, then splits by the file's mode.
 */
#include "game/data/KTMissionStat.h"

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTState.h"

namespace {

bool Failed(QFFile& file)
{
    return ReportError(false, "KTMissionStat", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

// The cut comes before the line break, so a 200-unit text becomes 127 units plus the break, 128 in
// all.
std::u16string Line(std::u16string text)
{
    if (text.size() > KTMissionStat::kMaxLine) text.resize(KTMissionStat::kMaxLine);
    return text + u'\n';
}

}  // namespace

void KTMissionStat::AddName(const KTState& state) { m_names.push_back(state.GetName()); }

void KTMissionStat::RemoveName(const KTState& state)
{
    auto it = std::find(m_names.begin(), m_names.end(), state.GetName());
    // Erasing end() is undefined, hence the test. AddName accepts duplicates, and one call here
    // takes out one of them.
    if (it != m_names.end()) m_names.erase(it);
}

std::u16string KTMissionStat::GetText(uint32_t playSeconds) const
{
    // The menu texts come from a data file: our own substitution, never printf.
    std::u16string text = u"\n\n";
    text += Line(FormatWide(GetMenuText(kCounterText), {m_counters[kShownCounter]}));
    text += Line(FormatWide(GetMenuText(kTimeText), {FormatHoursMinutes(playSeconds)}));
    return text;
}

bool KTMissionStat::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTMissionStat");
    for (int32_t& counter : m_counters)
        if (file.ReadWriteValue(counter) < 0) return Failed(file);
    uint32_t count = uint32_t(m_names.size());
    if (file.ReadWriteValue(count) < 0) return Failed(file);
    if (!file.IsReading()) {
        for (std::u16string& name : m_names)
            if (!SerializeWideString(file, name)) return false;
        return true;
    }
    m_names.clear();
    // Tested before the loop, so a damaged count cannot drive it: 4096 passes, 4097 is refused
    // with the name list already emptied.
    if (count > kMaxNames)
        return ReportError(false, "KTMissionStat", __LINE__, "A mission statistic of %u names, more than %u",
                           count, kMaxNames);
    for (uint32_t i = 0; i < count; ++i) {
        std::u16string name;
        if (!SerializeWideString(file, name)) return false;
        m_names.push_back(name);
    }
    return true;
}

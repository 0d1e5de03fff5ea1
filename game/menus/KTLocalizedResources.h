#pragma once
// The localized texts that belong to one mission, and the actors' spoken lines: two localized
// tables whose records hold resource ids and string numbers, turned into texts by the resource
// manager. Every query answers with a text; a fixed fallback stands in for what is missing.
// Mission id 0 is the campaign's current mission at the time of the call.
//
// The instance is also what the sound system reads as its exclamation table and what the game
// data reads of the current mission's short briefings: it registers itself for both while it
// lives.

#include <cstdint>
#include <string>
#include <vector>

#include "QFLibNG/QFLocalizedTable.h"
#include "game/app/KTPageServices.h"
#include "game/data/KTMissionResources.h"
#include "game/sound/KTExclamationTable.h"

using KTActorLines = QFActorRecord;
using KTMissionResourceDescription = QFMissionRecord;

// A mission's or actor's id as its characters, lowest byte first, up to the first zero byte.
std::string KTIdCharacters(uint32_t id);
// Whether the id can name a file: one to four letters or digits, nothing after the first zero
// byte. Any other id names no file.
bool KTIsFileId(uint32_t id);
// Plays a mission page's voice (the briefing's, the newspaper's, the debriefing's) as the
// dialogue stream. A missing voice would stop the game in the sound system, so it is looked
// for first: without it the page warns, naming the file, and goes on in silence (false).
bool KTPlayMissionVoice(const std::string& path, const char* source, const char* page);

class KTLocalizedResources : public KTExclamationTable, public KTMissionResources {
public:
    static constexpr const char16_t* kUnknownActor = u"Unknown Actor";
    static constexpr const char16_t* kNoMissionResource = u"Unable to find the mission resource...";
    static constexpr const char16_t* kInvalidResource = u"Invalid resource ID...";
    // The folders the files are looked up in, below the game's folder.
    static constexpr const char* kTextFolder = "Data\\Text";
    static constexpr const char* kExclamationsFolder = "\\Exclamations\\";

    // Created by the first call.
    static KTLocalizedResources& GetInstance();
    // The instance goes (at shut-down; tests start afresh).
    static void DestroyInstance();

    KTLocalizedResources();
    ~KTLocalizedResources() override;
    KTLocalizedResources(const KTLocalizedResources&) = delete;
    KTLocalizedResources& operator=(const KTLocalizedResources&) = delete;

    // The actor table of every soldier profile, then every civilian profile, from the sounds
    // folder's exclamations; a missing file loads nothing.
    void LoadExclamations();

    // The mission's description, read on first use; null when it cannot be read. Valid until
    // the next load or release.
    KTMissionResourceDescription* GetMissionResource(uint32_t missionId);
    // Reads the description from the text folder (then each language folder below it); false
    // with a warning when there is none.
    bool LoadMissionResource(uint32_t missionId);
    void ReleaseMissionResource(uint32_t missionId);

    void GetMissionText(std::u16string& text, uint32_t number, uint32_t missionId);
    // Kind 0 the result text, 1 the mission result text, 2 the result text's second string.
    void GetMissionTitle(std::u16string& text, int32_t kind, uint32_t missionId);
    // The mission's picture resource; -1 without a description.
    int32_t GetMissionResourceHandle(uint32_t missionId);
    // The text of the popup with that number of the current mission.
    KTPageServices::PopupText GetPopupText(uint32_t number, std::u16string& text);

    void GetActorText(uint32_t actorId, uint32_t row, uint32_t column, std::u16string& text);
    // 0 for an unknown actor or a row beyond the last.
    int32_t GetActorLineCount(uint32_t actorId, uint32_t row);

    // The exclamation table of the sound system: per actor record its id, WAVE resource and rows.
    const std::vector<KTExclamationEntry>& GetEntries() override { return m_entries; }
    // The game data's view of the current mission: its short briefings.
    bool GetCurrentMission(Description& description) override;

    QFActorTable& ActorTable() { return m_actors; }
    QFMissionTable& MissionTable() { return m_missions; }

private:
    // The current mission's id for 0.
    static uint32_t Resolve(uint32_t missionId);
    // The string of a text resource, or the invalid-resource text.
    static void ResourceText(std::u16string& text, uint32_t resource, uint32_t number);

    QFActorTable m_actors;
    QFMissionTable m_missions;
    std::vector<KTExclamationEntry> m_entries;
};

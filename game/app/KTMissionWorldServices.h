#pragma once
// What the running mission asks of the mission world: its life from building to deletion, the
// world step, the view, the end of the mission, the world's part of a savegame and what the
// message bus's commands ask about the elements. Elements are handed over for one call only;
// whoever keeps one keeps its id and asks the world for it again.

#include <cstdint>
#include <string>
#include <vector>

#include "game/app/KTCodes.h"

struct KTMissionEntry;
class KTElement;
class QFFile;

class KTMissionWorldServices {
public:
    virtual ~KTMissionWorldServices() = default;

    virtual void CreateWorld() = 0;
    virtual void DeleteWorld() = 0;
    // The base names in the mission's profile record: its compiled script (the script machine
    // adds ".scb") and its proto-level; empty for a mission without a profile.
    virtual std::string GetScriptName(KTMissionEntry* mission) = 0;
    virtual std::string GetProtoLevelName(KTMissionEntry* mission) = 0;
    virtual void LoadLevel(KTMissionEntry* mission) = 0;
    virtual void InitMembers() = 0;
    virtual void StartPathFinder() = 0;
    virtual void StopPathFinder() = 0;
    virtual void StartMission() = 0;  // runs the script's "Initialize"
    // One world tick: the end code, EndCode::None to go on.
    virtual EndCode UpdateWorld() = 0;
    virtual void UpdateView() = 0;
    // Lets the drag-and-drop manager move and draw the dragged picture.
    virtual void UpdateDragDrop() = 0;
    // Shows one of the world's two status texts and, with resetTimer, starts its message timer
    // again.
    virtual void SetStatusMessage(int32_t text, int32_t resetTimer) = 0;
    virtual void StartMobileSounds() = 0;
    virtual bool IsLeftHeld() = 0;
    virtual bool IsRightHeld() = 0;
    virtual uint32_t SlowedWorldTicks() = 0;  // 0..1499
    virtual uint32_t GetWorldTickCount() = 0;
    // The band (floor) under the middle of the view.
    virtual uint32_t GetViewBand() = 0;
    // The world passes the graphic configuration to its elements again.
    virtual void RefreshElementsConfig() = 0;
    // The world prepares its drawing target before a page or a savegame's picture.
    virtual void BeginDraw() = 0;
    // The picture BeginDraw took, as a savegame's thumbnail file; false when there is none.
    virtual bool WriteThumbnail(QFFile&) { return false; }
    // The world's part of a savegame, with the mission's block inside.
    virtual bool SerializeWorld(QFFile& file) = 0;

    // The end of a mission.
    virtual bool AreAllPCsOut() = 0;
    // The name of a player character lost; false when none was.
    virtual bool GetLostPCName(std::u16string& name) = 0;
    virtual bool GetEndFlag() = 0;

    // The elements. An id names an element for as long as it is in the world (-1: none).
    virtual int32_t GetElementId(KTElement* element) = 0;
    virtual KTElement* FindElement(int32_t id) = 0;             // null once the element has left the world
    virtual std::vector<KTElement*> GetPlayerCharacters() = 0;  // the world's list, in order
    virtual bool IsBandFlagged(KTElement* pc, int32_t band) = 0;
    // Whether the character is in the world's selection list.
    virtual bool IsInSelection(KTElement* pc) = 0;
    // Whether a flag of the character's persistent state record (kept between missions) is set.
    virtual bool HasPersistentStateFlag(KTElement* pc) = 0;
    virtual int32_t GetElementClass(KTElement* element) = 0;  // the low five bits of its kind word
    // The line at row and column of the element's character profile.
    virtual std::u16string GetActorText(KTElement* element, int32_t row, int32_t column) = 0;
    // The character's name from its persistent state's profile.
    virtual std::u16string GetCharacterName(KTElement* element) = 0;

    static KTMissionWorldServices& Get();
    static void Set(KTMissionWorldServices* services);  // nullptr: the stand-in (KTStandIns.h)
};

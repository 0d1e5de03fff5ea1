#pragma once
// What the running mission asks of the subsystems above this shell: the mission world, the
// in-game interface and the UI toolkit's pointer, the sound system, the mission script, the
// loading screen and menu pages, the developer console and the sprites. Each owner registers
// its part; until then the stand-in (KTStandIns.h) plays an empty mission.

#include <cstdint>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTGameDataServices.h"

struct KTMissionEntry;
struct QFMouseRecord;
class KTElement;
class KTSaveGame;
class QFFile;

class KTGameServices {
public:
    virtual ~KTGameServices() = default;

    // Mission world.
    virtual void CreateWorld() = 0;
    virtual void DeleteWorld() = 0;
    virtual void LoadLevel(KTMissionEntry* mission) = 0;
    virtual void InitMembers() = 0;
    virtual void StartPathFinder() = 0;
    virtual void StopPathFinder() = 0;
    virtual void StartMission() = 0;  // runs the script's "Initialize"
    // One world tick: the end code, EndCode::None to go on.
    virtual EndCode UpdateWorld() = 0;
    virtual void UpdateView() = 0;
    virtual void UpdateDragDrop() = 0;
    virtual void SetStatusMessage(int32_t a, int32_t b) = 0;
    virtual void StartMobileSounds() = 0;
    virtual bool IsLeftHeld() = 0;
    virtual bool IsRightHeld() = 0;
    virtual uint32_t SlowedWorldTicks() = 0;  // 0..1499

    // In-game interface and its pointer.
    virtual void InitializeInterface(const std::string& layout, const std::string& portraitBinding) = 0;
    // Null when no control took the event: here, whether one did.
    virtual bool RouteEvent(QFMouseRecord& mouse, uint8_t* keys, bool busy) = 0;
    virtual QFGeoPoint2D GetPointerPosition() = 0;
    virtual uint16_t GetPointerButtons() = 0;
    virtual void SetPointerPosition(const QFGeoPoint2D& position) = 0;
    virtual void SetPointerHotSpot(const QFGeoPoint2D& hotSpot) = 0;
    virtual KTElement* GetPortraitActor(uint16_t index) = 0;
    virtual void UpdateInterface() = 0;
    virtual void UpdateClock(uint32_t value) = 0;
    virtual void SetTooltips(const std::string& fontName, uint32_t delay) = 0;
    virtual bool IsDragging() = 0;  // the drag-and-drop manager holds a drag

    // Sound.
    virtual void ActivateLevelSounds(KTMissionEntry* mission) = 0;
    virtual void DeactivateLevelSounds() = 0;
    virtual void SetSoundMode(SoundMode mode, bool flag) = 0;
    virtual void UpdateSound() = 0;

    // Scripts.
    virtual void InitializeScript(const std::string& path) = 0;
    virtual void ShutdownScript() = 0;
    virtual bool HasPostInitialize() = 0;
    virtual void CallPostInitialize() = 0;

    // Pages, console, sprites, texts.
    virtual void ShowLoadingScreen(KTMissionEntry* mission, float limit) = 0;
    virtual void SetLoadingProgress(float progress) = 0;
    virtual void CloseLoadingScreen() = 0;
    // The in-game menu, the diary page over the mission's interface, once: its result pair,
    // the end code it chose (Restart, QuitToTitle, Load, Save; None to resume) with the slot to
    // load or save; displayChanged when the page changed the display settings instead (the
    // mission then opens it again).
    virtual KTPendingRequest RunInGameMenu(bool& displayChanged) = 0;
    virtual void PrintConsoleMarkup(const std::string& line) = 0;
    virtual void GiveConsoleWorld() = 0;
    virtual void ResetPopupText() = 0;
    virtual void DeleteMissionSingletons() = 0;  // console, sprite scriptor, drag-and-drop
    virtual std::string GetScriptName(KTMissionEntry* mission) = 0;
    virtual std::string GetProtoLevelName(KTMissionEntry* mission) = 0;

    // The end of a mission and its savegames.
    virtual void PlayJingle(Jingle jingle) = 0;
    // The debriefing page after a won mission; false when the world has it switched off, else
    // the page's (end code, slot).
    virtual bool RunDebriefing(EndCode& code, KTSaveGame*& slot) = 0;
    // The result page of a failed mission with its text (empty: the mission's own result
    // text); true when the player chose something, with the page's (end code, slot).
    virtual bool RunMissionResult(const std::u16string& text, EndCode& code, KTSaveGame*& slot) = 0;
    virtual bool AreAllPCsOut() = 0;
    // The name of a player character lost; false when none was.
    virtual bool GetLostPCName(std::u16string& name) = 0;
    virtual bool GetEndFlag() = 0;
    // The question (text 171) before a quick load of another mission; true to go on.
    virtual bool AskQuickLoadOtherMission() = 0;
    // The world's part of a savegame, with the mission's block inside.
    virtual bool SerializeWorld(QFFile& file) = 0;

    // What the bus's commands ask of the world, the interface's portraits and the developer
    // console.
    virtual std::vector<KTElement*> GetPlayerCharacters() = 0;  // the world's list, in order
    virtual bool IsBandFlagged(KTElement* pc, int32_t band) = 0;
    virtual bool HasPortrait(KTElement* element) = 0;
    virtual void ActivatePortrait(KTElement* element) = 0;
    virtual void DeactivatePortrait(KTElement* element) = 0;
    // The character's portrait object's operation 9: whether a load restores the portrait's
    // state (its meaning is the character's).
    virtual bool PortraitOperation9(KTElement* pc) = 0;
    // Whether the character is in the world's selection list.
    virtual bool IsInSelection(KTElement* pc) = 0;
    // Whether a flag of the character's persistent state record (kept between missions) is set.
    virtual bool HasPersistentStateFlag(KTElement* pc) = 0;
    // The character's portrait object's operation 13, on or off.
    virtual void SetPortraitOperation13(KTElement* pc, bool on) = 0;
    // Rebuilds the portrait's inventory strip and resets its display state.
    virtual void RefreshPortrait(KTElement* element) = 0;
    // Hands the value to the inventory strip of every bound portrait whose element is selected.
    virtual void NotifySelectedInventories(void* value) = 0;
    virtual void SetPortraitFlag(KTElement* element, uint8_t flag) = 0;
    // Tells the interface the floor under the middle of the world's view.
    virtual void SetFloorFromView() = 0;
    // One typed key for the console's code entry; false when the line is finished.
    virtual bool CheatConsoleKey(uint16_t key) = 0;
    // The interface's key and pointer state back to nothing held.
    virtual void ResetInterfaceInput() = 0;
    // The world passes the graphic configuration to its elements again.
    virtual void RefreshElementsConfig() = 0;
    // The world prepares its drawing target before a page or a savegame's picture.
    virtual void BeginDraw() = 0;

    // The texts that history lines take.
    virtual int32_t GetElementClass(KTElement* element) = 0;  // the low five bits of its kind word
    // The line at row and column of the element's character profile.
    virtual std::u16string GetActorText(KTElement* element, int32_t row, int32_t column) = 0;
    // The character's name from its persistent state's profile.
    virtual std::u16string GetCharacterName(KTElement* element) = 0;
    enum class PopupText { NoTexts, TableNotLoaded, NoSuchText, Found };
    // The text with that number of the current level's popup texts.
    virtual PopupText GetPopupText(int32_t number, std::u16string& text) = 0;
    // The text with that number of the current mission's text table; false without one.
    virtual bool GetMissionText(int32_t number, std::u16string& text) = 0;
    virtual uint32_t GetWorldTickCount() = 0;

    static KTGameServices& Get();
    static void Set(KTGameServices* services);  // nullptr: the stand-in (KTStandIns.h)
};

#pragma once
// The one stand-in of each service seam: what answers while no owner has registered its
// implementation. Together they play the game's least road: start-up without the engine's
// objects and an empty world (one that never ends and an interface that takes no event). Each
// answers for its seam alone; an owner's implementation derives from its interface, never from
// a stand-in, and the stand-in goes when its owner lands. Test doubles derive from them and replace only what
// they watch.
//
// The game data (player profiles, savegames, campaign), the sprites (the frame holder), the
// menus, the running missions, the pages of the running mission and the sound system have no
// stand-in: the program installs
// the real ones before it starts, and a use without it is a fatal error. The seams of the running mission's
// world (KTMessengerWorld, IWorldFrameClock) have none either: outside a mission there is none, and their
// readers say what they do without one. The mission script's seam has none: its owner, the script host, has
// landed, and without it installed no mission script has a "PostInitialize". Nor has the developer console's:
// without it installed there is no console, nothing is printed on its overlay and the code entry ends at its
// first key.

#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTMenuServices.h"
#include "game/app/KTMissionServices.h"
#include "game/app/KTMissionWorldServices.h"
#include "game/app/KTStartupServices.h"

// Start-up without the engine's objects: nothing is drawn, the boxes write to stderr and
// answer no, a resource file counts as attached when it exists, and no window message comes.
class KTStartupStandIn : public KTStartupServices {
public:
    void SeedRandom(uint32_t) override {}
    void SwitchScreenSaverOff() override {}
    uint32_t GetDirectXVersion() override { return 0x700; }
    void ShowErrorBox(bool ownedByWindow, const std::string& text, const std::string& caption) override;
    bool AskRetryInSystemBox(const std::string&) override { return false; }
    void CreateInputManager() override {}
    void LoadWindowIcon(int32_t) override {}
    void CreateDrawManager(bool) override {}
    void InitializeInput(uint32_t) override {}
    void CreateResourceManager() override {}
    void CreateThreadedInput() override {}
    void InitializeDisplay(int32_t, int32_t, uint32_t) override {}
    void HideSystemCursor() override {}
    void SetWindowTitle(const std::string&) override {}
    void ShowStartPicture(const std::string&) override {}
    bool AttachResourceFile(const std::string& name) override;
    bool AcquireInput() override { return true; }
    void AttachCursor(int32_t) override {}
    void SetThreadDrawing(bool) override {}
    void SetCursorPosition(int32_t, int32_t) override {}
    void StartInputThread() override {}
    void SetCursor(int32_t, bool) override {}
    void JitterCursor() override {}
    bool IsCursorOn() override { return m_cursorOn; }
    void SetCursorOn(bool on) override { m_cursorOn = on; }
    void SetDisplayMode(int32_t, int32_t, int32_t) override {}
    void UnacquireInput() override {}
    void ShowSystemCursor() override {}
    bool IsWindowMinimised() override { return false; }
    void RestoreWindow() override {}
    void RestoreDisplay() override {}
    void PostQuitMessage(int32_t) override {}
    void PlaySlideShow(const std::string&, int32_t) override {}
    void MinimiseWindow() override {}
    bool PumpWindowMessage(bool wait) override;
    void StopInputThread() override {}
    void DeleteResourceManager() override {}
    void DeleteInputManager() override {}
    void DestroyDrawManager() override {}
    void ReleaseWindowIcon() override {}

private:
    bool m_cursorOn = false;
};

// An empty world: nothing to load (no script or proto-level named), a mission that never
// ends, no elements, and a savegame part that is only the mission's block.
class KTMissionWorldStandIn : public KTMissionWorldServices {
public:
    void CreateWorld() override {}
    void DeleteWorld() override {}
    std::string GetScriptName(KTMissionEntry*) override { return {}; }
    std::string GetProtoLevelName(KTMissionEntry*) override { return {}; }
    void LoadLevel(KTMissionEntry*) override {}
    void InitMembers() override {}
    void StartPathFinder() override {}
    void StopPathFinder() override {}
    void StartMission() override {}
    EndCode UpdateWorld() override { return EndCode::None; }
    void UpdateView() override {}
    void UpdateDragDrop() override {}
    void SetStatusMessage(int32_t, int32_t) override {}
    void StartMobileSounds() override {}
    bool IsLeftHeld() override { return false; }
    bool IsRightHeld() override { return false; }
    uint32_t SlowedWorldTicks() override { return 0; }
    uint32_t GetWorldTickCount() override { return 0; }
    uint32_t GetViewBand() override { return 0; }
    void RefreshElementsConfig() override {}
    void BeginDraw() override {}
    bool SerializeWorld(QFFile& file) override;
    bool AreAllPCsOut() override { return false; }
    bool GetLostPCName(std::u16string&) override { return false; }
    bool GetEndFlag() override { return false; }
    int32_t GetElementId(KTElement*) override { return -1; }
    KTElement* FindElement(int32_t) override { return nullptr; }
    std::vector<KTElement*> GetPlayerCharacters() override { return {}; }
    bool IsBandFlagged(KTElement*, int32_t) override { return false; }
    bool IsInSelection(KTElement*) override { return false; }
    bool HasPersistentStateFlag(KTElement*) override { return false; }
    int32_t GetElementClass(KTElement*) override { return 0; }
    std::u16string GetActorText(KTElement*, int32_t, int32_t) override { return {}; }
    std::u16string GetCharacterName(KTElement*) override { return {}; }
};

// Whether an implementation stands on its interfaces alone: no stand-in's silence answers for
// an operation it forgot. Every real service is checked where the program installs it.
template <class Service>
inline constexpr bool kDerivesFromNoStandIn =
    !std::is_base_of_v<KTStartupStandIn, Service> && !std::is_base_of_v<KTMissionWorldStandIn, Service> &&
    !std::is_abstract_v<Service>;

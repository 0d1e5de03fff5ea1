/*
 * Lets a test run mission code with recorders in place of its world, interface, sound, script,
 * pages, console and sprites. MissionRecorders owns the log and the recorders, which append to it
 * by reference, and Set() hands them over as a service set. That set holds plain pointers, so the
 * recorders must live as long as it is in use. A test steers the mission through public fields
 * such as tick, taken or menuResult, runs it and then reads the log. MissionSeams instead fills a
 * set from one object, for whichever seams it implements.
 */
#pragma once
// A recording stand-in for each seam of the running mission, all writing to one log as
// "owner.Operation argument", so that a test reads which calls a mission makes and in which
// order across the owners. Queries that only answer (the pointer's position and buttons, the
// held flags, whether a drag runs, the slowed ticks and the tick count) are not logged; the
// answers that steer the mission are the test's to set.

#include <algorithm>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

#include "CodeNames.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTScriptServices.h"
#include "game/app/KTServices.h"
#include "game/app/KTSpriteServices.h"
#include "game/app/KTStandIns.h"
#include "support/SilentConsole.h"
#include "support/SilentPages.h"
#include "support/SilentSound.h"
#include "tools/SilentInterface.h"

namespace apptest {

// The seams of the running mission that a double derives from, as a set to install.
template <class Doubles>
KTServiceSet MissionSeams(Doubles& doubles)
{
    // With if constexpr the assignments for seams the type does not derive from are dropped; with
    // a plain if they would not compile, since the pointer could not be converted. Those entries
    // keep their default: a RecordingScript passed alone fills only script, while a class derived
    // from several seams fills several entries.
    KTServiceSet set;
    if constexpr (std::is_base_of_v<KTMissionWorldServices, Doubles>) set.world = &doubles;
    if constexpr (std::is_base_of_v<KTInterfaceServices, Doubles>) set.ui = &doubles;
    if constexpr (std::is_base_of_v<KTSoundServices, Doubles>) set.sound = &doubles;
    if constexpr (std::is_base_of_v<KTScriptServices, Doubles>) set.script = &doubles;
    if constexpr (std::is_base_of_v<KTPageServices, Doubles>) set.pages = &doubles;
    if constexpr (std::is_base_of_v<KTConsoleServices, Doubles>) set.console = &doubles;
    if constexpr (std::is_base_of_v<KTSpriteServices, Doubles>) set.sprites = &doubles;
    return set;
}

// Holds the calls in the order they were made. Nothing here removes any, so a test that wants one
// phase alone has to clear calls itself.
class CallLog {
public:
    void Note(const std::string& call) { calls.push_back(call); }
    size_t Count(const std::string& call) const
    {
        // Whole lines are compared, argument included: after a logged ui.SetFloor 0, counting
        // ui.SetFloor alone gives 0.
        return size_t(std::count(calls.begin(), calls.end(), call));
    }
    std::vector<std::string> calls;
};

// The log is referenced, not copied, so it must outlive the recorder. The mission entry is never
// looked at, so the names answered are the same for whichever entry is passed.
class RecordingWorld : public KTMissionWorldStandIn {
public:
    explicit RecordingWorld(CallLog& log) : m_log(log) {}
    // The world's tick runs a script of the test's own; passes counts the ticks.
    std::function<EndCode(int pass)> tick = [](int) { return EndCode::None; };
    // Raised before tick is called, so the first pass is number 1.
    int passes = 0;
    std::string scriptName = "m1", protoLevelName = "m1";

    void CreateWorld() override { m_log.Note("world.CreateWorld"); }
    void DeleteWorld() override { m_log.Note("world.DeleteWorld"); }
    std::string GetScriptName(KTMissionEntry*) override { return scriptName; }
    std::string GetProtoLevelName(KTMissionEntry*) override { return protoLevelName; }
    void LoadLevel(KTMissionEntry*) override { m_log.Note("world.LoadLevel"); }
    void InitMembers() override { m_log.Note("world.InitMembers"); }
    void StartPathFinder() override { m_log.Note("world.StartPathFinder"); }
    void StopPathFinder() override { m_log.Note("world.StopPathFinder"); }
    void StartMission() override { m_log.Note("world.StartMission"); }
    EndCode UpdateWorld() override
    {
        // Noted before tick runs, so whatever the test's own script logs comes after this line.
        m_log.Note("world.UpdateWorld");
        return tick(++passes);
    }
    void UpdateView() override { m_log.Note("world.UpdateView"); }
    void UpdateDragDrop() override { m_log.Note("world.UpdateDragDrop"); }
    void SetStatusMessage(int32_t, int32_t) override { m_log.Note("world.SetStatusMessage"); }
    void StartMobileSounds() override { m_log.Note("world.StartMobileSounds"); }
    // The comma notes the call and then answers band 0.
    uint32_t GetViewBand() override { return m_log.Note("world.GetViewBand"), 0; }
    void RefreshElementsConfig() override { m_log.Note("world.RefreshElementsConfig"); }
    void BeginDraw() override { m_log.Note("world.BeginDraw"); }

private:
    CallLog& m_log;
};

// Only routing and explicit positioning change the pointer here; the buttons change only when the
// test sets them. Taken and followsMouse are independent, so an event can move the pointer and
// still be reported as not taken.
class RecordingInterface : public fixtures::SilentInterface {
public:
    explicit RecordingInterface(CallLog& log) : m_log(log) {}
    bool taken = false;  // whether a control takes every event
    uint16_t buttons = 0;
    QFGeoPoint2D pointer{400, 300};

    void InitializeInterface(const std::string& layout, const std::string&) override
    {
        // Only the layout is logged; the second text leaves no trace.
        m_log.Note("ui.InitializeInterface " + layout);
    }
    // Set: the pointer moves by each routed event's movement, as the interface's pointer does.
    bool followsMouse = false;
    bool RouteEvent(QFMouseRecord& mouse, uint8_t*, bool) override
    {
        // The movement is added before the event is answered, and no screen edge limits it: from
        // (400, 300), a dx of 10 and a dy of 0 give (410, 300).
        if (followsMouse) pointer = QFGeoPoint2D(pointer.x + mouse.dx, pointer.y + mouse.dy);
        return m_log.Note("ui.RouteEvent"), taken;
    }
    QFGeoPoint2D GetPointerPosition() override { return pointer; }
    uint16_t GetPointerButtons() override { return buttons; }
    void SetPointerPosition(const QFGeoPoint2D& p) override
    {
        // Logged and also stored, so the next GetPointerPosition answers with the new place.
        m_log.Note("ui.SetPointerPosition");
        pointer = p;
    }
    void SetPointerHotSpot(const QFGeoPoint2D&) override { m_log.Note("ui.SetPointerHotSpot"); }
    void ResetInterfaceInput() override { m_log.Note("ui.ResetInterfaceInput"); }
    void SetTooltips(const std::string& font, uint32_t delay) override
    {
        // Font and delay are separated by a space, so a font named small with a delay of 500 is
        // logged as ui.SetTooltips small 500.
        m_log.Note("ui.SetTooltips " + font + " " + std::to_string(delay));
    }
    void UpdateInterface() override { m_log.Note("ui.UpdateInterface"); }
    void UpdateClock(uint32_t value) override { m_log.Note("ui.UpdateClock " + std::to_string(value)); }
    void SetFloor(uint32_t band) override { m_log.Note("ui.SetFloor " + std::to_string(band)); }
    void ReconfigureInterface() override { m_log.Note("ui.ReconfigureInterface"); }
    void DestroyInterface() override { m_log.Note("ui.DestroyInterface"); }
    void DrawDragDrop(int32_t surface) override { m_log.Note("ui.DrawDragDrop " + std::to_string(surface)); }
    void DeleteDragDropManager() override { m_log.Note("ui.DeleteDragDropManager"); }

private:
    CallLog& m_log;
};

// Modes and jingles are logged through Name(), so expected lines hold words and not enum numbers.
// The second argument of SetMode is not logged.
class RecordingSound : public testsupport::SilentSound {
public:
    explicit RecordingSound(CallLog& log) : m_log(log) {}
    void SetMode(SoundMode mode, bool) override { m_log.Note("sound.SetMode " + Name(mode)); }
    void Activate(KTMissionEntry*) override { m_log.Note("sound.Activate"); }
    void Deactivate() override { m_log.Note("sound.Deactivate"); }
    void Update() override { m_log.Note("sound.Update"); }
    void PlayJingle(Jingle jingle) override { m_log.Note("sound.PlayJingle " + Name(jingle)); }
    void SetListener(const QFGeoPoint2D&, uint32_t band) override
    {
        // The position is left out, so the line depends on the band alone.
        m_log.Note("sound.SetListener " + std::to_string(band));
    }

private:
    CallLog& m_log;
};

class RecordingScript : public KTScriptServices {
public:
    explicit RecordingScript(CallLog& log) : m_log(log) {}
    // Set to false to play a script without this function. The query leaves no line, so the log
    // shows only whether the call itself was made.
    bool hasPostInitialize = true;
    bool HasPostInitialize() override { return hasPostInitialize; }
    void CallPostInitialize() override { m_log.Note("script.CallPostInitialize"); }

private:
    CallLog& m_log;
};

class RecordingPages : public testsupport::SilentPages {
public:
    explicit RecordingPages(CallLog& log) : m_log(log) {}
    // The answer given each time the in-game menu is run; a test changes it to choose how the menu
    // ends.
    EndCode menuResult = EndCode::QuitToTitle;

    void ShowLoadingScreen(KTMissionEntry*, float limit) override
    {
        // The cast cuts off the fraction, so 33.7 is logged as 33, where to_string on the float
        // would write six decimals.
        m_log.Note("pages.ShowLoadingScreen " + std::to_string(int(limit)));
    }
    void SetLoadingProgress(float progress) override
    {
        m_log.Note("pages.SetLoadingProgress " + std::to_string(int(progress)));
    }
    void CloseLoadingScreen() override { m_log.Note("pages.CloseLoadingScreen"); }
    KTPendingRequest RunInGameMenu(bool&) override
    {
        m_log.Note("pages.RunInGameMenu");
        // The second part of the request stays null, and the bool passed in is not touched.
        return {menuResult, nullptr};
    }
    void ResetPopupText() override { m_log.Note("pages.ResetPopupText"); }
    bool GetMissionText(int32_t number, std::u16string&) override
    {
        m_log.Note("pages.GetMissionText " + std::to_string(number));
        // The caller's text is left as it was, so only the number asked for can be checked.
        return false;
    }

private:
    CallLog& m_log;
};

class RecordingConsole : public testsupport::SilentConsole {
public:
    explicit RecordingConsole(CallLog& log) : m_log(log) {}
    void PrintConsoleMarkup(const std::string& line) override
    {
        // The markup is logged word for word, so a test must give Count the complete line.
        m_log.Note("console.PrintConsoleMarkup " + line);
    }
    void GiveConsoleWorld() override { m_log.Note("console.GiveConsoleWorld"); }
    void DeleteConsole() override { m_log.Note("console.DeleteConsole"); }

private:
    CallLog& m_log;
};

class RecordingSprites : public KTSpriteServices {
public:
    explicit RecordingSprites(CallLog& log) : m_log(log) {}
    // Making the frame holder, loading the bank and destroying the holder leave no line; only
    // releasing the frames and deleting the scriptor are noted.
    void CreateFrameHolder() override {}
    void LoadSpriteBank() override {}
    void DestroyFrameHolder() override {}
    void ReleaseAllFrames() override { m_log.Note("sprites.ReleaseAllFrames"); }
    void DeleteSpriteScriptor() override { m_log.Note("sprites.DeleteSpriteScriptor"); }

private:
    CallLog& m_log;
};

// Every seam of the running mission recorded into one log.
struct MissionRecorders {
    // Declared first because members are built in this order and destroyed in reverse: the log is
    // there before the recorders take their reference and goes after them. In a copy of this
    // struct the recorders would still write to the first one's log.
    CallLog log;
    RecordingWorld world{log};
    RecordingInterface ui{log};
    RecordingSound sound{log};
    RecordingScript script{log};
    RecordingPages pages{log};
    RecordingConsole console{log};
    RecordingSprites sprites{log};

    // The entries point at members of this object, so it must neither move nor be destroyed while
    // the set is in use.
    KTServiceSet Set()
    {
        KTServiceSet set;
        set.world = &world;
        set.ui = &ui;
        set.sound = &sound;
        set.script = &script;
        set.pages = &pages;
        set.console = &console;
        set.sprites = &sprites;
        return set;
    }
};

}  // namespace apptest

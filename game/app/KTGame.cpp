/*
 * Runs one mission from loading to its end. The constructor builds the interface, script machine,
 * world and level in a fixed order, and the destructor takes them down again. Run then repeats
 * passes of input, end-code handling, world tick, drawing and sound until an end code leaves the
 * mission or the program is asked to quit. Commands arrive through the messenger, where this
 * object is a listener; many just set an end code or a flag that a later step of the loop acts on.
 * The other subsystems are reached through their service seams.
 */
#include "game/app/KTGame.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "QFLibNG/QFSoftwareCursor.h"
#include "game/app/KTApplication.h"
#include "game/app/KTConsoleServices.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTMissionWorldServices.h"
#include "game/app/KTPageServices.h"
#include "game/app/KTScreenshot.h"
#include "game/app/KTScriptServices.h"
#include "game/app/KTShortBriefings.h"
#include "game/app/KTSoundServices.h"
#include "game/app/KTSpriteServices.h"
#include "game/app/KTStartupServices.h"
#include "game/app/KTToolbox.h"
#include "platform/PlatformClock.h"

// Points at the running mission without owning it. The constructor sets it and the destructor
// clears it.
KTGame* g_pKTGame = nullptr;

namespace {

using G = GameCommand;
using E = ElementCommand;

// Milliseconds in 32 bits. Differences are taken unsigned, so an interval that crosses the
// counter's wrap still comes out right.
uint32_t Now() { return platform::GetClock().TickCount(); }

// The running mission's seams, one per owner.
KTMissionWorldServices& World() { return KTMissionWorldServices::Get(); }
KTInterfaceServices& Ui() { return KTInterfaceServices::Get(); }
KTSoundServices& Sound() { return KTSoundServices::Get(); }
KTPageServices& Pages() { return KTPageServices::Get(); }
KTConsoleServices& Console() { return KTConsoleServices::Get(); }
KTScriptServices& Script() { return KTScriptServices::Get(); }
KTSpriteServices& Sprites() { return KTSpriteServices::Get(); }

// The console overlay takes printed lines only while it is open.
void PrintOnConsole(const std::string& line)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (draw && draw->IsConsoleOpen()) Console().PrintConsoleMarkup(line);
}

// Quoted("Using script", "a") gives Using script "a", with the quotation marks.
std::string Quoted(const char* lead, const std::string& text)
{
    return std::string(lead) + " \"" + text + "\"";
}

// A free function, so that the input translator can hold it as a plain pointer; it finds the
// mission through the global and answers null when none is running.
KTElement* UnitOfCurrentGame(uint16_t slot)
{
    return g_pKTGame ? g_pKTGame->GetPortraitActor(slot) : nullptr;
}

// Callers pass a message that lives on their own stack, so a listener must not keep its address
// after the call.
void Dispatch(KTMessage& message) { KTMessenger::GetInstance()->Dispatch(message); }

// Only a display that has its mode has a frame to show.
void Flip()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (draw && draw->IsInitialised()) draw->Flip();
}

}  // namespace

std::string KTGame::BannerText()
{
    // The build number is padded to three digits: 1, 2 and 7 give v1.2.007.
    char version[64];
    std::snprintf(version, sizeof version, "v%d.%d.%03d", int(g_launchSettings.majorVersion),
                  int(g_launchSettings.minorVersion), int(g_launchSettings.buildNumber));
    return std::string(
               "<COLOR=FF4488><FONT=Arial><FONTSIZE=24><BOLD>Marrowgate Engine</BOLD><COLOR=FFFFFF> "
               "<COLOR=FF0000>") +
           version + "<COLOR=FFFFFF> " + g_launchSettings.versionSuffix;
}

// The order of the steps matters: the interface exists before portraits can be asked for, the
// world before its level is loaded, and the level before the path finder and the script's start.
// The cursor is off from the first steps until loading is done.
KTGame::KTGame(KTMissionEntry* mission, QFThreadedInput* threadedInput, KTSoundServices* sound)
    : m_threadedInput(threadedInput), m_sound(sound), m_mission(mission)
{
    // The mission's short briefings start empty; a savegame loaded later refills them.
    KTGameDataServices::Get().ResetShortBriefings();
    if (m_threadedInput) m_threadedInput->SetSoftwareCursor(false);
    Pages().ShowLoadingScreen(mission, 100.0f);
    Ui().InitializeInterface("data\\configuration\\interface_configuration.xml",
                             "data\\configuration\\interface_portrait_binding.xml");
    // Cleared before this object becomes a listener, so an end code that a command sets during
    // loading is not wiped afterwards.
    m_endCode = EndCode::None;
    m_endArgument = nullptr;
    // Set before the unit lookup is installed, because that lookup goes through this pointer.
    g_pKTGame = this;
    m_inputTranslator = std::make_unique<KTGameInputTranslator>();
    KTGameInputTranslator::SetUnitLookup(UnitOfCurrentGame);
    // Makes the first pass of Run clear the keys after its drawing and switch the sound to game
    // mode, as after a menu.
    m_resumePending = true;
    ReadScreenSize();
    // The previous mission or a page may have left the cursor on another surface or area.
    if (m_threadedInput) {
        platform::LockGuard cursor(m_threadedInput->CursorLock());
        m_threadedInput->Cursor().Attach(0);
    }

    QFDrawManager* draw = QFDrawManager::GetInstance();
    // The console is opened just for the banner setting. PrintOnConsole drops its line when the
    // console is closed, so the later lines need no test of their own.
    if (g_launchSettings.debugBanner && draw) {
        float width = 800.0f, height = 600.0f;
        KTGameDataServices::Get().GetScreenSize(width, height);
        draw->OpenConsole(QFGeoBoundingBox2D(0.0f, 0.0f, width, float(m_screenHeight)));
        PrintOnConsole(BannerText());
    }
    const std::string scriptName = World().GetScriptName(mission);
    const std::string script = g_launchSettings.levelsFolder + "\\" + scriptName;
    // The script machine adds ".scb"; a mission without a profile names none.
    if (!scriptName.empty()) QFSimpleVirtualMachine::Initialize(script);
    PrintOnConsole(g_launchSettings.scriptsOn ? Quoted("Using script", script) : "Not using script !");
    World().CreateWorld();
    // Tells the destructor that there is a world, with its path finder and script machine, to take
    // down.
    m_worldMade = true;
    if (draw) draw->ShowConsole(false);
    // Added before the level loads, so commands dispatched during loading already reach
    // HandleEvent.
    KTMessenger::GetInstance()->AddListener(this);
    PrintOnConsole(Quoted("Using protolevel", World().GetProtoLevelName(mission)));
    Sprites().ReleaseAllFrames();
    World().LoadLevel(mission);
    World().InitMembers();
    Pages().SetLoadingProgress(100.0f);
    Pages().CloseLoadingScreen();
    std::memset(m_frameTimes, 0, sizeof m_frameTimes);
    m_passStart = Now();
    // Started once the level is in place, and stopped again before the world is deleted.
    World().StartPathFinder();
    Ui().SetTooltips("Tooltips", 25);
    Pages().ResetPopupText();
    // Switching the cursor on empties the input queue: nothing typed while loading counts.
    if (m_threadedInput) m_threadedInput->SetSoftwareCursor(true);
    SetCursorPulse(false);
    // The script's start may open a page over the game (the mission's opening popup or
    // dialogue), which keeps a copy of the screen: the interface is drawn first, so that the copy
    // shows its band and not what the loading screen left there.
    Ui().UpdateInterface();
    World().StartMission();
    std::u16string opening;
    // Added after the script's start, so a line which that start put in the history stands before
    // this one.
    if (Pages().GetMissionText(2, opening)) m_history.Add(opening);
}

KTGame::~KTGame()
{
    // Done first, so that no command reaches a mission that is half taken down.
    KTMessenger::GetInstance()->RemoveListener(this);
    if (m_worldMade) {
        // Sound, path finder and script machine stop while the world still exists, since they may
        // refer to it; the world goes after them.
        Sound().Deactivate();
        World().StopPathFinder();
        QFSimpleVirtualMachine::Shutdown();
        World().DeleteWorld();
        m_inputTranslator.reset();
    }
    Ui().DestroyInterface();
    // A messenger pointer fetched earlier is dead after this line.
    KTMessenger::DeleteInstance();
    // What the mission made on first use goes with it.
    Console().DeleteConsole();
    Sprites().DeleteSpriteScriptor();
    Ui().DeleteDragDropManager();
    KTGameInputTranslator::SetUnitLookup(nullptr);
    // If another mission has already installed itself, its pointer is left alone.
    if (g_pKTGame == this) g_pKTGame = nullptr;
}

void KTGame::ReadScreenSize()
{
    // These values stand if the service leaves them unwritten. The casts below drop any fraction.
    float width = 800.0f, height = 600.0f;
    KTGameDataServices::Get().GetScreenSize(width, height);
    m_screenWidth = uint16_t(width);
    m_screenHeight = uint16_t(height);
}

// The category picks the branch, and the cast then checks the message's real type, so a message
// whose type does not match its category is ignored. The answer is true for handled and ignored
// messages alike.
bool KTGame::HandleEvent(KTMessage& message)
{
    if (message.category == MessageCategory::GameCommand) {
        if (auto* command = dynamic_cast<KTMessageCode*>(&message)) HandleGameCommand(command->code);
    } else if (message.category == MessageCategory::ElementCommand) {
        if (auto* command = dynamic_cast<KTMessageData*>(&message))
            HandleElementCommand(command->code, command->element, command->value, command->second);
    }
    return true;
}

void KTGame::HandleGameCommand(GameCommand code)
{
    switch (code) {
        case G::QuickSave:
            QuickSave();
            break;
        case G::QuickLoad:
            QuickLoad();
            break;
        case G::BlockInput:
            // The queue keeps filling while the cursor is off; UnblockInput throws away what has
            // gathered.
            if (m_threadedInput) m_threadedInput->SetSoftwareCursor(false);
            break;
        case G::UnblockInput:
            if (m_threadedInput) {
                m_threadedInput->SetSoftwareCursor(true);
                // The interface takes the pointer's present place, because the queued events that
                // would have led it there are dropped below. Without the clearing, clicks made
                // while blocked would act now.
                Ui().SetPointerPosition(m_threadedInput->GetCursorPosition());
                Ui().SetPointerHotSpot(m_threadedInput->GetHotSpot());
                m_threadedInput->ClearEvents();
            }
            break;
        case G::Screenshot:
            TakeScreenshot();
            break;
        case G::EnterCode:
            EnterCode();
            break;
        case G::EndEnterCode:
            EndEnterCode();
            break;
        case G::InGameMenu:
            OpenInGameMenu();
            break;
        case G::Minimise:
            Minimise();
            break;
        case G::ToCampaignMap:
            // Just recorded: HandleEndCode acts on it and ends Run.
            m_endCode = EndCode::ToCampaignMap;
            break;
        case G::ResetInput:
            // ResetInputState posts no message of its own, so the command cannot call itself
            // again.
            ResetInputState();
            break;
        case G::QuitButton:
            // Passed on as another command, which this switch ignores; other listeners can act on
            // it.
            PostEvent(G::LeaveMission);
            break;
        case G::SetFloorFromView:
            Ui().SetFloor(World().GetViewBand());
            break;
        default:
            break;
    }
}

// A null element has a different meaning from case to case: the band commands act just when there
// is none, plain selection and deselection then mean every player character, and the voiced
// selections do nothing.
void KTGame::HandleElementCommand(ElementCommand code, KTElement* element, int32_t value, void* second)
{
    const auto answerBand = [&]() {
        // The answer is dispatched while the first message is still being handled. It comes back
        // to this method as well, where it falls to the default case, so there is no endless
        // exchange.
        KTMessageData follow(E::BandAnswer, nullptr, value);
        Dispatch(follow);
    };
    // Takes the portrait operation as a member pointer, so selecting and deselecting share the
    // choice between one element and all of them.
    const auto eachPortrait = [&](void (KTInterfaceServices::*act)(KTElement*)) {
        if (element) {
            (Ui().*act)(element);
            return;
        }
        for (KTElement* pc : World().GetPlayerCharacters()) (Ui().*act)(pc);
    };
    switch (code) {
        case E::BandCheck:
            if (!element) {
                // Held in a local so that begin and end belong to the same vector. If it is empty,
                // none_of is true and the band is answered.
                const std::vector<KTElement*> pcs = World().GetPlayerCharacters();
                if (std::none_of(pcs.begin(), pcs.end(),
                                 [&](KTElement* pc) { return World().IsBandFlagged(pc, value); }))
                    answerBand();
            }
            break;
        case E::BandNotice:
        case E::SecondBandNotice:
            if (!element) answerBand();
            break;
        case E::ArmAction:
            SetCursorPulse(true);
            break;
        case E::DisarmAction:
            SetCursorPulse(false);
            break;
        case E::PcActivated:
        case E::PcDeactivated:
            if (element) Ui().SetPortraitVisible(element, code == E::PcActivated);
            break;
        case E::SelectAlone:
        case E::AddToSelection:
            eachPortrait(&KTInterfaceServices::ActivatePortrait);
            break;
        case E::SelectAloneWithVoice:
        case E::AddToSelectionWithVoice:
            // Unlike the plain selection, this needs an element that has a portrait; a null one
            // does not select everybody.
            if (element && Ui().HasPortrait(element)) Ui().ActivatePortrait(element);
            break;
        case E::Deselect:
            eachPortrait(&KTInterfaceServices::DeactivatePortrait);
            break;
        case E::RefreshPortrait:
            if (element) Ui().RefreshPortrait(element);
            break;
        case E::NotifyInventories:
            Ui().NotifySelectedInventories(second);
            break;
        case E::FlagPortrait:
            // Kept by id: the element may leave the world before it is unflagged.
            if (const int32_t id = World().GetElementId(element); id != -1) m_flaggedPortraits.push_back(id);
            Ui().SetPortraitFlag(element, 1);
            break;
        case E::UnflagPortrait: {
            const int32_t id = World().GetElementId(element);
            // Flagging the same element twice stores its id twice, and this removes both. An id of
            // -1 was never stored, so it matches nothing.
            m_flaggedPortraits.erase(std::remove(m_flaggedPortraits.begin(), m_flaggedPortraits.end(), id),
                                     m_flaggedPortraits.end());
            Ui().SetPortraitFlag(element, 0);
            break;
        }
        case E::UnflagAllPortraits:
            // An id whose element has left the world finds nothing and is skipped; the list is
            // then emptied in any case.
            for (int32_t id : m_flaggedPortraits)
                if (KTElement* flagged = World().FindElement(id)) Ui().SetPortraitFlag(flagged, 0);
            m_flaggedPortraits.clear();
            break;
        default:
            break;
    }
}

void KTGame::SetCursorPulse(bool on)
{
    if (!m_threadedInput) return;
    // The input thread draws this cursor too, so its style changes under the lock.
    platform::LockGuard cursor(m_threadedInput->CursorLock());
    m_threadedInput->Cursor().Style().pulseMode = on ? 1 : 0;
}

void KTGame::RunInGameMenu()
{
    StopTimer();
    KTPendingRequest choice;
    // Starts as true just to enter the loop. The menu sets it again through the reference when the
    // display was changed, and then opens once more; the choice of the last run is the one that
    // counts.
    for (bool displayChanged = true; displayChanged;) {
        displayChanged = false;
        choice = Pages().RunInGameMenu(displayChanged);
        if (displayChanged) {  // the new mode shows before the menu opens again
            World().UpdateView();
            Ui().UpdateInterface();
        }
    }
    // The menu can change settings, so the elements' configuration and the key bindings are read
    // again before play goes on.
    World().RefreshElementsConfig();
    m_inputTranslator->LoadKeyBindings();
    SetEndCode(choice.code, choice.slot);
    // A save is done here at once and the code cleared, so HandleEndCode does not write it a
    // second time. The bonus is lowered before writing, so the save is made after that change.
    // Other codes stay for HandleEndCode.
    if (m_endCode == EndCode::Save) {
        KTMissionSaves::LowerSaveBonus();
        if (m_endArgument)
            SerializeGame(GetMissionId(), KTGameDataServices::Get().GetCampaignStamp(), m_endArgument, true);
        m_endCode = EndCode::None;
    }
    if (m_threadedInput) {
        // Clicks and keys left over from the menu must not act on the mission, and the interface
        // needs the place where the pointer now is.
        m_threadedInput->ClearEvents();
        Ui().SetPointerPosition(m_threadedInput->GetCursorPosition());
    }
    // Comes back through HandleGameCommand and clears the stored pointer record and key states, so
    // a key held in the menu does not count as still held.
    PostEvent(G::ResetInput);
    StartTimer();
}

void KTGame::OpenInGameMenu()
{
    BeginDraw();
    Sound().SetMode(SoundMode::Menu, false);
    // The next drawn pass sees this, clears the keys and returns the sound to game mode.
    m_resumePending = true;
    RunInGameMenu();
}

void KTGame::BeginDraw() { World().BeginDraw(); }

bool KTGame::WriteThumbnail(QFFile& file) { return World().WriteThumbnail(file); }

// Brings the portraits into line with the loaded selection. Characters without a visible portrait
// are skipped, and one that is neither selected nor flagged keeps the portrait state it has.
void KTGame::RestoreAfterLoad()
{
    for (KTElement* pc : World().GetPlayerCharacters()) {
        if (!Ui().HasPortrait(pc) || !Ui().IsPortraitVisible(pc)) continue;
        if (World().IsInSelection(pc))
            Ui().ActivatePortrait(pc);  // as AddToSelection
        else if (World().HasPersistentStateFlag(pc))
            Ui().DeactivatePortrait(pc);  // as Deselect
    }
    Pages().ResetPopupText();
    m_saves.savedFlagA = m_saves.savedFlagB;
}

void KTGame::EnterCode()
{
    if (m_threadedInput) {
        // Remembered because the cursor may already have been off; EndEnterCode puts back this
        // state and does not simply switch it on.
        m_savedSoftwareCursor = m_threadedInput->IsSoftwareCursorOn();
        m_threadedInput->SetSoftwareCursor(false);
    }
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) {
        draw->ClearConsole();
        draw->ConsolePrint("%s", "Enter Code:");
        draw->ShowConsole(true);
    }
    // Shows the prompt before the first wait, since WaitEvent blocks and nothing else would put it
    // on the screen.
    Flip();
    if (m_threadedInput) {
        // The frame loop stands still meanwhile; the input thread goes on queuing.
        bool typing = true;
        while (typing) {
            // Feeds one key at a time until the console reports the line finished, and flips after
            // each so the typing is visible. Without an input thread the loop is skipped and the
            // entry ends at once.
            typing = Console().CheatConsoleKey(m_threadedInput->WaitEvent());
            Flip();
        }
    }
    PostEvent(G::EndEnterCode);
}

void KTGame::EndEnterCode()
{
    if (m_threadedInput) {
        m_threadedInput->SetSoftwareCursor(m_savedSoftwareCursor);
        // Drops what was typed after the line was finished, so it does not act as game keys.
        m_threadedInput->ClearEvents();
    }
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->ShowConsole(false);
}

// Forgets buttons and keys that were down: both stored states are zeroed and the interface resets
// its own. The pointer keeps its real place, and the queue is emptied so that older events cannot
// set the states again.
void KTGame::ResetInputState()
{
    m_pointerRecord = QFMouseRecord{};
    std::memset(m_keyState, 0, sizeof m_keyState);
    Ui().ResetInterfaceInput();
    if (m_threadedInput) {
        Ui().SetPointerPosition(m_threadedInput->GetCursorPosition());
        m_threadedInput->ClearEvents();
    }
}

uint32_t KTGame::GetMissionId() const { return KTGameDataServices::Get().GetMissionIdOf(m_mission); }

bool KTGame::SerializeGame(uint32_t missionId, uint32_t campaignStamp, KTSaveGame* slot, bool save)
{
    return m_saves.SerializeGame(missionId, campaignStamp, slot, save);
}

bool KTGame::AutoSaveAtStart(bool save) { return m_saves.AutoSaveAtStart(save, GetMissionId()); }

bool KTGame::Serialize(QFFile& file) { return m_saves.SerializeBlock(file); }

bool KTGame::SerializeWorld(QFFile& file) { return World().SerializeWorld(file); }

// The mission hears the command too and resets its own input state with the interface's.
void KTGame::ResetInput() { PostEvent(G::ResetInput); }

void KTGame::QuickSave()
{
    m_saves.QuickSave(GetMissionId());
    if (m_threadedInput) {
        // Events that gathered while the file was being written are dropped, and the interface is
        // told the pointer's place in their stead.
        Ui().SetPointerPosition(m_threadedInput->GetCursorPosition());
        m_threadedInput->ClearEvents();
    }
}

void KTGame::QuickLoad()
{
    KTGameDataServices& data = KTGameDataServices::Get();
    // The messenger's alternate mode takes part in choosing which quick save is meant.
    KTSaveGame* slot = KTMissionSaves::QuickLoadSlot(KTMessenger::GetInstance()->alternateMode);
    if (!slot) return;  // no quick save: nothing happens
    // The player is asked just when the save belongs to another mission; a refusal leaves
    // everything as it was.
    if (data.GetMissionId(slot) != GetMissionId() && !Pages().AskQuickLoadOtherMission()) return;
    // Loading waits for HandleEndCode, so the world is not replaced while a command is still being
    // dispatched.
    SetEndCode(EndCode::Load, slot);
}

void KTGame::ShowText(const std::u16string& text, int32_t frames)
{
    m_onScreenTexts.Show(text, frames, m_screenWidth, m_screenHeight);
}

namespace {

enum : int32_t {
    TextSpeakerLine = 418,
    TextBriefingGiven = 407,
    TextBriefingHeading = 408,
    ElementClassShifted = 4,  // its profile's rows start 21 lower
    kBriefingFrames = 100,
    kTicksBeforeBriefingLines = 10,
};

std::u16string BriefingText(int32_t id)
{
    std::u16string text;
    // A missing text gives this notice, so callers have something to show for any id.
    if (!Pages().GetMissionText(id, text)) text = u"Invalid short briefing ID...";
    return text;
}

}  // namespace

void KTGame::AddToHistory(const std::u16string& text) { m_history.Add(text); }

void KTGame::AddSpeakerLine(const std::u16string& speaker, const std::u16string& text)
{
    m_history.AddSpeakerLine(GetMenuText(TextSpeakerLine), speaker, text);
}

void KTGame::AddElementLine(KTElement* element, int32_t titleId, int32_t row, int32_t column)
{
    // For this class row 25 is read as row 4. The shift comes before the lookup, so callers pass
    // the same row for every class.
    if (World().GetElementClass(element) == ElementClassShifted) row -= 21;
    const std::u16string line = World().GetActorText(element, row, column);
    // A title id of -1 stands for the character's own name; any other value names a menu text used
    // as the speaker.
    AddSpeakerLine(titleId == -1 ? World().GetCharacterName(element) : GetMenuText(titleId), line);
}

void KTGame::AddPopupLine(KTElement* element, int32_t titleId, int32_t number)
{
    std::u16string line;
    // When the text cannot be had, the reason takes its place and goes into the history like a
    // normal line.
    switch (Pages().GetPopupText(number, line)) {
        case KTPageServices::PopupText::NoTexts:
            line = u"No popup texts for the current level !";
            break;
        case KTPageServices::PopupText::TableNotLoaded:
            line = u"Unable to find the text...";
            break;
        case KTPageServices::PopupText::NoSuchText:
            line = u"Invalid popup text ID...";
            break;
        case KTPageServices::PopupText::Found:
            break;
    }
    // A title wins over the element's name. With neither, the line goes in without a speaker.
    if (titleId != -1)
        AddSpeakerLine(GetMenuText(titleId), line);
    else if (element)
        AddSpeakerLine(World().GetCharacterName(element), line);
    else
        AddToHistory(line);
}

void KTGame::ShowShortBriefing(int32_t id, bool active, bool marked)
{
    KTShortBriefings* briefings = KTGameDataServices::Get().GetShortBriefings();
    // The record may be missing; the two texts below are shown all the same.
    if (briefings) briefings->Add(id, active, marked);
    ShowText(GetMenuText(TextBriefingGiven), kBriefingFrames);
    ShowText(BriefingText(id), kBriefingFrames);
}

void KTGame::ClearShortBriefing()
{
    // An inactive, marked entry of no briefing: the level load's reset of the record.
    KTShortBriefings* briefings = KTGameDataServices::Get().GetShortBriefings();
    if (briefings) briefings->Add(-1, false, true);
}

bool KTGame::ShowShortBriefingLine(int32_t id)
{
    KTShortBriefings* briefings = KTGameDataServices::Get().GetShortBriefings();
    // Acknowledged before the tick test, so the record and the result are right even when nothing
    // is shown.
    const bool result = briefings && briefings->Acknowledge(id);
    // During ticks 0 to 9 the line is neither shown nor added to the history.
    if (World().GetWorldTickCount() < kTicksBeforeBriefingLines) return result;
    const std::u16string line = FormatWide(u"%s : %s", {GetMenuText(TextBriefingHeading), BriefingText(id)});
    ShowText(line, kBriefingFrames);
    AddToHistory(line);
    return result;
}

void KTGame::DrawSubtitles() { m_onScreenTexts.Draw(m_screenWidth, m_screenHeight); }

// Gathers the figures, has them laid out and draws the result on surface 0. Its cost is not part
// of the interface time it shows, because Draw takes that time before calling it.
void KTGame::DrawDebugOverlay()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!KTMessenger::GetInstance()->debugOverlay || !draw || !draw->IsInitialised()) {
        // Resets the largest cache count, so the maximum starts afresh when the overlay is shown
        // again.
        m_overlay.Hidden();
        return;
    }
    KTOverlayInputs in;
    // Taken from the surface that is drawn on, not from the stored screen size, so the layout fits
    // the real target.
    in.width = draw->GetSurfaceWidth(0);
    in.height = draw->GetSurfaceHeight(0);
    in.bitDepth = draw->GetBitDepth();
    in.major = g_launchSettings.majorVersion;
    in.minor = g_launchSettings.minorVersion;
    in.build = g_launchSettings.buildNumber;
    in.suffix = g_launchSettings.versionSuffix;
    in.playMs = GetTimerElapsed();
    // The time of the pass so far, as the pass is still going on while this is drawn.
    in.passMs = platform::GetClock().TickCount() - m_passStart;
    in.tickTime = m_tickTime;
    in.viewDrawTime = m_viewDrawTime;
    in.interfaceDrawTime = m_interfaceDrawTime;
    Sound().GetMusicLevels(in.musicLevels, in.musicMode);
    in.musicPosition = int32_t(Sound().GetMusicPosition());
    Sound().GetCacheState(in.cacheCounters, in.cacheCount);
    std::vector<KTOverlayText> texts;
    std::vector<KTOverlayBox> boxes;
    m_overlay.Compose(in, m_frameTimes, texts, boxes);
    // All boxes are drawn before any text, so a filled box cannot cover a label, whatever order
    // the two lists were built in.
    for (const KTOverlayBox& b : boxes) {
        const QFGeoBoundingBox2D box(float(b.x0), float(b.y0), float(b.x1), float(b.y1));
        if (b.frameOnly)
            draw->DrawFrame(0, box, b.colour, 0);
        else
            draw->Fill(0, &box, b.colour, 0);
    }
    for (const KTOverlayText& t : texts) DrawShadowedLine(t.x, t.y, t.text);
}

void KTGame::TakeScreenshot() { SaveScreenshot(KTMessenger::GetInstance()->alternateMode); }

void KTGame::PostEvent(GameCommand code)
{
    // The message ends with this call. As this object is a listener, a command posted here also
    // comes back to its own HandleGameCommand.
    KTMessageCode message(code);
    Dispatch(message);
}

void KTGame::SetUiCaptured(bool taken)
{
    // Draw reads this later in the same pass to choose the status text. Listeners are told when
    // the input was taken, but not when it was free.
    m_interfaceTookInput = taken;
    if (taken) PostEvent(G::InterfaceTookInput);
}

void KTGame::OnDisplayChanged()
{
    Ui().ReconfigureInterface();
    PostEvent(G::ResetInput);
    // Subtitles are placed by the stored size, which would otherwise be that of the old mode.
    ReadScreenSize();
}

KTElement* KTGame::GetPortraitActor(uint16_t index) { return Ui().GetPortraitActor(index); }

void KTGame::StartTimer()
{
    // Starting a running timer changes nothing, so its beginning cannot move. Zero stands for
    // stopped.
    if (m_playTimerStart == 0) m_playTimerStart = Now();
}

void KTGame::StopTimer() { m_playTimerStart = 0; }

uint32_t KTGame::GetTimerElapsed() const { return m_playTimerStart == 0 ? 0 : Now() - m_playTimerStart; }

void KTGame::SetEndCode(EndCode code, KTSaveGame* argument)
{
    // Both are replaced together, so a slot from an earlier request cannot be paired with a new
    // code. The slot is not owned here.
    m_endCode = code;
    m_endArgument = argument;
}

void KTGame::Minimise()
{
    // Only asked for: the game goes inactive when the window reports it minimised or without
    // the focus. A window manager that does not iconify (or none) leaves the game running.
    KTStartupServices::Get().MinimiseWindow();
}

// Acts on the pending end code. True means that Run returns with the code in result; false means
// that the mission goes on, either because nothing ended it or because the request was dealt with
// here.
bool KTGame::HandleEndCode(EndCode& result)
{
    KTGameDataServices& data = KTGameDataServices::Get();
    const auto saveIntoContinue = [&](uint32_t missionId, uint32_t stamp) {
        // Writes the save the player can continue from; if no slot can be had, nothing is written.
        // Mission and stamp are parameters because a won mission is stored with zeros.
        if (KTSaveGame* slot = data.GetOrCreateSlot(GetMenuText(161), KTMissionSaves::kContinue))
            SerializeGame(missionId, stamp, slot, true);
    };
    // Resumes after a result page: the timer runs again, the sound returns to game mode and Run is
    // told to stay in its loop.
    const auto goOnPlaying = [&]() {
        StartTimer();
        Sound().SetMode(SoundMode::Game, true);
        return false;
    };
    switch (m_endCode) {
        case EndCode::Load:
            // A load without a slot, or whose file is gone, is dropped and the running mission
            // continues untouched.
            if (!m_endArgument || !FileExists(data.GetSlotFileName(m_endArgument))) {
                m_endCode = EndCode::None;
                return false;
            }
            if (data.GetMissionId(m_endArgument) != GetMissionId()) {
                result = EndCode::Load;  // another mission: the main loop starts it with the savegame
                return true;
            }
            // A save of this same mission is loaded into the running game, so the loop need not be
            // left.
            SerializeGame(GetMissionId(), data.GetCampaignStamp(), m_endArgument, false);
            m_endCode = EndCode::None;
            return false;
        case EndCode::Save:
            if (m_endArgument) SerializeGame(GetMissionId(), data.GetCampaignStamp(), m_endArgument, true);
            m_endCode = EndCode::None;
            return false;
        case EndCode::Restart:
            // The argument chooses reading over writing: the save made at the start is brought
            // back, and the mission continues from there.
            AutoSaveAtStart(false);
            m_endCode = EndCode::None;
            return false;
        case EndCode::QuitToTitle:
            StopTimer();
            // The totals are taken before the save and the profiles are written, so both are
            // written with them already counted.
            data.TakeCampaignTotals();
            saveIntoContinue(GetMissionId(), data.GetCampaignStamp());
            data.SaveProfiles();
            result = EndCode::QuitToTitle;
            return true;
        case EndCode::ToCampaignMap:
            Sound().SetMode(SoundMode::Menu, false);
            // The cursor may be hidden or have another shape at this point; it is made visible and
            // set to the pointer before the map takes over.
            KTStartupServices::Get().SetCursorOn(true);
            KTStartupServices::Get().SetCursor(CursorId::Pointer, true);
            result = EndCode::ToCampaignMap;
            return true;
        case EndCode::Accomplished: {
            data.EndMission(true);
            StopTimer();
            data.TakeCampaignTotals();
            Sound().PlayJingle(Jingle::MissionWon);
            saveIntoContinue(0, 0);  // a save between missions
            data.SaveProfiles();
            // The debriefing works on copies, so the mission's code and slot change just when it
            // reports a choice.
            EndCode code = m_endCode;
            KTSaveGame* slot = m_endArgument;
            if (Pages().RunDebriefing(code, slot)) SetEndCode(code, slot);
            Sound().SetMode(SoundMode::Menu, false);
            // The code stays at Load. Run skips the world's tick for that code, so nothing
            // overwrites it before the next pass loads the slot.
            if (m_endCode == EndCode::Load) return goOnPlaying();  // the next pass loads it
            // Only FailedToTitle goes on into the failure case below. Any other code, including an
            // unchanged Accomplished, is handed to the caller.
            if (m_endCode != EndCode::FailedToTitle) {
                result = m_endCode;
                return true;
            }
            [[fallthrough]];
        }
        case EndCode::FailedToTitle:
        case EndCode::FailedToMap: {
            StopTimer();
            data.TakeCampaignTotals();
            Sound().PlayJingle(data.GetCampaignSide() == 0 ? Jingle::MissionLostSideZero
                                                           : Jingle::MissionLostOtherSide);
            data.EndMission(false);
            std::u16string text, name;
            // The first reason that fits gives the text: all characters out, then a lost one by
            // name, then the world's end flag. If none fits, the page gets an empty text.
            if (World().AreAllPCsOut())
                text = GetMenuText(355);
            else if (World().GetLostPCName(name))
                text = FormatWide(GetMenuText(356), {name});
            else if (World().GetEndFlag())
                text = GetMenuText(data.GetCampaignSide() == 0 ? 420 : 419);
            EndCode code = EndCode::None;
            KTSaveGame* slot = nullptr;
            const bool chosen = Pages().RunMissionResult(text, code, slot);
            Sound().SetMode(SoundMode::Menu, false);
            if (chosen) {
                // As after a won mission, the Load code stays set and the next pass carries it
                // out.
                if (code == EndCode::Load) SetEndCode(code, slot);
                return goOnPlaying();
            }
            // Of the two failure codes, just FailedToMap leads to the map; the other leaves for
            // the title.
            result = m_endCode == EndCode::FailedToMap ? EndCode::FailedToMap : EndCode::QuitToTitle;
            return true;
        }
        default:
            return false;
    }
}

void KTGame::HandleInputEvents()
{
    KTMessenger* bus = KTMessenger::GetInstance();
    // The body runs at least once even with an empty queue, so held keys and scrolling at the
    // screen's edge go on while no new event comes. After that it takes one event per round until
    // the queue is empty.
    do {
        if (m_threadedInput && m_threadedInput->EventCount() > 0)
            m_threadedInput->PopEvent(m_pointerRecord, m_keyState);
        // A block silences movement, wheel and buttons, but the keys are still translated.
        if (bus->inputBlock) {
            m_pointerRecord.dx = m_pointerRecord.dy = m_pointerRecord.wheel = 0;
            m_pointerRecord.button0 = m_pointerRecord.button1 = m_pointerRecord.button2 = 0;
        }
        m_inputTranslator->TranslateKeys(m_keyState, KTGameInputTranslator::AllGroups);
        const QFGeoPoint2D p = Ui().GetPointerPosition();
        m_inputTranslator->EdgeScroll(p);

        // Read before routing, because this event may be the one that ends the hold.
        const bool worldHeld = World().IsLeftHeld() || World().IsRightHeld();
        bool taken;
        // The left button was held for the world and has now been let go. The interface still sees
        // the event to update its buttons, but the release counts as not taken. Otherwise a drag
        // begun in the world and ended over the interface would never be released there.
        if (m_pointerRecord.button0 == 0 && Ui().GetPointerButtons() == KTMessagePoint::LeftHeld &&
            worldHeld) {
            Ui().RouteEvent(m_pointerRecord, m_keyState, true);
            taken = false;
        } else {
            taken = Ui().RouteEvent(m_pointerRecord, m_keyState, worldHeld);
        }
        if (Ui().IsDragging() && (Ui().GetPointerButtons() & KTMessagePoint::LeftClick)) PostEvent(G::Drop);
        SetUiCaptured(taken);
        // The messages carry the pointer where this event put it: the position taken before the
        // event was routed is where the pointer stood one event earlier, and a click after one
        // jump of the pointer would act there.
        const QFGeoPoint2D at = Ui().GetPointerPosition();
        if (m_pointerRecord.dx != 0 || m_pointerRecord.dy != 0) {
            KTMessagePoint move(PointerCode::Move, at);
            Dispatch(move);
            // The record lives on between rounds and passes. Left as it is, the same movement
            // would be sent again with the next event.
            m_pointerRecord.dx = m_pointerRecord.dy = 0;
        }
        if (m_pointerRecord.wheel != 0) {
            KTMessagePoint wheel(PointerCode::Wheel, at, m_pointerRecord.wheel);
            Dispatch(wheel);
            m_pointerRecord.wheel = 0;
        }
        const uint16_t buttons = Ui().GetPointerButtons();
        // Movement and wheel above go out even when the interface took the event, but button
        // changes do not, so a click on the interface does not also act in the world.
        if (buttons != 0 && !taken) {
            KTMessagePoint edges(PointerCode::Buttons, at, buttons);
            Dispatch(edges);
        }
        m_pointerRecord.wheel = 0;
    } while (m_threadedInput && m_threadedInput->EventCount() > 0);
}

EndCode KTGame::Run()
{
    platform::Clock& clock = platform::GetClock();
    KTMessenger* bus = KTMessenger::GetInstance();
    bool firstPassDone = false;
    bool wasActive = true;

    m_pointerRecord = QFMouseRecord{};
    std::memset(m_keyState, 0, sizeof m_keyState);
    // Gives the translator and the interface an empty state first, so keys and buttons from before
    // the mission do not look held in the first pass.
    m_inputTranslator->TranslateKeys(m_keyState, KTGameInputTranslator::AllGroups);
    Ui().RouteEvent(m_pointerRecord, m_keyState, true);
    // The first round also gives the console its world and starts the play timer. The second sets
    // the pointer and empties the queue once more, for whatever came in meanwhile.
    for (int round = 0; round < 2; ++round) {
        if (m_threadedInput) {
            Ui().SetPointerPosition(m_threadedInput->GetCursorPosition());
            m_threadedInput->ClearEvents();
            if (round == 0) Ui().SetPointerHotSpot(m_threadedInput->GetHotSpot());
        }
        if (round == 0) {
            Console().GiveConsoleWorld();
            StartTimer();
        }
    }

    while (!KTApplication::IsQuitRequested()) {
        m_passStart = clock.TickCount();
        // This can only switch the game to inactive; coming back is not decided here.
        if (KTStartupServices::Get().IsWindowMinimised()) KTApplication::SetActive(false);
        if (!KTApplication::IsActive()) {
            // Asked for once when the game turns inactive, not on every waiting pass.
            if (wasActive) Minimise();
            wasActive = false;
            // Waits for a window message, so an inactive game does not spin. No input, tick or
            // drawing happens until it is active again.
            WaitAndDispatchMessage();
            continue;
        }
        wasActive = true;
        const uint32_t inputStart = clock.TickCount();
        // Comes before the end codes, so a command typed in this pass is acted on in this pass.
        HandleInputEvents();

        if (m_inGameMenuRequest) {
            // Cleared before the menu opens, so a request made while it is open is kept for the
            // next pass.
            m_inGameMenuRequest = false;
            m_resumePending = true;
            Sound().SetMode(SoundMode::Menu, false);
            RunInGameMenu();
        }
        if (!firstPassDone) {
            // Put off until the loop is running and done once. It comes before HandleEndCode, so
            // the sound is active even if this pass already ends the mission.
            Sound().Activate(m_mission);
            World().StartMobileSounds();
            firstPassDone = true;
        }
        EndCode result = EndCode::None;
        if (HandleEndCode(result)) return result;

        const uint32_t tickStart = clock.TickCount();
        // The tick's answer replaces the end code. It is skipped for a pending map or load
        // request, which would be lost, and while the world is frozen.
        if (!bus->worldFrozen && m_endCode != EndCode::ToCampaignMap && m_endCode != EndCode::Load)
            m_endCode = World().UpdateWorld();
        m_tickTime = clock.TickCount() - tickStart;

        Draw(true, true);
        // After the start or a menu, one frame is drawn before the keys are cleared and the sound
        // changes to game mode.
        if (m_resumePending) {
            m_inputTranslator->ClearKeys();
            std::memset(m_keyState, 0, sizeof m_keyState);
            m_resumePending = false;
            Sound().SetMode(SoundMode::Game, true);
        }
        Sound().Update();
        if (g_launchSettings.scriptsOn && !m_saves.postInitializeDone) {
            // Set before the call, and also when the script has no such function, so this block is
            // not entered again on the next pass.
            m_saves.postInitializeDone = true;
            Draw(true, true);
            if (Script().HasPostInitialize()) Script().CallPostInitialize();
        }
        if (!bus->worldFrozen) {
            // What is left of the pass's time since input began. The subtraction is signed, so a
            // pass that took too long gives a negative value and no sleep. With 40 ms allowed and
            // 25 used, it sleeps 15.
            const int32_t wait =
                int32_t(bus->slowFrames ? kSlowPassMs : kPassMs) - int32_t(clock.TickCount() - inputStart);
            if (wait > 0) clock.Sleep(uint32_t(wait));
        }
        std::memmove(m_frameTimes + 1, m_frameTimes, sizeof m_frameTimes - sizeof m_frameTimes[0]);
        m_frameTimes[0] = clock.TickCount() - m_passStart;
        bus->UpdatePointerRepeat();
        PumpMessages();
    }
    // A quit request leaves the loop without passing through HandleEndCode, so no continue save is
    // written on this way out.
    return EndCode::QuitToTitle;
}

void KTGame::Draw(bool cursorOn, bool flip)
{
    // While the world is frozen nothing is drawn or flipped, so the picture on the screen stays.
    if (KTMessenger::GetInstance()->worldFrozen) return;
    platform::Clock& clock = platform::GetClock();
    // Counts down from 29 to 0: 0 ticks give 1499 / 50 = 29, 50 ticks give 28 and 1499 give 0. The
    // arithmetic is unsigned, so the tick count must not go above 1499.
    Ui().UpdateClock((1499u - World().SlowedWorldTicks()) / 50u);
    uint32_t start = clock.TickCount();
    World().UpdateView();
    m_viewDrawTime = clock.TickCount() - start;
    start = clock.TickCount();
    Ui().UpdateInterface();
    World().UpdateDragDrop();
    DrawSubtitles();
    m_interfaceDrawTime = clock.TickCount() - start;
    DrawDebugOverlay();
    // A waiting cursor is applied once and then cleared. In that frame it takes precedence over
    // the status text.
    if (m_pendingCursor != CursorId::NoPending) {
        if (m_threadedInput) m_threadedInput->Cursor().SetCursor(m_pendingCursor, true);
        m_pendingCursor = CursorId::NoPending;
    } else if (m_interfaceTookInput) {
        // The second status text, its timer started again.
        constexpr int32_t InterfaceStatusText = 1;
        World().SetStatusMessage(InterfaceStatusText, 1);
    }
    // A mission that has just ended is not flipped, so the last finished picture stays until the
    // result page takes over.
    if (m_endCode == EndCode::FailedToTitle || m_endCode == EndCode::Accomplished ||
        m_endCode == EndCode::FailedToMap)
        return;
    // The input thread must not draw the cursor on the screen while it is flipped.
    const bool kept = m_threadedInput ? m_threadedInput->IsSoftwareCursorOn() : false;
    if (m_threadedInput) {
        // The lock is held from the drawing of the cursor into the frame until after the flip. The
        // cursor's own setting is put back at the end, so cursorOn affects this frame and nothing
        // later.
        platform::LockGuard cursor(m_threadedInput->CursorLock());
        m_threadedInput->SetSoftwareCursor(cursorOn && kept);
        m_threadedInput->Cursor().DrawCursor(false);
        if (flip) Flip();
        m_threadedInput->SetSoftwareCursor(kept);
    } else if (flip) {
        Flip();
    }
}

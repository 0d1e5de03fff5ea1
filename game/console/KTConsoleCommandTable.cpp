/*
 * Fills the console with its commands, each row joining the typed text, a handler and a help line.
 * Plain rows name a handler of the cheat, mission or report group; switches go through AddToggle,
 * which takes handler and help from the toggle table. The rows run in sequence, so moving one can
 * change which command a shortened line reaches. The handlers are only registered here and run
 * later, when a typed line matches.
 */
#include "game/console/KTConsoleCommandTable.h"

#include "game/console/KTCheatConsole.h"
#include "game/console/KTConsoleCheats.h"
#include "game/console/KTConsoleMissionCommands.h"
#include "game/console/KTConsoleReports.h"
#include "game/console/KTConsoleToggles.h"

namespace {

void OnHelp(KTCheatConsole& console, uint32_t, const std::vector<std::string>&) { console.ShowHelp(); }

// A switch of the toggle table, registered with the help its row gives.
void AddToggle(KTCheatConsole& console, const char* words)
{
    // The whole text, both words of BIG BROTHER included, is the key for handler and help alike,
    // so it must be spelled as in the toggle table.
    console.AddCommand(words, KTConsoleToggles::Handler(words), KTConsoleToggles::Row(words).help);
}

}  // namespace

// Matching compares only the words both sides have, and the first hit wins. A one-word STATUS row
// placed before the STATUS rows would take STATUS PC as well, with PC as its argument.
void KTConsoleCommandTable::Register(KTCheatConsole& console)
{
    using Cheats = KTConsoleCheats;
    using Mission = KTConsoleMissionCommands;
    using Reports = KTConsoleReports;
    AddToggle(console, "AI");
    console.AddCommand("ALARM", Mission::OnAlarm, "Reinforcement arriving...");
    console.AddCommand("ASSERTFALSE", Mission::OnAssertFalse, "Ok !");
    console.AddCommand("AWARE", Cheats::OnAware, "Display all NPCs");
    AddToggle(console, "BABYLON");
    AddToggle(console, "BIG BROTHER");
    console.AddCommand("TOMBLARD", Cheats::OnTomblard, "Stun all oponents.");
    console.AddCommand("CALL", Cheats::OnCall, "Call a PC's method");
    AddToggle(console, "COMPANIES");
    AddToggle(console, "DIES IRAE");
    AddToggle(console, "QUORVAL");
    AddToggle(console, "ELEVATION");
    AddToggle(console, "TRANNIK");
    // A second word only shortens the answer: EZB alone lists further lines to try, EZB 5 prints
    // just the first line.
    console.AddCommand("EZB", Mission::OnMoney, "Gives money");
    console.AddCommand("FPS", Mission::OnFps, "Display the FPS rate");
    console.AddCommand("FORGET", Mission::OnForget, "Check the current state of the memory");
    AddToggle(console, "FREEZE");
    console.AddCommand("FULLHOUSE", Cheats::OnFullHouse, "Give all PCs ammunition for all actions.");
    AddToggle(console, "FERNOCK");
    console.AddCommand("HADES", Cheats::OnHades, "Kill selected NPC");
    console.AddCommand("HELP", OnHelp, "Display this help.");
    AddToggle(console, "HIGHLANDER");
    // Words are compared whole, so the HIGHLANDER row before it does not catch HIGHLANDER2.
    AddToggle(console, "HIGHLANDER2");
    console.AddCommand("HONOLULU", Cheats::OnHonolulu, "Beam the selected NPC to Honolulu");
    console.AddCommand("LAST MAN STANDING", Cheats::OnLastManStanding,
                       "Beam all but the selected NPC to Honolulu");
    // LEVEL alone reaches this row too, as the missing second word is not compared.
    console.AddCommand("LEVEL TEXT", Cheats::OnLevelText, "Display all texts for the current level");
    console.AddCommand("LOOSE", Mission::OnLoose, "Loose this mission !");
    console.AddCommand("MISTER SANDMAN", Cheats::OnMisterSandman, "The PCs make a little nap.");
    console.AddCommand("MORPHEUS", Cheats::OnMorpheus, "Knock out selected NPC");
    AddToggle(console, "MOTION");
    AddToggle(console, "NOISE");
    console.AddCommand("NUKE", Cheats::OnNuke, "Kill all opponent in the level.");
    console.AddCommand("VELMORINE", Cheats::OnNothing, "Make the soldiers stupid in close combat.");
    AddToggle(console, "PROJECTION");
    AddToggle(console, "RAILROAD");
    console.AddCommand("ROTER ALARM", Cheats::OnNothing, "Alert all NPCs in the level");
    console.AddCommand("HALLOWGATE", Cheats::OnHallowgate, "Make all selected PC go to paradise.");
    AddToggle(console, "SHADOW");
    AddToggle(console, "SPHERE");
    // Three rows share OnStatus, which picks the report by the second word. STATUS alone stops at
    // this first row, and the handler then prints nothing.
    console.AddCommand("STATUS FRAMECACHE", Reports::OnStatus,
                       "Get information about the current sprite caching system.");
    console.AddCommand("STATUS HARDWARE", Reports::OnStatus, "Get information about the hardware used.");
    console.AddCommand("STATUS SHADOW", Reports::OnStatus, "Get Information about the sprite cache.");
    // Has a handler of its own because OnStatus knows no PC topic.
    console.AddCommand("STATUS PC", Reports::OnStatusPc, "Display the current status of all PC");
    // The handler only prints a line that points to AWARE; it changes no actor.
    console.AddCommand("UBIQUITY", Mission::OnUbiquity, "Unblip all actors.");
    console.AddCommand("WAKEUP", Cheats::OnWakeUp,
                       "When the currently selected NPC is sleeping, he wakes up.");
    console.AddCommand("WIN", Mission::OnWin, "Win this mission !");
    console.AddCommand("MOBERT", Cheats::OnMobert, "Knock out a PC.");
    console.AddCommand("DUVRENNE", Mission::OnDuvrenne, "Securization of all memory allocation !");
    AddToggle(console, "SEEKANDDESTROY");
    console.AddCommand("REPORT", Mission::OnReport, "Complete campaign state report");
    AddToggle(console, "LIGHT");
    AddToggle(console, "PCSIGHT");
    console.AddCommand("CAMPAIGN", Cheats::OnNothing, "Load campaign values (CAMPAIGN FILENAME)");
    console.AddCommand("I AM THE WINNER", Cheats::OnNothing, "Win the campaign !");
    AddToggle(console, "CESTLAZONE");
    console.AddCommand("OPTIMIZE", Reports::OnOptimize, "Try to optimize the custom memory manager.");
    console.AddCommand("CHROMA", Cheats::OnChroma, "Change the color of one PC on the fly.");
    AddToggle(console, "MATRIX");
    console.AddCommand("WEAPON", Cheats::OnWeapon, "Get a weapon (+ weapon ID).");
    AddToggle(console, "BLOOD");

    // The public commands share the developer commands' handlers and show no help.
    console.AddPublicCommand("IMMUNITY", KTConsoleToggles::Handler("HIGHLANDER"), "");
    // WINNER is a different word from WIN, so neither line reaches the other's row, though both
    // end the mission alike.
    console.AddPublicCommand("WINNER", Mission::OnWin, "");
    console.AddPublicCommand("BINGO", Cheats::OnFullHouse, "");
    console.AddPublicCommand("DISPLAY", Cheats::OnAware, "");
    console.AddPublicCommand("GHOST", KTConsoleToggles::Handler("FERNOCK"), "");
}

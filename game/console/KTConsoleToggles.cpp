/*
 * Turns a console command into the flip of one flag and the printing of the lines for the state it
 * reached. The table is built once, on first use, and each row pairs the command's words with a
 * function that finds its flag from the current world or null. A handler looks its row up when it
 * is made and keeps a pointer to it, but asks for the world and the flag afresh on each run. Flags
 * inside a world do not exist without one, and the command then does nothing; the program-wide
 * ones can be flipped with no world.
 */
#include "game/console/KTConsoleToggles.h"

#include "QFLibNG/QFErrorReporter.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/app/KTLaunchSettings.h"
#include "game/console/KTCheatConsole.h"
#include "game/elements/KTArtificialIntelligence.h"
#include "game/world/KTEngine.h"

namespace {

constexpr const char* kSource = "KTcheatconsole";

// A byte of the running world: none without one.
#define MG_WORLD_FLAG(member) \
    [](KTEngine* world) { return world ? KTConsoleFlag{&world->member, nullptr} : KTConsoleFlag{}; }

// The switch belongs to the world's view and is reached through an accessor, so the member macro
// above cannot name it.
KTConsoleFlag SeekPoints(KTEngine* world)
{
    return world ? KTConsoleFlag{&world->View().SeekPointsSwitch(), nullptr} : KTConsoleFlag{};
}
KTConsoleFlag InfiniteReserve(KTEngine* world)
{
    // This flag is a bool, so it goes into the second slot; the byte slot stays null and Flip
    // takes its other branch.
    return world ? KTConsoleFlag{nullptr, &world->infiniteReserve} : KTConsoleFlag{};
}
// This getter and the three after it ignore the world and point at program-wide data, so their
// commands work without a mission.
KTConsoleFlag RemarkTexts(KTEngine*) { return {&KTArtificialIntelligence::showRemarkTexts, nullptr}; }
KTConsoleFlag EnemiesFrozen(KTEngine*) { return {&KTArtificialIntelligenceBase::enemiesFrozen, nullptr}; }
KTConsoleFlag InvisiblePCs(KTEngine*) { return {&KTArtificialIntelligence::invisiblePCs, nullptr}; }
KTConsoleFlag Blood(KTEngine*) { return {nullptr, &g_launchSettings.bloodOn}; }

// The humans' sight reads the world's copy of the program-wide switch.
void CopyInvisibility(KTEngine* world, bool on)
{
    // FERNOCK's own flag exists without a world, so null can arrive here: the program-wide switch
    // has then been flipped and there is no copy to update.
    if (world) world->invisibility = on ? 1 : 0;
}

std::vector<KTConsoleToggle> MakeTable()
{
    // Each row gives only the first five members; the last three keep their defaults until the
    // loop below sets them for the few commands that need them.
    std::vector<KTConsoleToggle> rows = {
        {"AI",
         "Display AI information.",
         MG_WORLD_FLAG(aiDisplay),
         {"Drag box around NPC to display AI log"},
         {"AI log display off"}},
        {"BABYLON",
         "Display all NPC remarks on screen.",
         RemarkTexts,
         {"Patati Patata Bla Bla Laber Rhabarber Patatitata..."},
         {"Shht !"}},
        {"BIG BROTHER",
         "Display some actor infos.",
         MG_WORLD_FLAG(actorInfoDisplay),
         {"Actor infos displayed !"},
         {"Actors infos hidden !"}},
        {"COMPANIES",
         "Display the company numbers",
         MG_WORLD_FLAG(companyDisplay),
         {"Company number displayed"},
         {"Company number hidden"}},
        {"QUORVAL",
         "Show all 3D-obstacles !",
         MG_WORLD_FLAG(obstacle3DDisplay),
         {"3D-obstacles displayed."},
         {"3D-obstacles hidden."}},
        {"ELEVATION",
         "Display bonds (yellow, red when crossed), character elevation (blue) and character movement "
         "(white).",
         MG_WORLD_FLAG(elevationDisplay),
         {"Elevation display enabled."},
         {"Elevation display disabled."}},
        {"TRANNIK",
         "Show the graph of the pathfinder.",
         MG_WORLD_FLAG(pathGraphDisplay),
         {"The seven bridges of Koenigsberg."},
         {"Graph hidden."}},
        {"FREEZE",
         "Freeze / unfrost all NPCs in the level.",
         EnemiesFrozen,
         {"Enemies frozen."},
         {"Enemies defrosted."}},
        {"FERNOCK",
         "Make all PCs invisible for other characters.",
         InvisiblePCs,
         {"Invisibility On."},
         {"Invisibility Off."}},
        {"HIGHLANDER",
         "All PCs become invulnerable.",
         MG_WORLD_FLAG(pcInvulnerable),
         {"PCs invulnerable"},
         {"PCs vulnerable"}},
        {"HIGHLANDER2",
         "All adversaries become invulnerable.",
         MG_WORLD_FLAG(npcInvulnerable),
         {"NPCs invulnerable"},
         {"NPCs vulnerable"}},
        {"MOTION",
         "Show all motion obstacles & doors.",
         MG_WORLD_FLAG(motionDisplay),
         {"Motion obstacles displayed."},
         {"Motion obstacles hidden."}},
        {"PROJECTION",
         "Show all 3D-projection areas.",
         MG_WORLD_FLAG(projectionDisplay),
         {"Projection areas displayed."},
         {"Projection areas hidden."}},
        {"RAILROAD",
         "Display railroads.",
         MG_WORLD_FLAG(railroadDisplay),
         {"Railroads displayed."},
         {"Railroads hidden."}},
        {"LIGHT",
         "Display light zones",
         MG_WORLD_FLAG(railroadDisplay),
         {"Light zones on.\n"},
         {"Light zones off.\n"}},
        {"SHADOW",
         "Display the free shadow polygon.",
         MG_WORLD_FLAG(scrollTuning),
         {"Free shadow polygon enabled"},
         {"Free shadow polygon disabled"}},
        {"SPHERE",
         "Display the shadow polygon sphere.",
         MG_WORLD_FLAG(shadowSphereDisplay),
         {"Sphere on."},
         {"Sphere off."}},
        {"SEEKANDDESTROY",
         "Display all seek points",
         SeekPoints,
         {"Seek points displayed"},
         {"Seek points hidden"}},
        {"PCSIGHT", "Enable PC view cone", MG_WORLD_FLAG(pcSight), {"PCs can't see.\n"}, {"PCs can see.\n"}},
        {"CESTLAZONE",
         "Display script zones.",
         MG_WORLD_FLAG(scriptZoneDisplay),
         {"Script zone display enabled."},
         {"Script zone display disabled."}},
        {"MATRIX",
         "Get unlimited slow motion time.",
         InfiniteReserve,
         {"You feel the matrix"},
         {"The matrix vanishes"}},
        {"BLOOD", "See blood.", Blood, {"Blood !"}, {"No blood !"}},
        {"NOISE",
         "Display ranges of walk noise of the PCs.",
         MG_WORLD_FLAG(noiseDisplay),
         {"Noise display enabled.", "  White circles: Noises",
          "  Black circles: Deafness because of covering noises, explosions etc...",
          "  A NPC can hear a nois when he resp. his black circle is entirely within a white circle."},
         {"Noise display disabled."}},
        {"DIES IRAE",
         "Divine intervention against enemies.",
         MG_WORLD_FLAG(divineIntervention),
         {"Dies irae, dies illa!", "Solvet saeclum in favilla,", "Teste David cum Sibylla.",
          "Quaaaantus tremor est futuuuhurus", "Quaaaando iudex est ventuuuhurus",
          "Cuncta stricte discussurus!"},
         {"Dona eis requiem..."}},
    };
    for (KTConsoleToggle& row : rows) {
        // A std::string, so that the comparisons below look at the text and not at addresses. They
        // must match the rows above letter for letter: a row renamed only up there would silently
        // fall back to the defaults.
        const std::string words = row.words;
        row.plain = words == "HIGHLANDER" || words == "HIGHLANDER2" || words == "MATRIX" || words == "BLOOD";
        row.needsArgument = words == "BIG BROTHER";
        if (words == "FERNOCK") row.after = CopyInvisibility;
    }
    return rows;
}

#undef MG_WORLD_FLAG

}  // namespace

bool KTConsoleFlag::Flip()
{
    // Any nonzero byte counts as set: 4 becomes 0 and the next flip makes it 1, so two flips need
    // not restore the old value.
    if (byte) {
        *byte = *byte ? 0 : 1;
        return *byte != 0;
    }
    if (truth) {
        *truth = !*truth;
        return *truth;
    }
    return false;
}

const std::vector<KTConsoleToggle>& KTConsoleToggles::Table()
{
    // Never changed after the first call builds it, so pointers to its rows stay valid; the
    // handlers depend on that.
    static const std::vector<KTConsoleToggle> table = MakeTable();
    return table;
}

const KTConsoleToggle& KTConsoleToggles::Row(const std::string& words)
{
    // The match is exact, case and spaces included.
    for (const KTConsoleToggle& row : Table())
        if (words == row.words) return row;
    ReportError(true, kSource, __LINE__, "VERBOTEN : The console has no switch \"%s\" !", words.c_str());
    // Reached only if the report returns; the first row keeps the returned reference valid.
    return Table().front();
}

KTConsoleHandler KTConsoleToggles::Handler(const std::string& words)
{
    // Looked up here and not on each run, so a word list without a row is reported when the
    // handler is made, before anyone types the command.
    const KTConsoleToggle* row = &Row(words);
    return [row](KTCheatConsole& console, uint32_t wordCount, const std::vector<std::string>&) {
        if (row->needsArgument && wordCount < 2) return;
        KTEngine* world = console.World();
        // Taken anew on each run, because a pointer kept from an earlier world would dangle once
        // that world is gone.
        KTConsoleFlag flag = row->flag(world);
        if (!flag.Exists()) return;
        const bool on = flag.Flip();
        // Runs after the flip because it needs the new state, which also picks the lines: with
        // enemiesFrozen at 0, FREEZE sets it to 1 and prints "Enemies frozen."
        if (row->after) row->after(world, on);
        for (const std::string& line : on ? row->setLines : row->clearLines) {
            if (row->plain)
                console.Print(line);
            else
                console.PrintMarkup(line);
        }
    };
}

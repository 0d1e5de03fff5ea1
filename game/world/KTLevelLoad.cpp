/*
 * Builds a playable level from two chunked files, the proto-level and the mission. Run opens both,
 * takes the map name from the mission's first chunk, sizes the grid from the map picture, then
 * lets Pass walk each file and hand the chunks it knows to readers from a table. The readers fill
 * the world, its grid and the loader's own fields, and some chunks refer by index to what earlier
 * ones stored, so the order of chunks and passes matters. Once both files are read, the team's
 * characters are created at the collected points, actors are checked where they stand, and the
 * first selection is sent.
 */
#include "game/world/KTLevelLoad.h"

#include <cstdlib>
#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPicturePacked.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFSurfaceHost.h"
#include "game/app/KTArchive.h"
#include "game/app/KTChunks.h"
#include "game/app/KTGame.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTProfileManager.h"
#include "game/level/KTHikingGuide.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTLevelZoneReader.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPatchEffect.h"
#include "game/level/KTPatchLevel.h"
#include "game/level/KTPatchSector.h"
#include "game/level/KTProtoLevel.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSightObstacle.h"
#include "game/navigation/KTPathFinder.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelChunkReaders.h"

namespace {
// The bit of a sight obstacle's flags that makes it a projection area.
constexpr uint32_t ProjectionAreaBit = 4;
// A ground material of this or more stands for the level's default one.
constexpr uint32_t MaterialCount = 10;
// In a 16-bit index field this means no entry; ReadBeamMePoints then skips the lookup of a
// projection area.
constexpr uint16_t NoIndex = 0xFFFF;

struct ReadFailure {};

// A field read where the chunk ends early: the chunk layer reports the size when the chunk
// ends, but a read must not run past its data first.
template <class T>
T Read(QFFile& file, const char* chunk)
{
    // Starts from zero, so the result is defined even when the read delivers nothing.
    T value{};
    if (file.ReadWriteValue(value) < 0)
        ReportError(true, "KTengine", __LINE__, "STRENGSTENS UNTERSAGT : Chunk \"%s\" ends inside a record !",
                    chunk);
    return value;
}

// The element group's sub-chunks; any other is skipped whole.
struct ElementGroupReader {
    uint32_t tag;
    std::function<void(KTLevelLoad&, QFFile&)> read;
};
// std::function lets plain member functions stand beside the lambda, which fixes ReadTargets'
// second argument: targets in this group are marked as not coming from the proto-level.
const ElementGroupReader kElementGroupReaders[] = {
    {KTChunkTag("PRIS"), &KTLevelLoad::ReadPCs},
    {KTChunkTag("TGET"), [](KTLevelLoad& l, QFFile& f) { l.ReadTargets(f, false); }},
    {KTChunkTag("GOOD"), &KTLevelLoad::ReadBeamMePoints},
    {KTChunkTag("CIVI"), &KTLevelLoad::ReadCivilians},
    {KTChunkTag("EVIL"), &KTLevelLoad::ReadSoldiers},
};
}  // namespace

// One ambient light for the whole program: the light zones and the grid's heights read the
// level's, so the world keeps no copy of its own.
float KTAmbientLight() { return KTLightZone::ambientLight; }
void KTSetAmbientLight(float light) { KTLightZone::ambientLight = light; }

// The order of these lines does not decide what is read first. Pass looks a tag up here, and the
// order of the chunks in the file decides when each reader runs.
const std::vector<KTLevelChunkReader>& ProtoLevelChunkReaders()
{
    // Built once, on the first call; the returned reference stays valid for the rest of the
    // program.
    static const std::vector<KTLevelChunkReader> readers = {
        {KTChunkTag("TGET"), nullptr, 0.0f, [](KTLevelLoad& l, QFFile& f) { l.ReadTargets(f, true); }},
        {KTChunkTag("ANIM"), "Loading elements", 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.ReadAnimations(f); }},
        {KTChunkTag("SGHT"), "Loading sight info from file", 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.Level().LoadSightObstacles(f); }},
        {KTChunkTag("SND "), "Loading sound sources data from file", 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.ReadSounds(f); }},
        {KTChunkTag("MAT "), "Loading material from file", 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.Level().LoadMaterials(f); }},
        {KTChunkTag("MISC"), "Loading misc info from file", 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.ReadMiscInfo(f); }},
        {KTChunkTag("MOVE"), "Loading motion info from file", 10.0f,
         [](KTLevelLoad& l, QFFile& f) {
             // The path finder is handed the level's graph and area lists, so this chunk has to be
             // read into the level before LoadGraph runs.
             l.Level().LoadMotionChunk(f);
             l.World().PathFinder().LoadGraph(l.Level().graph, l.Level().activeAreas,
                                              l.Level().inactiveAreas);
         }},
        {KTChunkTag("LIFT"), "Loading lifts from file", 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.Level().LoadLifts(f); }},
        {KTChunkTag("LZ2 "), nullptr, 1.0f, [](KTLevelLoad& l, QFFile& f) { l.Level().LoadLightZones(f); }},
        {KTChunkTag("CORN"), nullptr, 0.0f, [](KTLevelLoad& l, QFFile& f) { l.Level().LoadCorners(f); }},
        {KTChunkTag("BUIL"), "Loading buildings from file", 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.Level().LoadBuildings(f); }},
        {KTChunkTag("BOND"), "Loading bond info from file", 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.Level().LoadBonds(f); }},
        {KTChunkTag("PAT "), "Loading background patch", 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.ReadPatches(f); }},
        {KTChunkTag("GRYZ"), nullptr, 0.0f, [](KTLevelLoad& l, QFFile& f) { l.ReadGreyZones(f); }},
        {KTChunkTag("JZ  "), nullptr, 1.0f, [](KTLevelLoad& l, QFFile& f) { l.Zones().LoadJumpZones(f); }},
        {KTChunkTag("MASK"), "Loading mask and sector info from file", 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.Zones().LoadMasks(f); }},
    };
    return readers;
}

// "PAT " stands in both tables with the same reader, so either file can bring patches. "GUYS"
// names elements by their position in the world's list, so in the file it must follow the chunks
// that create those elements, whatever its place here.
const std::vector<KTLevelChunkReader>& MissionChunkReaders()
{
    static const std::vector<KTLevelChunkReader> readers = {
        {KTChunkTag("CART"), nullptr, 1.0f, [](KTLevelLoad& l, QFFile& f) { l.ReadMobiles(f); }},
        {KTChunkTag("BONU"), nullptr, 1.0f, [](KTLevelLoad& l, QFFile& f) { l.ReadBonuses(f); }},
        {KTChunkTag("SCRP"), nullptr, 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.Zones().LoadScriptSectors(f); }},
        {KTChunkTag("PWAY"), nullptr, 1.0f, [](KTLevelLoad& l, QFFile& f) { l.World().Ways().LoadChunk(f); }},
        {KTChunkTag("AI  "), nullptr, 1.0f,
         [](KTLevelLoad& l, QFFile& f) { KTLevelAI::LoadAIData(f, l.World().Grid()); }},
        {KTChunkTag("PAT "), "Loading background patch", 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.ReadPatches(f); }},
        // The door data's progress is a random step of -10 to +10: the bar may move back.
        {KTChunkTag("RDOR"), nullptr, 0.0f, [](KTLevelLoad& l, QFFile& f) { l.ReadDoors(f); }},
        {KTChunkTag("GUYS"), "Loading building tenants", 1.0f,
         [](KTLevelLoad& l, QFFile& f) { l.ReadBuildingTenants(f); }},
        {KTChunkTag("ELEM"), nullptr, 0.0f, [](KTLevelLoad& l, QFFile& f) { l.ReadElements(f); }},
    };
    return readers;
}

KTLevelLoad::KTLevelLoad(KTEngine& world, QFSurfaceHost* surfaces, const KTLevelLoadSettings& settings,
                         KTLevelLoadHost* host)
    : m_world(world),
      m_surfaces(surfaces),
      m_settings(settings),
      m_host(host ? *host : m_standIn),
      m_zones(std::make_unique<KTLevelZoneReader>(world.Grid()))
{
}

// Defined here, where KTLevelZoneReader is a complete type, because the unique_ptr member needs
// that to delete it.
KTLevelLoad::~KTLevelLoad() = default;

KTProtoLevel& KTLevelLoad::Level() { return m_world.ProtoLevel(); }
KTLevelZoneReader& KTLevelLoad::Zones() { return *m_zones; }

void KTLevelLoad::Advance(float step) { m_host.Advance(step); }

// Gives false when one of the files does not open and the report returns; the world is then only
// partly set up. The steps lean on each other: head before map, map before the passes, both passes
// before gates, team and placement.
bool KTLevelLoad::Run()
{
    // With folder "L", proto-level "A" and mission "B" the two paths are L\A.lwp and L\B.lwm.
    const std::string protoPath = m_settings.folder + "\\" + m_settings.protoLevelName + ".lwp";
    const std::string missionPath = m_settings.folder + "\\" + m_settings.missionFileName + ".lwm";
    // The level's way points, script sectors and patches bind their script classes while they
    // read, by the launch setting.
    KTScriptable::SetScriptsOn(m_settings.scriptsOn);
    if (KTSound* sound = KTSound::GetInstance()) m_world.LinkSound(*sound);
    QFFile proto, mission;
    if (proto.Open(protoPath, QFFile::ModeRead) != 0) {
        ReportError(true, "KTengine", __LINE__, "STRENGSTENS UNTERSAGT : Unable to open proto-level file !");
        return false;
    }
    // Each file is wrapped in one outer chunk. It stays open while the inner chunks are read and
    // is closed after both passes.
    BeginChunk(proto, KTChunkTag("LWPL"), 1);
    if (mission.Open(missionPath, QFFile::ModeRead) != 0) {
        ReportError(true, "KTengine", __LINE__, "STRENGSTENS UNTERSAGT : Unable to open mission file !");
        return false;
    }
    BeginChunk(mission, KTChunkTag("LWMI"), 1);

    // Read before the proto-level although it lies in the mission file: it names the map to load,
    // and its level id is what "MISC" is compared with during the proto-level's pass.
    ReadHead(mission);
    m_host.Print("Loading background");
    // Gives the level and the grid their size before the chunk readers start filling the grid.
    LoadMapFiles();
    KTSetAmbientLight(AmbientLightOf(m_settings.lightValue));

    // The proto-level goes first because mission chunks point into what it loaded: "GOOD", for
    // one, names sight obstacles and sectors by index.
    Pass(proto, "proto-level", true);
    // The AI's places of the last level go before the mission's are read.
    KTLevelAI::ClearForLevel();
    Pass(mission, "mission", false);
    EndChunk(mission);
    EndChunk(proto);
    // The colour tables draw shadows in the world's colour from here on.
    if (KTFrameHolder* frames = KTFrameHolder::Instance()) frames->ApplyShadowColour();

    // Both files can add sectors and patches to the grid, so the cell tables, gates and strap
    // points wait until the two passes are over.
    m_world.Grid().CompileCellTables();
    Level().LinkGates();
    Level().CheckStrapPoints();
    // Both files read: the graph's masks as a level starts, the door leaves' lines with them.
    m_world.PathFinder().OpenAllSectors();
    // The team joins after the files are read, so the element positions that "GUYS" names are
    // resolved against a list without team characters in it.
    CreateTeamPCs();
    // With scripts off the class is not even looked up, and its absence is no error.
    if (m_settings.scriptsOn && !m_world.BindClass("StartUp"))
        ReportError(true, "KTengine", __LINE__,
                    "AUF WIEDERSEHEN : Structural error in KTD, a Level is missing its startup script.");
    // The last mission's briefing record does not carry over into this level.
    if (KTGame* game = KTGame::GetCurrent(); game && m_settings.missionRecords) game->ClearShortBriefing();
    PlaceActors();
    FinishWorld();
    return true;
}

// Does what needs the full element list. The world's start companion may be null; the colour
// cycles, the centring of the view and the aggression rating are then left out, while the
// selection or floor message is still sent.
void KTLevelLoad::FinishWorld()
{
    KTWorldMissionStart* start = m_world.Companions().start;
    // Walks a copy of the list, so an element that joins or leaves during AfterLevelLoad cannot
    // upset the loop. One that joins there is not visited.
    for (KTWorldElement* element : std::vector<KTWorldElement*>(m_world.Elements()))
        element->AfterLevelLoad(m_settings.elementDisplaySwitch);
    // Taken after the loop, so it includes whatever joined during AfterLevelLoad.
    m_world.loadedElementCount = static_cast<uint32_t>(m_world.Elements().size());

    // The first activated player character in the world's order is selected. ReadPCs switched the
    // mission's own characters off, so the choice falls on a team character unless something has
    // activated one of them since.
    KTWorldElement* first = nullptr;
    for (int32_t id : m_world.PlayerCharacters()) {
        KTWorldElement* pc = m_world.FindById(id);
        if (pc && pc->IsActivated()) {
            first = pc;
            break;
        }
    }
    // Cleared at the end of loading, so nothing counted while the elements were set up enters the
    // mission's tally.
    m_world.civilianVictims = 0;
    if (start) start->StepColourCycles();
    if (first) {
        // The view is moved to the character before the selection message goes out.
        if (start) start->CenterViewOnElement(first->Id());
        KTMessageData select(ElementCommand::SelectAlone, first->AsElement());
        KTMessenger::GetInstance()->Dispatch(select);
    } else {
        // With nobody to select, the floor is set from the view's band instead, or from band 0
        // without a start companion.
        KTMessageCode band(GameCommand::SetFloorFromView, start ? start->ViewBand() : 0);
        KTMessenger::GetInstance()->Dispatch(band);
    }
    // Who perceives whom among the characters, the objects and the targets.
    m_world.RegisterInitialDetectables();
    if (!start) return;

    // The reset has to precede the ratings, or it would wipe them out again. The ids are copied
    // first for the same reason as the elements above.
    start->ResetMissionAggression();
    for (int32_t id : std::vector<int32_t>(m_world.PlayerCharacters())) start->RatePCAggression(id);
}

void KTLevelLoad::ReadHead(QFFile& file)
{
    // "HEAD" is always the first chunk: beginning it refuses any other.
    m_chunk = "HEAD";
    BeginChunk(file, KTChunkTag("HEAD"), 3);
    headLevelId = Read<uint32_t>(file, m_chunk);
    // Not used, but it must be consumed so that the map name is read from the right byte.
    Read<uint32_t>(file, m_chunk);
    if (!SerializeString(file, mapName))
        ReportError(true, "KTengine", __LINE__,
                    "STRENGSTENS UNTERSAGT : Chunk \"HEAD\" ends inside the map name !");
    // Consumed although unused: the chunk layer checks the size when the chunk ends.
    Read<uint32_t>(file, m_chunk);
    EndChunk(file);
}

void KTLevelLoad::LoadMapFiles()
{
    // Needs mapName, so ReadHead must have run.
    const std::string base = m_settings.folder + "\\" + mapName;
    const std::string mapPath = base + ".map";
    // For a map named "M", side variant 1 takes M_PO.min and any other value takes M.min. The
    // large map is M.map either way.
    const std::string minimapPath = base + (m_settings.sideVariant == 1 ? "_PO" : "") + ".min";
    QFPicturePacked map, minimap;
    // A level without its picture has no size for the grid or the view: it cannot be played.
    if (!map.Load(mapPath) || map.Width() == 0 || map.Height() == 0)
        ReportError(true, "KTengine", __LINE__, "STRENGSTENS UNTERSAGT : Unable to load map picture \"%s\" !",
                    mapPath.c_str());
    Advance(10.0f);
    // The level's size is that of the map picture in pixels; the minimap has no influence on it.
    m_world.levelSize = QFGeoVector2D(map.Width(), map.Height());
    if (!minimap.Load(minimapPath) || minimap.Width() == 0 || minimap.Height() == 0)
        ReportError(true, "KTengine", __LINE__,
                    "STRENGSTENS UNTERSAGT : Unable to load minimap picture \"%s\" !", minimapPath.c_str());
    // The grid counts in cells, so CellsFor converts the pixel width and height first.
    m_world.Grid().SetSize(CellsFor(map.Width()), CellsFor(map.Height()));
    // Without a surface host the sizes above still stand, so the level can load with no picture
    // drawn.
    if (m_surfaces) {
        m_world.mapSurface = m_surfaces->CreateSurface(map.Width(), map.Height(), 0);
        m_world.minimapSurface = m_surfaces->CreateSurface(minimap.Width(), minimap.Height(), 0);
        // A negative handle means that the surface could not be created; the copy is then left out
        // and loading goes on.
        if (m_world.mapSurface >= 0) map.BlitToSurface(*m_surfaces, m_world.mapSurface);
        if (m_world.minimapSurface >= 0) minimap.BlitToSurface(*m_surfaces, m_world.minimapSurface);
    }
    Advance(10.0f);
}

// The tag is only peeked at here. Each reader begins and ends its own chunk and must leave the
// file right behind it, because the next peek starts from there.
void KTLevelLoad::Pass(QFFile& file, const char* /*fileName*/, bool proto)
{
    const auto& readers = proto ? ProtoLevelChunkReaders() : MissionChunkReaders();
    while (const std::optional<uint32_t> tag = PeekChunkTag(file)) {
        const KTLevelChunkReader* reader = nullptr;
        // No break is needed, since neither table holds a tag twice. If one did, its last line
        // would win.
        for (const KTLevelChunkReader& r : readers)
            if (r.tag == *tag) reader = &r;
        if (!reader) {
            SkipChunk(file);
            continue;
        }
        if (reader->text) m_host.Print(reader->text);
        Advance(reader->progress);
        reader->read(*this, file);
        // The ids can be compared only now that "MISC" has been read, headLevelId being known
        // since ReadHead. The report is not fatal and the load continues; a proto-level without
        // this chunk is not compared at all.
        if (*tag == KTChunkTag("MISC") && miscLevelId != headLevelId)
            ReportError(false, "KTengine", __LINE__,
                        "ACHTUNG : Proto-level and mission do not match (This may cause crashes) !");
    }
}

void KTLevelLoad::ReadMiscInfo(QFFile& file)
{
    m_chunk = "MISC";
    BeginChunk(file, KTChunkTag("MISC"), 2);
    miscLevelId = Read<uint32_t>(file, m_chunk);
    Read<uint8_t>(file, m_chunk);
    // ReadBeamMePoints falls back on this value, which is in place by then because the proto-level
    // is read before the mission.
    m_world.Grid().defaultGroundMaterial = Read<uint32_t>(file, m_chunk);
    EndChunk(file);
}

// Passing over the chunk still has to move the file behind it, or Pass would peek at the same tag
// again without end.
void KTLevelLoad::ReadSounds(QFFile& file)
{
    // Without a sound system (or with this level's sources in it already) they are passed over.
    if (KTSound* sound = KTSound::GetInstance(); sound && m_settings.missionRecords)
        sound->ReadLevelSounds(file);
    else
        SkipChunk(file);
}

// This chunk is a container: it holds a number of sub-chunks, each begun and ended by its own
// reader, much as Pass does for a whole file.
void KTLevelLoad::ReadElements(QFFile& file)
{
    m_chunk = "ELEM";
    BeginChunk(file, KTChunkTag("ELEM"), 2);
    const uint16_t count = Read<uint16_t>(file, m_chunk);
    for (uint16_t i = 0; i < count; ++i) {
        // The groups share a progress of 20 evenly: with five groups each adds 4. A count of zero
        // never gets here, so there is no division by zero.
        Advance(20.0f / count);
        const std::optional<uint32_t> tag = PeekChunkTag(file);
        if (!tag)
            ReportError(true, "KTengine", __LINE__,
                        "STRENGSTENS UNTERSAGT : Chunk \"ELEM\" holds fewer than %u groups !",
                        static_cast<unsigned>(count));
        bool read = false;
        for (const ElementGroupReader& reader : kElementGroupReaders)
            if (reader.tag == *tag) {
                reader.read(*this, file);
                read = true;
            }
        // An unknown group still counts as one of the announced groups, so it uses up one turn of
        // the loop.
        if (!read) SkipChunk(file);
    }
    // The group readers put their own tags in m_chunk, so this chunk's name is set back.
    m_chunk = "ELEM";
    EndChunk(file);
}

// Each record becomes a point kept in m_points, where CreateTeamPCs later finds it to put a team
// member there. The fields have to be read in exactly this order, the unused ones included.
void KTLevelLoad::ReadBeamMePoints(QFFile& file)
{
    m_chunk = "GOOD";
    KTFastFindGrid& grid = m_world.Grid();
    BeginChunk(file, KTChunkTag("GOOD"), 3);
    const uint16_t count = Read<uint16_t>(file, m_chunk);
    for (uint16_t i = 0; i < count; ++i) {
        auto point = std::make_unique<KTBeamMePoint>();
        // Two declarators are evaluated from left to right, so x is read before y. As two
        // arguments of one call the reads could happen in either order and swap the coordinates.
        const int16_t x = Read<int16_t>(file, m_chunk), y = Read<int16_t>(file, m_chunk);
        point->position = QFGeoPoint2D(x, y);
        point->direction = Read<uint32_t>(file, m_chunk);
        point->idleValue = Read<uint32_t>(file, m_chunk);
        const uint16_t area = Read<uint16_t>(file, m_chunk);
        if (area != NoIndex) {
            // The index counts obstacles in the order the file stored them, so it must be looked
            // up in the file-order list. The range is checked before At is called.
            auto& obstacles = grid.SightObstaclesInFileOrder();
            if (area >= obstacles.Count())
                ReportError(true, "KTengine", __LINE__,
                            "DA FÄLLT MIR NICHTS MEHR EIN ! Chunk \"GOOD\" record %u names projection area "
                            "%u of %u !",
                            static_cast<unsigned>(i), static_cast<unsigned>(area),
                            static_cast<unsigned>(obstacles.Count()));
            KTSightObstacle* obstacle = obstacles.At(area);
            // The bit has the value 4: flags of 5 pass, flags of 3 are reported.
            if (!(obstacle->flags & ProjectionAreaBit))
                ReportError(true, "KTengine", __LINE__,
                            "DA FÄLLT MIR NICHTS MEHR EIN ! Beam-me (%d,%d) not lying on projection area !",
                            x, y);
            if (!obstacle->screenBox.Contains(point->position))
                ReportError(true, "KTengine", __LINE__,
                            "DA FÄLLT MIR NICHTS MEHR EIN ! Beam-me (%d,%d) map position not lying in "
                            "projection area "
                            "screen box !",
                            x, y);
            point->projectionArea = obstacle;
        }
        // Unlike the projection area, the sector is required. 0xFFFF has no special meaning here
        // and goes through the same range check as other values.
        const uint16_t sector = Read<uint16_t>(file, m_chunk);
        if (sector >= grid.Sectors().Count())
            ReportError(true, "KTengine", __LINE__,
                        "DA FÄLLT MIR NICHTS MEHR EIN ! Chunk \"GOOD\" record %u names sector %u of %u !",
                        static_cast<unsigned>(i), static_cast<unsigned>(sector),
                        static_cast<unsigned>(grid.Sectors().Count()));
        point->sector = grid.Sectors().At(sector);
        point->layer = Read<uint16_t>(file, m_chunk);
        // The floor count itself is still accepted: with a count of 3, layers 0 to 3 pass and 4 is
        // reported.
        if (point->layer > grid.FloorCount())
            ReportError(true, "KTengine", __LINE__,
                        "AUF WIEDERSEHEN : Beam-me at (%f,%f) lying on wrong layer (%d) !",
                        static_cast<double>(x), static_cast<double>(y), point->layer);
        // Compared in full width before it is narrowed to a byte. Narrowed first, 259 would become
        // 3 and pass for a valid material.
        const uint32_t material = Read<uint32_t>(file, m_chunk);
        point->groundMaterial =
            static_cast<uint8_t>(material < MaterialCount ? material : grid.defaultGroundMaterial);
        // Ten bytes follow, one for each flag, and only the lowest bit of each counts. Byte n sets
        // bit n, so 1, 0, 1 and then zeros add 1 and 4, which makes 5.
        for (uint16_t bit = 0; bit < 10; ++bit)
            if (Read<uint8_t>(file, m_chunk) & 1) point->flags |= static_cast<uint16_t>(1u << bit);
        point->index = i;
        // A byte other than zero announces a script class name; after a zero no string follows.
        // The byte stands on the left of the && so that it is consumed in both cases.
        if (Read<uint8_t>(file, m_chunk) != 0 && !SerializeString(file, point->scriptClass))
            ReportError(true, "KTengine", __LINE__,
                        "STRENGSTENS UNTERSAGT : Chunk \"GOOD\" record %u ends inside its script class !",
                        static_cast<unsigned>(i));
        Read<uint8_t>(file, m_chunk);
        // The point is stored only once its whole record has been read, so a report thrown midway
        // leaves no half-filled point behind.
        m_points.push_back(std::move(point));
    }
    EndChunk(file);
    m_world.beamMePoints = static_cast<uint32_t>(m_points.size());
}

// Describes one element chunk to ReadElementChunk. The callers fill it by position in braces, so
// moving a field changes what they pass: ReadPCs' closing true, false, true are shown,
// addedByElement and fromMission. With fromMission set, kind, code and shown are not used.
struct KTLevelLoad::ElementChunk {
    const char* tag;
    uint32_t version;
    uint32_t kind;
    KTElementClassCode code;
    bool shown;
    // Objects join the world while they read their record.
    bool addedByElement = false;
    // The mission's own player characters are made and read by the factory's mission reader.
    bool fromMission = false;
};

namespace {

// The element record an element chunk's loader is reading, and the profile it named that its
// table lacks, for the loader's report.
struct ReadingRecord {
    // Tells ReportMissingProfile whether a loader is waiting to make the report itself.
    bool reading = false;
    // Null as long as the record has named no missing profile.
    const char* missingTable = nullptr;
    uint32_t missingId = 0;
};
// Shared by the whole file because ReportMissingProfile is called from inside an element's
// reading. It serves one record at a time: a scope inside another would clear the outer one's note
// when it ends.
ReadingRecord g_readingRecord;

// Clears the note on leaving, also when the reading throws. Otherwise a later missing profile
// outside any record would be noted and never reported.
struct ReadingRecordScope {
    ReadingRecordScope() { g_readingRecord = {true, nullptr, 0}; }
    ~ReadingRecordScope() { g_readingRecord = {}; }
    ReadingRecordScope(const ReadingRecordScope&) = delete;
    ReadingRecordScope& operator=(const ReadingRecordScope&) = delete;
};

// The id's four characters, the first in the lowest byte; what is not printable shows as '?'.
std::string ProfileIdText(uint32_t id)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>((id >> (8 * i)) & 0xFF);
        text += c >= 0x20 && c < 0x7F && c != '"' ? static_cast<char>(c) : '?';
    }
    return text;
}

}  // namespace

// Works in two ways. While a record is being read it only notes the table and the id, and
// ReadElementChunk uses the note if the element then fails; at other times it reports at once.
// Only the pointer to the table's name is kept, so the name must outlive the reading of the
// record.
void KTLevelLoad::ReportMissingProfile(const char* table, uint32_t id)
{
    if (g_readingRecord.reading) {
        // The loader reports it with the chunk and the record once the element gave up.
        g_readingRecord.missingTable = table;
        // A second missing profile in the same record replaces the first, so the report names the
        // last one.
        g_readingRecord.missingId = id;
        return;
    }
    ReportError(
        true, "KTengine", __LINE__,
        "STRENGSTENS UNTERSAGT : A record names profile \"%s\" (0x%08X), which is not in the %s table !",
        ProfileIdText(id).c_str(), static_cast<unsigned>(id), table);
}

// Creates, reads and adds one element per record and returns their ids in file order. The after
// function, if given, sees each element once it is read. On a failure whose report returns, the
// ids made so far come back and the chunk is not ended.
std::vector<int32_t> KTLevelLoad::ReadElementChunk(QFFile& file, const ElementChunk& chunk,
                                                   const std::function<void(KTWorldElement& element)>& after)
{
    std::vector<int32_t> made;
    m_chunk = chunk.tag;
    // Puts the first character in the highest byte: "PRIS" gives 0x50524953. This is the reverse
    // of a profile id, whose first character is the lowest byte. The casts to uint8_t keep a
    // negative char from spilling ones into the bytes above it.
    const uint32_t tag = uint32_t(uint8_t(chunk.tag[0])) << 24 | uint32_t(uint8_t(chunk.tag[1])) << 16 |
                         uint32_t(uint8_t(chunk.tag[2])) << 8 | uint32_t(uint8_t(chunk.tag[3]));
    BeginChunk(file, tag, chunk.version);
    const uint16_t count = Read<uint16_t>(file, m_chunk);
    // May be null when no factory is installed. Each record then takes the same way out as one
    // whose element could not be made.
    KTElementFactory* factory = KTElementFactory::Get();
    for (uint16_t i = 0; i < count; ++i) {
        if (chunk.fromMission) {
            KTWorldElement* pc = factory ? factory->LoadFromMission(file, m_world) : nullptr;
            if (!pc) {
                ReportError(true, "KTengine", __LINE__,
                            "STRENGSTENS UNTERSAGT : Chunk \"%s\" record %u cannot be read !", chunk.tag,
                            static_cast<unsigned>(i));
                return made;
            }
            // The factory has already read the record, so the character only has to join the
            // world, and the rest of the loop does not apply to it.
            m_world.AddElement(pc, true, true, -1);
            made.push_back(pc->Id());
            continue;
        }
        // Held here until the world takes it: a record that fails, or a fatal report thrown while
        // it is read, takes the element along. One that joined the world while reading is the
        // world's already.
        const auto giveUp = [this](KTWorldElement* e) {
            if (m_world.IndexOf(e) < 0) delete e;
        };
        // A unique_ptr does not call its deleter for a null pointer, so giveUp is not run when the
        // factory returned nothing.
        std::unique_ptr<KTWorldElement, decltype(giveUp)> element(
            factory ? factory->Create(chunk.kind, chunk.code, chunk.shown) : nullptr, giveUp);
        if (!element) {
            ReportError(true, "KTengine", __LINE__,
                        "STRENGSTENS UNTERSAGT : Chunk \"%s\" record %u: no element class of code 0x%04X !",
                        chunk.tag, static_cast<unsigned>(i), static_cast<unsigned>(chunk.code));
            return made;
        }
        bool read = false;
        ReadingRecord reading;
        {
            ReadingRecordScope scope;
            read = element->LoadFromLevel(file, m_world);
            // Copied before the block ends, because the scope's destructor clears the shared note.
            reading = g_readingRecord;
        }
        if (!read) {
            // The half-read element goes before the report, which may throw. The message needs
            // nothing from it, only the copied note and the record's number.
            element.reset();
            if (reading.missingTable)
                ReportError(
                    true, "KTengine", __LINE__,
                    "STRENGSTENS UNTERSAGT : Chunk \"%s\" record %u names profile \"%s\" (0x%08X), which "
                    "is not in the %s table !",
                    chunk.tag, static_cast<unsigned>(i), ProfileIdText(reading.missingId).c_str(),
                    static_cast<unsigned>(reading.missingId), reading.missingTable);
            else
                ReportError(true, "KTengine", __LINE__,
                            "STRENGSTENS UNTERSAGT : Chunk \"%s\" record %u cannot be read !", chunk.tag,
                            static_cast<unsigned>(i));
            return made;
        }
        // Runs before the element is added below, so what ReadTargets and ReadAnimations set is in
        // place when it joins the world.
        if (after) after(*element);
        // An object that did not join while reading would be lost: it joins here.
        if (!chunk.addedByElement || m_world.IndexOf(element.get()) < 0)
            m_world.AddElement(element.get(), true, true, -1);
        // Let go only after AddElement has returned. If that call throws, giveUp still decides by
        // the world's list whether the element has to be deleted.
        KTWorldElement* taken = element.release();
        made.push_back(taken->Id());
    }
    m_chunk = chunk.tag;
    EndChunk(file);
    return made;
}

// Takes the fromMission way through ReadElementChunk. The characters are switched off only after
// the whole chunk is read and they have joined the world.
void KTLevelLoad::ReadPCs(QFFile& file)
{
    // The mission's own player characters wait until the script lets the player command them.
    for (int32_t id : ReadElementChunk(file,
                                       {"PRIS", 1, KTElementKind::PlayerCharacter,
                                        KTElementClassCode::PlayerCharacter, true, false, true},
                                       nullptr)) {
        KTWorldElement* pc = m_world.FindById(id);
        // The flag's setter tells the bus (command 12) itself.
        if (pc) pc->SetActivated(false);
    }
}

// Serves two chunks of the same layout: the proto-level's own "TGET" and the one inside the
// mission's "ELEM". Each target carries the flag that tells which one it came from.
void KTLevelLoad::ReadTargets(QFFile& file, bool fromProtoLevel)
{
    ReadElementChunk(file, {"TGET", 7, KTElementKind::Target, KTElementClassCode::Target, true},
                     [fromProtoLevel](KTWorldElement& e) { e.SetFromProtoLevel(fromProtoLevel); });
}

void KTLevelLoad::ReadCivilians(QFFile& file)
{
    ReadElementChunk(file, {"CIVI", 6, KTElementKind::Civilian, KTElementClassCode::Civilian, false},
                     nullptr);
}

// A soldier's record can add more than one element, since the objects he carries join the world
// too. The ids ReadElementChunk returns cover the soldiers alone.
void KTLevelLoad::ReadSoldiers(QFFile& file)
{
    ReadElementChunk(file, {"EVIL", 6, KTElementKind::Soldier, KTElementClassCode::Soldier, false}, nullptr);
}

void KTLevelLoad::ReadMobiles(QFFile& file)
{
    ReadElementChunk(file, {"CART", 2, KTElementKind::Mobile, KTElementClassCode::Mobile, true}, nullptr);
}

// The last true says that objects add themselves while reading. ReadElementChunk then adds only
// those it does not find in the world's list, so none is added twice.
void KTLevelLoad::ReadBonuses(QFFile& file)
{
    ReadElementChunk(file, {"BONU", 2, KTElementKind::Object, KTElementClassCode::Object, false, true},
                     nullptr);
}

void KTLevelLoad::ReadAnimations(QFFile& file)
{
    // An effect's record may name its own code; the fixed effects of a level are plain effects.
    ReadElementChunk(file, {"ANIM", 2, KTElementKind::Effect, KTElementClassCode::Effect, true},
                     [](KTWorldElement& e) { e.SetClassCode(KTElementClassCode::Effect); });
}

void KTLevelLoad::ReadBuildingTenants(QFFile& file)
{
    m_chunk = "GUYS";
    // The level's buildings in the grid's table order, which is the order "BUIL" read them in.
    std::vector<KTSectorBuilding*> levelBuildings;
    // Picks the buildings out of all sectors without changing their order, so building b of the
    // chunk is levelBuildings[b].
    auto& sectors = m_world.Grid().Sectors();
    for (uint32_t s = 0; s < sectors.Count(); ++s)
        if (auto* building = dynamic_cast<KTSectorBuilding*>(sectors.At(s)))
            levelBuildings.push_back(building);
    BeginChunk(file, KTChunkTag("GUYS"), 2);
    const uint16_t buildings = Read<uint16_t>(file, m_chunk);
    // Fewer buildings than the level has are accepted: with 2 named out of 5, the first two get
    // tenants and the other three are left alone.
    if (buildings > levelBuildings.size())
        ReportError(true, "KTengine", __LINE__,
                    "DA FÄLLT MIR NICHTS MEHR EIN ! Chunk \"GUYS\" names %u buildings, the level has %u !",
                    static_cast<unsigned>(buildings), static_cast<unsigned>(levelBuildings.size()));
    // Drops earlier lists and makes one empty list for each building named, so a building without
    // tenants still has its place.
    m_world.buildingTenants.assign(buildings, {});
    for (uint16_t b = 0; b < buildings; ++b) {
        const uint16_t tenants = Read<uint16_t>(file, m_chunk);
        for (uint16_t t = 0; t < tenants; ++t) {
            const uint16_t index = Read<uint16_t>(file, m_chunk);
            // A position in the element list as the load built it, in creation order: the objects
            // a soldier carries joined the list before the soldier did.
            const std::vector<KTWorldElement*>& elements = m_world.Elements();
            // An index beyond the list gives null, so it ends in the same report as an empty
            // place.
            KTWorldElement* element = index < elements.size() ? elements[index] : nullptr;
            if (!element)
                ReportError(true, "KTengine", __LINE__,
                            "DA FÄLLT MIR NICHTS MEHR EIN ! Chunk \"GUYS\" building %u tenant %u names "
                            "element %u of %u !",
                            static_cast<unsigned>(b), static_cast<unsigned>(t), static_cast<unsigned>(index),
                            static_cast<unsigned>(m_world.Elements().size()));
            if (KTElementKind::IsHuman(element->Kind())) {
                // The tenant is recorded twice, by id in the world's list and as an actor in the
                // building itself. The two must be kept in step.
                m_world.buildingTenants[b].push_back(element->Id());
                levelBuildings[b]->AddTenant(element->AsLevelActor());
            } else {
                // Not fatal: the occupant is left out of both records and the next one is read.
                ReportError(false, "KTengine", __LINE__, "VERBOTEN : A building occupant is not a human !");
            }
        }
        // One unused byte closes each building's list; without this read the next tenant count
        // would start a byte too early.
        Read<uint8_t>(file, m_chunk);
    }
    EndChunk(file);
}

void KTLevelLoad::CreateTeamPCs()
{
    std::vector<KTCharacterSlot*> slots;
    // The host gets bare pointers, and m_points keeps owning the points. The members AssignGroup
    // puts into the slots are read back below through the same objects.
    for (auto& point : m_points) slots.push_back(point.get());
    m_host.AssignGroup(slots);
    KTElementFactory* factory = KTElementFactory::Get();
    for (uint32_t i = 0; i < m_points.size() && i < m_world.beamMePoints; ++i) {
        KTBeamMePoint& point = *m_points[i];
        KTWorldElement* pc =
            point.member && factory
                ? factory->Create(KTElementKind::PlayerCharacter, KTElementClassCode::PlayerCharacter, true)
                : nullptr;
        if (!pc) {
            // A point without a character still registers an empty script object in its turn
            // instead of being passed over.
            m_world.RegisterEmptyScriptObject();
            continue;
        }
        // The character is bound before it is prepared, and both happen before AddElement, so the
        // element joins the world complete.
        pc->BindCharacter(point.member);
        pc->PrepareForMission(point);
        m_world.AddElement(pc, true, true, -1);
    }
}

// Checks where each actor stands, by floor first and then by area, and enters only player
// characters that pass both into their sectors. One standing in an obstacle is reported, keeps its
// place and enters no sector here.
void KTLevelLoad::PlaceActors()
{
    KTFastFindGrid& grid = m_world.Grid();
    for (int32_t id : m_world.Actors()) {
        KTWorldElement* actor = m_world.FindById(id);
        QFGeoPoint2D point;
        uint16_t floor = 0;
        QFGeoBoundingBox2D area;
        // Standing fills the point, the floor and the area. When it returns false they hold
        // nothing to check.
        if (!actor || !actor->Standing(point, floor, area)) continue;
        if (floor > grid.FloorCount())
            ReportError(true, "KTengine", __LINE__,
                        "AUF WIEDERSEHEN : Character at (%f,%f) lying on wrong layer (%d) !",
                        static_cast<double>(point.x), static_cast<double>(point.y), floor);
        else if (!grid.IsAreaFree(area, floor))
            ReportError(false, "KTengine", __LINE__, "VERBOTEN : Character at (%f,%f) lying in an obstacle !",
                        static_cast<double>(point.x), static_cast<double>(point.y));
        else if (KTElementKind::IsPlayerCharacter(actor->Kind()))
            EnterStartSectors(*actor, point);
    }
}

// A character placed inside a sector has crossed no border to get there, so the sectors around the
// starting position are told directly.
void KTLevelLoad::EnterStartSectors(KTWorldElement& pc, const QFGeoPoint2D& position)
{
    KTLevelActor* actor = pc.AsLevelActor();
    // Both kinds of sector take a level actor, so an element that is none has nothing to enter.
    if (!actor) return;
    // Only the areas elements stand in count who enters them; the level's start is no gate.
    if (auto* area = dynamic_cast<KTSectorMotionArea*>(pc.GetCurrentSector())) area->OnEnter(actor, nullptr);
    auto& patches = m_world.Grid().Patches();
    for (uint32_t p = 0; p < patches.Count(); ++p) {
        KTPatch* patch = patches.At(p);
        if (!patch) continue;
        // Gathers the sectors of all the patch's states, not just one of them, and the trigger
        // sector last. They are collected before any is told, so a change to the patch during
        // OnElementInside cannot disturb the walk.
        std::vector<KTPatchSector*> sectors;
        for (uint32_t s = 0; s < patch->states.Count(); ++s)
            for (uint32_t i = 0; i < patch->states.At(s).sectors.Count(); ++i)
                sectors.push_back(patch->states.At(s).sectors.At(i));
        if (patch->triggerSector) sectors.push_back(patch->triggerSector);
        for (KTPatchSector* sector : sectors)
            if (sector && sector->ContainsPoint(position)) sector->OnElementInside(actor);
    }
}

void KTLevelLoad::ReadPatches(QFFile& file)
{
    // While the chunk is read, a patch's effect is the effect element of the registered element
    // classes; the factory installed before is put back after, also when a report throws.
    struct FactoryScope {
        // Initialised before the constructor's body runs, so it holds the old factory by the time
        // the new one is installed.
        KTPatchEffectFactory previous = PatchEffectFactory();
        FactoryScope()
        {
            SetPatchEffectFactory([]() -> std::unique_ptr<KTPatchEffect> {
                KTElementFactory* factory = KTElementFactory::Get();
                KTWorldElement* element =
                    factory ? factory->Create(KTElementKind::Effect, KTElementClassCode::Effect, true)
                            : nullptr;
                // The cast gives the same object seen as a patch effect, not a copy, so the
                // returned pointer owns the element itself.
                if (auto* effect = dynamic_cast<KTPatchEffect*>(element))
                    return std::unique_ptr<KTPatchEffect>(effect);
                // An element that is no patch effect is dropped and the patch gets null. Deleting
                // a null pointer does nothing, so the case without a factory needs no check.
                delete element;
                return nullptr;
            });
        }
        ~FactoryScope() { SetPatchEffectFactory(std::move(previous)); }
    } scope;
    // Each patch's effect joins the world's elements; the patch keeps driving it.
    KTPatchLevel(m_world.Grid()).LoadPatches(file, [this](KTPatch& patch) {
        // Casts back from the effect to the world element. The result is null when the patch has
        // no effect or its effect is no element; the patch then keeps what it has.
        auto* element = dynamic_cast<KTWorldElement*>(patch.effect);
        if (!element) return;
        // The patch gives up ownership and release drops the pointer without deleting, because the
        // world takes the element next. Left with the patch, it would have two owners.
        static_cast<void>(patch.TakeEffect().release());
        m_world.AddElement(element, true, true, -1);
    });
}

void KTLevelLoad::ReadGreyZones(QFFile& file)
{
    // The map surface was made in LoadMapFiles, which runs before both passes.
    KTPatchLevel(m_world.Grid()).LoadGreyZones(file, m_world.backgroundSurface, m_world.mapSurface);
}

void KTLevelLoad::ReadDoors(QFFile& file)
{
    // A draw of 0 gives -10 and one of 32767 gives +10. The step is made here because a line of
    // the table can hold only a fixed progress.
    Advance(static_cast<float>(QFRandom()) * 20.0f / 32767.0f - 10.0f);
    // The doors' profiles are looked up by id while the chunk is read; without a profile manager
    // the answer is null.
    KTPatchLevel(m_world.Grid()).LoadDoors(file, [](uint32_t id) -> const KTObjectProfile* {
        KTProfileManager* profiles = KTProfileManager::GetInstance();
        return profiles ? profiles->FindObjectProfile(id) : nullptr;
    });
}

#pragma once
// Loading one mission into a freshly built world: the proto-level file (".lwp") and the mission
// file (".lwm"), each one pass over its chunks, then the group's player characters and the
// placement checks. Every index a level file names is checked against its table; a bad one
// stops loading with a report that names the chunk and the record.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/world/KTBeamMePoint.h"

class KTEngine;
class KTWorldElement;
class KTLevelZoneReader;
class KTProtoLevel;
class QFFile;
class QFGeoPoint2D;
class QFSurfaceHost;

// What the level load asks of the rest of the game: the loading screen and the campaign. The
// world services implement it; a load given none runs with KTLevelLoadStandIn. The level's
// sounds ("SND ") go to the sound system (KTSound).
class KTLevelLoadHost {
public:
    virtual ~KTLevelLoadHost() = default;
    // The loading screen's progress, and a text shown on it.
    virtual void Advance(float step) = 0;
    virtual void Print(const char* text) = 0;
    // The campaign fills the beam-me slots with members of the player's group.
    virtual void AssignGroup(const std::vector<KTCharacterSlot*>& slots) = 0;
};

// Until a host is given: nothing shown, and no slot gets a member.
class KTLevelLoadStandIn final : public KTLevelLoadHost {
public:
    void Advance(float) override {}
    void Print(const char*) override {}
    void AssignGroup(const std::vector<KTCharacterSlot*>&) override {}
};

struct KTLevelLoadSettings {
    std::string folder = "Data\\Levels";
    std::string protoLevelName;
    std::string missionFileName;
    // The mission profile's light value, -10 .. 10.
    float lightValue = 0.0f;
    // The campaign's side variant: 1 takes the "_PO" minimap.
    int32_t sideVariant = 0;
    bool scriptsOn = true;
    // The player's graphic setting handed to every element.
    uint8_t elementDisplaySwitch = 1;
    // The load resets what the running mission keeps outside the world: the sound system's
    // sources of the level and the mission's short briefing. A world built beside the running
    // one, to read a savegame of the same mission into, leaves both as they are: the sources
    // are this level's already, and the savegame brings its own briefings.
    bool missionRecords = true;
};

class KTLevelLoad {
public:
    // Without a host the stand-in answers.
    KTLevelLoad(KTEngine& world, QFSurfaceHost* surfaces, const KTLevelLoadSettings& settings,
                KTLevelLoadHost* host = nullptr);
    ~KTLevelLoad();

    // Fatal reports on every structural fault; true when the level is loaded.
    bool Run();

    // The geometry the proto-level's readers fill: the world's.
    KTProtoLevel& Level();
    KTLevelZoneReader& Zones();
    KTEngine& World() { return m_world; }
    // The readers of the chunk tables.
    void ReadMiscInfo(QFFile& file);
    void ReadSounds(QFFile& file);
    void ReadElements(QFFile& file);
    void ReadBeamMePoints(QFFile& file);
    // The element chunks: each record made through the element factory, read by the element
    // and registered at the end of the element list.
    void ReadPCs(QFFile& file);
    void ReadTargets(QFFile& file, bool fromProtoLevel);
    void ReadCivilians(QFFile& file);
    void ReadSoldiers(QFFile& file);
    void ReadMobiles(QFFile& file);
    void ReadBonuses(QFFile& file);
    void ReadAnimations(QFFile& file);
    void ReadBuildingTenants(QFFile& file);
    void ReadPatches(QFFile& file);
    void ReadGreyZones(QFFile& file);
    void ReadDoors(QFFile& file);

    // The group's player characters at the points the campaign filled; an empty script-object
    // entry for every other point.
    void CreateTeamPCs();

    // ---- Characters whose record names no profile ----
    // A civilian or a soldier is made from the profile its record names. Its class calls this
    // for a record naming none and answers that it cannot read the record: the loader then
    // stops the level with a fatal report naming the chunk, the record and the id. Outside the
    // loaders the report is made here, without chunk and record.
    static void ReportMissingProfile(const char* table, uint32_t id);
    // ---- end of the missing profiles ----

    std::vector<std::unique_ptr<KTBeamMePoint>>& BeamMePoints() { return m_points; }
    uint32_t headLevelId = 0;
    uint32_t miscLevelId = 0;
    std::string mapName;

    // The level's ambient light from the profile's light value.
    static float AmbientLightOf(float lightValue) { return (lightValue + 10.0f) * 0.05f; }
    // Grid cells across a side of that many pixels.
    static uint32_t CellsFor(uint32_t pixels) { return (pixels + 63) / 64; }

private:
    void ReadHead(QFFile& file);
    void LoadMapFiles();
    void Pass(QFFile& file, const char* fileName, bool proto);
    void Advance(float step);
    void PlaceActors();
    // A player character placed at the level's start: the area it stands in counts it in, and
    // every patch sector that holds its position is told it is inside.
    void EnterStartSectors(KTWorldElement& pc, const QFGeoPoint2D& position);
    // After the placement checks: every element brought up to date, the view on the first
    // activated player character, the NPCs' first notice and the aggression rating.
    void FinishWorld();
    struct ElementChunk;
    // Reads the chunk's records; after is given every element once it has read its record. The
    // ids of the elements made, in file order.
    std::vector<int32_t> ReadElementChunk(QFFile& file, const ElementChunk& chunk,
                                          const std::function<void(KTWorldElement& element)>& after);

    KTEngine& m_world;
    QFSurfaceHost* m_surfaces;
    KTLevelLoadSettings m_settings;
    KTLevelLoadStandIn m_standIn;
    KTLevelLoadHost& m_host;
    std::vector<std::unique_ptr<KTBeamMePoint>> m_points;
    std::unique_ptr<KTLevelZoneReader> m_zones;
    const char* m_chunk = "";  // the chunk being read, for reports
};

// The level's ambient light, 0.5 until a level sets it.
float KTAmbientLight();
void KTSetAmbientLight(float light);

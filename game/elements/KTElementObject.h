#pragma once
// Every portable thing of the world: weapons, ammunition, clubs, keys, documents, bribes,
// grenades and other stuff, each a row of the object table. An object lies on the map, is
// carried in a human's inventory, is held in a human's hands, or flies after a throw. It keeps
// one sprite per way it can look (lying, flying as a grenade, and held by each of seven
// character figures), all on the element's one placement; the current one is drawn. A lit
// grenade counts down and explodes; a thrown knife homes in on its NPC. Owner, holder, thrower
// and detector are element ids resolved through the world for each call.

#include <array>
#include <cstdint>
#include <memory>

#include "QFLibNG/QFVector3.h"
#include "game/elements/KTElement.h"
#include "game/level/KTMapPosition.h"
#include "game/level/KTRepulsivePoint.h"

class KTElementActorHuman;
class KTEngine;
class KTObjectProfile;
class KTSprite;

class KTElementObject : public KTElement {
public:
    static constexpr const char* ClassName = "KTElementObject";
    static constexpr uint32_t SpriteCount = 9;
    // The sprite modes: lying, flying as a grenade, then the held sprites by the holder's figure.
    static constexpr uint32_t GroundMode = 0;
    static constexpr uint32_t ThrownMode = 1;
    static constexpr uint32_t FirstHeldMode = 2;
    static constexpr uint32_t HeldFigureCount = 7;
    // The holder's figure of each held sprite (modes 2 to 8) and the sprite's profile in the
    // "Weapons" script.
    static constexpr const char* HeldFigures[HeldFigureCount] = {
        "MAFIA Short", "MAFIA Tall", "MAFIA Elegant", "MAFIA Scarvo", "MAFIA Geant", "COP Geant", "COP Velk"};
    static constexpr const char* HeldScript = "Weapons";
    static constexpr const char* ThrownScript = "Grenade";
    static constexpr const char* ThrownProfile = "BONUS ThrowingGrenade";
    // The animations of a flight and of its landing.
    static constexpr uint32_t FlightAnimation = 531;
    static constexpr uint32_t LandingAnimation = 530;
    // Seen ticks count up to this; the pickup bubble shows while they are 1 to BubbleTicks.
    static constexpr uint32_t SeenTicksLimit = 201;
    static constexpr uint32_t BubbleTicks = 200;
    // A fuse shows its seconds every this many ticks.
    static constexpr int32_t FuseTicksPerSecond = 25;
    // A homing knife hits within this squared distance, else it steps this far.
    static constexpr float KnifeHitDistance2 = 400.0f;
    static constexpr float KnifeStepLength = 20.0f;
    // The blast: every element within this many radii with a free line is hit; nearer than the
    // full-damage share of the radius it takes the full value.
    static constexpr float BlastReach = 2.0f;
    static constexpr float FullDamageShare = 0.4f;
    static constexpr uint32_t BlastFragments = 16;
    // The blast's directions are flattened in y as the map's ground is.
    static constexpr float FragmentYFactor = 0.8191521f;
    static constexpr int32_t LightOverrideTicks = 7;
    // The repulsive point's radii.
    static constexpr float RepulsionInner = 5.0f;
    static constexpr float RepulsionRing = 10.0f;
    // The outline colour: RGB (255, 247, 90).
    static constexpr uint8_t OutlineRed = 255, OutlineGreen = 247, OutlineBlue = 90;
    // The overhead pictures: the evidence icon and the pickup bubble.
    static constexpr uint16_t EvidenceIcon = 270;
    static constexpr uint16_t BubbleIcon = 383;
    // The cursors over an object: securing evidence, collecting, and not collecting.
    static constexpr uint16_t SecureCursor = 316;
    static constexpr uint16_t CollectCursor = 172;
    static constexpr uint16_t NoCollectCursor = 173;
    // The interaction of an acting character.
    static constexpr int32_t ActorInteraction = 2;

    explicit KTElementObject(uint32_t kind = KTElementKind::Object, bool shown = false);
    // Every sprite goes with the object.
    ~KTElementObject() override;

    // Prepares the object for play: the profile and its amount, and with a world the sprites,
    // the frame surface and the world's lists; with a holder it joins the holder's inventory.
    // False (reported) when there is no profile.
    // The sprites of every mode and the frame surface, from the profile: what InitFromProfile
    // does with a world. A savegame makes its objects without one, for the world adds them
    // itself, and gives them their graphics so.
    void BuildGraphics();
    bool InitFromProfile(const KTObjectProfile* profile, KTElementActorHuman* holder, KTEngine* world,
                         uint16_t detectionMask);
    // The BONU record; the object joins the world while it reads. A profile id that names no
    // object profile stops the read (the loader reports the record and the id).
    bool LoadFromLevel(QFFile& file, KTEngine& world) override;
    // The current sprite by the holder's figure (the ground or thrown sprite without one). A
    // figure without a held sprite is fatal once the object has its sprites.
    void SetHolder(KTElementActorHuman* human, bool thrown);
    // A new detector restarts the seen ticks.
    void SetDetector(int32_t humanId);

    void CollectShape(KTGridList<KTRepulsivePoint>& points, KTGridList<KTSectorLine>& lines,
                      const KTPlacementElement& mover) override;
    bool AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t actorId) override;
    void SetInteractionCursor(int32_t kind, int32_t actorId);
    bool Interact(int32_t kind, const QFGeoPoint2D& point, int32_t actorId, uint16_t flags) override;
    // Which overhead icons show: the evidence icon, and the pickup bubble of a lying object
    // while the bubbles are switched on or for its first ticks on show.
    void PrepareOverheadIcons(bool& skip);
    void DrawOverheadIcons();
    void Display() override;
    // The throw line kept while the object is the pending drop.
    void ProjectThrowLine(QFSurfaceHost& host, int32_t surface, const QFGeoBoundingBox2D& view,
                          const QFGeoPoint2D& screenOffset, uint16_t colour, uint16_t brightness) override
    {
        Project(host, surface, view, screenOffset, colour, brightness);
    }
    // Seen ticks, the fuse and its countdown, the flight or the homing knife; false once the
    // object exploded, or when it is out of the world and not kept off the map.
    bool Update() override;
    bool Serialize(QFFile& file) override;

    // The blast: the characters around hurt by the falloff, the titbits and the fragments, the
    // stimulus; the object leaves the inventory it is in.
    void Explode();
    // The fragments the blast scatters: sixteen bullets made from this object (its profile for
    // their weapon, its thrower for their shooter), one in each direction from the blast point.
    void LaunchExplosionFragments(const QFVector3& at);

    const KTObjectProfile* GetObjectProfile() const override { return profile; }
    // The fragments of its explosion take it for their shooter.
    int32_t GetThrowerId() const override { return throwerId; }
    KTSprite* GetSprite() override { return sprites[spriteMode].get(); }
    int32_t GetObjectCount() const override { return count; }
    void SetObjectCount(int32_t value) override { count = value; }
    void ResetHeightOffset() override;
    void ResetDepth() override;
    // Whether the sprite flies (thrown or homing).
    bool IsThrown() const { return (motionMode & ThrownBit) != 0; }
    // A flight from start to target: the trajectory walked one record a tick with the flight
    // animation until it lands.
    void Launch(const QFVector3& start, const QFVector3& target, float apex, float gravity, float bounce);
    // The current sprite plays the animation from its start, when it has it.
    void PlayAnimation(uint32_t id);
    // A knife flying straight at the element.
    void HomeAt(int32_t targetId);
    // Whether the object's graphics were made (in a world with a sprite bank).
    bool HasSprites() const { return spritesBuilt; }
    // The sprite of a mode; null for a mode without one.
    KTSprite* SpriteOfMode(uint32_t mode) const { return mode < SpriteCount ? sprites[mode].get() : nullptr; }

    static constexpr uint32_t ThrownBit = 2;

    // ---- The fields ----
    const KTObjectProfile* profile = nullptr;  // not owned
    uint32_t spriteMode = GroundMode;
    std::array<std::unique_ptr<KTSprite>, SpriteCount> sprites;
    int32_t count = 1;
    int32_t fuseCounter = 0;
    int32_t recordFlag = 0;
    int32_t evidenceFlag = 0;
    KTRepulsivePoint repulsivePoint;
    // Not 0 once a bonus object has been picked up; scripts ask it. Not saved.
    int32_t pickedUp = 0;
    int32_t ownerId = -1;    // the human carrying it
    int32_t holderId = -1;   // the human holding it in hand
    int32_t throwerId = -1;  // the human that threw it last
    KTMapPosition throwStart;
    uint8_t vanish = 0;
    int32_t detectorId = -1;
    uint32_t seenTicks = 0;
    // What the object answers from its update while it is out of the world: 0 has the world
    // delete it. Not saved.
    uint8_t keptOffMap = 1;
    // Bit 1: the sprite flies. Not saved: a flight is not saved.
    uint32_t motionMode = 0;

protected:
    // Whether the drawing takes the occlusion masks from the 3-D position: while the object
    // flies.
    virtual bool DrawnInFlight() const { return IsThrown(); }
    // The frame surface grown to the sprite's frame size too, and made again when it is
    // smaller.
    void FitFrameSurfaceTo(const KTSprite& sprite);

private:
    // The sprite of a mode made and loaded from the texts, its footprint set; the largest
    // frame met grows the frame surface's size.
    void BuildSprite(uint32_t mode, const std::string& file, const std::string& name);
    // The sprites share the object's placement, and loading one sets its anchor: the sprite shown
    // puts its own back, so that a lying object is drawn at the point its clicks are tested at.
    void SetSpriteMode(uint32_t mode);
    // The object placed and added to the world, registered as detectable with the mask.
    void JoinWorld(KTEngine& world, bool script, uint16_t detectionMask);
    // A flight's tick; true when it landed in this one.
    bool FlightStep();
    // The homing knife's tick.
    void KnifeStep(KTWorldElement& target);
    // The object's frame into its own surface and onto the scene's surface.
    void DrawFrame(KTSprite& sprite);
    // A flying object's shadow on the floor below it.
    void DrawShadow(KTSprite& sprite);
    int32_t FrameSurface();

    bool spritesBuilt = false;
    std::array<QFGeoVector2D, SpriteCount> m_anchors{};
    uint16_t m_frameWidth = 0, m_frameHeight = 0;
    int32_t m_frameSurface = -1;
};

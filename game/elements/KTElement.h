#pragma once
// The base of every element of the mission: its kind and id, its placement, visibility by the
// player characters' sight and hearing, posture, light level, and the element part that ends
// every element's saved record. Each kind of element is a class of its own over this one.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTPositionInterface.h"
#include "game/sound/KTSoundWorld.h"
#include "game/world/KTWorldElement.h"

class QFFile;
class QFSurfaceHost;
class KTSector;

namespace KTPosture {
constexpr uint16_t Standing = 1;
constexpr uint16_t Dead = 8;
constexpr uint16_t CarriedDead = 10;
}  // namespace KTPosture

class KTElement : public KTWorldElement,
                  public KTLevelActor,
                  public KTPlacementElement,
                  public KTSoundSpeaker {
public:
    // Distance in map units between two dots of a projected throw line.
    static constexpr float ProjectDotSpacing = 7.0f;

    KTElement(uint32_t kind, bool shown);
    // Releases the outline surface.
    ~KTElement() override;

    // The drawing of the classes that have sprites; the base draws nothing.
    void Display() override {}
    float GetDepth() override { return m_placement.mapPosition.y; }
    bool Update() override { return true; }
    bool Standing(QFGeoPoint2D& point, uint16_t& floor, QFGeoBoundingBox2D& area) const override;
    // Humans standing (posture 1) on an area with corner lines, with the placement's map box.
    bool SeparationBox(QFGeoBoundingBox2D& box) override;
    uint32_t beamMeId = 0xFFFFFFFF;
    void SetFromProtoLevel(bool proto) override { fromProtoLevel = proto; }
    void SetActivated(bool on) override { activated = on; }
    bool fromProtoLevel = false;
    bool activated = true;
    bool IsActivated() const override { return activated; }
    void AfterLevelLoad(uint8_t displaySwitch) override;
    void SetGraphicSwitch(uint8_t displaySwitch) override { softBlit = displaySwitch; }
    // The light zones holding the element's map point on its layer, then the light level: the
    // brightest zone's light there, the level's ambient light outside every zone.
    void UpdateLightZones();
    void UpdateLightLevel();
    uint8_t softBlit = 1;
    // The colour the software blit darkens under: the world's shadow colour when the element
    // was made (0 without a world).
    uint16_t shadeColour = 0;
    KTElement* AsElement() override { return this; }
    KTPlacementElement* AsPlacement() override { return this; }
    // The classes that speak hear the end of their speeches; the base has none.
    KTSoundSpeaker* AsSoundSpeaker() override { return this; }
    void OnSpeechEnded(uint16_t /*speechIndex*/) override {}
    int32_t SpeakerId() const override { return Id(); }

    // The element part: the tail of every element's record. Reading keeps the creation id and
    // warns when the stored one differs.
    virtual bool Serialize(QFFile& file) override;
    // The posture is the placement's: the change keeps the one before, clears the placement's
    // posture flag and puts the posture's box at the map point. A dead element only goes on to
    // being carried.
    virtual void SetPosture(uint16_t posture);
    uint16_t Posture() const { return static_cast<uint16_t>(m_placement.posture); }
    uint16_t PreviousPosture() const { return static_cast<uint16_t>(m_placement.previousPosture); }

    void PushSeen();
    void PopSeen();
    void PushHeard() { ++m_heard; }
    void PopHeard()
    {
        if (m_heard > 0) --m_heard;
    }
    uint16_t SeenCount() const { return m_seen; }
    uint16_t HeardCount() const { return m_heard; }
    bool SeenOnce() const { return m_seenOnce != 0; }

    // Draws the placement's kept throw line as 2 x 2 dots every ProjectDotSpacing units of 3-D
    // distance from the element's 3-D position, clipped to the visible box.
    void Project(QFSurfaceHost& host, int32_t surface, const QFGeoBoundingBox2D& visible,
                 const QFGeoPoint2D& origin, uint16_t colour, uint16_t brightness) const;

    // Places this element where the other stands: its projection area, floor and sector, and its
    // point (the other's frame anchor with useAnchor), its posture's box pushed free of blocking
    // objects with findFree (kept when no free place is found), and its facing with
    // copyDirection. Where it stood becomes its previous place. Onto an element out of the world
    // this one leaves the world too, taking only the point.
    void MoveLike(const KTElement& other, bool useAnchor, bool findFree, bool copyDirection);
    // The grid's sector of that index becomes the placement's; an index beyond the table is
    // refused with a warning.
    void SetSectorByIndex(uint16_t index);
    // A throw test from start to target handed to the placement, which keeps the line that
    // Project draws; true when the throw reaches the target.
    bool TestLine(const QFVector3& start, const QFVector3& target, float arc, float gravity, float bounce);
    // The anchor of the element's frame on the map. An element without a sprite has its frame's
    // anchor on its map point.
    QFGeoPoint2D GetScreenPosition() const override { return m_placement.mapPosition; }
    // The pending teleports the actor's update applies: the placement takes the pending 2-D (or
    // 3-D) position and recomputes its other frames; the pending flag is cleared.
    void ApplyPendingPosition();
    void ApplyPendingPosition3D();

    // ---- The count an object keeps: rounds in a weapon, pieces in a stack ----
    // Other elements count nothing; the object class keeps its own.
    virtual int32_t GetObjectCount() const { return 0; }
    virtual void SetObjectCount(int32_t /*count*/) {}
    // The human who last threw an object, or fired a bullet, by id; -1 for none. The fragments
    // of an exploding object take it for their shooter.
    virtual int32_t GetThrowerId() const { return -1; }
    // Objects: the two flags that let a character use the object (the record and evidence
    // flags), cleared once it was used. Other elements have none.
    virtual void ClearUseFlags() {}
    // Targets: activated by the acting element with that activation value, which runs their
    // script handler. Other elements take no activation.
    virtual void Activate(int32_t /*value*/, int32_t /*actorId*/) {}
    // ---- end of the object count ----

    // The first element of that id in the list, or null; empty entries are skipped.
    static KTWorldElement* FindById(int32_t id, const std::vector<KTWorldElement*>& elements);

    uint8_t outlineColours[10] = {};
    uint32_t outlineColourIndex = 0;
    uint16_t outlineWidth = 2;
    // The colour of outlineColourIndex (little-endian pairs of outlineColours); 0 for an index
    // past the five.
    uint16_t OutlineColour() const;
    // The draw manager's surface of the element's outline, -1 for none; the display redraws it
    // while outlineRequested is set.
    int32_t outlineSurface = -1;
    uint8_t outlineRequested = 0;
    uint8_t pending2D = 0;
    uint8_t pending3D = 0;
    QFGeoPoint2D pendingPosition;
    QFVector3 pendingPosition3D{0, 0, 0};
    uint8_t leftMap = 0;
    uint8_t crushed = 0;
    // Whether the element casts its shadow; the developer console's shadow report reads it.
    uint8_t shadowEnabled = 1;
    // Actors start unlit; the light update sets it once the level is loaded.
    float lightLevel;
    float GetLightLevel() const override { return lightLevel; }

    // Level geometry's view of the element.
    uint32_t KindWord() const override { return m_kind; }
    KTMapPosition MapPosition() const override;
    KTSightObstacle* ProjectionArea() const override { return m_placement.projectionArea; }
    QFGeoVector2D MotionVector() const override { return m_placement.mapMotionVector; }
    void ChangeProjectionArea(KTSightObstacle* area) override { m_placement.ChangeProjectionArea(area); }
    void UpdatePlacement() override { m_placement.Update(); }

    // The gates', buildings' and zones' view. The base holds nothing, carries nothing and
    // is down only when dead.
    KTLevelActor* AsLevelActor() override { return KTElementKind::IsHuman(m_kind) ? this : nullptr; }
    bool HoldsObject(const KTObjectProfile*) const override { return false; }
    bool IsShown() const override { return m_shown != 0; }
    void SetShown(bool shown) override
    {
        m_shown = shown ? 1 : 0;
        SetDisplayed(shown, false);
    }
    bool IsDead() const override
    {
        return Posture() == KTPosture::Dead || Posture() == KTPosture::CarriedDead;
    }
    bool IsUnconscious() const override { return false; }
    KTLevelActor* CarriedElement() const override { return nullptr; }
    bool IsCarried() const override { return false; }
    void SetArea(uint16_t floor, KTSector* area) override;
    void SetMapPoint(const QFGeoPoint2D& point) override;
    QFVector<KTLightZone*>& LightZones() override { return m_lightZones; }
    void SetGroundMaterial(int32_t material) override { m_placement.material = material; }

    // Anticollision's and the level's view.
    int32_t ElementId() const override { return m_id; }
    uint8_t AnticollisionByte() const override { return m_placement.anticollisionEnabled; }
    KTPositionInterface& Placement() override { return m_placement; }
    const KTPositionInterface& Placement() const { return m_placement; }
    void CollectShape(KTGridList<KTRepulsivePoint>&, KTGridList<KTSectorLine>&,
                      const KTPlacementElement&) override
    {
    }

protected:
    // The sprite whose record ends the element's record, its placement with it; null for an
    // element that draws none of its own, whose record keeps a bare sprite's place over its
    // placement so that it stands where it stood after a load.
    virtual KTSprite* RecordSprite() { return GetSprite(); }

    KTPositionInterface m_placement;
    uint8_t m_seenOnce = 0;
    uint8_t m_shown;
    uint16_t m_seen = 0;
    uint16_t m_heard = 0;
    QFVector<KTLightZone*> m_lightZones;
};

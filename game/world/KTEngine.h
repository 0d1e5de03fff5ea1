#pragma once
// The world of one running mission: it owns every element, keeps them registered by kind and
// in depth order for drawing, and advances them one world step per pass of the frame loop,
// with the slowed-world mode. Elements are named by id everywhere outside the element list;
// the world resolves ids and is the only one that deletes elements.

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/app/IWorldFrameClock.h"
#include "game/app/KTCodes.h"
#include "game/app/KTGraphicConfig.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTMessageListener.h"
#include "game/level/KTBlinkMarker.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGroundMark.h"
#include "game/level/KTHikingGuide.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTMissionView.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPlacementBuckets.h"
#include "game/level/KTPlacementWorld.h"
#include "game/level/KTScriptable.h"
#include "game/level/KTWorldMarker3D.h"
#include "game/sound/KTSoundWorld.h"
#include "game/sprites/KTSpriteWorld.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/KTWorldCompanions.h"
#include "game/world/KTWorldElement.h"

class KTPathFinder;
class KTProtoLevel;
class KTSector;
class KTSound;
class QFFile;
class QFSurfaceHost;

// The smooth-scroll state, saved as its raw 284 bytes.
struct KTScrollBlock {
    static constexpr uint32_t StepCount = 32;
    static constexpr uint32_t SavedSize = 284;

    uint8_t horizontalReverse = 0;
    uint8_t verticalReverse = 0;
    uint16_t horizontalSteps = 0;
    uint16_t verticalSteps = 0;
    uint32_t surfaces[2] = {0, 0};
    std::array<float, StepCount> firstSteps{};
    std::array<float, StepCount> secondSteps{};
    QFGeoVector2D vector;

    // Both step tables by the one rule: 0, then a value from 6 grown by 5 % while below 31,
    // nudged to even.
    void FillStepTables();
    bool Serialize(QFFile& file);
};

// The world is itself a script object: the level load binds it to the mission script's
// "StartUp" class, and the mission start runs that class's "Initialize" on it.
class KTEngine : public KTScriptable,
                 public KTMessageListener,
                 public KTLevelWorld,
                 public KTPlacementWorld,
                 public KTMissionView,
                 public KTSpriteWorld,
                 public KTPatchWorld,
                 public IWorldFrameClock {
public:
    static constexpr uint32_t FullReserve = 1499;
    static constexpr uint32_t QueuedElementsPerStep = 1000;
    static constexpr uint32_t SlowedStepEvery = 6;
    static constexpr uint32_t SeparationEvery = 5;
    static constexpr uint32_t RemoveFinishedEvery = 256;

    // Surfaces are created through the host (none without one). The element creation counter
    // restarts at 0.
    KTEngine(QFSurfaceHost* surfaces, uint16_t viewWidth, uint16_t viewHeight,
             const KTWorldCompanions& companions = {});
    ~KTEngine() override;
    KTEngine(const KTEngine&) = delete;
    KTEngine& operator=(const KTEngine&) = delete;

    // The world of the running mission, or null.
    static KTEngine* Current();

    // Registry. The world takes ownership of the element (and of a compound element's parts).
    void AddElement(KTWorldElement* element, bool script, bool world, int32_t index);
    // Takes the element out of every list (out of the display list only, with displayOnly);
    // the caller owns it again. With unregister the script-object entry goes too.
    bool RemoveElement(KTWorldElement* element, bool unregister, bool displayOnly);
    void AddToDisplayList(IDisplayable* displayable) override;
    void RemoveFromDisplayList(IDisplayable* displayable) override;

    KTWorldElement* FindById(int32_t id) const;
    // The saved 16-bit element index: the position in the element list in id order.
    KTWorldElement* ElementAtSavedIndex(uint32_t index) const;
    int32_t IndexOf(const KTWorldElement* element) const;

    const std::vector<KTWorldElement*>& Elements() const { return m_elements; }
    const std::vector<IDisplayable*>& DisplayList() const { return m_displayList; }
    const std::vector<int32_t>& Actors() const { return m_actors; }
    const std::vector<int32_t>& PlayerCharacters() const { return m_pcs; }
    const std::vector<int32_t>& Npcs() const { return m_npcs; }
    const std::vector<int32_t>& Soldiers() const { return m_soldiers; }
    const std::vector<int32_t>& Mobiles() const { return m_mobiles; }
    // The script-object list: one entry per element added with the script flag (its id), and
    // -1 for an empty entry.
    const std::vector<int32_t>& ScriptObjects() const { return m_scriptObjects; }
    void RegisterEmptyScriptObject() { m_scriptObjects.push_back(-1); }

    // The world step: the mission's end code, EndCode::None while it goes on.
    EndCode Update();
    // The per-step end test: EndCode::None while the mission goes on. The mission's end
    // conditions are the player control's; until they land nothing ends a mission here.
    EndCode CheckMissionEnd() { return EndCode::None; }
    // Switching off also drops every player character's pending target and weapon.
    void SetSlowMotion(bool on);
    // Every pair of overlapping humans standing on cornered areas: one of the two, chosen by the
    // shared random numbers, is told to step out.
    void SeparateOverlappingActors();
    // Engine-level sequence elements that wait some steps (not owned).
    void AddTimedElement(KTTimedElement* element) { m_timed.push_back(element); }
    // The sequence side calls this before it deletes a sequence element: the world lets go of
    // it as a timed element and as the camera move's element, and never reaches it again.
    void ForgetSequenceElement(const KTTimedElement* element);

    bool HandleEvent(KTMessage& message) override;

    // Starts the loaded mission: elements linked to their sectors, the script's "Initialize",
    // a refresh of the interface, the AI's first placing and the sound listener.
    void StartMission(bool scriptsOn);
    // Once the level is loaded, before the loading screen closes: the ground marks, the blink
    // marker and the 3-D world marker made ready to draw. True.
    bool PrepareMarkers();
    // The player's element display switch handed to every element again, after the options
    // changed. True.
    bool RefreshElementsConfig(uint8_t displaySwitch);
    // ---- The player's graphic configuration, as the options leave it ----
    // The game data's current configuration; the defaults without the game data.
    static KTGraphicConfig GraphicConfig();
    // Its element display switch to every element. True.
    bool RefreshElementsConfig();
    // The view made again at the configuration's screen size. A size no screen has (not 1 to
    // the largest profile side) is refused with a warning, and the view stays: false.
    bool ResizeView();
    // ---- end of the graphic configuration block ----
    // The view follows the element (-1: the follow stops). A dead or unconscious element changes
    // nothing; one outside the view is first centred.
    void FollowElement(int32_t id);
    // The actors' size classes: one per entry of the level's size-class table.
    uint16_t GetSizeClassCount();
    const KTWorldCompanions& Companions() const { return m_companions; }
    // The pointer handling's steps in the scene and the overlays drawn after it, installed by
    // their owners (not owned); null puts the stand-in back.
    void SetPointerSteps(KTWorldPointerSteps* steps) { m_pointerSteps = steps ? steps : &m_pointerStandIn; }
    void SetSceneOverlay(KTWorldSceneOverlay* overlay)
    {
        m_sceneOverlay = overlay ? overlay : &m_overlayStandIn;
    }
    uint32_t civilianVictims = 0;

    // Level geometry's view of the world.
    uint32_t MobileCount() const override { return static_cast<uint32_t>(m_mobiles.size()); }
    KTLevelMobile* Mobile(uint32_t index) const override;
    bool FirstPlayerFootprint(QFGeoBoundingBox2D& footprint) const override;
    void ShowAreaCursor(int32_t) override {}
    uint32_t ElementCount() const override { return static_cast<uint32_t>(m_elements.size()); }
    KTPlacementElement* ElementAt(uint32_t index) const override;
    KTPlacementElement* FindElement(int32_t id) const override;
    // The placed elements of the list that may stand in the box, in list order, read from
    // buckets that every move of an element's map point keeps current.
    void ElementsNear(const QFGeoBoundingBox2D& box, std::vector<KTPlacementElement*>& out) const override;
    int32_t MobileElementId(const KTLevelMobile& mobile) const override;
    KTLevelActor* FindActor(int32_t id) const override;
    uint32_t ActorCount() const override { return static_cast<uint32_t>(m_actors.size()); }
    KTLevelActor* Actor(uint32_t index) const override;
    const QFGeoVectorPolygon2D* CompoundOutline(const KTLevelMobile&) const override { return nullptr; }
    uint32_t FrameCounter() const override { return m_ticks; }
    uint16_t BlitValue() const override { return 0; }
    uint32_t GetFrameCounter() const override { return m_ticks; }
    uint32_t WorldTick() const override { return m_ticks; }
    // The sprites' shadows: red 45, green 45, blue 35 packed for the screen when the world is made.
    uint16_t GetShadowColour() const override { return shadowColour; }
    bool IsSlowed() const override { return m_slowed != 0; }
    uint32_t TickCounter() const override { return m_ticks; }
    uint16_t shadowColour = 0;

    // The frozen world: while set, no sprite steps its animation. The sequence elements that stop
    // the world set and clear it.
    bool IsFrozen() const override { return frozen != 0; }
    uint8_t frozen = 0;

    // The selection, by id.
    std::vector<int32_t>& Selection() { return m_selection; }

    // End requests.
    void RequestLost() { m_lost = 1; }
    void RequestWon(uint8_t endCode)
    {
        m_won = 1;
        m_endCode = endCode;
    }
    bool EndNow() const { return m_endNow != 0; }
    EndCode ComputeMissionEndCode() const { return m_won ? EndCode::Accomplished : EndCode::FailedToTitle; }

    // Script native serialiser of "Actor" and "Scroll": the element's id, -1 for none and for an
    // element that is not in the list.
    bool SerializeScriptElement(QFFile& file, KTWorldElement*& element);
    // The same for the script machine's values of those types, which hold the element's id.
    static void SerializeScriptValue(QFFile& file, uint32_t* value);
    // Script native serialiser of "Location". A script's location value is its index in the
    // world's location list (an empty entry for none; 0xFFFFFFFF names none too). Reading appends
    // a new entry for every value read, an absent one included.
    static void SerializeLocation(QFFile& file, uint32_t* value);
    std::vector<std::unique_ptr<KTMapPointRef>>& Locations() { return m_locations; }

    KTFastFindGrid& Grid() { return m_grid; }
    // The level's motion areas, sight records, material zones and gate connections beside the grid.
    KTProtoLevel& ProtoLevel() { return *m_protoLevel; }
    // The mission's pathfinder: its graph comes with the level's MOVE chunk.
    KTPathFinder& PathFinder() { return *m_pathFinder; }
    // Door patches switch the pathfinder's graph.
    void SetSectorPathMask(int16_t floor, uint16_t sector, uint32_t mask, bool silent) override;
    void RequestBackgroundRebuild() override { backgroundValid = false; }
    // The level's network of ways.
    KTHikingGuide& Ways() { return m_ways; }
    KTScrollBlock& Scroll() { return m_scroll; }
    const KTScrollBlock& Scroll() const { return m_scroll; }

    uint32_t TickCount() const { return m_ticks; }
    uint32_t WorldTime() const { return m_worldTime; }
    bool SlowedWorld() const { return m_slowed != 0; }
    uint32_t Reserve() const { return m_reserve; }
    void SetReserve(uint32_t reserve) { m_reserve = reserve; }
    bool infiniteReserve = false;
    // The developer console's text requests, each run once by the next step.
    bool showDialoguesRequest = false;
    bool showDebriefingsRequest = false;
    bool showPopupTextsRequest = false;
    bool showShortBriefingsRequest = false;

    // The id of the element the view follows, of the inspected one, of the one under the
    // pointer: -1 for none. Cleared when their element leaves the world.
    int32_t followedElement = -1;
    int32_t inspectedElement = -1;
    int32_t elementUnderPointer = -1;
    int32_t previousElementUnderPointer = -1;

    // Set by the level load.
    QFGeoVector2D levelSize;
    int32_t mapSurface = -1;
    int32_t minimapSurface = -1;
    int32_t backgroundSurface = -1;
    uint32_t loadedElementCount = 0;
    uint32_t beamMePoints = 0;
    // Per building of the level, in the grid's order: the ids of its tenants from the mission.
    std::vector<std::vector<int32_t>> buildingTenants;
    QFGeoVector2D viewSize;
    QFGeoPoint2D viewPosition;

    // The voice pause shared by every player character.
    static uint16_t voicePause;

    // ---- The view, its camera, the level bands and the scene ----
    // Where the world draws one frame, for the displayables' Display during the scene.
    struct SceneFrame {
        int32_t surface = 0;  // 0: the back buffer
        QFGeoBoundingBox2D viewBox;
        QFGeoPoint2D screenOffset;
        uint32_t phase = 0;
    };
    static const SceneFrame& CurrentSceneFrame();
    // One frame: camera, key scroll decay, the background (static, scrolled or redrawn) and the
    // scene. Returns 0.
    int32_t UpdateView();
    void DrawScene(int32_t surface);
    void CenterViewOn(const QFGeoPoint2D& point);
    void CenterViewOnElement(int32_t id);
    // Keeps a candidate view position inside the level, the lower limits first, so that a level
    // smaller than the view gives a negative position on that axis; true when it changed.
    bool ClampViewPosition(QFGeoPoint2D& point) const;
    // A new screen size: the background made again at that size and redrawn whole, the view
    // keeping the map point at its centre, the camera's target the point it centres. True.
    bool ResizeView(uint16_t width, uint16_t height);
    // The box from (0, 0) to the view size.
    void GetViewRect(QFGeoBoundingBox2D& box) const;
    // The view box in map coordinates, and the play ground's box on the screen.
    QFGeoBoundingBox2D ViewBox() const;
    QFGeoBoundingBox2D PlayGroundBox() const;
    void SetViewPosition(const QFGeoPoint2D& point);
    uint32_t CoordinateToBand(float y) const;
    uint32_t GetLevelBandCount() const;
    uint32_t GetViewBand() const;
    uint32_t GetBandRange(int32_t y, int32_t& top, int32_t& bottom) const;
    uint32_t ClampViewToBand(QFGeoPoint2D& point) const;
    QFGeoPoint2D GetBandCentre(uint32_t band) const;
    void StepBand(QFGeoPoint2D& point, int32_t direction) const;
    // Keeps the scroll vector inside the level and the band; true when nothing was cut.
    bool ClampScroll();
    // Requests only raise the state within a frame.
    void SetScrollState(uint8_t state)
    {
        if (state > scrollState) scrollState = state;
    }
    bool CanScrollStep(uint32_t direction) const;
    // Game commands 1 to 4: one key or edge scroll step.
    void ScrollStep(GameCommand code);
    // A camera move to a view position, at a fixed speed (0: accelerating).
    void SetCameraTarget(const QFGeoPoint2D& target, uint16_t speed);
    void TakePointer() { takesPointer = true; }
    void ReleasePointer() { takesPointer = false; }
    // The background surface holds the view turned about a wrap point, so that a scroll moves
    // the point instead of the pixels: view point (x, y) lies at ((x + wrap.x) mod view width,
    // (y + wrap.y) mod view height). A full redraw puts the point back at (0, 0).
    void RedrawBackground();
    void ScrollBackground();
    void DrawRubberBand();
    // The level picture under a box of the view, drawn into the background.
    void CopyMapToBackground(const QFGeoBoundingBox2D& box);
    // The background copied to the play ground of the back buffer; false when a copy failed.
    bool PresentBackground();
    // Calls piece(view box, background box) for the one to four boxes of the background that
    // hold a box of the view.
    template <class Piece>
    void ForEachBackgroundPiece(const QFGeoBoundingBox2D& box, Piece&& piece) const;
    // Where the play ground's top-left corner is on the screen.
    QFGeoPoint2D screenOffset;
    int32_t bandHeight = 0;
    int32_t bandGap = 0;
    QFGeoPoint2D previousViewPosition;
    bool backgroundValid = false;
    QFGeoPoint2D backgroundWrap;
    bool screenIntact = true;
    uint8_t scrollState = 3;
    std::array<uint8_t, 4> scrollKeys{};
    std::array<uint8_t, 2> scrollDirections{};  // x, y: 0 while the axis goes +, 1 while it goes -
    // The element whose throw is aimed (-1 none) and the box selection being dragged.
    int32_t pendingDrop = -1;
    bool leftDrag = false, rightDrag = false, boxDrag = false;
    QFGeoPoint2D dragStart, dragCurrent;
    uint8_t followMode = 0;
    QFGeoPoint2D followScreenPoint;
    QFGeoVector2D followVelocity;
    uint16_t followCountdown = 0;
    QFGeoPoint2D cameraTarget{-1.0f, -1.0f};
    uint16_t cameraTargetSpeed = 0;
    float cameraSpeed = 1.0f;
    uint16_t cameraSpeedIndex = 0;
    KTTimedElement* cameraElement = nullptr;  // ended when the move ends (not owned)
    // ---- The view's extras: sound listener, movie effect, centred picture, group colours ----
    // A state of the centred-picture resource drawn in the middle of the view; -1 none.
    static constexpr uint32_t CentredPictureResource = 194;
    int32_t centredPicture = -1;
    // 16-bit colours set by the script, one 50 x 50 square each along the bottom of the
    // screen; 0 empty.
    static constexpr uint32_t GroupSlotCount = 16;
    std::array<uint16_t, GroupSlotCount> groupSlots{};
    // Developer switch of the seek-point view.
    uint8_t seekPointsSwitch = 0;
    void SetGroupSlot(uint16_t index, uint16_t colour);
    // Per frame: the drag-and-drop manager moves and draws the dragged picture on the
    // interface's current overlay, or on its root when no overlay is shown.
    void UpdateDragDrop();
    // Made through the interface on first use; null without one.
    KTWorldMovieEffect* MovieEffect();
    // The frame's steps before the rubber band and after it.
    void UpdateListenerAndMovieEffect();
    void DrawCentredPictureAndExtras();
    void DrawCentredPicture();
    void DrawScreenExtras();
    void DrawSeekPoints();
    bool takesPointer = true;
    // ---- The scene's highlights, markers and throw line ----
    // While set, pointing at a door highlights the room behind it.
    uint8_t doorHighlight = 0;
    // The pending drop's throw line is drawn in this colour; the pointer handling sets it.
    uint16_t throwLineColour = 0;
    // The sector under the pointer (owned by the grid; null for none) and the pointer's map
    // point on the floor, which the selection turns towards.
    KTSector* hoveredSector = nullptr;
    QFVector3 cursorPoint3D{0.0f, 0.0f, 0.0f};
    // The marker at the non-player characters' marked places, the marker under the selected
    // characters and the marks where they were sent; each is drawn once it is given its sprite.
    std::unique_ptr<KTWorldMarker3D> worldMarker;
    std::unique_ptr<KTBlinkMarker> blinkMarker;
    std::unique_ptr<KTGroundMark> groundMarks;
    // Back to front: a before b when a lies behind b; equal depths keep their order.
    void SortDisplayList();
    // With the targeting flag clear, a selection and the pointer at rest: every selected
    // character with its weapon raised and no target waiting turns towards the cursor point.
    void TurnSelectionToCursor();
    // Every usable door and zone that meets the view is outlined, and every patch is marked
    // highlighted for this frame.
    void DrawInteractiveOutlines(const QFGeoBoundingBox2D& view);

private:
    // The developer's text requests, in their order, each run once and cleared.
    void RunTextRequests();
    void CameraStep();
    // The view position that centres a map point, floored and kept inside the level.
    QFGeoPoint2D CameraOriginFor(const QFGeoPoint2D& point) const;
    void EndCameraMove();
    // Scroll commands reach the view through a listener of its own.
    struct ViewInput : KTMessageListener {
        explicit ViewInput(KTEngine& world);
        ~ViewInput() override;
        bool HandleEvent(KTMessage& message) override;
        KTEngine& world;
    };
    ViewInput m_viewInput{*this};
    // ---- end of the view block ----
public:
private:
    // The markers' sprites: PrepareMarkers gives each marker without one a sprite of its own,
    // drawn through this canvas, once a draw manager and a frame holder exist.
    void GiveMarkersSprites();
    std::unique_ptr<KTLevelCanvas> m_markerCanvas;

    void SortElementsByDepth();
    // The paths found since the last step handed to their actors, with the view box; the
    // pathfinder's hand-over lands here.
    void DeliverPaths(const QFGeoBoundingBox2D& /*view*/) {}
    void DeleteRemoved();
    void ForgetId(int32_t id);

    // Element ids and the level's sector, line and sight obstacle numbers start again at 0 with
    // every world, before any member makes one, so that the same level gives the same numbers.
    struct CountersReset {
        CountersReset();
    } m_countersReset;
    QFSurfaceHost* m_surfaces;
    KTWorldCompanions m_companions;
    KTWorldPointerStepsStandIn m_pointerStandIn;
    KTWorldSceneOverlayStandIn m_overlayStandIn;
    KTWorldPointerSteps* m_pointerSteps = &m_pointerStandIn;
    KTWorldSceneOverlay* m_sceneOverlay = &m_overlayStandIn;
    KTFastFindGrid m_grid;
    std::unique_ptr<KTProtoLevel> m_protoLevel;
    std::unique_ptr<KTPathFinder> m_pathFinder;  // after the level, whose areas it switches
    KTHikingGuide m_ways;
    KTScrollBlock m_scroll;
    std::unique_ptr<KTWorldMovieEffect> m_movieEffect;
    std::vector<KTWorldElement*> m_elements;  // owned
    // The same elements by id: the scene and the step resolve ids every frame.
    std::unordered_map<int32_t, KTWorldElement*> m_byId;
    // ---- The same elements by place, for ElementsNear ----
    void FileNear(KTWorldElement* element);
    void UnfileNear(KTWorldElement* element);
    // Sized to the level and given the list's order when next asked.
    mutable KTPlacementBuckets m_near;
    mutable bool m_nearOrderStale = false;
    // ---- end of the elements by place ----
    std::vector<IDisplayable*> m_displayList;
    std::vector<int32_t> m_actors, m_pcs, m_npcs, m_soldiers, m_mobiles;
    std::vector<int32_t> m_scriptObjects;
    std::vector<int32_t> m_selection;
    std::vector<KTTimedElement*> m_timed;
    std::vector<std::unique_ptr<KTMapPointRef>> m_locations;
    // Elements that answered false in this step's updates: deleted after the step.
    std::vector<KTWorldElement*> m_removed;
    uint8_t m_endNow = 0, m_endCode = 0, m_won = 0, m_lost = 0;
    uint32_t m_ticks = 0;
    uint32_t m_worldTime = 0;
    uint8_t m_slowed = 0;
    uint32_t m_reserve = FullReserve;

    // ---- The sound system's view of the world (KTEngineSound.cpp) ----
public:
    // From now on the sound system reads bands and speaking elements through this world.
    void LinkSound(KTSound& sound);

private:
    std::unique_ptr<KTSoundWorld> m_soundLink;  // unlinks itself when the world goes

    // ---- The titbits: made with the world, stepped with it, deleted before its elements ----
public:
    KTTitbitManager& Titbits() { return *m_titbits; }
    KTSprite* ElementSprite(int32_t id) const override;
    IDisplayable* ElementDisplayable(int32_t id) const override { return FindById(id); }
    Scene CurrentScene() const override;

private:
    std::unique_ptr<KTTitbitManager> m_titbits;
    // ---- end of the titbits ----
};

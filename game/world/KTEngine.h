#pragma once
// The world of one running mission: it owns every element, keeps them registered by kind and
// in depth order for drawing, and advances them one world step per pass of the frame loop,
// with the slowed-world mode. Elements are named by id everywhere outside the element list;
// the world resolves ids and is the only one that deletes elements.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFPicture.h"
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
#include "game/navigation/KTShadowWorld.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sound/KTSoundWorld.h"
#include "game/sprites/KTSpriteWorld.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/KTEngineWorldQueries.h"
#include "game/world/KTPerception.h"
#include "game/world/KTWorldCompanions.h"
#include "game/world/KTWorldElement.h"
#include "game/world/KTWorldOrders.h"
#include "game/world/KTWorldOverlayCanvas.h"
#include "game/world/KTWorldPlayerControl.h"
#include "game/world/KTWorldView.h"

class KTElement;
class KTGateBase;
class KTMessageCode;
class KTMessageData;
class KTMessagePoint;
class KTObjectProfile;
class KTPathFinder;
struct KTPathRequest;
class KTSequenceElement;
class KTProtoLevel;
class KTSector;
class KTSound;
class QFFile;
class QFSurfaceHost;

// The world is itself a script object: the level load binds it to the mission script's
// "StartUp" class, and the mission start runs that class's "Initialize" on it.
class KTEngine : public KTScriptable,
                 public KTMessageListener,
                 public KTLevelWorld,
                 public KTPlacementWorld,
                 public KTMissionView,
                 public KTSpriteWorld,
                 public KTPatchWorld,
                 public KTShadowWorld,
                 public IWorldFrameClock {
public:
    static constexpr uint32_t FullReserve = 1499;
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
    // Takes the element out as an update answering false does: out of every list now, deleted
    // once the step's updates have run (by the next step, or the world's teardown, when asked
    // outside a step). An element asked for twice is taken once.
    void RemoveAndDeleteAfterStep(KTWorldElement* element);
    void AddToDisplayList(IDisplayable* displayable) override;
    void RemoveFromDisplayList(IDisplayable* displayable) override;

    KTWorldElement* FindById(int32_t id) const;
    // The saved 16-bit element index: the position in the element list in id order.
    KTWorldElement* ElementAtSavedIndex(uint32_t index) const;
    // Its inverse: the element's position in the element list in id order; -1 for an element
    // not in the list (KTEngineSavedIndex.cpp).
    int32_t SavedIndexOf(const KTWorldElement* element) const;
    // The short reference of an element in a savegame: its saved index as 16 bits, NoSavedIndex
    // for none and for an element not in the list. An index the 16 bits cannot tell from none
    // fails the write with a report; reading none gives -1, an index past the list fails
    // without one.
    static constexpr uint16_t NoSavedIndex = 54321;
    bool SerializeSavedIndex(QFFile& file, int32_t& id) const;
    int32_t IndexOf(const KTWorldElement* element) const;

    const std::vector<KTWorldElement*>& Elements() const { return m_elements; }

    // An element put down at once, as a script moves it: the placement's map point (with a
    // position also its floor and sector, taken as they come), the placement recomputed and the
    // sprite's depth its own again. The nudge moves the point NudgeStep up or down in y: too
    // little to be seen, it changes the depth order against elements at the same y. An element
    // without a placement stays.
    static constexpr float NudgeStep = 0.001f;
    static void PlaceElement(KTWorldElement& element, const KTMapPosition& position);
    static void NudgeElement(KTWorldElement& element, bool up);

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
    // The same list as the script host keeps it (registering, unregistering, placing).
    std::vector<int32_t>& ScriptRegistry() { return m_scriptObjects; }

    // The world step: the mission's end code, EndCode::None while it goes on.
    EndCode Update();
    // The per-step end test (KTEngineMissionEnd.cpp): 1 when the mission ended in this call (its
    // end code computed), 0 while it goes on.
    int32_t CheckMissionEnd();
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
    // The world's sequence manager, current from the world's making: it resolves actors by id
    // in this world and drops the path requests of the movements that give theirs up.
    KTSequenceManager& SequenceManager() { return m_sequenceManager; }
    uint32_t civilianVictims = 0;

    // Level geometry's view of the world.
    uint32_t MobileCount() const override { return static_cast<uint32_t>(m_mobiles.size()); }
    KTLevelMobile* Mobile(uint32_t index) const override;
    bool FirstPlayerFootprint(QFGeoBoundingBox2D& footprint) const override;
    // 0: the primary default cursor (zones), 1: the secondary one (walkable areas).
    void ShowAreaCursor(int32_t index) override;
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

    // The shadow viewer's map picture, and the effects on the ground redrawn into it
    // (KTEngineShadowWorld.cpp).
    int32_t MapSurface() const override { return mapSurface; }
    void RedrawGroundEffects(const QFGeoBoundingBox2D& box) override;

    // The frozen world: while set, no sprite steps its animation. The sequence elements that stop
    // the world set and clear it.
    bool IsFrozen() const override { return frozen != 0; }
    uint8_t frozen = 0;

    // The developer's invulnerability switches, one for the player characters, one for every
    // other human: the humans' hit reactions read them.
    uint8_t pcInvulnerable = 0;
    uint8_t npcInvulnerable = 0;
    // The developer's regeneration switch: every player character heals a point each step.
    uint8_t pcRegeneration = 0;

    // The distance band the NPCs' sight record starts with (and goes back to).
    static constexpr uint16_t DefaultPatrolBand = 400;
    uint16_t patrolBand = DefaultPatrolBand;

    // ---- The console's switches the humans' sight and shots read ----
    // Invisibility: NPCs leave their list of humans to watch alone. Ammunition: a firearm holds
    // 100 rounds again after each shot.
    uint8_t invisibility = 0;
    uint8_t ammunition = 0;
    // ---- end of the sight and shot switches ----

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

    // Script native serialiser of "Actor" and "Scroll": the element's id, -1 for none and for an
    // element that is not in the list.
    bool SerializeScriptElement(QFFile& file, KTWorldElement*& element);
    // The same for the script machine's values of those types, which hold element handles
    // (KTScriptHandle): the id is saved, and read back into a handle, none when the world has no
    // such element.
    static void SerializeScriptValue(QFFile& file, uint32_t* value);
    // Script native serialiser of "Location": a presence byte and the point record. A value is
    // a handle of a point in the world's location list or of an entry of the level's script
    // locations (a script zone is saved as a point in it); reading makes every present record a
    // new point of the location list and gives its handle, none for an absent or cut one.
    static void SerializeLocation(QFFile& file, uint32_t* value);
    std::vector<std::unique_ptr<KTMapPointRef>>& Locations() { return m_locations; }

    KTFastFindGrid& Grid() { return m_grid; }
    // The level's motion areas, sight records, material zones and gate connections beside the grid.
    KTProtoLevel& ProtoLevel() { return *m_protoLevel; }
    // The mission's pathfinder: its graph comes with the level's MOVE chunk.
    KTPathFinder& PathFinder() { return *m_pathFinder; }
    // Door patches switch the pathfinder's graph (KTEnginePaths.cpp).
    void SetSectorPathMask(int16_t floor, uint16_t sector, uint32_t mask, bool silent) override;
    // The whole view is drawn again from a rebuilt background at the next frame.
    void RequestBackgroundRebuild() override { m_view.SetScreenIntact(false); }
    // The level's network of ways.
    KTHikingGuide& Ways() { return m_ways; }
    KTScrollBlock& Scroll() { return m_view.Scroll(); }
    const KTScrollBlock& Scroll() const { return m_view.Scroll(); }

    uint32_t TickCount() const { return m_ticks; }
    uint32_t WorldTime() const { return m_worldTime; }
    bool SlowedWorld() const { return m_slowed != 0; }
    uint32_t Reserve() const { return m_reserve; }
    void SetReserve(uint32_t reserve) { m_reserve = reserve; }
    bool infiniteReserve = false;
    // ---- The developer switches ----
    // Bit 0: a script teleported an actor; the scene warns that scripts may be upset.
    static constexpr uint32_t TeleportSwitch = 0x1;
    uint32_t developerSwitches = 0;
    // ---- end of the developer switches ----
    // The developer console's text requests, each run once by the next step.
    bool showDialoguesRequest = false;
    bool showDebriefingsRequest = false;
    bool showPopupTextsRequest = false;
    bool showShortBriefingsRequest = false;

    // Set by the level load.
    QFGeoVector2D levelSize;
    int32_t mapSurface = -1;
    int32_t minimapSurface = -1;
    int32_t backgroundSurface = -1;
    uint32_t loadedElementCount = 0;
    uint32_t beamMePoints = 0;
    // Per building of the level, in the grid's order: the ids of its tenants from the mission.
    std::vector<std::vector<int32_t>> buildingTenants;

    // The voice pause shared by every player character.
    static uint16_t voicePause;

    // ---- The view, its camera, the level bands and the scene ----
    // The view's state; the operations below that need only the view forward to it.
    KTWorldView& View() { return m_view; }
    const KTWorldView& View() const { return m_view; }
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
    void CenterViewOn(const QFGeoPoint2D& point) { m_view.CenterOn(point); }
    void CenterViewOnElement(int32_t id);
    bool ClampViewPosition(QFGeoPoint2D& point) const { return m_view.ClampPosition(point); }
    // A new screen size: the background made again at that size and redrawn whole, the view
    // keeping the map point at its centre, the camera's target the point it centres. True.
    bool ResizeView(uint16_t width, uint16_t height);
    void GetViewRect(QFGeoBoundingBox2D& box) const { m_view.GetRect(box); }
    QFGeoBoundingBox2D ViewBox() const { return m_view.Box(); }
    QFGeoBoundingBox2D PlayGroundBox() const { return m_view.PlayGroundBox(); }
    void SetViewPosition(const QFGeoPoint2D& point) { m_view.SetPosition(point); }
    uint32_t CoordinateToBand(float y) const { return m_view.CoordinateToBand(y); }
    uint32_t GetLevelBandCount() const { return m_view.GetLevelBandCount(); }
    uint32_t GetViewBand() const { return m_view.GetViewBand(); }
    uint32_t GetBandRange(int32_t y, int32_t& top, int32_t& bottom) const
    {
        return m_view.GetBandRange(y, top, bottom);
    }
    uint32_t ClampViewToBand(QFGeoPoint2D& point) const { return m_view.ClampToBand(point); }
    QFGeoPoint2D GetBandCentre(uint32_t band) const { return m_view.GetBandCentre(band); }
    void StepBand(QFGeoPoint2D& point, int32_t direction) const { m_view.StepBand(point, direction); }
    bool ClampScroll() { return m_view.ClampScroll(); }
    void SetScrollState(uint8_t state) { m_view.SetScrollState(state); }
    bool CanScrollStep(uint32_t direction) const { return m_view.CanScrollStep(direction); }
    // A scroll key's step; with the scroll tuning switch on (and neither scroll flag of the bus
    // set) the key tunes the debug values instead (KTEngineMessages.cpp).
    void ScrollStep(GameCommand code);
    void SetCameraTarget(const QFGeoPoint2D& target, uint16_t speed)
    {
        m_view.SetCameraTarget(target, speed);
    }
    void TakePointer() { m_view.TakePointer(); }
    void ReleasePointer() { m_view.ReleasePointer(); }
    // The background under the scene, kept by the view about its wrap point: a full redraw, the
    // strips a scroll uncovered, the level picture under a box of the view, and the copy to the
    // play ground of the back buffer (false when a copy failed).
    void RedrawBackground();
    void ScrollBackground();
    void DrawRubberBand() { m_view.DrawRubberBand(); }
    void CopyMapToBackground(const QFGeoBoundingBox2D& box);
    bool PresentBackground();
    // ScrollBackground then PresentBackground in one pass over the rows, with the same pixels;
    // false, with nothing done, where the pass does not apply (see KTEngineView.cpp).
    bool ScrollAndPresentBackground();
    // ---- The view's extras: sound listener, movie effect, centred picture, group colours ----
    static constexpr uint32_t CentredPictureResource = KTWorldView::CentredPictureResource;
    static constexpr uint32_t GroupSlotCount = KTWorldView::GroupSlotCount;
    void SetGroupSlot(uint16_t index, uint16_t colour) { m_view.SetGroupSlot(index, colour); }
    // Per frame: the drag-and-drop manager moves and draws the dragged picture on the
    // interface's current overlay, or on its root when no overlay is shown.
    void UpdateDragDrop();
    KTWorldMovieEffect* MovieEffect() { return m_view.MovieEffect(); }
    // The frame's steps before the rubber band and after it.
    void UpdateListenerAndMovieEffect() { m_view.UpdateListenerAndMovieEffect(); }
    void DrawCentredPictureAndExtras()
    {
        m_view.DrawCentredPicture();
        m_view.DrawScreenExtras();
    }
    void DrawCentredPicture() { m_view.DrawCentredPicture(); }
    void DrawScreenExtras() { m_view.DrawScreenExtras(); }
    void DrawSeekPoints() { m_view.DrawSeekPoints(); }
    // ---- The scene's order, the selection's turn and the outlines ----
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
    // The follow of the followed element, else the camera move.
    void CameraStep();
    KTWorldView m_view;
    // ---- end of the view block ----
public:
private:
    void SortElementsByDepth();
    void DeleteRemoved();
    void ForgetId(int32_t id);

    // Element ids and the level's sector, line and sight obstacle numbers start again at 0 with
    // every world, before any member makes one, so that the same level gives the same numbers.
    struct CountersReset {
        CountersReset();
    } m_countersReset;
    QFSurfaceHost* m_surfaces;
    KTWorldCompanions m_companions;
    // Before the elements: it outlives them, and they reach their commands through it while
    // they are taken apart.
    KTSequenceManager m_sequenceManager;
    KTFastFindGrid m_grid;
    std::unique_ptr<KTProtoLevel> m_protoLevel;
    std::unique_ptr<KTPathFinder> m_pathFinder;  // after the level, whose areas it switches
    KTHikingGuide m_ways;
    std::vector<KTWorldElement*> m_elements;  // owned
    // The same elements by id: the scene and the step resolve ids every frame.
    std::unordered_map<int32_t, KTWorldElement*> m_byId;
    // The same elements in id order, for the saved indexes: sorted again when next asked once
    // an element came or went.
    const std::vector<KTWorldElement*>& InIdOrder() const;
    mutable std::vector<KTWorldElement*> m_idOrder;
    mutable bool m_idOrderStale = true;
    // ---- The same elements by place, for ElementsNear ----
    void FileNear(KTWorldElement* element);
    void UnfileNear(KTWorldElement* element);
    // Sized to the level and given the list's order when next asked: each element's order is
    // then its place in the element list.
    void RefreshNear() const;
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

    // ---- The path hand-over to the pathfinder's thread (KTEnginePaths.cpp) ----
public:
    // A failed search's request waits this many steps before its movement is given up.
    static constexpr uint32_t FailedPathWait = 100;
    using PathRequestPtr = std::unique_ptr<KTPathRequest>;
    // The search thread, started when the mission starts and stopped when it ends.
    void StartPathFinder();
    void StopPathFinder();
    // The step's hand-over: a finished search goes to its actor (or to the failed list), and
    // the failed requests whose time is over are given up.
    void DeliverPaths(const QFGeoBoundingBox2D& view);
    // A movement that waited for its path ended: the actor's failed requests go at once.
    void DropFailedPathRequests(int32_t actorId);
    // A movement gave its path up: the pathfinder cancels the actor's requests, then the
    // failed ones go.
    void CancelPathRequests(int32_t actorId);
    const std::vector<PathRequestPtr>& FailedPathRequests() const { return m_failedPaths; }

private:
    std::vector<PathRequestPtr> m_failedPaths;
    std::vector<QFGeoPoint2D> m_pathPoints;  // the hand-over's buffer, kept between steps
    // ---- end of the path hand-over ----

    // ---- The background's pieces for effects, the thumbnail and the level picture ----
    // (KTEnginePictures.cpp)
public:
    // The source box of a surface, standing at the map box mapBox, blitted into the background
    // wherever the view holds it (clipped to the view).
    void BlitIntoBackground(int32_t surface, const QFGeoBoundingBox2D& source,
                            const QFGeoBoundingBox2D& mapBox, uint32_t flags);
    // The same through the software blit: the source's marker pixels darken the background by
    // percent.
    void BlitShadedIntoBackground(int32_t surface, const QFGeoBoundingBox2D& source,
                                  const QFGeoBoundingBox2D& mapBox, uint16_t marker, uint16_t percent);
    // Every free-standing ground effect painted into the background, after a full redraw.
    void PaintElementsIntoBackground();
    // The screen (surface 0) scaled to 160 x 120 into the thumbnail. True.
    bool CaptureThumbnail();
    // The whole level, drawn view by view, into the picture; the view position is kept. False
    // when the level surface cannot be made.
    bool RenderLevelToPicture(QFPicture& picture);
    // Once, when the mission loop first runs: the mobile elements make their sound sources.
    void StartMobileSounds();
    // One of the mission's four side values: by the campaign's side variant and the flag.
    uint16_t GetMissionSideValue(uint8_t flag) const;
    // The side values the mission record gives the world (the level load sets them).
    std::array<uint16_t, 4> missionSideValues{};
    int32_t campaignSideVariant = 0;
    std::unique_ptr<QFPicture> thumbnail;

private:
    // ---- The sound system's view of the world (KTEngineSound.cpp) ----
public:
    // From now on the sound system reads bands and speaking elements through this world.
    void LinkSound(KTSound& sound);

private:
    std::unique_ptr<KTSoundWorld> m_soundLink;  // unlinks itself when the world goes

    // ---- The world's messages (KTEngineMessages.cpp) ----
public:
    // The pointer, selection and order handling that the messages hand their work to (not
    // owned); null puts the world's own back.
    void SetOrders(KTWorldOrders* orders) { m_orders = orders ? orders : m_ownOrders.get(); }
    KTWorldOrders& Orders() { return *m_orders; }
    // The selection as it was when the input was last blocked, by id.
    const std::vector<int32_t>& StoredSelection() const { return m_storedSelection; }
    // The world's element that is this shell element, or null.
    KTWorldElement* FindByElement(const KTElement* element) const;
    // The developer point's switch ("SHADOW"): while on, the scroll keys change the developer
    // point (the three debug values) and turn a debug point, and the developer's move with
    // nobody selected puts the developer point on the floor under the pointer.
    uint8_t scrollTuning = 0;
    std::array<float, 3> debugValues{500.0f, 500.0f, 100.0f};
    static constexpr int DeveloperPointRayFlags = 8;
    static constexpr float DeveloperPointHeight = 45.0f;
    QFGeoPoint2D debugPoint{1.0f, 0.0f};
    // Toggled by the interface's surrender button; the soldiers read it.
    uint8_t surrender = 0;
    // Overhead icons of soldiers and objects shown (the interface's bubble button).
    static uint8_t bubbleDisplay;
    // Effects frame their background box and their frame's rectangle on the screen while on
    // (set by the console).
    uint8_t screenBoxDebug = 0;

private:
    void HandleGameCommand(const KTMessageCode& message);
    void HandlePointer(const KTMessagePoint& message);
    void HandleElementCommand(const KTMessageData& message);
    // The slot buttons' commands for one character or, without one, for every player character.
    void ForSlots(const KTMessageData& message, const std::function<void(KTWorldElement&, uint32_t)>& apply);
    bool TuneDebugValues(GameCommand code);
    std::unique_ptr<KTWorldOrders> m_ownOrders;
    KTWorldOrders* m_orders = nullptr;
    std::vector<int32_t> m_storedSelection;
    // ---- end of the world's messages ----

    // ---- Mission end, reinforcements, aggression and script globals (KTEngineMissionEnd.cpp) ----
public:
    static constexpr int32_t EndTestEvery = 25;
    static constexpr uint32_t VictoryTestEvery = 3;
    static constexpr int32_t MaxRating = 10;
    static constexpr int32_t RatingShownFrames = 75;
    static constexpr uint16_t AggressionVoiceLine = 9;
    static constexpr int32_t WonScoreBonus = 100;
    // A declaration with end code 0 ends the mission at the next step; with another code a win
    // is carried out by the step through game command 35, a loss directly.
    void DeclareMissionWon(uint8_t endCode);
    void DeclareMissionLost(uint8_t endCode);
    // Everybody deselected; a won mission shows the newspaper page when asked, books its score
    // and runs the script's "Finalize". Accomplished or FailedToTitle.
    EndCode ComputeMissionEndCode();
    // True when no player character is activated, free and in action (an empty group too).
    bool AreAllPCsOut() const;
    int32_t GetLostPC() const { return m_lostPc; }
    int32_t GetOverAggressivePC() const { return m_overAggressivePc; }
    uint32_t GetCivilianVictims() const { return civilianVictims; }
    bool Won() const { return m_won != 0; }
    bool Lost() const { return m_lost != 0; }
    uint8_t EndCodeRequested() const { return m_endCode; }
    // A script native asks for the victory test at the next 25-step.
    uint8_t victoryTestRequest = 0;
    // The value a mission script hands on to the mission's result; nothing here reads it.
    int32_t missionParameter = 0;
    // Set when the world is built and after a savegame is read.
    uint8_t newspaper = 1;
    // Cleared once a player character acts against a soldier of the calm kind.
    uint8_t soldierCalm = 1;
    // An essential character died: it becomes the lost one, unless one is already.
    void NoteLostPC(KTWorldElement& pc);
    // The reinforcements the alarm of a character calls, or the console's with none (none
    // arrives yet).
    void CallReinforcements(KTWorldElement* pc);
    // The act booked for the aggression of the mission; the actor's id for an act that books
    // nothing early, the victim's for a victim that is a player character, -1 when nothing is
    // shown, else the actor's (whose portrait shows its rating).
    int32_t ReportPCAggression(KTWorldElement& actor, KTWorldElement& victim, int32_t kind);
    // The acts to book: the world's own on a side variant other than 0, else those the NPCs
    // witnessed; one per pair of character and victim, keeping the higher kind.
    void CollectAggressionEvents(std::vector<KTAggressionEvent>& out) const;
    void ApplyAggressionToProfiles();
    // The character's rating (0 to 10) from the collected acts, shown by its portrait.
    int32_t RatePCAggression(KTWorldElement& pc);
    const std::vector<KTAggressionEvent>& AggressionEvents() const { return m_aggressionEvents; }
    // The mission script's globals: a slot beyond the table grows it to 16 entries past the slot;
    // a negative slot is refused with the script error.
    bool SetScriptSlot(int32_t index, int32_t value);
    bool IsScriptSlotValid(int32_t index) const
    {
        return index >= 0 && static_cast<size_t>(index) < m_scriptGlobals.size();
    }
    void SetScriptValue(int32_t index, int32_t value);
    int32_t GetScriptValue(int32_t index) const;
    const std::vector<int32_t>& ScriptGlobals() const { return m_scriptGlobals; }

private:
    // The first essential character whose rating reached 10, or -1; kept as the over-aggressive one.
    int32_t FindOverAggressivePC();
    int32_t m_lostPc = -1;
    int32_t m_overAggressivePc = -1;
    std::vector<KTAggressionEvent> m_aggressionEvents;
    std::vector<int32_t> m_scriptGlobals;
    // ---- end of the mission end ----

    // ---- The titbits: made with the world, stepped with it, deleted before its elements ----
public:
    KTTitbitManager& Titbits() { return *m_titbits; }
    KTSprite* ElementSprite(int32_t id) const override;
    IDisplayable* ElementDisplayable(int32_t id) const override { return FindById(id); }
    Scene CurrentScene() const override;

private:
    std::unique_ptr<KTTitbitManager> m_titbits;
    // ---- end of the titbits ----

    // ---- The pointer: hover, cursors, clicks, drags and targeting (KTEnginePointer.cpp) ----
public:
    static constexpr float DragBoxThreshold = 2500.0f;  // squared: 50 units
    static constexpr float FacingThreshold = 25.0f;     // squared: 5 units
    static constexpr uint16_t ThrowPossibleColour = 21983;
    static constexpr uint16_t ThrowRefusedColour = 64051;
    static constexpr uint16_t GrenadeFuse = 130;
    // The messenger's pointer position on the map.
    QFGeoPoint2D GetPointerMapPoint() const;
    // The point relative to the view; true when it lies on the view.
    bool IsMapPointOnScreen(const QFGeoPoint2D& point, QFGeoPoint2D& out) const;
    // The pointer's map position follows the point: the area under it across the floors (one
    // floor lower while the add modifier is held) and its point on the floor.
    void UpdateHover(const QFGeoPoint2D& point);
    void FindHoveredArea(KTMapPosition& position, const QFGeoPoint2D& point, uint32_t skip);
    // Once per frame: the cursor that tells what a click at the point would do.
    void UpdatePointerCursor(const QFGeoPoint2D& point);
    void ComputeDefaultCursors();
    void SetDefaultCursor(bool primary, bool recompute);
    // Every cursor the world or the level asks for goes to the pointer through here.
    void SetPointerCursor(uint16_t cursor) override;
    // The recoil of a selected character's shot kicks the pointer.
    void JitterPointer();
    uint16_t ShownCursor() const { return m_shownCursor; }
    uint16_t PrimaryDefaultCursor() const { return m_primaryCursor; }
    uint16_t SecondaryDefaultCursor() const { return m_secondaryCursor; }
    // The button edges, after the hover was brought up to date.
    void OnLeftClick();
    void OnLeftDoubleClick();
    void OnLeftHeld();
    void OnRightClick();
    void OnRightHeld();
    void BlockPointer(bool ignoreNextClick, bool blocked, bool restore);
    void UnblockPointer(bool ignoreNextClick, bool blocked);
    // Game command 39: every drag and block flag cleared.
    void ClearPointerFlags();
    // Of the selected characters' objects in hand: a gun before anything else, a machine gun
    // before other guns, a throwable before what is neither; null when nobody holds anything.
    const KTObjectProfile* GetLeadHeldProfile();
    const KTMapPosition& PointerPosition() const { return m_pointerPosition; }
    void SetPointerPosition(const KTMapPosition& position) { m_pointerPosition = position; }
    const KTMapPosition& DragStartPosition() const { return m_dragStartPosition; }
    int32_t Facing() const { return m_facing; }
    bool PointerBlocked() const { return m_pointerBlocked != 0; }
    bool IgnoreNextClick() const { return m_ignoreNextClick != 0; }
    bool ClickRestore() const { return m_clickRestore != 0; }
    int32_t ActedOnElement() const { return m_actedOn; }

private:
    // The object in hand of the character and its profile (null for none).
    KTWorldElement* HeldObjectOf(KTWorldElement& pc) const;
    const KTObjectProfile* HeldProfileOf(KTWorldElement& pc) const;
    void ChooseInsideCursor();
    void ChooseGrenadeCursor(KTWorldElement& pc, KTWorldElement& grenade);
    KTMapPosition m_pointerPosition;
    KTMapPosition m_dragStartPosition;
    int32_t m_facing = -1;
    uint8_t m_pointerBlocked = 0, m_ignoreNextClick = 0, m_clickRestore = 0, m_firstHeldDone = 0;
    int32_t m_actedOn = -1;
    int32_t m_elementCache = -1;
    uint16_t m_primaryCursor = CursorId::Pointer;
    uint16_t m_secondaryCursor = CursorId::OffLevel;
    uint16_t m_shownCursor = CursorId::Pointer;
    // ---- end of the pointer ----

    // ---- Selection, group weapons, orders and drops (KTEngineSelection.cpp) ----
public:
    // False for a character that is not ready.
    bool Select(KTWorldElement* pc, bool add, bool voice);
    // Null: everybody. True.
    bool Deselect(KTWorldElement* pc);
    bool IsSelectionActive();
    void AlignSelectionWeapons();
    // The averages of the raised guns of the selection, handed to the pointer's aim cursor.
    void UpdateAimCursorParameters();
    struct AimCursorParameters {
        float steadiness = 0.0f;
        float first = 0.0f, second = 0.0f;
        int32_t value = 0;
    };
    bool AimCursorOn() const { return m_aimCursorOn != 0; }
    const AimCursorParameters& AimCursor() const { return m_aimCursor; }
    // 1 standing, 2 crouched or lying; over the selection (null) 0 empty, 3 mixed.
    uint32_t GetPCState(KTWorldElement* pc);
    // One actor's move order to the goal (a door or zone record as target, else the point),
    // closed by command 98; false when none could be built.
    bool OrderMoveToPoint(KTWorldElement& actor, int32_t mode, const KTMapPosition& goal,
                          const KTGateBase* target, bool postDragEnd, bool withFacing);
    // The selection's move order to the hovered point: a group whose neighbours stand 10 to 70
    // units apart keeps its shape about the point, any other gathers on a circle of 23 units
    // about it. A member whose place has no room says so and stays; a hovered door or zone is
    // the target of every member, without room tests or ground marks. True.
    static constexpr float FormationReach = 70.0f;
    static constexpr float FormationCrowd = 10.0f;
    static constexpr float GatheringRadius = 23.0f;
    bool OrderSelectionTo(const KTMapPosition& point, bool postDragEnd, int32_t orderCode, bool moveFlag);
    // The developer's move of the selection: the first selected character is put at the pointer's
    // map position, every other one shifted with it by the same vector. True.
    bool MoveSelectionKeepingShape(const QFGeoPoint2D& point);
    // Every selected character stands up (standing) or crouches; in targeting mode the armed
    // slot of each takes the matching stop code instead, and the targeting ends.
    void ApplyPostureCommand(bool standing, bool targeting);
    void UseInventoryObject(KTWorldElement* actor, KTWorldElement* object, bool forced);
    void PutAwayHeldObjects(KTWorldElement* actor);
    void OrderUseObjectOn(KTWorldElement& actor, KTWorldElement& target, KTWorldElement& object);
    // The box drags' ends: the activated characters whose screen boxes meet the box are
    // selected (deselected). With the AI log display on, the first NPC standing inside the box
    // becomes the inspected one (none when none does); with the divine intervention on, the
    // inspected element is cleared and every NPC whose screen box meets the box is struck by a
    // damage command of 1000 and 1000.
    void SelectInBox();
    void DeselectInBox();
    // The world as a drop target: the drop point in screen coordinates.
    QFGeoPoint2D ScreenToMapPoint(const QFGeoPoint2D& point) const;
    bool AcceptDrop(const QFGeoPoint2D& point, KTWorldElement& object, KTWorldElement& pc, int32_t& cursor);
    void Drop(const QFGeoPoint2D& point, KTWorldElement& object, KTWorldElement& pc);
    void RejectDrop();
    // The element (the actor the first selected character), or the character of the list,
    // that accepts the interaction at the point; false when none does.
    bool FindElementAcceptingInteraction(const KTMapPosition& point, int32_t kind, KTWorldElement*& element);
    bool FindElementAcceptingInteractionFromSelection(const KTMapPosition& point, int32_t kind,
                                                      KTWorldElement*& element, KTWorldElement*& actor);
    bool FindPCAcceptingInteraction(const KTMapPosition& point, int32_t kind, KTWorldElement** pc);

private:
    void SendCommand(KTWorldElement& actor, ActorCommand command);
    uint8_t m_aimCursorOn = 0;
    AimCursorParameters m_aimCursor;
    // ---- end of the selection ----

    // ---- Queries about the elements, detection lists and stimuli (KTEngineQueries.cpp) ----
public:
    // Class masks: bit 0 player characters, bits 1 to 4 the NPCs (civilians, soldiers by type),
    // bit 5 the targets of the line query; AllOnLine is every human and every target.
    static constexpr uint32_t PlayerMask = 0x01;
    static constexpr uint32_t NpcMask = 0x1E;
    static constexpr uint32_t HumanMask = 0x1F;
    static constexpr uint32_t TargetMask = 0x20;
    static constexpr uint32_t AllOnLine = 63;
    // The detection lists the world fills.
    static constexpr uint32_t HumansList = 0;
    static constexpr uint32_t BodiesList = 1;
    static constexpr uint32_t ObjectsList = 2;
    static constexpr uint32_t TargetsList = 3;
    // A line hits what stands within 15 units of it, up to 1.1 times its squared length.
    static constexpr float LineTubeSquared = 225.0f;
    static constexpr float LineReachFactor = 1.1f;
    // A radius query's free line starts and ends no lower than this.
    static constexpr float FreeLineHeight = 60.0f;
    static constexpr float RadiusHeightWeight = 0.25f;
    // The most an element's query point lies above its placement's world point (a standing
    // human's body point lies 25 above), with room to spare.
    static constexpr float QueryPointRise = 30.0f;
    // The ground as the screen shows it: y differences divided by the slant.
    static constexpr float GroundSlant = 0.81915f;
    // Humans lying closer than 58 units are neighbours.
    static constexpr float LyingNeighbourSquared = 3364.0f;

    // The element that the line from from towards to meets first (humans by the class mask,
    // targets with bit 5 or AllOnLine), null for none. Nothing behind from is met.
    KTWorldElement* FindFirstElementOnLine(const QFVector3& from, const QFVector3& to, uint32_t mask) const;
    // The humans and targets within the radius of the centre (height differences weighted by
    // a quarter) with a free line to it; true when any was appended.
    bool CollectVisibleElementsInRadius(std::vector<KTWorldElement*>& out, const QFVector3& centre,
                                        float radius) const;
    // The player characters in the world, alive and conscious, within the radius of the point
    // on the ground; true when any was appended.
    bool CollectPCsNear(std::vector<KTWorldElement*>& out, const QFGeoPoint2D& point, float radius) const;
    // The doors' reach: CollectPCsNear finds one.
    bool IsPlayerCharacterNear(const QFGeoPoint2D& point, float range) const override;
    // The selected player character nearest to the point, skipping those with an object in hand
    // when emptyHands is set (and, for the collector, those that cannot collect the object);
    // null for none.
    KTWorldElement* NearestSelectedPC(const QFVector3& point, bool emptyHands);
    KTWorldElement* NearestSelectedCollector(const QFVector3& point, KTWorldElement& object, bool emptyHands);
    // The element into (out of) the detection list of that category of every NPC the mask
    // names (bits 1 to 4) and of every player character (bit 0). No human perceives itself.
    void AddDetectable(KTWorldElement& element, uint32_t category, uint32_t mask);
    void RemoveDetectable(KTWorldElement& element, uint32_t category, uint32_t mask);
    // Once, when the level is loaded: who perceives whom among the characters, the objects and
    // the targets; the targets the player characters perceive are hidden.
    void RegisterInitialDetectables();
    // A stimulus heard by the NPCs the mask names, as their AI's "EVENT-HEAR"; a player
    // character hearing an NPC's shows that NPC's marker. The height is the source's above its
    // point. Recorded for the noise display.
    static constexpr int32_t HearEvent = 2;
    void DispatchStimulus(uint32_t kind, const KTMapPosition& position, float height, KTWorldElement* source,
                          uint32_t mask);
    // How far a stimulus of that kind carries (landing objects carry their profile's range).
    static uint16_t StimulusRange(uint32_t kind);
    // The human took (entering) or left posture 5 or 8: the paired flags of it and of the humans
    // lying next to it.
    void UpdateLyingNeighbours(KTWorldElement& human, bool entering);
    // The developer's noise display: while on, every stimulus sent is kept with its age.
    struct NoiseEvent {
        KTPerception stimulus;
        uint16_t age = 0;
    };
    uint8_t noiseDisplay = 0;
    void RecordNoiseForDisplay(const KTPerception& stimulus);
    std::vector<NoiseEvent>& NoiseEvents() { return m_noiseEvents; }
    // The line and radius queries read their candidates from the buckets of the elements by
    // place, or walk the whole element list; both give the same answers.
    enum class QueryScan : uint8_t { Buckets, WholeList };
    QueryScan queryScan = QueryScan::Buckets;

private:
    // visit(place in the element list, element) for every element the queries may find whose
    // map point lies in the box (at least those): in list order from the whole list, in no
    // particular order from the buckets. Placed humans and targets only. The buckets keep each
    // element's world point, so their walk drops what keep(world point) refuses before it reads
    // the element: keep must hold for every element the query can find.
    using QueryCandidate = std::pair<uint32_t, KTWorldElement*>;
    template <class Keep, class Visit>
    void ForQueryCandidates(const QFGeoBoundingBox2D& box, Keep keep, Visit visit) const;
    // Step 2 of the pairing, for one human lying down.
    void PairLyingHuman(KTWorldElement& human);
    std::vector<NoiseEvent> m_noiseEvents;
    mutable std::vector<QueryCandidate> m_queryHits;
    mutable std::vector<uint64_t> m_queryHitMarks;
    // A candidate from the buckets, with the placement the buckets filed it by.
    struct Kept {
        uint32_t order;
        KTWorldElement* element;
        KTPlacementElement* placed;
    };
    mutable std::vector<Kept> m_queryKept;
    mutable KTFastFindGrid::ObstacleCells m_queryObstacleCells;
    // ---- end of the queries and stimuli ----

    // ---- The developer overlays, drawn last in every scene (KTEngineOverlays.cpp) ----
public:
    // The views' switches, all off when the world is made; the developer console sets them.
    // The noise view's switch is noiseDisplay, the seek points' the view's.
    uint8_t scriptZoneDisplay = 0;
    uint8_t elevationDisplay = 0;
    uint8_t actorInfoDisplay = 0;
    uint8_t aiDisplay = 0;
    uint8_t obstacle3DDisplay = 0;
    uint8_t motionDisplay = 0;
    uint8_t pathGraphDisplay = 0;
    uint8_t projectionDisplay = 0;
    uint8_t companyDisplay = 0;
    uint8_t railroadDisplay = 0;  // the railroads and the light levels
    // Switched by the console with nothing that reads them yet: the shadow polygon's sphere and
    // the player characters' sight.
    uint8_t shadowSphereDisplay = 0;
    uint8_t pcSight = 0;
    // While set, a box dragged over NPCs strikes them down (SelectInBox).
    uint8_t divineIntervention = 0;
    static constexpr int32_t DivineDamage = 1000;
    // Where the noise view's ripples round the humans start: one phase for every frame and
    // world, 7 further on each frame of the view, and below 20.
    static uint16_t noisePhase;
    static constexpr uint16_t NoisePhaseStep = 7;
    static constexpr uint16_t NoisePhaseWrap = 20;
    // A recorded noise's ripples start this much further out in every frame of the view.
    static constexpr uint16_t NoiseAgeStep = 67;
    static constexpr float RippleSpacing = 20.0f;
    // Every switched-on view over the scene, in their fixed order; the teleport warning always.
    void DrawOverlays(int32_t surface);
    // The grid's sectors (then lines, then layer 0's sight obstacles of the flags) in the box on
    // the floor, each drawn by its own debug drawing in that colour.
    void DrawGridObjects(int32_t surface, const QFGeoBoundingBox2D& box, uint16_t layer, uint32_t mask,
                         uint16_t colour);
    void DrawGridLines(int32_t surface, const QFGeoBoundingBox2D& box, uint16_t layer, uint32_t mask,
                       uint16_t colour);
    void DrawSightObstacles(int32_t surface, const QFGeoBoundingBox2D& box, uint32_t flags, uint16_t colour);
    // The material zones, every human's ground and noise, and the recorded noises, which age.
    void DrawNoiseOverlay(int32_t surface, const QFGeoBoundingBox2D& box);
    // Circles round the point, from start outwards every 20 units while below the radius.
    void DrawNoiseRipples(const QFGeoPoint2D& point, uint16_t radius, uint32_t start);
    // Every door's points: closed, its two ends; open, its ends and its door point.
    void DrawDoors(int32_t surface, const QFGeoBoundingBox2D& box);
    // While a script has teleported an actor, a banner across the top of the screen.
    static constexpr const char* TeleportWarning = "Warning: The teleport cheat may mess up scripts!";
    static constexpr uint32_t CentredText = 2;
    void DrawTeleportWarning();
    void DrawPathGraph(const QFGeoBoundingBox2D& box, uint16_t sizeClass, bool nodes, bool edges);
    // The canvas the views draw their lines and texts on (not owned); null puts the draw
    // manager's back.
    void SetOverlayCanvas(KTWorldOverlayCanvas* canvas);
    KTWorldOverlayCanvas& OverlayCanvas() { return *m_overlayCanvas; }

private:
    void DrawScriptZones(int32_t surface, const QFGeoBoundingBox2D& box);
    void DrawElevation(int32_t surface, const QFGeoBoundingBox2D& box);
    void DrawActorInfo(int32_t surface, const QFGeoBoundingBox2D& box);
    void DrawInspectedAI(int32_t surface, const QFGeoBoundingBox2D& box);
    void DrawMotionObstacles(int32_t surface, const QFGeoBoundingBox2D& box);
    void DrawFirstPCPathGraph(const QFGeoBoundingBox2D& box);
    void DrawProjectionAreas(int32_t surface, const QFGeoBoundingBox2D& box);
    void DrawCompanyNumbers(int32_t surface, const QFGeoBoundingBox2D& box);
    void DrawRailroadsAndLight(int32_t surface, const QFGeoBoundingBox2D& box);
    // Every floor of the grid: 0 to its floor count.
    std::vector<uint16_t> Layers() const;
    // A map segment cut to the box, drawn relative to its corner; nothing outside it.
    void DrawClippedLine(int32_t surface, const QFGeoBoundingBox2D& box, const QFGeoPoint2D& from,
                         const QFGeoPoint2D& to, uint16_t colour);
    // The box's four edges, each cut to the view box.
    void DrawClippedBox(int32_t surface, const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& box,
                        uint16_t colour);
    KTDrawManagerOverlayCanvas m_drawManagerCanvas;
    KTWorldOverlayCanvas* m_overlayCanvas = &m_drawManagerCanvas;
    // ---- end of the developer overlays ----

    // ---- The game data's questions: answered by this world while it lives ----
    KTEngineWorldQueries m_worldQueries{*this};

    // ---- The world's savegame part (KTEngineSave.cpp) ----
public:
    // The world's part of a savegame, written or read by the file's mode, the elements
    // included; read only into a world that has just loaded the same level and started its
    // mission. False at the first part that fails: what is read so far stays, and the caller
    // gives the world up.
    bool Serialize(QFFile& file);
    // The elements: the table of class codes and ids (with the records and profiles of those
    // made again), then each element's own part. Reading makes the player characters, the
    // objects and the bullets again at their saved places; the level's other elements are
    // matched by class code and id: one the savegame does not list leaves the world, a listed
    // one the level lacks fails the read.
    bool SerializeActors(QFFile& file);
    // An element reference: the id, -1 for none; read back as the element of that id in the
    // element list, none for -1 and for an id no element has. The by-id form is the one the
    // world's lists and the elements keep; each name serves one kind of caller.
    bool SerializeElementPointer(QFFile& file, KTWorldElement*& element);
    bool SerializeElementPointer(QFFile& file, int32_t& id);
    // The same through the current world, for the elements' records; without a world every
    // reference is none.
    static bool SerializeCurrentElementPointer(QFFile& file, int32_t& id);
    bool SerializeTypedElementPointer(QFFile& file, int32_t& id) { return SerializeElementPointer(file, id); }
    bool SerializeActorPointer(QFFile& file, int32_t& id) { return SerializeElementPointer(file, id); }
    bool SerializeHumanPointer(QFFile& file, int32_t& id) { return SerializeElementPointer(file, id); }
    bool SerializeNpcPointer(QFFile& file, int32_t& id) { return SerializeElementPointer(file, id); }
    bool SerializePCPointer(QFFile& file, int32_t& id) { return SerializeElementPointer(file, id); }
    bool SerializeObjectPointer(QFFile& file, int32_t& id) { return SerializeElementPointer(file, id); }
    // The civilians the scripts made hostages, by id.
    std::vector<int32_t>& Hostages() { return m_hostages; }
    // The cheat bits the scene and the mission end read, and the one developer switch the
    // savegame keeps (the seventeenth).
    uint32_t cheatBits = 0;
    uint8_t developerFlag16 = 0;

private:
    bool SerializeIdList(QFFile& file, std::vector<int32_t>& list);
    bool SerializeFailedPaths(QFFile& file);
    bool SerializeTimedElements(QFFile& file);
    bool SerializeCameraElement(QFFile& file);
    bool SerializeAggressionEvents(QFFile& file);
    // The element leaves the world and is deleted at once (its portrait let go of first).
    void DeleteForSaveGame(KTWorldElement* element);
    // The command a timed element or the camera holds (-1 for none), and a new hold on one.
    int32_t HeldCommandId(const KTTimedElement* hold) const;
    std::vector<int32_t> m_hostages;
    // ---- end of the savegame part ----

    // ---- The commands without an actor, run by the world (KTEngineSequences.cpp) ----
public:
    // The command's type says what the world does: lock or unlock the input, move, jump, lock or
    // free the camera, wait, freeze the world, open a dialogue or a popup, hand a message to the
    // mission script, lock or switch a door, add a diary line, nudge an element, offer an action
    // or a character. Most end at once; a camera move ends when the camera arrives, a timer when
    // its steps have run out; a type the world does not run is left as it is.
    void RunSequence(KTSequenceElement& element);

private:
    // The camera's and the timed list's hold on a command, by the command's id: one whose command
    // is gone counts as run out.
    KTTimedElement* HoldCommand(KTSequenceElement& element);
    // The door patch a recorded door command names (null for none of this level), and the
    // nudge of the element a recorded move names.
    KTPatch* RecordedDoor(const KTSequenceElement& element);
    void MoveRecordedActor(const KTSequenceElement& element);
    // The holds that have ended, let go once the step's timed list is through.
    void DropEndedHolds();
    std::vector<std::unique_ptr<KTTimedElement>> m_commandHolds;
    struct ActorlessCommands final : KTActorlessCommands {
        explicit ActorlessCommands(KTEngine& owner);
        ~ActorlessCommands() override;
        void RunSequence(KTSequenceElement& element) override { world.RunSequence(element); }
        bool SerializeElementReference(QFFile& file, int32_t& id) override
        {
            return world.SerializeElementPointer(file, id);
        }
        KTEngine& world;
    };
    // Last, so that the world runs no command while it is built or taken apart.
    ActorlessCommands m_actorless{*this};
};

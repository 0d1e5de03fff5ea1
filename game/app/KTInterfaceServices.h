#pragma once
// What the running mission and its world ask of the in-game interface: its layout, the UI
// toolkit's pointer and key state, the portraits of the player characters, the clock and the
// floor display, the surfaces the world draws on, the movie effect and the drag-and-drop
// manager (the one way to it).

#include <cstdint>
#include <memory>
#include <string>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"

struct QFMouseRecord;
class QFFile;
class KTElement;

// The old-film look of the slowed world, drawn over the scene each frame. The world owns its one
// movie effect.
class KTWorldMovieEffect {
public:
    virtual ~KTWorldMovieEffect() = default;
    // The play ground's box on the screen.
    virtual void Draw(const QFGeoBoundingBox2D& playGround) = 0;
    // Its savegame record, by the archive's direction; false when a field fails.
    virtual bool Serialize(QFFile& file) = 0;
};

class KTInterfaceServices {
public:
    virtual ~KTInterfaceServices() = default;

    virtual void InitializeInterface(const std::string& layout, const std::string& portraitBinding) = 0;
    // Null when no control took the event: here, whether one did.
    virtual bool RouteEvent(QFMouseRecord& mouse, uint8_t* keys, bool busy) = 0;
    virtual QFGeoPoint2D GetPointerPosition() = 0;
    virtual uint16_t GetPointerButtons() = 0;
    virtual void SetPointerPosition(const QFGeoPoint2D& position) = 0;
    virtual void SetPointerHotSpot(const QFGeoPoint2D& hotSpot) = 0;
    // The interface's key and pointer state back to nothing held.
    virtual void ResetInterfaceInput() = 0;
    virtual void SetTooltips(const std::string& fontName, uint32_t delay) = 0;
    virtual void UpdateInterface() = 0;
    virtual void UpdateClock(uint32_t value) = 0;
    // The floor shown for the band under the middle of the view.
    virtual void SetFloor(uint32_t band) = 0;
    // The screen box the world draws the map in; invalid when the layout names none (the
    // whole screen).
    virtual QFGeoBoundingBox2D GetPlayGround() = 0;
    // After a display change: the layout read again for the new screen.
    virtual void ReconfigureInterface() = 0;
    // The mission's interface goes, after its world.
    virtual void DestroyInterface() = 0;

    // The portraits.
    virtual KTElement* GetPortraitActor(uint16_t index) = 0;
    virtual bool HasPortrait(KTElement* element) = 0;
    virtual void ActivatePortrait(KTElement* element) = 0;
    virtual void DeactivatePortrait(KTElement* element) = 0;
    // The running mission's first free portrait takes the character; nothing when none is free
    // or outside a mission (the card pages bind theirs).
    virtual void BindFreePortrait(KTElement* /*pc*/) {}
    // The character's portrait lets go of it (a savegame read deletes it to make it again).
    virtual void UnbindActor(KTElement* /*element*/) {}
    // Rebuilds the portrait's inventory strip and resets its display state.
    virtual void RefreshPortrait(KTElement* element) = 0;
    // Hands the value to the inventory strip of every bound portrait whose element is selected.
    virtual void NotifySelectedInventories(void* value) = 0;
    virtual void SetPortraitFlag(KTElement* element, uint8_t flag) = 0;
    // Whether the character's portrait is visible: a load restores the state of the visible
    // ones only.
    virtual bool IsPortraitVisible(KTElement* pc) = 0;
    // Shows or hides the character's portrait (with its inventory strip).
    virtual void SetPortraitVisible(KTElement* pc, bool visible) = 0;

    // The aggression rating a character's portrait shows (0 to 10) and its display counter:
    // frames left to show it, -1 shown until reset, 0 hidden. The strip's pending use of an
    // object on a target, taken (false when none waits).
    virtual void SetPortraitRating(KTElement*, int32_t) {}
    virtual int32_t GetPortraitRating(KTElement*) { return 0; }
    virtual void SetPortraitRatingDisplay(KTElement*, int32_t) {}
    virtual bool TakeStripPendingUse(KTElement*, KTElement*& /*target*/, KTElement*& /*object*/)
    {
        return false;
    }
    // The character's portrait inventory: whether it has a slot for the object, and the
    // object's flag there cleared once the command that dealt with it has ended.
    virtual bool InventoryHasItemFor(KTElement* pc, KTElement* object) = 0;
    virtual void ResetInventoryItemFlag(KTElement* pc, KTElement* object) = 0;
    // What a character shows on its portrait beyond its look: the life gauge, the skill gauge
    // for the object an actor holds and for a skill index; its inventory strip's selection
    // cleared; and the portrait's own part of a savegame (false when it fails). Without a
    // portrait each does nothing.
    virtual void UpdatePortraitLifeGauge(KTElement* /*pc*/, int32_t /*lifePoints*/) {}
    virtual void UpdatePortraitSkillGauge(KTElement* /*pc*/, KTElement* /*actor*/) {}
    virtual void UpdatePortraitGaugeByIndex(KTElement* /*pc*/, int32_t /*skill*/) {}
    virtual void ClearPortraitSelection(KTElement* /*pc*/) {}
    virtual bool SerializePortrait(KTElement* /*pc*/, QFFile& /*file*/) { return true; }
    // What the world's view draws with: the surfaces of the interface's root and of its
    // current overlay (false while none is shown), and the movie effect made for the world.
    virtual int32_t RootSurface() = 0;
    virtual bool CurrentOverlaySurface(int32_t& surface) = 0;
    virtual std::unique_ptr<KTWorldMovieEffect> CreateMovieEffect() = 0;

    // The drag-and-drop manager: whether it holds a drag, the dragged picture moved and drawn
    // on the surface, and its deletion at the end of the mission.
    virtual bool IsDragging() = 0;
    virtual void DrawDragDrop(int32_t surface) = 0;
    virtual void DeleteDragDropManager() = 0;
    // A drag under way is dropped, its picture put back (a savegame read does it).
    virtual void CancelDrag() {}
    // The surrender button's state, as a savegame gives it back.
    virtual void SetSurrenderState(uint8_t /*state*/) {}

    // None installed is a fatal fault: the program installs the game's interface, tests one
    // of their own.
    static KTInterfaceServices& Get();
    static void Set(KTInterfaceServices* services);
};

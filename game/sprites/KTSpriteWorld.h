#pragma once
// What the sprites read of the running mission's world: the colour its shadows are drawn in,
// whether it stands still, where its scene is drawn; and what the titbits ask of it: its display
// list and its elements' sprites by id. The mission world implements it and registers itself
// while it exists.

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"

class IDisplayable;
class KTSprite;

class KTSpriteWorld {
public:
    virtual ~KTSpriteWorld() = default;
    // Packed for the screen.
    virtual uint16_t GetShadowColour() const = 0;
    // While frozen no sprite steps its animation.
    virtual bool IsFrozen() const { return false; }

    // The trails: whether the world runs slowed (the sprites keep their earlier states), and
    // the tick counter, advanced at every world tick, slowed or not, that picks the trail phase.
    virtual bool IsSlowed() const { return false; }
    virtual uint32_t TickCounter() const { return 0; }

    // The display list, drawn back to front each frame; the titbits join it when made and
    // leave it when deleted.
    virtual void AddToDisplayList(IDisplayable* /*displayable*/) {}
    virtual void RemoveFromDisplayList(IDisplayable* /*displayable*/) {}
    // An element's sprite and its displayable part, by id; null for none.
    virtual KTSprite* ElementSprite(int32_t /*id*/) const { return nullptr; }
    virtual IDisplayable* ElementDisplayable(int32_t /*id*/) const { return nullptr; }
    // Where this frame's scene is drawn: the surface (0 the back buffer), the view box in map
    // coordinates and the view's corner on that surface.
    struct Scene {
        int32_t surface = 0;
        QFGeoBoundingBox2D view;
        QFGeoPoint2D origin;
    };
    virtual Scene CurrentScene() const { return {}; }

    // The world of the running mission, or null.
    static KTSpriteWorld* Current();
    static void SetCurrent(KTSpriteWorld* world);
};

#pragma once
// What the shadow viewer asks of the mission world: the surface of the level's map picture, whose
// pixels it paints over, and a fresh copy of the effects lying on the ground in that picture
// before it reads it. The mission world implements it and registers itself while it exists.

#include <cstdint>

class QFGeoBoundingBox2D;

class KTShadowWorld {
public:
    virtual ~KTShadowWorld() = default;

    // The surface id of the level's map picture; -1 while no level is loaded.
    virtual int32_t MapSurface() const = 0;
    // Every effect element lying on the ground drawn again onto the map picture, clipped to the
    // box (map coordinates).
    virtual void RedrawGroundEffects(const QFGeoBoundingBox2D& box) = 0;

    // The world of the running mission, or null.
    static KTShadowWorld* Current();
    static void SetCurrent(KTShadowWorld* world);
};

#pragma once
// An element that plays a sprite animation at a fixed place of the map; its masked form, which
// a mobile element carries as a visible part, is KTElementFXMasked. A free-standing effect lying
// on the ground (height exactly 0) is part of the background: it keeps a copy of the level
// picture under all its frames and puts that copy back into the world's background cache
// whenever its animation starts a new cycle, so that no earlier frame leaves a trace there. The
// effect is also the picture of an animated patch: the patch makes it, drives it and hands it
// to the world.

#include <cstdint>
#include <memory>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "game/elements/KTElement.h"
#include "game/level/KTPatchEffect.h"
#include "game/sprites/KTSprite.h"

class KTElementMobile;
class KTFastFindGrid;
class KTPatch;
class KTSector;

class KTElementFX : public KTElement, public KTPatchEffect {
public:
    static constexpr uint32_t NoAnimation = 600;

    // kind: 1 for effects, 5 for masked effects, 9 for targets.
    explicit KTElementFX(uint32_t kind = KTElementKind::Effect);
    // The saved background goes with the effect.
    ~KTElementFX() override;

    // The effect record, from the level file; false when it cannot be read (reported). A sector
    // index outside the level's table stops the read.
    bool LoadEffect(QFFile& file, KTFastFindGrid& grid) override;
    // The level's free-standing effects read their record through the loader.
    bool LoadFromLevel(QFFile& file, KTEngine& world) override;

    // Whether the effect is drawn at all: always shown, a patch's, above the ground, masked, or
    // the profile's first graphic switch on.
    bool IsEffectShown() const;
    bool OnGround() const;
    // No patch's and on the ground: the effects that the world paints into its background.
    bool IsFreeStandingGroundEffect() const override { return !patch && OnGround(); }

    void Display() override;
    // The frame for this view onto the target surface (view box in map coordinates, the play
    // ground's corner on the target).
    virtual void Display(int32_t surface, const QFGeoBoundingBox2D& view, const QFGeoPoint2D& offset);
    bool Update() override;
    float GetDepth() override;
    QFGeoPoint2D GetScreenPosition() const override;

    // The background box and a copy of the level picture under it; does nothing once a copy
    // exists. A box reaching above or left of the anchor gets no copy (a warning).
    void SaveBackground();
    // The saved copy back into the world's background cache; the dirty flag cleared.
    void RestoreBackground();
    // The current frame into the world's background cache (a full redraw of it calls this).
    void PaintIntoBackground(const QFGeoBoundingBox2D& view) override;
    // The current frame into the level's picture at its map place, clipped to the box, when the
    // effect lies on the ground.
    void DrawOnGroundInto(int32_t surface, const QFGeoBoundingBox2D& box) override;

    // The record with the patch as its index in the running world's grid.
    bool Serialize(QFFile& file) override;

    // ---- The patch's effect ----
    void SetPatch(KTPatch* p) override { patch = p; }
    bool HasAnimation(uint32_t id) const override;
    // An inactive effect is neither stepped nor drawn: the in-world flag.
    void SetActive(bool active) override { SetInWorld(active); }
    bool IsActive() const override { return InWorld(); }
    void ShowAnimation(uint32_t id, bool lastFrame) override;
    // The warning of a background box that reaches above or left of the anchor.
    void CheckPosition() override;
    void BakeTransition(uint32_t transition) override;
    // The sprite clips itself at each draw; the world's background is redrawn for the new state.
    void UpdateScreenBox() override;
    using KTElement::UpdateScreenBox;
    KTSector* Sector() const override { return sector; }
    bool Serialize(QFFile& file, KTFastFindGrid& grid) override;
    // The current frame drawn through the masks into the world's background cache (the
    // cycle restart puts the saved background back instead).
    void DrawPatchFrame();

    // How the scene draws the frame: tinted in a room hidden under its grey zone, and for a
    // door's picture while its zone hides the room; plain shadows otherwise.
    KTRenderParams SceneParams() const;

    KTSprite& Sprite() { return *m_sprite; }
    const KTSprite& Sprite() const { return *m_sprite; }

    int32_t shadedDraw = 1;
    KTPatch* patch = nullptr;    // not owned
    KTSector* sector = nullptr;  // not owned
    int32_t pendingAnimation = NoAnimation;
    QFGeoBoundingBox2D backgroundBox;  // relative to the anchor
    uint8_t backgroundDirty = 0;
    int32_t backgroundSurface = -1;
    uint8_t alwaysShown = 0;
    std::vector<QFGeoPoint2D> outline;

protected:
    KTSprite* RecordSprite() override { return m_sprite.get(); }
    // The element's frame surface, at least as large as the sprite; -1 when it cannot be made.
    int32_t FrameSurface();
    // The element's outline surface, made as the frame surface is.
    int32_t OutlineSurface();
    // The outline over the current frame onto the back buffer; the request is cleared.
    void DrawOutline(const QFGeoBoundingBox2D& view);
    // The background box's and the frame's edges on the target (the world's screen-box debug).
    void DrawScreenBoxes(int32_t surface, const QFGeoBoundingBox2D& view, const QFGeoPoint2D& offset);
    // The current frame drawn into the frame surface; false when it could not be.
    bool RenderFrame(bool masking);
    bool RenderFrame(bool masking, KTRenderParams params);
    // Whether the frame goes through the software blit with the element's shade colour.
    bool SoftwareShaded() const;
    // The frame surface onto the target: translucent (when asked) below a full display value,
    // else shaded or plainly keyed.
    void BlitFrame(const QFGeoBoundingBox2D& source, int32_t target, const QFGeoBoundingBox2D& destination,
                   bool translucent);
    // The frame surface into the world's background at its map box, shaded as in the scene.
    void BlitIntoBackground(const QFGeoBoundingBox2D& source, const QFGeoBoundingBox2D& mapBox);
    // A patch that outlines its sectors: those of its state while it is not switching, and the
    // rooms its look zones watch, into the debug overlay.
    void DrawPatchOutlines() const;
    // The sound event of the frame shown, played for this effect where it stands.
    void PlayFrameSound();
    // Where the anchor lies on the map: the sprite's top-left point.
    QFGeoPoint2D Anchor() const;
    // Whether the cycle restart applies: something painted, a copy kept, and the sprite at the
    // 1 x 1 frame that starts an effect's cycle.
    bool AtCycleRestart() const;
    // The frames' box relative to the anchor, cut to the level; false (with the warning) when
    // it is invalid or reaches above or left of the anchor.
    bool ComputeBackgroundBox();
    bool SerializeEffect(QFFile& file, KTFastFindGrid* grid);

    std::unique_ptr<KTSprite> m_sprite;  // shares the element's placement
    int32_t m_frameSurface = -1;
};

/*
 * Plays a sprite effect on the map and keeps the world's background cache in step with it.
 * LoadEffect fills the sprite, flags and sector, then has SaveBackground copy the level picture
 * under a ground effect. Update steps the animation and can move a patch on to its next state.
 * Display and the painting methods draw the current frame into m_frameSurface through RenderFrame,
 * clip it to a view and blit it, so RenderFrame has to come before the blits. Painting into the
 * cache sets backgroundDirty; at the start of a cycle RestoreBackground puts the copy back and
 * clears the flag.
 */
#include "game/elements/KTElementFX.h"

#include <algorithm>
#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/elements/KTElementMobile.h"
#include "game/elements/KTFrameSurface.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPatchSector.h"
#include "game/level/KTSectorLookZone.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTEngine.h"

namespace {

constexpr const char* kSource = "KTelementfx";

// Callers return this result as their own failure; line is the caller's __LINE__, so the report
// points at the transfer that failed.
bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, kSource, line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

bool Short(int32_t line, const char* what)
{
    return ReportError(false, kSource, line, "The effect record ends inside its %s", what);
}

template <class T>
bool Transfer(QFFile& file, T& value)
{
    // ReadWriteValue reads or writes by the file's mode, so one call serves saving and loading; a
    // negative result means failure.
    return file.ReadWriteValue(value) >= 0;
}

uint16_t ColourKey()
{
    const KTFrameHolder* frames = KTFrameHolder::Instance();
    return frames ? frames->GetColourKey() : 0;
}

QFGeoBoundingBox2D Moved(const QFGeoBoundingBox2D& box, const QFGeoPoint2D& by)
{
    return QFGeoBoundingBox2D(box.min.x + by.x, box.min.y + by.y, box.max.x + by.x, box.max.y + by.y);
}

bool WellFormed(const QFGeoBoundingBox2D& box)
{
    // Corners must also be in order, but equal corners pass: a box of zero width counts as well
    // formed.
    return box.IsValid() && box.min.x <= box.max.x && box.min.y <= box.max.y;
}

// The box's four edges (map coordinates) clipped to the view, as lines on the target.
void DrawClippedEdges(QFDrawManager& draw, int32_t target, const QFGeoBoundingBox2D& box,
                      const QFGeoBoundingBox2D& view, const QFGeoPoint2D& offset, uint16_t colour)
{
    // Map to target: with the view's corner at (20, 0) and an offset of (5, 5), map point (50, 10)
    // lands at (35, 15).
    const float dx = offset.x - view.min.x, dy = offset.y - view.min.y;
    const auto line = [&](float x0, float y0, float x1, float y1) {
        draw.DrawLine(target, QFGeoPoint2D(x0 + dx, y0 + dy), QFGeoPoint2D(x1 + dx, y1 + dy), colour);
    };
    // Box (10, 10)-(50, 40) in view (20, 0)-(100, 30) gives left 20, right 50, top 10, bottom 30.
    // Only the edges y = 10 and x = 50 lie inside the view and are drawn; the cut sides get no
    // line, so a clipped box looks open there.
    const float left = std::max(box.min.x, view.min.x), right = std::min(box.max.x, view.max.x);
    const float top = std::max(box.min.y, view.min.y), bottom = std::min(box.max.y, view.max.y);
    if (left <= right) {
        for (const float y : {box.min.y, box.max.y})
            if (y >= view.min.y && y <= view.max.y) line(left, y, right, y);
    }
    if (top <= bottom) {
        for (const float x : {box.min.x, box.max.x})
            if (x >= view.min.x && x <= view.max.x) line(x, top, x, bottom);
    }
}

}  // namespace

KTElementFX::KTElementFX(uint32_t kind)
    : KTElement(kind, true), m_sprite(std::make_unique<KTSprite>(m_placement))
{
    SetClassCode(KTElementKind::IsMaskedEffect(kind) ? KTElementClassCode::MaskedEffect
                                                     : KTElementClassCode::Effect);
    SetInWorld(true);
    // An invalid box keeps DrawScreenBoxes from drawing until ComputeBackgroundBox has run.
    backgroundBox.Invalidate();
}

KTElementFX::~KTElementFX()
{
    // A negative handle means no surface was made. If the draw manager is already gone, nothing is
    // deleted here.
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) {
        if (backgroundSurface >= 0) draw->DeleteSurface(backgroundSurface);
        if (m_frameSurface >= 0) draw->DeleteSurface(m_frameSurface);
    }
}

bool KTElementFX::LoadFromLevel(QFFile& file, KTEngine& world)
{
    m_sprite->grid = &world.Grid();
    return LoadEffect(file, world.Grid());
}

// Reads in the record's fixed order: sprite, three flag bytes, outline, two dropped 16-bit values,
// sector index, one more dropped value. A failure part way leaves the fields read so far in place.
bool KTElementFX::LoadEffect(QFFile& file, KTFastFindGrid& grid)
{
    m_sprite->grid = &grid;
    if (!m_sprite->Load(file, SpriteScriptKind::Animation)) return false;
    m_placement.previousMapPosition = m_placement.mapPosition;
    uint8_t shaded = 0, inWorld = 0, always = 0;
    if (!qffields::Read(file, shaded) || !qffields::Read(file, inWorld) || !qffields::Read(file, always))
        return Short(__LINE__, "flags");
    // Any non-zero byte becomes 1, because SoftwareShaded compares with exactly 1.
    shadedDraw = shaded ? 1 : 0;
    SetInWorld(inWorld != 0);
    alwaysShown = always;
    uint16_t count = 0;
    if (!qffields::Read(file, count)) return Short(__LINE__, "outline");
    // A point is two int16 values, 4 bytes, so a count of 300 needs 1200 bytes left. Checking this
    // first stops an oversized count before the vector grows and lets the loop ignore its read
    // results.
    if (static_cast<uint64_t>(count) * 4 > qffields::Remaining(file)) return Short(__LINE__, "outline");
    outline.clear();
    for (uint32_t i = 0; i < count; ++i) {
        int16_t x = 0, y = 0;
        qffields::Read(file, x);
        qffields::Read(file, y);
        outline.emplace_back(x, y);
    }
    int16_t unused16 = 0;
    uint16_t sectorIndex = 0, unused = 0;
    if (!qffields::Read(file, unused16) || !qffields::Read(file, unused16) ||
        !qffields::Read(file, sectorIndex) || !qffields::Read(file, unused))
        return Short(__LINE__, "sector");
    // With 12 sectors, index 11 passes and 12 is reported before At is reached.
    if (sectorIndex >= grid.Sectors().Count()) {
        return ReportError(false, kSource, __LINE__, "The effect record names sector %u of %u",
                           static_cast<unsigned>(sectorIndex), static_cast<unsigned>(grid.Sectors().Count()));
    }
    sector = grid.Sectors().At(sectorIndex);
    // Needs the position and grid set above, since the box is measured at the anchor and cut to
    // the level.
    if (KTElementKind::CategoryOf(m_kind) == KTElementCategory::Effect &&
        !KTElementKind::IsMaskedEffect(m_kind) && OnGround())
        SaveBackground();
    // A patch picks its animation through ShowAnimation, so only an effect without one is started
    // here.
    if (!patch) m_sprite->SetAnimation(0, 0);
    // Made early for the first draw; the result can be ignored because RenderFrame asks again and
    // checks it.
    FrameSurface();
    return true;
}

// An exact comparison: a height of 0.01 already counts as off the ground, which changes showing,
// painting and background saving.
bool KTElementFX::OnGround() const { return m_placement.worldPosition.z == 0.0f; }

bool KTElementFX::IsEffectShown() const
{
    return alwaysShown != 0 || patch != nullptr || !OnGround() || KTElementKind::IsMaskedEffect(m_kind) ||
           KTEngine::GraphicConfig().zeroStrengthEffects == 1;
}

QFGeoPoint2D KTElementFX::Anchor() const { return m_placement.screenPosition; }

QFGeoPoint2D KTElementFX::GetScreenPosition() const { return Anchor(); }

float KTElementFX::GetDepth() { return m_placement.worldPosition.y; }

void KTElementFX::PlayFrameSound()
{
    if (const uint16_t sound = m_sprite->GetFrameSoundEvent())
        if (KTSound* sounds = KTSound::GetInstance())
            sounds->PlayElementSound(sound, m_placement.mapPosition, 0);
}

// True at most once per painted cycle: RestoreBackground clears backgroundDirty, so a second call
// on the same first frame returns false until something is painted again.
bool KTElementFX::AtCycleRestart() const
{
    return backgroundDirty != 0 && backgroundSurface >= 0 && m_sprite->IsAtFirstFrame();
}

int32_t KTElementFX::FrameSurface() { return FitFrameSurface(*m_sprite, m_frameSurface, ColourKey()); }

bool KTElementFX::RenderFrame(bool masking) { return RenderFrame(masking, KTRenderParams()); }

bool KTElementFX::RenderFrame(bool masking, KTRenderParams params)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const int32_t surface = FrameSurface();
    if (!draw || surface < 0) return false;
    // Filling with the colour key removes the previous frame; pixels the sprite leaves untouched
    // are then skipped by the keyed blits.
    draw->Fill(surface, nullptr, ColourKey(), 0);
    params.surface = static_cast<uint32_t>(surface);
    params.masking = masking ? 1 : 0;
    return m_sprite->Draw(params);
}

KTRenderParams KTElementFX::SceneParams() const
{
    KTRenderParams params;
    const KTEngine* world = KTEngine::Current();
    // The patch is tested before the sector, so a patch's picture never takes its tint from the
    // room it stands in. Without a running world no tint can be looked up, and a patch falls back
    // to Shadowed.
    if (patch) {
        // A door's picture takes the grey of the room it closes while its zone hides the room.
        if (patch->greyZoneVisibility && world) {
            params.mode = KTFrameDrawMode::Tinted;
            params.tintColour = world->GetMissionSideValue(patch->GetGreyZoneShade());
        } else {
            params.mode = KTFrameDrawMode::Shadowed;
        }
    } else if (const auto* area = dynamic_cast<const KTSectorMotionArea*>(m_placement.sector)) {
        // In a room under its grey zone, the effect is tinted as the zone tints the room.
        if (area->greyZone && area->greyZone->occupants == 0 && world) {
            // Zero occupants marks the room as hidden; with anyone inside, the default parameters
            // stay.
            params.mode = KTFrameDrawMode::Tinted;
            params.tintColour = world->GetMissionSideValue(area->greyZone->visited);
        }
    }
    return params;
}

bool KTElementFX::SoftwareShaded() const { return shadedDraw == 1 && softBlit == 1; }

void KTElementFX::BlitFrame(const QFGeoBoundingBox2D& source, int32_t target,
                            const QFGeoBoundingBox2D& destination, bool translucent)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    // Translucency wins over shading: at 60 percent the frame is blended and the shade colour is
    // not used, while at 100 the shaded or plain path is taken. Callers that pass false never
    // reach UpdateDisplayState.
    const uint8_t percent = translucent ? UpdateDisplayState() : 100;
    if (percent < 100)
        draw->BlitTranslucent(m_frameSurface, &source, target, &destination, percent, QFBLIT_COLORKEY);
    else if (SoftwareShaded())
        draw->BlitSoftware(m_frameSurface, &source, target, &destination, shadeColour,
                           KTFrameHolder::ShadowAlpha, QFBLIT_COLORKEY);
    else
        draw->Blit(m_frameSurface, &source, target, &destination, QFBLIT_COLORKEY);
}

void KTElementFX::BlitIntoBackground(const QFGeoBoundingBox2D& source, const QFGeoBoundingBox2D& mapBox)
{
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    if (SoftwareShaded())
        world->BlitShadedIntoBackground(m_frameSurface, source, mapBox, shadeColour,
                                        KTFrameHolder::ShadowAlpha);
    else
        world->BlitIntoBackground(m_frameSurface, source, mapBox, QFBLIT_COLORKEY);
}

void KTElementFX::DrawPatchOutlines() const
{
    if (!patch || !patch->drawSectors) return;
    constexpr uint32_t colour = 0x60D0, opacity = 0x60;
    // No state's sectors are outlined while the patch is switching; the look zones below are
    // outlined either way.
    if (patch->currentState == patch->targetState && patch->currentState < patch->states.Count()) {
        const KTPatchState& state = patch->states.At(patch->currentState);
        for (uint32_t i = 0; i < state.shownSectors.Count(); ++i)
            if (const KTPatchSector* shown = state.shownSectors.At(i)) shown->DrawOutline(colour, opacity);
    }
    for (uint32_t i = 0; i < patch->lookZones.Count(); ++i)
        if (const KTSectorLookZone* zone = patch->lookZones.At(i); zone && zone->lookArea)
            zone->lookArea->DrawOutline(colour, opacity);
}

bool KTElementFX::ComputeBackgroundBox()
{
    const QFGeoPoint2D anchor = Anchor();
    QFGeoBoundingBox2D box;
    m_sprite->ComputeFramesBounds(box);
    if (box.IsValid() && m_sprite->grid) {
        const QFGeoBoundingBox2D level = m_sprite->grid->Bounds();
        // With the anchor at x 980, frames spanning 0 to 40 and a level ending at 1000, the map
        // span 980 to 1020 is cut to 980 to 1000, and 0 to 20 is kept.
        box = Moved(box, anchor).Intersection(level);
        box = Moved(box, QFGeoPoint2D(-anchor.x, -anchor.y));
    }
    // Stored before the check, so DrawScreenBoxes can show even a box that gets no copy, provided
    // it is well formed.
    backgroundBox = box;
    if (!box.IsValid() || box.min.x < 0.0f || box.min.y < 0.0f) {
        ReportError(
            false, kSource, __LINE__, "DAS GEHT NICHT ! KTElementFX has left time-space continuum (%f,%f) !",
            static_cast<double>(m_placement.mapPosition.x), static_cast<double>(m_placement.mapPosition.y));
        return false;
    }
    return true;
}

void KTElementFX::SaveBackground()
{
    if (backgroundSurface >= 0) return;
    if (!ComputeBackgroundBox()) return;
    KTEngine* world = KTEngine::Current();
    const QFGeoBoundingBox2D box = backgroundBox;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || !world || world->mapSurface < 0) return;
    // The surface reaches from the anchor to the box's far corner because the copy sits at the
    // box's own coordinates: a box (4, 2)-(40.5, 30) needs 41 x 30. RestoreBackground can then use
    // backgroundBox unchanged as its source.
    const uint16_t w = static_cast<uint16_t>(std::ceil(box.max.x)),
                   h = static_cast<uint16_t>(std::ceil(box.max.y));
    if (w == 0 || h == 0) return;
    const int32_t surface = draw->CreateSurface(w, h, QFSURFACE_SYSTEMMEMORY);
    if (surface < 0) return;
    // The level picture is the background as a full redraw makes it.
    const QFGeoBoundingBox2D from = Moved(box, Anchor());
    draw->Blit(world->mapSurface, &from, surface, &box, 0);
    backgroundSurface = surface;
}

void KTElementFX::RestoreBackground()
{
    if (backgroundSurface >= 0)
        if (KTEngine* world = KTEngine::Current())
            world->BlitIntoBackground(backgroundSurface, backgroundBox, Moved(backgroundBox, Anchor()), 0);
    backgroundDirty = 0;
}

void KTElementFX::PaintIntoBackground(const QFGeoBoundingBox2D& view)
{
    if (!InWorld() || !(patch || !OnGround() || KTEngine::GraphicConfig().zeroStrengthEffects != 0)) return;
    // The restart frame itself is not painted; the cache shows the saved level picture instead.
    if (AtCycleRestart()) {
        RestoreBackground();
        return;
    }
    if (!m_sprite->IsInView(view) || !RenderFrame(false)) return;
    QFGeoBoundingBox2D source, destination;
    if (!m_sprite->ClipToView(view, source, destination, view.min)) return;
    // Set only once the frame is known to overlap the view, since this flag is what triggers the
    // restore at the next cycle start.
    backgroundDirty = 1;
    BlitIntoBackground(source, destination);
}

void KTElementFX::DrawOnGroundInto(int32_t surface, const QFGeoBoundingBox2D& box)
{
    // Unlike PaintIntoBackground, this leaves backgroundDirty alone: the target is the caller's
    // surface, not the world's cache.
    if (!InWorld() || !OnGround() || !m_sprite->IsInView(box) || !RenderFrame(false)) return;
    QFGeoBoundingBox2D source, destination;
    // The picture holds the level in map coordinates: the box's corner is its own place there.
    if (m_sprite->ClipToView(box, source, destination, box.min))
        BlitFrame(source, surface, destination, false);
}

void KTElementFX::Display()
{
    const KTEngine::SceneFrame& frame = KTEngine::CurrentSceneFrame();
    Display(frame.surface, frame.viewBox, frame.screenOffset);
}

void KTElementFX::Display(int32_t surface, const QFGeoBoundingBox2D& view, const QFGeoPoint2D& offset)
{
    if (!InWorld() || !IsEffectShown()) return;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    // Comes before the view test, so an effect outside the view still asks for its sound.
    PlayFrameSound();
    if (AtCycleRestart()) {
        const QFGeoBoundingBox2D moved = Moved(backgroundBox, Anchor());
        const QFGeoBoundingBox2D cut = moved.Intersection(view);
        if (cut.IsValid() && cut.max.x > cut.min.x && cut.max.y > cut.min.y) {
            // Maps the visible part back into the copy. With the anchor at (100, 50), a background
            // box (0, 0)-(40, 30) and a view starting at (120, 0), the cut is (120, 50)-(140, 80)
            // and the source (20, 0)-(40, 30).
            const QFGeoBoundingBox2D source(
                cut.min.x - moved.min.x + backgroundBox.min.x, cut.min.y - moved.min.y + backgroundBox.min.y,
                cut.max.x - moved.min.x + backgroundBox.min.x, cut.max.y - moved.min.y + backgroundBox.min.y);
            const QFGeoBoundingBox2D destination =
                Moved(cut, QFGeoPoint2D(offset.x - view.min.x, offset.y - view.min.y));
            if (WellFormed(source) && WellFormed(destination))
                draw->Blit(backgroundSurface, &source, surface, &destination, QFBLIT_COLORKEY);
        }
        // Runs whether or not the copy is in view, because the cache must lose the old frames
        // either way.
        RestoreBackground();
    } else if (m_sprite->IsInView(view)) {
        if (RenderFrame(false, SceneParams())) {
            QFGeoBoundingBox2D source, destination;
            if (m_sprite->ClipToView(view, source, destination, offset))
                BlitFrame(source, surface, destination, true);
        }
        DrawPatchOutlines();
    } else {
        m_sprite->RegisterFrameSounds();
    }
    if (outlineRequested) DrawOutline(view);
    if (const KTEngine* world = KTEngine::Current(); world && world->screenBoxDebug)
        DrawScreenBoxes(surface, view, offset);
    // Applied after drawing, so the current frame is still shown before the requested animation
    // takes over.
    if (pendingAnimation != static_cast<int32_t>(NoAnimation)) {
        m_sprite->SetAnimation(static_cast<uint32_t>(pendingAnimation), -1);
        pendingAnimation = NoAnimation;
    }
}

int32_t KTElementFX::OutlineSurface()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return -1;
    const uint16_t w = m_sprite->GetAlignedWidth(), h = m_sprite->GetHeight();
    if (w == 0 || h == 0) return -1;
    // A surface that is large enough is kept. One of 80 x 60 is too low for a 64 x 70 sprite and
    // is replaced by one of exactly 64 x 70.
    if (outlineSurface >= 0 &&
        (draw->GetSurfaceWidth(outlineSurface) < w || draw->GetSurfaceHeight(outlineSurface) < h)) {
        draw->DeleteSurface(outlineSurface);
        outlineSurface = -1;
    }
    if (outlineSurface < 0) {
        outlineSurface = draw->CreateSurface(w, h, QFSURFACE_SYSTEMMEMORY);
        if (outlineSurface >= 0) draw->SetColorKey(outlineSurface, ColourKey());
    }
    return outlineSurface;
}

void KTElementFX::DrawOutline(const QFGeoBoundingBox2D& view)
{
    // Cleared before the checks that may return early, so a request is used up even when nothing
    // can be drawn.
    outlineRequested = 0;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const int32_t surface = OutlineSurface();
    if (!draw || surface < 0) return;
    draw->Fill(surface, nullptr, ColourKey(), 0);
    QFGeoBoundingBox2D drawn;
    m_sprite->DrawSpanMask(surface, OutlineColour(), outlineWidth, drawn, true);
    // The outline lies over the frame: the frame's rectangles place it.
    QFGeoBoundingBox2D source, destination;
    if (!m_sprite->ClipToView(view, source, destination, QFGeoPoint2D(0, 0))) return;
    draw->Blit(surface, &source, 0, &destination, QFBLIT_COLORKEY);
}

void KTElementFX::DrawScreenBoxes(int32_t surface, const QFGeoBoundingBox2D& view, const QFGeoPoint2D& offset)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || !WellFormed(backgroundBox)) return;
    constexpr uint16_t backgroundColour = 0xFFFF, frameColour = 64000;
    DrawClippedEdges(*draw, surface, Moved(backgroundBox, Anchor()), view, offset, backgroundColour);
    const KTSprite& sprite = *m_sprite;
    // Row and frame must be in range before the frame's origin and size are read through them.
    if (sprite.row >= sprite.RowCount() || sprite.frame >= sprite.GetFrameCount(sprite.row)) return;
    const QFGeoPoint2D origin = sprite.GetFrameOrigin();
    const QFGeoPoint2D anchor = Anchor();
    const QFGeoPoint2D at(anchor.x + origin.x, anchor.y + origin.y);
    DrawClippedEdges(
        *draw, surface,
        QFGeoBoundingBox2D(at.x, at.y, at.x + sprite.GetFrameWidth(), at.y + sprite.GetFrameHeight()), view,
        offset, frameColour);
}

bool KTElementFX::Update()
{
    if (!InWorld()) return true;
    if (!patch) {
        m_sprite->AdvanceAnimation(PlayMode::Loop);
        return true;
    }
    // A patch leaving a state other than its first plays the transition back to its start.
    const bool back = patch->currentState != 0 && patch->currentState != patch->targetState;
    // Going from state 1 to 0 plays backwards; going from 0 to 1 plays forwards. Only CycleEnd
    // calls NextAnimation, so a transition is shown to its end, and with both states equal the
    // animation just repeats.
    const uint32_t result = m_sprite->AdvanceAnimation(back ? PlayMode::Backwards : PlayMode::Loop);
    if (result == PlayResult::CycleEnd && patch->currentState != patch->targetState)
        patch->NextAnimation(false);
    return true;
}

bool KTElementFX::HasAnimation(uint32_t id) const { return m_sprite->HasAnimation(id); }

void KTElementFX::ShowAnimation(uint32_t id, bool lastFrame)
{
    if (!m_sprite->SetAnimation(id, -1) || !lastFrame) return;
    const uint32_t frames = m_sprite->GetFrameCount(m_sprite->row);
    // Frames count from 0, so six frames give index 5; the test for an empty row keeps the
    // subtraction from wrapping.
    if (frames > 0) m_sprite->frame = frames - 1;
}

// The result is dropped: what counts is the report and the refreshed backgroundBox. An existing
// copy is not taken again.
void KTElementFX::CheckPosition() { ComputeBackgroundBox(); }

void KTElementFX::UpdateScreenBox()
{
    if (KTEngine* world = KTEngine::Current()) world->RequestBackgroundRebuild();
}

// Takes the whole level as its view, so a patch outside the current screen is drawn too. The
// rebuild is requested even if no frame was blitted.
void KTElementFX::DrawPatchFrame()
{
    if (!InWorld() || !(patch || !OnGround() || KTEngine::GraphicConfig().zeroStrengthEffects != 0)) return;
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    if (AtCycleRestart()) {
        RestoreBackground();
    } else if (m_sprite->grid && RenderFrame(true)) {
        // The whole level as the view: the frame lands at its map place in the cache.
        const QFGeoBoundingBox2D level = m_sprite->grid->Bounds();
        QFGeoBoundingBox2D source, destination;
        if (m_sprite->ClipToView(level, source, destination, level.min)) {
            backgroundDirty = 1;
            BlitIntoBackground(source, destination);
        }
    }
    world->RequestBackgroundRebuild();
}

// Puts the transition's last frame into the cache without disturbing the running animation.
// Drawing and sound registration work on the sprite's current frame, so both must stay between
// ShowAnimation and SetAnimationState.
void KTElementFX::BakeTransition(uint32_t transition)
{
    KTSpriteAnimState kept;
    m_sprite->GetAnimationState(kept);
    ShowAnimation(transition, true);
    DrawPatchFrame();
    m_sprite->RegisterFrameSounds();
    m_sprite->SetAnimationState(kept);
}

bool KTElementFX::Serialize(QFFile& file)
{
    KTEngine* world = KTEngine::Current();
    return SerializeEffect(file, world ? &world->Grid() : m_sprite->grid);
}

bool KTElementFX::Serialize(QFFile& file, KTFastFindGrid& grid) { return SerializeEffect(file, &grid); }

bool KTElementFX::SerializeEffect(QFFile& file, KTFastFindGrid* grid)
{
    SerializeClassSignature(file, "KTElementFX");
    // Passing a local keeps patch unchanged when saving and when the read fails.
    KTPatch* ref = patch;
    if (grid) {
        if (!grid->SerializePatchRef(file, ref)) return false;
        if (file.IsReading()) patch = ref;
    } else {
        // Without a grid no patch can be named.
        int16_t none = -1;
        // When reading, the value from the file is dropped and patch keeps what it had.
        if (!Transfer(file, none)) return Failed(file, __LINE__);
    }
    // The order of these transfers is the saved format, with the KTElement part last; moving one
    // makes existing records unreadable.
    if (!Transfer(file, alwaysShown) || !Transfer(file, backgroundDirty)) return Failed(file, __LINE__);
    return KTElement::Serialize(file);
}

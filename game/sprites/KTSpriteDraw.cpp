// The sprite's drawing: the current frame into the element's own surface, hidden behind the
// level's masks; the trail of earlier states in the slowed world; bounds, clipping to the view
// and hit tests on the drawn pixels.

#include <algorithm>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFViewport.h"
#include "game/level/CKTMask.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridList.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTSpriteMasking.h"
#include "game/sprites/KTSpriteWorld.h"

namespace {

// The tick counter modulo this picks the table row: tick 8 uses row 2, so the current image gets
// 36 and the trail 100, 40, 28 and 16.
constexpr uint32_t TrailPhases = 6;
constexpr uint8_t FullAlpha = 100;
// Per phase of the tick counter: the current image, then trail images 1 to 4.
constexpr uint8_t TrailAlphaTable[TrailPhases][KTSprite::TrailLength + 1] = {
    {20, 100, 44, 32, 20}, {28, 100, 42, 30, 18}, {36, 100, 40, 28, 16},
    {100, 50, 38, 26, 14}, {100, 48, 36, 24, 12}, {100, 46, 34, 22, 10},
};
// Directions that face the viewer draw the trail behind the current image.
constexpr int32_t FirstReversedDirection = 5;
constexpr int32_t LastReversedDirection = 11;
constexpr float HitTestBrightness = 0.5f;

QFDrawManager* Manager(QFDrawManager* cached) { return cached ? cached : QFDrawManager::GetInstance(); }

// Without a world the key itself is returned, so a test against both the key and the shadow falls
// back to one against the key.
uint16_t ShadowColour(uint16_t key)
{
    const KTSpriteWorld* world = KTSpriteWorld::Current();
    return world ? world->GetShadowColour() : key;
}

QFGeoPoint2D Plus(const QFGeoPoint2D& a, const QFGeoPoint2D& b) { return QFGeoPoint2D(a.x + b.x, a.y + b.y); }

// Only row, frame and map point count as movement; a difference in anything else a state holds
// does not make the trail show.
bool SamePlace(const KTSpriteAnimState& a, const KTSpriteAnimState& b)
{
    return a.row == b.row && a.frame == b.frame && a.mapPoint == b.mapPoint;
}

}  // namespace

// The number may be written even when the answer is false, so use it only on true. The row is
// checked before its frames are counted, and the sum is made in 64 bits so that the step to the
// next frame cannot wrap to 0. In a row of 4, frame 3 with next gives 4 and is refused.
bool KTSprite::FrameToDraw(bool next, uint32_t& number) const
{
    if (row >= RowCount()) return false;
    const uint32_t count = GetFrameCount(row);
    const uint64_t f = uint64_t(frame) + (next ? 1 : 0);
    if (f >= count) return false;
    number = GetRowFrameNumber(row, static_cast<uint32_t>(f));
    return frameHolder && number < frameHolder->FrameCount();
}

// False means that there was no manager or the surface could not be locked; having no frame to
// show still counts as success. Each path after the lock must unlock the view.
bool KTSprite::Draw(const KTRenderParams& params)
{
    QFDrawManager* manager = Manager(drawManager);
    QFViewport view;
    if (!manager || !manager->LockViewport(static_cast<int32_t>(params.surface), view)) return false;
    uint32_t f = 0;
    if (!FrameToDraw(params.nextFrame != 0, f)) {
        // Past the row's end there is no frame to show.
        manager->UnlockViewport(view);
        return true;
    }
    // The masking below, DitherMask and OutlineMask take the frame's extent from these two fields,
    // so they must match the frame being blitted.
    width = frameHolder->GetFrameWidth(f);
    height = frameHolder->GetFrameHeight(f);
    switch (params.mode) {
        case 0:
            frameHolder->BlitFrameNoShadow(view, f, params.brightness, colourTable);
            break;
        case 1:
            frameHolder->BlitFrameSilhouette(view, f, params.silhouetteColour, 0.5f, 0);
            break;
        case 2:
            frameHolder->BlitFrameTinted(2, view, f, colourTable, params.tintColour);
            break;
        case 3:
            frameHolder->BlitFrameTinted(3, view, f, colourTable, 0);
            break;
        case 4:
            frameHolder->BlitFrame(view, f, params.brightness, colourTable);
            break;
        // Nothing is blitted for other modes, yet the steps below still run on what the surface
        // already holds.
        default:
            break;
    }
    drawn = 1;
    masked = 0;
    // The masks are looked up by screenBox, which is not refreshed here: UpdateBounds, or IsInView
    // through it, has to run first. A maskSource other than 0, 1 or 2 leaves the list empty and
    // the figure unmasked.
    if (params.masking && grid) {
        KTGridList<CKTMask> masks;
        const KTPositionInterface& p = placement;
        if (params.maskSource == 0) {
            grid->GatherMasksInRect(masks, p.layer, screenBox, p.mapPosition);
        } else if (params.maskSource == 1 || params.maskSource == 2) {
            // A figure off the floors (a thrown object, a splinter) meets the masks by its
            // height: they are asked on the floor that holds them all, at its 3-D point.
            grid->GatherMasksInRectEx(masks, grid->FloorCount(), screenBox, p.worldPosition, false);
        }
        // Set as soon as a mask is gathered, even if it covers no pixel. HitTest reads it to know
        // that the surface may no longer hold the whole frame.
        if (masks.Count() > 0) masked = 1;
        const QFGeoPoint2D origin = Plus(p.screenPosition, GetFrameOffset(row, frame));
        // All masks in one pass over the frame's rows, as if each were applied in turn.
        thread_local std::vector<const CKTMask*> found;
        // The vector keeps its storage between draws, so the pointers of the last draw must be
        // dropped first.
        found.clear();
        for (uint32_t i = 0; i < masks.Count(); ++i) found.push_back(masks.At(i));
        // Outlining colours the covered pixels where figure and background meet along a row and
        // keys out the other covered ones. Shadow pixels count as background there, hence the
        // shadow colour. Dithering keys out every other covered pixel in a checkerboard.
        if (params.outline) {
            KTSpriteMasking::OutlineAll(found.data(), found.size(), view, origin, width, height,
                                        params.outlineColour, ShadowColour(KTSpriteMasking::ColourKey(view)));
        } else {
            KTSpriteMasking::DitherAll(found.data(), found.size(), view, origin, width, height);
        }
    }
    manager->UnlockViewport(view);
    return true;
}

// Relies on width and height being those of the frame on the surface, as Draw leaves them; loading
// sets them to a size for the whole animation instead.
void KTSprite::DitherMask(const CKTMask& mask, const QFViewport& viewport, const QFGeoPoint2D& origin)
{
    KTSpriteMasking::Dither(mask, viewport, origin, width, height);
}

void KTSprite::OutlineMask(const CKTMask& mask, const QFViewport& viewport, const QFGeoPoint2D& origin,
                           uint16_t colour)
{
    KTSpriteMasking::Outline(mask, viewport, origin, width, height, colour,
                             ShadowColour(KTSpriteMasking::ColourKey(viewport)));
}

// Entry 0 stands for the current image and entry i for trail[i - 1], so both arrays need
// TrailLength + 1 places. Either pointer may be null. The order is filled in even when no trail
// shows; reversed it reads 4, 3, 2, 1, 0, which puts the current image last and so on top.
void KTSprite::GetTrailAlphas(uint8_t* alphas, uint8_t* order) const
{
    if (alphas) {
        alphas[0] = FullAlpha;
        std::fill(alphas + 1, alphas + TrailLength + 1, uint8_t(0));
    }
    if (order) {
        const int32_t d = placement.direction;
        const bool reversed = d >= FirstReversedDirection && d <= LastReversedDirection;
        for (uint8_t i = 0; i <= TrailLength; ++i)
            order[i] = reversed ? static_cast<uint8_t>(TrailLength - i) : i;
    }
    const KTSpriteWorld* world = KTSpriteWorld::Current();
    // From here on an early return leaves the current image alone at full strength. An empty
    // trail[0] means no trail at all, as new records enter at the front.
    if (!world || !world->IsSlowed() || trail[0].IsEmpty()) return;
    KTSpriteAnimState now;
    GetAnimationState(now);
    // The current state is compared with the newest record, then each filled record with the one
    // before it. If all agree the figure is standing, and a trail would only lie on top of it.
    bool still = SamePlace(now, trail[0]);
    for (uint32_t i = 1; i < TrailLength && still; ++i)
        if (!trail[i].IsEmpty()) still = SamePlace(trail[i], trail[i - 1]);
    if (still || !alphas) return;
    const uint8_t* phase = TrailAlphaTable[world->TickCounter() % TrailPhases];
    alphas[0] = phase[0];
    bool full = alphas[0] == FullAlpha;
    for (uint32_t i = 1; i <= TrailLength; ++i) {
        if (trail[i - 1].IsEmpty()) continue;
        alphas[i] = phase[i];
        full = full || alphas[i] == FullAlpha;
    }
    // At least one image always stays at full strength, so the figure never fades as a whole.
    if (!full) alphas[0] = FullAlpha;
}

void KTSprite::PushAnimationHistory()
{
    const KTSpriteWorld* world = KTSpriteWorld::Current();
    if (world && world->IsSlowed() && endMarkFrame != NoEnd) {
        // Runs from the oldest record down so that each is copied before it is overwritten; going
        // upwards would spread trail[0] over the whole trail.
        for (uint32_t i = TrailLength - 1; i > 0; --i) trail[i] = trail[i - 1];
        GetAnimationState(trail[0]);
        return;
    }
    // Outside the slowed world, or without an end mark, the trail is wiped so that stale places do
    // not show up when the world next slows.
    for (KTSpriteAnimState& record : trail) record = KTSpriteAnimState::Empty();
}

void KTSprite::ApplyHistory(uint32_t i)
{
    // The state is saved even when i is 0 or the record is empty, so every call needs a matching
    // RestoreSaved.
    SaveAnimationState();
    // An empty record holds no state to show.
    if (i >= 1 && i <= TrailLength && !trail[i - 1].IsEmpty()) SetAnimationState(trail[i - 1]);
}

void KTSprite::PlaceOnFloorBelow(KTFastFindGrid& floors)
{
    // Just above the point, so that a point lying on a floor finds that floor.
    constexpr float kRayRaise = 0.5f, kLift = 0.1f;
    const QFVector3 world = placement.worldPosition;
    QFVector3 floor(world.x, world.y, 0.0f);
    KTSightObstacle* obstacle = nullptr;
    // A true answer puts the point at height 0; otherwise the point the ray wrote is used. A floor
    // found at 40 places the sprite at 40.1.
    if (floors.CastRayDown(QFVector3(world.x, world.y, world.z + kRayRaise), 0.0f, floor, obstacle, 0))
        floor = QFVector3(world.x, world.y, 0.0f);
    placement.worldPosition = QFVector3(floor.x, floor.y, floor.z + kLift);
    placement.placementFlags = KTPlacementValid::World;
    placement.Update();
}

// The box is the union of the frames of all images whose alpha is not 0. It stays invalid if none
// of them has a valid row and frame.
void KTSprite::UpdateBounds()
{
    uint8_t alphas[TrailLength + 1];
    GetTrailAlphas(alphas, nullptr);
    screenBox.Invalidate();
    const auto extend = [this]() {
        if (row >= RowCount() || frame >= GetFrameCount(row)) return;
        const QFGeoPoint2D corner = Plus(placement.screenPosition, GetFrameOffset(row, frame));
        screenBox.Extend(corner);
        screenBox.Extend(QFGeoPoint2D(corner.x + GetFrameWidth(), corner.y + GetFrameHeight()));
    };
    if (alphas[0] != 0) extend();
    for (uint32_t i = 1; i <= TrailLength; ++i) {
        if (alphas[i] == 0) continue;
        // The lambda reads the sprite's own row, frame and place, so each trail state is swapped
        // in for its turn and taken out again before the next.
        ApplyHistory(i);
        extend();
        RestoreSaved();
    }
}

// Also brings the screen position and screenBox up to date, which Draw's mask lookup depends on.
// The position comes first because the bounds are built from it.
bool KTSprite::IsInView(const QFGeoBoundingBox2D& view)
{
    if (!(placement.placementFlags & KTPlacementValid::Screen)) placement.ApplyScreenPosition();
    UpdateBounds();
    return view.Intersects(screenBox);
}

// Clips the current frame only, not the trail. With a view of (0,0)-(640,480), a 50 by 60 frame at
// (-10,20) and an offset of (5,5), source is (10,0)-(50,60) and destination (5,25)-(45,85). Use
// the boxes only on true, since destination is written before the checks.
bool KTSprite::ClipToView(const QFGeoBoundingBox2D& view, QFGeoBoundingBox2D& source,
                          QFGeoBoundingBox2D& destination, const QFGeoPoint2D& offset) const
{
    if (row >= RowCount() || frame >= GetFrameCount(row)) return false;
    const QFGeoPoint2D t = Plus(placement.screenPosition, GetFrameOffset(row, frame));
    const QFGeoBoundingBox2D frameBox(t.x, t.y, t.x + GetFrameWidth(), t.y + GetFrameHeight());
    destination = view.Intersection(frameBox);
    if (!destination.IsValid()) return false;
    source = QFGeoBoundingBox2D(destination.min.x - t.x, destination.min.y - t.y, destination.max.x - t.x,
                                destination.max.y - t.y);
    destination.Translate(QFGeoVector2D(offset.x - view.min.x, offset.y - view.min.y));
    const auto ordered = [](const QFGeoBoundingBox2D& b) {
        return b.IsValid() && b.min.x <= b.max.x && b.min.y <= b.max.y;
    };
    return ordered(source) && ordered(destination);
}

// The box is relative to the sprite's screen position, as only frame offsets go into it. It stays
// invalid when the table has no frames.
void KTSprite::ComputeFramesBounds(QFGeoBoundingBox2D& box) const
{
    box.Invalidate();
    for (uint32_t r = 0; r < RowCount(); ++r) {
        for (uint32_t f = 0; f < GetFrameCount(r); ++f) {
            const QFGeoPoint2D o = GetFrameOffset(r, f);
            box.Extend(o);
            box.Extend(QFGeoPoint2D(o.x + GetRowFrameWidth(r, f), o.y + GetRowFrameHeight(r, f)));
        }
    }
}

void KTSprite::GetAnchorOnScreen(QFGeoPoint2D& point) const
{
    point = placement.screenPosition;
    if (row < RowCount()) point = Plus(point, GetRowAnchor(row));
}

// Tests the strongest image only, the lower index winning a tie: with alphas 20, 100, 44, 32, 20
// that is trail image 1. The surface must still hold that image's frame from drawing, unless
// masked makes it be blitted again.
bool KTSprite::HitTest(const QFGeoPoint2D& point, uint32_t surface, bool countShadow)
{
    uint8_t alphas[TrailLength + 1];
    GetTrailAlphas(alphas, nullptr);
    uint32_t shown = 0;
    for (uint32_t i = 1; i <= TrailLength; ++i)
        if (alphas[i] > alphas[shown]) shown = i;
    ApplyHistory(shown);
    bool hit = false;
    uint32_t number = 0;
    QFDrawManager* manager = Manager(drawManager);
    if (FrameToDraw(false, number) && manager) {
        const QFGeoPoint2D t = Plus(placement.screenPosition, GetFrameOffset(row, frame));
        const uint16_t w = frameHolder->GetFrameWidth(number), h = frameHolder->GetFrameHeight(number);
        // The far edges are those of the last pixel: a frame 50 wide at 100 spans 100 to 149.
        const QFGeoBoundingBox2D box(t.x, t.y, t.x + w - 1, t.y + h - 1);
        QFViewport view;
        if (w > 0 && h > 0 && box.Contains(point) &&
            manager->LockViewport(static_cast<int32_t>(surface), view)) {
            // Masking has replaced pixels of the figure, so the frame is blitted again whole;
            // otherwise a point on a covered part would miss. This changes the surface's contents.
            if (masked == 1) frameHolder->BlitFrame(view, number, HitTestBrightness, colourTable);
            const auto x = static_cast<int32_t>(point.x - t.x), y = static_cast<int32_t>(point.y - t.y);
            if (x >= 0 && y >= 0 && x < view.width && y < view.height) {
                const uint16_t pixel = view.Row(y)[x];
                const uint16_t key = KTSpriteMasking::ColourKey(view);
                // A key pixel is never a hit, and a shadow pixel only with countShadow.
                hit = pixel != key && (pixel != ShadowColour(key) || countShadow);
            }
            manager->UnlockViewport(view);
        }
    }
    RestoreSaved();
    return hit;
}

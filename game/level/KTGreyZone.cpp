/*
 * Tints the parts of the level picture that nobody occupies and restores them when someone enters.
 * Load reads a rectangle, a bit mask and either the walkable areas or the patch of a door;
 * LinkDoor later ties a door zone to that patch and to the areas at both ends. Enter and Leave
 * only note a pending reveal or hide, which the next Draw carries out and clears, while DrawMask
 * paints the tint again over a given region. Both paint through Blit, which copies from the level
 * surface to the view surface wherever the mask has a bit set.
 */
#include "game/level/KTGreyZone.h"

#include <cmath>
#include <cstdio>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFSurfaceHost.h"
#include "game/app/KTArchive.h"
#include "game/app/KTArchiveVersions.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSectorMotionArea.h"

namespace {

// Shared by all zones, so a change of colour applies to every one of them, but shows only where a
// zone is blitted again.
uint16_t g_freshTint = 0x8410;
uint16_t g_visitedTint = 0x8410;

using KTLevelChunkRead::Left;

bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, "KTGreyZone", line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

template <class T>
bool Transfer(QFFile& file, T& value)
{
    // A negative result means failure. The line reported is this one for every caller, because
    // __LINE__ expands here.
    return file.ReadWriteValue(value) >= 0 || Failed(file, __LINE__);
}

// The reason is one of this file's own formats, with two numbers.
bool Refused(const char* reason, uint32_t a, uint32_t b)
{
    char text[160];
    std::snprintf(text, sizeof text, reason, a, b);
    return ReportError(false, "KTGreyZone", __LINE__, "VERBOTEN : GRYZ : grey zone refused: %s !", text);
}

}  // namespace

void KTGreyZone::SetTintColours(uint16_t fresh, uint16_t visitedColour)
{
    g_freshTint = fresh;
    g_visitedTint = visitedColour;
}

void KTGreyZone::GetTintColours(uint16_t& fresh, uint16_t& visitedColour)
{
    fresh = g_freshTint;
    visitedColour = g_visitedTint;
}

uint16_t KTGreyZone::TintColour() const { return visited ? g_visitedTint : g_freshTint; }

// The areas are collected first and touched only at the end, so a refused zone leaves no pointer
// to itself in any of them. Its own fields may already be overwritten by then.
bool KTGreyZone::Load(QFFile& file, KTFastFindGrid& grid)
{
    uint16_t x = 0, y = 0, w = 0, h = 0;
    if (!Transfer(file, x) || !Transfer(file, y) || !Transfer(file, w) || !Transfer(file, h)) return false;
    min = QFGeoPoint2D(x, y);
    max = QFGeoPoint2D(static_cast<float>(x) + w, static_cast<float>(y) + h);
    valid = true;
    if (!Transfer(file, maskSize)) return false;
    // Checked before the buffer is sized, so a damaged length cannot ask for more memory than the
    // cap or the file allows.
    if (maskSize > MaxMaskBytes || maskSize > Left(file)) {
        return Refused("a mask of %u bytes does not fit in the %u bytes left", maskSize, Left(file));
    }
    mask.assign(maskSize, 0);
    if (maskSize > 0 && file.ReadWrite(mask.data(), maskSize) < 0) return Failed(file, __LINE__);
    if (!Transfer(file, patchIndex)) return false;
    std::vector<KTSectorMotionArea*> areas;
    // -1 marks a zone made of areas, whose list follows in the file; any other value makes it a
    // door zone with no list.
    if (patchIndex == -1) {
        uint16_t count = 0;
        if (!Transfer(file, count)) return false;
        // Each entry takes 4 bytes, two 16-bit values, so 10 areas need 40 bytes.
        if (static_cast<uint64_t>(count) * 4 > Left(file)) {
            return Refused("%u areas do not fit in the %u bytes left", count, Left(file));
        }
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t index = 0, unused = 0;
            if (!Transfer(file, index) || !Transfer(file, unused)) return false;
            // 0xFFFF stands for the outside sector and is tested before the range check, which it
            // could otherwise fail.
            KTSectorMotionArea* area = index == 0xFFFF ? grid.outsideSector
                                       : index < grid.Sectors().Count()
                                           ? AsMotionArea(grid.Sectors().At(index))
                                           : nullptr;
            if (!area) return Refused("sector %u of %u is no walkable area", index, grid.Sectors().Count());
            areas.push_back(area);
        }
    } else {
        doorZone = 1;
    }
    // The blit reads ceil(width / 8) bytes for every row of the rectangle.
    const uint64_t needed = static_cast<uint64_t>(BytesPerRow()) * Height();
    if (needed > maskSize) {
        return Refused("the mask holds %u bytes where the rectangle needs %u", maskSize,
                       static_cast<uint32_t>(needed > 0xFFFFFFFFu ? 0xFFFFFFFFu : needed));
    }
    for (KTSectorMotionArea* area : areas) area->greyZone = this;
    return true;
}

void KTGreyZone::SetSurfaces(int32_t view, int32_t level)
{
    viewSurface = view;
    levelSurface = level;
}

// A door zone is just occupied or not, while an area zone counts its occupants and reveals only on
// the step from 0 to 1. The count goes up even when the method returns early. Setting one pending
// flag clears the other, so the latest change wins.
void KTGreyZone::Enter()
{
    if (doorZone) {
        occupants = 1;
    } else if (occupants++ > 0) {
        return;
    }
    hidePending = 0;
    revealPending = 1;
}

// Must be paired with an earlier Enter: only a count that falls to exactly 0 hides the zone, so 2
// to 1 changes nothing on screen. The zone counts as visited from the first departure, even while
// others remain inside, and takes the visited colour the next time it is tinted.
void KTGreyZone::Leave()
{
    visited = 1;
    if (doorZone) {
        occupants = 0;
    } else if (--occupants != 0) {
        return;
    }
    revealPending = 0;
    hidePending = 1;
}

// Schedules the tint again for an empty zone. An occupied one gets no work, which relies on the
// view already showing it plain.
void KTGreyZone::ResetVisibility()
{
    hidePending = occupants == 0 ? 1 : 0;
    revealPending = 0;
}

// Averages the pixel's channels to a grey u from 0 to 31, then scales the tint colour by it. In
// 5-6-5, white 0xFFFF with tint 0x8410 gives u = 31 and factors 16, 32 and 16; the products 496,
// 992 and 496 are shifted and masked to 0x7BCF, about half brightness.
uint16_t KTGreyZone::Tint(uint16_t t, uint16_t c, uint16_t bitDepth)
{
    uint32_t u, cR, cG, cB;
    // 15 selects the 5-5-5 layout; every other depth is treated as 5-6-5.
    if (bitDepth == 15) {
        u = (((t & 0x7C00u) >> 10) + (t & 0x1Fu) + ((t & 0x3C0u) >> 5)) / 3;
        cR = (c & 0x7C00u) >> 10;
        cG = (c & 0x3C0u) >> 5;
        cB = c & 0x1Fu;
        return static_cast<uint16_t>((((u * cR) << 5) & 0x7C00u) | ((u * cG) & 0x3C0u) |
                                     (((u * cB) >> 5) & 0x1Fu));
    }
    // Green drops its lowest bit here so that all three channels weigh the same in the average.
    u = (((t & 0xF800u) >> 11) + (t & 0x1Fu) + ((t & 0x7C0u) >> 6)) / 3;
    cR = (c & 0xF800u) >> 11;
    cG = (c & 0x7C0u) >> 5;
    cB = c & 0x1Fu;
    return static_cast<uint16_t>((((u * cR) << 6) & 0xF800u) | ((u * cG) & 0x7C0u) |
                                 (((u * cB) >> 5) & 0x1Fu));
}

// d is the target in the view, s the source in the level picture, k the offset into the mask and n
// the size. The source is always the level surface, so painting a zone twice does not darken it
// twice.
void KTGreyZone::Blit(QFSurfaceHost& host, const QFGeoPoint2D& d, const QFGeoPoint2D& s,
                      const QFGeoPoint2D& k, const QFGeoPoint2D& n, bool hide, const QFGeoPoint2D& wrap)
{
    QFViewport src, dst;
    if (!host.LockViewport(levelSurface, src)) return;
    // If the second lock fails, the first has to be released before leaving.
    if (!host.LockViewport(viewSurface, dst)) {
        host.Unlock(levelSurface);
        return;
    }
    const int32_t sx = static_cast<int32_t>(s.x), sy = static_cast<int32_t>(s.y);
    const int32_t dx = static_cast<int32_t>(d.x), dy = static_cast<int32_t>(d.y);
    const int32_t kx = static_cast<int32_t>(k.x), ky = static_cast<int32_t>(k.y);
    const int32_t nx = static_cast<int32_t>(n.x), ny = static_cast<int32_t>(n.y);
    const int32_t wx = static_cast<int32_t>(wrap.x), wy = static_cast<int32_t>(wrap.y);
    const uint32_t perRow = BytesPerRow();
    // The bit offset within the first mask byte. For kx = 13 the row starts at byte 1 and b0 is 5;
    // at j = 3, m is 8, the top bit of the next byte.
    const uint32_t b0 = static_cast<uint32_t>(kx - static_cast<int32_t>(std::floor(k.x / 8.0f)) * 8);
    const uint16_t colour = TintColour();
    const uint16_t depth = host.BitDepth();
    // Both surfaces bound the rectangle as well: a zone reaching past the level picture or the
    // view is cut there.
    for (int32_t i = 0; i < ny; ++i) {
        const int32_t srcY = sy + i, dstY = dy + i;
        if (srcY < 0 || dstY < 0 || srcY >= src.height || dstY >= dst.height) continue;
        const uint8_t* row = mask.data() + static_cast<size_t>(kx / 8) + static_cast<size_t>(ky + i) * perRow;
        const uint16_t* from = src.Row(srcY);
        // The view surface is used as a ring. With a height of 600, row 500 and a wrap of 200 land
        // on row 100. The height is subtracted only once, so the wrap must not exceed it.
        uint16_t* to = dst.Row(dstY + wy < dst.height ? dstY + wy : dstY + wy - dst.height);
        for (int32_t j = 0; j < nx; ++j) {
            const int32_t srcX = sx + j, dstX = dx + j;
            if (srcX < 0 || dstX < 0 || srcX >= src.width || dstX >= dst.width) continue;
            const uint32_t m = b0 + static_cast<uint32_t>(j);
            if (!(row[m / 8] & (0x80u >> (m % 8)))) continue;
            const int32_t x = dstX + wx < dst.width ? dstX + wx : dstX + wx - dst.width;
            to[x] = hide ? Tint(from[srcX], colour, depth) : from[srcX];
        }
    }
    host.Unlock(viewSurface);
    host.Unlock(levelSurface);
}

// o is the view's origin in level coordinates. Pending work is dropped even when the zone is out
// of view, so a change made there is not painted by a later Draw.
bool KTGreyZone::Draw(QFSurfaceHost& host, const QFGeoPoint2D& o, const QFGeoPoint2D& viewSize,
                      const QFGeoPoint2D& wrap)
{
    if (!hidePending && !revealPending) return false;
    bool drew = false;
    const QFGeoBoundingBox2D view(o, QFGeoPoint2D(o.x + viewSize.x, o.y + viewSize.y));
    if (view.Intersects(*this)) {
        QFGeoPoint2D lo(min.x - o.x, min.y - o.y), hi(max.x - o.x, max.y - o.y);
        QFGeoPoint2D skip(0, 0);
        // What is cut off on the left or top must be skipped in the mask too. A zone from 90 to
        // 150 with the origin at 100 starts at -10, so it skips 10 mask columns and draws 50 from
        // view column 0.
        if (lo.x < 0) {
            skip.x = -lo.x;
            lo.x = 0;
        }
        if (lo.y < 0) {
            skip.y = -lo.y;
            lo.y = 0;
        }
        QFGeoPoint2D size(hi.x - lo.x, hi.y - lo.y);
        if (hi.x > viewSize.x) size.x -= hi.x - viewSize.x;
        if (hi.y > viewSize.y) size.y -= hi.y - viewSize.y;
        if (size.x > 0 && size.y > 0) {
            Blit(host, lo, QFGeoPoint2D(lo.x + o.x, lo.y + o.y), skip, size, hidePending != 0, wrap);
            drew = true;
        }
    }
    hidePending = 0;
    revealPending = 0;
    return drew;
}

// Takes the region in view coordinates and clips in level coordinates. It ignores the pending
// flags and leaves them alone, and an occupied zone is skipped because it shows the plain picture.
bool KTGreyZone::DrawMask(QFSurfaceHost& host, const QFGeoPoint2D& o, const QFGeoBoundingBox2D& region,
                          const QFGeoPoint2D& wrap)
{
    if (occupants != 0) return false;
    const QFGeoBoundingBox2D box(QFGeoPoint2D(region.min.x + o.x, region.min.y + o.y),
                                 QFGeoPoint2D(region.max.x + o.x, region.max.y + o.y));
    if (!box.Intersects(*this)) return false;
    QFGeoPoint2D lo = min, hi = max, skip(0, 0);
    if (lo.x < box.min.x) {
        skip.x = box.min.x - lo.x;
        lo.x = box.min.x;
    }
    if (lo.y < box.min.y) {
        skip.y = box.min.y - lo.y;
        lo.y = box.min.y;
    }
    if (hi.x > box.max.x) hi.x = box.max.x;
    if (hi.y > box.max.y) hi.y = box.max.y;
    const QFGeoPoint2D size(hi.x - lo.x, hi.y - lo.y);
    // Boxes that only touch leave no pixels to draw.
    if (size.x <= 0 || size.y <= 0) return false;
    Blit(host, QFGeoPoint2D(lo.x - o.x, lo.y - o.y), lo, skip, size, true, wrap);
    return true;
}

// With the door closed the patch follows this zone's own occupancy; with it open, it follows the
// grey zone of the sector the patch leads to, and gets 0 if there is no such area.
void KTGreyZone::UpdatePatchFlag()
{
    if (!patch) return;
    if (!doorOpen) {
        patch->greyZoneVisibility = occupants == 0 ? 1 : 0;
    } else {
        KTSectorMotionArea* area = AsMotionArea(patch->GetEffectSector());
        patch->greyZoneVisibility = area && area->HasEmptyGreyZone() ? 1 : 0;
    }
}

// Opening hands control of the zone from end B to end A. If the zone is empty but A is occupied it
// is entered, and if it is occupied but A is empty it is left. doorOpen is set first because
// UpdatePatchFlag reads it.
void KTGreyZone::OnDoorOpened()
{
    doorOpen = 1;
    if (occupants == 0 && endAEmpty == 0)
        Enter();
    else if (occupants != 0 && endAEmpty == 1)
        Leave();
    UpdatePatchFlag();
}

void KTGreyZone::OnDoorClosed()
{
    doorOpen = 0;
    if (occupants == 0 && endBEmpty == 0)
        Enter();
    else if (occupants != 0 && endBEmpty == 1)
        Leave();
    UpdatePatchFlag();
}

// Only the end that governs in the current door state moves the zone. The other end's state is
// just remembered, for when the door opens or closes.
void KTGreyZone::OnAreaChanged(KTSectorMotionArea* area, bool empty)
{
    if (!area) return;
    KTSectorMotionArea* governing = doorOpen ? endAArea : endBArea;
    KTSectorMotionArea* other = doorOpen ? endBArea : endAArea;
    // References, so the assignments below update the members themselves.
    uint8_t& governingEmpty = doorOpen ? endAEmpty : endBEmpty;
    uint8_t& otherEmpty = doorOpen ? endBEmpty : endAEmpty;
    if (area == governing) {
        // A repeated report of the same state is ignored, which keeps Enter and Leave in step.
        if (static_cast<uint8_t>(empty) != governingEmpty) {
            if (empty)
                Leave();
            else
                Enter();
            governingEmpty = empty ? 1 : 0;
            UpdatePatchFlag();
        }
    } else if (area == other) {
        otherEmpty = empty ? 1 : 0;
        UpdatePatchFlag();
    }
}

// Needs the grid's patches and gates in place, since it looks up both. An area zone returns at
// once, as Load has already linked it.
void KTGreyZone::LinkDoor(KTFastFindGrid& grid)
{
    if (!doorZone) return;
    QFVector<KTPatch*>& patches = grid.Patches();
    if (patchIndex < 0 || static_cast<uint32_t>(patchIndex) >= patches.Count()) {
        ReportError(false, "KTGreyZone", __LINE__,
                    "VERBOTEN : GRYZ : a door grey zone names patch %d of %u !", patchIndex, patches.Count());
        return;
    }
    patch = patches.At(static_cast<uint32_t>(patchIndex));
    patch->SetGreyZone(this);
    patch->greyZoneVisibility = 1;
    QFVector<KTGateBase*>& gates = grid.Gates();
    for (uint32_t i = 0; i < gates.Count(); ++i) {
        KTGateBase* gate = gates.At(i);
        // The kind is tested before the cast, which is valid only for a door. The search ends at
        // the first door with this patch.
        if (!gate || gate->kind != KTGateKind::Door || static_cast<KTDoor*>(gate)->patch != patch) continue;
        endBArea = AsMotionArea(gate->endB.sector);
        endAArea = AsMotionArea(gate->endA.sector);
        if (endBArea) endBArea->AddGreyZone(this);
        if (endAArea) endAArea->AddGreyZone(this);
        // Both ends start as empty, so the first arrival registers as a change.
        endBEmpty = endAEmpty = 1;
        return;
    }
}

bool KTGreyZone::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTGreyZone::Serialize");
    if (!Transfer(file, occupants) || !Transfer(file, doorOpen) || !Transfer(file, hidePending) ||
        !Transfer(file, revealPending)) {
        return false;
    }
    // Older archives do not hold this field, so visited keeps its current value when one is read.
    if (file.Version() >= KTArchiveVersion::GreyZoneVisited && !Transfer(file, visited)) return false;
    return true;
}

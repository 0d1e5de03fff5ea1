/*
 * Keeps a traveller's place on a way borrowed from the hiking guide, with a queue of steps beside
 * it. The current point, the previous point and a direction flag form a cursor that Advance moves
 * to and fro along the way, turning at both ends. GetNextWayPoint predicts that move without
 * making it. The way is held as a pointer for use and as an index for saving, so both must change
 * together, as SetWay and AssignWay do. SerializeStatus turns the index back into a pointer on
 * loading, which needs the guide to be there first.
 */
#include "game/navigation/KTPath.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTPositionInterface.h"

namespace {

// x, y, the sector's id, layer, heading and distance.
constexpr uint32_t kStepBytes = 4 + 4 + 4 + 2 + 4 + 2;

bool FileFailed(QFFile& file, int32_t line)
{
    return ReportError(false, "KTpath", line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

template <class T>
bool Field(QFFile& file, T& value, int32_t line)
{
    return file.ReadWriteValue(value) >= 0 || FileFailed(file, line);
}

KTHikingGuide::Way* GuideWay(int32_t index)
{
    KTHikingGuide* guide = KTHikingGuide::Current();
    // The sign is tested before the cast, which would turn -1 into 4294967295.
    return guide && index >= 0 ? guide->WayAt(static_cast<uint32_t>(index)) : nullptr;
}

uint32_t GuideWayCount()
{
    const KTHikingGuide* guide = KTHikingGuide::Current();
    return guide ? guide->WayCount() : 0;
}

// One function serves saving and loading, so the field order cannot differ between them. The
// sector goes through the grid, so a step cannot be handled without one in either direction.
bool StepField(QFFile& file, KTFastFindGrid* grid, KTPathStep& step)
{
    if (!Field(file, step.position.x, __LINE__) || !Field(file, step.position.y, __LINE__)) return false;
    if (!grid) {
        return ReportError(false, "KTpath", __LINE__, "Serialize failed reason is %s",
                           "no level grid for a queued step");
    }
    return grid->SerializeSectorRef(file, step.position.sector) &&
           Field(file, step.position.layer, __LINE__) && Field(file, step.heading, __LINE__) &&
           Field(file, step.distance, __LINE__);
}

// Going through a signed integer keeps negative coordinates defined, as converting a negative
// float straight to unsigned is not. A value of -3.7 becomes -3 and then 4294967293.
unsigned Whole(float v) { return static_cast<unsigned>(static_cast<int32_t>(v)); }

void DrawLeg(const KTHikingGuide::Way& way, uint32_t leg)
{
    if (KTLevelDebugDraw* overlay = KTLevelDebugDraw::Current()) overlay->DrawPath(way, leg);
}

}  // namespace

bool KTPath::SetWay(int32_t index)
{
    // Clearing leaves the cursor as it is. An unknown index, by contrast, is reported and changes
    // nothing, so the path keeps its old way.
    if (index == -1) {
        wayIndex = -1;
        way = nullptr;
        return true;
    }
    Way* found = GuideWay(index);
    if (!found) {
        return ReportError(false, "KTpath", __LINE__,
                           "ACHTUNG : way %d is not in the network of ways (%u ways) !", index,
                           GuideWayCount());
    }
    wayIndex = index;
    way = found;
    current = 0;
    forward = 1;
    return true;
}

void KTPath::AssignWay(Way* newWay)
{
    const KTHikingGuide* guide = KTHikingGuide::Current();
    // Without a guide the way is still used but has index -1, and SerializeStatus then saves it as
    // no way.
    wayIndex = guide && newWay ? guide->IndexOfWay(newWay) : -1;
    way = newWay;
    if (way) {
        current = 0;
        forward = 1;
    }
}

void KTPath::SetIndex(uint32_t index)
{
    // The index must lie on the way; it is not checked here.
    previous = current;
    current = index;
}

// On three points, starting at 0 and going forward, the cursor visits 1, 2, 1, 0, 1. At an end it
// turns and steps in the same call, so the end point is not visited twice running. With fewer than
// two points only the previous point is updated.
void KTPath::Advance()
{
    previous = current;
    const uint32_t count = GetPointCount();
    if (count < 2) return;
    if (forward) {
        if (current < count - 1) {
            ++current;
        } else {
            --current;
            forward = 0;
        }
    } else if (current > 0) {
        --current;
    } else {
        ++current;
        forward = 1;
    }
}

void KTPath::AdvanceBackwards()
{
    // The flag is flipped back after the step, so the direction normally survives. If Advance
    // turns at an end, the turn is kept: from point 0 going forward, the cursor moves to point 1
    // and now goes backward, so the next Advance returns to 0.
    forward = !forward;
    Advance();
    forward = !forward;
}

KTWayPoint* KTPath::GetNextWayPoint() const
{
    const uint32_t count = GetPointCount();
    if (count == 0) return nullptr;
    if (count == 1) return (*way)[0].get();
    uint32_t next;
    // At the ends the direction flag does not matter, since there is only one neighbour. With four
    // points, 0 leads to 1 and 3 leads to 2, while 1 leads to 2 or 0 depending on the flag.
    if (current == 0) {
        next = 1;
    } else if (current >= count - 1) {
        next = count - 2;
    } else {
        next = forward ? current + 1 : current - 1;
    }
    return (*way)[next].get();
}

bool KTPath::AcceptsDirection(uint8_t mode) const
{
    // Mode 1 accepts only forward travel and mode 2 only backward travel; any other value accepts
    // both.
    if (mode == 2 && forward) return false;
    if (mode == 1 && !forward) return false;
    return true;
}

void KTPath::ClearQueue()
{
    // Without a way the queued steps stay in place.
    if (way) queue.clear();
}

bool KTPath::CheckObstacles(const KTPositionInterface& traveller) const
{
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    const uint32_t count = GetPointCount();
    // With no grid or no points there is nothing to test, which counts as passing.
    if (!grid || count == 0) return true;
    const QFGeoBoundingBox2D& footprint = traveller.GetFootprintBox(0);
    bool ok = true;
    const KTWayPoint* p = (*way)[0].get();
    for (uint32_t i = 1; i < count; ++i) {
        const KTWayPoint* c = (*way)[i].get();
        // Legs that change layer or sector are skipped. There is no leg from the last point to the
        // first, because the way is walked to and fro and not in a circle.
        if (c->layer == p->layer && c->sector == p->sector) {
            // The coordinates as whole numbers, as the level editor shows them.
            const unsigned px = Whole(p->x), py = Whole(p->y), cx = Whole(c->x), cy = Whole(c->y);
            // The bare line is tested first and the traveller's footprint only if the line is
            // free, so a leg gets one report at most. The loop goes on after a failure so that
            // every bad leg is reported and drawn.
            if (!grid->IsSegmentFree(*p, *c, p->layer)) {
                ReportError(false, "KTpath", __LINE__,
                            "Path intersects obstacle between waypoints (%u, %u) and (%u, %u).", px, py, cx,
                            cy);
                DrawLeg(*way, i - 1);
                ok = false;
            } else if (!grid->IsAreaFreeAt(*p, *c, p->layer, footprint)) {
                DrawLeg(*way, i - 1);
                ReportError(false, "KTpath", __LINE__,
                            "Path too near to obstacle between waypoints (%u, %u) and (%u, %u).", px, py, cx,
                            cy);
                ok = false;
            }
        }
        p = c;
    }
    return ok;
}

bool KTPath::SerializeStatus(QFFile& file)
{
    SerializeClassSignature(file, "KTPath::SerializeStatus");
    // The cursor is stored in single bytes, so the format can hold points 0 to 255.
    uint8_t savedCurrent = static_cast<uint8_t>(current), savedPrevious = static_cast<uint8_t>(previous),
            savedForward = forward;
    if (!Field(file, savedCurrent, __LINE__) || !Field(file, savedPrevious, __LINE__) ||
        !Field(file, savedForward, __LINE__)) {
        return false;
    }
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!file.IsReading()) {
        // The pointer decides, not the index: a path without a way is written as -1.
        int32_t index = way ? wayIndex : -1;
        uint32_t count = static_cast<uint32_t>(queue.size());
        if (!Field(file, index, __LINE__) || !Field(file, count, __LINE__)) return false;
        for (KTPathStep& step : queue) {
            if (!StepField(file, grid, step)) return false;
        }
        return true;
    }

    // Read whole before anything changes, and checked against the level that is loaded: a
    // cursor past its way's end would index out of it.
    int32_t index = -1;
    uint32_t count = 0;
    if (!Field(file, index, __LINE__)) return false;
    Way* loaded = nullptr;
    if (index != -1) {
        loaded = GuideWay(index);
        if (!loaded) {
            return ReportError(false, "KTpath", __LINE__,
                               "Serialize failed reason is way %d is not in the network of ways (%u ways)",
                               index, GuideWayCount());
        }
        // A way of 5 points accepts cursors 0 to 4. With index -1 there is no way to check them
        // against.
        const uint32_t points = static_cast<uint32_t>(loaded->size());
        if (savedCurrent >= points || savedPrevious >= points) {
            return ReportError(false, "KTpath", __LINE__,
                               "Serialize failed reason is way point %u or %u is not on way %d of %u points",
                               savedCurrent, savedPrevious, index, points);
        }
    }
    if (!Field(file, count, __LINE__)) return false;
    // This comes before the vector is sized, so a damaged count cannot demand a huge allocation.
    // The product is taken in 64 bits because 300,000,000 steps make 6,000,000,000 bytes, which
    // would wrap in 32 bits and could pass.
    if (static_cast<uint64_t>(count) * kStepBytes > KTLevelChunkRead::Left(file)) {
        return ReportError(false, "KTpath", __LINE__,
                           "Serialize failed reason is %u queued steps do not fit in the %u bytes left",
                           count, KTLevelChunkRead::Left(file));
    }
    std::vector<KTPathStep> steps(count);
    for (KTPathStep& step : steps) {
        if (!StepField(file, grid, step)) return false;
    }
    // Nothing from here on reads the file, so pointer, index, cursor and queue change together.
    current = savedCurrent;
    previous = savedPrevious;
    forward = savedForward;
    wayIndex = index;
    way = loaded;
    queue = std::move(steps);
    return true;
}

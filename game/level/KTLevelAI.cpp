/*
 * Reads the mission's AI chunk into the program-wide point lists and gives the points their
 * behaviour in play. LoadAIData looks at each sub-chunk's tag and hands the file to a loader,
 * which opens and closes that sub-chunk itself. Cover points and waypoint spots read their own
 * records, search points are merged into seek points, and reinforcement records become gates in
 * the grid. ClearForLevel has to run before a new load, since only the waypoint loader empties its
 * list. A seek point's time stamp drives its freshness: SetDelay pushes it ahead of the tick and
 * GetFreshness measures what is left.
 */
#include "game/level/KTLevelAI.h"

#include <cmath>
#include <cstdlib>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTArchive.h"
#include "game/app/KTChunks.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTSectorMotionArea.h"

namespace {

bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, "KTAIPoints", line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// Reads or writes according to the file's mode, so the save methods below use one field order for
// both directions. A negative result is a failure; it is reported here, and callers just stop at
// the first false.
template <class T>
bool Field(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0 || Failed(file, __LINE__);
}

using KTLevelChunkRead::Left;
using KTLevelChunkRead::ReadChunkRecords;
using KTLevelChunkRead::RecordRead;

// x, y, sector index, floor: the common head of the AI records.
bool ReadPlace(QFFile& file, KTFastFindGrid& grid, KTMapPosition& place)
{
    // The place is assigned only after all four fields have been read, so a failed record leaves
    // the caller's value unchanged.
    int16_t x = 0, y = 0;
    if (!Field(file, x) || !Field(file, y)) return false;
    KTSector* sector = nullptr;
    if (!grid.SerializeSectorIndex(file, sector)) return false;
    uint16_t floor = 0;
    if (!Field(file, floor)) return false;
    place = KTMapPosition(x, y, floor, sector);
    return true;
}

bool ReadCount(QFFile& file, uint16_t& count, uint32_t recordBytes, const char* chunk)
{
    return KTLevelChunkRead::ReadCount(file, count, recordBytes, chunk, "KTAIPoints");
}

// A chunk of 8-byte records that read themselves, appended in file order up to the first bad
// one; a fresh list drops what an earlier level left in it once the chunk has begun.
template <class T>
void LoadRecordChunk(QFFile& file, KTFastFindGrid& grid, const char (&tag)[5],
                     std::vector<std::unique_ptr<T>>& list, bool fresh)
{
    BeginChunk(file, KTChunkTag(tag), 1);
    // Emptied before the count is read, so a chunk whose count is refused leaves an empty list,
    // not the previous one.
    if (fresh) list.clear();
    uint16_t count = 0;
    if (ReadCount(file, count, 8, tag)) {
        for (uint32_t i = 0; i < count; ++i) {
            auto record = std::make_unique<T>();
            // The failed record is freed here; those already appended stay in the list.
            if (!record->LoadRecord(file, grid)) break;
            list.push_back(std::move(record));
        }
    }
    EndChunk(file);
}

void LoadCoverPoints(QFFile& file, KTFastFindGrid& grid)
{
    LoadRecordChunk(file, grid, "AMBU", KTLevelAI::CoverPoints(), false);
}

void LoadReinforcements(QFFile& file, KTFastFindGrid& grid)
{
    ReadChunkRecords(
        file, "REIN", 1, 18,
        [&](uint32_t, uint32_t) {
            // The fields must be read in this order, reserved ones included, to stay aligned: 2 +
            // 2 + 4 + 4 + 2 bytes, then sector index and floor at 2 each, make the 18 bytes the
            // count was checked against.
            int16_t x = 0, y = 0;
            uint32_t direction = 0, reserved32 = 0;
            uint16_t reserved16 = 0;
            if (!Field(file, x) || !Field(file, y) || !Field(file, direction) || !Field(file, reserved32) ||
                !Field(file, reserved16)) {
                return RecordRead::Stop;
            }
            KTSector* sector = nullptr;
            uint16_t floor = 0;
            if (!grid.SerializeSectorIndex(file, sector) || !Field(file, floor)) return RecordRead::Stop;
            // Both points start at the record's position and are passed to the grid as outputs;
            // only the low four bits of the direction are used, so 18 counts as 2.
            QFGeoPoint2D edge(x, y), outside(x, y);
            grid.FindLevelEdgeExit(edge, outside, QFGeoPoint2D(x, y), direction & 15);
            auto door = std::make_unique<KTDoor>();
            door->type = KTDoorType::Reinforcement;
            // End A is the recorded place inside the level. End B lies in the grid's outside
            // sector, on floor number FloorCount, one past the last real floor when floors count
            // from 0.
            door->endA = KTMapPosition(x, y, floor, sector);
            door->endB = KTMapPosition(static_cast<int16_t>(outside.x), static_cast<int16_t>(outside.y),
                                       grid.FloorCount(), static_cast<KTSector*>(grid.outsideSector));
            door->doorPoint = QFGeoPoint2D(static_cast<int16_t>(edge.x), static_cast<int16_t>(edge.y));
            // The door is released to the grid, so this function no longer frees it.
            grid.AddReinforcementGate(door.release());
            return RecordRead::Next;
        },
        nullptr, "KTAIPoints");
}

void LoadSearchPoints(QFFile& file, KTFastFindGrid& grid)
{
    ReadChunkRecords(
        file, "SEAR", 1, 10,
        [&](uint32_t, uint32_t) {
            KTMapPosition place;
            uint16_t direction = 0;
            // An 8-byte place plus a 2-byte direction gives the record size of 10 passed above.
            if (!ReadPlace(file, grid, place) || !Field(file, direction)) return RecordRead::Stop;
            KTLevelAI::MergeSearchPoint(place, direction);
            return RecordRead::Next;
        },
        nullptr, "KTAIPoints");
}

void LoadWaypointSpots(QFFile& file, KTFastFindGrid& grid)
{
    LoadRecordChunk(file, grid, "WPSP", KTLevelAI::WaypointSpots(), true);
}

}  // namespace

namespace KTLevelAI {

// Built on the first call, so the list is usable whatever the order of static initialisation.
// Callers get the list itself, and changes to it are seen everywhere.
std::vector<std::unique_ptr<KTCoverPoint>>& CoverPoints()
{
    static std::vector<std::unique_ptr<KTCoverPoint>> list;
    return list;
}
std::vector<std::unique_ptr<KTSeekPoint>>& SeekPoints()
{
    static std::vector<std::unique_ptr<KTSeekPoint>> list;
    return list;
}
std::vector<std::unique_ptr<KTWaypointSpot>>& WaypointSpots()
{
    static std::vector<std::unique_ptr<KTWaypointSpot>> list;
    return list;
}

void ClearForLevel()
{
    CoverPoints().clear();
    SeekPoints().clear();
    WaypointSpots().clear();
}

void MergeSearchPoint(const KTMapPosition& position, uint32_t direction)
{
    std::vector<std::unique_ptr<KTSeekPoint>>& list = SeekPoints();
    // Runs from the newest point to the oldest; testing i before the decrement lets the unsigned
    // index end at 0 without wrapping.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->AddIfInRange(position, direction)) return;
    }
    auto point = std::make_unique<KTSeekPoint>();
    // The new point keeps the place of the search that created it. Later merges add only
    // directions, so its centre never drifts.
    point->x = position.x;
    point->y = position.y;
    point->layer = position.layer;
    point->sector = position.sector;
    point->AddDirection(direction);
    // Taken before the push, so it equals the point's slot in the list: the first gets 0.
    point->index = static_cast<uint32_t>(list.size());
    list.push_back(std::move(point));
}

void LoadAIData(QFFile& file, KTFastFindGrid& grid)
{
    BeginChunk(file, KTChunkTag("AI  "), 1);
    uint16_t count = 0;
    if (Field(file, count)) {
        for (uint32_t i = 0; i < count; ++i) {
            // The tag is only peeked at, because the chosen loader still has to open the chunk
            // with it. Without a further tag the loop ends, even if the count promised more.
            const std::optional<uint32_t> tag = PeekChunkTag(file);
            if (!tag) break;
            switch (*tag) {
                case KTChunkTag("AMBU"):
                    LoadCoverPoints(file, grid);
                    break;
                case KTChunkTag("REIN"):
                    LoadReinforcements(file, grid);
                    break;
                case KTChunkTag("SEAR"):
                    LoadSearchPoints(file, grid);
                    break;
                case KTChunkTag("WPSP"):
                    LoadWaypointSpots(file, grid);
                    break;
                default:
                    SkipChunk(file);
                    break;
            }
        }
    }
    EndChunk(file);
}

}  // namespace KTLevelAI

// ---- the points

bool KTCoverPoint::LoadRecord(QFFile& file, KTFastFindGrid& grid)
{
    KTMapPosition place;
    if (!ReadPlace(file, grid, place)) return false;
    x = place.x;
    y = place.y;
    layer = place.layer;
    sector = place.sector;
    // Must follow the four assignments above, as the grid works out the ground point from this
    // object's own place.
    groundPoint = grid.GetPointOnFloor(*this);
    eyePoint = groundPoint;
    eyePoint.z += EyeHeight;
    return true;
}

// The eye is tested first, so 1 is the answer whenever its segment tests true, whatever the ground
// gives. 0 means only the ground segment did, 2 that neither did.
int32_t KTCoverPoint::RateAgainst(const QFVector3& threat, const KTFastFindGrid& grid) const
{
    if (grid.TestSegment(eyePoint, threat, 1)) return 1;
    if (grid.TestSegment(groundPoint, threat, 1)) return 0;
    return 2;
}

// Only the occupied mark is stored; the place is not part of this record.
bool KTCoverPoint::SerializeStatus(QFFile& file)
{
    SerializeClassSignature(file, "KTCoverPoint::SerializeStatus");
    return Field(file, occupied);
}

bool KTWaypointSpot::LoadRecord(QFFile& file, KTFastFindGrid& grid)
{
    KTMapPosition place;
    if (!ReadPlace(file, grid, place)) return false;
    x = place.x;
    y = place.y;
    layer = place.layer;
    sector = place.sector;
    return true;
}

// Keeps the directions free of duplicates, in the order they were first added; merging, patterns
// and loading all rely on it.
void KTSeekPoint::AddDirection(uint32_t direction)
{
    for (uint32_t i = 0; i < directions.Count(); ++i) {
        if (directions.At(i) == direction) return;
    }
    directions.Add(direction);
}

bool KTSeekPoint::AddIfInRange(const KTMapPosition& search, uint32_t direction)
{
    const float dx = std::fabs(search.x - x), dy = std::fabs(search.y - y);
    // The larger of the two axis distances counts, making the range a square: offsets of 3 and 7
    // compare as 7. A distance of exactly MergeRange is still accepted. Floor and sector play no
    // part.
    if ((dx > dy ? dx : dy) > MergeRange) return false;
    AddDirection(direction);
    return true;
}

void KTSeekPoint::PickPattern() { PickPattern(static_cast<uint32_t>(QFRandom()) & 3); }

void KTSeekPoint::PickPattern(uint32_t pattern)
{
    static const std::vector<std::vector<uint32_t>> patterns = {
        {0, 3, 7, 11}, {2, 5, 10, 14}, {2, 7, 13}, {4, 10, 15}};
    // Adds to the directions already held and does not replace them. With 3 and 5 present, pattern
    // 0 leaves 3, 5, 0, 7, 11. The mask keeps any argument within the four patterns.
    for (uint32_t d : patterns[pattern & 3]) AddDirection(d);
}

// Without a current world the tick is 0, so the overloads that take no tick can still be called.
uint32_t KTSeekPoint::CurrentTick()
{
    const KTLevelWorld* world = KTLevelWorld::Current();
    return world ? world->WorldTick() : 0;
}

uint8_t KTSeekPoint::GetFreshness() { return GetFreshness(CurrentTick()); }

uint8_t KTSeekPoint::GetFreshness(uint32_t now)
{
    // The signed difference stays right when the tick wraps: now 5 and stamp 0xFFFFFFFB give 10, a
    // stamp already past.
    const int32_t d = static_cast<int32_t>(now - timeStamp);
    if (d >= 0) {
        freshness = 100;
    } else if (d <= -static_cast<int32_t>(MaxAhead)) {
        freshness = 0;
    } else {
        // Rises linearly from 0 to 100 as the stamp comes nearer: a quarter of MaxAhead still to
        // go gives 75. d is negative here, so the sum stays below or at 100 and fits the byte.
        freshness = static_cast<uint8_t>(100 + (d * 100) / static_cast<int32_t>(MaxAhead));
    }
    return freshness;
}

void KTSeekPoint::SetDelay(uint8_t units) { SetDelay(units, CurrentTick()); }

void KTSeekPoint::SetDelay(uint8_t units, uint32_t now)
{
    // Plain unsigned comparisons, the limit wrapping with the tick as the sums do.
    if (timeStamp < now) timeStamp = now;
    timeStamp += static_cast<uint32_t>(units) * TicksPerDelay;
    if (timeStamp > now + MaxAhead) timeStamp = now + MaxAhead;
}

bool KTSeekPoint::SerializeStatus(QFFile& file)
{
    SerializeClassSignature(file, "KTSeekPoint");
    return Field(file, timeStamp) && Field(file, freshness) && Field(file, flag);
}

bool KTSeekPoint::SerializeAllData(QFFile& file)
{
    // Field order is the stream format for both directions, so a change here affects reading and
    // writing together. The point's index is not stored.
    SerializeClassSignature(file, "KTSeekPoint::SerializeAllData");
    if (!Field(file, x) || !Field(file, y) || !Field(file, layer)) return false;
    // The sector goes through the current grid, so a grid must exist before seek points are saved
    // or restored.
    if (!KTFastFindGrid::GetInstance() || !KTFastFindGrid::GetInstance()->SerializeSectorRef(file, sector))
        return false;
    if (!Field(file, timeStamp)) return false;
    // Taken before the list is cleared. Writing stores this value, while reading overwrites it
    // with the file's.
    uint32_t count = directions.Count();
    if (file.IsReading()) directions.Clear();
    if (!Field(file, count)) return false;
    if (file.IsReading()) {
        // Widened to 64 bits because a count of 0x40000000 times 4 would wrap to 0 and pass the
        // check.
        if (static_cast<uint64_t>(count) * 4 > Left(file)) {
            return ReportError(false, "KTSeekPoint", __LINE__,
                               "Serialize failed reason is %u directions do not fit in the file", count);
        }
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t d = 0;
            if (!Field(file, d)) return false;
            // Repeated values are dropped, so the list can end up shorter than count.
            AddDirection(d);
        }
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t d = directions.At(i);
            if (!Field(file, d)) return false;
        }
    }
    if (!Field(file, freshness) || !Field(file, flag)) return false;
    // The status block has its own signature and repeats time stamp, freshness and flag; on
    // reading, its values are the ones that remain.
    return SerializeStatus(file);
}

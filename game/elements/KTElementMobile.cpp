/*
 * Drives one moving scenery element: it reads its record, puts it at its start way point, then
 * moves it tick by tick along its way. Update either works on the program of the way point the
 * element stands on or moves it straight towards the next point, and reaching the target hands
 * control back to the program. currentWayPoint and commandOffset hold that state, and both are -1
 * while travelling. The record's geometry is relative to the start point, so PlaceAtStart has to
 * run once, after the whole record is read and before the first Update. Each later shift is
 * applied alike to placement, parts, zone, lines, corner points and sight obstacles, so that what
 * is seen and what is collided with stay together. Serialize uses one field order for both saving
 * and loading.
 */
#include "game/elements/KTElementMobile.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"
#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/KTArchive.h"
#include "game/app/KTChunks.h"
#include "game/app/KTCodes.h"
#include "game/elements/KTElementFX.h"
#include "game/elements/KTElementFXMasked.h"
#include "game/level/KTBond.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridList.h"
#include "game/level/KTHikingGuide.h"
#include "game/level/KTPathScriptProxy.h"
#include "game/level/KTRepulsivePoint.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorLine.h"
#include "game/level/KTSightObstacle.h"
#include "game/level/KTWayPoint.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sound/KTSound.h"
#include "game/sound/KTSoundSource.h"
#include "game/sound/KTSoundSourceManager.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTEngine.h"

namespace {

constexpr const char* kSource = "KTelementmobile";

// Hands back ReportError's result, so a caller can report and fail in one return statement.
bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, kSource, line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// The file's own mode decides whether the value is read or written; a negative result from
// ReadWriteValue counts as failure.
template <class T>
bool Transfer(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0;
}

// Little-endian fields of a way point's program, each checked against its end.
class ProgramReader {
public:
    // Only a reference to the data is kept, so the way point's block must outlive the reader. The
    // start offset is not checked here but by the first Read.
    ProgramReader(const std::vector<uint8_t>& data, size_t at) : m_data(data), m_at(at) {}
    template <class T>
    bool Read(T& value)
    {
        // A read that would pass the end changes neither the value nor the position.
        if (m_at + sizeof(T) > m_data.size()) return false;
        // Copied bytewise because fields need not be aligned: in a program header the 16-bit list
        // offset sits at byte 3.
        std::memcpy(&value, m_data.data() + m_at, sizeof(T));
        m_at += sizeof(T);
        return true;
    }
    size_t At() const { return m_at; }

private:
    const std::vector<uint8_t>& m_data;
    size_t m_at;
};

// Shared ending for each read that runs out of program data; the caller returns the result as its
// own failure, which makes RunArrival leave the point.
bool ProgramEnds(int32_t line)
{
    return ReportError(false, kSource, line,
                       "VERBOTEN : Mobile element waypoint program ends inside a command !");
}

}  // namespace

KTElementMobile::KTElementMobile() : KTElement(KTElementKind::Mobile, true)
{
    SetClassCode(KTElementClassCode::Mobile);
    SetInWorld(true);
    // An invalid box lets the first Extend in ReadRecord set the extent, instead of stretching it
    // from the origin.
    bounds.Invalidate();
}

// Defined here because the header only forward declares the types held by unique_ptr, and deleting
// them needs the full types. The raw part pointers are not deleted.
KTElementMobile::~KTElementMobile() = default;

KTWorldElement* KTElementMobile::Part(uint32_t index) const
{
    return index < m_parts.size() ? m_parts[index] : nullptr;
}

// Forgets the part without deleting it. A part that is not in the list changes nothing.
void KTElementMobile::DropPart(KTWorldElement* part)
{
    for (size_t i = 0; i < m_parts.size(); ++i)
        if (m_parts[i] == part) {
            m_parts.erase(m_parts.begin() + static_cast<std::ptrdiff_t>(i));
            // Offsets belong to parts by index, so the same entry goes too; otherwise later parts
            // would take over their neighbour's offset. The list may be shorter than the parts,
            // hence the check.
            if (i < partOffsets.size())
                partOffsets.erase(partOffsets.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// Takes a raw pointer without making an offset entry for it: PlaceAtStart rebuilds that list, and
// Shake enlarges it on demand.
void KTElementMobile::AddPart(KTElementFXMasked* part)
{
    part->ownerId = Id();
    m_parts.push_back(part);
}

KTGridLine* KTElementMobile::ObstacleLine(uint32_t index) const { return lines[index].get(); }

KTMapPoint* KTElementMobile::ObstaclePoint(uint32_t index) const { return points[index].get(); }

KTWayPoint* KTElementMobile::CurrentWayPoint() const
{
    // The negative test comes before the cast, as -1 means travelling and would turn into a huge
    // unsigned index. Without a way there is no point either.
    if (currentWayPoint < 0 || !path.way || static_cast<uint32_t>(currentWayPoint) >= path.GetPointCount())
        return nullptr;
    return (*path.way)[static_cast<size_t>(currentWayPoint)].get();
}

// The block stays the way point's own; the pointer is fetched anew on each run rather than stored.
const std::vector<uint8_t>* KTElementMobile::Program() const
{
    KTWayPoint* point = CurrentWayPoint();
    return point ? &point->commandData : nullptr;
}

bool KTElementMobile::LoadFromLevel(QFFile& file, KTEngine& world)
{
    // Until the record is read whole, the parts made for it are this element's alone: a record
    // that cannot be read (or a fatal report thrown while it is read) takes them along.
    struct PartsGuard {
        // The destructor also runs when an exception leaves ReadRecord. Lines, corner points and
        // sight obstacles need no such care, being held by unique_ptr.
        KTElementMobile& mobile;
        bool kept = false;
        ~PartsGuard()
        {
            if (kept) return;
            for (KTElementFXMasked* part : mobile.m_parts) delete part;
            mobile.m_parts.clear();
            mobile.partOffsets.clear();
        }
    } guard{*this};
    guard.kept = ReadRecord(file, world);
    return guard.kept;
}

// Reads the fields strictly in file order; an early return leaves the rest unread, and
// LoadFromLevel then discards the parts.
bool KTElementMobile::ReadRecord(QFFile& file, KTEngine& world)
{
    KTFastFindGrid& grid = world.Grid();
    // Parts: masked effects.
    BeginChunk(file, KTChunkTag("ANIM"), 2);
    uint16_t count = 0;
    if (!qffields::Read(file, count)) return false;
    for (uint16_t i = 0; i < count; ++i) {
        // The unique_ptr frees an effect whose loading fails; only a complete one is released into
        // the part list.
        auto part = std::make_unique<KTElementFXMasked>();
        if (!part->LoadEffect(file, grid)) return false;
        AddPart(part.release());
    }
    EndChunk(file);
    BeginChunk(file, KTChunkTag("SGHT"), 2);
    if (!qffields::Read(file, count)) return false;
    QFVector<KTMaterialZone*> noMaterials;
    for (uint16_t i = 0; i < count; ++i) {
        auto obstacle = std::make_unique<KTSightObstacle>();
        if (obstacle->Build(file, noMaterials, i) < 0) return false;
        // The overall box grows from the obstacles alone. With no obstacle it stays invalid, which
        // is why each later Translate asks IsValid first.
        bounds.Extend(obstacle->mapBox.min);
        bounds.Extend(obstacle->mapBox.max);
        sightObstacles.push_back(std::move(obstacle));
    }
    EndChunk(file);
    if (!zone.Load(file, grid, false)) return false;
    // The lines and points the zone makes are this element's from the moment they exist.
    QFVector<KTGridLine*> madeLines;
    // BuildLines fills a list of raw pointers, and the loop after it moves each into a unique_ptr.
    // madeLines stays usable for setting the ramps because the objects themselves do not move.
    zone.BuildLines(madeLines);
    for (uint32_t i = 0; i < madeLines.Count(); ++i) lines.emplace_back(madeLines.At(i));
    for (uint32_t i = 0; i < madeLines.Count(); ++i)
        // A wider ramp than a fixed zone's: walkers are eased away from the moving cart early.
        if (KTSectorLine* line = madeLines.At(i)->AsSectorLine()) line->SetRamp(0.0f, 15.0f);
    QFVector<KTRepulsivePoint*> madePoints;
    zone.BuildRepulsivePoints(madePoints);
    for (uint32_t i = 0; i < madePoints.Count(); ++i) points.emplace_back(madePoints.At(i));
    for (uint32_t i = 0; i < madePoints.Count(); ++i) madePoints.At(i)->SetRadii(0.0f, 15.0f);
    int16_t unused = 0;
    uint8_t flag = 0;
    int16_t x = 0, y = 0;
    // The two unused values are read just to step over them. The coordinate pair further on exists
    // in the file only when the flag is not zero.
    if (!qffields::Read(file, unused) || !qffields::Read(file, unused) || !qffields::Read(file, flag))
        return false;
    startStopped = flag;
    if (flag && (!qffields::Read(file, x) || !qffields::Read(file, y))) return false;
    if (flag) pivot = QFGeoPoint2D(x, y);
    if (!qffields::Read(file, autoOrient)) return false;
    // An orienting element has a pivot of its own, which replaces one read above, and it starts
    // stopped whatever the flag said. The others get steadyParts, which makes Move set their
    // parts' animation rate from the distance moved.
    if (autoOrient) {
        if (!qffields::Read(file, x) || !qffields::Read(file, y)) return false;
        pivot = QFGeoPoint2D(x, y);
        startStopped = 1;
    } else {
        steadyParts = 1;
    }
    uint16_t way = 0;
    uint32_t start = 0, ignored = 0;
    uint16_t area = 0;
    if (!qffields::Read(file, way) || !qffields::Read(file, start) || !qffields::Read(file, ignored) ||
        !qffields::Read(file, area))
        return false;
    // SetWay comes first because the point count depends on the way. The start is a zero-based
    // index: on a way of 3 points, 2 is the last one accepted.
    if (!path.SetWay(way) || start >= path.GetPointCount()) {
        return ReportError(false, kSource, __LINE__,
                           "VERBOTEN : Mobile element starts at waypoint %u of way %u !",
                           static_cast<unsigned>(start), static_cast<unsigned>(way));
    }
    startWayPoint = static_cast<int32_t>(start);
    // 0xFFFF stands for no area and leaves the placement as it is; another value must be an index
    // into the grid's projection areas.
    if (area != 0xFFFF) {
        if (area >= grid.ProjectionAreas().Count()) return false;
        KTSightObstacle* projection = grid.ProjectionAreas().At(area);
        if (!(projection->flags & KTSightObstacle::ProjectionAreaFlag))
            ReportError(
                true, kSource, __LINE__,
                "DA FÄLLT MIR NICHTS MEHR EIN ! Element mobile (%d,%d) not lying on projection area !",
                static_cast<int>(m_placement.mapPosition.x), static_cast<int>(m_placement.mapPosition.y));
        m_placement.SetProjectionArea(projection);
    }
    // Comes last because it needs the path, the start index, the projection area, the parts and
    // the geometry read above.
    PlaceAtStart();
    return true;
}

// Adds the start point's coordinates to geometry that is still relative to it. A second call would
// add them again: with a start at (200, 100), an outline point (10, 5) goes to (210, 105), then to
// (410, 205).
void KTElementMobile::PlaceAtStart()
{
    path.SetIndex(static_cast<uint32_t>(startWayPoint));
    currentWayPoint = startWayPoint;
    KTWayPoint* start = CurrentWayPoint();
    if (!start) return;
    const QFGeoPoint2D w(start->x, start->y);
    m_placement.layer = start->layer;
    m_placement.sector = start->sector;
    m_placement.SetMapPoint(w);
    m_placement.previousMapPosition = w;
    m_placement.Update();
    const QFGeoVector2D d(w.x, w.y);
    if (bounds.IsValid()) bounds.Translate(d);
    pivot = pivot + d;
    referencePosition = QFVector3(w.x, w.y, 0.0f);
    partOffsets.clear();
    for (KTElementFXMasked* part : m_parts) {
        KTPositionInterface& placed = part->Placement();
        placed.footprintBox = QFGeoBoundingBox2D(-50.0f, -50.0f, 50.0f, 50.0f);
        // The parts were loaded relative to the start point as well, so each keeps its distance
        // from the others. They share the element's area, layer and sector.
        placed.SetMapPoint(placed.mapPosition + d);
        placed.projectionArea = m_placement.projectionArea;
        placed.layer = start->layer;
        placed.sector = start->sector;
        placed.Update();
        partOffsets.emplace_back(0.0f, 0.0f);
    }
    MoveObstacles(d, false);
    // With -1, RunArrival begins the start point's program at its header rather than in the middle
    // of a list.
    commandOffset = -1;
    RunArrival();
    // Set after the program has run: the first program still takes effect and the next target is
    // already chosen, so a later go command only has to clear the flag.
    if (startStopped) stopped = 1;
    // Follows RunArrival because the program may have changed the speed: 10 gives a rate of 0.1,
    // while 0 would divide by zero and takes StillRate instead.
    for (KTElementFXMasked* part : m_parts) part->animationRate = speed != 0.0f ? 1.0f / speed : StillRate;
    // Replaces the heading that LeaveWayPoint has just set with the one from the first to the last
    // point of the way.
    if (autoOrient) SetDirection(GetWayDirection());
}

// The parts have to follow the element's flag. Taking it out of the world also halts it, since
// Update returns at once for an element that is not in the world.
void KTElementMobile::SetActive(bool active)
{
    SetInWorld(active);
    for (KTElementFXMasked* part : m_parts) part->SetInWorld(active);
}

void KTElementMobile::SetDirection(uint32_t direction)
{
    for (KTElementFXMasked* part : m_parts) {
        KTPositionInterface& placed = part->Placement();
        // Sixteen directions, wrapped by the mask: 17 becomes 1. Current and target direction are
        // set alike, and the animation last chosen by a program is applied again for the new
        // direction.
        placed.direction = static_cast<int32_t>(direction & 0xF);
        placed.targetDirection = placed.direction;
        part->Sprite().SetAnimation(static_cast<uint32_t>(animationId), placed.direction);
    }
}

void KTElementMobile::SetPartsArea(KTSightObstacle* area)
{
    for (KTElementFXMasked* part : m_parts) part->Placement().SetProjectionArea(area);
}

uint32_t KTElementMobile::GetWayDirection() const
{
    const uint32_t n = path.GetPointCount();
    // An empty way gives direction 0; without this test n - 1 would wrap round and index far
    // outside the way.
    if (n == 0) return 0;
    const KTWayPoint& first = *(*path.way)[0];
    const KTWayPoint& last = *(*path.way)[n - 1];
    return QFGeoVector2D(last.x - first.x, last.y - first.y).Sector16(1.0f);
}

bool KTElementMobile::HandleScriptCode(uint32_t code)
{
    switch (static_cast<ActorCommand>(code)) {
        case ActorCommand::MobileGo:
            // Stopping and going touch this flag alone. Speed, acceleration and the place in a
            // program survive a stop and carry on afterwards.
            stopped = 0;
            return true;
        case ActorCommand::MobileStop:
            stopped = 1;
            return true;
        case ActorCommand::MobileActivate:
            SetActive(true);
            return true;
        case ActorCommand::MobileDeactivate:
            SetActive(false);
            return true;
        default:
            return false;
    }
}

void KTElementMobile::HandleScriptMessage(KTSequenceElement& command)
{
    // A negative type is refused before the cast to unsigned. A command that is not carried out
    // keeps its state.
    if (command.type < 0 || !HandleScriptCode(static_cast<uint32_t>(command.type))) return;
    command.SetState(KTCommandState::Done, 1);
}

// Looks the source up by index on each call instead of keeping a pointer, so one the sound system
// no longer holds comes back as null.
KTSoundSource* KTElementMobile::Source(int32_t slot) const
{
    KTSound* sound = KTSound::GetInstance();
    const int32_t index = soundSources[slot];
    return sound && index >= 0 ? sound->Sources().GetSource(index) : nullptr;
}

void KTElementMobile::CreateSounds()
{
    KTSound* sound = KTSound::GetInstance();
    if (!soundFlag || !sound) return;
    struct Made {
        int32_t sample;
        uint32_t kind;
        uint16_t farDistance;
    };
    static constexpr Made made[SourceCount] = {{OnceSample, KTSoundSource::Once, 800},
                                               {OnceSample, KTSoundSource::Once, 800},
                                               {LoopSample, KTSoundSource::Continuous, 640}};
    for (int32_t i = 0; i < SourceCount; ++i) {
        // A slot with a live source is skipped, so repeated calls make no duplicates and fill just
        // the empty slots.
        if (Source(i)) continue;
        auto source = std::make_unique<KTSoundSource>();
        source->kind = made[i].kind;
        source->sampleId = made[i].sample;
        source->nearDistance = 120;
        source->nearVolume = 255;
        source->farDistance = made[i].farDistance;
        source->farVolume = 0;
        source->curve = 0;
        source->SetPoints({QFGeoPoint2D(0.0f, 0.0f)});
        source->UpdateShape();
        // The raw pointer is taken beforehand because AddSource empties the unique_ptr when it
        // accepts the source; the pointer is then used to find its index.
        KTSoundSource* kept = source.get();
        sound->AddSource(source);
        // Without a level running the sound system keeps no source: there is none to name.
        soundSources[i] = source ? -1 : sound->Sources().IndexOf(kept);
    }
}

// Spends a tick either at a way point or moving. When a move arrives, the point's program starts
// within the same tick.
bool KTElementMobile::Update()
{
    if (!InWorld() || stopped) return true;
    if (currentWayPoint >= 0) {
        RunArrival();
        return true;
    }
    m_placement.previousWorldPosition = m_placement.worldPosition;
    m_placement.previousMapPosition = m_placement.mapPosition;
    if (acceleration != 0.0f) {
        speed += acceleration;
        // The test depends on the sign, so both speeding up and braking end exactly on the target:
        // 9.7 plus 0.5 with a target of 10 gives 10.2, which is set back to 10.
        if ((acceleration > 0.0f && speed >= targetSpeed) || (acceleration < 0.0f && speed <= targetSpeed)) {
            acceleration = 0.0f;
            speed = targetSpeed;
        }
    }
    // The move stops on the target point: that is the arrival.
    const QFGeoVector2D left = m_placement.targetPoint - m_placement.mapPosition;
    const float remaining = left.Length(1.0f);
    // With speed 10 and 4 left, the move is 4 and the other 6 are not carried into the next leg. A
    // distance of 0 arrives even at speed 0.
    const bool arrives = speed >= remaining;
    if (speed != 0.0f) Move(arrives ? remaining : speed);
    // Done before the arrival, so that the point's program or script finds the projection area
    // already brought up to date.
    CrossBonds();
    if (arrives) {
        currentWayPoint = static_cast<int32_t>(path.current);
        commandOffset = -1;
        RunArrival();
    }
    return true;
}

// s is the distance for this tick, which on arrival is shorter than the speed. The parts get the
// same shift as the element, plus the change in their wander when shaking.
void KTElementMobile::Move(float s)
{
    const QFGeoVector2D d(travel.x * s, travel.y * s);
    m_placement.MoveBy(d);
    m_placement.Update();
    MoveGeometry(d);
    for (size_t i = 0; i < m_parts.size(); ++i) {
        KTElementFXMasked& part = *m_parts[i];
        if (steadyParts)
            part.animationRate = s != 0.0f ? 1.0f / s : StillRate;
        else
            part.Sprite().AdvanceAnimation(PlayMode::Loop);
        if (shake) {
            const QFGeoVector2D wander = Shake(i, s);
            part.Placement().MoveBy(QFGeoVector2D(d.x + wander.x, d.y + wander.y));
        } else {
            part.Placement().MoveBy(d);
        }
        part.Placement().Update();
    }
}

// Draws a new offset per axis and returns only its change, since the part already stands at the
// old offset.
QFGeoVector2D KTElementMobile::Shake(size_t part, float s)
{
    if (part >= partOffsets.size()) partOffsets.resize(m_parts.size());
    QFGeoPoint2D& offset = partOffsets[part];
    const QFGeoPoint2D before = offset;
    const auto wander = [s](float value) {
        const float step =
            (static_cast<float>(QFRandom()) / static_cast<float>(QF_RAND_MAX) * 2.0f - 1.0f) * ShakeStep * s;
        // Clamping the sum, not the step, keeps the part near its place. At s = 5 a step is at
        // most 0.5, so an offset of 0.9 stops at 1.0 and the part moves by 0.1.
        return std::clamp(value + step, -ShakeLimit, ShakeLimit);
    };
    offset.x = wander(offset.x);
    offset.y = wander(offset.y);
    return QFGeoVector2D(offset.x - before.x, offset.y - before.y);
}

void KTElementMobile::MoveGeometry(const QFGeoVector2D& d)
{
    if (bounds.IsValid()) bounds.Translate(d);
    pivot = pivot + d;
    // The carried element is kept by id and looked up on each move. If there is no engine, no such
    // element or it has no placement, it is skipped and the rest still moves.
    if (carriedElement >= 0)
        if (KTEngine* world = KTEngine::Current())
            if (KTWorldElement* carried = world->FindById(carriedElement))
                if (KTPlacementElement* placed = carried->AsPlacement()) {
                    placed->Placement().MoveBy(d);
                    placed->Placement().Update();
                }
    for (QFGeoPoint2D& c : companions) c = c + d;
    MoveObstacles(d, true);
    referencePosition.x += d.x;
    referencePosition.y += d.y;
}

// Tick moves pass true and shift the obstacles through OffsetParts; placing at the start and
// loading pass false and shift them through Offset. The zone, lines and points are treated alike
// in both cases.
void KTElementMobile::MoveObstacles(const QFGeoVector2D& d, bool moving)
{
    for (uint32_t i = 0; i < zone.outline.PointCount(); ++i)
        zone.outline.SetPoint(zone.outline.Point(i) + d, i);
    zone.bounds.Translate(d);
    for (auto& obstacle : sightObstacles) {
        if (moving)
            obstacle->OffsetParts(QFVector3(d.x, d.y, 0.0f));
        else
            obstacle->Offset(d);
    }
    for (auto& line : lines) line->segment = QFGeoSegment2D(line->P1() + d, line->P2() + d);
    for (auto& point : points) {
        point->x += d.x;
        point->y += d.y;
    }
}

// Tells each bond that the last move crossed, using the previous position Update stored before
// moving. An element that stood still crosses none.
void KTElementMobile::CrossBonds()
{
    const QFGeoPoint2D from = m_placement.previousMapPosition, to = m_placement.mapPosition;
    if (from.x == to.x && from.y == to.y) return;
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) return;
    KTGridList<KTGridLine> found;
    grid->GatherLinesAlongSegment(found, m_placement.layer, QFGeoSegment2D(from, to), KTBond::Kind);
    std::vector<KTBond*> bonds;
    // A gathered line counts only if it really is a KTBond and carries all the bits of
    // KTBond::Kind.
    for (uint32_t i = 0; i < found.Count(); ++i)
        if (auto* bond = dynamic_cast<KTBond*>(found.At(i));
            bond && (bond->kind & KTBond::Kind) == KTBond::Kind)
            bonds.push_back(bond);
    const auto same = [](const QFGeoPoint2D& a, const QFGeoPoint2D& b) { return a.x == b.x && a.y == b.y; };
    for (size_t i = 0; i < bonds.size(); ++i) {
        if (!(bonds[i]->kind & KTLineKind::Bond)) continue;
        // j does not advance after an erase, because the next bond has slid into its place. Two
        // bonds are equal with the same kind and the same end points in either order.
        for (size_t j = i + 1; j < bonds.size();) {
            KTBond& a = *bonds[i];
            KTBond& b = *bonds[j];
            if (b.kind == a.kind && ((same(a.P1(), b.P1()) && same(a.P2(), b.P2())) ||
                                     (same(a.P1(), b.P2()) && same(a.P2(), b.P1())))) {
                ReportError(false, kSource, __LINE__, "Double bond : (%f,%f) - (%f,%f) !\n",
                            static_cast<double>(b.P1().x), static_cast<double>(b.P1().y),
                            static_cast<double>(b.P2().x), static_cast<double>(b.P2().y));
                bonds.erase(bonds.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
    }
    // A bond the move starts on is not crossed by it.
    bonds.erase(std::remove_if(bonds.begin(), bonds.end(),
                               [&](KTBond* b) {
                                   // A zero cross product means the start lies on the bond's line.
                                   // For a bond (0,0)-(0,10) and a start at (0,5), e is (0,10) and
                                   // p is (0,5), giving 0. A bond told when a move ended on it is
                                   // thus not told again by the next move.
                                   const QFGeoVector2D e = b->P2() - b->P1(), p = from - b->P1();
                                   return e.x * p.y - e.y * p.x == 0.0f;
                               }),
                bonds.end());
    // Several are told in chain order, from the area the element stands on.
    KTSightObstacle* area = m_placement.projectionArea;
    // Example: standing on A with bonds B-C and A-B, the first pass finds A-B, swaps it to the
    // front and goes on from B, which leaves B-C second. If no bond touches the area, that place
    // keeps its bond.
    for (size_t i = 0; i + 1 < bonds.size(); ++i)
        for (size_t j = i; j < bonds.size(); ++j)
            if (bonds[j]->areaA == area || bonds[j]->areaB == area) {
                std::swap(bonds[i], bonds[j]);
                area = bonds[i]->areaA == area ? bonds[i]->areaB : bonds[i]->areaA;
                break;
            }
    // The parts' area is set after each bond, so they follow whatever area the placement has by
    // then.
    for (KTBond* bond : bonds) {
        bond->OnCrossed(this);
        m_placement.Update();
        SetPartsArea(m_placement.projectionArea);
    }
}

// Starts a program or resumes it, and leaves once it has failed or its counter is used up. With 11
// bytes of Speed (5), Pause (3) and Animation (3), the pause ends this tick with 3 bytes left and
// the animation runs on the next; without the animation the element leaves at once.
void KTElementMobile::RunArrival()
{
    bool done = false;
    if (commandOffset >= 0) {
        done = !RunCommands() || commandsLeft <= 0;
    } else {
        done = !StartProgram() || !RunCommands() || commandsLeft <= 0;
    }
    if (done) LeaveWayPoint();
}

bool KTElementMobile::StartProgram()
{
    KTWayPoint* point = CurrentWayPoint();
    if (!point) return false;
    // A point with a script keeps its class name in its block: the script takes the arrival.
    const size_t size = point->hasScript ? point->dataLength : point->commandData.size();
    if (size == 0) return false;
    if (point->hasScript) {
        ReachPoint(*point);
        return false;
    }
    const std::vector<uint8_t>& data = point->commandData;
    ProgramReader header(data, 0);
    int16_t variant = 0;
    uint8_t condition = 0;
    uint16_t list = 0;
    if (!header.Read(variant) || !header.Read(condition) || !header.Read(list)) return ProgramEnds(__LINE__);
    // Condition 0 fits either direction of travel. Variant 2 has a second condition and list right
    // behind the first; in other variants a mismatch means there is nothing to run.
    if (!path.AcceptsDirection(condition) && condition != 0) {
        uint8_t second = 0;
        uint16_t secondList = 0;
        if (variant != 2) return false;
        if (!header.Read(second) || !header.Read(secondList)) return ProgramEnds(__LINE__);
        if (!path.AcceptsDirection(second) && second != 0) return false;
        list = secondList;
    }
    ProgramReader choices(data, list);
    int16_t n = 0;
    if (!choices.Read(n)) return ProgramEnds(__LINE__);
    // r lies in 1 to 100, and each refused entry takes its share off. With entries of 30 and 50, r
    // = 60 fails the first, becomes 30 and takes the second; r = 90 ends with 10 and takes none,
    // so the element just goes on.
    int32_t r = QFRandom() % 100 + 1;
    int32_t taken = -1;
    for (int16_t i = 0; i < n && taken < 0; ++i) {
        uint8_t percent = 0;
        uint16_t offset = 0;
        if (!choices.Read(percent) || !choices.Read(offset)) return ProgramEnds(__LINE__);
        if (r <= percent)
            taken = offset;
        else
            r -= percent;
    }
    if (taken < 0) return false;
    // List and choice offsets count from the start of the block, not from the header. The counter
    // at the chosen place gives the list's length in bytes, and the commands begin directly behind
    // it.
    ProgramReader counter(data, static_cast<size_t>(taken));
    if (!counter.Read(commandsLeft)) return ProgramEnds(__LINE__);
    commandOffset = static_cast<int32_t>(counter.At());
    return true;
}

void KTElementMobile::ReachPoint(KTWayPoint& point) { KTPathScriptProxy(&point).ReachPoint(Id()); }

bool KTElementMobile::RunCommands()
{
    const std::vector<uint8_t>* data = Program();
    if (!data || commandOffset < 0) return false;
    bool next = true;
    while (commandsLeft > 0 && next) {
        // A new reader for each command, so the distance it has read by the end is that command's
        // length.
        ProgramReader in(*data, static_cast<size_t>(commandOffset));
        uint8_t op = 0;
        if (!in.Read(op)) return ProgramEnds(__LINE__);
        switch (op) {
            case KTMobileOp::Animation:
            case KTMobileOp::Animation2: {
                uint16_t id = 0;
                if (!in.Read(id)) return ProgramEnds(__LINE__);
                // Remembered because SetDirection applies it again at each later turn.
                animationId = id;
                for (KTElementFXMasked* part : m_parts) part->Sprite().SetAnimation(id, -1);
                break;
            }
            case KTMobileOp::Speed: {
                float value = 0.0f;
                if (!in.Read(value)) return ProgramEnds(__LINE__);
                speed = value;
                // Speed 0 also takes the element and its parts out of the world. The rest of the
                // list still runs in this tick, but Update then does nothing until the element is
                // activated again.
                SetActive(value != 0.0f);
                break;
            }
            case KTMobileOp::Accelerate: {
                float target = 0.0f;
                uint16_t index = 0;
                if (!in.Read(target) || !in.Read(index)) return ProgramEnds(__LINE__);
                if (index >= path.GetPointCount()) {
                    ReportError(
                        true, kSource, __LINE__,
                        "VERBOTEN : Mobile element waypoint command referencing non-existing waypoint (%d) !",
                        static_cast<int>(index));
                    return false;
                }
                // A target of 0 would let the element stop short of the point and never arrive, so
                // it creeps at LeastTargetSpeed instead.
                targetSpeed = target == 0.0f ? LeastTargetSpeed : target;
                const KTWayPoint& goal = *(*path.way)[index];
                const float d = (QFGeoPoint2D(goal.x, goal.y) - m_placement.mapPosition).Length(1.0f);
                if (d == 0.0f) {
                    // On the point already: the target speed at once.
                    speed = targetSpeed;
                    acceleration = 0.0f;
                } else {
                    // This is (target² - speed²) / 2d, with d as the straight distance to the
                    // goal. From 10 to 20 over 150: 30 * 10 * 0.5 / 150 = 1 per tick, reached in
                    // ten ticks. Braking gives a negative value.
                    acceleration = (targetSpeed + speed) * (targetSpeed - speed) * 0.5f / d;
                }
                break;
            }
            case KTMobileOp::Pause: {
                uint16_t value = 0;
                if (!in.Read(value)) return ProgramEnds(__LINE__);
                pauseValue = value;
                for (KTElementFXMasked* part : m_parts) part->animationRate = StillRate;
                next = false;
                break;
            }
            case KTMobileOp::FlipExtremities:
                ReportError(
                    false, kSource, __LINE__,
                    "WARNUNG : \"Flip extremities\" command of moving elements was declared deprecated !");
                break;
            case KTMobileOp::Direction: {
                uint16_t direction = 0;
                if (!in.Read(direction)) return ProgramEnds(__LINE__);
                SetDirection(direction);
                break;
            }
            default:
                ReportError(false, kSource, __LINE__, "VERBOTEN : Unknown mobile element waypoint command !");
                next = false;
                break;
        }
        // Every command, an unknown byte included, lowers the counter by its length.
        const size_t length = in.At() - static_cast<size_t>(commandOffset);
        commandsLeft = static_cast<int16_t>(commandsLeft - static_cast<int16_t>(length));
        commandOffset = static_cast<int32_t>(in.At());
    }
    return true;
}

// Advances the path and aims at its new current point. Update later takes that same index from
// path.current as the point reached.
void KTElementMobile::LeaveWayPoint()
{
    path.Advance();
    KTWayPoint* next =
        path.way && path.current < path.GetPointCount() ? (*path.way)[path.current].get() : nullptr;
    if (next) {
        m_placement.targetPoint = QFGeoPoint2D(next->x, next->y);
        const QFGeoVector2D v = m_placement.targetPoint - m_placement.mapPosition;
        const float length = v.Length(1.0f);
        // From (0,0) to (30,40) the length is 50 and travel is (0.6, 0.8), so speed 10 moves by
        // (6, 8). Two points in one place give a zero vector instead of a division by zero, and
        // the next Update arrives at once.
        travel = length > 0.0f ? QFGeoVector2D(v.x / length, v.y / length) : QFGeoVector2D(0.0f, 0.0f);
        m_placement.mapMotionVector = travel;
        m_placement.Update();
        if (autoOrient) SetDirection(QFGeoVector2D(travel.x, travel.y).Sector16(0.8191521f));
        for (KTElementFXMasked* part : m_parts) {
            part->Placement().mapMotionVector = travel;
            part->Placement().Update();
        }
    }
    currentWayPoint = -1;
    commandOffset = -1;
}

void KTElementMobile::Display()
{
    const KTEngine::SceneFrame& frame = KTEngine::CurrentSceneFrame();
    for (KTElementFXMasked* part : m_parts) part->Display(frame.surface, frame.viewBox, frame.screenOffset);
}

bool KTElementMobile::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTElementMobile");
    // No part count is stored, so when loading the same parts must already exist in the same
    // order.
    for (KTElementFXMasked* part : m_parts)
        if (!part->Serialize(file)) return false;
    if (!Transfer(file, stopped)) return Failed(file, __LINE__);
    uint32_t count = static_cast<uint32_t>(partOffsets.size());
    if (!Transfer(file, count)) return Failed(file, __LINE__);
    if (file.IsReading()) {
        // Each offset takes 8 bytes. Checking the count against what is left in the file stops a
        // damaged one from causing a huge allocation.
        if (static_cast<uint64_t>(count) * 8 > qffields::Remaining(file)) return Failed(file, __LINE__);
        partOffsets.assign(count, QFGeoPoint2D());
    }
    for (QFGeoPoint2D& p : partOffsets)
        if (!Transfer(file, p.x) || !Transfer(file, p.y)) return Failed(file, __LINE__);
    if (!Transfer(file, animationId) || !Transfer(file, pivot.x) || !Transfer(file, pivot.y) ||
        !Transfer(file, carriedElement) || !Transfer(file, valueA) || !Transfer(file, valueB))
        return Failed(file, __LINE__);
    // The travel offset: how far the element stands from its start point.
    QFGeoPoint2D start;
    if (KTWayPoint* point = path.way && static_cast<uint32_t>(startWayPoint) < path.GetPointCount()
                                ? (*path.way)[static_cast<size_t>(startWayPoint)].get()
                                : nullptr)
        start = QFGeoPoint2D(point->x, point->y);
    // Uses the placement as it is before KTElement::Serialize restores it further down; moving
    // that call up would make the difference below wrong.
    const QFGeoVector2D now = m_placement.mapPosition - start;
    QFGeoPoint2D offset(now.x, now.y);
    if (!Transfer(file, offset.x) || !Transfer(file, offset.y)) return Failed(file, __LINE__);
    if (file.IsReading()) {
        // Shifts the geometry by the difference, not the full offset: if the element stands 40
        // from its start and the save says 120, it moves by 80. The pivot was read outright above
        // and must not be shifted as well.
        const QFGeoVector2D d(offset.x - now.x, offset.y - now.y);
        if (bounds.IsValid()) bounds.Translate(d);
        MoveObstacles(d, false);
        referencePosition.x += d.x;
        referencePosition.y += d.y;
    }
    if (!path.SerializeStatus(file)) return false;
    uint8_t atPoint = currentWayPoint >= 0 ? 1 : 0;
    if (!Transfer(file, atPoint)) return Failed(file, __LINE__);
    if (atPoint) {
        int32_t offsetInBlock = commandOffset;
        if (!Transfer(file, offsetInBlock) || !Transfer(file, commandsLeft)) return Failed(file, __LINE__);
        if (file.IsReading()) {
            // Relies on SerializeStatus having restored path.current; the point's index is not
            // stored separately here.
            currentWayPoint = static_cast<int32_t>(path.current);
            commandOffset = offsetInBlock;
            // The commands are read from that offset on: one outside the way point's data names
            // nothing to run.
            const std::vector<uint8_t>* data = Program();
            const size_t size = data ? data->size() : 0;
            if (commandOffset >= 0 && static_cast<size_t>(commandOffset) >= size) {
                ReportError(false, kSource, __LINE__,
                            "VERBOTEN : Mobile element's command offset %d lies past its way point's %u "
                            "bytes of commands !",
                            static_cast<int>(commandOffset), static_cast<unsigned>(size));
                // With -1 the next RunArrival starts the point's program again from its header.
                commandOffset = -1;
            }
        }
    } else if (file.IsReading()) {
        currentWayPoint = -1;
        commandOffset = -1;
    }
    if (!Transfer(file, pauseValue) || !Transfer(file, speed) || !Transfer(file, targetSpeed) ||
        !Transfer(file, acceleration) || !Transfer(file, steadyParts))
        return Failed(file, __LINE__);
    for (QFGeoPoint2D& c : companions)
        if (!Transfer(file, c.x) || !Transfer(file, c.y)) return Failed(file, __LINE__);
    if (!SerializeSources(file)) return false;
    if (!KTElement::Serialize(file)) return false;
    // The direction of travel is the placement's, which the element part brought back: a cart
    // saved on its way back goes on back.
    if (file.IsReading()) travel = m_placement.mapMotionVector;
    return true;
}

bool KTElementMobile::SerializeSources(QFFile& file)
{
    // Kept before the transfer overwrites it, because the third source is switched only when its
    // state really changes.
    const uint8_t playingBefore = thirdSourcePlaying;
    // A source the sound system has dropped meanwhile is saved as none.
    int16_t index[SourceCount];
    // The indexes are stored as 16-bit values, with -1 for an empty slot. On loading, the transfer
    // overwrites what is filled in here.
    for (int32_t i = 0; i < SourceCount; ++i)
        index[i] = Source(i) ? static_cast<int16_t>(soundSources[i]) : -1;
    if (!Transfer(file, index[0]) || !Transfer(file, index[1]) || !Transfer(file, soundFlagB) ||
        !Transfer(file, index[2]) || !Transfer(file, thirdSourcePlaying))
        return Failed(file, __LINE__);
    if (!file.IsReading()) return true;
    for (int32_t i = 0; i < SourceCount; ++i) {
        soundSources[i] = index[i] < 0 ? -1 : index[i];
        // An index the sound system does not hold (reported by it) names none.
        if (soundSources[i] >= 0 && !Source(i)) soundSources[i] = -1;
    }
    KTSound* sound = KTSound::GetInstance();
    KTSoundSource* third = Source(2);
    if (sound && third && thirdSourcePlaying != playingBefore) {
        if (thirdSourcePlaying)
            sound->EnableSource(*third);
        else
            sound->StopSourceChannels(*third);
    }
    return true;
}

// The world's answers about its elements: what a line or a blast meets, which player characters
// stand near a point, which selected one is nearest; and its notices to the characters: who
// perceives whom, which stimuli reach whom, and which humans lie next to each other.
//
// The line and the radius query read their candidates from the buckets of the elements by place
// (KTEngine::ElementsNear): every candidate's query point has its placement's map x, and its
// y less its z lies at most QueryPointRise below its map y (the map y is the world y less the
// world z, and the point is the world point raised by up to that). So a box of cells bounded by
// what the query's own reach allows in x and in y - z holds every element the query can find,
// and with the candidates taken in the element list's order the answers are those of a walk
// over the whole list.
#include <algorithm>
#include <cmath>
#include <limits>

#include "QFLibNG/QFVector3.h"
#include "game/data/KTObjectProfile.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTPositionInterface.h"
#include "game/level/KTSector.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldPlayerControl.h"

namespace {

// The ranges of the stimulus kinds other than a landing object's.
constexpr uint16_t FarRange = 600;
constexpr uint16_t MiddleRange = 300;
constexpr uint16_t NearRange = 100;
// The mask of the soldiers that perceive a soldier of the calm kind, and of the other kind.
constexpr uint32_t CalmSoldierWatchers = 12;
constexpr uint32_t OtherSoldierWatchers = 16;
// The NPCs that perceive a target flagged for them.
constexpr uint32_t TargetWatchers = 28;
// A little more than any rounding of the strip's bounds.
constexpr float StripMargin = 1.0f;

float Dot(const QFVector3& a, const QFVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
QFVector3 Minus(const QFVector3& a, const QFVector3& b) { return QFVector3(a.x - b.x, a.y - b.y, a.z - b.z); }

bool IsQueryKind(uint32_t kind) { return KTElementKind::IsHuman(kind) || KTElementKind::IsTarget(kind); }

// The map point of a placed element; false for one without a placement.
bool MapPointOf(KTWorldElement& element, QFGeoPoint2D& out)
{
    KTPlacementElement* placed = element.AsPlacement();
    if (!placed) return false;
    out = placed->Placement().mapPosition;
    return true;
}

}  // namespace

template <class Keep, class Visit>
void KTEngine::ForQueryCandidates(const QFGeoBoundingBox2D& box, Keep keep, Visit visit) const
{
    if (queryScan == QueryScan::WholeList) {
        for (uint32_t i = 0; i < m_elements.size(); ++i) {
            KTWorldElement* element = m_elements[i];
            if (IsQueryKind(element->Kind()) && element->AsPlacement()) visit(i, element);
        }
        return;
    }
    RefreshNear();
    // The kept elements lie apart in memory: their loads are all started before the first is
    // read, so that they wait together, not one after another.
    std::vector<Kept>& kept = m_queryKept;
    kept.clear();
    m_near.ForEachKept(box, keep, [this, &kept](const KTPlacementBuckets::Filed& filed) {
        if (!IsQueryKind(filed.kind)) return;
        // The order is the element's place in the list once refreshed.
        KTWorldElement* element = filed.order < m_elements.size() ? m_elements[filed.order] : nullptr;
        if (!element) return;
        // What the queries read of an element: its own fields, and its placement's world
        // point and posture (the query point).
        __builtin_prefetch(element);
        __builtin_prefetch(&filed.placement->worldPosition);
        __builtin_prefetch(&filed.placement->posture);
        kept.push_back({filed.order, element, filed.element});
    });
    for (const Kept& k : kept)
        if (k.element->AsPlacement() == k.placed) visit(k.order, k.element);
}

KTWorldElement* KTEngine::FindFirstElementOnLine(const QFVector3& from, const QFVector3& to,
                                                 uint32_t mask) const
{
    QFVector3 d = Minus(to, from);
    const float lengthSquared = Dot(d, d);
    float limit = lengthSquared * LineReachFactor;
    // A line of no length reaches nothing: no distance lies below a limit of 0.
    if (!(limit > 0.0f)) return nullptr;
    const float length = std::sqrt(lengthSquared);
    d = QFVector3(d.x / length, d.y / length, d.z / length);

    // What the line can meet lies within the tube about the line's reach: its x within the
    // tube's radius of the reach's, its y - z within that radius times the square root of 2 of
    // the reach's (y - z is linear along the line, so the ends bound it).
    const float reach = std::sqrt(limit), tube = std::sqrt(LineTubeSquared);
    const QFVector3 end(from.x + d.x * reach, from.y + d.y * reach, from.z + d.z * reach);
    const float tilt = tube * std::sqrt(2.0f);
    const float lowY = std::min(from.y - from.z, end.y - end.z) - tilt - StripMargin;
    const float highY = std::max(from.y - from.z, end.y - end.z) + tilt + QueryPointRise + StripMargin;
    const QFGeoBoundingBox2D box(std::min(from.x, end.x) - tube - StripMargin, lowY,
                                 std::max(from.x, end.x) + tube + StripMargin, highY);

    // The nearest wins; of equally near ones the first in the list, as a walk of the list in
    // its order keeps it.
    KTWorldElement* found = nullptr;
    uint32_t foundIndex = 0;
    const auto all = [](const QFVector3&) { return true; };
    ForQueryCandidates(box, all, [&](uint32_t index, KTWorldElement* element) {
        if (!element->InWorld()) return;
        const uint32_t kind = element->Kind();
        const bool human = KTElementKind::IsHuman(kind);
        if (mask == AllOnLine) {
            // every human and every target
        } else if (human) {
            if (!element->MatchesClassMask(mask)) return;
        } else if (!(mask & TargetMask)) {
            return;
        }
        QFVector3 point;
        if (!element->GetQueryPoint3D(point)) return;
        const QFVector3 q = Minus(point, from);
        const float f = Dot(d, q);
        if (!(f >= 0.0f)) return;
        const QFVector3 off(d.x * f - q.x, d.y * f - q.y, d.z * f - q.z);
        if (!(Dot(off, off) < LineTubeSquared)) return;
        const float distance = Dot(q, q);
        if (distance < limit || (found && distance == limit && index < foundIndex)) {
            limit = distance;
            found = element;
            foundIndex = index;
        }
    });
    return found;
}

bool KTEngine::CollectVisibleElementsInRadius(std::vector<KTWorldElement*>& out, const QFVector3& centre,
                                              float radius) const
{
    // Within the radius the x lies within it of the centre's, and y - z within the largest
    // dy - dz the weighted ellipse allows: the radius times the square root of 1 + 1 / w².
    const float r = std::fabs(radius);
    const float tilt = r * std::sqrt(1.0f + 1.0f / (RadiusHeightWeight * RadiusHeightWeight));
    const float level = centre.y - centre.z;
    float lowY = level - tilt - StripMargin, highY = level + tilt + QueryPointRise + StripMargin;
    // The query point's y is its world point's, within the radius of the centre's; so a map y,
    // which is the world y less the world height, lies within the radius of the centre's y less
    // a height that the buckets bound.
    float lowZ = 0.0f, highZ = 0.0f;
    if (queryScan == QueryScan::Buckets) {
        RefreshNear();
        if (m_near.HeightRange(lowZ, highZ)) {
            lowY = std::max(lowY, centre.y - r - highZ - StripMargin);
            highY = std::min(highY, centre.y + r - lowZ + StripMargin);
        }
    }
    const QFGeoBoundingBox2D box(centre.x - r - StripMargin, lowY, centre.x + r + StripMargin, highY);
    const float radiusSquared = radius * radius;
    // An element's query point lies 0 to QueryPointRise above its placement's world point, so
    // the height difference nearest to none over that rise, shortened by more than any
    // rounding, weighs no more than the query point's: what its distance leaves out is out.
    // Every kept height lies in the buckets' range, which bounds the rounding for all of them.
    const float slack =
        1e-3f * (std::max(std::fabs(lowZ), std::fabs(highZ)) + std::fabs(centre.z) + QueryPointRise);
    const float aboveZ = centre.z + slack, belowZ = centre.z - QueryPointRise - slack;
    const auto near = [&centre, radiusSquared, aboveZ, belowZ](const QFVector3& at) {
        const float dx = at.x - centre.x, dy = at.y - centre.y;
        const float dz = std::max(std::max(at.z - aboveZ, belowZ - at.z), 0.0f) * RadiusHeightWeight;
        // Not a number keeps the element, for the exact test to refuse.
        return !(dx * dx + dy * dy + dz * dz >= radiusSquared);
    };
    std::vector<QueryCandidate>& hits = m_queryHits;
    hits.clear();
    bool gathered = false;
    ForQueryCandidates(box, near, [&](uint32_t index, KTWorldElement* element) {
        if (!element->InWorld()) return;
        QFVector3 point;
        if (!element->GetQueryPoint3D(point)) return;
        const float dx = point.x - centre.x, dy = point.y - centre.y;
        const float dz = (point.z - centre.z) * RadiusHeightWeight;
        if (!(dx * dx + dy * dy + dz * dz < radiusSquared)) return;
        // Every free line runs from the centre to a point within the radius of it: the cells
        // with sight obstacles about the centre are read once for all of them, when the first
        // is asked for.
        if (!gathered) {
            m_grid.GatherObstacleCells(
                QFGeoBoundingBox2D(centre.x - r - StripMargin, centre.y - r - StripMargin,
                                   centre.x + r + StripMargin, centre.y + r + StripMargin),
                m_queryObstacleCells);
            gathered = true;
        }
        QFVector3 a = centre, b = point;
        if (a.z < FreeLineHeight) a.z = FreeLineHeight;
        if (b.z < FreeLineHeight) b.z = FreeLineHeight;
        if (m_grid.TestSegmentWithin(m_queryObstacleCells, a, b, 1)) hits.emplace_back(index, element);
    });
    // In the element list's order: the whole list's walk takes them in it; the buckets' places
    // in the list are marked, then read in order.
    if (queryScan == QueryScan::WholeList) {
        for (const QueryCandidate& hit : hits) out.push_back(hit.second);
        return !hits.empty();
    }
    std::vector<uint64_t>& marks = m_queryHitMarks;
    marks.assign((m_elements.size() + 63) / 64, 0);
    for (const QueryCandidate& hit : hits) marks[hit.first / 64] |= uint64_t{1} << (hit.first % 64);
    for (size_t w = 0; w < marks.size(); ++w)
        for (uint64_t bits = marks[w]; bits; bits &= bits - 1)
            out.push_back(m_elements[w * 64 + static_cast<size_t>(__builtin_ctzll(bits))]);
    return !hits.empty();
}

bool KTEngine::CollectPCsNear(std::vector<KTWorldElement*>& out, const QFGeoPoint2D& point,
                              float radius) const
{
    bool any = false;
    for (int32_t id : m_pcs) {
        KTWorldElement* pc = FindById(id);
        QFGeoPoint2D at;
        if (!pc || !pc->InWorld() || pc->IsDead() || pc->IsUnconscious() || !MapPointOf(*pc, at)) continue;
        const float dx = at.x - point.x;
        const float dy = (at.y - point.y) / GroundSlant;
        if (dx * dx + dy * dy < radius * radius) {
            out.push_back(pc);
            any = true;
        }
    }
    return any;
}

bool KTEngine::IsPlayerCharacterNear(const QFGeoPoint2D& point, float range) const
{
    std::vector<KTWorldElement*> near;
    return CollectPCsNear(near, point, range);
}

KTWorldElement* KTEngine::NearestSelectedPC(const QFVector3& point, bool emptyHands)
{
    KTWorldPlayerControl& control = KTWorldPlayerControl::Get();
    KTWorldElement* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (int32_t id : std::vector<int32_t>(m_selection)) {
        KTWorldElement* pc = FindById(id);
        if (!pc || (emptyHands && control.HeldObject(*pc) >= 0)) continue;
        const QFVector3 d = Minus(control.Position3D(*pc), point);
        const float distance = Dot(d, d);
        if (distance < best) {
            best = distance;
            nearest = pc;
        }
    }
    return nearest;
}

KTWorldElement* KTEngine::NearestSelectedCollector(const QFVector3& point, KTWorldElement& object,
                                                   bool emptyHands)
{
    KTWorldPlayerControl& control = KTWorldPlayerControl::Get();
    KTWorldElement* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (int32_t id : std::vector<int32_t>(m_selection)) {
        KTWorldElement* pc = FindById(id);
        if (!pc || (emptyHands && control.HeldObject(*pc) >= 0) || !control.CanCollect(*pc, object)) continue;
        const QFVector3 d = Minus(control.Position3D(*pc), point);
        const float distance = Dot(d, d);
        if (distance < best) {
            best = distance;
            nearest = pc;
        }
    }
    return nearest;
}

// An element is never put in (or taken out of) its own lists, though an NPC may match the mask
// it is announced with.
void KTEngine::AddDetectable(KTWorldElement& element, uint32_t category, uint32_t mask)
{
    const int32_t id = element.Id();
    if (mask & NpcMask) {
        for (int32_t npcId : std::vector<int32_t>(m_npcs)) {
            KTWorldElement* npc = FindById(npcId);
            if (npc && npc != &element && npc->MatchesClassMask(mask)) npc->AddDetectable(id, category);
        }
        if (category == BodiesList) element.SetIntroduced();
    }
    if (mask & PlayerMask)
        for (int32_t pcId : std::vector<int32_t>(m_pcs)) {
            KTWorldElement* pc = FindById(pcId);
            if (pc && pc != &element) pc->AddDetectable(id, category);
        }
}

void KTEngine::RemoveDetectable(KTWorldElement& element, uint32_t category, uint32_t mask)
{
    const int32_t id = element.Id();
    if (mask & NpcMask)
        for (int32_t npcId : std::vector<int32_t>(m_npcs)) {
            KTWorldElement* npc = FindById(npcId);
            if (npc && npc != &element && npc->MatchesClassMask(mask))
                npc->RemoveFromCategoryList(id, category);
        }
    if (mask & PlayerMask)
        for (int32_t pcId : std::vector<int32_t>(m_pcs)) {
            KTWorldElement* pc = FindById(pcId);
            if (pc && pc != &element) pc->RemoveFromCategoryList(id, category);
        }
}

void KTEngine::RegisterInitialDetectables()
{
    for (int32_t id : std::vector<int32_t>(m_pcs))
        if (KTWorldElement* pc = FindById(id)) AddDetectable(*pc, HumansList, NpcMask);
    for (int32_t id : std::vector<int32_t>(m_npcs)) {
        KTWorldElement* npc = FindById(id);
        if (!npc) continue;
        AddDetectable(*npc, HumansList, PlayerMask);
        if (KTElementKind::IsSoldier(npc->Kind()))
            AddDetectable(*npc, HumansList,
                          npc->HasCharacterType2() ? CalmSoldierWatchers : OtherSoldierWatchers);
    }
    for (KTWorldElement* element : std::vector<KTWorldElement*>(m_elements)) {
        const uint32_t kind = element->Kind();
        if (KTElementKind::CategoryOf(kind) == KTElementCategory::Object) {
            AddDetectable(*element, ObjectsList, PlayerMask);
        } else if (KTElementKind::IsTarget(kind)) {
            if (!element->IsShownTarget()) {
                AddDetectable(*element, TargetsList, PlayerMask);
                element->SetDisplayed(false, true);
            }
            if (element->IsDetectedByNpcs()) AddDetectable(*element, TargetsList, TargetWatchers);
        }
    }
}

uint16_t KTEngine::StimulusRange(uint32_t kind)
{
    switch (kind) {
        case KTStimulusKind::Shot:
        case KTStimulusKind::Explosion:
            return FarRange;
        case KTStimulusKind::Unused1:
            return MiddleRange;
        case KTStimulusKind::Cry:
            return NearRange;
        default:
            return 0;
    }
}

void KTEngine::DispatchStimulus(uint32_t kind, const KTMapPosition& position, float height,
                                KTWorldElement* source, uint32_t mask)
{
    KTPerception stimulus;
    stimulus.kind = kind;
    stimulus.position = position;
    stimulus.height = height;
    stimulus.sourceId = source ? source->Id() : -1;
    if (kind == KTStimulusKind::LandingObject) {
        // The profile's value is a range of 16 bits: one beyond it carries as far as it can.
        const KTObjectProfile* profile = source ? source->GetObjectProfile() : nullptr;
        const int32_t range = profile ? profile->stimulusValue : 0;
        stimulus.range = static_cast<uint16_t>(std::clamp<int32_t>(range, 0, UINT16_MAX));
    } else {
        stimulus.range = StimulusRange(kind);
    }

    if (mask & NpcMask)
        for (int32_t id : std::vector<int32_t>(m_npcs)) {
            KTWorldElement* npc = FindById(id);
            if (npc && npc->MatchesClassMask(mask) && npc->CanHearStimulus(stimulus))
                npc->SendPerceptionStimulus(HearEvent, stimulus);
        }
    if ((mask & PlayerMask) && source && KTElementKind::IsNpc(source->Kind()))
        for (int32_t id : std::vector<int32_t>(m_pcs)) {
            KTWorldElement* pc = FindById(id);
            if (pc && pc->CanHearStimulus(stimulus)) source->InitMarkCountdown();
        }
    RecordNoiseForDisplay(stimulus);
}

void KTEngine::RecordNoiseForDisplay(const KTPerception& stimulus)
{
    if (noiseDisplay) m_noiseEvents.push_back(NoiseEvent{stimulus, 0});
}

namespace {

bool IsLying(const KTWorldElement& human)
{
    const uint16_t posture = human.GetPosture();
    return posture == 5 || posture == 8;
}

// The other lies in posture 5 or 8 on the same floor and area, less than 58 units away.
bool IsLyingNeighbour(KTWorldElement& human, KTWorldElement& other)
{
    if (&other == &human || !IsLying(other)) return false;
    KTPlacementElement* a = human.AsPlacement();
    KTPlacementElement* b = other.AsPlacement();
    if (!a || !b) return false;
    const KTPositionInterface& p = a->Placement();
    const KTPositionInterface& q = b->Placement();
    if (p.layer != q.layer || human.GetCurrentSector() != other.GetCurrentSector()) return false;
    const float dx = p.mapPosition.x - q.mapPosition.x, dy = p.mapPosition.y - q.mapPosition.y;
    return dx * dx + dy * dy < KTEngine::LyingNeighbourSquared;
}

}  // namespace

void KTEngine::PairLyingHuman(KTWorldElement& human)
{
    human.MarkIfOnGate();
    human.SetPaired(false);
    for (int32_t id : std::vector<int32_t>(m_actors)) {
        KTWorldElement* other = FindById(id);
        if (!other || !KTElementKind::IsHuman(other->Kind()) || other->IsPaired() ||
            !IsLyingNeighbour(human, *other))
            continue;
        other->SetPaired(true);
        human.SetPaired(true);
    }
}

void KTEngine::UpdateLyingNeighbours(KTWorldElement& human, bool entering)
{
    const KTSector* area = human.GetCurrentSector();
    if (area && (area->kind & KTSectorKind::Building)) return;
    if (entering) {
        PairLyingHuman(human);
        return;
    }
    for (int32_t id : std::vector<int32_t>(m_actors)) {
        KTWorldElement* other = FindById(id);
        if (other && other != &human && KTElementKind::IsHuman(other->Kind()) && other->IsPaired() &&
            IsLyingNeighbour(human, *other))
            PairLyingHuman(*other);
    }
    human.SetPaired(false);
    human.ClearGateFlag();
}

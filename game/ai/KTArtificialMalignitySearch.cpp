// The soldiers' search: a tour of the level's seek points near a place, planned by distance,
// floor layer, band and freshness, with a point ahead in the direction the enemy went and more
// points when other soldiers are on alert round it; the walk from point to point and the
// look-around at each one. The seek points are the level's; the soldier owns the two it makes
// at the search centre.

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "QFLibNG/QFRandom.h"
#include "game/ai/KTArtificialMalignity.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTSeekPoint.h"
#include "game/world/KTEngine.h"

namespace {
// The priority an event needs to interrupt a search.
constexpr uint16_t kSearchPriority = 5;
// The planner's scores: per layer of difference, for another band, and the score a candidate
// must stay below.
constexpr float kLayerScore = 100.0f, kBandScore = 10000.0f, kCandidateLimit = 1000000.0f;
// The insertion's costs: per layer of difference from the last point, and for a detour through
// another layer.
constexpr float kLastLayerCost = 100.0f, kDetourLayerCost = 200.0f;
// Other soldiers on alert this near (squared) lengthen the search by this factor each.
constexpr float kAlertNear2 = 250000.0f, kAlertFactor = 1.2f;
// A first candidate less fresh than this clears the freshness bit of the flags.
constexpr uint8_t kFreshEnough = 90;
// Bits of the search flags.
constexpr uint32_t kOwnPointAtEnd = 1, kOwnPointInFront = 2, kWalk = 4, kFreshBit = 8, kApproachFirst = 0x200;
constexpr float kApproachDistance = 80.0f;
// The around-self search.
constexpr float kAroundRadius = 300.0f;
constexpr uint32_t kAroundFlags = 33;
constexpr int32_t kRemarkWhereAreThey = 15;
constexpr uint16_t kSearchRemarkFlags = 2048;
// A visit keeps the point less fresh for this many units of delay.
constexpr uint8_t kVisitDelay = 50;
constexpr uint32_t kLookTicks = 20;

float Distance(const QFGeoPoint2D& a, const QFGeoPoint2D& b) { return (a - b).Length(1.0f); }
}  // namespace

void KTArtificialMalignity::SearchAroundSelf()
{
    SearchPosition(GetElementMapPosition(owner->Id()), kAroundRadius, kAroundFlags, NoDirection);
}

void KTArtificialMalignity::SearchPosition(const KTMapPosition& center, float radius, uint32_t flags,
                                           int32_t direction)
{
    StopMoving();
    priorityThreshold = kSearchPriority;
    if (ExamineNextBody()) return;
    searchFlags = static_cast<uint16_t>(flags);
    searchCenter = center;
    searchPlan.clear();
    // The point the soldier was heading for is let go before the plan is made anew (the own
    // points it may be are replaced below).
    if (currentSearchPoint) currentSearchPoint->flag = 0;
    currentSearchPoint = nullptr;
    KTEngine* world = KTEngine::Current();
    if (radius > 0.0f) {
        auto& points = KTLevelAI::SeekPoints();
        const uint32_t centerBand = world ? world->CoordinateToBand(center.y) : 0;
        struct Candidate {
            KTSeekPoint* point;
            float score;
        };
        std::vector<Candidate> candidates;
        uint32_t count = 1;
        KTSeekPoint *ahead = nullptr, *aside = nullptr;
        float aheadScore = 0.0f, asideScore = 0.0f;
        for (const auto& owned : points) {
            KTSeekPoint* p = owned.get();
            float score = (*p - center).LengthSquared(1.0f);
            if (p->layer != center.layer)
                score +=
                    kLayerScore * static_cast<float>(std::abs(int32_t(p->layer) - int32_t(center.layer)));
            if (world && world->CoordinateToBand(p->y) != centerBand) score += kBandScore;
            if (score < radius * radius) ++count;
            if (direction != NoDirection && p->layer == center.layer) {
                const int32_t s = static_cast<int32_t>((*p - center).Sector16(kDirectionFactor));
                const int32_t r = (s + 16 - direction) % 16;
                if ((r == 0 || r == 1 || r == 15) && (!ahead || score < aheadScore)) {
                    ahead = p;
                    aheadScore = score;
                } else if ((r == 2 || r == 14) && (!aside || score < asideScore)) {
                    aside = p;
                    asideScore = score;
                }
            }
            if (score < kCandidateLimit) candidates.push_back({p, score});
        }
        KTSeekPoint* chosen = ahead ? ahead : aside;
        std::stable_sort(candidates.begin(), candidates.end(),
                         [](const Candidate& a, const Candidate& b) { return a.score < b.score; });
        if (!candidates.empty() && candidates.front().point->GetFreshness() < kFreshEnough)
            searchFlags = static_cast<uint16_t>(searchFlags & ~kFreshBit);
        float factor = 1.0f;
        const QFGeoPoint2D here = GetElementMapPosition(owner->Id());
        for (int32_t id : world ? world->Npcs() : std::vector<int32_t>()) {
            if (id == owner->Id()) continue;
            const auto* npc = dynamic_cast<const KTElementActorNPC*>(world->FindById(id));
            if (!npc || npc->AI().alertLevel <= 0) continue;
            if ((GetElementMapPosition(id) - here).LengthSquared(1.0f) < kAlertNear2) factor *= kAlertFactor;
        }
        const auto n = static_cast<uint32_t>(static_cast<float>(count) * factor);
        float sum = 0.0f;
        std::vector<KTSeekPoint*> picked;
        for (size_t next = 0; static_cast<float>(n) > sum && next < candidates.size(); ++next) {
            KTSeekPoint* p = candidates[next].point;
            const uint8_t freshness = p->GetFreshness();
            if (QFRandom() % 100 >= freshness) continue;
            const size_t at = static_cast<size_t>(QFRandom()) % (picked.size() + 1);
            picked.insert(picked.begin() + static_cast<std::ptrdiff_t>(at), p);
            sum += static_cast<float>(freshness) * 0.01f;
        }
        for (KTSeekPoint* p : picked) InsertSearchPoint(p);
        if (chosen) searchPlan.insert(searchPlan.begin(), chosen);
    }
    if (flags & kOwnPointInFront) {
        ownSearchPointA = std::make_unique<KTSeekPoint>();
        static_cast<KTMapPosition&>(*ownSearchPointA) = center;
        ownSearchPointA->index = OwnPointANumber;
        if (direction == NoDirection)
            ownSearchPointA->PickPattern();
        else
            ownSearchPointA->AddDirection(static_cast<uint32_t>(direction));
        searchPlan.insert(searchPlan.begin(), ownSearchPointA.get());
    }
    if ((flags & kOwnPointAtEnd) || searchPlan.empty()) {
        ownSearchPointB = std::make_unique<KTSeekPoint>();
        static_cast<KTMapPosition&>(*ownSearchPointB) = center;
        ownSearchPointB->PickPattern();
        ownSearchPointB->index = OwnPointBNumber;
        searchPlan.push_back(ownSearchPointB.get());
    }
    GoToNextSearchPoint();
}

void KTArtificialMalignity::InsertSearchPoint(KTSeekPoint* point)
{
    if (searchPlan.empty()) {
        searchPlan.push_back(point);
        return;
    }
    const KTSeekPoint* last = searchPlan.back();
    float best = Distance(*last, *point);
    if (point->layer != last->layer)
        best += kLastLayerCost * static_cast<float>(int32_t(point->layer) - int32_t(last->layer));
    size_t bestIndex = searchPlan.size();
    const KTMapPosition* prev = &searchCenter;
    for (size_t i = 0; i < searchPlan.size(); ++i) {
        const KTSeekPoint* cur = searchPlan[i];
        if (!cur) continue;
        float cost = Distance(*point, *prev) + Distance(*cur, *point) - Distance(*cur, *prev);
        if (point->layer != prev->layer) cost += kDetourLayerCost;
        if (point->layer != cur->layer) cost += kDetourLayerCost;
        if (cost < best) {
            best = cost;
            bestIndex = i;
        }
        prev = cur;
    }
    searchPlan.insert(searchPlan.begin() + static_cast<std::ptrdiff_t>(bestIndex), point);
}

void KTArtificialMalignity::GoToNextSearchPoint()
{
    for (;;) {
        if (currentSearchPoint) currentSearchPoint->flag = 0;
        priorityThreshold = kSearchPriority;
        while (!searchPlan.empty() && !searchPlan.front()) searchPlan.erase(searchPlan.begin());
        if (searchPlan.empty()) {
            currentSearchPoint = nullptr;
            ResumeDuty(0);
            return;
        }
        currentSearchPoint = searchPlan.front();
        searchPlan.erase(searchPlan.begin());
        // A point another soldier heads for is passed by (and let go on the way).
        if (currentSearchPoint->flag ||
            QFRandom() % 100 >= static_cast<int8_t>(currentSearchPoint->GetFreshness()))
            continue;
        break;
    }
    KTSeekPoint& point = *currentSearchPoint;
    PlayRemark(kRemarkWhereAreThey, kSearchRemarkFlags, -1);
    point.SetDelay(kVisitDelay);
    point.flag = 1;
    SetState(KTAIState::Seeking, KTAISubstate::SeekingSeekPoint);
    const uint16_t moveFlags = (searchFlags & kWalk) ? 0 : 1;
    if (searchFlags & kApproachFirst) {
        searchFlags = static_cast<uint16_t>(searchFlags & ~kApproachFirst);
        GoNear(point, kApproachDistance, moveFlags);
    } else {
        GoTo(point, moveFlags, 1.0f);
    }
}

void KTArtificialMalignity::LookAroundAtSearchPoint()
{
    lookDirections.clear();
    const int32_t facing = owner->Placement().direction;
    if (currentSearchPoint) {
        const QFVector<uint32_t>& directions = currentSearchPoint->directions;
        for (uint32_t i = 0; i < directions.Count(); ++i) {
            const uint32_t d = directions.At(i);
            const int32_t g = ((static_cast<int32_t>(d) - facing + 16) ^ 8) & 15;
            // Behind the soldier or next to behind.
            if (g <= 1 || g == 15) continue;
            const size_t at = static_cast<size_t>(QFRandom()) % (lookDirections.size() + 1);
            lookDirections.insert(lookDirections.begin() + static_cast<std::ptrdiff_t>(at),
                                  static_cast<int32_t>(d));
        }
    }
    if (lookDirections.empty()) {
        GoToNextSearchPoint();
        return;
    }
    const int32_t first = lookDirections.front();
    lookDirections.erase(lookDirections.begin());
    SetState(KTAIState::Seeking, KTAISubstate::SeekingSeekPointWatching);
    TurnToDirection(first, false);
    LaunchTimer(kLookTicks);
}

void KTArtificialMalignity::LookAtNextDirection()
{
    if (lookDirections.empty()) {
        GoToNextSearchPoint();
        return;
    }
    const int32_t next = lookDirections.front();
    lookDirections.erase(lookDirections.begin());
    TurnToDirection(next, false);
    reservedByte1 = 0;
    SetState(KTAIState::Seeking, KTAISubstate::SeekingSeekPointWatching);
    LaunchTimer(kLookTicks);
}

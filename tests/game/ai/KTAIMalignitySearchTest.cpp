// The soldiers' search plan: the points picked by distance and freshness, more with soldiers on
// alert round, the point ahead or to the side, the own point at the centre, the cheapest
// insertion into the tour, the points passed by and the look-around at a point.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>

#include "MalignityFixture.h"
#include "QFLibNG/QFRandom.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTSeekPoint.h"

namespace aitest {
namespace {

class SearchTest : public MalignityTest {
protected:
    ~SearchTest() override { KTLevelAI::ClearForLevel(); }
    KTSeekPoint& AddPoint(float x, float y, std::vector<uint32_t> directions = {0})
    {
        auto& points = KTLevelAI::SeekPoints();
        points.push_back(std::make_unique<KTSeekPoint>());
        KTSeekPoint& point = *points.back();
        point.x = x;
        point.y = y;
        point.layer = 0;
        point.sector = world.level.Area();
        for (uint32_t d : directions) point.AddDirection(d);
        return point;
    }
    RecordingMalignity& Searcher(const QFVector3& at = QFVector3(400, 300, 0), int32_t direction = 0)
    {
        RecordingMalignity& mind = AddSoldier(at, 0, KTSoldierAttitude::Aggressive, direction).Mind();
        mind.plans = true;
        return mind;
    }
    // Every point the tour will try: the one it heads for and the rest of the plan.
    static std::vector<const KTSeekPoint*> Tour(const RecordingMalignity& mind)
    {
        std::vector<const KTSeekPoint*> tour;
        if (mind.currentSearchPoint) tour.push_back(mind.currentSearchPoint);
        tour.insert(tour.end(), mind.searchPlan.begin(), mind.searchPlan.end());
        return tour;
    }
};

TEST_F(SearchTest, WithoutPointsInTheRadiusOneFreshPointIsPickedAndAnEmptyPlanVisitsTheCentre)
{
    RecordingMalignity& mind = Searcher(QFVector3(100, 100, 0));
    const KTMapPosition centre(400, 300, 0, world.level.Area());
    // Nothing at all: the soldier's own point at the centre.
    mind.SearchPosition(centre, 100, 0, KTArtificialIntelligenceBase::NoDirection);
    ASSERT_NE(mind.currentSearchPoint, nullptr);
    EXPECT_EQ(mind.currentSearchPoint, mind.ownSearchPointB.get());
    EXPECT_EQ(mind.currentSearchPoint->index, 2222u);
    EXPECT_EQ(mind.currentSearchPoint->x, 400.0f);
    EXPECT_EQ(mind.substate, KTAISubstate::SeekingSeekPoint);
    EXPECT_EQ(mind.currentSearchPoint->flag, 1);
    EXPECT_EQ(mind.priorityThreshold, 5);

    // Three fresh points outside the radius: the nearest alone makes the count of one.
    KTSeekPoint& nearest = AddPoint(700, 300);
    AddPoint(400, 700);
    AddPoint(800, 600);
    mind.SearchPosition(centre, 100, 0, KTArtificialIntelligenceBase::NoDirection);
    EXPECT_EQ(Tour(mind), (std::vector<const KTSeekPoint*>{&nearest}));

    // A spent point (freshness 0) is never picked nor visited.
    nearest.SetDelay(100);
    EXPECT_EQ(nearest.GetFreshness(), 0);
    nearest.flag = 0;
    for (int run = 0; run < 20; ++run) {
        mind.SearchPosition(centre, 1000, 0, KTArtificialIntelligenceBase::NoDirection);
        const auto tour = Tour(mind);
        EXPECT_EQ(std::count(tour.begin(), tour.end(), &nearest), 0);
        for (const KTSeekPoint* p : tour) const_cast<KTSeekPoint*>(p)->flag = 0;
    }
}

TEST_F(SearchTest, TwoSoldiersOnAlertNearLengthenTheSearch)
{
    const KTMapPosition centre(400, 300, 0, world.level.Area());
    // Two points in the radius make a count of three; five fresh points are there to pick.
    for (float x : {420.0f, 450.0f, 600.0f, 650.0f, 700.0f}) AddPoint(x, 300);
    RecordingMalignity& mind = Searcher();
    mind.SearchPosition(centre, 100, 0, KTArtificialIntelligenceBase::NoDirection);
    EXPECT_EQ(Tour(mind).size(), 3u);
    for (const KTSeekPoint* p : Tour(mind)) const_cast<KTSeekPoint*>(p)->flag = 0;
    for (auto& p : KTLevelAI::SeekPoints()) p->timeStamp = 0;
    // Trunc(3 * 1.44) = 4; a soldier on alert beyond 500 does not count.
    for (float x : {300.0f, 500.0f, 1000.0f}) AddSoldier(QFVector3(x, 300, 0)).Mind().alertLevel = 1;
    mind.SearchPosition(centre, 100, 0, KTArtificialIntelligenceBase::NoDirection);
    EXPECT_EQ(Tour(mind).size(), 4u);
}

TEST_F(SearchTest, APointTwoStepsAsideIsTakenWhenNoneLiesAhead)
{
    // The radius holds no point: the nearest alone is picked, the point aside comes first.
    const KTMapPosition centre(40, 300, 0, world.level.Area());
    KTSeekPoint& aside = AddPoint(930, 300);
    const auto s =
        static_cast<int32_t>((aside - centre).Sector16(KTArtificialIntelligenceBase::kDirectionFactor));
    KTSeekPoint& near = AddPoint(20, 300);
    RecordingMalignity& mind = Searcher();
    mind.SearchPosition(centre, 10, 0, (s + 14) % 16);
    EXPECT_EQ(Tour(mind), (std::vector<const KTSeekPoint*>{&aside, &near}));
    // Three steps aside it is no longer taken.
    aside.flag = near.flag = 0;
    aside.timeStamp = near.timeStamp = 0;
    mind.SearchPosition(centre, 10, 0, (s + 13) % 16);
    EXPECT_EQ(Tour(mind), (std::vector<const KTSeekPoint*>{&near}));
    // With bit 1 the own point with the direction comes first.
    near.flag = 0;
    near.timeStamp = 0;
    const int32_t across = (s + 4) % 16;  // neither point lies ahead nor aside
    mind.SearchPosition(centre, 10, 2, across);
    ASSERT_EQ(Tour(mind).size(), 2u);
    EXPECT_EQ(Tour(mind)[0]->index, 1111u);
    EXPECT_EQ(Tour(mind)[0]->directions.Count(), 1u);
    EXPECT_EQ(Tour(mind)[0]->directions.At(0), static_cast<uint32_t>(across));
    EXPECT_EQ(Tour(mind)[1], &near);
}

TEST_F(SearchTest, APointGoesWhereABruteForceFindsTheShortestTour)
{
    RecordingMalignity& mind = Searcher();
    QFSeedRandom(78);
    std::vector<std::unique_ptr<KTSeekPoint>> points;
    auto random = [&] {
        points.push_back(std::make_unique<KTSeekPoint>());
        points.back()->x = static_cast<float>(QFRandom() % 900);
        points.back()->y = static_cast<float>(QFRandom() % 600);
        return points.back().get();
    };
    for (int trial = 0; trial < 50; ++trial) {
        mind.searchCenter =
            KTMapPosition(static_cast<float>(QFRandom() % 900), static_cast<float>(QFRandom() % 600), 0);
        mind.searchPlan.clear();
        const int size = 1 + QFRandom() % 6;
        for (int i = 0; i < size; ++i) mind.searchPlan.push_back(random());
        KTSeekPoint* p = random();
        auto length = [&](const std::vector<KTSeekPoint*>& tour) {
            float total = 0.0f;
            const QFGeoPoint2D* prev = &mind.searchCenter;
            for (const KTSeekPoint* q : tour) {
                total += (*q - *prev).Length(1.0f);
                prev = q;
            }
            return total;
        };
        size_t best = 0;
        float bestLength = std::numeric_limits<float>::max();
        for (size_t i = 0; i <= mind.searchPlan.size(); ++i) {
            std::vector<KTSeekPoint*> tour = mind.searchPlan;
            tour.insert(tour.begin() + static_cast<std::ptrdiff_t>(i), p);
            const float l = length(tour);
            if (l < bestLength - 1e-3f) {
                bestLength = l;
                best = i;
            }
        }
        mind.InsertSearchPoint(p);
        ASSERT_EQ(std::find(mind.searchPlan.begin(), mind.searchPlan.end(), p) - mind.searchPlan.begin(),
                  static_cast<std::ptrdiff_t>(best))
            << trial;
    }
    mind.searchPlan.clear();
}

TEST_F(SearchTest, APointPassedByIsLetGoAndTheLookAroundSkipsWhatIsBehind)
{
    KTSeekPoint& taken = AddPoint(500, 300, {7, 8, 9});  // all behind a soldier facing 0
    KTSeekPoint& next = AddPoint(600, 300, {4, 8, 12});
    KTSeekPoint& last = AddPoint(700, 300);
    taken.flag = 1;  // another soldier heads for it
    RecordingMalignity& mind = Searcher(QFVector3(400, 300, 0), 0);
    mind.searchPlan = {&taken, &next, &last};
    mind.GoToNextSearchPoint();
    EXPECT_EQ(taken.flag, 0);
    EXPECT_EQ(mind.currentSearchPoint, &next);
    EXPECT_EQ(next.flag, 1);
    // A visit makes the point less fresh.
    EXPECT_EQ(next.GetFreshness(), 50);
    EXPECT_EQ(mind.Logged(KTAILogKind::Speak), std::vector<int32_t>{15});

    // Arrived, facing 0: 8 lies behind; 4 and 12 are looked at in some order, 20 ticks each.
    KTStimulus reached;
    reached.event = KTAIEvent::ReachPoint;
    mind.HandleProgressEvent(reached);
    EXPECT_EQ(mind.substate, KTAISubstate::SeekingSeekPointWatching);
    EXPECT_EQ(mind.LastTimer(), 20);
    ASSERT_EQ(mind.lookDirections.size(), 1u);
    EXPECT_TRUE(mind.lookDirections[0] == 4 || mind.lookDirections[0] == 12);
    KTStimulus timer;
    timer.event = KTAIEvent::Timer;
    mind.HandleProgressEvent(timer);
    EXPECT_TRUE(mind.lookDirections.empty());
    mind.HandleProgressEvent(timer);
    EXPECT_EQ(next.flag, 0);
    EXPECT_EQ(mind.currentSearchPoint, &last);

    // A point with only directions behind sends the soldier on at once; the tour's end is duty.
    mind.currentSearchPoint = &taken;
    mind.HandleProgressEvent(reached);
    EXPECT_EQ(mind.currentSearchPoint, nullptr);
    EXPECT_EQ(mind.state, KTAIState::Default);
}

TEST_F(SearchTest, ANoiseIsSearchedOverThreeSeekPointsAndTheSoldierGoesBackToDuty)
{
    // What the AI logs, step by step, as "kind:value" (events 0, states 2, remarks 4, timers 7).
    QFSeedRandom(1078);
    AddPoint(280, 380, {0, 4});
    AddPoint(320, 420, {8});
    AddPoint(350, 400, {12, 4});
    RecordingMalignity& mind = Searcher(QFVector3(100, 400, 0), 0);
    mind.SetState(KTAIState::Default, KTAISubstate::DefaultOnPost);
    std::string logged;
    const auto deliver = [&](KTStimulus stimulus) {
        mind.log.clear();
        mind.HandleEvent(stimulus);
        for (const KTAILogEntry& entry : mind.log)
            logged += std::to_string(entry.kind) + ":" + std::to_string(entry.value) + " ";
        logged += "| ";
    };
    KTStimulus shot;
    shot.event = KTAIEvent::Hear;
    shot.sourceKind = KTStimulusSource::Perception;
    shot.noise.kind = 0;
    shot.noise.position = KTMapPosition(300, 400, 0, world.level.Area());
    deliver(shot);
    KTStimulus timer, reached;
    timer.event = KTAIEvent::Timer;
    reached.event = KTAIEvent::ReachPoint;
    deliver(timer);
    for (int step = 0; step < 40 && mind.state == KTAIState::Seeking; ++step)
        deliver(mind.substate == KTAISubstate::SeekingSeekPoint ? reached : timer);
    EXPECT_EQ(mind.state, KTAIState::Default);
    // The shot: the reaction time of 50. Its end: the search starts with remark 15 for the own
    // point at the centre (bit 1 of 514), looked round in three directions 20 ticks each; the
    // next point's remark is silenced; a point whose only direction lies behind is left at
    // once; the last point's end is the way back to the post.
    EXPECT_EQ(logged,
              "0:2 2:39 7:50 | 0:7 4:15 2:40 | 0:3 2:41 7:20 | 0:7 2:41 7:20 | 0:7 2:41 7:20 | "
              "0:7 4:15 5:2 2:40 | 0:3 2:41 7:20 | 0:7 2:41 7:20 0:5 | 0:7 4:15 5:2 2:40 | "
              "0:3 4:15 5:2 2:40 | 0:3 2:41 7:20 | 0:7 2:41 7:20 | 0:7 2:8 | ");
}

}  // namespace
}  // namespace aitest

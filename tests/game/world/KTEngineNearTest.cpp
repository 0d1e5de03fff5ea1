// The world answers the anticollision step's "who may stand near here" from buckets that every
// path moving an element's map point keeps current: its answers hold what the whole list's
// hold, and a mission's steps come out the same whichever of the two answers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/elements/KTElement.h"
#include "game/level/KTMapPosition.h"
#include "game/level/KTRepulsivePoint.h"
#include "game/world/KTEngine.h"
#include "support/TestSupport.h"
#include "tools/LevelGridBuilder.h"

namespace {

constexpr float kLevel = 1024.0f;

// Each call takes one number from the sequence that QFSeedRandom started, so an added or dropped
// call shifts all later places, targets and moves of the run.
float Unit() { return static_cast<float>(QFRandom()) / static_cast<float>(QF_RAND_MAX); }

// A character or an object with a repulsive point of its own, as their classes will have; its
// update is the test's.
class Placed : public KTElement {
public:
    // The footprint reaches 5 units to each side of the map point, which is why the free-area
    // checks further down use 5 as their smallest half side.
    Placed(uint32_t kind, const QFGeoPoint2D& at) : KTElement(kind, true)
    {
        m_placement.footprintBox = QFGeoBoundingBox2D(-5, -5, 5, 5);
        m_placement.layer = 0;
        SetMapPoint(at);
        m_placement.Update();
        m_placement.ResetBlocked();
    }
    void CollectShape(KTGridList<KTRepulsivePoint>& points, KTGridList<KTSectorLine>&,
                      const KTPlacementElement&) override
    {
        // The point is a member and is set again on each call: it follows the element's current
        // place, and the pointer handed to the list stays valid as long as the element lives.
        point.Set(m_placement.mapPosition, 8.0f, 11.0f, this);
        points.Append(&point);
    }
    // An element without a step stands still and reports true, so the test needs to give steps
    // just to those that move.
    bool Update() override { return step ? step(*this) : true; }
    // Starts a walk towards the target as the sprite does.
    void WalkTo(const QFGeoPoint2D& target)
    {
        m_placement.targetPoint = target;
        m_placement.arrivalThreshold = 0.0f;
        m_placement.detour = 0;
        // The detour, the motion flags and, below, the blocking of the previous walk are cleared,
        // so that a new walk does not begin in the middle of an old avoidance.
        m_placement.motionFlags = 0;
        m_placement.UpdateHeading(true);
        m_placement.ResetBlocked();
    }
    std::function<bool(Placed&)> step;
    KTRepulsivePoint point;
};

// The elements of an answer whose map point lies in the box: all that the step takes from it.
std::vector<KTPlacementElement*> Inside(const std::vector<KTPlacementElement*>& answer,
                                        const QFGeoBoundingBox2D& box)
{
    // Bucket answers may hold elements from outside the box, so both answers are cut down to it
    // before they are compared. The order is kept, since the comparison is by order too.
    std::vector<KTPlacementElement*> in;
    for (KTPlacementElement* e : answer)
        if (e && box.Contains(e->Placement().mapPosition)) in.push_back(e);
    return in;
}

// The world's answer holds the whole list's elements inside the box, in the list's order, each
// once; the whole list's is the base's own answer.
void ExpectTheWholeListsAnswer(const KTEngine& world, const QFGeoBoundingBox2D& box, const std::string& what)
{
    std::vector<KTPlacementElement*> near, whole;
    world.ElementsNear(box, near);
    // The qualified name bypasses the virtual call, so the base's own pass runs on the very same
    // world.
    world.KTPlacementWorld::ElementsNear(box, whole);
    EXPECT_EQ(Inside(near, box), Inside(whole, box)) << what;
    // Starting at -1 lets index 0 pass. The strict comparison rejects duplicates as well as
    // disorder: indices 3, 7, 7 fail at the third, as 7 is not greater than 7. This loop reads the
    // uncut answer, so elements outside the box are checked too.
    int32_t last = -1;
    for (KTPlacementElement* e : near) {
        const int32_t index = world.IndexOf(static_cast<KTElement*>(e));
        EXPECT_GT(index, last) << what << ": out of the list's order";
        last = index;
    }
}

// The second argument is half the side: 70 gives a square 140 units wide.
QFGeoBoundingBox2D Around(const QFGeoPoint2D& p, float h) { return {p.x - h, p.y - h, p.x + h, p.y + h}; }

TEST(KTEngineNear, EveryWayAnElementMovesKeepsTheAnswerWhole)
{
    testsupport::ScratchDir dir;
    QFSeedRandom(17);
    KTEngine world(nullptr, 800, 600);
    world.levelSize = QFGeoVector2D(kLevel, kLevel);
    const auto grid = fixtures::FourRoomsLevel();
    std::vector<Placed*> placed;
    for (int i = 0; i < 150; ++i) {
        // Every fifth element, from the first on, is a civilian: 30 civilians and 120 objects.
        placed.push_back(new Placed(i % 5 ? KTElementKind::Object : KTElementKind::Civilian,
                                    QFGeoPoint2D(Unit() * kLevel, Unit() * kLevel)));
        world.AddElement(placed.back(), false, true, -1);
    }
    // The model is never added to the world. It serves as the source for MoveLike and for the
    // saved placement, so moving it must not show in the world's answers.
    KTElement model(KTElementKind::Object, true);
    model.Placement().layer = 0;

    using Move = std::function<void(Placed & e, const QFGeoPoint2D& to)>;
    // Each row pairs the name used in failure messages with one way to change an element's place.
    // The rows share the world and its elements, so an entry left wrong by one path can still be
    // found while later rows run.
    const std::pair<const char*, Move> paths[] = {
        {"SetMapPoint", [](Placed& e, const QFGeoPoint2D& to) { e.SetMapPoint(to); }},
        {"MoveBy",
         [](Placed& e, const QFGeoPoint2D& to) { e.Placement().MoveBy(to - e.Placement().mapPosition); }},
        {"SetMapPosition",
         [](Placed& e, const QFGeoPoint2D& to) {
             e.Placement().SetMapPosition(KTMapPosition(to.x, to.y, 0));
         }},
        {"an update from the world position",
         [](Placed& e, const QFGeoPoint2D& to) {
             // The height is added to y as well, because the map point's y is the world's y less
             // its height: y + 3 - 3 gives back the wanted y.
             e.Placement().worldPosition = QFVector3(to.x, to.y + 3.0f, 3.0f);
             // Assigning the flags, rather than adding to them, leaves the world position as the
             // sole one marked valid, so Update has to derive the map point from it.
             e.Placement().placementFlags = KTPlacementValid::World;
             e.Placement().Update();
         }},
        {"an update from the screen position",
         [](Placed& e, const QFGeoPoint2D& to) {
             e.Placement().SetScreenPoint(to);
             e.Placement().Update();
         }},
        {"the pending 2-D position",
         [](Placed& e, const QFGeoPoint2D& to) {
             e.pendingPosition = to;
             e.ApplyPendingPosition();
         }},
        {"the pending 3-D position",
         [](Placed& e, const QFGeoPoint2D& to) {
             e.pendingPosition3D = QFVector3(to.x, to.y, 0.0f);
             e.ApplyPendingPosition3D();
         }},
        {"MoveLike",
         [&model](Placed& e, const QFGeoPoint2D& to) {
             model.SetMapPoint(to);
             e.MoveLike(model, false, true, false);
         }},
        {"a trajectory",
         [](Placed& e, const QFGeoPoint2D& to) {
             e.Placement().ComputeTrajectory(QFVector3(to.x, to.y, 20.0f), QFVector3(2.0f, 1.0f, 3.0f), 0.5f,
                                             0.3f);
             e.Placement().Update();
         }},
        {"the motion state",
         [](Placed& e, const QFGeoPoint2D& to) {
             e.Placement().SetMotionState(to, QFGeoVector2D(1, 0), 0, QFGeoBoundingBox2D(), 0, 10.0f);
         }},
        {"a saved placement read back",
         [&dir, &model](Placed& e, const QFGeoPoint2D& to) {
             model.SetMapPoint(to);
             model.UpdatePlacement();
             const std::string path = dir / "placement";
             QFFile out;
             // A failed ASSERT leaves just this lambda; the round's comparisons after the move
             // still run.
             ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
             ASSERT_TRUE(model.Placement().Serialize(out));
             // The file is closed before it is opened again for reading, so that the whole
             // placement has been written out.
             out.Close();
             QFFile in;
             ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
             // The same Serialize reads here, as the file is open for reading. It replaces the
             // element's placement without a call to any of the position setters above.
             ASSERT_TRUE(e.Placement().Serialize(in));
         }},
        {"an anticollision step",
         [](Placed& e, const QFGeoPoint2D& to) {
             e.WalkTo(to);
             bool entered = false;
             e.Placement().ComputeAnticollisionStep(e, (to - e.Placement().mapPosition).Length(1.0f),
                                                    entered);
             e.Placement().Update();
         }},
        {"leaving the world and coming back elsewhere",
         [&world](Placed& e, const QFGeoPoint2D& to) {
             world.RemoveElement(&e, false, false);
             e.SetMapPoint(to);  // out of the world nobody follows it
             world.AddElement(&e, false, true, 3);
         }},
        {"the world's step",
         [&world](Placed& e, const QFGeoPoint2D& to) {
             e.step = [to](Placed& self) {
                 self.SetMapPoint(to);
                 self.step = nullptr;
                 return true;
             };
             // The move happens inside the element's own Update, during the world's step, instead
             // of by a direct call from the test.
             world.Update();
         }},
    };
    for (const auto& [name, move] : paths) {
        for (int round = 0; round < 40; ++round) {
            Placed& e = *placed[static_cast<size_t>(QFRandom()) % placed.size()];
            // Copied before the move, since the old place is needed afterwards to find an entry
            // that stayed behind in its former bucket.
            const QFGeoPoint2D from = e.Placement().mapPosition;
            // Now and then beyond the level's edges, where the edge cells hold it.
            const float spread = round % 8 == 0 ? 3.0f * kLevel : kLevel;
            const QFGeoPoint2D to((Unit() - 0.5f) * spread + 0.5f * kLevel,
                                  (Unit() - 0.5f) * spread + 0.5f * kLevel);
            move(e, to);
            const std::string what = std::string(name) + " round " + std::to_string(round);
            // Read back instead of taken from the target, because some paths, such as the
            // trajectory or the anticollision step, need not end exactly there.
            const QFGeoPoint2D at = e.Placement().mapPosition;
            ExpectTheWholeListsAnswer(world, Around(from, 70), what + ", where it was");
            ExpectTheWholeListsAnswer(world, Around(at, 70), what + ", where it is");
            ExpectTheWholeListsAnswer(world, QFGeoBoundingBox2D(at), what + ", its point");
            for (int i = 0; i < 4; ++i) {
                // The centres range from -512 to 1536 on each axis and the half sides from 10 to
                // 310, so boxes also lie partly or wholly outside the level.
                const QFGeoPoint2D c((Unit() - 0.5f) * 2 * kLevel + 0.5f * kLevel,
                                     (Unit() - 0.5f) * 2 * kLevel + 0.5f * kLevel);
                ExpectTheWholeListsAnswer(world, Around(c, 10 + Unit() * 300), what + ", a box anywhere");
            }
        }
    }
    // The answers came from the buckets: a small box holds far fewer than the list.
    std::vector<KTPlacementElement*> near;
    world.ElementsNear(Around(QFGeoPoint2D(500, 500), 70), near);
    // Returning the whole list for every box would pass all the comparisons above; this bound
    // rules that out. With 150 elements the answer must hold fewer than 37.
    EXPECT_LT(near.size(), placed.size() / 4);
}

// One mission's run through the world's own step: walkers take anticollision steps among
// objects, and some objects are thrown, pushed, teleported or put where another one stands.
// Every element's place, heading and blocking after every step.
std::vector<std::string> RunMission(uint32_t seed, bool wholeList, int& adjusted)
{
    // The whole list's answer is the base's, through a world that answers everything else as
    // the mission's does.
    struct WholeList : KTPlacementWorld {
        // ElementsNear is deliberately not forwarded: overriding it here would bring the buckets
        // back into the run meant to do without them.
        explicit WholeList(KTEngine& w) : world(w) {}
        uint32_t ElementCount() const override { return world.ElementCount(); }
        KTPlacementElement* ElementAt(uint32_t i) const override { return world.ElementAt(i); }
        KTPlacementElement* FindElement(int32_t id) const override { return world.FindElement(id); }
        int32_t MobileElementId(const KTLevelMobile& m) const override { return world.MobileElementId(m); }
        const QFGeoVectorPolygon2D* CompoundOutline(const KTLevelMobile& m) const override
        {
            return world.CompoundOutline(m);
        }
        KTEngine& world;
    };
    // Seeding comes before anything is placed, so both runs start from identical levels, walkers
    // and targets.
    QFSeedRandom(seed);
    KTEngine world(nullptr, 800, 600);
    world.levelSize = QFGeoVector2D(kLevel, kLevel);
    const auto grid = fixtures::FourRoomsLevel();
    WholeList whole(world);
    // Just the whole-list run replaces the current world; the other keeps the one in place once
    // the engine has been constructed.
    if (wholeList) KTPlacementWorld::SetCurrent(&whole);

    // Draws until the grid has a free square, so the level must have room for one, and the number
    // of draws varies. A margin of 20 asks for a square 50 units wide.
    auto freePlace = [&grid](float margin) {
        for (;;) {
            const QFGeoPoint2D p(20 + Unit() * 980, 20 + Unit() * 980);
            if (grid->IsAreaFree(Around(p, 5 + margin), 0)) return p;
        }
    };
    auto newTarget = [&grid](Placed& w) {
        for (int tries = 0; tries < 50; ++tries) {
            const QFGeoPoint2D from = w.Placement().mapPosition;
            const QFGeoPoint2D to(from.x + (Unit() - 0.5f) * 400, from.y + (Unit() - 0.5f) * 400);
            // The way has to be free for the footprint as well as the target itself, so walls do
            // not stand in a walker's straight path when it sets off.
            if (grid->IsAreaFree(Around(to, 5), 0) && grid->SweepArea(from, to, 0, QFGeoPoint2D(5, 5))) {
                w.WalkTo(to);
                return;
            }
        }
        // After 50 failed tries the walker is sent to where it stands, which still replaces its
        // old target and clears its blocking.
        w.WalkTo(w.Placement().mapPosition);
    };
    std::vector<Placed*> objects;
    for (int i = 0; i < 160; ++i) {
        objects.push_back(new Placed(KTElementKind::Object, freePlace(20)));
        world.AddElement(objects.back(), false, true, -1);
    }
    for (int i = 0; i < 30; ++i) {
        auto* walker = new Placed(KTElementKind::PlayerCharacter, freePlace(5));
        world.AddElement(walker, false, true, -1);
        newTarget(*walker);
        walker->step = [&adjusted, newTarget](Placed& w) {
            KTPositionInterface& p = w.Placement();
            // A new target is chosen before the step, so a walker that has arrived or is stuck
            // goes on taking steps and meeting obstacles.
            if (p.HasReachedTarget() || p.IsBlockedTooLong()) newTarget(w);
            bool entered = false;
            adjusted += p.ComputeAnticollisionStep(w, 2.0f, entered);
            p.Update();
            p.SetMotionVector(2.0f, 1);
            return true;
        };
    }
    // Every tenth object moves now and then, each by a path of its own.
    for (size_t i = 0; i < objects.size(); i += 10) {
        // Objects 0, 10, up to 150 move, 16 in all, so each of the four paths falls to four of
        // them.
        const size_t path = (i / 10) % 4;
        // The partner's index ends in 5, so it is never one of the objects that move here.
        Placed* other = objects[(i + 5) % objects.size()];
        objects[i]->step = [&world, path, other, freePlace](Placed& o) {
            if (QFRandom() % 16 != 0) return true;
            // The place is drawn even for the paths that make no use of it.
            const QFGeoPoint2D to = freePlace(5);
            switch (path) {
                case 0:
                    o.SetMapPoint(to);
                    break;
                case 1:
                    o.Placement().MoveBy(QFGeoVector2D((Unit() - 0.5f) * 100, (Unit() - 0.5f) * 100));
                    break;
                case 2:
                    o.Placement().ComputeTrajectory(QFVector3(to.x, to.y, 10.0f), QFVector3(1, 1, 2), 0.5f,
                                                    0.3f);
                    break;
                default:
                    if (world.FindById(other->Id())) o.MoveLike(*other, false, true, false);
                    break;
            }
            o.Placement().Update();
            return true;
        };
    }

    std::vector<std::string> ticks;
    for (int tick = 0; tick < 200; ++tick) {
        world.Update();
        std::string state;
        for (KTWorldElement* e : world.Elements()) {
            const KTPositionInterface& p = static_cast<KTElement*>(e)->Placement();
            char line[160];
            // %a writes floats exactly, so a difference in the last bit shows up where rounded
            // decimals could hide it. The lines follow the world's element order, so a change in
            // that order shows as well.
            std::snprintf(line, sizeof line, "%d %a %a %a %a %d %d\n", e->Id(), p.mapPosition.x,
                          p.mapPosition.y, p.mapMotionVector.x, p.mapMotionVector.y, p.detour,
                          p.blockedSteps);
            state += line;
        }
        ticks.push_back(state);
    }
    if (KTPlacementWorld::Current() == &whole) KTPlacementWorld::SetCurrent(nullptr);
    return ticks;
}

TEST(KTEngineNear, TheMissionTakesTheWholeListsStepsFromTheBuckets)
{
    for (const uint32_t seed : {5u, 90001u}) {
        int adjustedWhole = 0, adjustedNear = 0;
        const std::vector<std::string> whole = RunMission(seed, true, adjustedWhole);
        const std::vector<std::string> near = RunMission(seed, false, adjustedNear);
        ASSERT_EQ(whole.size(), near.size());
        // The comparison stops at the first differing tick, as one diverging step would carry over
        // into the ticks after it.
        for (size_t tick = 0; tick < whole.size(); ++tick)
            ASSERT_EQ(whole[tick], near[tick]) << "seed " << seed << " tick " << tick;
        EXPECT_EQ(adjustedWhole, adjustedNear);
        // The walkers met obstacles, so what the world answered mattered.
        EXPECT_GT(adjustedNear, 300) << "seed " << seed;
    }
}

}  // namespace

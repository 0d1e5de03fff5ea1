// The world's queries about its elements and its notices to them: what a line or a blast meets,
// who stands near a point, who is nearest of the selection; who perceives whom, which stimuli
// reach whom, and which humans lie next to each other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFVector3.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElement.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPositionInterface.h"
#include "game/level/KTSector.h"
#include "game/level/KTSightObstacle.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldPlayerControl.h"
#include "tools/LevelGridBuilder.h"

namespace {

constexpr float kLevel = 2048.0f;

// A placed human or target with what the queries and notices ask of it, and a log of what it
// was told.
class Figure : public KTElement {
public:
    Figure(uint32_t kind, const QFVector3& at, uint32_t classBits_ = 0)
        : KTElement(kind, true), classBits(classBits_)
    {
        m_placement.layer = 0;
        MoveTo(at);
    }
    // The body point the queries find: the placement's world position raised by bodyHeight.
    void MoveTo(const QFVector3& at)
    {
        m_placement.worldPosition = QFVector3(at.x, at.y, at.z - bodyHeight);
        m_placement.placementFlags = KTPlacementValid::World;
        m_placement.Update();
    }
    bool GetQueryPoint3D(QFVector3& out) const override
    {
        out = m_placement.worldPosition;
        out.z += bodyHeight;
        return true;
    }
    bool MatchesClassMask(uint32_t mask) const override { return (mask & classBits) != 0; }
    bool IsUnconscious() const override { return unconscious; }
    bool HasCharacterType2() const override { return calm; }
    bool AddDetectable(int32_t id, uint32_t list) override
    {
        Note("add", id, list);
        return true;
    }
    bool RemoveFromCategoryList(int32_t id, uint32_t list) override
    {
        Note("remove", id, list);
        return true;
    }
    void SetIntroduced() override { ++introduced; }
    // Hearing as the human's test does it, on the plain distance.
    bool CanHearStimulus(const KTPerception& s) const override
    {
        const float dx = s.position.x - m_placement.mapPosition.x,
                    dy = s.position.y - m_placement.mapPosition.y;
        return std::sqrt(dx * dx + dy * dy) < static_cast<float>(s.range);
    }
    bool SendPerceptionStimulus(int32_t code, const KTPerception& s) override
    {
        EXPECT_EQ(code, 2);
        heard.push_back(s);
        return true;
    }
    void InitMarkCountdown() override { markCountdown = 100; }
    bool IsPaired() const override { return paired; }
    void SetPaired(bool on) override { paired = on; }
    void MarkIfOnGate() override { ++gateTests; }
    void ClearGateFlag() override { gateFlag = false; }
    bool IsShownTarget() const override { return shownTarget; }
    bool IsDetectedByNpcs() const override { return npcTarget; }
    KTSector* GetCurrentSector() const override { return area; }
    const KTObjectProfile* GetObjectProfile() const override { return profile; }
    void SetPosture(uint16_t posture) override { m_placement.posture = posture; }
    uint16_t GetPosture() const override { return Posture(); }

    void Note(const char* what, int32_t id, uint32_t list)
    {
        log.push_back(std::string(what) + " " + std::to_string(id) + " to " + std::to_string(list));
    }

    uint32_t classBits;
    float bodyHeight = 25.0f;
    bool unconscious = false, calm = false;
    bool paired = false, gateFlag = true;
    bool shownTarget = true, npcTarget = false;
    int gateTests = 0, introduced = 0;
    uint16_t markCountdown = 0;
    KTSector* area = nullptr;
    const KTObjectProfile* profile = nullptr;
    std::vector<std::string> log;
    std::vector<KTPerception> heard;
};

// A sight obstacle standing on the ground over x0..x1 by y0..y1 up to top, in the grid.
KTSightObstacle* AddWall(KTFastFindGrid& grid, float x0, float y0, float x1, float y1, float top)
{
    KTSightObstacle* wall = fixtures::LevelGridBuilder::NewSightBox(x0, y0, x1, y1, 0, top);
    grid.RegisterSightObstacle(wall, 0, true);
    return wall;
}

constexpr uint32_t kCivilianBit = 0x02;
constexpr uint32_t kSoldierBit = 0x10;

class KTEngineQueriesTest : public ::testing::Test {
protected:
    KTEngineQueriesTest() { world.levelSize = QFGeoVector2D(kLevel, kLevel); }

    Figure& Add(uint32_t kind, const QFVector3& at, uint32_t bits = 0)
    {
        auto* figure = new Figure(kind, at, bits);
        world.AddElement(figure, false, true, -1);
        return *figure;
    }
    Figure& Civilian(const QFVector3& at) { return Add(KTElementKind::Civilian, at, kCivilianBit); }
    Figure& Soldier(const QFVector3& at) { return Add(KTElementKind::Soldier, at, kSoldierBit); }
    Figure& PC(const QFVector3& at) { return Add(KTElementKind::PlayerCharacter, at, KTEngine::PlayerMask); }

    // Both scans must give the one answer.
    KTWorldElement* Line(const QFVector3& from, const QFVector3& to, uint32_t mask)
    {
        world.queryScan = KTEngine::QueryScan::WholeList;
        KTWorldElement* whole = world.FindFirstElementOnLine(from, to, mask);
        world.queryScan = KTEngine::QueryScan::Buckets;
        KTWorldElement* bucketed = world.FindFirstElementOnLine(from, to, mask);
        EXPECT_EQ(whole, bucketed);
        return bucketed;
    }
    std::vector<KTWorldElement*> Radius(const QFVector3& centre, float radius)
    {
        std::vector<KTWorldElement*> whole, bucketed;
        world.queryScan = KTEngine::QueryScan::WholeList;
        const bool anyWhole = world.CollectVisibleElementsInRadius(whole, centre, radius);
        world.queryScan = KTEngine::QueryScan::Buckets;
        const bool any = world.CollectVisibleElementsInRadius(bucketed, centre, radius);
        EXPECT_EQ(whole, bucketed);
        EXPECT_EQ(any, !bucketed.empty());
        EXPECT_EQ(anyWhole, any);
        return bucketed;
    }

    KTEngine world{nullptr, 800, 600};
};

// ---- The line query ----

TEST_F(KTEngineQueriesTest, TheLineMeetsWhatStandsWithinFifteenUnitsAheadOfItsStart)
{
    const QFVector3 from(100, 500, 25), to(700, 500, 25);
    struct Case {
        const char* what;
        QFVector3 at;
        bool hit;
    };
    const Case cases[] = {
        {"14 units to the side", {400, 514, 25}, true},
        {"16 units to the side", {400, 516, 25}, false},
        {"14 units above", {400, 500, 39}, true},
        {"16 units below", {400, 500, 9}, false},
        {"at the start point", {100, 500, 25}, true},
        {"just behind the start", {99.5f, 500, 25}, false},
        {"beyond the end, within 1.1 times its squared length", {725, 500, 25}, true},
        {"beyond 1.1 times the squared length", {730, 500, 25}, false},
    };
    for (const Case& c : cases) {
        Figure& target = Civilian(c.at);
        EXPECT_EQ(Line(from, to, KTEngine::HumanMask) == &target, c.hit) << c.what;
        world.RemoveElement(&target, false, false);
        delete &target;
    }
}

TEST_F(KTEngineQueriesTest, TheNearerOfTwoOnTheLineWinsEvenWhenTheFartherLiesNearerToIt)
{
    Figure& far = Civilian({400, 500, 25});
    Figure& near = Civilian({300, 512, 25});
    EXPECT_EQ(Line({100, 500, 25}, {700, 500, 25}, KTEngine::HumanMask), &near);
    // From the other end the order turns.
    EXPECT_EQ(Line({700, 500, 25}, {100, 500, 25}, KTEngine::HumanMask), &far);
}

TEST_F(KTEngineQueriesTest, TheMaskChoosesTheHumansAndBitFiveTheTargets)
{
    const QFVector3 from(100, 100, 25), to(100, 900, 25);
    Figure& civilian = Civilian({100, 300, 25});
    Figure& soldier = Soldier({100, 200, 25});
    Figure& target = Add(KTElementKind::Target, {100, 150, 25});
    Figure& pc = PC({100, 120, 25});
    EXPECT_EQ(Line(from, to, KTEngine::AllOnLine), &pc);
    EXPECT_EQ(Line(from, to, 0x3E), &target);
    EXPECT_EQ(Line(from, to, KTEngine::NpcMask), &soldier);
    EXPECT_EQ(Line(from, to, kCivilianBit), &civilian);
    // Out of the world, nothing meets it.
    soldier.SetInWorld(false);
    EXPECT_EQ(Line(from, to, KTEngine::NpcMask), &civilian);
    // A line of no length meets nothing, not even what stands at its point.
    EXPECT_EQ(Line({100, 120, 25}, {100, 120, 25}, KTEngine::AllOnLine), nullptr);
}

// ---- The radius query ----

TEST_F(KTEngineQueriesTest, TheRadiusWeighsHeightByAQuarter)
{
    Figure& level = Civilian({500, 500, 25});
    Figure& side = Civilian({599, 500, 25});
    Figure& outside = Civilian({601, 500, 25});
    Figure& above = Civilian({500, 500, 25 + 390});    // 97.5 after the quarter
    Figure& tooHigh = Civilian({500, 500, 25 + 410});  // 102.5
    Figure& target = Add(KTElementKind::Target, {500, 580, 25});
    Add(KTElementKind::Object, {510, 500, 25});
    const std::vector<KTWorldElement*> expected = {&level, &side, &above, &target};
    EXPECT_EQ(Radius({500, 500, 25}, 100.0f), expected);
    (void)outside;
    (void)tooHigh;
    EXPECT_TRUE(Radius({1500, 1500, 25}, 100.0f).empty());
}

// The buckets bound the rows a radius reads by the heights their elements told: a human that
// climbs after it was filed is found up there, and one gone down is found below.
TEST_F(KTEngineQueriesTest, AHumanThatClimbedOrFellAfterItWasFiledIsFoundWhereItIs)
{
    Figure& climber = Civilian({500, 500, 0});
    Figure& faller = Civilian({900, 900, 400});
    Civilian({100, 100, 50});
    ASSERT_TRUE(Radius({500, 500, 300}, 50.0f).empty());
    climber.MoveTo({520, 500, 300});
    faller.MoveTo({900, 900, -200});
    EXPECT_EQ(Radius({500, 500, 280}, 50.0f), std::vector<KTWorldElement*>{&climber});
    EXPECT_EQ(Radius({900, 880, -190}, 50.0f), std::vector<KTWorldElement*>{&faller});
    EXPECT_TRUE(Radius({900, 880, 400}, 50.0f).empty());
}

TEST_F(KTEngineQueriesTest, AnExplosionLowDownTestsItsFreeLineFromSixty)
{
    // A wall of height 50 between the centre and the civilian: a line at ground height meets it,
    // one at 60 passes over it.
    KTFastFindGrid& grid = world.Grid();
    grid.SetSize(32, 32);
    grid.SetFloorCount(1);
    const float x0 = 540, x1 = 560, y0 = 400, y1 = 600;
    KTSightObstacle* wall = AddWall(grid, x0, y0, x1, y1, 50);
    grid.CompileCellTables();
    ASSERT_FALSE(grid.TestSegment(QFVector3(500, 500, 10), QFVector3(600, 500, 10), 1));
    ASSERT_TRUE(grid.TestSegment(QFVector3(500, 500, 60), QFVector3(600, 500, 60), 1));

    Figure& behind = Civilian({600, 500, 10});
    behind.bodyHeight = 10.0f;
    behind.MoveTo({600, 500, 10});
    EXPECT_EQ(Radius({500, 500, 10}, 200.0f), std::vector<KTWorldElement*>{&behind});
    // Above 60 the line keeps its own height: at 70 over a wall of 80 it is blocked.
    wall->topPlane.SetCorners(QFVector3(x0, y0, 80), QFVector3(x1, y0, 80), QFVector3(x0, y1, 80));
    wall->topPlane.Update();
    EXPECT_TRUE(Radius({500, 500, 70}, 200.0f).empty());
}

// The answers of both scans equal a brute-force reading of the rules over random worlds, with
// elements out of the world, of every kind and at heights that shift their points in y, and
// walls that stand in some blasts' way.
TEST_F(KTEngineQueriesTest, LineAndRadiusQueriesEqualABruteForceScan)
{
    QFSeedRandom(4933);
    constexpr float kCrowd = 600.0f;
    auto unit = [] { return static_cast<float>(QFRandom()) / static_cast<float>(QF_RAND_MAX); };
    const uint32_t kinds[] = {KTElementKind::Civilian, KTElementKind::Soldier, KTElementKind::PlayerCharacter,
                              KTElementKind::Target,   KTElementKind::Object,  KTElementKind::Effect};
    const uint32_t masks[] = {
        KTEngine::AllOnLine, KTEngine::HumanMask, KTEngine::NpcMask, 0x3E, 0x20, 0x12, 1};
    int lineHits = 0, radiusHits = 0, walledOff = 0;
    for (int round = 0; round < 6; ++round) {
        KTEngine w(nullptr, 800, 600);
        w.levelSize = QFGeoVector2D(kLevel, kLevel);
        KTFastFindGrid& grid = w.Grid();
        grid.SetSize(static_cast<uint32_t>(kLevel) / 64, static_cast<uint32_t>(kLevel) / 64);
        grid.SetFloorCount(1);
        for (int i = 0; i < 30; ++i) {
            const float x = unit() * kCrowd, y = unit() * kCrowd;
            AddWall(grid, x, y, x + 5 + unit() * 60, y + 5 + unit() * 60, 20 + unit() * 200);
        }
        grid.CompileCellTables();
        std::vector<Figure*> figures;
        for (int i = 0; i < 300; ++i) {
            const uint32_t kind = kinds[QFRandom() % 6];
            const uint32_t bits = kind == KTElementKind::Soldier    ? (4u << (QFRandom() % 3))
                                  : kind == KTElementKind::Civilian ? 2u
                                                                    : 1u;
            // A crowded corner makes lines meet several elements; some stand anywhere, a few
            // beyond the level's edges.
            const bool anywhere = i % 10 == 0;
            const float spread = anywhere ? 1.5f * kLevel : kCrowd;
            const float shift = anywhere ? -0.25f * kLevel : 0.0f;
            auto* f = new Figure(
                kind, QFVector3(unit() * spread + shift, unit() * spread + shift, unit() * 200.0f), bits);
            f->bodyHeight = static_cast<float>(QFRandom() % 30);
            f->MoveTo(QFVector3(f->Placement().worldPosition.x, f->Placement().worldPosition.y,
                                f->Placement().worldPosition.z + f->bodyHeight));
            w.AddElement(f, false, true, -1);
            if (QFRandom() % 8 == 0) f->SetInWorld(false);
            figures.push_back(f);
        }
        auto pointOf = [](const Figure& f) {
            QFVector3 p;
            f.GetQueryPoint3D(p);
            return p;
        };
        for (int q = 0; q < 400; ++q) {
            const QFVector3 from(unit() * kCrowd, unit() * kCrowd, unit() * 200.0f);
            const float angle = unit() * 6.2831853f, length = 20.0f + unit() * 600.0f;
            const QFVector3 to(from.x + std::cos(angle) * length, from.y + std::sin(angle) * length,
                               from.z + (unit() - 0.5f) * 100.0f);
            const uint32_t mask = masks[QFRandom() % 7];

            // The rules read plainly, in double.
            const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
            const double len = std::sqrt(dx * dx + dy * dy + dz * dz);
            double limit = (dx * dx + dy * dy + dz * dz) * 1.1;
            const Figure* expected = nullptr;
            bool nearBoundary = false;
            for (const Figure* f : figures) {
                if (!f->InWorld()) continue;
                const bool human = KTElementKind::IsHuman(f->Kind()),
                           target = KTElementKind::IsTarget(f->Kind());
                const bool candidate = mask == 63
                                           ? human || target
                                           : (human ? f->MatchesClassMask(mask) : target && (mask & 0x20));
                if (!candidate) continue;
                const QFVector3 p = pointOf(*f);
                const double qx = p.x - from.x, qy = p.y - from.y, qz = p.z - from.z;
                const double along = (qx * dx + qy * dy + qz * dz) / len;
                const double ox = along * dx / len - qx, oy = along * dy / len - qy,
                             oz = along * dz / len - qz;
                const double off = ox * ox + oy * oy + oz * oz, distance = qx * qx + qy * qy + qz * qz;
                if (std::fabs(off - 225.0) < 0.05 || std::fabs(along) < 0.01) nearBoundary = true;
                if (along >= 0 && off < 225.0 && distance < limit) {
                    if (std::fabs(distance - limit) < 0.05) nearBoundary = true;
                    limit = distance;
                    expected = f;
                }
            }
            w.queryScan = KTEngine::QueryScan::WholeList;
            KTWorldElement* whole = w.FindFirstElementOnLine(from, to, mask);
            w.queryScan = KTEngine::QueryScan::Buckets;
            KTWorldElement* bucketed = w.FindFirstElementOnLine(from, to, mask);
            ASSERT_EQ(whole, bucketed) << "round " << round << " line " << q;
            // Float and double may part on a hair's breadth; nowhere else.
            if (!nearBoundary) {
                EXPECT_EQ(bucketed, expected) << "round " << round << " line " << q;
            }
            lineHits += expected != nullptr;

            const float radius = 10.0f + unit() * 300.0f;
            std::vector<KTWorldElement*> reference;
            bool onEdge = false;
            for (Figure* f : figures) {
                if (!f->InWorld() ||
                    !(KTElementKind::IsHuman(f->Kind()) || KTElementKind::IsTarget(f->Kind())))
                    continue;
                const QFVector3 p = pointOf(*f);
                const double ex = p.x - from.x, ey = p.y - from.y, ez = (p.z - from.z) * 0.25;
                const double d2 = ex * ex + ey * ey + ez * ez;
                if (std::fabs(d2 - double(radius) * radius) < 0.05) onEdge = true;
                if (!(d2 < double(radius) * radius)) continue;
                // The free line as the grid tests one segment alone, both ends at least at 60.
                const QFVector3 a(from.x, from.y, std::max(from.z, 60.0f)), b(p.x, p.y, std::max(p.z, 60.0f));
                if (grid.TestSegment(a, b, 1))
                    reference.push_back(f);
                else
                    ++walledOff;
            }
            std::vector<KTWorldElement*> wholeFound, bucketFound;
            w.queryScan = KTEngine::QueryScan::WholeList;
            w.CollectVisibleElementsInRadius(wholeFound, from, radius);
            w.queryScan = KTEngine::QueryScan::Buckets;
            w.CollectVisibleElementsInRadius(bucketFound, from, radius);
            ASSERT_EQ(wholeFound, bucketFound) << "round " << round << " radius " << q;
            if (!onEdge) {
                EXPECT_EQ(bucketFound, reference) << "round " << round << " radius " << q;
            }
            radiusHits += !reference.empty();
        }
        // Elements move, and leave the world and come back, between the rounds' queries.
        for (int m = 0; m < 100; ++m) {
            Figure* f = figures[QFRandom() % figures.size()];
            f->MoveTo(QFVector3(unit() * kCrowd, unit() * kCrowd, unit() * 200.0f));
        }
    }
    // The worlds were crowded enough for the answers to mean something.
    EXPECT_GT(lineHits, 300);
    EXPECT_GT(radiusHits, 1000);
    EXPECT_GT(walledOff, 1000);
}

// ---- Player characters near a point, and the nearest of the selection ----

TEST_F(KTEngineQueriesTest, APlayerCharacterFiftyOffInYIsNearForSixtyTwoNotSixtyOne)
{
    Figure& pc = PC({500, 550, 25});
    std::vector<KTWorldElement*> out;
    EXPECT_TRUE(world.CollectPCsNear(out, QFGeoPoint2D(500, 500), 62.0f));
    EXPECT_EQ(out, std::vector<KTWorldElement*>{&pc});
    out.clear();
    EXPECT_FALSE(world.CollectPCsNear(out, QFGeoPoint2D(500, 500), 61.0f));
    EXPECT_TRUE(out.empty());
    // The doors ask the same.
    EXPECT_TRUE(world.IsPlayerCharacterNear(QFGeoPoint2D(500, 500), 62.0f));
    EXPECT_FALSE(world.IsPlayerCharacterNear(QFGeoPoint2D(500, 500), 61.0f));
    // Neither an unconscious, a dead nor an absent one is near.
    pc.unconscious = true;
    EXPECT_FALSE(world.IsPlayerCharacterNear(QFGeoPoint2D(500, 500), 62.0f));
    pc.unconscious = false;
    pc.SetPosture(KTPosture::Dead);
    EXPECT_FALSE(world.IsPlayerCharacterNear(QFGeoPoint2D(500, 500), 62.0f));
    pc.SetPosture(KTPosture::Standing);
    pc.SetInWorld(false);
    EXPECT_FALSE(world.IsPlayerCharacterNear(QFGeoPoint2D(500, 500), 62.0f));
    // An NPC is never one.
    Civilian({500, 510, 25});
    EXPECT_FALSE(world.IsPlayerCharacterNear(QFGeoPoint2D(500, 500), 62.0f));
}

// What the selection's members hold and can collect, by id.
class HandsControl : public KTWorldPlayerControlStandIn {
public:
    HandsControl() { KTWorldPlayerControl::Set(this); }
    ~HandsControl() override { KTWorldPlayerControl::Set(nullptr); }
    int32_t HeldObject(KTWorldElement& pc) override { return holding.count(pc.Id()) ? 99 : -1; }
    bool CanCollect(KTWorldElement& pc, KTWorldElement&) override { return !refusing.count(pc.Id()); }
    QFVector3 Position3D(KTWorldElement& pc) override
    {
        QFVector3 p;
        pc.GetQueryPoint3D(p);
        return p;
    }
    std::set<int32_t> holding, refusing;
};

TEST_F(KTEngineQueriesTest, TheNearestSelectedSkipsFullHandsAndThoseThatCannotCollect)
{
    HandsControl control;
    Figure& a = PC({100, 100, 0});
    Figure& b = PC({110, 100, 0});  // nearest to the point
    Figure& c = PC({130, 100, 0});
    Figure& twin = PC({130, 100, 0});  // as near as c, later in the selection
    Figure& object = Add(KTElementKind::Object, {0, 0, 0});
    world.Selection() = {a.Id(), b.Id(), c.Id(), twin.Id()};
    const QFVector3 point(120, 100, 0);
    EXPECT_EQ(world.NearestSelectedPC(point, false), &b);
    control.holding = {b.Id()};
    EXPECT_EQ(world.NearestSelectedPC(point, false), &b);
    EXPECT_EQ(world.NearestSelectedPC(point, true), &c);
    EXPECT_EQ(world.NearestSelectedCollector(point, object, true), &c);
    control.refusing = {c.Id()};
    EXPECT_EQ(world.NearestSelectedCollector(point, object, true), &twin);
    EXPECT_EQ(world.NearestSelectedCollector(point, object, false), &b);
    world.Selection().clear();
    EXPECT_EQ(world.NearestSelectedPC(point, false), nullptr);
}

// ---- Detection lists ----

TEST_F(KTEngineQueriesTest, DetectablesGoToTheNpcsTheMaskNamesAndToThePlayerCharacters)
{
    Figure& civilian = Civilian({100, 100, 0});
    Figure& soldier = Soldier({200, 100, 0});
    Figure& pc = PC({300, 100, 0});
    Figure& object = Add(KTElementKind::Object, {400, 100, 0});
    world.AddDetectable(object, KTEngine::ObjectsList, 0x12);
    world.AddDetectable(object, KTEngine::ObjectsList, soldier.classBits | KTEngine::PlayerMask);
    EXPECT_EQ(civilian.log, (std::vector<std::string>{"add 3 to 2"}));
    EXPECT_EQ(soldier.log, (std::vector<std::string>{"add 3 to 2", "add 3 to 2"}));
    EXPECT_EQ(pc.log, (std::vector<std::string>{"add 3 to 2"}));
    // A body joins the NPCs' list 1 introduced; the player characters' lists are no bodies'.
    world.AddDetectable(civilian, KTEngine::BodiesList, KTEngine::PlayerMask);
    EXPECT_EQ(civilian.introduced, 0);
    world.AddDetectable(civilian, KTEngine::BodiesList, KTEngine::NpcMask);
    EXPECT_EQ(civilian.introduced, 1);
    // Nobody perceives itself: the civilian is not in its own list.
    EXPECT_EQ(civilian.log.size(), 1u);
    EXPECT_EQ(soldier.log.back(), "add 0 to 1");

    world.RemoveDetectable(object, KTEngine::ObjectsList, kCivilianBit);
    EXPECT_EQ(civilian.log.back(), "remove 3 to 2");
    EXPECT_EQ(soldier.log.back(), "add 0 to 1");
    EXPECT_EQ(pc.log.back(), "add 0 to 1");
    world.RemoveDetectable(object, KTEngine::ObjectsList, KTEngine::PlayerMask);
    EXPECT_EQ(pc.log.back(), "remove 3 to 2");
    EXPECT_EQ(soldier.log.back(), "add 0 to 1");
}

TEST_F(KTEngineQueriesTest, TheLoadedLevelsFirstNoticeTellsWhoPerceivesWhom)
{
    Figure& shown = Add(KTElementKind::Target, {50, 50, 0});
    Figure& hidden = Add(KTElementKind::Target, {60, 50, 0});
    hidden.shownTarget = false;
    hidden.npcTarget = true;
    Figure& civilian = Civilian({100, 100, 0});
    Figure& calm = Soldier({200, 100, 0});  // type 2: the calm kind, bit 4
    calm.calm = true;
    Figure& typeOne = Add(KTElementKind::Soldier, {210, 100, 0}, 0x08);
    Figure& typeFour = Add(KTElementKind::Soldier, {220, 100, 0}, 0x04);
    Figure& pc = PC({300, 100, 0});
    Figure& object = Add(KTElementKind::Object, {400, 100, 0});
    (void)shown;
    world.RegisterInitialDetectables();
    const std::string p = std::to_string(pc.Id()), c = std::to_string(civilian.Id());
    const std::string s2 = std::to_string(calm.Id()), s1 = std::to_string(typeOne.Id()),
                      s4 = std::to_string(typeFour.Id()), h = std::to_string(hidden.Id()),
                      o = std::to_string(object.Id());
    // The player character perceives every NPC, the hidden target and the object.
    EXPECT_EQ(pc.log,
              (std::vector<std::string>{"add " + c + " to 0", "add " + s2 + " to 0", "add " + s1 + " to 0",
                                        "add " + s4 + " to 0", "add " + h + " to 3", "add " + o + " to 2"}));
    // Every NPC perceives the player character; the calm soldier is perceived by the soldiers of
    // types 1 and 4, the others by those of the other types (the calm one, not themselves); the
    // flagged target by every NPC but civilians.
    EXPECT_EQ(civilian.log, (std::vector<std::string>{"add " + p + " to 0"}));
    EXPECT_EQ(calm.log, (std::vector<std::string>{"add " + p + " to 0", "add " + s1 + " to 0",
                                                  "add " + s4 + " to 0", "add " + h + " to 3"}));
    EXPECT_EQ(typeOne.log,
              (std::vector<std::string>{"add " + p + " to 0", "add " + s2 + " to 0", "add " + h + " to 3"}));
    EXPECT_EQ(typeFour.log,
              (std::vector<std::string>{"add " + p + " to 0", "add " + s2 + " to 0", "add " + h + " to 3"}));
    // The target the player characters perceive is hidden: display value 128 from now.
    EXPECT_EQ(hidden.StoredDisplayValue(), IDisplayable::kHidingBit);
    EXPECT_FALSE(hidden.IsDisplayed());
    EXPECT_TRUE(shown.IsDisplayed());
}

// ---- Stimuli ----

TEST_F(KTEngineQueriesTest, ACryReachesAHundredAShotSixHundred)
{
    struct Case {
        uint32_t kind;
        float distance;
        bool heard;
    };
    const Case cases[] = {{KTStimulusKind::Cry, 99, true},        {KTStimulusKind::Cry, 101, false},
                          {KTStimulusKind::Shot, 599, true},      {KTStimulusKind::Shot, 601, false},
                          {KTStimulusKind::Explosion, 599, true}, {KTStimulusKind::Explosion, 601, false}};
    Figure& source = Soldier({1000, 1000, 25});
    for (const Case& c : cases) {
        Figure& listener = Civilian({1000 + c.distance, 1000, 25});
        world.DispatchStimulus(c.kind, KTMapPosition(1000, 1000, 0), 7, &source, KTEngine::NpcMask);
        ASSERT_EQ(listener.heard.size(), c.heard ? 1u : 0u) << c.kind << " at " << c.distance;
        if (c.heard) {
            const KTPerception& s = listener.heard.front();
            EXPECT_EQ(s.kind, c.kind);
            EXPECT_EQ(s.height, 7.0f);
            EXPECT_EQ(s.sourceId, source.Id());
            EXPECT_EQ(s.position.x, 1000.0f);
        }
        world.RemoveElement(&listener, false, false);
        delete &listener;
    }
    EXPECT_EQ(KTEngine::StimulusRange(1), 300);
}

TEST_F(KTEngineQueriesTest, TheMaskChoosesTheListenersAndAPlayerHearingAnNpcMarksIt)
{
    Figure& civilian = Civilian({100, 100, 0});
    Figure& soldier = Soldier({120, 100, 0});
    Figure& pc = PC({140, 100, 0});
    // A civilian's cry to the soldiers only, and to the player characters: the pc heard it.
    world.DispatchStimulus(KTStimulusKind::Cry, KTMapPosition(100, 100, 0), 0, &civilian,
                           kSoldierBit | KTEngine::PlayerMask);
    EXPECT_TRUE(civilian.heard.empty());
    EXPECT_EQ(soldier.heard.size(), 1u);
    EXPECT_TRUE(pc.heard.empty());  // player characters hear nothing as an event
    EXPECT_EQ(civilian.markCountdown, 100);
    // Without bit 0, or from a player character, nobody is marked.
    soldier.markCountdown = 0;
    world.DispatchStimulus(KTStimulusKind::Cry, KTMapPosition(120, 100, 0), 0, &soldier, KTEngine::NpcMask);
    EXPECT_EQ(soldier.markCountdown, 0);
    EXPECT_EQ(civilian.heard.size(), 1u);
    world.DispatchStimulus(KTStimulusKind::Shot, KTMapPosition(140, 100, 0), 0, &pc,
                           30 | KTEngine::PlayerMask);
    EXPECT_EQ(pc.markCountdown, 0);
    // A stimulus without source reaches the NPCs the same.
    world.DispatchStimulus(KTStimulusKind::Explosion, KTMapPosition(140, 100, 0), 10, nullptr,
                           KTEngine::HumanMask);
    EXPECT_EQ(soldier.heard.back().sourceId, -1);
}

TEST_F(KTEngineQueriesTest, ALandingObjectCarriesItsProfilesRange)
{
    KTObjectProfile profile;
    profile.stimulusValue = 250;
    Figure& object = Add(KTElementKind::Object, {100, 100, 0});
    object.profile = &profile;
    Figure& near = Civilian({349, 100, 25});
    Figure& far = Civilian({351, 100, 25});
    world.DispatchStimulus(KTStimulusKind::LandingObject, KTMapPosition(100, 100, 0), 5, &object, 6);
    ASSERT_EQ(near.heard.size(), 1u);
    EXPECT_EQ(near.heard[0].range, 250);
    EXPECT_TRUE(far.heard.empty());
    // A value beyond 16 bits carries as far as a range can; a negative one nowhere.
    profile.stimulusValue = 70000;
    world.DispatchStimulus(KTStimulusKind::LandingObject, KTMapPosition(100, 100, 0), 5, &object, 6);
    EXPECT_EQ(near.heard.back().range, 65535);
    profile.stimulusValue = -5;
    world.DispatchStimulus(KTStimulusKind::LandingObject, KTMapPosition(100, 100, 0), 5, &object, 6);
    EXPECT_EQ(near.heard.size(), 2u);
}

TEST_F(KTEngineQueriesTest, TheNoiseDisplayKeepsEveryStimulusWhileOn)
{
    world.DispatchStimulus(KTStimulusKind::Shot, KTMapPosition(1, 2, 0), 0, nullptr, KTEngine::NpcMask);
    EXPECT_TRUE(world.NoiseEvents().empty());
    world.noiseDisplay = 1;
    world.DispatchStimulus(KTStimulusKind::Cry, KTMapPosition(3, 4, 0), 0, nullptr, 0);
    ASSERT_EQ(world.NoiseEvents().size(), 1u);
    EXPECT_EQ(world.NoiseEvents()[0].stimulus.kind, KTStimulusKind::Cry);
    EXPECT_EQ(world.NoiseEvents()[0].stimulus.range, 100);
    EXPECT_EQ(world.NoiseEvents()[0].age, 0);
}

// ---- Lying neighbours ----

TEST_F(KTEngineQueriesTest, HumansLyingCloseOnTheSameAreaArePaired)
{
    KTSector area(0), other(0), building(KTSectorKind::Building);
    auto lying = [&](float x, uint16_t posture) -> Figure& {
        Figure& f = Civilian({x, 100, 0});
        f.area = &area;
        f.SetPosture(posture);
        return f;
    };
    Figure& a = lying(100, 5);
    Figure& near = lying(157, 8);  // 57 units
    Figure& far = lying(42, 5);    // 58 units: not a neighbour
    Figure& standing = lying(120, 1);
    Figure& elsewhere = lying(110, 5);
    elsewhere.area = &other;
    a.gateFlag = false;
    world.UpdateLyingNeighbours(a, true);
    EXPECT_EQ(a.gateTests, 1);
    EXPECT_TRUE(a.paired);
    EXPECT_TRUE(near.paired);
    EXPECT_FALSE(far.paired);
    EXPECT_FALSE(standing.paired);
    EXPECT_FALSE(elsewhere.paired);

    // Leaving: the neighbour is paired anew (nobody else lies next to it now) and the human's
    // flags clear.
    a.SetPosture(1);
    a.gateFlag = true;
    world.UpdateLyingNeighbours(a, false);
    EXPECT_FALSE(a.paired);
    EXPECT_FALSE(a.gateFlag);
    EXPECT_EQ(near.gateTests, 1);
    EXPECT_FALSE(near.paired);

    // In a building nothing happens.
    Figure& inside = lying(300, 5);
    Figure& beside = lying(310, 5);
    inside.area = beside.area = &building;
    world.UpdateLyingNeighbours(inside, true);
    EXPECT_EQ(inside.gateTests, 0);
    EXPECT_FALSE(inside.paired || beside.paired);
}

TEST_F(KTEngineQueriesTest, APairedHumanLeavingKeepsItsNeighboursOtherPairs)
{
    KTSector area(0);
    auto lying = [&](float x) -> Figure& {
        Figure& f = Civilian({x, 100, 0});
        f.area = &area;
        f.SetPosture(5);
        return f;
    };
    Figure& a = lying(100);
    Figure& b = lying(140);
    Figure& c = lying(180);
    world.UpdateLyingNeighbours(a, true);  // a and b
    world.UpdateLyingNeighbours(c, true);  // c: b is paired already, so c stays alone
    EXPECT_TRUE(a.paired && b.paired);
    EXPECT_FALSE(c.paired);
    a.SetPosture(1);
    world.UpdateLyingNeighbours(a, false);  // b is paired anew: with c
    EXPECT_FALSE(a.paired);
    EXPECT_TRUE(b.paired);
    EXPECT_TRUE(c.paired);
}

}  // namespace

// What an actor's move tells the level: the lines and bonds it crossed in one tick, each once,
// in the order the move met them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/elements/KTElementActor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTSector.h"
#include "game/world/KTEngine.h"
#include "support/TestSupport.h"
#include "tools/LevelGridBuilder.h"

namespace {

// A sector that notes which of its lines an element crossed.
class Witness : public KTSector {
public:
    explicit Witness(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    void OnElementCrossed(KTLevelElement*) override { m_log.push_back(m_name); }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

// Its placement is written directly, so a test chooses both ends of a tick's move without running
// a walk.
class Walker : public KTElementActor {
public:
    Walker() : KTElementActor(KTElementKind::Civilian, true) {}
    void Display() override {}
    // This tick's move.
    void Moved(const QFGeoPoint2D& from, const QFGeoPoint2D& to)
    {
        m_placement.layer = 0;
        SetMapPoint(to);
        // Set after SetMapPoint, so the move starts at from whatever that call leaves in this
        // field.
        m_placement.previousMapPosition = from;
    }
};

TEST(ActorBonds, EachCrossedLineIsToldOnceInTheOrderOfTheMove)
{
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    KTEngine world(nullptr, 800, 600);
    fixtures::LevelGridBuilder builder(10, 8, 1);
    std::vector<std::string> log;
    // Each witness holds a reference to log, so log is declared before them and outlives them.
    Witness bond(log, "bond"), twin(log, "twin"), near(log, "near"), far(log, "far"), flat(log, "flat");
    const uint32_t bondKind = KTLineKind::Bond | KTLineKind::ReportsCrossing;
    builder.Line(0, QFGeoPoint2D(150, 50), QFGeoPoint2D(150, 150), bondKind)->owner = &bond;
    // The same segment as the line before it with its ends swapped. Only the first of the two is
    // told, and the other raises the double bond warning once.
    builder.Line(0, QFGeoPoint2D(150, 150), QFGeoPoint2D(150, 50), bondKind)->owner = &twin;
    builder.Line(0, QFGeoPoint2D(180, 50), QFGeoPoint2D(180, 150), KTLineKind::ReportsCrossing)->owner = &far;
    builder.Line(0, QFGeoPoint2D(120, 50), QFGeoPoint2D(120, 150), KTLineKind::ReportsCrossing)->owner =
        &near;
    // Both ends coincide at x 130, right on the path of the move, yet this line must not appear in
    // the log.
    builder.Line(0, QFGeoPoint2D(130, 100), QFGeoPoint2D(130, 100), KTLineKind::ReportsCrossing)->owner =
        &flat;
    const auto grid = builder.Compile();

    Walker actor;
    actor.Moved(QFGeoPoint2D(100, 100), QFGeoPoint2D(200, 100));
    actor.UpdateBonds();
    // The bond at x 150 is told first, although the move meets near at x 120 before it. Among the
    // other lines near, 20 units along, comes before far at 80, although far was added first.
    EXPECT_EQ(log, (std::vector<std::string>{"bond", "near", "far"}));
    EXPECT_EQ(warnings.Count("Double bond : (150.000000,150.000000) - (150.000000,50.000000) !"), 1u);

    // Where the move began: nothing is told.
    log.clear();
    actor.Moved(QFGeoPoint2D(200, 100), QFGeoPoint2D(200, 100));
    actor.UpdateBonds();
    EXPECT_TRUE(log.empty());
    // One line alone.
    actor.Moved(QFGeoPoint2D(200, 100), QFGeoPoint2D(170, 100));
    actor.UpdateBonds();
    // From 200 back to 170 the move passes x 180 and stops short of 150, so far alone is told, and
    // crossing in the opposite direction counts too.
    EXPECT_EQ(log, std::vector<std::string>{"far"});
}

}  // namespace

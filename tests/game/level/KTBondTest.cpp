/*
 * Tests how a bond, a line with a sight area on either side, is read from a level record and what
 * it does to an element that crosses it. Reading fills the end points and looks the two areas up
 * in a table of obstacles. A crossing moves the element from the area it is on to the opposite
 * one. If it is on neither, the areas are searched in the grid that BondLevel builds, so that
 * fixture has to exist before the crossing, and the collected warnings tell how far the search
 * went.
 */
#include <gtest/gtest.h>

#include "LevelTestSetup.h"
#include "game/level/KTBond.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTSectorSightArea.h"
#include "game/level/KTSightObstacle.h"
#include "tools/LevelRecordBuilder.h"

using leveltest::RecordFile;
using leveltest::RecordingElement;
using testsupport::CollectWarnings;

TEST(BondRecord, ReadsTwelveBytesAndRefusesUnknownObstacles)
{
    KTSightObstacle first, second;
    QFVector<KTSightObstacle*> table;
    table.Add(&first);
    table.Add(&second);
    // Each record is six 16-bit values, 12 bytes: x and y of both end points, then two indices
    // into the table. Index 1 picks the second obstacle, and 0xFFFF stands for no area.
    RecordFile in(
        fixtures::LevelRecordBuilder().Bond(-10, 20, 30, -40, 1, 0xFFFF).Bond(0, 0, 5, 5, 2, 0).Str());
    KTBond bond;
    EXPECT_EQ(bond.kind, 12u);
    EXPECT_EQ(bond.Read(in.File(), table), 12);
    EXPECT_EQ(bond.P1(), QFGeoPoint2D(-10, 20));
    EXPECT_EQ(bond.P2(), QFGeoPoint2D(30, -40));
    EXPECT_EQ(bond.areaA, &second);
    EXPECT_EQ(bond.areaB, nullptr);

    CollectWarnings warnings;
    // Index 2 is one past the end of the two-entry table, so the record is refused, and P1 must
    // still hold the value from the first record.
    EXPECT_EQ(bond.Read(in.File(), table), -1);
    EXPECT_TRUE(warnings.Saw("names sight obstacle 2 of 2"));
    EXPECT_EQ(bond.P1(), QFGeoPoint2D(-10, 20));
    EXPECT_EQ(bond.Read(in.File(), table), -1);  // nothing left
}

namespace {

// A level whose floor 0 holds the sight areas of two raised surfaces over the same square,
// one on layer 0 and one on layer 1.
struct BondLevel {
    BondLevel()
    {
        KTLevelCounters::ResetForMission();
        grid = std::make_unique<KTFastFindGrid>();
        grid->SetSize(10, 8);
        grid->SetFloorCount(2);
        for (int layer = 0; layer < 2; ++layer) {
            auto obstacle = std::make_unique<KTSightObstacle>();
            obstacle->layer = static_cast<int16_t>(layer);
            for (auto [x, y] : {std::pair{0, 0}, {100, 0}, {100, 100}, {0, 100}}) {
                obstacle->AddVertex(QFVector3(static_cast<float>(x), static_cast<float>(y), 0));
            }
            // The grid gets a clone while surfaces keeps the original. The crossing test compares
            // against the original's address, so a sector found in the grid has to lead back to
            // the obstacle it was cloned from.
            grid->RegisterSector(obstacle->Clone(), 0, true);
            surfaces.push_back(std::move(obstacle));
        }
        grid->CompileCellTables();
    }
    std::unique_ptr<KTFastFindGrid> grid;
    std::vector<std::unique_ptr<KTSightObstacle>> surfaces;
};

// The numbers are the end points given to the bond in the search test, so changing its Set call
// means changing this text.
const char kIllegal[] = "VERBOTEN : Illegal bond crossing : (0.000000,0.000000) - (10.000000,0.000000) !";
const char kFirstTry[] = "STRENG VERBOTEN !: No projection area was found for this bond";
const char kSecondTry[] = "ABSOLUT VERBOTEN !: No projection area was found for this bond at second try";

}  // namespace

TEST(BondCrossing, SwitchesToTheAreaOnTheOtherSideAndFlashes)
{
    KTSightObstacle a, b;
    KTBond bond;
    bond.Set(QFGeoPoint2D(0, 0), QFGeoPoint2D(10, 0), nullptr);
    bond.areaA = &a;
    bond.areaB = &b;
    RecordingElement e;
    e.area = &b;
    // The flash colour depends on the direction: 64000 when the element arrives on area A, 4000
    // when it arrives on B.
    bond.OnCrossed(&e);
    EXPECT_EQ(e.area, &a);
    EXPECT_EQ(bond.flashColour, 64000);
    EXPECT_EQ(bond.flashFrames, 10u);
    bond.OnCrossed(&e);
    EXPECT_EQ(e.area, &b);
    EXPECT_EQ(bond.flashColour, 4000);
    EXPECT_EQ(e.updates, 2);

    // Area B none: an element on no area is given area A, and one on A goes to none.
    bond.areaB = nullptr;
    e.area = nullptr;
    bond.OnCrossed(&e);
    EXPECT_EQ(e.area, &a);
    bond.OnCrossed(&e);
    EXPECT_EQ(e.area, nullptr);
    EXPECT_EQ(e.areaChanges.size(), 4u);
}

TEST(BondCrossing, OnNeitherSideSearchesTheSightAreasThenTriesAhead)
{
    BondLevel level;
    KTSightObstacle elsewhere;
    KTBond bond;
    bond.Set(QFGeoPoint2D(0, 0), QFGeoPoint2D(10, 0), nullptr);

    struct Case {
        const char* name;
        QFGeoPoint2D position;
        QFGeoVector2D motion;
        bool secondTry, failed;
        int expectedLayer;  // -1: area unchanged
    };
    // Both squares cover the same ground, so only the element's layer, 1, decides between them. In
    // "found ahead" one motion leads from (300, 100) to (200, 75), still outside, and two lead to
    // (100, 50), on the edge, which counts as inside. In "found nowhere" the motion points away
    // from the square, so the element keeps its area and is not updated.
    const Case cases[] = {
        {"inside, on layer 1", {50, 50}, {0, 0}, false, false, 1},
        {"on the edge", {100, 50}, {0, 0}, false, false, 1},
        {"found ahead", {300, 100}, {-100, -25}, true, false, 1},
        {"found nowhere", {300, 100}, {10, 0}, true, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingElement e;
        e.area = &elsewhere;
        e.position = KTMapPosition(c.position.x, c.position.y, 1);
        e.motion = c.motion;
        CollectWarnings warnings;
        bond.OnCrossed(&e);
        EXPECT_TRUE(warnings.Saw(kIllegal));
        EXPECT_EQ(warnings.Saw(kFirstTry), c.secondTry);
        EXPECT_EQ(warnings.Saw(kSecondTry), c.failed);
        if (c.expectedLayer < 0) {
            EXPECT_EQ(e.area, &elsewhere);
            EXPECT_TRUE(e.areaChanges.empty());
            EXPECT_EQ(e.updates, 0);
        } else {
            EXPECT_EQ(e.area, level.surfaces[static_cast<size_t>(c.expectedLayer)].get());
            EXPECT_EQ(e.updates, 1);
        }
    }
}

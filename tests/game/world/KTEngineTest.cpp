/*
 * Checks a KTEngine built directly with an 800 by 600 view: its scroll tables, what its
 * construction and teardown do to ids, elements and surfaces, and how script references go to a
 * file and come back. The saving tests write inside an inner block, so that the writing QFFile is
 * gone before the same name is opened for reading. The script value and location calls are static
 * and take no world, yet what they look up belongs to the world alive at that moment.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "WorldFixture.h"
#include "game/app/KTMessenger.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSector.h"
#include "support/TestSupport.h"

using namespace worldtest;

namespace {

TEST(KTEngineObject, ScrollStepTablesFollowTheirRule)
{
    KTEngine world(nullptr, 800, 600);
    // Entries 0 to 20. The eleven entries of 32 counted at the end follow from index 21 on.
    const std::vector<float> head = {0,  6,  6,  6,  6,  8,  8,  10, 10, 12, 12,
                                     14, 16, 16, 18, 20, 22, 24, 26, 28, 30};
    for (size_t i = 0; i < head.size(); ++i) {
        EXPECT_EQ(world.Scroll().firstSteps[i], head[i]) << i;
        EXPECT_EQ(world.Scroll().secondSteps[i], head[i]) << i;
    }
    EXPECT_EQ(std::count(world.Scroll().firstSteps.begin() + 21, world.Scroll().firstSteps.end(), 32.0f), 11);
}

TEST(KTEngineObject, ScrollBlockIsSavedAs284Bytes)
{
    testsupport::ScratchDir dir;
    KTEngine world(nullptr, 800, 600);
    world.Scroll().horizontalSteps = 7;
    world.Scroll().vector = QFGeoVector2D(1.5f, -2.0f);
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "scroll", QFFile::ModeWrite), 0);
        ASSERT_TRUE(world.Scroll().Serialize(file));
        // Read while the file is still open, so it counts the bytes that this one Serialize call
        // wrote.
        EXPECT_EQ(file.Position(), KTScrollBlock::SavedSize);
    }
    KTScrollBlock read;
    QFFile file;
    ASSERT_EQ(file.Open(dir / "scroll", QFFile::ModeRead), 0);
    ASSERT_TRUE(read.Serialize(file));
    EXPECT_EQ(read.horizontalSteps, 7);
    EXPECT_EQ(read.firstSteps, world.Scroll().firstSteps);
    EXPECT_EQ(read.vector.y, -2.0f);
    // A block cut short fails with the file's reason.
    testsupport::WriteFile(dir.Path() / "short", std::string(100, '\0'));
    QFFile cut;
    ASSERT_EQ(cut.Open(dir / "short", QFFile::ModeRead), 0);
    // The file's 100 bytes are fewer than the 284 of a block, so the read runs out partway. The
    // collector starts only here and sees just this failure.
    testsupport::CollectWarnings warnings;
    EXPECT_FALSE(read.Serialize(cut));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

TEST(KTEngineObject, NewWorldRestartsIdsAndTeardownDeletesElementsAndSurfaces)
{
    fixtures::MemorySurfaceHost host;
    int deleted = 0;
    {
        // Takes an id before the world exists. The elements below still get 0, 1 and 2, which
        // holds only if the world's construction restarts the count. It is not added to the world,
        // so teardown leaves it alone.
        TestElement before(1);
        (void)before;
        KTEngine world(&host, 800, 600);
        EXPECT_EQ(KTEngine::Current(), &world);
        EXPECT_EQ(host.Count(), 1u);  // the background
        // Gives the world a second surface to own. The count of 0 after the block shows that
        // teardown frees this one as well as the background.
        world.mapSurface = host.CreateSurface(64, 64, 0);
        for (int i = 0; i < 3; ++i) {
            auto* element = new TestElement(KTElementKind::Effect);
            element->deleted = &deleted;
            EXPECT_EQ(element->Id(), i);
            world.AddElement(element, true, true, -1);
        }
    }
    EXPECT_EQ(deleted, 3);
    EXPECT_EQ(host.Count(), 0u);
    EXPECT_EQ(KTEngine::Current(), nullptr);
}

TEST(KTEngineObject, ScriptElementsAreSavedById)
{
    testsupport::ScratchDir dir;
    KTEngine world(nullptr, 800, 600);
    auto* a = new TestElement(KTElementKind::Effect);
    auto* b = new TestElement(KTElementKind::Effect);
    world.AddElement(a, true, true, -1);
    world.AddElement(b, true, true, -1);
    TestElement outside(KTElementKind::Effect);
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "ids", QFFile::ModeWrite), 0);
        KTWorldElement* refs[3] = {b, nullptr, &outside};
        for (auto*& ref : refs) ASSERT_TRUE(world.SerializeScriptElement(file, ref));
    }
    QFFile file;
    ASSERT_EQ(file.Open(dir / "ids", QFFile::ModeRead), 0);
    // Preset to a, so the two nulls expected below must have been written by the read. The loop
    // takes the pointers by reference because the reading call replaces them.
    KTWorldElement* read[3] = {a, a, a};
    for (auto*& ref : read) ASSERT_TRUE(world.SerializeScriptElement(file, ref));
    EXPECT_EQ(read[0], b);
    EXPECT_EQ(read[1], nullptr);
    EXPECT_EQ(read[2], nullptr);  // not in the element list: saved as none
}

}  // namespace

namespace {

TEST(KTEngineObject, ScriptValuesOfElementsAreSavedAsIdsAndReadBackAsHandles)
{
    testsupport::ScratchDir dir;
    KTEngine world(nullptr, 800, 600);
    auto* a = new TestElement(KTElementKind::Effect);
    world.AddElement(a, true, true, -1);
    const uint32_t handle = KTScriptHandle::Element(a->Id());
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "values", QFFile::ModeWrite), 0);
        // The element, a bare number (no handle) and a handle of an element that is not there.
        uint32_t values[3] = {handle, 42, KTScriptHandle::Element(a->Id() + 5)};
        for (uint32_t& v : values) KTEngine::SerializeScriptValue(file, &v);
    }
    const std::string bytes = testsupport::ReadFile(dir / "values");
    // Four bytes for each of the three values. What names no listed element is stored as -1, so
    // the number 42 is lost and reads back as 0.
    ASSERT_EQ(bytes.size(), 12u);
    int32_t ids[3];
    std::memcpy(ids, bytes.data(), sizeof ids);
    EXPECT_EQ(ids[0], a->Id());
    EXPECT_EQ(ids[1], -1);
    EXPECT_EQ(ids[2], -1);
    QFFile file;
    ASSERT_EQ(file.Open(dir / "values", QFFile::ModeRead), 0);
    uint32_t values[3] = {7, 7, 7};
    for (uint32_t& v : values) KTEngine::SerializeScriptValue(file, &v);
    EXPECT_EQ(values[0], handle);
    EXPECT_EQ(values[1], 0u);
    EXPECT_EQ(values[2], 0u);
}

// A location is saved whole with its sector by id; an absent one, a handle past the list and a
// cut record come back as none, and every present record read takes a new entry.
TEST(KTEngineObject, ScriptLocationsRoundTripThroughTheLocationList)
{
    testsupport::ScratchDir dir;
    testsupport::CollectWarnings warnings;
    KTEngine world(nullptr, 800, 600);
    auto* sector = new KTSector;
    // The sector stays in the grid for the whole test. Only its id is in the file, and the read
    // turns that back into this same pointer.
    world.Grid().Sectors().Add(sector);
    auto location = std::make_unique<KTMapPointRef>();
    location->x = 12.5f;
    location->y = -3.0f;
    location->layer = 2;
    location->active = 0;
    location->sector = sector;
    world.Locations().push_back(std::move(location));
    world.Locations().push_back(nullptr);
    const auto point = [](int64_t index) {
        return KTScriptHandle::Make(KTScriptHandle::Kind::PointLocation, index);
    };
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "locations", QFFile::ModeWrite), 0);
        // The list has two entries: index 0 is a location, 1 is null and 9 lies past the end.
        uint32_t values[3] = {point(0), point(1), point(9)};
        for (uint32_t& v : values) KTEngine::SerializeLocation(file, &v);
    }
    const std::string bytes = testsupport::ReadFile(dir / "locations");
    // 17 bytes for the present location and a single 0 byte for each of the two absent ones, 19 in
    // all.
    ASSERT_EQ(bytes.size(), 1u + 1 + 4 + 4 + 2 + 1 + 4 + 1 + 1);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[13], 0);  // the flag
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    EXPECT_EQ(bytes.back(), 0);

    // Emptied so that the entry the read adds lands at index 0 again and its handle equals
    // point(0).
    world.Locations().clear();
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "locations", QFFile::ModeRead), 0);
        uint32_t values[3] = {7, 7, 7};
        for (uint32_t& v : values) KTEngine::SerializeLocation(file, &v);
        EXPECT_EQ(values[0], point(0));
        EXPECT_EQ(values[1], 0u);
        EXPECT_EQ(values[2], 0u);
    }
    ASSERT_EQ(world.Locations().size(), 1u);
    ASSERT_NE(world.Locations()[0], nullptr);
    const KTMapPointRef& read = *world.Locations()[0];
    EXPECT_EQ(read.x, 12.5f);
    EXPECT_EQ(read.y, -3.0f);
    EXPECT_EQ(read.layer, 2);
    EXPECT_EQ(read.active, 0);
    EXPECT_EQ(read.sector, sector);

    // Cut inside the record.
    testsupport::WriteFile(dir / "cut", bytes.substr(0, 8));
    QFFile file;
    ASSERT_EQ(file.Open(dir / "cut", QFFile::ModeRead), 0);
    uint32_t value = 7;
    KTEngine::SerializeLocation(file, &value);
    // The 8 bytes end within the 17 of the record. The half-read location is dropped: the handle
    // is 0 and the list keeps its one entry.
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(world.Locations().size(), 1u);
    EXPECT_TRUE(warnings.Saw("A script location ends inside its record"));
}

}  // namespace

#pragma once
// The bare world the natives' tests call into: the script host installed, a grid of the size a
// test asks for, and helpers that register elements, sectors, points, zones and ways the way the
// level load does, handing back the handles a script would hold.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/app/KTMessenger.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTScript.h"
#include "game/world/KTEngine.h"
#include "support/ProgramAI.h"
#include "support/TestSupport.h"
#include "tools/ByteWriter.h"
#include "tools/LevelZoneFiles.h"

namespace nativestest {

class NativesWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        KTScriptHost::Set(&host);
        world = std::make_unique<KTEngine>(nullptr, 800, 600);
        Grid().SetSize(gridSize, gridSize);
        Grid().SetFloorCount(floorCount);
        // The first world of the process warns of the fonts the tests have none of.
        warnings.Clear();
    }
    void TearDown() override
    {
        world.reset();
        KTScriptHost::Set(nullptr);
        KTMessenger::DeleteInstance();
    }

    KTFastFindGrid& Grid() { return world->Grid(); }
    // A world element, registered among the script objects when asked; its handle.
    uint32_t Add(KTWorldElement* element, bool script = true)
    {
        world->AddElement(element, script, true, -1);
        return KTScriptHandle::Element(element->Id());
    }
    template <typename T>
    T* AddSector(T* sector)
    {
        sector->id = Grid().Sectors().Count();
        Grid().RegisterSector(sector, 0, false);
        return sector;
    }
    // A new point of the world's locations.
    uint32_t Point(float x, float y, uint16_t layer = 0)
    {
        auto point = std::make_unique<KTMapPointRef>();
        point->x = x;
        point->y = y;
        point->layer = layer;
        return KTScript::AddLocation(std::move(point));
    }
    // A script zone of the level's table of locations.
    uint32_t Zone(KTSectorScript*& zone)
    {
        zone = AddSector(new KTSectorScript);
        Grid().ScriptObjects().Add(KTScriptObjectRef{nullptr, zone});
        return KTScriptHandle::Make(KTScriptHandle::Kind::LevelLocation, Grid().ScriptObjects().Count() - 1);
    }
    // Ways of one point each, through the ways' own reader.
    void LoadWays(size_t count)
    {
        std::vector<std::vector<fixtures::WayPointRecord>> ways(count,
                                                                std::vector<fixtures::WayPointRecord>(1));
        fixtures::ByteWriter bytes;
        bytes.U32(1).Bytes(fixtures::WaysBody(ways));
        const std::string path = (dir.Path() / "ways.bin").string();
        testsupport::WriteFile(path, bytes.Str());
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
        world->Ways().LoadWays(file);
    }

    // The grid's side and floors, set by a test's constructor before the world is made.
    uint16_t gridSize = 16;
    uint16_t floorCount = 1;
    testsupport::ScratchDir dir;
    testsupport::CollectWarnings warnings;
    // The NPCs a test adds get the characters' own AI.
    testsupport::ProgramAI programAI;
    KTScript host;
    std::unique_ptr<KTEngine> world;
};

}  // namespace nativestest

#pragma once
// The demo tree as the menu pages' tests draw from it: a copy of their own entered as the current
// folder, the interface silent, an 800x600 screen, the tree's startup resources with the
// interface's portraits (the menu portraits come with them), its font table, and the sprites the
// cards' characters are made with.

#include <optional>
#include <string>

#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/ScreenFixture.h"
#include "game/sprites/KTFontManager.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoInterface.h"
#include "tools/DemoResources.h"
#include "tools/SilentInterface.h"

namespace testsupport {

class DemoMenuTree {
public:
    // Call through ASSERT_NO_FATAL_FAILURE: the test stops at the first step that fails.
    void Open()
    {
        std::string error;
        ASSERT_TRUE(CopyDemoTree(dir.Path(), error)) << error;
        cwd.emplace(dir.Path());
        silent.emplace();
        screen.emplace(800, 600);
        resources.emplace();
        for (const char* file : QFResourceManager::kStartupFiles)
            ASSERT_TRUE(resources->AddResourceFile(file));
        ASSERT_TRUE(
            resources->AddResourceFile(std::string("Data\\Interface\\") + demo::kDemoPortraitResources));
        ASSERT_TRUE(KTFontManager::Instance().LoadTable(demo::kDemoFontTable));
        sprites.emplace(dir.Path());
    }

    // In the order they are made, left in the reverse one.
    ScratchDir dir;
    std::optional<CurrentDirIn> cwd;
    std::optional<fixtures::SilentInterfaceScope> silent;
    std::optional<screentest::Screen> screen;
    std::optional<QFResourceManager> resources;
    std::optional<DemoEffectSprites> sprites;
};

}  // namespace testsupport

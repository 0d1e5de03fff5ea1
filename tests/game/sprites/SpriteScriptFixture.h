#pragma once
// A game folder with the demo's sprite bank loaded and sprite scripts written by our builder;
// the launch settings' folders as the entry sets them; no scriptor before or after each test.

#include <gtest/gtest.h>

#include <string>

#include "SpriteBankFixture.h"
#include "game/app/KTLaunchSettings.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "tools/SpriteScriptFiles.h"

namespace spritetest {

class SpriteScriptTest : public SpriteBankTest {
protected:
    SpriteScriptTest() : m_saved(g_launchSettings)
    {
        g_launchSettings.SetDefaults();
        KTSpriteScriptor::DeleteInstance();
        Load(fixtures::DemoSpriteBank());
    }
    ~SpriteScriptTest() override
    {
        KTSpriteScriptor::DeleteInstance();
        g_launchSettings = m_saved;
    }

    void Write(const std::string& file, const fixtures::SpriteScript& script,
               const std::string& folder = "Data/Characters")
    {
        std::string error;
        ASSERT_TRUE(fixtures::WriteSpriteScript(dir.Path(), folder, file, script, error)) << error;
    }
    fixtures::SpriteScript Case(const std::string& name)
    {
        fixtures::SpriteScript script;
        EXPECT_TRUE(fixtures::SpriteScriptCase(name, script)) << name;
        return script;
    }
    // A script of one profile "p" with the animations.
    static fixtures::SpriteScript OneProfile(std::vector<fixtures::ScriptAnimation> animations)
    {
        fixtures::SpriteScript script;
        fixtures::ScriptProfile p;
        p.name = "p";
        p.width = 24;
        p.height = 48;
        p.animations = std::move(animations);
        script.profiles = {p};
        return script;
    }
    KTSpriteProfile LoadProfile(const std::string& file, const std::string& profile, uint32_t kind = 0)
    {
        return KTSpriteScriptor::GetInstance()->LoadScript(kind, file, profile);
    }

private:
    KTLaunchSettings m_saved;
};

}  // namespace spritetest

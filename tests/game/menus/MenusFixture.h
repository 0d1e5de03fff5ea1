#pragma once
// A scratch game folder for the menus' tests, made the current directory: the demo campaign's
// profile tables in "Data\Configuration", a resource manager over memory surfaces holding the
// given TEXT and WAVE resources, and "Data\Text\1033" as the language folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTLaunchSettings.h"
#include "support/TestSupport.h"
#include "tools/LocalizedTableFiles.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/ProfileTables.h"
#include "tools/ResFileBuilder.h"

namespace menustest {

class GameFolder {
public:
    GameFolder() : m_cwd(dir.Path()), m_saved(g_launchSettings)
    {
        g_launchSettings.SetDefaults();
        std::string error;
        EXPECT_TRUE(fixtures::DemoProfileTables().Write(dir.Path() / "Data/Configuration", error)) << error;
        std::filesystem::create_directories(dir.Path() / "1033");
        ClearSearchPaths();
        AddSearchPath("1033");
    }
    ~GameFolder()
    {
        ClearSearchPaths();
        g_launchSettings = m_saved;
    }

    // The resources, attached to a fresh resource manager.
    void Resources(const fixtures::ResFileBuilder& builder)
    {
        resources.reset();
        testsupport::WriteFile(dir.Path() / "Data/Text/Level.res", builder.Build());
        resources = std::make_unique<QFResourceManager>(host);
        ASSERT_TRUE(resources->AddResourceFile("Data/Text/Level.res"));
    }
    void WriteMission(const std::string& folder, const std::string& id, const QFMissionRecord& record)
    {
        testsupport::WriteFile(dir.Path() / folder / ("LWLevel" + id + ".lwd"),
                               fixtures::MissionFile(record));
    }
    void WriteActor(const std::string& id, const QFActorRecord& record)
    {
        testsupport::WriteFile(dir.Path() / "Data/Sounds/Exclamations" / ("actor" + id + ".dat"),
                               fixtures::ActorFile(record));
    }

    testsupport::ScratchDir dir;
    fixtures::MemorySurfaceHost host;
    std::unique_ptr<QFResourceManager> resources;

private:
    testsupport::CurrentDirIn m_cwd;
    KTLaunchSettings m_saved;
};

}  // namespace menustest

#pragma once
// A scratch game folder with the five profile tables written by our builder, a manager that
// loads them, the reports they give, and optionally the menu texts the soldiers take their
// names from.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFResourceManager.h"
#include "game/data/KTProfileManager.h"
#include "support/TestSupport.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/ProfileTables.h"
#include "tools/ResFileBuilder.h"

namespace profiletest {

// A table set whose every table has a header only; tests add the rows they need.
struct ProfileFolder {
    testsupport::ScratchDir dir;
    testsupport::CurrentDirIn here{dir.Path()};
    fixtures::ProfileTableSet tables;

    std::filesystem::path Folder() const { return dir.Path() / "Data/Configuration"; }
    void Write(const fixtures::CsvStyle& style = {})
    {
        std::string error;
        if (!tables.Write(Folder(), error, style)) throw std::runtime_error(error);
    }
    // Writes the tables and loads them into a new manager.
    std::unique_ptr<KTProfileManager> Load(const fixtures::CsvStyle& style = {})
    {
        Write(style);
        return std::make_unique<KTProfileManager>(KTProfileManager::kConfigurationFolder);
    }
};

// Menu texts 0 to 299 as "Text <n>" in an attached resource file.
struct MenuTexts {
    fixtures::MemorySurfaceHost host;
    std::unique_ptr<QFResourceManager> resources;
    explicit MenuTexts(const testsupport::ScratchDir& dir)
    {
        std::vector<std::u16string> texts;
        for (int i = 0; i < 300; ++i) texts.push_back(fixtures::Utf16("Text " + std::to_string(i)));
        fixtures::ResFileBuilder builder;
        builder.Text(QFResourceManager::kMenuTexts, texts);
        testsupport::WriteFile(dir / "menu.res", builder.Build());
        resources = std::make_unique<QFResourceManager>(host);
        resources->AddResourceFile(dir / "menu.res");
    }
};

inline uint32_t Id(const char* text) { return KTProfileManager::ParseProfileId(text); }

}  // namespace profiletest

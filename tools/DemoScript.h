#pragma once
// The demo mission's script, Data/Levels/demo.scb: its one commented source is
// tools/DemoScript.sasm, built into the tools as it stands in the tree.

#include <filesystem>
#include <string>

namespace demo {

// The whole assembler text of tools/DemoScript.sasm, comments and all.
extern const char* const kDemoScriptSource;

// The text of one class of the script, from its "class" line up to the next class; empty when
// the script has no class of that name.
std::string DemoScriptClass(const std::string& name);

// Assembles the script into path (a ".scb" file); false with the line and what was wrong.
bool WriteDemoScript(const std::filesystem::path& path, std::string& error);

}  // namespace demo

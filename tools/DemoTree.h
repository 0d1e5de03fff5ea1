#pragma once
// The demo Data tree that scripts/play starts the game on: one small campaign and mission,
// written entirely by our own builders.

#include <filesystem>
#include <string>

namespace demo {

// Writes (or rewrites) the tree below root; false with a message on failure.
bool WriteDemoTree(const std::filesystem::path& root, std::string& error);

}  // namespace demo

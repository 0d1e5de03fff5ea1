#pragma once
// The demo tree, written once per test run and shared: ctest's DemoTree fixture writes it into
// the build folder before the tests that need it, and each test gets a copy of its own, so that
// what a test changes stays its own. Run outside ctest, or built after the shared tree was
// written, a test program writes the tree once for itself and copies that.

#include <filesystem>
#include <memory>
#include <string>

#include "tools/DemoMissionLoad.h"

namespace testsupport {

// The demo tree copied into root (made when missing); false with the reason in error.
bool CopyDemoTree(const std::filesystem::path& root, std::string& error);

// While it lives, effects have their sprites (see demo::DemoTreeSprites).
using DemoEffectSprites = demo::DemoTreeSprites;

}  // namespace testsupport

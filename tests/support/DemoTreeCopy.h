#pragma once
// The demo tree, written once per test run and shared: ctest's DemoTree fixture writes it into
// the build folder before the tests that need it, and each test gets a copy of its own, so that
// what a test changes stays its own. Run outside ctest, or built after the shared tree was
// written, a test program writes the tree once for itself and copies that.

#include <filesystem>
#include <memory>
#include <string>

class KTFrameHolder;

namespace testsupport {

// The demo tree copied into root (made when missing); false with the reason in error.
bool CopyDemoTree(const std::filesystem::path& root, std::string& error);

// While it lives, effects have their sprites: the tree's sprite bank is loaded into a frame
// holder, and the sprite scripts of effects (the patches' and the level's) are read from the
// tree's animations folder; the profiles read go with it.
class DemoEffectSprites {
public:
    explicit DemoEffectSprites(const std::filesystem::path& root);
    ~DemoEffectSprites();
    DemoEffectSprites(const DemoEffectSprites&) = delete;
    DemoEffectSprites& operator=(const DemoEffectSprites&) = delete;

private:
    std::string m_previous;
    std::unique_ptr<KTFrameHolder> m_frames;
};

}  // namespace testsupport

/*
 * Picks one source tree per process on the first call, then copies it into each caller's folder.
 * The shared tree serves if its stamp passes the age check; otherwise a scratch tree is written,
 * and later calls reuse that outcome.
 */
#include "support/DemoTreeCopy.h"

#include <memory>
#include <mutex>
#include <system_error>

#include "game/app/KTLaunchSettings.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "support/TestSupport.h"
#include "tools/DemoTree.h"

namespace testsupport {
namespace {

namespace fs = std::filesystem;

// The fixture's tree, when its stamp is newer than this program: a program built after the
// tree was written may hold a newer writer.
bool SharedTreeIsCurrent(const fs::path& tree, const fs::path& stamp)
{
    std::error_code ec;
    if (!fs::is_directory(tree, ec) || !fs::exists(stamp, ec)) return false;
    const fs::file_time_type written = fs::last_write_time(stamp, ec);
    if (ec) return false;
    // This link exists only where Linux-style procfs does; elsewhere the error makes the shared
    // tree count as stale.
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return false;
    const fs::file_time_type built = fs::last_write_time(program, ec);
    // Equal times count as current.
    return !ec && written >= built;
}

}  // namespace

bool CopyDemoTree(const fs::path& root, std::string& error)
{
    static std::once_flag once;
    static fs::path source;
    static std::string failure;
    // Static because source may point into its folder, which later calls still copy from.
    static std::unique_ptr<ScratchDir> own;
    std::call_once(once, [] {
        const fs::path shared = MARROWGATE_DEMO_TREE;
        if (SharedTreeIsCurrent(shared, MARROWGATE_DEMO_TREE ".stamp")) {
            source = shared;
            return;
        }
        own = std::make_unique<ScratchDir>();
        source = own->Path() / "demo";
        // An empty source marks failure; the write is not retried, so later calls return the same
        // text.
        if (!demo::WriteDemoTree(source, failure)) source.clear();
    });
    if (source.empty()) {
        error = failure;
        return false;
    }
    std::error_code ec;
    fs::create_directories(root, ec);
    // Files of the same name are replaced, but others already in root stay.
    fs::copy(source, root, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) {
        error = "copying the demo tree into " + root.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace testsupport

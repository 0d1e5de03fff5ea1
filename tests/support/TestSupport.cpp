/*
 * Implements the tests' scoped helpers and their plain file access. Each guard changes a folder,
 * the current directory or a report hook in its constructor and restores or clears it in its
 * destructor, so a test left early by an exception still cleans up.
 */
#include "support/TestSupport.h"

#include <fstream>
#include <iterator>
#include <random>

#include "QFLibNG/QFErrorReporter.h"

namespace testsupport {

ScratchDir::ScratchDir()
{
    std::random_device rd;
    for (;;) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("marrowgate-test-" + std::to_string(rd()) + std::to_string(rd()));
        // The answer is false when the folder exists already; the loop then draws another name
        // instead of sharing it.
        if (std::filesystem::create_directory(candidate)) {
            m_path = candidate;
            return;
        }
    }
}

ScratchDir::~ScratchDir()
{
    // With an error code a failed removal is ignored, while a throw out of a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

CurrentDirIn::CurrentDirIn(const std::filesystem::path& folder) : m_previous(std::filesystem::current_path())
{
    std::filesystem::current_path(folder);
}

CurrentDirIn::~CurrentDirIn()
{
    std::error_code ec;
    std::filesystem::current_path(m_previous, ec);
}

namespace {
int g_fatalThrowsDepth = 0;
}  // namespace

FatalThrows::FatalThrows()
{
    // Two nested guards take the depth to 2 and back to 0: the first sets the hook, the last one
    // to end drops it.
    if (g_fatalThrowsDepth++ > 0) return;
    SetFatalHook([](const char* file, int32_t line, const char* format) {
        throw FatalReport(file ? file : "", line, format ? format : "");
    });
}

FatalThrows::~FatalThrows()
{
    if (--g_fatalThrowsDepth == 0) SetFatalHook(nullptr);
}

CollectWarnings::CollectWarnings()
{
    SetWarningCallback([this](const std::string& text) { texts.push_back(text); });
}

CollectWarnings::~CollectWarnings() { SetWarningCallback(nullptr); }

void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void EmptyIntroSlideShow(const std::filesystem::path& root)
{
    WriteFile(root / "Data" / "Interface" / "Slideshow_in.pak", std::string());
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t CollectWarnings::Count(const std::string& text) const
{
    size_t n = 0;
    // The comparison adds 0 or 1, so a report holding the text twice counts once.
    for (const std::string& t : texts) n += t.find(text) != std::string::npos;
    return n;
}

}  // namespace testsupport

#pragma once
// Fixtures shared by every test program.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"

namespace testsupport {

// A fresh, empty folder under the system's temporary folder, removed with the object.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// While alive, the current directory is the given folder; the previous one comes back after.
class CurrentDirIn {
public:
    explicit CurrentDirIn(const std::filesystem::path& folder);
    ~CurrentDirIn();
    CurrentDirIn(const CurrentDirIn&) = delete;
    CurrentDirIn& operator=(const CurrentDirIn&) = delete;

private:
    std::filesystem::path m_previous;
};

// Thrown by the fatal hook that FatalThrows installs.
struct FatalReport : std::runtime_error {
    FatalReport(const std::string& source, int at, const std::string& text)
        : std::runtime_error(text), file(source), line(at), format(text)
    {
    }
    std::string file;
    int line;
    std::string format;
};

// While alive, a fatal report throws FatalReport instead of ending the process. Nested ones
// keep the hook until the outermost ends.
class FatalThrows {
public:
    FatalThrows();
    ~FatalThrows();
    FatalThrows(const FatalThrows&) = delete;
    FatalThrows& operator=(const FatalThrows&) = delete;
};

// Runs what and expects it to end in a fatal report of that format text; the report, if one
// came (its file and line for further checks).
template <class What>
std::optional<FatalReport> ExpectFatal(What&& what, const std::string& format)
{
    FatalThrows fatal;
    try {
        what();
    } catch (const FatalReport& report) {
        EXPECT_EQ(report.format, format);
        return report;
    }
    ADD_FAILURE() << "no fatal report; expected \"" << format << "\"";
    return std::nullopt;
}

// An archive round trip: write(file) into the file at path, then read(file) from it, both at
// the archive version when one is given. True when both steps answer true.
template <class Write, class Read>
bool RoundTrip(const std::filesystem::path& path, Write&& write, Read&& read,
               std::optional<uint32_t> version = std::nullopt)
{
    {
        QFFile out;
        if (out.Open(path, QFFile::ModeWrite) != 0) return false;
        if (version) out.SetVersion(*version);
        if (!write(out)) return false;
    }
    QFFile in;
    if (in.Open(path, QFFile::ModeRead) != 0) return false;
    if (version) in.SetVersion(*version);
    return read(in);
}

// While alive, collects the text of every report (warnings, and fatal ones before their hook).
class CollectWarnings {
public:
    CollectWarnings();
    ~CollectWarnings();
    CollectWarnings(const CollectWarnings&) = delete;
    CollectWarnings& operator=(const CollectWarnings&) = delete;

    const std::vector<std::string>& Texts() const { return texts; }
    // Whether some report contains the text, and how many do.
    bool Saw(const std::string& text) const { return Count(text) > 0; }
    size_t Count(const std::string& text) const;
    void Clear() { texts.clear(); }

    std::vector<std::string> texts;
};

// Writes bytes to a file, creating folders as needed.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& path);

// Empties the intro slide show of a demo tree in root: a start that would show three pictures
// for four seconds each goes on at once. For the tests that start the program or its road.
void EmptyIntroSlideShow(const std::filesystem::path& root);

}  // namespace testsupport

// Linked with the release log, the debug console and the process settings only, not the error
// reporter: the reporter writes through the log and the console, so neither may need it back.
#include <gtest/gtest.h>

#include <bzlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "QFLibNG/QFDebugConsole.h"
#include "QFLibNG/QFLog.h"
#include "QFLibNG/QFProcessSettings.h"

TEST(LogWithoutReporter, TheConsoleWritesItsLinesIntoTheLog)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "marrowgate-log-alone.log";
    std::filesystem::remove(path);
    QFLog& log = QFLog::GetInstance();
    ASSERT_TRUE(log.Open(path.string()));
    DebugPrint(QFDebugConsole::GetInstance(), "line %d", 7);
    log.Close();

    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    int error = BZ_OK;
    BZFILE* stream = BZ2_bzReadOpen(&error, file, 0, 0, nullptr, 0);
    char text[64] = {};
    const int n = BZ2_bzRead(&error, stream, text, sizeof text - 1);
    BZ2_bzReadClose(&error, stream);
    std::fclose(file);
    std::filesystem::remove(path);
    EXPECT_EQ(std::string(text, n > 0 ? size_t(n) : 0), "line 7\n\r\n");
    std::string dir;
    EXPECT_FALSE(GetCurrentDir(dir).empty());
}

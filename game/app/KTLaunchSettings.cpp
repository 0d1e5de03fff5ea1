/*
 * Holds the one global settings object and the start-up steps that fill it or act on it.
 * SetDefaults must come first, because it overwrites every field; command line options then change
 * single switches, and the registry values are built from the version fields. SelectLanguage
 * stands apart: it reads the registry and extends the file layer's search paths without touching
 * the settings.
 */
#include "game/app/KTLaunchSettings.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "QFLibNG/QFFile.h"
#include "platform/PlatformRegistry.h"

using platform::Registry;
using platform::RegistryStatus;

KTLaunchSettings g_launchSettings;

const char* const kProductRegistryKey = "HKEY_LOCAL_MACHINE\\Software\\Quillfen Software\\Marrowgate 1.0";

const char* const kLanguageIds[8] = {"1031", "1033", "1036", "1040", "2070", "3082", "2057", "1041"};

// Assigns every field, so a second call would throw away whatever the command line had switched.
void KTLaunchSettings::SetDefaults()
{
    majorVersion = 1;
    minorVersion = 1;
    buildNumber = 0;
    versionQuery = 0;
    versionSuffix.clear();
    savegameFolder = "Data\\Savegame";
    levelsFolder = "Data\\Levels";
    soundsFolder = "Data\\Sounds";
    musicsFolder = "Data\\Musics";
    charactersFolder = "Data\\Characters";
    animationsFolder = "Data\\Animations";
    configurationFolder = "Data\\Configuration";
    interfaceFolder = "Data\\Interface";
    textFolder = "Data\\Text";
    cinematicsFolder = "Data\\Cinematics";
    // Unlike the other folders this one ends in a separator, so code that joins a file name to it
    // must not treat them alike.
    paletteFolder = "Data\\Palette\\";
    leaveRequest = false;
    debugBanner = true;
    fullScreen = true;
    checkSoundData = false;
    scriptsOn = true;
    soundOn = true;
    leaveAfterOptions = false;
    bloodOn = false;
    command46Flag = false;
}

namespace {

// The stored value becomes a search path of the file layer: a name of a folder in the game's
// folder is taken, a value that could lead out of it (a path separator or "..") is not.
bool IsPlainFolderName(const std::string& name)
{
    // "1031" passes; an empty value, "a\b" and ".." do not. The test for two dots is plain text
    // search, so a name such as "a..b" is refused as well.
    return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos;
}

}  // namespace

// The stored choice wins if it is a plain name and exists. Otherwise the first existing folder of
// kLanguageIds is taken, so the order of that table is the order of preference. At most one search
// path is added, and none when the result is empty.
std::string SelectLanguage()
{
    std::string stored;
    if (Registry::QueryString(kProductRegistryKey, "Language", stored, 12) == RegistryStatus::Ok &&
        IsPlainFolderName(stored) && FileExists(stored)) {
        AddSearchPath(stored);
        return stored;
    }
    for (const char* id : kLanguageIds) {
        if (FileExists(id)) {
            AddSearchPath(id);
            return id;
        }
    }
    return {};
}

// The pointers refer into text itself, so the buffer must be writable and outlive the result. "a
// b" with two blanks gives "a", "" and "b", and an empty text gives one empty argument. Quotes
// have no special meaning.
std::vector<char*> SplitCommandLine(char* text)
{
    std::vector<char*> arguments{text};
    for (char* p = text; *p; ++p) {
        // Overwriting the blank with the terminator does not end the loop, because p moves on
        // before the next test.
        if (*p == ' ') {
            *p = '\0';
            arguments.push_back(p + 1);
        }
    }
    return arguments;
}

// Options match whole and in exact case. On false the index is left where it was, so a caller
// looping over the arguments must step past an unknown one itself.
bool ParseCommandLineOption(char** arguments, int32_t& index, int32_t count)
{
    if (index < 0 || index >= count) return false;
    const char* option = arguments[index];
    KTLaunchSettings& s = g_launchSettings;
    if (std::strcmp(option, "-NOSCRIPT") == 0) {
        s.scriptsOn = false;
    } else if (std::strcmp(option, "-CHECKSOUNDDATA") == 0) {
        s.checkSoundData = true;
    } else if (std::strcmp(option, "-SETREG") == 0) {
        s.leaveAfterOptions = true;
    } else if (std::strcmp(option, "-GETMAJORVER") == 0) {
        // Only records the question; a later version option replaces an earlier one.
        s.versionQuery = 1;
    } else if (std::strcmp(option, "-GETMINORVER") == 0) {
        s.versionQuery = 2;
    } else if (std::strcmp(option, "-GETBUILZUNK") == 0) {
        s.versionQuery = 3;
    } else if (std::strcmp(option, "-EXTRACTHUNK") == 0) {
        // The file is written at once, during parsing, not after the remaining options are read.
        WriteHunkConfig();
        s.leaveAfterOptions = true;
    } else {
        return false;
    }
    ++index;
    return true;
}

bool WriteVersionToRegistry()
{
    // No result is looked at: a store that cannot be written loses these values, and the
    // game runs on without them.
    const KTLaunchSettings& s = g_launchSettings;
    Registry::CreateKey(kProductRegistryKey);
    Registry::SetDword(kProductRegistryKey, "Major Version", s.majorVersion);
    Registry::SetDword(kProductRegistryKey, "Minor Version", s.minorVersion);
    Registry::SetDword(kProductRegistryKey, "Build", s.buildNumber);
    std::error_code ec;
    std::filesystem::path here = std::filesystem::current_path(ec);
    // The error-code form of current_path does not throw. If it fails, "Path" is left unwritten.
    if (!ec) Registry::SetString(kProductRegistryKey, "Path", here.string());
    char id[256];
    // With the default version 1, 1, 0 and an empty suffix this gives "v1.1.000 ()". A long suffix
    // is cut to fit the buffer.
    std::snprintf(id, sizeof id, "v%d.%d.%03d (%s)", s.majorVersion, s.minorVersion, s.buildNumber,
                  s.versionSuffix.c_str());
    Registry::SetString(kProductRegistryKey, "ID", id);
    return true;
}

namespace {

// Packs four letters with the first in the highest byte: "MASK" becomes 0x4D41534B, or 1296126795.
// The array size of 5 makes the compiler reject a literal that is not four letters plus its
// terminator, hence the blanks in short tags.
constexpr int32_t Tag(const char (&letters)[5])
{
    return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(letters[0])) << 24) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(letters[1])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(letters[2])) << 8) |
                                static_cast<uint32_t>(static_cast<unsigned char>(letters[3])));
}

// The format must take the tag first and the version second, both as %d.
struct HunkLine {
    const char* format;
    int32_t tag;
    int32_t version;
};

// The chunk versions this program reads and writes; short tags are padded with blanks.
const HunkLine kHunkLines[] = {
    {"Mask[ %d, %d ]\n", Tag("MASK"), 1},          {"Motion[ %d, %d ]\n", Tag("MOVE"), 1},
    {"Animation[ %d, %d ]\n", Tag("ANIM"), 2},     {"Sight[ %d, %d ]\n", Tag("SGHT"), 2},
    {"Miscellaneous[ %d, %d ]\n", Tag("MISC"), 2}, {"Bond[ %d, %d ]\n", Tag("BOND"), 1},
    {"Patch[ %d, %d ]\n", Tag("PAT "), 12},        {"Sound[ %d, %d ]\n", Tag("SND "), 1},
    {"Material[ %d, %d ]\n", Tag("MAT "), 1},      {"Lift[ %d, %d ]\n", Tag("LIFT"), 2},
    {"Building[ %d, %d ]\n", Tag("BUIL"), 4},      {"Light[ %d, %d ]\n", Tag("LZ2 "), 1},
    {"Jump[ %d, %d ]\n", Tag("JZ  "), 3},          {"Header[ %d, %d ]\n", Tag("HEAD"), 3},
    {"Actor[ %d, %d ]\n", Tag("ELEM"), 2},         {"Tactic[ %d, %d ]\n", Tag("AI  "), 1},
    {"Mobile[ %d, %d ]\n", Tag("CART"), 2},        {"Path[ %d, %d ]\n", Tag("PWAY"), 2},
    {"Scroll[ %d, %d ]\n", Tag("PARC"), 3},        {"Bonus[ %d, %d ]\n", Tag("BONU"), 2},
    {"Script[ %d, %d ]\n", Tag("SCRP"), 1},        {"Tenant[ %d, %d ]\n", Tag("GUYS"), 2},
};

}  // namespace

void WriteHunkConfig()
{
    QFFile file;
    file.Open("hunk.cfg", QFFile::ModeWrite);
    for (const HunkLine& line : kHunkLines) {
        char text[64];
        // The first line comes out as "Mask[ 1296126795, 1 ]". The returned length excludes the
        // terminator, so the file holds text only. Every line must stay under 64 characters, since
        // snprintf reports the uncut length; the longest now has 31.
        int length = std::snprintf(text, sizeof text, line.format, line.tag, line.version);
        if (length > 0) file.ReadWrite(text, static_cast<uint32_t>(length));
    }
    file.Close();
}

#pragma once
// The process-wide launch settings: the program's version, its data folders and the switches
// that the command line and the subsystems set and read. Also the command line itself, the
// product's registry values and the chunk-version file.

#include <cstdint>
#include <string>
#include <vector>

struct KTLaunchSettings {
    uint16_t majorVersion = 0;
    uint16_t minorVersion = 0;
    uint16_t buildNumber = 0;
    uint16_t versionQuery = 0;  // 0 none, 1 major, 2 minor, 3 build
    std::string versionSuffix;
    std::string savegameFolder;
    std::string levelsFolder;
    std::string soundsFolder;
    std::string musicsFolder;
    std::string charactersFolder;
    std::string animationsFolder;
    std::string configurationFolder;
    std::string interfaceFolder;
    std::string textFolder;
    std::string cinematicsFolder;
    std::string paletteFolder;
    bool leaveRequest = false;
    bool debugBanner = false;
    bool fullScreen = false;
    bool checkSoundData = false;
    bool scriptsOn = false;
    bool soundOn = false;  // off: the sound system reaches no library and answers success
    bool leaveAfterOptions = false;
    bool bloodOn = false;
    bool command46Flag = false;

    // Applied once by the entry, before the language choice and the command line.
    void SetDefaults();
};

// Built before the entry runs, all empty and zero until the entry gives it its defaults.
extern KTLaunchSettings g_launchSettings;

// The product's key; every value of this program lives below it.
extern const char* const kProductRegistryKey;

// The language ids a folder of texts may be named by, in the order they are tried.
extern const char* const kLanguageIds[8];

// Chooses the language folder and adds it as a search path of the file layer; returns the
// folder chosen, empty when none exists.
std::string SelectLanguage();

// Cuts text at every blank, in place: n blanks give n + 1 arguments, empty ones included.
std::vector<char*> SplitCommandLine(char* text);

// Handles the argument at index: true and index advanced when it is an option, else false.
bool ParseCommandLineOption(char** arguments, int32_t& index, int32_t count);

// The version values, the program's folder and its ID text, written at every start.
bool WriteVersionToRegistry();

// Writes "hunk.cfg": the tag and version of every chunk kind this program reads and writes.
void WriteHunkConfig();

#pragma once
// What the running mission asks of the developer console: marked-up lines on its overlay, the
// world it works on, its code entry and its deletion at the end of the mission.

#include <cstdint>
#include <string>

class KTConsoleServices {
public:
    virtual ~KTConsoleServices() = default;

    virtual void PrintConsoleMarkup(const std::string& line) = 0;
    virtual void GiveConsoleWorld() = 0;
    // One typed key for the code entry; false when the line is finished.
    virtual bool CheatConsoleKey(uint16_t key) = 0;
    virtual void DeleteConsole() = 0;

    static KTConsoleServices& Get();
    static void Set(KTConsoleServices* services);  // nullptr: no console
};

#pragma once
// The developer console as the running mission reaches it: lines printed on its overlay, the
// mission's world handed to it when the frame loop starts, the code entry's keys and its end
// with the mission. The mission's debug drawing kit comes and goes with the world.

#include <memory>

#include "game/app/KTConsoleServices.h"

class KTDebugDraw;

class KTCheatConsoleServices : public KTConsoleServices {
public:
    KTCheatConsoleServices();
    ~KTCheatConsoleServices() override;
    KTCheatConsoleServices(const KTCheatConsoleServices&) = delete;
    KTCheatConsoleServices& operator=(const KTCheatConsoleServices&) = delete;

    void PrintConsoleMarkup(const std::string& line) override;
    // Also makes the mission's debug drawing kit and installs it as the level's.
    void GiveConsoleWorld() override;
    bool CheatConsoleKey(uint16_t key) override;
    // The kit goes with the console.
    void DeleteConsole() override;

    KTDebugDraw* DebugDraw() const { return m_debugDraw.get(); }

private:
    void DeleteDebugDraw();

    std::unique_ptr<KTDebugDraw> m_debugDraw;
};

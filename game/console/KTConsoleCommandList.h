#pragma once
// The console's commands in the order they were registered, which decides matching, HELP and
// Tab completion. The list owns its commands.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/console/KTConsoleCommand.h"

class KTConsoleCommandList {
public:
    void Append(std::unique_ptr<KTConsoleCommand> command) { m_commands.push_back(std::move(command)); }
    uint32_t Count() const { return static_cast<uint32_t>(m_commands.size()); }
    const KTConsoleCommand& At(uint32_t index) const { return *m_commands[index]; }
    // The first command that matches the typed words, null for none.
    const KTConsoleCommand* FindMatch(const std::vector<std::string>& typed) const;

private:
    std::vector<std::unique_ptr<KTConsoleCommand>> m_commands;
};

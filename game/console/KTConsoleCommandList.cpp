/*
 * Searches the commands in registration order; the earliest match hides later ones.
 */
#include "game/console/KTConsoleCommandList.h"

const KTConsoleCommand* KTConsoleCommandList::FindMatch(const std::vector<std::string>& typed) const
{
    for (const auto& command : m_commands)
        if (command->Matches(typed)) return command.get();
    return nullptr;
}

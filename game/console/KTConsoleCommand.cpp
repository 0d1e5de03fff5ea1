/*
 * Keeps one console command's words, help and handler, and compares typed words with its own.
 */
#include "game/console/KTConsoleCommand.h"

#include <algorithm>

KTConsoleCommand::KTConsoleCommand(std::vector<std::string> words, std::string help, KTConsoleHandler handler)
    : m_words(std::move(words)), m_help(std::move(help)), m_handler(std::move(handler))
{
}

bool KTConsoleCommand::Matches(const std::vector<std::string>& typed) const
{
    // With no typed words nothing is compared, so an empty line matches.
    const size_t shared = std::min(typed.size(), m_words.size());
    for (size_t i = 0; i < shared; ++i)
        if (typed[i] != m_words[i]) return false;
    return true;
}

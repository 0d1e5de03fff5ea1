#pragma once
// One command of the developer console: its text as upper-case words, the line HELP shows for
// it and the handler that runs it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KTCheatConsole;

// Called with the typed words: word 0 is the command's first word, the words beyond the
// command's own are its arguments.
// A table of commands shares one handler over the rows, each row's bound to it.
using KTConsoleHandler =
    std::function<void(KTCheatConsole& console, uint32_t wordCount, const std::vector<std::string>& words)>;

class KTConsoleCommand {
public:
    KTConsoleCommand(std::vector<std::string> words, std::string help, KTConsoleHandler handler);

    uint32_t WordCount() const { return static_cast<uint32_t>(m_words.size()); }
    const std::vector<std::string>& Words() const { return m_words; }
    const std::string& Help() const { return m_help; }
    const KTConsoleHandler& Handler() const { return m_handler; }

    // Every typed word that has a counterpart among the command's words equals it: a line with
    // fewer words than the command still matches, further words are arguments.
    bool Matches(const std::vector<std::string>& typed) const;

private:
    std::vector<std::string> m_words;
    std::string m_help;
    KTConsoleHandler m_handler;
};

/*
 * Edits a command line key by key, completes its words, and on Return records the line and runs it
 * through the matching handler. OnKey drives everything: it stores the line in a ring of ten
 * before Execute, which splits it, tries to unlock, looks the command up and clears the line. The
 * lock decides which command list applies, and Tab completion works only once it is open.
 */
#include "game/console/KTCheatConsole.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "game/app/KTArchive.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTLaunchSettings.h"
#include "game/console/KTConsoleCommandTable.h"
#include "game/console/KTConsoleOverlay.h"
#include "game/world/KTEngine.h"
#include "platform/PlatformRegistry.h"

namespace {

KTCheatConsole* g_console = nullptr;

char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Upper-case digits are refused, because Execute compares the stored text with the computed digest
// character by character.
bool IsDigest(const std::string& text)
{
    return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

std::unique_ptr<KTConsoleCommand> MakeCommand(const std::string& text, KTConsoleHandler handler,
                                              const std::string& help)
{
    return std::make_unique<KTConsoleCommand>(KTCheatConsole::SplitWords(text), help, handler);
}

}  // namespace

KTCheatConsole* KTCheatConsole::GetInstance()
{
    if (!g_console) g_console = new KTCheatConsole;
    return g_console;
}

void KTCheatConsole::DeleteInstance() { delete g_console; }

// The command lists are members and already constructed when the body runs, so the table can add
// to them from here.
KTCheatConsole::KTCheatConsole() { KTConsoleCommandTable::Register(*this); }

KTCheatConsole::~KTCheatConsole()
{
    // Only the shared console clears the shared pointer, so destroying a separately made one
    // leaves it in place. After DeleteInstance the next GetInstance builds a new console.
    if (g_console == this) g_console = nullptr;
}

void KTCheatConsole::AddCommand(const std::string& text, KTConsoleHandler handler, const std::string& help)
{
    m_developer.Append(MakeCommand(text, handler, help));
}

void KTCheatConsole::AddPublicCommand(const std::string& text, KTConsoleHandler handler,
                                      const std::string& help)
{
    m_public.Append(MakeCommand(text, handler, help));
}

const KTConsoleCommandList& KTCheatConsole::GetCommandList() const
{
    return m_locked ? m_public : m_developer;
}

std::vector<std::string> KTCheatConsole::SplitWords(const std::string& text)
{
    // Starting with one word means even an empty text yields a single empty word, so callers may
    // use front(). "A  B", with two blanks, gives "A", "" and "B".
    std::vector<std::string> words(1);
    for (char c : text) {
        if (c == ' ')
            words.emplace_back();
        else
            words.back() += UpperCase(c);
    }
    return words;
}

bool KTCheatConsole::OnKey(uint16_t key)
{
    // Other control codes and 129 to 255 are swallowed without a redraw, and the console stays
    // open.
    const bool control = key < 32 && key != kBackspace && key != kTab && key != kReturn;
    if (control || (key >= 129 && key <= 255)) return true;
    switch (key) {
        case kBackspace:
            if (m_cursor > 0) m_line.erase(--m_cursor, 1);
            m_lineChanged = true;
            break;
        case kTab:
            // The first Tab after an edit saves the line and cursor; later Tabs reuse them, so the
            // prefix remains what was typed and not the word just completed. Left and Right do not
            // count as edits and leave the cycle running.
            if (m_lineChanged) {
                m_lineChanged = false;
                m_completionPosition = 0;
                m_completionSource = m_line;
                m_completionCursor = m_cursor;
            }
            CompleteWord();
            break;
        case kReturn:
            m_lineChanged = true;
            if (m_line.empty()) {
                KTConsoleOverlay::Get().Hide();
                return false;
            }
            // The line is stored and the index advanced before Execute, which empties the line and
            // may call Unlock, which clears the slot just behind the index.
            m_history[m_historyIndex] = m_line;
            m_historyIndex = static_cast<uint16_t>((m_historyIndex + 1) % kHistorySize);
            Execute();
            if ((m_world && m_world->EndNow()) || m_leaveRequest) {
                m_leaveRequest = false;
                KTConsoleOverlay::Get().Hide();
                return false;
            }
            break;
        case kUp:
            // Adding the size before subtracting keeps the step in range: from slot 0 it goes to
            // (0 + 10 - 1) % 10 = 9.
            m_historyIndex = static_cast<uint16_t>((m_historyIndex + kHistorySize - 1) % kHistorySize);
            Recall(m_historyIndex);
            break;
        case kDown:
            m_historyIndex = static_cast<uint16_t>((m_historyIndex + 1) % kHistorySize);
            Recall(m_historyIndex);
            break;
        case kLeft:
            if (m_cursor > 0) --m_cursor;
            break;
        case kRight:
            if (m_cursor < m_line.size()) ++m_cursor;
            break;
        case kDelete:
            if (m_cursor < m_line.size()) {
                m_line.erase(m_cursor, 1);
                m_lineChanged = true;
            }
            break;
        default:
            if (key >= 32 && key <= 128 && m_line.size() < kLineLength) {
                m_line.insert(m_line.begin() + m_cursor, UpperCase(static_cast<char>(key)));
                ++m_cursor;
                m_lineChanged = true;
            }
            break;
    }
    RedrawInput();
    return true;
}

void KTCheatConsole::Recall(size_t slot)
{
    // The slot is copied, so editing a recalled line leaves the history as it was until Return
    // stores it anew.
    m_line = m_history[slot];
    m_cursor = static_cast<uint16_t>(m_line.size());
    m_lineChanged = true;
}

void KTCheatConsole::RedrawInput() { KTConsoleOverlay::Get().DrawInput(m_cursor, m_line); }

void KTCheatConsole::CompleteWord()
{
    if (m_locked) return;
    const KTConsoleCommandList& list = GetCommandList();
    const uint32_t count = list.Count();
    if (count == 0) return;
    const std::string& source = m_completionSource;
    const size_t end = std::min<size_t>(m_completionCursor, source.size());
    // An end of 0 is handled apart because end - 1 would wrap round. For "HELP WEA" with the
    // cursor at 8, the blank is at 4, the word starts at 5 and the prefix is "WEA".
    const size_t blank = end == 0 ? std::string::npos : source.rfind(' ', end - 1);
    const size_t start = blank == std::string::npos ? 0 : blank + 1;
    const std::string prefix = source.substr(start, end - start);
    for (uint32_t step = 1; step <= count; ++step) {
        // The search begins after the last match and comes back to it last: with three commands
        // and position 2 it tests 0, 1, 2. A sole match is therefore found again.
        const uint32_t index = (m_completionPosition + step) % count;
        const std::string& first = list.At(index).Words().front();
        if (first.compare(0, prefix.size(), prefix) != 0) continue;
        // The line keeps its limit: a completed word that would carry it past is cut there.
        m_line = (source.substr(0, start) + first + source.substr(end)).substr(0, kLineLength);
        // The cursor goes behind the completed word, or to the end of the line when the limit cut
        // it.
        m_cursor = static_cast<uint16_t>(std::min(start + first.size(), m_line.size()));
        m_completionPosition = index;
        return;
    }
}

std::string KTCheatConsole::UnlockDigest()
{
    std::string stored;
    // Room for the 32 digits and the terminator: a longer value is no digest.
    if (platform::Registry::QueryString(kProductRegistryKey, kUnlockDigestValue, stored, 33) !=
        platform::RegistryStatus::Ok)
        return {};
    return IsDigest(stored) ? stored : std::string();
}

void KTCheatConsole::Execute()
{
    // The list of the line's start: the line that unlocks still runs among the public commands.
    const KTConsoleCommandList& list = GetCommandList();
    const std::vector<std::string> words = SplitWords(m_line);
    if (m_locked) {
        const std::string digest = UnlockDigest();
        // SplitWords has already upper-cased the word, so the stored digest must be that of its
        // upper-case form.
        if (!digest.empty() && ComputeClassSignature(words.front()).HexDigest() == digest) Unlock();
    }
    if (const KTConsoleCommand* command = list.FindMatch(words))
        command->Handler()(*this, static_cast<uint32_t>(words.size()), words);
    m_line.clear();
    m_cursor = 0;
}

// Relies on OnKey having stored the line and advanced the index; with the index at 0 the slot to
// clear is 9.
void KTCheatConsole::Unlock()
{
    m_locked = false;
    // The unlock word cannot be recalled.
    m_history[(m_historyIndex + kHistorySize - 1) % kHistorySize].clear();
    if (KTGameInputTranslator* translator = KTGameInputTranslator::GetInstance())
        translator->SetAlternateDefaults();
    Print("Praised be His Name.");
}

void KTCheatConsole::ShowHelp()
{
    PrintMarkup("Drybarrel Console Help File.");
    PrintMarkup("Available command in this release:");
    const KTConsoleCommandList& list = GetCommandList();
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const KTConsoleCommand& command = list.At(i);
        std::string line;
        for (const std::string& word : command.Words()) line += word + " ";
        line += command.Help();
        PrintMarkup(line.substr(0, kHelpLineLength));
    }
    PrintMarkup("");
}

std::string KTCheatConsole::Format(const char* format, ...)
{
    char text[kHelpLineLength + 1];
    va_list args;
    va_start(args, format);
    // Longer results are cut to 255 characters, and the last byte of the array always holds the
    // terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

void KTCheatConsole::Print(const std::string& line) { KTConsoleOverlay::Get().Print(line); }

void KTCheatConsole::PrintMarkup(const std::string& line) { KTConsoleOverlay::Get().PrintMarkup(line); }

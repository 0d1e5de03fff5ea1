#pragma once
// The running mission's one-line developer console. The game opens it on its code-entry
// message and hands it one key at a time until it asks to be closed. It keeps the edited line,
// the last ten entered lines and two command lists: the public one, usable at once, and the
// developer one, usable once the unlock word has been entered. The unlock word is known only
// by its MD5 digest, a setting of the product key ("ConsoleUnlockDigest", 32 lower-case
// hexadecimal digits); without one no word unlocks.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/console/KTConsoleCommandList.h"

class KTEngine;

class KTCheatConsole {
public:
    static constexpr size_t kLineLength = 131;
    static constexpr size_t kHistorySize = 10;
    static constexpr size_t kHelpLineLength = 255;
    static constexpr const char* kUnlockDigestValue = "ConsoleUnlockDigest";

    // Key codes beside the characters (the threaded input's WaitEvent).
    static constexpr uint16_t kBackspace = 8, kTab = 9, kReturn = 13;
    static constexpr uint16_t kUp = 257, kDown = 258, kLeft = 259, kRight = 260, kDelete = 261;

    // The mission's console, made on first use; DeleteInstance ends it, so that the next
    // mission's is fresh and locked.
    static KTCheatConsole* GetInstance();
    static void DeleteInstance();

    // Locked, with an empty line and history and the command table registered.
    KTCheatConsole();
    ~KTCheatConsole();
    KTCheatConsole(const KTCheatConsole&) = delete;
    KTCheatConsole& operator=(const KTCheatConsole&) = delete;

    // The text is split into upper-case words; the developer list, or the public one.
    void AddCommand(const std::string& text, KTConsoleHandler handler, const std::string& help);
    void AddPublicCommand(const std::string& text, KTConsoleHandler handler, const std::string& help);

    // One key code; false asks the caller to close the console.
    bool OnKey(uint16_t key);
    // Runs the line and empties it.
    void Execute();
    void ShowHelp();
    // The public list while locked, the developer list afterwards.
    const KTConsoleCommandList& GetCommandList() const;
    const KTConsoleCommandList& DeveloperCommands() const { return m_developer; }
    const KTConsoleCommandList& PublicCommands() const { return m_public; }

    // Every blank ends a word and every other character is upper-cased. There is one word more
    // than blanks, so two blanks in a row give an empty word.
    static std::vector<std::string> SplitWords(const std::string& text);
    // Tab: the next command of the current list whose first word begins with the word before
    // the cursor of the cycle's first Tab.
    void CompleteWord();

    // The running mission's world, set when its frame loop starts; null outside a mission.
    void SetWorld(KTEngine* world) { m_world = world; }
    KTEngine* World() const { return m_world; }
    // A command asks for the console to close after it.
    void RequestLeave() { m_leaveRequest = true; }

    // The commands' printers: plain, and with colour mark-up.
    void Print(const std::string& line);
    void PrintMarkup(const std::string& line);
    // A line made from a printf format and its values (at most 255 characters).
    static std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // The NPC that HONOLULU last sent away, by id; -1 for none.
    int32_t HolidayNpc() const { return m_holidayNpc; }
    void SetHolidayNpc(int32_t id) { m_holidayNpc = id; }

    const std::string& Line() const { return m_line; }
    uint16_t Cursor() const { return m_cursor; }
    const std::string& History(size_t slot) const { return m_history[slot]; }
    uint16_t HistoryIndex() const { return m_historyIndex; }
    bool IsLocked() const { return m_locked; }

private:
    // The setting's digest, empty when there is none or it is not 32 lower-case hex digits.
    static std::string UnlockDigest();
    void Unlock();
    void Recall(size_t slot);
    void RedrawInput();

    KTEngine* m_world = nullptr;
    std::string m_line;
    uint16_t m_cursor = 0;
    std::array<std::string, kHistorySize> m_history;
    uint16_t m_historyIndex = 0;
    bool m_locked = true;
    KTConsoleCommandList m_developer;
    KTConsoleCommandList m_public;
    std::string m_completionSource;
    uint16_t m_completionCursor = 0;
    bool m_lineChanged = true;
    uint32_t m_completionPosition = 0;
    bool m_leaveRequest = false;
    int32_t m_holidayNpc = -1;
};

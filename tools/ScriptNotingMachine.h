#pragma once
// A script machine for the tests of the handler callers: its natives tell the test what a
// handler saw, with the scripts' current self at that moment.
//   0  Note(what, value) -> 0; appends {what, value, current self} to Notes()
//   1  Hook(value)       -> what the test's hook answers for value (0 without a hook): a
//                           handler can run further handlers from inside itself
// The scriptable objects make this machine while a NotingScripts lives.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFSimpleVirtualMachine.h"

namespace scripttest {

class NotingMachine : public QFSimpleVirtualMachine {
public:
    NotingMachine();
    bool InitializeStaticExtensions() override;
    static std::unique_ptr<QFSimpleVirtualMachine> Make();
};

struct Note {
    int32_t what, value, self;
    bool operator==(const Note&) const = default;
};

// What the handlers noted, in order.
std::vector<Note>& Notes();
void SetHook(std::function<int32_t(int32_t)> hook);

// A handler (in the assembler's text form) that notes what with its first argument, or with 0
// when it has none, and returns result (or nothing when result is null).
std::string NotingHandler(const std::string& name, int32_t what, bool withArgument, const char* result);

// For its life: the program assembled from text is loaded (from a file in folder), the
// scriptable objects make noting machines, and scripts are on. At its end all is undone and
// the notes and the hook are cleared.
class NotingScripts {
public:
    NotingScripts(const std::string& text, const std::filesystem::path& folder);
    ~NotingScripts();
    NotingScripts(const NotingScripts&) = delete;
    NotingScripts& operator=(const NotingScripts&) = delete;
    bool Loaded() const { return m_loaded; }
    const std::string& Error() const { return m_error; }

private:
    bool m_scriptsWere;
    bool m_loaded = false;
    std::string m_error;
};

}  // namespace scripttest

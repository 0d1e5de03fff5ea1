/*
 * Loads a test script into the virtual machine and records what its handlers see. NotingHandler
 * writes handler text; NotingScripts assembles such text to a file, loads it and switches the
 * scriptable objects to NotingMachine, whose natives append to g_notes or ask g_hook. The notes
 * and the hook are globals shared by all machines, so only one NotingScripts should live at a
 * time.
 */
#include "tools/ScriptNotingMachine.h"

#include "QFLibNG/QFErrorReporter.h"
#include "game/level/KTScriptable.h"
#include "tools/ScriptAssembler.h"

namespace scripttest {

namespace {

std::vector<Note> g_notes;
std::function<int32_t(int32_t)> g_hook;

uint32_t NoteNative(VMNativeStack* stack)
{
    uint32_t a[2];
    if (!stack->PopArguments(a, 2)) {
        ReportError(false, "ScriptNotingMachine", __LINE__,
                    "Native Note needs 2 arguments, %d bytes pushed\n", stack->top);
        return 0;
    }
    g_notes.push_back(
        {static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]), KTScriptable::CurrentElement()});
    return 0;
}

uint32_t HookNative(VMNativeStack* stack)
{
    uint32_t a[1];
    if (!stack->PopArguments(a, 1)) return 0;
    return g_hook ? static_cast<uint32_t>(g_hook(static_cast<int32_t>(a[0]))) : 0;
}

}  // namespace

// Called here because a virtual call made in the base constructor would not reach this class's
// override.
NotingMachine::NotingMachine() { InitializeExtensionsOnce(); }

bool NotingMachine::InitializeStaticExtensions()
{
    SetNativeTable({NoteNative, HookNative});
    return true;
}

std::unique_ptr<QFSimpleVirtualMachine> NotingMachine::Make() { return std::make_unique<NotingMachine>(); }

std::vector<Note>& Notes() { return g_notes; }
void SetHook(std::function<int32_t(int32_t)> hook) { g_hook = std::move(hook); }

// The frame is 12 bytes: what at S0, the value at S4 and the result at S8. S4 starts at 0, and
// getparam overwrites it only when there is an argument.
std::string NotingHandler(const std::string& name, int32_t what, bool withArgument, const char* result)
{
    std::string text = "function " + name + "\n beginfunction 12, 0\n assignconsti S0, " +
                       std::to_string(what) + "\n assignconsti S4, 0\n";
    if (withArgument) text += " getparam S4, 0\n";
    text += " nativeparam S0\n nativeparam S4\n nativecall 0\n";
    if (result)
        text += std::string(" assignconsti S8, ") + result + "\n returnvalue S8\n";
    else
        text += " return\n";
    return text;
}

// Old state is dropped first; a failed load then returns with m_error set and the factory and
// script switch untouched.
NotingScripts::NotingScripts(const std::string& text, const std::filesystem::path& folder)
    : m_scriptsWere(KTScriptable::ScriptsOn())
{
    QFSimpleVirtualMachine::Shutdown();
    g_notes.clear();
    g_hook = nullptr;
    const std::filesystem::path file = folder / "noting.scb";
    if (!scriptasm::AssembleToFile(text, file.string(), m_error)) return;
    if (!QFSimpleVirtualMachine::Initialize((folder / "noting").string())) {
        m_error = file.string() + ": the machine did not load it";
        return;
    }
    m_loaded = true;
    KTScriptable::SetMachineFactory(&NotingMachine::Make);
    KTScriptable::SetScriptsOn(true);
}

NotingScripts::~NotingScripts()
{
    KTScriptable::SetScriptsOn(m_scriptsWere);
    KTScriptable::SetMachineFactory(nullptr);
    QFSimpleVirtualMachine::Shutdown();
    g_notes.clear();
    g_hook = nullptr;
}

}  // namespace scripttest

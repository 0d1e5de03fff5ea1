#include "game/level/KTScriptable.h"

#include "QFLibNG/QFSimpleVirtualMachine.h"

namespace {
bool g_scriptsOn = false;
int32_t g_currentElement = -1;
}  // namespace

KTScriptable::KTScriptable() = default;
KTScriptable::~KTScriptable() = default;

bool KTScriptable::BindClass(const std::string& className)
{
    if (!m_machine) m_machine = std::make_unique<QFSimpleVirtualMachine>();
    bound = m_machine->Bind(className) ? 1 : 0;
    if (bound) RegisterNatives();
    return bound != 0;
}

bool KTScriptable::Call(const std::string& function)
{
    if (!bound || !m_machine || !m_machine->HasFunction(function)) return false;
    return m_machine->CallFunction(function);
}

bool KTScriptable::SaveState(QFFile& file)
{
    if (!bound || !m_machine) return true;
    return m_machine->SaveState(file);
}

bool KTScriptable::ScriptsOn() { return g_scriptsOn; }
void KTScriptable::SetScriptsOn(bool on) { g_scriptsOn = on; }
int32_t KTScriptable::CurrentElement() { return g_currentElement; }
void KTScriptable::SetCurrentElement(int32_t id) { g_currentElement = id; }

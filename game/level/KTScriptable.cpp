/*
 * Binds objects to script classes through a virtual machine that each object owns, and saves the
 * values of the bound class. BindClass creates the machine on first use, and Call and SaveState do
 * nothing until a bind has succeeded. The host, the machine factory, the scripts-on switch and the
 * current element are globals shared by all objects, so the factory must be installed before the
 * first bind to have an effect.
 */
#include "game/level/KTScriptable.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/KTArchiveVersions.h"

namespace {
bool g_scriptsOn = false;
int32_t g_currentElement = -1;
KTScriptHost* g_host = nullptr;
KTScriptable::MachineFactory g_factory = nullptr;
}  // namespace

KTScriptHost* KTScriptHost::Get() { return g_host; }
void KTScriptHost::Set(KTScriptHost* host) { g_host = host; }

KTScriptable::KTScriptable()
{
    if (g_host) g_host->ScriptableMade();
}

KTScriptable::~KTScriptable() = default;

void KTScriptable::SetMachineFactory(MachineFactory factory) { g_factory = factory; }

bool KTScriptable::BindClass(const std::string& className)
{
    // A machine made earlier is kept when the object is bound again; only the binding changes.
    if (!m_machine && g_factory) m_machine = g_factory();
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

namespace {
bool StateFailed(const char* reason)
{
    return ReportError(false, "KTScriptable", __LINE__, "Serialize failed reason is %s", reason);
}
}  // namespace

bool KTScriptable::SerializeSavedState(QFFile& file, bool writtenBefore)
{
    if (file.Version() < KTArchiveVersion::ScriptStatePresence) return !writtenBefore || SaveState(file);
    // The scripts-on switch plays no part here, so a bound object's state is written even while
    // scripts are off.
    const bool bindable = bound && m_machine;
    uint8_t present = bindable ? 1 : 0;
    if (file.ReadWriteValue(present) < 0) return StateFailed(file.ErrorText().c_str());
    if (!present) return true;
    uint32_t size = 0;
    if (!file.IsReading()) {
        // The count goes before the values: written as 0, then set once they are out.
        const int32_t countAt = file.Tell();
        if (file.ReadWriteValue(size) < 0) return StateFailed(file.ErrorText().c_str());
        const int32_t start = file.Tell();
        if (!SaveState(file)) return false;
        const int32_t end = file.Tell();
        size = static_cast<uint32_t>(end - start);
        // With the count at 100 and values from 104 to 124, size becomes 20: it is written at 100,
        // then the position returns to 124 so that the next record follows the values.
        if (file.Seek(countAt, 0) != 0 || file.ReadWriteValue(size) < 0 || file.Seek(end, 0) != 0)
            return StateFailed(file.ErrorText().c_str());
        return true;
    }
    if (file.ReadWriteValue(size) < 0) return StateFailed(file.ErrorText().c_str());
    // Checked before any seek or read, so a damaged count cannot carry the reader beyond the file.
    if (size > file.Size() - file.Position())
        return StateFailed("a script state runs past the end of the file");
    const uint32_t start = file.Position();
    // The count is relative to the current position, so the skip lands on the next record without
    // knowing the class's members.
    if (!bindable || !ScriptsOn()) {
        if (file.Seek(static_cast<int32_t>(size), 1) != 0) return StateFailed(file.ErrorText().c_str());
        return true;
    }
    if (!SaveState(file)) return false;
    // Fewer or more bytes than recorded means the class's members differ from those saved, and
    // whatever follows would be read from the wrong place.
    if (file.Position() - start != size) return StateFailed("a script state's size differs from its class's");
    return true;
}

bool KTScriptable::ScriptsOn() { return g_scriptsOn; }
void KTScriptable::SetScriptsOn(bool on) { g_scriptsOn = on; }
int32_t KTScriptable::CurrentElement() { return g_currentElement; }
void KTScriptable::SetCurrentElement(int32_t id) { g_currentElement = id; }

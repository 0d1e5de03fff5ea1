/*
 * Runs named handlers of the class bound to a scriptable object and hands back a 32-bit result.
 * Run checks that a call is possible and that the class has the handler, then sets the current
 * element, pushes the arguments, seeds the return value and calls the machine. A small scope
 * object restores the previous current element on each way out, so handlers can nest. The record
 * of missing handlers is shared by all proxies until ForgetMissingHandlers empties it.
 */
#include "game/level/KTScriptProxy.h"

#include <set>
#include <string>
#include <utility>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/level/KTScriptable.h"

namespace {

// The class and handler pairs reported missing in this mission.
std::set<std::pair<std::string, std::string>>& MissingReported()
{
    static std::set<std::pair<std::string, std::string>> reported;
    return reported;
}

// Puts the current self back however the call ends.
class SelfScope {
public:
    // KeepSelf turns both the set and the later restore off, so a current element the handler
    // changes itself then stays changed.
    explicit SelfScope(int32_t self)
        : m_saved(KTScriptable::CurrentElement()), m_set(self != KTScriptProxy::KeepSelf)
    {
        if (m_set) KTScriptable::SetCurrentElement(self);
    }
    ~SelfScope()
    {
        if (m_set) KTScriptable::SetCurrentElement(m_saved);
    }
    SelfScope(const SelfScope&) = delete;
    SelfScope& operator=(const SelfScope&) = delete;

private:
    int32_t m_saved;
    bool m_set;
};

}  // namespace

bool KTScriptProxy::CanCall() const
{
    return KTScriptable::ScriptsOn() && m_object && m_object->IsBound() && m_object->Machine() &&
           m_object->Machine()->BoundClass();
}

bool KTScriptProxy::Has(const char* handler) const
{
    return CanCall() && m_object->Machine()->HasFunction(handler);
}

int32_t KTScriptProxy::Run(const char* handler, std::initializer_list<uint32_t> arguments, int32_t neutral,
                           int32_t self) const
{
    if (!CanCall()) return neutral;
    QFSimpleVirtualMachine& machine = *m_object->Machine();
    if (!machine.HasFunction(handler)) {
        // The machine would call into nothing: the class goes without the handler.
        const std::string className = machine.BoundClass()->name;
        // emplace reports true only for a pair not yet in the set, which limits the report to the
        // first miss.
        if (MissingReported().emplace(className, handler).second)
            ReportError(false, "KTScriptProxy", __LINE__, "The script class %s has no handler %s\n",
                        className.c_str(), handler);
        return neutral;
    }
    const SelfScope scope(self);
    for (uint32_t value : arguments) machine.PushParameter(&value, sizeof value);
    // Seeded before the call, because the result is read back from the machine afterwards.
    machine.SetReturnValue(&neutral);
    if (!machine.CallFunction(handler)) return neutral;
    int32_t result = neutral;
    machine.GetReturnValue(&result);
    return result;
}

void KTScriptProxy::ForgetMissingHandlers() { MissingReported().clear(); }

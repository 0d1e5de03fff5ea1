#pragma once
// The one caller of the named handlers of a scriptable object's bound class. The six proxies
// (KTActorScriptProxy, KTObjectScriptProxy, KTMissionScriptProxy, KTPatchScriptProxy,
// KTPathScriptProxy, KTSectorScriptProxy) name the handlers of their kind of object and run them
// through it. Every argument is a 32-bit value; elements travel as their handles
// (KTScriptHandle). With scripts off, without a script object or without a bound class nothing
// is called and the handler's neutral value is the answer.

#include <cstdint>
#include <initializer_list>

class KTScriptable;

class KTScriptProxy {
public:
    // The current self a call leaves as it is: the caller's own.
    static constexpr int32_t KeepSelf = INT32_MIN;

    // The object whose handlers run; null while no class is bound to it.
    explicit KTScriptProxy(KTScriptable* object) : m_object(object) {}

    // Whether a handler would run: scripts on, and a class bound to the object.
    bool CanCall() const;
    // Whether the bound class has the function (no call, no warning).
    bool Has(const char* handler) const;

    // Runs the handler with the arguments pushed in order and self as the current self (saved
    // and restored around it; KeepSelf leaves it). The handler's result, or neutral: when
    // nothing can be called, when the bound class lacks the handler (reported once per class
    // and handler) or when its run fails; a handler that ends without returning a value leaves
    // neutral as its result.
    int32_t Run(const char* handler, std::initializer_list<uint32_t> arguments, int32_t neutral,
                int32_t self = KeepSelf) const;

    // Forgets which missing handlers were reported: a new mission reports them anew.
    static void ForgetMissingHandlers();

private:
    KTScriptable* m_object;
};

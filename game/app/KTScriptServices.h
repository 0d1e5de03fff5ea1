#pragma once
// What the running mission asks of the mission script beyond the script machine, which loads
// the compiled file itself: the mission script's "PostInitialize" handler. The script host
// answers it; without one installed there is none.

class KTScriptServices {
public:
    virtual ~KTScriptServices() = default;

    virtual bool HasPostInitialize() = 0;
    virtual void CallPostInitialize() = 0;

    static KTScriptServices& Get();
    static void Set(KTScriptServices* services);  // nullptr: no mission script
};

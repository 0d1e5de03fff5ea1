#pragma once
// What the running mission asks of the mission script beyond the script machine, which loads
// the compiled file itself: the mission script's "PostInitialize" handler.

class KTScriptServices {
public:
    virtual ~KTScriptServices() = default;

    virtual bool HasPostInitialize() = 0;
    virtual void CallPostInitialize() = 0;

    static KTScriptServices& Get();
    static void Set(KTScriptServices* services);  // nullptr: the stand-in (KTStandIns.h)
};

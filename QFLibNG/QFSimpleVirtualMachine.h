#pragma once
// The script machine as the game uses it: the process's one program loaded from a compiled
// script file, binding by class name, calls by function name.

#include <string>

#include "QFLibNG/SCSerialize.h"
#include "QFLibNG/VMCore.h"

class QFSimpleVirtualMachine : public VMCore {
public:
    QFSimpleVirtualMachine();
    ~QFSimpleVirtualMachine() override;

    // Loads name + ".scb" into the shared program (appending to what is loaded).
    static bool Initialize(const std::string& name);
    // Empties the program at the end of a mission.
    static bool Shutdown();
    static bool IsLoaded() { return s_loaded; }
    static SCSerialize& Program();

    bool Bind(const std::string& className);
    bool IsBound() const { return m_bound; }

    std::string name;

private:
    static VMArray& Globals();
    static bool s_loaded;
    bool m_bound = false;
};

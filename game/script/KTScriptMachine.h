#pragma once
// The script machine of the game's scriptable objects: the plain machine with the game's
// native table, which the first machine of the process builds and the last one frees.

#include <memory>

#include "QFLibNG/QFSimpleVirtualMachine.h"

class KTScriptMachine : public QFSimpleVirtualMachine {
public:
    KTScriptMachine();
    bool InitializeStaticExtensions() override;

    // The factory the scriptable objects make their machines with.
    static std::unique_ptr<QFSimpleVirtualMachine> Make();
};

/*
 * Equips a script machine with the game's native table, installed from the constructor through the
 * base class's one-time setup.
 */
#include "game/script/KTScriptMachine.h"

#include "game/script/KTScriptNatives.h"

KTScriptMachine::KTScriptMachine() { InitializeExtensionsOnce(); }

bool KTScriptMachine::InitializeStaticExtensions()
{
    SetNativeTable(KTScriptNatives::Wrappers());
    return true;
}

std::unique_ptr<QFSimpleVirtualMachine> KTScriptMachine::Make()
{
    return std::make_unique<KTScriptMachine>();
}

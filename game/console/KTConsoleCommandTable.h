#pragma once
// The console's command table: every command with its help text, registered in the order that
// decides matching, HELP and Tab completion, the developer list first and the public one after.
// Each group of handlers lives in a file of its own; this table only lists them.

class KTCheatConsole;

class KTConsoleCommandTable {
public:
    static void Register(KTCheatConsole& console);
};

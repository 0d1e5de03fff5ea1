#pragma once
// The script-object base of the patches and the script sectors: an object a class of the
// mission script can be bound to, through which its handlers are called. While a handler about
// an element runs, that element is the scripts' current element.

#include <cstdint>
#include <memory>
#include <string>

class QFFile;
class QFSimpleVirtualMachine;

// What the script host (above this folder) hears of the scriptable objects.
class KTScriptHost {
public:
    virtual ~KTScriptHost() = default;
    // A scriptable object was made: an open sequence recording closes.
    virtual void ScriptableMade() = 0;
    // The mission world is going: what the scripts reserved in it is forgotten.
    virtual void WorldEnded() = 0;

    static KTScriptHost* Get();
    static void Set(KTScriptHost* host);
};

class KTScriptable {
public:
    KTScriptable();
    virtual ~KTScriptable();
    KTScriptable(const KTScriptable&) = delete;
    KTScriptable& operator=(const KTScriptable&) = delete;

    // Installs the script natives the object's class uses; the level's objects use none.
    virtual void RegisterNatives() {}

    // Binds the named class of the loaded program; false (with the machine's report) when the
    // program has no such class.
    bool BindClass(const std::string& className);
    bool IsBound() const { return bound != 0; }
    // Runs the bound class's function; false when nothing is bound or nothing ran.
    bool Call(const std::string& function);
    // The bound class's member values, by the archive's direction.
    bool SaveState(QFFile& file);
    // The member values as a savegame keeps them. From the presence version on: a presence
    // byte, then for a present state its byte count and the values, so that a reader without
    // scripts (or without the class bound) steps over them and one with it checks their size.
    // Before it: the values alone, exactly where the caller's own test (writtenBefore) says an
    // older savegame wrote them. False, reported, when the state cannot be read or written.
    bool SerializeSavedState(QFFile& file, bool writtenBefore);
    QFSimpleVirtualMachine* Machine() const { return m_machine.get(); }

    // Makes the machine an object binds a class with; without one (or when it gives none) a
    // plain machine without natives.
    using MachineFactory = std::unique_ptr<QFSimpleVirtualMachine> (*)();
    static void SetMachineFactory(MachineFactory factory);

    // The launch setting that switches the mission scripts on.
    static bool ScriptsOn();
    static void SetScriptsOn(bool on);
    // The element a running handler is about, by element id; -1 for none.
    static int32_t CurrentElement();
    static void SetCurrentElement(int32_t id);

    uint8_t bound = 0;

private:
    std::unique_ptr<QFSimpleVirtualMachine> m_machine;
};

#pragma once
// The script interpreter: one machine bound to a class of the program, holding that class
// instance's members, running its functions quad by quad. Frames of script-to-script calls
// live on the call stack; native calls go through a separate 12-argument buffer.
//
// Every operand lies within its block: proven once when the class is bound (VMCode), or checked
// as the quad runs where it cannot be proven. Every jump and native index is checked against its
// table. A fault (and integer division by zero or overflow) is reported with the class, function
// and quad index, and ends the call, leaving the machine as it was before the call.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "QFLibNG/SCSerialize.h"
#include "QFLibNG/VMArray.h"
#include "QFLibNG/VMCallStack.h"
#include "QFLibNG/VMCode.h"
#include "QFLibNG/VMNativeStack.h"

class QFFile;

// Saves or restores one native-typed script value by the archive's direction.
using VMTypeSerializer = void (*)(QFFile& archive, uint32_t* value);

class VMCore {
public:
    VMCore(SCSerialize& program, VMArray& globals);
    virtual ~VMCore();
    VMCore(const VMCore&) = delete;
    VMCore& operator=(const VMCore&) = delete;

    // Installs the process's native table; the engine's own version installs none.
    virtual bool InitializeStaticExtensions();
    // Called by a derived constructor once its overrides are in place: the first machine of
    // the process installs the natives.
    bool InitializeExtensionsOnce();

    bool Bind(const std::string& className);
    bool Unbind();
    bool PushParameter(const void* data, int32_t n)
    {
        if (n > 0) m_stack.pending.Append(data, n);
        return true;
    }
    // Runs the named function of the bound class to its end; false when nothing ran or the
    // call was ended by a fault.
    bool CallFunction(const std::string& functionName);
    bool HasFunction(const std::string& functionName) const;
    void GetReturnValue(void* out) const;
    // Sets the 4 bytes a call leaves unchanged when it ends without returning a value.
    void SetReturnValue(const void* in);
    // The 4 bytes a symbol reference addresses (locals and temporaries of the current frame),
    // or null when they lie outside their block or no frame is running.
    uint8_t* GetSymbolValuePtr(uint16_t reference);

    bool SaveState(QFFile& archive);
    static void RegisterTypeSerializer(const std::string& typeName, VMTypeSerializer serializer);
    static void ResetTypeSerializers();  // tests start from an empty registry

    // Runs every quad through the checked interpreter, as if nothing had been proven: tests
    // compare the two ways of running.
    static void SetCheckedOnly(bool on) { s_checkedOnly = on; }

    static int32_t NativeCount() { return static_cast<int32_t>(s_natives.size()); }
    static int32_t MachineCount() { return s_machineCount; }

    uint8_t State() const { return m_state; }
    const SCClass* BoundClass() const { return m_class; }
    VMArray& Members() { return m_members; }
    int32_t NativeTop() const { return m_native.top; }
    size_t FrameDepth() const { return m_stack.depth; }

protected:
    static void SetNativeTable(std::vector<VMNativeFunction> natives) { s_natives = std::move(natives); }

private:
    void Run(size_t baseDepth, int32_t nativeTop);
    // The interpreter that checks every operand; with oneStep it runs one quad and answers
    // whether the call goes on (false: it ended, normally or by a fault).
    bool RunChecked(size_t baseDepth, int32_t nativeTop, bool oneStep);
    void EndCall(size_t baseDepth, int32_t nativeTop);
    void Fault(int32_t ip, const char* format, ...) __attribute__((format(printf, 3, 4)));

    SCSerialize& m_program;
    VMArray& m_globals;
    VMCallStack m_stack;
    VMArray m_members;
    int32_t m_ip = 0;
    uint32_t m_returnValue = 0;
    uint8_t m_nativeBuffer[VMNativeStack::kBytes] = {};
    VMNativeStack m_native;
    uint32_t m_nativeReturn = 0;
    uint8_t m_state = 1;
    const SCClass* m_class = nullptr;
    const SCFunction* m_function = nullptr;
    const VMCode* m_code = nullptr;  // the bound class's decoded quads
    bool m_counted = false;
    bool m_faulted = false;

    static std::vector<VMNativeFunction> s_natives;
    static int32_t s_machineCount;
    static bool s_checkedOnly;
};

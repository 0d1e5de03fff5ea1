/*
 * Turns a compiler-side quad into the record stored in a program and hands out the compiler's
 * message texts. The quad's kind decides which operands are kept and whether each becomes a symbol
 * reference, a number or the bits of a float. An unresolved call adds a line to the caller's
 * messages and the conversion still completes, so the caller has to look at the messages to notice
 * it.
 */
#include "QFLibNG/SCQuad.h"

#include <cstdio>
#include <cstring>

namespace {

struct CompilerMessage {
    // The lowest verbosity at which the text is given out; the letter in the text plays no part.
    int32_t level;
    const char* text;
};

// The position is the message's index, one less than the number in its text: index 12 gives E13.
// Callers pass bare indices, so entries must keep their order.
const CompilerMessage kMessages[] = {
    {0, "E01:Syntax error"},
    {0, "E02:Variable already defined"},
    {0, "E03:Function already defined"},
    {1, "W04:Function already declared"},
    {0, "E05:Event already defined"},
    {1, "W06:Event already declared"},
    {0, "E07:Symbol not defined"},
    {0, "E08:Incompatibles types"},
    {0, "E09:Type of expression not expected"},
    {0, "E10:Instruction RETURN is required"},
    {0, "E11:Wrong type for return value"},
    {0, "W12:Instruction RETURN (value) is required"},
    {0, "E13:Method not defined"},
    {0, "E14:Method not declared"},
    {0, "E15:Wrong number of parameters"},
    {0, "E16:Type of one parameter is wrong"},
    {1, "W17:Native type already declared"},
    {1, "W18:Native function already declared"},
    {1, "W19:Unknown native type"},
    {0, "E20:Uncallable symbol"},
    {1, "E21:Symbol already defined"},
    {0, "E22:Class already defined"},
    {0, "E23:String without end"},
    {2, "W24:Visibility conflict between two variables(They have the same name, one of them is hidden.)"},
    {0, "E25:Unable to recover from previous error(s); stopping compilation"},
    {0, "E26:Declaration and definition dont match"},
    {0, "E27:Symbol is not a variable."},
    {0, "E28:Invalid break"},
    {0, "E29:Invalid continue"},
    {0, "E30:Case expression must be constant integer"},
    {0, "E31:Switch expression must be integer"},
};
constexpr int32_t kMessageCount = sizeof kMessages / sizeof kMessages[0];

uint32_t ValueOf(const SCQuadArg& arg)
{
    switch (arg.kind) {
        case SCQuadArg::Int:
            return static_cast<uint32_t>(arg.intValue);
        case SCQuadArg::Symbol:
            return static_cast<uint32_t>(arg.index);
        // The lower bound is the next float below -2^31, so -2^31 itself still converts, while
        // 2^31 does not. NaN fails both comparisons and gives 0. For example, -1.5 becomes -1 and
        // is returned as 0xFFFFFFFF.
        case SCQuadArg::Float:
            // Truncated like an int constant; values no int holds give 0.
            return arg.floatValue > -2147483904.0f && arg.floatValue < 2147483648.0f
                       ? static_cast<uint32_t>(static_cast<int32_t>(arg.floatValue))
                       : 0;
        default:
            return 0;
    }
}

uint32_t FloatBitsOf(const SCQuadArg& arg)
{
    // An int constant is converted by value before its bits are taken: 1 becomes 1.0f, stored as
    // 0x3F800000.
    float f = arg.kind == SCQuadArg::Float ? arg.floatValue : static_cast<float>(arg.intValue);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

uint16_t RefOf(const SCQuadArg& arg)
{
    // An operand that is no symbol gives 0, the same reference as a global at offset 0.
    return arg.kind == SCQuadArg::Symbol ? SCQuad::InitializeVMQuadSymbolWithSCQuadArg(arg) : 0;
}

}  // namespace

std::string SCGetCompilerMessage(int32_t index, int32_t verbosity)
{
    // With the default verbosity, index 3 (level 1) gives an empty string; index 23 needs
    // verbosity 2.
    if (index < 0 || index >= kMessageCount || kMessages[index].level > verbosity) return {};
    return kMessages[index].text;
}

uint16_t SCQuad::InitializeVMQuadSymbolWithSCQuadArg(const SCQuadArg& arg)
{
    // Only the offset bits of the index survive; the storage flag is then set beside them. Globals
    // carry no flag, and volatiles and parameters share one.
    uint16_t ref = static_cast<uint16_t>(arg.index) & kVMOffsetMask;
    switch (arg.storage) {
        case SCQuadArg::Global:
            break;
        case SCQuadArg::Member:
            ref |= VMStorageMember;
            break;
        case SCQuadArg::Volatile:
        case SCQuadArg::Parameter:
            ref |= VMStorageVolatile;
            break;
        case SCQuadArg::Temporary:
            ref |= VMStorageTemporary;
            break;
        default:
            // The reference is still returned, without a flag, and so reads as a global.
            std::fputs("SCQuad::InitializeVMQuadSymbolWithSCQuadArg: Unknown storage for symbol.\n", stdout);
            break;
    }
    return ref;
}

void SCQuad::InitializeVMQuadWithSCQuad(VMQuad& out, std::string& messages) const
{
    // Resetting the record first keeps operands of an earlier use out of the slots this kind does
    // not fill.
    out = VMQuad{};
    out.kind = kind;
    auto unresolved = [&](const char* what) {
        char line[600];
        std::snprintf(line, sizeof line, "InitializeVMQuadWithSCQuad(%s):%s (%s)\n", what,
                      SCGetCompilerMessage(12).c_str(), arg[0].name.c_str());
        messages += line;
    };
    switch (kind) {
        case Q_EMPTY:
            // The record keeps its full width (zero operands) so the file stays readable.
            std::puts("SCQuad::Serialize(): Serialize a Q_EMPTY(not initialized) instruction !");
            break;
        case Q_NOP:
        case Q_ENDFUNCTION:
        case Q_RETURN:
            break;
        case Q_PARAM:
        case Q_RETURNVALUE:
        case Q_GETRETURN:
        case Q_NATIVEPARAM:
        case Q_NATIVEGETRETURN:
            out.SetA(RefOf(arg[0]));
            break;
        case Q_BEGINFUNCTION:
            out.SetA(static_cast<uint16_t>(ValueOf(arg[1])));
            out.SetB(static_cast<uint16_t>(ValueOf(arg[2])));
            break;
        case Q_CALL:
        case Q_NATIVECALL:
            // A negative index, the default of an operand, marks a callee that was never resolved;
            // the target then keeps its reset value.
            if (arg[0].index < 0)
                unresolved(kind == Q_CALL ? "Q_CALL" : "Q_NATIVECALL");
            else
                out.SetT(static_cast<uint32_t>(arg[0].index));
            break;
        case Q_GOTO:
            out.SetT(ValueOf(arg[0]));
            break;
        // Here the number is operand 0 and the symbol operand 1, the reverse of the group below.
        case Q_SETPARAM:
            out.SetA(RefOf(arg[1]));
            out.SetN(ValueOf(arg[0]));
            break;
        // For the two conditional jumps the number is the target quad, which the loader checks
        // against the class's quad count.
        case Q_GETPARAM:
        case Q_IFNOTZERO:
        case Q_IFZERO:
        case Q_ASSIGNCONSTI:
            out.SetA(RefOf(arg[0]));
            out.SetN(ValueOf(arg[1]));
            break;
        case Q_ASSIGNCONSTF:
            out.SetA(RefOf(arg[0]));
            out.SetN(FloatBitsOf(arg[1]));
            break;
        case Q_ASSIGN:
        case Q_ASSIGNF:
        case Q_NEGI:
        case Q_NEGF:
        case Q_TOINT:
        case Q_TOFLOAT:
            out.SetA(RefOf(arg[0]));
            out.SetB(RefOf(arg[1]));
            break;
        default:
            // The remaining known kinds take up to three symbols; operands that are not symbols
            // are stored as 0.
            if (kind < Q_KIND_COUNT) {
                out.SetA(RefOf(arg[0]));
                out.SetB(RefOf(arg[1]));
                out.SetC(RefOf(arg[2]));
            } else {
                std::fputs("SCQuad::InitializeVMQuadWithSCQuad: Unknown SCQuad.\n", stdout);
            }
            break;
    }
}

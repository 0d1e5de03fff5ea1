/*
 * Runs the script functions of one bound class. Bind picks the class, sizes the member block and
 * fetches the decoded code; CallFunction pushes a frame and enters Run, whose fast loop executes
 * proven ops and hands the rest to RunChecked, a step at a time or for good. Both loops work on
 * the same frames, native argument stack and m_ip, so each writes its position back before the
 * other takes over. A return index of -1 marks the frame the host pushed, and popping it ends the
 * run. A failure goes through Fault or ReportError, then EndCall, which restores the state from
 * before the call.
 */
#include "QFLibNG/VMCore.h"

#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/VMCode.h"

// Load32, Store32 and the archive all copy a value's bytes as they lie, with no swapping anywhere,
// so a big-endian host would need conversions added in each of those places.
static_assert(std::endian::native == std::endian::little, "script values are stored little-endian as held");

// The fast loop dispatches through a table of label addresses where the compiler has them, and
// through a switch elsewhere (or when MG_VM_SWITCH_DISPATCH asks for it, to test that form).
#if defined(__GNUC__) && !defined(MG_VM_SWITCH_DISPATCH)
#define MG_VM_COMPUTED_GOTO 1
#else
#define MG_VM_COMPUTED_GOTO 0
#endif

// Shared by all machines and indexed by the T field of Q_NATIVECALL. An index past the end and an
// empty entry are treated alike: the call is reported and ends.
std::vector<VMNativeFunction> VMCore::s_natives;
// Counts only the machines that passed through InitializeExtensionsOnce, not every one
// constructed.
int32_t VMCore::s_machineCount = 0;
// Sends whole calls to RunChecked. Run reads it at the head of its outer loop, so a change made
// during a call takes effect after the next native call or slow step.
bool VMCore::s_checkedOnly = false;

namespace {

// A static inside the function is built on first use, so a registration made during another file's
// static initialization still finds a constructed list.
std::vector<std::pair<std::string, VMTypeSerializer>>& Serializers()
{
    static std::vector<std::pair<std::string, VMTypeSerializer>> registry;
    return registry;
}

// Goes through memcpy because a reference may name any byte offset in a block: nothing requires a
// multiple of four, and reading through a cast pointer would be undefined.
inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
// Takes the stored bits as a float; no numeric conversion happens here. That is the work of
// Q_TOFLOAT and Q_TOINT.
inline float LoadF(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreF(uint8_t* p, float v) { std::memcpy(p, &v, 4); }

// The bit pattern of 1.0f. Float comparisons store this as their true, where integer comparisons
// store 1. Both are nonzero bits, so the conditional jumps test either kind the same way.
constexpr uint32_t kFloatOne = 0x3F800000u;

// Truncation toward zero; NaN and values outside int give the x86 conversion's result.
inline int32_t FloatToInt(float f)
{
    // Both bounds are exclusive and exactly representable. -2147483904 is the next float below
    // -2147483648, so the smallest int itself still passes; above, the last float accepted is
    // 2147483520. NaN fails both comparisons, and the negation turns that into the minimum.
    if (!(f > -2147483904.0f && f < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

// Indexed by the top two bits of a reference, so the order must match base in Run and blockData in
// RunChecked.
const char* const kBlockNames[4] = {"global", "member", "volatile", "temporary"};

// The bound class's function of that name, the first if several share it. The host names a
// function on every call and names are short: compared here byte by byte, where a library
// comparison costs more than the call it finds.
const SCFunction* FunctionNamed(const SCClass& cls, const std::string& name)
{
    const size_t size = name.size();
    const char* const wanted = name.data();
    for (const auto& f : cls.functions) {
        // Equal lengths first: this keeps a prefix such as "Tick" from matching "TickAll", and
        // lets the loop below use one bound for both strings.
        if (f->name.size() != size) continue;
        const char* const have = f->name.data();
        size_t i = 0;
        while (i < size && have[i] == wanted[i]) ++i;
        // The pointer stays owned by the class. An empty name matches only a function whose own
        // name is empty, since the loop then has nothing to compare.
        if (i == size) return f.get();
    }
    return nullptr;
}

// The machine's three fixed warnings pass fixed line numbers on purpose: the line names the
// message, not a place in this file, so it stays the same however the file is edited.
constexpr int32_t kLineEmpty = 100;
// Execution goes on after this warning, unlike the other two, which end the call.
constexpr int32_t kLineEndFunction = 140;
constexpr int32_t kLineUnexpectedQuad = 1265;

}  // namespace

// Native arguments are written through the buffer pointer, with top as the byte offset of the next
// free slot; 0 means no arguments are waiting.
VMCore::VMCore(SCSerialize& program, VMArray& globals) : m_program(program), m_globals(globals)
{
    m_native.buffer = m_nativeBuffer;
    m_native.top = 0;
}

// Only a counted machine lowers the count, so one that never initialized its extensions cannot
// empty the table for others. With three machines of which two are counted, the table is cleared
// when the second counted one goes, whether or not the third still lives.
VMCore::~VMCore()
{
    if (m_counted && --s_machineCount == 0) s_natives.clear();
}

bool VMCore::InitializeStaticExtensions() { return false; }

// Repeated calls do nothing more for a machine already counted. The static step is tried only
// while the count is zero, which is why the test comes before the increment.
bool VMCore::InitializeExtensionsOnce()
{
    bool ok = true;
    if (m_counted) return true;
    if (s_machineCount == 0 && !InitializeStaticExtensions()) {
        ReportError(false, "VMCore", __LINE__,
                    "VMCore::VMCore: InitializeStaticExtensions() unsuccessful.\n");
        ok = false;
    }
    // Raised even when the static step failed, so that the destructor's decrement always has an
    // increment to match.
    ++s_machineCount;
    m_counted = true;
    return ok;
}

// Must succeed before CallFunction can find anything. Binding an unknown name leaves the machine
// unbound but does not touch the member block, so its bytes are still there for a later Bind.
// m_state is 2 while a class is bound and 1 after a failed Bind or an Unbind.
bool VMCore::Bind(const std::string& className)
{
    m_class = m_program.FindClass(className);
    if (!m_class) {
        m_code = nullptr;
        m_state = 1;
        return false;
    }
    // Existing member values survive a rebind. Going from 16 bytes to 24 keeps the 16 and adds 8
    // zero bytes; going to 8 keeps the first 8. Run compares this size with the one the decoded
    // code assumed before it trusts any member operand.
    m_members.Resize(static_cast<int32_t>(m_class->memberDataSize), true);
    m_code = &m_class->Decoded();
    m_state = 2;
    return true;
}

// Clearing the members here makes the next Bind start from zeros rather than from the previous
// values. A native may call this during a run: both loops test m_class after each native and end
// the call when it is null.
bool VMCore::Unbind()
{
    m_class = nullptr;
    m_code = nullptr;
    m_members.Clear();
    m_state = 1;
    return true;
}

// False while no class is bound, the same answer as for a name the class lacks.
bool VMCore::HasFunction(const std::string& functionName) const
{
    return m_class && FunctionNamed(*m_class, functionName);
}

// out needs room for four bytes, and the caller decides whether they are an int or a float. The
// value lasts until the next Q_RETURNVALUE or SetReturnValue, so a function that ends in a plain
// Q_RETURN leaves an earlier result in place.
void VMCore::GetReturnValue(void* out) const { std::memcpy(out, &m_returnValue, 4); }
void VMCore::SetReturnValue(const void* in) { std::memcpy(&m_returnValue, in, 4); }

// Resolves a reference for code outside the two loops. The answer is null when the value does not
// fit its block, or for locals and temporaries when no call is running. The pointer goes stale
// once the block is resized, so it should not be kept across a Bind or a script call.
uint8_t* VMCore::GetSymbolValuePtr(uint16_t reference)
{
    VMArray* block = nullptr;
    // The bits above the offset choose the block; whatever is not global, member or volatile is
    // temporary, so every reference has a block to be checked against.
    switch (reference & ~kVMOffsetMask) {
        case VMStorageGlobal:
            block = &m_globals;
            break;
        case VMStorageMember:
            block = &m_members;
            break;
        case VMStorageVolatile:
            block = m_stack.depth ? &m_stack.Current().volatileBlock : nullptr;
            break;
        default:
            block = m_stack.depth ? &m_stack.Current().temporaryBlock : nullptr;
            break;
    }
    const int32_t offset = reference & kVMOffsetMask;
    // All four bytes must lie inside. In an 8-byte block offset 4 is the last one accepted, and
    // offset 5 gives null.
    return block && offset + 4 <= block->Size() ? block->At(offset) : nullptr;
}

// The host gathers the arguments in m_stack.pending beforehand; Push moves them into the new
// frame. The result is false for an unknown function and for a call that faulted, and only the
// second of these has been reported. A native may call this while an outer call is still running,
// so everything it changes must be put back by the end.
bool VMCore::CallFunction(const std::string& functionName)
{
    const SCFunction* f = m_class ? FunctionNamed(*m_class, functionName) : nullptr;
    if (!f) {
        // Drops arguments meant for the function that was not found; otherwise they would come
        // before the arguments of the next call and shift every parameter offset.
        m_stack.pending.Clear();
        return false;
    }
    m_function = f;
    // The depth and argument top to return to if the call fails. In a call made from a native they
    // are not zero, and the frames below belong to the outer call.
    const size_t base = m_stack.depth;
    const int32_t nativeTop = m_native.top;
    // A function that begins by sizing its frame gets its blocks from that quad, which zeroes
    // them anew: sized here too, they would be cleared twice a call.
    const bool sizesItself =
        f->entry < m_class->quads.size() && m_class->quads[f->entry].kind == Q_BEGINFUNCTION;
    // The -1 tells the return handlers that the caller is the host, not a quad. Each nested host
    // call has its own such frame, so a return ends only the innermost Run.
    m_stack.Push(-1, sizesItself ? 0 : static_cast<int32_t>(f->frameSize));
    m_ip = static_cast<int32_t>(f->entry);
    m_faulted = false;
    Run(base, nativeTop);
    bool ok = !m_faulted;
    // The result now carries the fault, so the flag is lowered again. Left up, it would make an
    // outer call fail because of a nested one whose failure the native may have handled.
    m_faulted = false;
    return ok;
}

// Abandons every frame above baseDepth at once, with any arguments gathered for calls that will
// not happen. Frame storage stays for later pushes. The caller must leave its loop right after
// this, since the frame it was working on is no longer live.
void VMCore::EndCall(size_t baseDepth, int32_t nativeTop)
{
    m_stack.depth = baseDepth;
    m_stack.pending.Clear();
    m_native.top = nativeTop;
    m_ip = -1;
    m_faulted = true;
}

// Only builds and sends the report; the caller follows it with EndCall. That order matters where
// the arguments include m_native.top, which EndCall resets. Text over 511 characters is cut.
void VMCore::Fault(int32_t ip, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // The class is null here when a native unbound the machine, so both names have a stand-by
    // text.
    const SCFunction* f = m_class ? m_class->FunctionAt(ip) : nullptr;
    // The finished text goes in as an argument, not as part of the format, so a percent sign in it
    // is printed as it is.
    ReportError(false, "VMCore", __LINE__, "%sScript class %s, function %s, quad %d: the call ends.\n", text,
                m_class ? m_class->name.c_str() : "(unbound)", f ? f->name.c_str() : "(none)", ip);
}

// Runs the decoded code of the bound class. Ops whose operands were proven run without checks;
// every other quad, and every one that reports or calls out, takes one step through the checked
// interpreter, after which the loop takes up the state anew (a native may have run this
// machine, grown its frames or rebound it). Whenever the proofs may no longer hold (another
// class, a member block of another size) the rest of the call runs checked.
void VMCore::Run(size_t baseDepth, int32_t nativeTop)
{
    // Frames already on the stack were sized by this class's quads. If a native binds another
    // class, that class's own decoded code would match m_class, yet its proofs say nothing about
    // those frames; comparing with the class at entry catches this.
    const SCClass* const runClass = m_class;
    for (;;) {
        const VMCode* const decoded = m_code;
        // Tested on entry and after each native call or slow step. The unsigned cast covers
        // negative positions too: -1 becomes 4294967295, past any count. Nothing inside the loop
        // repeats these tests, so any new op that can change the class, the members or the code
        // must come back through here.
        if (s_checkedOnly || m_class != runClass || !decoded || decoded->ForClass() != m_class ||
            m_members.Size() != decoded->MemberSize() || static_cast<uint32_t>(m_ip) >= decoded->Count()) {
            RunChecked(baseDepth, nativeTop, false);
            return;
        }
        const VMOp* const code = decoded->Ops();
        // The position lives in pc while ops run, and pc - code is the quad index. m_ip is out of
        // date until a handler writes it back.
        const VMOp* pc = code + m_ip;
        // The blocks by the two bits of a reference, and the current frame. Kept in locals:
        // stores through script values must not make the compiler reload them.
        uint8_t* base[4];
        // The same pointer as base[2], held apart so that the locals forms skip the choice of
        // block.
        uint8_t* locals;
        VMFrame* frame;
        // Must run after anything that can move a block or change the frame: a push may reallocate
        // the frame list, and a resize may move the bytes. Pointers taken earlier are then
        // dangling.
        auto refresh = [&] {
            frame = &m_stack.Current();
            base[0] = m_globals.Data();
            base[1] = m_members.Data();
            base[2] = locals = frame->volatileBlock.Data();
            base[3] = frame->temporaryBlock.Data();
        };
        refresh();

// These read through the current pc, so a handler must use them before it moves on. The
// sum-and-test op uses MG_A after its move on purpose, to get the result address of the test it
// landed on.
#define MG_A (base[pc->ba] + pc->a)
#define MG_B (base[pc->bb] + pc->b)
#define MG_C (base[pc->bc] + pc->c)

#if MG_VM_COMPUTED_GOTO
        // One indirect jump per op, from each handler's end: each has its own prediction.
        static_assert(VMCode::OpCount == 99, "one handler per op below");
        // Indexed by op number: quad kinds 0 to 47 first, then VMCode::Op from Slow at 48, in the
        // order of that enum. The assertion above checks the count only, so a new op must go into
        // the same position in both lists. Positions 0 and 4 are slow because those kinds report,
        // and the int and float forms of an assignment share a handler, as both just move four
        // bytes.
        static const void* const kHandlers[VMCode::OpCount] = {
            &&op_slow,
            &&op_nop,
            &&op_param,
            &&op_beginfunction,
            &&op_slow,
            &&op_call,
            &&op_return,
            &&op_returnvalue,
            &&op_getparam,
            &&op_setparam,
            &&op_getreturn,
            &&op_nativeparam,
            &&op_nativecall,
            &&op_nativegetreturn,
            &&op_goto,
            &&op_ifnotzero,
            &&op_ifzero,
            &&op_assign,
            &&op_assign,
            &&op_assignconst,
            &&op_assignconst,
            &&op_negi,
            &&op_negf,
            &&op_toint,
            &&op_tofloat,
            &&op_addi,
            &&op_subi,
            &&op_muli,
            &&op_divi,
            &&op_ori,
            &&op_andi,
            &&op_xori,
            &&op_addf,
            &&op_subf,
            &&op_mulf,
            &&op_divf,
            &&op_lei,
            &&op_lti,
            &&op_gei,
            &&op_gti,
            &&op_nei,
            &&op_eqi,
            &&op_lef,
            &&op_ltf,
            &&op_gef,
            &&op_gtf,
            &&op_nef,
            &&op_eqf,
            &&op_slow,
            &&op_lei_ifzero,
            &&op_lti_ifzero,
            &&op_gei_ifzero,
            &&op_gti_ifzero,
            &&op_nei_ifzero,
            &&op_eqi_ifzero,
            &&op_lei_ifnotzero,
            &&op_lti_ifnotzero,
            &&op_gei_ifnotzero,
            &&op_gti_ifnotzero,
            &&op_nei_ifnotzero,
            &&op_eqi_ifnotzero,
            &&op_addi_goto,
            &&op_subi_goto,
            &&op_muli_goto,
            &&op_ori_goto,
            &&op_andi_goto,
            &&op_xori_goto,
            &&op_addf_goto,
            &&op_subf_goto,
            &&op_mulf_goto,
            &&op_divf_goto,
            &&op_addi_locals,
            &&op_subi_locals,
            &&op_addi_goto_locals,
            &&op_subi_goto_locals,
            &&op_lei_ifzero_locals,
            &&op_lti_ifzero_locals,
            &&op_gei_ifzero_locals,
            &&op_gti_ifzero_locals,
            &&op_nei_ifzero_locals,
            &&op_eqi_ifzero_locals,
            &&op_lei_ifnotzero_locals,
            &&op_lti_ifnotzero_locals,
            &&op_gei_ifnotzero_locals,
            &&op_gti_ifnotzero_locals,
            &&op_nei_ifnotzero_locals,
            &&op_eqi_ifnotzero_locals,
            &&op_addi_goto_lei_ifzero,
            &&op_addi_goto_lti_ifzero,
            &&op_addi_goto_gei_ifzero,
            &&op_addi_goto_gti_ifzero,
            &&op_addi_goto_nei_ifzero,
            &&op_addi_goto_eqi_ifzero,
            &&op_addi_goto_lei_ifnotzero,
            &&op_addi_goto_lti_ifnotzero,
            &&op_addi_goto_gei_ifnotzero,
            &&op_addi_goto_gti_ifnotzero,
            &&op_addi_goto_nei_ifnotzero,
            &&op_addi_goto_eqi_ifnotzero,
        };
// No bounds test is needed here: proven jumps stay below the quad count, and stepping past the
// last quad lands on the extra Slow op, which leads to the report.
#define MG_NEXT goto* kHandlers[pc->op]
// Each handler gives both its label and its op number, and each dispatch form uses one of them.
#define MG_OP(label, kind) \
    label:
#define MG_SLOW_OP(label) \
    label:
#else
// Each handler jumps back to the single switch. Labels given to MG_OP do not exist in this form,
// so handlers may jump only to op_slow and pop_frame, which are written out in both.
#define MG_NEXT goto dispatch
#define MG_OP(label, kind) case kind:
// Slow has no case of its own and arrives through default, while the label still serves handlers
// that give up halfway.
#define MG_SLOW_OP(label) \
    default:              \
    label:
#endif

// The expression loads from b before it stores to a, so a quad whose operand and result are the
// same place works.
#define MG_UNARY(kind, label, expr) \
    MG_OP(label, kind)              \
    {                               \
        uint8_t* a = MG_A;          \
        const uint8_t* b = MG_B;    \
        expr;                       \
        ++pc;                       \
        MG_NEXT;                    \
    }
// Both operands are loaded before the result is stored, since A may be the same place as B or C,
// as in a subtraction that updates its own left side.
#define MG_BINARY(kind, label, load, expr) \
    MG_OP(label, kind)                     \
    {                                      \
        const auto x = load(MG_B);         \
        const auto y = load(MG_C);         \
        uint8_t* a = MG_A;                 \
        expr;                              \
        ++pc;                              \
        MG_NEXT;                           \
    }
// Works on unsigned values, so sums and products wrap where signed overflow would be undefined:
// 2147483647 + 1 stores the bits of -2147483648.
#define MG_INT(kind, label, expr) MG_BINARY(kind, label, Load32, Store32(a, (expr)))
// The casts make the order signed. As unsigned values, -1 would be 4294967295 and compare greater
// than 0.
#define MG_COMPARE_INT(kind, label, op) \
    MG_INT(kind, label, static_cast<int32_t>(x) op static_cast<int32_t>(y) ? 1u : 0u)
#define MG_FLOAT(kind, label, expr) MG_BINARY(kind, label, LoadF, StoreF(a, (expr)))
// With a NaN operand every comparison here is false except !=, which is true.
#define MG_COMPARE_FLOAT(kind, label, op) MG_BINARY(kind, label, LoadF, Store32(a, x op y ? kFloatOne : 0u))
// The comparison's result is stored as the quad does; the test that follows it is done here.
// Each way out dispatches on its own: a branch the processor predicts, where a selected pc
// would make every op after it wait for the comparison.
#define MG_COMPARE_BRANCH(kind, label, op, taken)             \
    MG_OP(label, kind)                                        \
    {                                                         \
        const int32_t x = static_cast<int32_t>(Load32(MG_B)); \
        const int32_t y = static_cast<int32_t>(Load32(MG_C)); \
        const bool r = x op y;                                \
        Store32(MG_A, r ? 1u : 0u);                           \
        if (r == (taken)) {                                   \
            pc = code + pc->n;                                \
            MG_NEXT;                                          \
        }                                                     \
        pc += 2;                                              \
        MG_NEXT;                                              \
    }
// Arithmetic and the jump after it.
#define MG_BINARY_GOTO(kind, label, load, expr) \
    MG_OP(label, kind)                          \
    {                                           \
        const auto x = load(MG_B);              \
        const auto y = load(MG_C);              \
        uint8_t* a = MG_A;                      \
        expr;                                   \
        pc = code + pc->n;                      \
        MG_NEXT;                                \
    }
// The target in n is that of the jump quad after this one, copied by VMCode::Build. That quad is
// never fetched on this path but keeps its own op for whoever lands on it.
#define MG_INT_GOTO(kind, label, expr) MG_BINARY_GOTO(kind, label, Load32, Store32(a, (expr)))
// The same, every operand in the locals.
#define MG_INT_LOCALS(kind, label, expr, next)     \
    MG_OP(label, kind)                             \
    {                                              \
        const uint32_t x = Load32(locals + pc->b); \
        const uint32_t y = Load32(locals + pc->c); \
        Store32(locals + pc->a, (expr));           \
        next;                                      \
        MG_NEXT;                                   \
    }
// A loop's last sum, its jump back and the loop's test where it lands: the test's op, run here
// (its operands in the locals, its result anywhere).
#define MG_ADDI_GOTO_TEST(kind, label, op, taken)                                                         \
    MG_OP(label, kind)                                                                                    \
    {                                                                                                     \
        Store32(locals + pc->a, Load32(locals + pc->b) + Load32(locals + pc->c));                         \
        pc = code + pc->n;                                                                                \
        const bool r =                                                                                    \
            static_cast<int32_t>(Load32(locals + pc->b)) op static_cast<int32_t>(Load32(locals + pc->c)); \
        Store32(MG_A, r ? 1u : 0u);                                                                       \
        if (r == (taken)) {                                                                               \
            pc = code + pc->n;                                                                            \
            MG_NEXT;                                                                                      \
        }                                                                                                 \
        pc += 2;                                                                                          \
        MG_NEXT;                                                                                          \
    }
// taken is the comparison result that jumps: false for the IfZero forms, true for IfNotZero. With
// x = 3, y = 10, < and false, the comparison holds, 1 is stored and pc moves 2 on, past the test.
// With x = 10 it stores 0 and jumps to n. The stored result must not be dropped, as later quads
// may read it.
#define MG_COMPARE_BRANCH_LOCALS(kind, label, op, taken)                \
    MG_OP(label, kind)                                                  \
    {                                                                   \
        const int32_t x = static_cast<int32_t>(Load32(locals + pc->b)); \
        const int32_t y = static_cast<int32_t>(Load32(locals + pc->c)); \
        const bool r = x op y;                                          \
        Store32(MG_A, r ? 1u : 0u);                                     \
        if (r == (taken)) {                                             \
            pc = code + pc->n;                                          \
            MG_NEXT;                                                    \
        }                                                               \
        pc += 2;                                                        \
        MG_NEXT;                                                        \
    }
#define MG_FLOAT_GOTO(kind, label, expr) MG_BINARY_GOTO(kind, label, LoadF, StoreF(a, (expr)))

#if MG_VM_COMPUTED_GOTO
        // Starts the first op; from here each handler dispatches the next one, and the code is
        // left only by return or by continue.
        MG_NEXT;
#else
    dispatch:
        switch (pc->op) {
#endif
        MG_OP(op_nop, Q_NOP)
        {
            ++pc;
            MG_NEXT;
        }
        // Each argument takes four bytes in the order gathered, so the third is at offset 8 in the
        // callee. The pending block is none of the four that references reach, so growing it
        // cannot move the value being copied.
        MG_OP(op_param, Q_PARAM)
        {
            m_stack.pending.Append(MG_A, 4);
            ++pc;
            MG_NEXT;
        }
        // Gives the frame the sizes the flow walk assumed for every op after this one. Both blocks
        // start as zeros, whatever an earlier call left in the reused storage.
        MG_OP(op_beginfunction, Q_BEGINFUNCTION)
        {
            frame->volatileBlock.Resize(pc->a, false);
            frame->temporaryBlock.Resize(pc->b, false);
            refresh();
            ++pc;
            MG_NEXT;
        }
        // The callee starts with empty locals and temporaries and normally sizes them with its
        // first quad. A call at quad 12 stores 13 as the return index.
        MG_OP(op_call, Q_CALL)
        {
            m_stack.Push(static_cast<int32_t>(pc - code) + 1, 0);
            pc = code + pc->n;
            refresh();
            MG_NEXT;
        }
        // Reads the value before the pop, while the frame is still current. It goes to two places:
        // the caller's returnSlot, for Q_GETRETURN, and m_returnValue, for the host. The outermost
        // frame has no caller, hence the depth test.
        MG_OP(op_returnvalue, Q_RETURNVALUE)
        {
            const uint32_t v = Load32(MG_A);
            if (m_stack.depth > 1) m_stack.frames[m_stack.depth - 2].returnSlot = v;
            m_returnValue = v;
            goto pop_frame;
        }
        // Shared by both kinds of return.
        MG_OP(op_return, Q_RETURN)
    pop_frame : {
        m_ip = m_stack.Pop();
        // The frame was the host's, so the run is over. m_faulted is untouched and CallFunction
        // reports success.
        if (m_ip == -1) return;
        // A return index past the quads is reported by the checked loop.
        if (static_cast<uint32_t>(m_ip) >= decoded->Count()) continue;
        // The caller goes on at the quad after its call, with its own blocks back in place after
        // the refresh.
        pc = code + m_ip;
        refresh();
        MG_NEXT;
    }
        // The number of parameters depends on the caller, so this offset cannot be proven when
        // decoding and is tested on each run. The sum is made in 64 bits: in 32, an n of
        // 4294967294 plus 4 would wrap to 2 and pass. On failure nothing has been changed yet, so
        // the checked loop can run the same quad again and report it.
        MG_OP(op_getparam, Q_GETPARAM)
        {
            if (uint64_t{pc->n} + 4 > static_cast<uint64_t>(frame->parameters.Size())) goto op_slow;
            std::memcpy(MG_A, frame->parameters.At(static_cast<int32_t>(pc->n)), 4);
            ++pc;
            MG_NEXT;
        }
        // Changes this frame's copy of the parameter. The block came from the pending arguments,
        // so the caller's variables keep their values.
        MG_OP(op_setparam, Q_SETPARAM)
        {
            if (uint64_t{pc->n} + 4 > static_cast<uint64_t>(frame->parameters.Size())) goto op_slow;
            std::memcpy(frame->parameters.At(static_cast<int32_t>(pc->n)), MG_A, 4);
            ++pc;
            MG_NEXT;
        }
        // The slot belongs to the frame and begins at 0. A callee that returns without a value
        // leaves it alone, so it may still hold the result of an earlier call.
        MG_OP(op_getreturn, Q_GETRETURN)
        {
            Store32(MG_A, frame->returnSlot);
            ++pc;
            MG_NEXT;
        }
        // Four bytes must fit above top. Natives receive the argument stack itself and can move
        // top, so its value is tested here rather than assumed. Neither loop lowers it after a
        // native call, and arguments a native leaves behind stay below the next ones.
        MG_OP(op_nativeparam, Q_NATIVEPARAM)
        {
            if (m_native.top < 0 || m_native.top > VMNativeStack::kBytes - 4) goto op_slow;
            std::memcpy(m_native.buffer + m_native.top, MG_A, 4);
            m_native.top += 4;
            ++pc;
            MG_NEXT;
        }
        MG_OP(op_nativecall, Q_NATIVECALL)
        {
            // A native may run script code of this machine, even rebind it: after it the loop
            // takes the state up anew. A native missing from the table is the checked loop's.
            if (pc->n >= s_natives.size() || !s_natives[pc->n]) goto op_slow;
            const uint32_t index = pc->n;
            // Kept outside m_ip because a script call made by the native overwrites that field and
            // leaves it at -1. Without the copy, the outer script would have no place to go on
            // from.
            const int32_t saved = static_cast<int32_t>(pc - code);
            m_ip = saved;
            m_nativeReturn = s_natives[index](&m_native);
            m_ip = saved + 1;
            // A top outside the buffer would make later argument copies write outside it, so the
            // call ends here, while the native responsible can still be named.
            if (m_native.top < 0 || m_native.top > VMNativeStack::kBytes) {
                Fault(saved, "Native %u left the argument top at %d. ", index, m_native.top);
                EndCall(baseDepth, nativeTop);
                return;
            }
            // The loops read m_class without a null test, so this must come before going round
            // again.
            if (!m_class) {
                Fault(saved, "Native %u unbound the machine. ", index);
                EndCall(baseDepth, nativeTop);
                return;
            }
            continue;
        }
        // There is one such slot for the machine, not one per frame. A script call placed between
        // a native call and this quad may run other natives and replace the value.
        MG_OP(op_nativegetreturn, Q_NATIVEGETRETURN)
        {
            Store32(MG_A, m_nativeReturn);
            ++pc;
            MG_NEXT;
        }
        MG_OP(op_goto, Q_GOTO)
        {
            pc = code + pc->n;
            MG_NEXT;
        }
        // Both tests look at the raw bits, not at a number. Integer 0 and float 0.0 count as zero,
        // but float -0.0 has its sign bit set and counts as nonzero.
        MG_OP(op_ifnotzero, Q_IFNOTZERO)
        {
            if (Load32(MG_A) != 0) {
                pc = code + pc->n;
                MG_NEXT;
            }
            ++pc;
            MG_NEXT;
        }
        MG_OP(op_ifzero, Q_IFZERO)
        {
            if (Load32(MG_A) == 0) {
                pc = code + pc->n;
                MG_NEXT;
            }
            ++pc;
            MG_NEXT;
        }
#if !MG_VM_COMPUTED_GOTO
        // The table form points two entries at one handler; the switch needs a second case label
        // for the same effect.
        case Q_ASSIGNF:
#endif
            MG_UNARY(Q_ASSIGN, op_assign, Store32(a, Load32(b)))
#if !MG_VM_COMPUTED_GOTO
        case Q_ASSIGNCONSTF:
#endif
            MG_OP(op_assignconst, Q_ASSIGNCONSTI)
            {
                // n holds the constant's bits, so int and float constants need no separate
                // treatment.
                Store32(MG_A, pc->n);
                ++pc;
                MG_NEXT;
            }
            // Subtracting from unsigned 0 avoids signed overflow: -2147483648 has no positive
            // counterpart in an int and comes back as itself.
            MG_UNARY(Q_NEGI, op_negi, Store32(a, 0u - Load32(b)))
            MG_UNARY(Q_NEGF, op_negf, StoreF(a, -LoadF(b)))
            MG_UNARY(Q_TOINT, op_toint, Store32(a, static_cast<uint32_t>(FloatToInt(LoadF(b)))))
            MG_UNARY(Q_TOFLOAT, op_tofloat, StoreF(a, static_cast<float>(static_cast<int32_t>(Load32(b)))))
            MG_INT(Q_ADDI, op_addi, x + y)
            MG_INT(Q_SUBI, op_subi, x - y)
            MG_INT(Q_MULI, op_muli, x * y)
            MG_OP(op_divi, Q_DIVI)
            {
                const int32_t x = static_cast<int32_t>(Load32(MG_B));
                const int32_t y = static_cast<int32_t>(Load32(MG_C));
                // Both cases are undefined in C++: there is no quotient for zero, and -2147483648
                // / -1 would be 2147483648, one more than an int holds. Nothing is stored before
                // the jump, so the checked loop sees the same operands.
                if (y == 0 || (y == -1 && x == std::numeric_limits<int32_t>::min()))
                    goto op_slow;  // reported there
                // The quotient is cut toward zero: -7 / 2 gives -3.
                Store32(MG_A, static_cast<uint32_t>(x / y));
                ++pc;
                MG_NEXT;
            }
            // For the sum-and-test rows, take a loop with i < 10 at quad 4, its IfZero to 9 at
            // quad 5, the step i + 1 at quad 7 and a jump to 4 at quad 8. Quad 7 becomes
            // AddiGotoLtiIfZero with n = 4. When i goes from 3 to 4, pc moves to 4, the test holds
            // and pc moves to 6, the loop body. When i goes from 9 to 10, the test fails, 0 is
            // stored and pc takes op 4's own n, which is 9.
            MG_INT(Q_ORI, op_ori, x | y)
            MG_INT(Q_ANDI, op_andi, x & y)
            MG_INT(Q_XORI, op_xori, x ^ y)
            MG_FLOAT(Q_ADDF, op_addf, x + y)
            MG_FLOAT(Q_SUBF, op_subf, x - y)
            MG_FLOAT(Q_MULF, op_mulf, x * y)
            MG_FLOAT(Q_DIVF, op_divf, x / y)
            MG_COMPARE_INT(Q_LEI, op_lei, <=)
            MG_COMPARE_INT(Q_LTI, op_lti, <)
            MG_COMPARE_INT(Q_GEI, op_gei, >=)
            MG_COMPARE_INT(Q_GTI, op_gti, >)
            MG_COMPARE_INT(Q_NEI, op_nei, !=)
            MG_COMPARE_INT(Q_EQI, op_eqi, ==)
            MG_COMPARE_FLOAT(Q_LEF, op_lef, <=)
            MG_COMPARE_FLOAT(Q_LTF, op_ltf, <)
            MG_COMPARE_FLOAT(Q_GEF, op_gef, >=)
            MG_COMPARE_FLOAT(Q_GTF, op_gtf, >)
            MG_COMPARE_FLOAT(Q_NEF, op_nef, !=)
            MG_COMPARE_FLOAT(Q_EQF, op_eqf, ==)
            MG_COMPARE_BRANCH(VMCode::LeiIfZero, op_lei_ifzero, <=, false)
            MG_COMPARE_BRANCH(VMCode::LtiIfZero, op_lti_ifzero, <, false)
            MG_COMPARE_BRANCH(VMCode::GeiIfZero, op_gei_ifzero, >=, false)
            MG_COMPARE_BRANCH(VMCode::GtiIfZero, op_gti_ifzero, >, false)
            MG_COMPARE_BRANCH(VMCode::NeiIfZero, op_nei_ifzero, !=, false)
            MG_COMPARE_BRANCH(VMCode::EqiIfZero, op_eqi_ifzero, ==, false)
            MG_COMPARE_BRANCH(VMCode::LeiIfNotZero, op_lei_ifnotzero, <=, true)
            MG_COMPARE_BRANCH(VMCode::LtiIfNotZero, op_lti_ifnotzero, <, true)
            MG_COMPARE_BRANCH(VMCode::GeiIfNotZero, op_gei_ifnotzero, >=, true)
            MG_COMPARE_BRANCH(VMCode::GtiIfNotZero, op_gti_ifnotzero, >, true)
            MG_COMPARE_BRANCH(VMCode::NeiIfNotZero, op_nei_ifnotzero, !=, true)
            MG_COMPARE_BRANCH(VMCode::EqiIfNotZero, op_eqi_ifnotzero, ==, true)
            MG_INT_GOTO(VMCode::AddiGoto, op_addi_goto, x + y)
            MG_INT_GOTO(VMCode::SubiGoto, op_subi_goto, x - y)
            MG_INT_GOTO(VMCode::MuliGoto, op_muli_goto, x * y)
            MG_INT_GOTO(VMCode::OriGoto, op_ori_goto, x | y)
            MG_INT_GOTO(VMCode::AndiGoto, op_andi_goto, x & y)
            MG_INT_GOTO(VMCode::XoriGoto, op_xori_goto, x ^ y)
            MG_FLOAT_GOTO(VMCode::AddfGoto, op_addf_goto, x + y)
            MG_FLOAT_GOTO(VMCode::SubfGoto, op_subf_goto, x - y)
            MG_FLOAT_GOTO(VMCode::MulfGoto, op_mulf_goto, x * y)
            MG_FLOAT_GOTO(VMCode::DivfGoto, op_divf_goto, x / y)
            MG_INT_LOCALS(VMCode::AddiLocals, op_addi_locals, x + y, ++pc)
            MG_INT_LOCALS(VMCode::SubiLocals, op_subi_locals, x - y, ++pc)
            MG_INT_LOCALS(VMCode::AddiGotoLocals, op_addi_goto_locals, x + y, pc = code + pc->n)
            MG_INT_LOCALS(VMCode::SubiGotoLocals, op_subi_goto_locals, x - y, pc = code + pc->n)
            MG_COMPARE_BRANCH_LOCALS(VMCode::LeiIfZeroLocals, op_lei_ifzero_locals, <=, false)
            MG_COMPARE_BRANCH_LOCALS(VMCode::LtiIfZeroLocals, op_lti_ifzero_locals, <, false)
            MG_COMPARE_BRANCH_LOCALS(VMCode::GeiIfZeroLocals, op_gei_ifzero_locals, >=, false)
            MG_COMPARE_BRANCH_LOCALS(VMCode::GtiIfZeroLocals, op_gti_ifzero_locals, >, false)
            MG_COMPARE_BRANCH_LOCALS(VMCode::NeiIfZeroLocals, op_nei_ifzero_locals, !=, false)
            MG_COMPARE_BRANCH_LOCALS(VMCode::EqiIfZeroLocals, op_eqi_ifzero_locals, ==, false)
            MG_COMPARE_BRANCH_LOCALS(VMCode::LeiIfNotZeroLocals, op_lei_ifnotzero_locals, <=, true)
            MG_COMPARE_BRANCH_LOCALS(VMCode::LtiIfNotZeroLocals, op_lti_ifnotzero_locals, <, true)
            MG_COMPARE_BRANCH_LOCALS(VMCode::GeiIfNotZeroLocals, op_gei_ifnotzero_locals, >=, true)
            MG_COMPARE_BRANCH_LOCALS(VMCode::GtiIfNotZeroLocals, op_gti_ifnotzero_locals, >, true)
            MG_COMPARE_BRANCH_LOCALS(VMCode::NeiIfNotZeroLocals, op_nei_ifnotzero_locals, !=, true)
            MG_COMPARE_BRANCH_LOCALS(VMCode::EqiIfNotZeroLocals, op_eqi_ifnotzero_locals, ==, true)
            MG_ADDI_GOTO_TEST(VMCode::AddiGotoLeiIfZero, op_addi_goto_lei_ifzero, <=, false)
            MG_ADDI_GOTO_TEST(VMCode::AddiGotoLtiIfZero, op_addi_goto_lti_ifzero, <, false)
            MG_ADDI_GOTO_TEST(VMCode::AddiGotoGeiIfZero, op_addi_goto_gei_ifzero, >=, false)
            MG_ADDI_GOTO_TEST(VMCode::AddiGotoGtiIfZero, op_addi_goto_gti_ifzero, >, false)
            MG_ADDI_GOTO_TEST(VMCode::AddiGotoNeiIfZero, op_addi_goto_nei_ifzero, !=, false)
            MG_ADDI_GOTO_TEST(VMCode::AddiGotoEqiIfZero, op_addi_goto_eqi_ifzero, ==, false)
            MG_ADDI_GOTO_TEST(VMCode::AddiGotoLeiIfNotZero, op_addi_goto_lei_ifnotzero, <=, true)
            MG_ADDI_GOTO_TEST(VMCode::AddiGotoLtiIfNotZero, op_addi_goto_lti_ifnotzero, <, true)
            MG_ADDI_GOTO_TEST(VMCode::AddiGotoGeiIfNotZero, op_addi_goto_gei_ifnotzero, >=, true)
            MG_ADDI_GOTO_TEST(VMCode::AddiGotoGtiIfNotZero, op_addi_goto_gti_ifnotzero, >, true)
            MG_ADDI_GOTO_TEST(VMCode::AddiGotoNeiIfNotZero, op_addi_goto_nei_ifnotzero, !=, true)
            MG_ADDI_GOTO_TEST(VMCode::AddiGotoEqiIfNotZero, op_addi_goto_eqi_ifnotzero, ==, true)
            MG_SLOW_OP(op_slow)
            {
                // RunChecked starts from m_ip. False means the call is over, by its last return or
                // by a fault; true means one quad ran, and the loop starts afresh from the
                // position it left in m_ip.
                m_ip = static_cast<int32_t>(pc - code);
                if (!RunChecked(baseDepth, nativeTop, true)) return;
                continue;
            }
#if !MG_VM_COMPUTED_GOTO
    }
#endif
#undef MG_A
#undef MG_B
#undef MG_C
#undef MG_NEXT
#undef MG_OP
#undef MG_SLOW_OP
#undef MG_UNARY
#undef MG_BINARY
#undef MG_INT
#undef MG_COMPARE_INT
#undef MG_FLOAT
#undef MG_COMPARE_FLOAT
#undef MG_COMPARE_BRANCH
#undef MG_BINARY_GOTO
#undef MG_INT_GOTO
#undef MG_FLOAT_GOTO
#undef MG_INT_LOCALS
#undef MG_COMPARE_BRANCH_LOCALS
#undef MG_ADDI_GOTO_TEST
}
}

// Executes quads straight from the class, testing every operand and position as it goes. It gives
// true only in one-step mode, when the quad ran and the call continues; a finished call and a
// faulted one both give false, and m_faulted tells them apart. A class must be bound and a frame
// live on entry. Quads that both loops handle must have the same effect in both, since one call
// can pass between them.
bool VMCore::RunChecked(size_t baseDepth, int32_t nativeTop, bool oneStep)
{
    const VMQuad* quads = m_class->quads.data();
    uint32_t quadCount = static_cast<uint32_t>(m_class->quads.size());
    // The working position; m_ip is written only around native calls and when leaving.
    int32_t ip = m_ip;

    // The four storage blocks, as two bits of a reference choose them. Kept in locals: stores
    // through script values must not make the compiler reload them.
    uint8_t* blockData[4];
    // Unsigned, to match the offset in the bounds test of MG_REF.
    uint32_t blockSize[4];
    auto refresh = [&] {
        blockData[0] = m_globals.Data();
        blockSize[0] = static_cast<uint32_t>(m_globals.Size());
        blockData[1] = m_members.Data();
        blockSize[1] = static_cast<uint32_t>(m_members.Size());
        VMFrame& f = m_stack.Current();
        blockData[2] = f.volatileBlock.Data();
        blockSize[2] = static_cast<uint32_t>(f.volatileBlock.Size());
        blockData[3] = f.temporaryBlock.Data();
        blockSize[3] = static_cast<uint32_t>(f.temporaryBlock.Size());
    };
    refresh();

    // Carries the failing reference to the one report at the end of the function, so each operand
    // test needs only a jump.
    uint16_t badRef = 0;
// Declares a pointer named var and tests that four bytes fit: with a block of 8, offset 4 passes
// and 6 does not. A case that uses it needs its own braces, or the names would clash between
// cases.
#define MG_REF(var, ref)                                           \
    uint8_t* var;                                                  \
    {                                                              \
        const uint16_t r_ = (ref);                                 \
        const uint32_t off_ = r_ & kVMOffsetMask, blk_ = r_ >> 14; \
        if (off_ + 4 > blockSize[blk_]) {                          \
            badRef = r_;                                           \
            goto bad_reference;                                    \
        }                                                          \
        var = blockData[blk_] + off_;                              \
    }
// All three references are tested before anything is stored, so a quad with one bad operand
// changes nothing. The macro holds the step and the break, which is why the cases that use it end
// without either.
#define MG_BINARY(load, expr)   \
    {                           \
        MG_REF(a, q.A());       \
        MG_REF(b, q.B());       \
        MG_REF(c, q.C());       \
        const auto x = load(b); \
        const auto y = load(c); \
        expr;                   \
        ++ip;                   \
        break;                  \
    }
#define MG_BINARY_INT(expr) MG_BINARY(Load32, Store32(a, (expr)))
#define MG_COMPARE_INT(op) MG_BINARY_INT(static_cast<int32_t>(x) op static_cast<int32_t>(y) ? 1u : 0u)
// Takes a whole store statement rather than a value, because arithmetic stores a float while
// comparisons store the bits for true or false through Store32.
#define MG_BINARY_FLOAT(expr) MG_BINARY(LoadF, (expr))
#define MG_COMPARE_FLOAT(op) MG_BINARY_FLOAT(Store32(a, x op y ? kFloatOne : 0u))

    for (bool first = true;; first = false) {
        // Comes before the range test, so a step that leads out of the class still returns true.
        // Run then finds the position out of range and comes back in whole-call mode, where the
        // report is made.
        if (oneStep && !first) {
            m_ip = ip;
            return true;
        }
        // One test at the head covers every way of moving: stepping on, jumping, calling and
        // returning. The handlers can therefore set ip without looking at it.
        if (static_cast<uint32_t>(ip) >= quadCount) {
            Fault(ip, "Execution left the %u quads of the class. ", quadCount);
            EndCall(baseDepth, nativeTop);
            return false;
        }
        const VMQuad& q = quads[ip];
        switch (q.kind) {
            // An empty quad ends the call: there is nothing to execute and no sensible place to
            // continue.
            case Q_EMPTY:
                ReportError(false, "VMCore", kLineEmpty, "VMCore::Empty: Operation not allowed.\n");
                EndCall(baseDepth, nativeTop);
                return false;
            case Q_NOP:
                ++ip;
                break;
            case Q_PARAM: {
                MG_REF(a, q.A());
                m_stack.pending.Append(a, 4);
                ++ip;
                break;
            }
            case Q_BEGINFUNCTION: {
                VMFrame& f = m_stack.Current();
                f.volatileBlock.Resize(q.A(), false);
                f.temporaryBlock.Resize(q.B(), false);
                // The resizes may have moved both blocks, and their sizes have changed, so old
                // pointers and limits must not be used for the next quad.
                refresh();
                ++ip;
                break;
            }
            case Q_ENDFUNCTION:
                ReportError(false, "VMCore", kLineEndFunction,
                            "VMCore::EndFunction: Operation not allowed (add a Return !!!).\n");
                // The call carries on with the following quad, whatever function that belongs to.
                ++ip;
                break;
            case Q_CALL:
                // Pushed before ip changes, as the return index is derived from the position of
                // the call itself.
                m_stack.Push(ip + 1, 0);
                ip = static_cast<int32_t>(q.T());
                refresh();
                break;
            case Q_RETURNVALUE: {
                MG_REF(a, q.A());
                const uint32_t v = Load32(a);
                if (m_stack.depth > 1) m_stack.frames[m_stack.depth - 2].returnSlot = v;
                // The braces close before the next case label so that the pointer and value
                // declared here are out of scope there; a jump to Q_RETURN could not legally pass
                // over their initialization.
                m_returnValue = v;
            }
                [[fallthrough]];
            case Q_RETURN:
                ip = m_stack.Pop();
                if (ip == -1) {
                    // Ends with false although nothing failed; CallFunction sees no fault and
                    // returns true.
                    m_ip = -1;
                    return false;
                }
                refresh();
                break;
            case Q_GETPARAM:
            case Q_SETPARAM: {
                MG_REF(a, q.A());
                VMArray& params = m_stack.Current().parameters;
                const uint32_t n = q.N();
                if (uint64_t{n} + 4 > static_cast<uint64_t>(params.Size())) {
                    Fault(ip, "Parameter offset %u outside the %d parameter bytes. ", n, params.Size());
                    EndCall(baseDepth, nativeTop);
                    return false;
                }
                // The reference and the offset are both tested by now, so the two directions
                // differ only in which side is copied.
                if (q.kind == Q_GETPARAM)
                    std::memcpy(a, params.At(static_cast<int32_t>(n)), 4);
                else
                    std::memcpy(params.At(static_cast<int32_t>(n)), a, 4);
                ++ip;
                break;
            }
            case Q_GETRETURN: {
                MG_REF(a, q.A());
                Store32(a, m_stack.Current().returnSlot);
                ++ip;
                break;
            }
            case Q_NATIVEPARAM: {
                MG_REF(a, q.A());
                if (m_native.top < 0 || m_native.top > VMNativeStack::kBytes - 4) {
                    Fault(ip, "More than %d native arguments. ", VMNativeStack::kBytes / 4);
                    EndCall(baseDepth, nativeTop);
                    return false;
                }
                std::memcpy(m_native.buffer + m_native.top, a, 4);
                m_native.top += 4;
                ++ip;
                break;
            }
            case Q_NATIVECALL: {
                const uint32_t index = q.T();
                // The index comes from the script file and the table from the program, so they can
                // disagree; a slot that exists but is empty counts as missing too.
                if (index >= s_natives.size() || !s_natives[index]) {
                    Fault(ip, "Native %u is not in the table of %zu natives. ", index, s_natives.size());
                    EndCall(baseDepth, nativeTop);
                    return false;
                }
                const int32_t saved = ip;
                m_ip = ip;
                m_nativeReturn = s_natives[index](&m_native);
                ip = saved + 1;
                // Restored for the same reason as in Run: script code run by the native has used
                // the field.
                m_ip = ip;
                if (m_native.top < 0 || m_native.top > VMNativeStack::kBytes) {
                    Fault(saved, "Native %u left the argument top at %d. ", index, m_native.top);
                    EndCall(baseDepth, nativeTop);
                    return false;
                }
                // The native may have run script code of this machine, even rebound it.
                if (!m_class) {
                    Fault(saved, "Native %u unbound the machine. ", index);
                    EndCall(baseDepth, nativeTop);
                    return false;
                }
                // The native may have bound another class, so its quads and count replace the old
                // ones; ip is then tested against the new count at the head of the loop.
                quads = m_class->quads.data();
                quadCount = static_cast<uint32_t>(m_class->quads.size());
                refresh();
                break;
            }
            case Q_NATIVEGETRETURN: {
                MG_REF(a, q.A());
                Store32(a, m_nativeReturn);
                ++ip;
                break;
            }
            case Q_GOTO:
                // A target too large for an int turns negative in the cast and back into a large
                // number in the range test, so it is reported like any other stray position.
                ip = static_cast<int32_t>(q.T());
                break;
            case Q_IFNOTZERO: {
                MG_REF(a, q.A());
                ip = Load32(a) != 0 ? static_cast<int32_t>(q.N()) : ip + 1;
                break;
            }
            case Q_IFZERO: {
                MG_REF(a, q.A());
                ip = Load32(a) == 0 ? static_cast<int32_t>(q.N()) : ip + 1;
                break;
            }
            case Q_ASSIGN:
            case Q_ASSIGNF: {
                MG_REF(a, q.A());
                MG_REF(b, q.B());
                Store32(a, Load32(b));
                ++ip;
                break;
            }
            case Q_ASSIGNCONSTI:
            case Q_ASSIGNCONSTF: {
                MG_REF(a, q.A());
                Store32(a, q.N());
                ++ip;
                break;
            }
            case Q_NEGI: {
                MG_REF(a, q.A());
                MG_REF(b, q.B());
                Store32(a, 0u - Load32(b));
                ++ip;
                break;
            }
            case Q_NEGF: {
                MG_REF(a, q.A());
                MG_REF(b, q.B());
                StoreF(a, -LoadF(b));
                ++ip;
                break;
            }
            case Q_TOINT: {
                MG_REF(a, q.A());
                MG_REF(b, q.B());
                // -2.7 becomes -2, and 1e10, which no int can hold, becomes -2147483648.
                Store32(a, static_cast<uint32_t>(FloatToInt(LoadF(b))));
                ++ip;
                break;
            }
            case Q_TOFLOAT: {
                MG_REF(a, q.A());
                MG_REF(b, q.B());
                // A float holds 24 significant bits, so larger integers may be rounded: 16777217
                // becomes 16777216.
                StoreF(a, static_cast<float>(static_cast<int32_t>(Load32(b))));
                ++ip;
                break;
            }
            case Q_ADDI:
                MG_BINARY_INT(x + y)
            case Q_SUBI:
                MG_BINARY_INT(x - y)
            case Q_MULI:
                MG_BINARY_INT(x * y)
            case Q_DIVI: {
                MG_REF(a, q.A());
                MG_REF(b, q.B());
                MG_REF(c, q.C());
                const int32_t x = static_cast<int32_t>(Load32(b));
                const int32_t y = static_cast<int32_t>(Load32(c));
                // The fast loop sends only these two cases here, so in a class that runs decoded
                // this branch is the usual reason for the quad to arrive.
                if (y == 0 || (y == -1 && x == std::numeric_limits<int32_t>::min())) {
                    Fault(ip, "Integer division %d / %d %s. ", x, y, y == 0 ? "by zero" : "overflows");
                    EndCall(baseDepth, nativeTop);
                    return false;
                }
                Store32(a, static_cast<uint32_t>(x / y));
                ++ip;
                break;
            }
            case Q_ORI:
                MG_BINARY_INT(x | y)
            case Q_ANDI:
                MG_BINARY_INT(x & y)
            case Q_XORI:
                MG_BINARY_INT(x ^ y)
            case Q_ADDF:
                MG_BINARY_FLOAT(StoreF(a, x + y))
            case Q_SUBF:
                MG_BINARY_FLOAT(StoreF(a, x - y))
            case Q_MULF:
                MG_BINARY_FLOAT(StoreF(a, x * y))
            case Q_DIVF:
                // Division by zero is no fault for floats: 1 / 0 gives infinity and 0 / 0 gives
                // NaN, and the script continues.
                MG_BINARY_FLOAT(StoreF(a, x / y))
            case Q_LEI:
                MG_COMPARE_INT(<=)
            case Q_LTI:
                MG_COMPARE_INT(<)
            case Q_GEI:
                MG_COMPARE_INT(>=)
            case Q_GTI:
                MG_COMPARE_INT(>)
            case Q_NEI:
                MG_COMPARE_INT(!=)
            case Q_EQI:
                MG_COMPARE_INT(==)
            case Q_LEF:
                MG_COMPARE_FLOAT(<=)
            case Q_LTF:
                MG_COMPARE_FLOAT(<)
            case Q_GEF:
                MG_COMPARE_FLOAT(>=)
            case Q_GTF:
                MG_COMPARE_FLOAT(>)
            case Q_NEF:
                MG_COMPARE_FLOAT(!=)
            case Q_EQF:
                MG_COMPARE_FLOAT(==)
            default: {
                // Stepping on would run data the compiler never wrote; the call ends instead.
                const SCFunction* f = m_class->FunctionAt(ip);
                // Reported with a fixed line and the position of the quad, which is read before
                // EndCall sets m_ip to -1.
                ReportError(false, "VMCore", kLineUnexpectedQuad,
                            "VMCore::Run: Unexpected quad.\nScript class %s, function %s, quad %d (kind %u): "
                            "the call ends.\n",
                            m_class->name.c_str(), f ? f->name.c_str() : "(none)", ip, q.kind);
                EndCall(baseDepth, nativeTop);
                return false;
            }
        }
    }

bad_reference:
    // ip still names the failing quad, since every operand test comes before the step. The top two
    // bits select both the name and the size: for 0x8010 they give 2, the volatile block.
    Fault(ip, "Reference 0x%04X is outside the %s block of %u bytes. ", badRef, kBlockNames[badRef >> 14],
          blockSize[badRef >> 14]);
    EndCall(baseDepth, nativeTop);
    return false;
#undef MG_REF
#undef MG_BINARY
#undef MG_BINARY_INT
#undef MG_COMPARE_INT
#undef MG_BINARY_FLOAT
#undef MG_COMPARE_FLOAT
}

// The list is shared by all machines, and SaveState searches it by the type name a member was
// declared with.
void VMCore::RegisterTypeSerializer(const std::string& typeName, VMTypeSerializer serializer)
{
    // The first registration of a name is the one used; repeats (one per mission) are not kept.
    for (const auto& entry : Serializers())
        if (entry.first == typeName) return;
    Serializers().emplace_back(typeName, serializer);
}

// After this, SaveState fails on a class with native-type members until their serializers are
// registered again.
void VMCore::ResetTypeSerializers() { Serializers().clear(); }

// Saves or loads the bound class's members, the archive deciding which. Values carry no names or
// tags from here, so the order of the member list is the layout, and loading needs a class with
// the same members bound first. Globals and running calls are not included. When it stops with
// false, the members before the failing one have already been transferred.
bool VMCore::SaveState(QFFile& archive)
{
    if (!m_class) return false;
    for (const SCMember& m : m_class->members) {
        uint8_t* value = m_members.At(static_cast<int32_t>(m.offset));  // offset checked when loaded
        // Script values of the plain kinds are four bytes each and go through as they are; native
        // types need their serializer to turn the value into something that can be stored.
        if (m.type.kind != SCType::Class) {
            archive.ReadWrite(value, 4);
            continue;
        }
        const std::string typeName = m.type.GetTypeName();
        VMTypeSerializer serializer = nullptr;
        for (const auto& entry : Serializers()) {
            if (entry.first == typeName) {
                serializer = entry.second;
                break;
            }
        }
        if (!serializer) {
            ReportError(false, "VMCore", __LINE__, "No serializer found for native type");
            return false;
        }
        // The serializer works on an aligned copy, since the member's offset need not be a
        // multiple of four.
        uint32_t v = Load32(value);
        serializer(archive, &v);
        // Stored back only when loading, so saving leaves the running script's value alone even if
        // the serializer changes its copy.
        if (archive.IsReading()) Store32(value, v);
    }
    return true;
}

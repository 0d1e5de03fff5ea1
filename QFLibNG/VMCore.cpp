#include "QFLibNG/VMCore.h"

#include <bit>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"

static_assert(std::endian::native == std::endian::little, "script values are stored little-endian as held");

std::vector<VMNativeFunction> VMCore::s_natives;
int32_t VMCore::s_machineCount = 0;

namespace {

std::vector<std::pair<std::string, VMTypeSerializer>>& Serializers()
{
    static std::vector<std::pair<std::string, VMTypeSerializer>> registry;
    return registry;
}

inline uint32_t Load32(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }
inline float LoadF(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void StoreF(uint8_t* p, float v) { std::memcpy(p, &v, 4); }

constexpr uint32_t kFloatOne = 0x3F800000u;

// Truncation toward zero; NaN and values outside int give the x86 conversion's result.
inline int32_t FloatToInt(float f)
{
    if (!(f > -2147483904.0f && f < 2147483648.0f)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(f);
}

const char* const kBlockNames[4] = {"global", "member", "volatile", "temporary"};

}  // namespace

VMCore::VMCore(SCSerialize& program, VMArray& globals) : m_program(program), m_globals(globals)
{
    m_native.buffer = m_nativeBuffer;
    m_native.top = 0;
}

VMCore::~VMCore()
{
    if (m_counted && --s_machineCount == 0) s_natives.clear();
}

bool VMCore::InitializeStaticExtensions() { return false; }

bool VMCore::InitializeExtensionsOnce()
{
    bool ok = true;
    if (m_counted) return true;
    if (s_machineCount == 0 && !InitializeStaticExtensions()) {
        ReportError(false, "VMCore", __LINE__, "VMCore::VMCore: InitializeStaticExtensions() unsuccessful.\n");
        ok = false;
    }
    ++s_machineCount;
    m_counted = true;
    return ok;
}

bool VMCore::Bind(const std::string& className)
{
    m_class = m_program.FindClass(className);
    if (!m_class) {
        m_state = 1;
        return false;
    }
    m_members.Resize(static_cast<int32_t>(m_class->memberDataSize), true);
    m_state = 2;
    return true;
}

bool VMCore::Unbind()
{
    m_class = nullptr;
    m_members.Clear();
    m_state = 1;
    return true;
}

bool VMCore::PushParameter(const void* data, int32_t n)
{
    if (n > 0) m_stack.pending.Append(data, n);
    return true;
}

bool VMCore::HasFunction(const std::string& functionName) const
{
    return m_class && SCSerialize::FindFunction(*m_class, functionName);
}

void VMCore::GetReturnValue(void* out) const { std::memcpy(out, &m_returnValue, 4); }

uint8_t* VMCore::GetSymbolValuePtr(uint16_t reference)
{
    VMArray* block = nullptr;
    switch (reference & ~kVMOffsetMask) {
    case VMStorageGlobal: block = &m_globals; break;
    case VMStorageMember: block = &m_members; break;
    case VMStorageVolatile: block = m_stack.depth ? &m_stack.Current().volatileBlock : nullptr; break;
    default: block = m_stack.depth ? &m_stack.Current().temporaryBlock : nullptr; break;
    }
    const int32_t offset = reference & kVMOffsetMask;
    return block && offset + 4 <= block->Size() ? block->At(offset) : nullptr;
}

bool VMCore::CallFunction(const std::string& functionName)
{
    const SCFunction* f = m_class ? SCSerialize::FindFunction(*m_class, functionName) : nullptr;
    if (!f) {
        m_stack.pending.Clear();
        return false;
    }
    m_function = f;
    const size_t base = m_stack.depth;
    const int32_t nativeTop = m_native.top;
    m_stack.Push(-1, static_cast<int32_t>(f->frameSize));
    m_ip = static_cast<int32_t>(f->entry);
    m_faulted = false;
    Run(base, nativeTop);
    bool ok = !m_faulted;
    m_faulted = false;
    return ok;
}

void VMCore::EndCall(size_t baseDepth, int32_t nativeTop)
{
    m_stack.depth = baseDepth;
    m_stack.pending.Clear();
    m_native.top = nativeTop;
    m_ip = -1;
    m_faulted = true;
}

void VMCore::Fault(int32_t ip, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    const SCFunction* f = m_class ? m_class->FunctionAt(ip) : nullptr;
    ReportError(false, "VMCore", __LINE__, "%sScript class %s, function %s, quad %d: the call ends.\n", text,
                m_class ? m_class->name.c_str() : "(unbound)", f ? f->name.c_str() : "(none)", ip);
}

void VMCore::Run(size_t baseDepth, int32_t nativeTop)
{
    const VMQuad* quads = m_class->quads.data();
    uint32_t quadCount = static_cast<uint32_t>(m_class->quads.size());
    int32_t ip = m_ip;

    // The four storage blocks, as two bits of a reference choose them. Kept in locals: stores
    // through script values must not make the compiler reload them.
    uint8_t* blockData[4];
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

    uint16_t badRef = 0;
#define MG_REF(var, ref)                                        \
    uint8_t* var;                                               \
    {                                                           \
        const uint16_t r_ = (ref);                              \
        const uint32_t off_ = r_ & kVMOffsetMask, blk_ = r_ >> 14; \
        if (off_ + 4 > blockSize[blk_]) {                        \
            badRef = r_;                                        \
            goto bad_reference;                                 \
        }                                                       \
        var = blockData[blk_] + off_;                           \
    }
#define MG_BINARY(load, expr)             \
    {                                     \
        MG_REF(a, q.A());                 \
        MG_REF(b, q.B());                 \
        MG_REF(c, q.C());                 \
        const auto x = load(b);           \
        const auto y = load(c);           \
        expr;                             \
        ++ip;                             \
        break;                            \
    }
#define MG_BINARY_INT(expr) MG_BINARY(Load32, Store32(a, (expr)))
#define MG_COMPARE_INT(op)                                                   \
    MG_BINARY_INT(static_cast<int32_t>(x) op static_cast<int32_t>(y) ? 1u : 0u)
#define MG_BINARY_FLOAT(expr) MG_BINARY(LoadF, (expr))
#define MG_COMPARE_FLOAT(op) MG_BINARY_FLOAT(Store32(a, x op y ? kFloatOne : 0u))

    for (;;) {
        if (static_cast<uint32_t>(ip) >= quadCount) {
            Fault(ip, "Execution left the %u quads of the class. ", quadCount);
            EndCall(baseDepth, nativeTop);
            return;
        }
        const VMQuad& q = quads[ip];
        switch (q.kind) {
        case Q_EMPTY:
            ReportError(false, "VMCore", __LINE__, "VMCore::Empty: Operation not allowed.\n");
            EndCall(baseDepth, nativeTop);
            return;
        case Q_NOP: ++ip; break;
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
            refresh();
            ++ip;
            break;
        }
        case Q_ENDFUNCTION:
            ReportError(false, "VMCore", __LINE__, "VMCore::EndFunction: Operation not allowed (add a Return !!!).\n");
            ++ip;
            break;
        case Q_CALL:
            m_stack.Push(ip + 1, 0);
            ip = static_cast<int32_t>(q.T());
            refresh();
            break;
        case Q_RETURNVALUE: {
            MG_REF(a, q.A());
            const uint32_t v = Load32(a);
            if (m_stack.depth > 1) m_stack.frames[m_stack.depth - 2].returnSlot = v;
            m_returnValue = v;
        }
            [[fallthrough]];
        case Q_RETURN:
            ip = m_stack.Pop();
            if (ip == -1) {
                m_ip = -1;
                return;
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
                return;
            }
            if (q.kind == Q_GETPARAM) std::memcpy(a, params.At(static_cast<int32_t>(n)), 4);
            else std::memcpy(params.At(static_cast<int32_t>(n)), a, 4);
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
                return;
            }
            std::memcpy(m_native.buffer + m_native.top, a, 4);
            m_native.top += 4;
            ++ip;
            break;
        }
        case Q_NATIVECALL: {
            const uint32_t index = q.T();
            if (index >= s_natives.size() || !s_natives[index]) {
                Fault(ip, "Native %u is not in the table of %zu natives. ", index, s_natives.size());
                EndCall(baseDepth, nativeTop);
                return;
            }
            const int32_t saved = ip;
            m_ip = ip;
            m_nativeReturn = s_natives[index](&m_native);
            ip = saved + 1;
            m_ip = ip;
            if (m_native.top < 0 || m_native.top > VMNativeStack::kBytes) {
                Fault(saved, "Native %u left the argument top at %d. ", index, m_native.top);
                EndCall(baseDepth, nativeTop);
                return;
            }
            // The native may have run script code of this machine, even rebound it.
            if (!m_class) {
                Fault(saved, "Native %u unbound the machine. ", index);
                EndCall(baseDepth, nativeTop);
                return;
            }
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
        case Q_GOTO: ip = static_cast<int32_t>(q.T()); break;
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
            Store32(a, static_cast<uint32_t>(FloatToInt(LoadF(b))));
            ++ip;
            break;
        }
        case Q_TOFLOAT: {
            MG_REF(a, q.A());
            MG_REF(b, q.B());
            StoreF(a, static_cast<float>(static_cast<int32_t>(Load32(b))));
            ++ip;
            break;
        }
        case Q_ADDI: MG_BINARY_INT(x + y)
        case Q_SUBI: MG_BINARY_INT(x - y)
        case Q_MULI: MG_BINARY_INT(x * y)
        case Q_DIVI: {
            MG_REF(a, q.A());
            MG_REF(b, q.B());
            MG_REF(c, q.C());
            const int32_t x = static_cast<int32_t>(Load32(b));
            const int32_t y = static_cast<int32_t>(Load32(c));
            if (y == 0 || (y == -1 && x == std::numeric_limits<int32_t>::min())) {
                Fault(ip, "Integer division %d / %d %s. ", x, y, y == 0 ? "by zero" : "overflows");
                EndCall(baseDepth, nativeTop);
                return;
            }
            Store32(a, static_cast<uint32_t>(x / y));
            ++ip;
            break;
        }
        case Q_ORI: MG_BINARY_INT(x | y)
        case Q_ANDI: MG_BINARY_INT(x & y)
        case Q_XORI: MG_BINARY_INT(x ^ y)
        case Q_ADDF: MG_BINARY_FLOAT(StoreF(a, x + y))
        case Q_SUBF: MG_BINARY_FLOAT(StoreF(a, x - y))
        case Q_MULF: MG_BINARY_FLOAT(StoreF(a, x * y))
        case Q_DIVF: MG_BINARY_FLOAT(StoreF(a, x / y))
        case Q_LEI: MG_COMPARE_INT(<=)
        case Q_LTI: MG_COMPARE_INT(<)
        case Q_GEI: MG_COMPARE_INT(>=)
        case Q_GTI: MG_COMPARE_INT(>)
        case Q_NEI: MG_COMPARE_INT(!=)
        case Q_EQI: MG_COMPARE_INT(==)
        case Q_LEF: MG_COMPARE_FLOAT(<=)
        case Q_LTF: MG_COMPARE_FLOAT(<)
        case Q_GEF: MG_COMPARE_FLOAT(>=)
        case Q_GTF: MG_COMPARE_FLOAT(>)
        case Q_NEF: MG_COMPARE_FLOAT(!=)
        case Q_EQF: MG_COMPARE_FLOAT(==)
        default: {
            // Stepping on would run data the compiler never wrote; the call ends instead.
            const SCFunction* f = m_class->FunctionAt(ip);
            ReportError(false, "VMCore", __LINE__,
                        "VMCore::Run: Unexpected quad.\nScript class %s, function %s, quad %d (kind %u): the call ends.\n",
                        m_class->name.c_str(), f ? f->name.c_str() : "(none)", ip, q.kind);
            EndCall(baseDepth, nativeTop);
            return;
        }
        }
    }

bad_reference:
    Fault(ip, "Reference 0x%04X is outside the %s block of %u bytes. ", badRef, kBlockNames[badRef >> 14],
          blockSize[badRef >> 14]);
    EndCall(baseDepth, nativeTop);
#undef MG_REF
#undef MG_BINARY
#undef MG_BINARY_INT
#undef MG_COMPARE_INT
#undef MG_BINARY_FLOAT
#undef MG_COMPARE_FLOAT
}

void VMCore::RegisterTypeSerializer(const std::string& typeName, VMTypeSerializer serializer)
{
    // The first registration of a name is the one used; repeats (one per mission) are not kept.
    for (const auto& entry : Serializers())
        if (entry.first == typeName) return;
    Serializers().emplace_back(typeName, serializer);
}

void VMCore::ResetTypeSerializers() { Serializers().clear(); }

bool VMCore::SaveState(QFFile& archive)
{
    if (!m_class) return false;
    for (const SCMember& m : m_class->members) {
        uint8_t* value = m_members.At(static_cast<int32_t>(m.offset));  // offset checked when loaded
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
        uint32_t v = Load32(value);
        serializer(archive, &v);
        if (archive.IsReading()) Store32(value, v);
    }
    return true;
}

#include "QFLibNG/VMCode.h"

#include "QFLibNG/SCClass.h"
#include "QFLibNG/VMQuad.h"

namespace {

constexpr uint32_t kUnreached = 0xFFFFFFFFu;

// The size a block gets from a 32-bit size field, as VMArray::Resize takes it.
uint32_t BlockSize(uint32_t field)
{
    const int32_t n = static_cast<int32_t>(field);
    return n < 1 ? 0u : static_cast<uint32_t>(n);
}

bool IsIntCompare(uint8_t op) { return op >= Q_LEI && op <= Q_EQI; }

// The fused op of an arithmetic quad followed by a jump; Slow for kinds that have none
// (division by zero reports, so integer division stays apart).
uint8_t WithGoto(uint8_t op)
{
    switch (op) {
        case Q_ADDI:
            return VMCode::AddiGoto;
        case Q_SUBI:
            return VMCode::SubiGoto;
        case Q_MULI:
            return VMCode::MuliGoto;
        case Q_ORI:
            return VMCode::OriGoto;
        case Q_ANDI:
            return VMCode::AndiGoto;
        case Q_XORI:
            return VMCode::XoriGoto;
        case Q_ADDF:
            return VMCode::AddfGoto;
        case Q_SUBF:
            return VMCode::SubfGoto;
        case Q_MULF:
            return VMCode::MulfGoto;
        case Q_DIVF:
            return VMCode::DivfGoto;
        default:
            return VMCode::Slow;
    }
}

}  // namespace

void VMCode::Clear()
{
    m_class = nullptr;
    m_ops.clear();
    m_count = 0;
    m_memberSize = 0;
}

void VMCode::Build(const SCClass& cls)
{
    Clear();
    m_class = &cls;
    m_memberSize = BlockSize(cls.memberDataSize);
    const std::vector<VMQuad>& quads = cls.quads;
    // Quad indexes are signed 32-bit; a class beyond them runs checked throughout.
    if (quads.size() > 0x7FFFFFFFu) {
        m_ops.assign(1, VMOp{Slow});
        return;
    }
    const uint32_t count = static_cast<uint32_t>(quads.size());
    m_count = count;

    // The smallest locals and temporaries of the frame at each quad, over every way in.
    std::vector<uint32_t> locals(count, kUnreached), temporaries(count, kUnreached);
    std::vector<uint32_t> work;
    std::vector<uint8_t> queued(count, 0);
    auto reach = [&](uint64_t at, uint32_t l, uint32_t t) {
        if (at >= count) return;
        bool changed = false;
        if (l < locals[at]) locals[at] = l, changed = true;
        if (t < temporaries[at]) temporaries[at] = t, changed = true;
        if (changed && !queued[at]) {
            queued[at] = 1;
            work.push_back(static_cast<uint32_t>(at));
        }
    };
    for (const auto& f : cls.functions) reach(f->entry, BlockSize(f->frameSize), 0);
    // Every step lowers a size to one the file names, so the walk ends; the budget only keeps a
    // hostile file from making binding slow. Without a result, nothing is proven.
    uint64_t budget = 64ull * count + 1024;
    bool walked = true;
    while (!work.empty()) {
        if (--budget == 0) {
            walked = false;
            break;
        }
        const uint32_t i = work.back();
        work.pop_back();
        queued[i] = 0;
        const VMQuad& q = quads[i];
        const uint32_t l = locals[i], t = temporaries[i];
        switch (q.kind) {
            case Q_EMPTY:
            case Q_RETURN:
            case Q_RETURNVALUE:
                break;
            case Q_BEGINFUNCTION:
                reach(uint64_t{i} + 1, q.A(), q.B());
                break;
            case Q_CALL:
                reach(q.T(), 0, 0);
                reach(uint64_t{i} + 1, l, t);  // where the callee's return lands
                break;
            case Q_GOTO:
                reach(q.T(), l, t);
                break;
            case Q_IFZERO:
            case Q_IFNOTZERO:
                reach(q.N(), l, t);
                reach(uint64_t{i} + 1, l, t);
                break;
            default:
                if (q.kind < Q_KIND_COUNT) reach(uint64_t{i} + 1, l, t);
                break;
        }
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (!walked || locals[i] == kUnreached) locals[i] = 0;
        if (!walked || temporaries[i] == kUnreached) temporaries[i] = 0;
    }

    m_ops.assign(size_t{count} + 1, VMOp{Slow});
    for (uint32_t i = 0; i < count; ++i) {
        const VMQuad& q = quads[i];
        VMOp& o = m_ops[i];
        // Global storage is shared and sized outside the class: never proven.
        auto operand = [&](uint16_t ref, uint8_t& block, uint16_t& offset) {
            block = static_cast<uint8_t>(ref >> 14);
            offset = ref & kVMOffsetMask;
            const uint32_t size = block == 1   ? m_memberSize
                                  : block == 2 ? locals[i]
                                  : block == 3 ? temporaries[i]
                                               : 0;
            return offset + 4u <= size;
        };
        bool fast = false;
        switch (q.kind) {
            case Q_NOP:
            case Q_RETURN:
                fast = true;
                break;
            case Q_BEGINFUNCTION:
                o.a = q.A();
                o.b = q.B();
                fast = true;
                break;
            case Q_CALL:
            case Q_GOTO:
                o.n = q.T();
                fast = o.n < count;
                break;
            case Q_NATIVECALL:
                // The table can change between runs: the index is checked as the call runs.
                o.n = q.T();
                fast = true;
                break;
            case Q_IFZERO:
            case Q_IFNOTZERO:
                o.n = q.N();
                fast = o.n < count && operand(q.A(), o.ba, o.a);
                break;
            case Q_PARAM:
            case Q_RETURNVALUE:
            case Q_GETPARAM:
            case Q_SETPARAM:
            case Q_GETRETURN:
            case Q_NATIVEPARAM:
            case Q_NATIVEGETRETURN:
            case Q_ASSIGNCONSTI:
            case Q_ASSIGNCONSTF:
                o.n = q.N();
                fast = operand(q.A(), o.ba, o.a);
                break;
            case Q_ASSIGN:
            case Q_ASSIGNF:
            case Q_NEGI:
            case Q_NEGF:
            case Q_TOINT:
            case Q_TOFLOAT:
                fast = operand(q.A(), o.ba, o.a) && operand(q.B(), o.bb, o.b);
                break;
            default:
                // Q_EMPTY and Q_ENDFUNCTION report; unknown kinds report.
                if (q.kind >= Q_ADDI && q.kind < Q_KIND_COUNT)
                    fast =
                        operand(q.A(), o.ba, o.a) && operand(q.B(), o.bb, o.b) && operand(q.C(), o.bc, o.c);
                break;
        }
        o.op = fast ? q.kind : static_cast<uint8_t>(Slow);
    }
    // Pairs every compiled loop has, each run as one op: a comparison whose result the next
    // quad tests, and arithmetic followed by a jump. Only fast ops fuse, so the pair's
    // operands and target are proven as each quad's own are.
    for (uint32_t i = 0; i + 1 < count; ++i) {
        VMOp& o = m_ops[i];
        const VMOp& next = m_ops[i + 1];
        if (IsIntCompare(o.op) && (next.op == Q_IFZERO || next.op == Q_IFNOTZERO) &&
            quads[i + 1].A() == quads[i].A()) {
            o.op = static_cast<uint8_t>((next.op == Q_IFZERO ? LeiIfZero : LeiIfNotZero) + (o.op - Q_LEI));
            o.n = next.n;
        } else if (next.op == Q_GOTO && WithGoto(o.op) != Slow) {
            o.op = WithGoto(o.op);
            o.n = next.n;
        }
    }
    constexpr uint8_t kLocals = 2;
    for (uint32_t i = 0; i < count; ++i) {
        VMOp& o = m_ops[i];
        if (o.bb != kLocals || o.bc != kLocals) continue;
        if (o.op >= LeiIfZero && o.op <= EqiIfNotZero) {
            o.op = static_cast<uint8_t>(LeiIfZeroLocals + (o.op - LeiIfZero));
            continue;
        }
        if (o.ba != kLocals) continue;
        switch (o.op) {
            case Q_ADDI:
                o.op = AddiLocals;
                break;
            case Q_SUBI:
                o.op = SubiLocals;
                break;
            case AddiGoto:
                o.op = AddiGotoLocals;
                break;
            case SubiGoto:
                o.op = SubiGotoLocals;
                break;
            default:
                break;
        }
    }
    // The jump back of a loop whose test is the op it lands on. The test's op is final here.
    for (uint32_t i = 0; i < count; ++i) {
        VMOp& o = m_ops[i];
        if (o.op != AddiGotoLocals) continue;
        const uint8_t test = m_ops[o.n].op;  // n < count: the jump is proven
        if (test >= LeiIfZeroLocals && test <= EqiIfNotZeroLocals)
            o.op = static_cast<uint8_t>(AddiGotoLeiIfZero + (test - LeiIfZeroLocals));
    }
}

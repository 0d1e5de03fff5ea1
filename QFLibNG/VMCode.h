#pragma once
// A script class's quads decoded once, when a machine first binds the class, into the form the
// machine's fast loop runs: one 16-byte op per quad, operands as a block number and a byte
// offset, jump targets as quad indexes already known to lie within the class.
//
// Operand ranges are proven here rather than checked per operand: the member block has the
// class's size, and a flow walk over the quads finds, for every quad, the smallest locals and
// temporaries its frame can have there (a frame starts with its function's frame size or, for
// a script call, none, and only Q_BEGINFUNCTION changes them). A quad whose operands cannot be
// proven, and every quad that may report something (Q_EMPTY, Q_ENDFUNCTION, native calls,
// kinds the machine does not know), decodes to Slow: the machine runs it through the checked
// interpreter, which makes every report exactly as it always has. One Slow op also follows the
// last quad, so running off the end is reported there.

#include <cstdint>
#include <vector>

struct SCClass;

struct VMOp {
    uint8_t op = 0;                  // a VMCode::Op
    uint8_t ba = 0, bb = 0, bc = 0;  // block of A, B, C: 0 global, 1 member, 2 locals, 3 temporaries
    uint16_t a = 0, b = 0, c = 0;    // byte offsets of A, B, C in their blocks
    uint32_t n = 0;                  // jump or call target, constant, or parameter offset
};
static_assert(sizeof(VMOp) == 16, "ops are meant to pack four to a cache line");

class VMCode {
public:
    // Quad kinds 0..47 keep their numbers where they decode to a fast op. Above them: Slow;
    // integer comparisons fused with the test of their result that follows them (the result
    // is still stored); arithmetic fused with the unconditional jump that follows it. The
    // second quad of a fused pair keeps its own op, so a jump or a call that lands on it, or a
    // run taken up there, runs it alone: op indexes stay quad indexes. Last, ops of the shape
    // compiled loops run most, their operands in the frame's locals: the same ops, addressed
    // from the locals without choosing a block (the comparisons' result stays anywhere); and
    // a loop's last sum and its jump back onto the loop's test, which the op runs too, as that
    // op would (the test keeps its op for the first pass and every other way in).
    enum Op : uint8_t {
        Slow = 48,
        LeiIfZero,
        LtiIfZero,
        GeiIfZero,
        GtiIfZero,
        NeiIfZero,
        EqiIfZero,
        LeiIfNotZero,
        LtiIfNotZero,
        GeiIfNotZero,
        GtiIfNotZero,
        NeiIfNotZero,
        EqiIfNotZero,
        AddiGoto,
        SubiGoto,
        MuliGoto,
        OriGoto,
        AndiGoto,
        XoriGoto,
        AddfGoto,
        SubfGoto,
        MulfGoto,
        DivfGoto,
        AddiLocals,
        SubiLocals,
        AddiGotoLocals,
        SubiGotoLocals,
        LeiIfZeroLocals,
        LtiIfZeroLocals,
        GeiIfZeroLocals,
        GtiIfZeroLocals,
        NeiIfZeroLocals,
        EqiIfZeroLocals,
        LeiIfNotZeroLocals,
        LtiIfNotZeroLocals,
        GeiIfNotZeroLocals,
        GtiIfNotZeroLocals,
        NeiIfNotZeroLocals,
        EqiIfNotZeroLocals,
        AddiGotoLeiIfZero,
        AddiGotoLtiIfZero,
        AddiGotoGeiIfZero,
        AddiGotoGtiIfZero,
        AddiGotoNeiIfZero,
        AddiGotoEqiIfZero,
        AddiGotoLeiIfNotZero,
        AddiGotoLtiIfNotZero,
        AddiGotoGeiIfNotZero,
        AddiGotoGtiIfNotZero,
        AddiGotoNeiIfNotZero,
        AddiGotoEqiIfNotZero,
        OpCount
    };

    // Decodes cls; the code answers for that class with a member block of its declared size.
    void Build(const SCClass& cls);
    void Clear();

    const SCClass* ForClass() const { return m_class; }
    const VMOp* Ops() const { return m_ops.data(); }
    uint32_t Count() const { return m_count; }  // quads of the class; Ops()[Count()] is Slow
    // The member block size the proofs assume: the class's, as binding makes it.
    int32_t MemberSize() const { return static_cast<int32_t>(m_memberSize); }

private:
    const SCClass* m_class = nullptr;
    std::vector<VMOp> m_ops;
    uint32_t m_count = 0;
    uint32_t m_memberSize = 0;
};

#pragma once
// One executable instruction of a compiled script: a kind byte and 8 operand bytes, exactly as
// stored in the file. The operand fields overlap; each kind uses some of them.

#include <cstdint>

enum VMQuadKind : uint8_t {
    Q_EMPTY,
    Q_NOP,
    Q_PARAM,
    Q_BEGINFUNCTION,
    Q_ENDFUNCTION,
    Q_CALL,
    Q_RETURN,
    Q_RETURNVALUE,
    Q_GETPARAM,
    Q_SETPARAM,
    Q_GETRETURN,
    Q_NATIVEPARAM,
    Q_NATIVECALL,
    Q_NATIVEGETRETURN,
    Q_GOTO,
    Q_IFNOTZERO,
    Q_IFZERO,
    Q_ASSIGN,
    Q_ASSIGNF,
    Q_ASSIGNCONSTI,
    Q_ASSIGNCONSTF,
    Q_NEGI,
    Q_NEGF,
    Q_TOINT,
    Q_TOFLOAT,
    Q_ADDI,
    Q_SUBI,
    Q_MULI,
    Q_DIVI,
    Q_ORI,
    Q_ANDI,
    Q_XORI,
    Q_ADDF,
    Q_SUBF,
    Q_MULF,
    Q_DIVF,
    Q_LEI,
    Q_LTI,
    Q_GEI,
    Q_GTI,
    Q_NEI,
    Q_EQI,
    Q_LEF,
    Q_LTF,
    Q_GEF,
    Q_GTF,
    Q_NEF,
    Q_EQF,
    Q_KIND_COUNT
};

// Bits 15-14 of a symbol reference choose the storage block, bits 13-0 are the byte offset.
enum VMStorage : uint16_t {
    VMStorageGlobal = 0x0000,
    VMStorageMember = 0x4000,
    VMStorageVolatile = 0x8000,
    VMStorageTemporary = 0xC000,
};
constexpr uint16_t kVMOffsetMask = 0x3FFF;

struct VMQuad {
    uint8_t kind = Q_EMPTY;
    uint8_t operand[8] = {};

    uint16_t A() const { return Get16(0); }
    uint16_t B() const { return Get16(2); }
    uint16_t C() const { return Get16(4); }
    uint32_t T() const { return Get32(0); }
    uint32_t N() const { return Get32(4); }

    void SetA(uint16_t v) { Set16(0, v); }
    void SetB(uint16_t v) { Set16(2, v); }
    void SetC(uint16_t v) { Set16(4, v); }
    void SetT(uint32_t v) { Set32(0, v); }
    void SetN(uint32_t v) { Set32(4, v); }

private:
    uint16_t Get16(int at) const { return static_cast<uint16_t>(operand[at] | operand[at + 1] << 8); }
    uint32_t Get32(int at) const
    {
        return static_cast<uint32_t>(operand[at]) | static_cast<uint32_t>(operand[at + 1]) << 8 |
               static_cast<uint32_t>(operand[at + 2]) << 16 | static_cast<uint32_t>(operand[at + 3]) << 24;
    }
    void Set16(int at, uint16_t v)
    {
        operand[at] = static_cast<uint8_t>(v);
        operand[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    void Set32(int at, uint32_t v)
    {
        for (int i = 0; i < 4; ++i) operand[at + i] = static_cast<uint8_t>(v >> (8 * i));
    }
};

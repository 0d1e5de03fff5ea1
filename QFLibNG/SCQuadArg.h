#pragma once
// An operand of a compiler-side quad: undefined, a symbol, an int or a float.

#include <cstdint>
#include <string>

struct SCQuadArg {
    enum Kind : uint8_t { Undefined, Symbol, Int, Float };
    // Storage kinds of a symbol as the compiler names them.
    enum Storage : uint8_t { Global = 2, Member = 3, Volatile = 4, Parameter = 5, Temporary = 6 };

    Kind kind = Undefined;
    uint8_t storage = 0;
    int32_t index = -1;  // byte offset, or quad index of a function, or native table index
    std::string name;    // the symbol's name, for messages
    int32_t intValue = 0;
    float floatValue = 0.0f;

    static SCQuadArg MakeSymbol(uint8_t storage, int32_t index, std::string name = {})
    {
        SCQuadArg a;
        a.kind = Symbol;
        a.storage = storage;
        a.index = index;
        a.name = std::move(name);
        return a;
    }
    static SCQuadArg MakeInt(int32_t v)
    {
        SCQuadArg a;
        a.kind = Int;
        a.intValue = v;
        return a;
    }
    static SCQuadArg MakeFloat(float v)
    {
        SCQuadArg a;
        a.kind = Float;
        a.floatValue = v;
        return a;
    }
};

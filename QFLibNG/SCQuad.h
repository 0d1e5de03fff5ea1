#pragma once
// A compiler-side quad: a kind and three operands, turned into the stored 9-byte form when a
// program is written.

#include <cstdint>
#include <string>

#include "QFLibNG/SCQuadArg.h"
#include "QFLibNG/VMQuad.h"

struct SCQuad {
    uint8_t kind = Q_EMPTY;
    SCQuadArg arg[3];

    // Fills out from this quad; messages for unresolved calls go to messages.
    void InitializeVMQuadWithSCQuad(VMQuad& out, std::string& messages) const;
    static uint16_t InitializeVMQuadSymbolWithSCQuadArg(const SCQuadArg& arg);
};

// The compiler's message texts by index, empty when above the verbosity (0 by default).
std::string SCGetCompilerMessage(int32_t index, int32_t verbosity = 0);

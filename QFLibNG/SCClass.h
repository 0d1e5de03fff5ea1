#pragma once
// A script class: its members, functions and the quads of all its functions.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/SCFunction.h"
#include "QFLibNG/SCMember.h"
#include "QFLibNG/SCQuad.h"
#include "QFLibNG/VMQuad.h"

struct SCClass {
    virtual ~SCClass() = default;

    std::string firstString;
    std::string name;
    uint32_t memberDataSize = 0;
    std::vector<SCMember> members;
    std::vector<std::unique_ptr<SCFunction>> functions;
    std::vector<VMQuad> quads;
    std::vector<SCQuad> compilerQuads;  // the writer's source of quads; empty after reading

    // The function whose code holds the quad (the last entry at or before it), for reports.
    const SCFunction* FunctionAt(int32_t quadIndex) const;
};

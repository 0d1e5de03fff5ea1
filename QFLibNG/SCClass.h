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

class VMCode;

struct SCClass {
    SCClass();
    virtual ~SCClass();
    SCClass(const SCClass&) = delete;
    SCClass& operator=(const SCClass&) = delete;

    std::string firstString;
    std::string name;
    uint32_t memberDataSize = 0;
    std::vector<SCMember> members;
    std::vector<std::unique_ptr<SCFunction>> functions;
    std::vector<VMQuad> quads;
    std::vector<SCQuad> compilerQuads;  // the writer's source of quads; empty after reading

    // The function whose code holds the quad (the last entry at or before it), for reports.
    const SCFunction* FunctionAt(int32_t quadIndex) const;
    // The quads decoded for the script machine, made when a machine first binds the class and
    // shared by every machine bound to it: a class does not change once it is in the program.
    const VMCode& Decoded() const;

private:
    mutable std::unique_ptr<VMCode> m_decoded;
};

/*
 * Builds a class's decoded quads on first request and looks up functions by quad index.
 */
#include "QFLibNG/SCClass.h"

#include "QFLibNG/VMCode.h"

SCClass::SCClass() = default;
SCClass::~SCClass() = default;

const VMCode& SCClass::Decoded() const
{
    if (!m_decoded) {
        m_decoded = std::make_unique<VMCode>();
        m_decoded->Build(*this);
    }
    return *m_decoded;
}

const SCFunction* SCClass::FunctionAt(int32_t quadIndex) const
{
    const SCFunction* best = nullptr;
    for (const auto& f : functions) {
        // On equal entries the later function wins; null means every entry lies beyond the index.
        if (static_cast<int64_t>(f->entry) <= quadIndex && (!best || f->entry >= best->entry)) best = f.get();
    }
    return best;
}

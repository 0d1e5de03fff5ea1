#include "QFLibNG/SCClass.h"

const SCFunction* SCClass::FunctionAt(int32_t quadIndex) const
{
    const SCFunction* best = nullptr;
    for (const auto& f : functions) {
        if (static_cast<int64_t>(f->entry) <= quadIndex && (!best || f->entry >= best->entry)) best = f.get();
    }
    return best;
}

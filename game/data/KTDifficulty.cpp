/*
 * Keeps one replaceable callback that is asked anew on every query, with normal as the answer
 * while it is empty.
 */
#include "game/data/KTDifficulty.h"

#include <utility>

namespace {

std::function<int32_t()>& Source()
{
    static std::function<int32_t()> source;
    return source;
}

}  // namespace

int32_t KTDifficulty::GetCurrent() { return Source() ? Source()() : kNormal; }

void KTDifficulty::SetSource(std::function<int32_t()> source) { Source() = std::move(source); }

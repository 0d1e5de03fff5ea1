#include "game/data/KTObjectProfile.h"

#include <cmath>
#include <limits>

namespace {

// Toward zero; a value beyond 32 bits stops at the nearest bound rather than wrapping.
int32_t Truncate(float value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

float AtMost100(float value) { return value > 100.0f ? 100.0f : value; }

}  // namespace

void KTObjectProfile::ComputeDerivedTable()
{
    for (size_t j = 0; j < kRowValues; ++j) {
        const float a = static_cast<float>(rowA[j]);
        const float b = static_cast<float>(rowB[j]);
        const float c = static_cast<float>(rowC[j]);
        derived[0][j] = rowA[j];
        derived[1][j] = Truncate(0.6f * a + 0.4f * b);
        derived[2][j] = Truncate(0.2f * a + 0.8f * b);
        derived[3][j] = Truncate(0.8f * b + 0.2f * c);
        derived[4][j] = Truncate(0.4f * b + 0.6f * c);
        derived[5][j] = rowC[j];
        derived[6][j] = Truncate(AtMost100(1.3f * c));
        derived[7][j] = Truncate(AtMost100(1.6f * c));
    }
}

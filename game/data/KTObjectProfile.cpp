#include "game/data/KTObjectProfile.h"

#include <cmath>
#include <limits>

namespace {

// Toward zero; a value beyond 32 bits stops at the nearest bound rather than wrapping.
int32_t Truncate(double value)
{
    if (std::isnan(value)) return 0;
    if (value >= 2147483648.0) return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

double AtMost100(double value) { return value > 100.0 ? 100.0 : value; }

// The factors are single-precision constants, multiplied and summed in double: 1.3 as a float
// lies just below 1.3, so 1.3 x 10 gives 12, where single-precision arithmetic rounds it up to 13.
constexpr double k06 = static_cast<double>(0.6f);
constexpr double k04 = static_cast<double>(0.4f);
constexpr double k02 = static_cast<double>(0.2f);
constexpr double k08 = static_cast<double>(0.8f);
constexpr double k13 = static_cast<double>(1.3f);
constexpr double k16 = static_cast<double>(1.6f);

}  // namespace

void KTObjectProfile::ComputeDerivedTable()
{
    for (size_t j = 0; j < kRowValues; ++j) {
        const double a = rowA[j];
        const double b = rowB[j];
        const double c = rowC[j];
        derived[0][j] = rowA[j];
        derived[1][j] = Truncate(k06 * a + k04 * b);
        derived[2][j] = Truncate(k02 * a + k08 * b);
        derived[3][j] = Truncate(k08 * b + k02 * c);
        derived[4][j] = Truncate(k04 * b + k06 * c);
        derived[5][j] = rowC[j];
        derived[6][j] = Truncate(AtMost100(k13 * c));
        derived[7][j] = Truncate(AtMost100(k16 * c));
    }
}

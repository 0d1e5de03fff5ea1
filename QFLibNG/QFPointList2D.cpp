#include "QFLibNG/QFPointList2D.h"

QFPointList2D g_emptyPointList2D;

void QFPointList2D::Translate(const QFGeoVector2D& v)
{
    // A full-width counter: a 16-bit one would never reach a count above 65535.
    const uint32_t n = Count();
    for (uint32_t i = 0; i < n; ++i) At(i) += v;
}

/*
 * Holds the vector's out-of-line arithmetic; the offset from a line builds on Normalize, which
 * divides by the length.
 */
#include "QFLibNG/QFVector3.h"

#include <cmath>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFGeoPoint2D.h"

void QFVector3::SetFromPoint2D(const QFGeoPoint2D& point, float z_) { Set(point.x, point.y, z_); }

float QFVector3::Length() const { return std::sqrt(x * x + y * y + z * z); }

void QFVector3::Normalize()
{
    const float k = 1.0f / Length();
    x *= k;
    y *= k;
    z *= k;
}

float QFVector3::MaxAbsComponent() const
{
    float m = std::fabs(x);
    if (std::fabs(y) > m) m = std::fabs(y);
    if (std::fabs(z) > m) m = std::fabs(z);
    return m;
}

void QFVector3::OffsetFromLine(const QFVector3& a, const QFVector3& b, QFVector3& out) const
{
    QFVector3 u;
    u.SetDifference(a, b);
    u.Normalize();
    QFVector3 w;
    w.SetDifference(a, *this);
    // As u has length one, t is the foot's distance from a along the line, so a and b must differ:
    // a (0,0,0), b (2,0,0) and the point (3,4,0) give t 3 and out (0,4,0).
    const float t = w.Dot(u);
    out.Set(w.x - t * u.x, w.y - t * u.y, w.z - t * u.z);
}

bool QFVector3::Serialize(QFFile& file)
{
    file.ReadWrite(&x, 4);
    file.ReadWrite(&y, 4);
    file.ReadWrite(&z, 4);
    return true;
}

/*
 * Derives the cache in a fixed order, since later steps read earlier results: edges, unit normal,
 * plane constant, height coefficients. Translations shift the corners and then refresh only d and
 * c.
 */
#include "QFLibNG/QFTriangle.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFGeoPoint2D.h"

void QFTriangle::UpdateEdges()
{
    e1.SetDifference(p0, p1);
    e2.SetDifference(p0, p2);
}

void QFTriangle::UpdateNormal()
{
    // The corners must not lie on one line, or the length is 0 and the normal is not finite.
    e1.Cross(e2, n);
    const float length = n.Length();
    n.x = n.x / length;
    n.y = n.y / length;
    n.z = n.z / length;
}

void QFTriangle::UpdatePlane() { d = -p0.Dot(n); }

void QFTriangle::UpdateHeightCoefficients()
{
    // Needs n.z other than 0, so a vertical triangle has no height function. With n = (0, 0, 1)
    // and p0.z = 5, d is -5, k is -1 and c is 5.
    const float k = -1.0f / n.z;
    a = k * n.x;
    b = k * n.y;
    c = k * d;
}

// A translation keeps the slope: only the plane constant and the height offset move.
void QFTriangle::MovePlane()
{
    d = -p0.Dot(n);
    c = -d / n.z;
}

void QFTriangle::Translate(const QFVector3& v)
{
    for (QFVector3* p : {&p0, &p1, &p2}) p->Add(v, *p);
    MovePlane();
}

void QFTriangle::TranslateXY(const QFGeoPoint2D& v)
{
    for (QFVector3* p : {&p0, &p1, &p2}) {
        p->x += v.x;
        p->y += v.y;
    }
    MovePlane();
}

bool QFTriangle::Serialize(QFFile& file)
{
    // The stored order is not the field order.
    p1.Serialize(file);
    p2.Serialize(file);
    n.Serialize(file);
    p0.Serialize(file);
    e1.Serialize(file);
    e2.Serialize(file);
    float* fields[] = {&a, &b, &c, &d};
    for (float* f : fields) {
        if (file.ReadWrite(f, 4) != 0) {
            return ReportError(false, "qf3dstuff", __LINE__, "Serialize failed reason is %s",
                               file.ErrorText().c_str());
        }
    }
    return true;
}

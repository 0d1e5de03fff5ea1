#pragma once
// A plane triangle that caches its edges, unit normal, plane constant and height function
// z = a*x + b*y + c, so that the height of a slope above a map point costs two multiplications.
// The cache is only as current as the last Update or translation.

#include "QFLibNG/QFVector3.h"

class QFFile;
class QFGeoPoint2D;

class QFTriangle {
public:
    QFTriangle() = default;
    QFTriangle(const QFVector3& c0, const QFVector3& c1, const QFVector3& c2) : p0(c0), p1(c1), p2(c2) {}

    void SetCorners(const QFVector3& c0, const QFVector3& c1, const QFVector3& c2)
    {
        p0 = c0;
        p1 = c1;
        p2 = c2;
    }
    // p1 and p2 are left as they are.
    void SetCornerAndEdges(const QFVector3& c0, const QFVector3& edge1, const QFVector3& edge2)
    {
        p0 = c0;
        e1 = edge1;
        e2 = edge2;
    }
    void Update()
    {
        UpdateEdges();
        UpdateNormal();
        UpdatePlane();
        UpdateHeightCoefficients();
    }
    void UpdateEdges();
    void UpdateNormal();
    void UpdatePlane();
    void UpdateHeightCoefficients();
    const QFVector3& GetNormal() const { return n; }
    float HeightAt(float x, float y) const { return a * x + b * y + c; }
    float HeightAboveFirstCorner(float dx, float dy) const { return HeightAt(p0.x + dx, p0.y + dy) - p0.z; }
    void Translate(const QFVector3& v);
    void TranslateXY(const QFGeoPoint2D& v);
    bool Serialize(QFFile& file);

    QFVector3 p0, p1, p2;
    QFVector3 e1, e2;
    QFVector3 n;
    float d = 0, a = 0, b = 0, c = 0;

private:
    void MovePlane();
};

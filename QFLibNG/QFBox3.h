#pragma once
// Axis-aligned 3-D box. The empty box holds inverted huge bounds, so that the first Extend sets
// both bounds of every axis and the empty box contains nothing.

class QFFile;
class QFVector3;

class QFBox3 {
public:
    static constexpr float kEmptyMin = 1e30f;

    QFBox3() { Reset(); }

    void Reset()
    {
        xmin = ymin = zmin = kEmptyMin;
        xmax = ymax = zmax = -kEmptyMin;
    }
    void Set(float xmin_, float xmax_, float ymin_, float ymax_, float zmin_, float zmax_)
    {
        xmin = xmin_;
        xmax = xmax_;
        ymin = ymin_;
        ymax = ymax_;
        zmin = zmin_;
        zmax = zmax_;
    }
    void SetMin(float x, float y, float z)
    {
        xmin = x;
        ymin = y;
        zmin = z;
    }
    void SetMax(float x, float y, float z)
    {
        xmax = x;
        ymax = y;
        zmax = z;
    }
    void Extend(float x, float y, float z);
    bool Contains(const QFVector3& v) const;
    bool Serialize(QFFile& file);

    float xmin, xmax, ymin, ymax, zmin, zmax;
};

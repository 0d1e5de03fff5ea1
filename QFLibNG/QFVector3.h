#pragma once
// A point or vector in map x, y and height z. A plain value: no table of virtual operations,
// and the default constructor leaves the components unset, as the hot loops expect.

class QFFile;
class QFGeoPoint2D;

class QFVector3 {
public:
    QFVector3() = default;
    QFVector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    void Set(float x_, float y_, float z_)
    {
        x = x_;
        y = y_;
        z = z_;
    }
    void SetFromPoint2D(const QFGeoPoint2D& point, float z_);
    // this = b - a
    void SetDifference(const QFVector3& a, const QFVector3& b)
    {
        x = b.x - a.x;
        y = b.y - a.y;
        z = b.z - a.z;
    }
    void Sub(const QFVector3& o, QFVector3& out) const { out.Set(x - o.x, y - o.y, z - o.z); }
    void Add(const QFVector3& o, QFVector3& out) const { out.Set(x + o.x, y + o.y, z + o.z); }
    float Dot(const QFVector3& o) const { return x * o.x + y * o.y + z * o.z; }
    void Cross(const QFVector3& o, QFVector3& out) const
    {
        out.Set(y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x);
    }
    float Length() const;
    void Normalize();
    float MaxAbsComponent() const;
    // The vector from the foot of the perpendicular on the line through a and b to this point.
    void OffsetFromLine(const QFVector3& a, const QFVector3& b, QFVector3& out) const;
    // The archive's results are not looked at: the owners check the fields that follow.
    bool Serialize(QFFile& file);

    bool operator==(const QFVector3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const QFVector3& o) const { return !(*this == o); }

    float x, y, z;
};

#pragma once
// The engine's 2-D position, and the same value used as a difference of positions.
//
// Operations that take a y scale factor f work on the "true" vector (x, y/f): the map is drawn
// with its y axis compressed, and results come back in the compressed space. Plain geometry
// passes f = 1. Directions are 16 steps of 22.5 degrees: 0 points to -y (up on the screen), the
// index grows clockwise on the screen (4 is +x, 8 is +y, 12 is -x).

#include <cmath>
#include <cstdint>
#include <cstring>

class QFFile;
class QFGeoVector2D;

class QFGeoPoint2D {
public:
    float x = 0.0f;
    float y = 0.0f;

    QFGeoPoint2D() = default;
    QFGeoPoint2D(float px, float py) : x(px), y(py) {}
    QFGeoPoint2D(const QFGeoPoint2D&) = default;
    QFGeoPoint2D& operator=(const QFGeoPoint2D&) = default;
    virtual ~QFGeoPoint2D() = default;

    // Value type: writes x then y, 8 bytes, no class signature.
    virtual bool Serialize(QFFile& archive);

    bool operator==(const QFGeoPoint2D& o) const { return x == o.x && y == o.y; }
    bool operator!=(const QFGeoPoint2D& o) const { return !(*this == o); }

    QFGeoVector2D operator-(const QFGeoPoint2D& o) const;
    QFGeoPoint2D operator+(const QFGeoVector2D& v) const;
    QFGeoPoint2D Minus(const QFGeoVector2D& v) const;
    QFGeoPoint2D& operator+=(const QFGeoVector2D& v);
    QFGeoPoint2D& operator-=(const QFGeoVector2D& v);
    QFGeoVector2D Negated() const;

    QFGeoPoint2D& Scale(float k)
    {
        x = k * x;
        y = k * y;
        return *this;
    }
    QFGeoPoint2D& Divide(float k)
    {
        x = x / k;
        y = y / k;
        return *this;
    }

    float Dot(const QFGeoPoint2D& o) const { return x * o.x + y * o.y; }
    float Cross(const QFGeoPoint2D& o, float f) const { return (x * o.y - y * o.x) / f; }

    float LengthSquared(float f) const
    {
        if (IsUnitFactor(f)) return x * x + y * y;
        const float ty = y / f;
        return x * x + ty * ty;
    }
    float Length(float f) const { return std::sqrt(LengthSquared(f)); }
    float MaxAbs(float f) const
    {
        const float ax = std::fabs(x), ay = std::fabs(y / f);
        return ax > ay ? ax : ay;
    }

    // The zero vector has no direction: it is left as it is rather than turned into NaNs.
    void Normalize(float f)
    {
        const float length = Length(f);
        if (length == 0.0f) return;
        y = y / length;
        x = x / length;
    }
    QFGeoVector2D Normalized(float f) const;

    // A quarter turn of the true vector; sense true turns +x towards +y (clockwise on screen).
    void RotateQuarter(bool sense, float f)
    {
        const float ox = x, oy = y;
        if (sense) {
            x = -oy / f;
            y = ox * f;
        } else {
            x = oy / f;
            y = -ox * f;
        }
    }
    QFGeoVector2D RotatedQuarter(bool sense, float f) const;

    // Rotation of the true vector by an angle in radians; positive turns +x towards +y.
    void RotateScaled(float angle, float f)
    {
        const double c = std::cos(static_cast<double>(angle)), s = std::sin(static_cast<double>(angle));
        const double ty = static_cast<double>(y) / f;
        const double nx = x * c - ty * s;
        const double ny = f * (x * s + ty * c);
        x = static_cast<float>(nx);
        y = static_cast<float>(ny);
    }
    QFGeoVector2D RotatedScaled(float angle, float f) const;

    void Floor()
    {
        x = std::floor(x);
        y = std::floor(y);
    }

    // Index 0..15 of the 22.5-degree sector the true vector points into; the zero vector gives 0.
    uint32_t Sector16(float f) const
    {
        constexpr double C = 0.98078525;  // cos 11.25 degrees
        constexpr double S = 0.19509032;  // sin 11.25 degrees
        constexpr double T = 0.41421356;  // tan 22.5 degrees
        // Turning by half a sector aligns the sector borders with the axes and diagonals, so the
        // index falls out of sign and ordering tests read as a Gray code.
        const double xf = static_cast<double>(x) * f;
        float a = static_cast<float>(xf * C - static_cast<double>(y) * S);
        float b = static_cast<float>(xf * S + static_cast<double>(y) * C);
        const bool s1 = a < 0.0f;
        if (s1) a = -a;
        const bool s2 = b > 0.0f;
        if (!s2) b = -b;
        const bool s3 = b < a;
        const bool s4 = s3 ? (a * T < b) : (b * T < a);
        const uint32_t bit3 = s1, bit2 = bit3 ^ s2, bit1 = bit2 ^ s3, bit0 = bit1 ^ s4;
        return bit3 << 3 | bit2 << 2 | bit1 << 1 | bit0;
    }
    int32_t DirectionDistance(int32_t k, float f) const
    {
        const int32_t s = static_cast<int32_t>(Sector16(f));
        const int32_t d = (k + 16 - s) % 16;
        return d < 16 - d ? d : 16 - d;
    }
    QFGeoPoint2D& FromDirection16(uint32_t k, float f);

private:
    // The skip of the division is decided on the bit pattern of exactly 1.0.
    static bool IsUnitFactor(float f)
    {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits == 0x3F800000u;
    }
};

class QFGeoVector2D : public QFGeoPoint2D {
public:
    QFGeoVector2D() = default;
    QFGeoVector2D(float px, float py) : QFGeoPoint2D(px, py) {}
    QFGeoVector2D(const QFGeoPoint2D& p) : QFGeoPoint2D(p) {}
    QFGeoVector2D(const QFGeoPoint2D& from, const QFGeoPoint2D& to)
        : QFGeoPoint2D(to.x - from.x, to.y - from.y)
    {
    }
};

inline QFGeoVector2D QFGeoPoint2D::operator-(const QFGeoPoint2D& o) const { return {x - o.x, y - o.y}; }
inline QFGeoPoint2D QFGeoPoint2D::operator+(const QFGeoVector2D& v) const { return {x + v.x, y + v.y}; }
inline QFGeoPoint2D QFGeoPoint2D::Minus(const QFGeoVector2D& v) const { return {x - v.x, y - v.y}; }
inline QFGeoPoint2D& QFGeoPoint2D::operator+=(const QFGeoVector2D& v)
{
    x += v.x;
    y += v.y;
    return *this;
}
inline QFGeoPoint2D& QFGeoPoint2D::operator-=(const QFGeoVector2D& v)
{
    x -= v.x;
    y -= v.y;
    return *this;
}
inline QFGeoVector2D QFGeoPoint2D::Negated() const { return {-x, -y}; }
inline QFGeoVector2D QFGeoPoint2D::Normalized(float f) const
{
    QFGeoVector2D v(*this);
    v.Normalize(f);
    return v;
}
inline QFGeoVector2D QFGeoPoint2D::RotatedQuarter(bool sense, float f) const
{
    QFGeoVector2D v(*this);
    v.RotateQuarter(sense, f);
    return v;
}
inline QFGeoVector2D QFGeoPoint2D::RotatedScaled(float angle, float f) const
{
    QFGeoVector2D v(*this);
    v.RotateScaled(angle, f);
    return v;
}

inline QFGeoVector2D operator*(float k, const QFGeoPoint2D& p) { return {k * p.x, k * p.y}; }
inline QFGeoVector2D operator*(const QFGeoPoint2D& p, float k) { return {k * p.x, k * p.y}; }

#pragma once
// The engine's axis-aligned 2-D box. A box that was never given a point is invalid, and every
// test treats an invalid box as empty. Nothing forces min <= max: the constructors store the
// corners in the order passed, and IsOrdered tells.

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFList.h"

class QFFile;
class QFGeoIntersection;
class QFGeoLine2D;
class QFGeoPolygon2D;
class QFGeoRay2D;
class QFGeoSegment2D;
class QFGeoVectorPolygon2D;
class QFPointList2D;

class QFGeoBoundingBox2D {
public:
    QFGeoPoint2D min;
    QFGeoPoint2D max;
    bool valid = false;

    QFGeoBoundingBox2D() = default;
    QFGeoBoundingBox2D(float x, float y) : min(x, y), max(x, y), valid(true) {}
    explicit QFGeoBoundingBox2D(const QFGeoPoint2D& p) : min(p), max(p), valid(true) {}
    QFGeoBoundingBox2D(const QFGeoPoint2D& a, const QFGeoPoint2D& b) : min(a), max(b), valid(true) {}
    QFGeoBoundingBox2D(float x0, float y0, float x1, float y1) : min(x0, y0), max(x1, y1), valid(true) {}
    // Any two-point figure (line, ray, segment): the smallest box of both end points.
    template <class Figure, class = decltype(Figure::start), class = decltype(Figure::end)>
    explicit QFGeoBoundingBox2D(const Figure& figure)
    {
        ExtendByCorners(figure);
    }
    QFGeoBoundingBox2D(const QFGeoBoundingBox2D& o) { *this = o; }
    // An invalid source leaves this box's old corners in place.
    QFGeoBoundingBox2D& operator=(const QFGeoBoundingBox2D& o)
    {
        valid = o.valid;
        if (o.valid) {
            min = o.min;
            max = o.max;
        }
        return *this;
    }

    void Extend(const QFGeoPoint2D& p)
    {
        if (!valid || min.x > p.x) min.x = p.x;
        if (!valid || p.x > max.x) max.x = p.x;
        if (!valid || min.y > p.y) min.y = p.y;
        if (!valid || p.y > max.y) max.y = p.y;
        valid = true;
    }
    template <class Figure>
    void ExtendByCorners(const Figure& figure)
    {
        Extend(figure.start);
        Extend(figure.end);
    }
    template <class Segment>
    void ExtendBySegment(const Segment& segment)
    {
        ExtendByCorners(segment);
    }
    // Index 0 upwards; the walk moves the list's cursor.
    void ExtendByList(QFList<QFGeoPoint2D>& points)
    {
        const uint32_t n = points.Count();
        for (uint32_t i = 0; i < n; ++i) Extend(points.At(static_cast<int32_t>(i)));
    }

    void Invalidate() { valid = false; }
    bool IsValid() const { return valid; }
    bool Set(const QFGeoPoint2D& newMin, const QFGeoPoint2D& newMax)
    {
        min = newMin;
        max = newMax;
        valid = true;
        return min.x <= max.x && min.y <= max.y;
    }
    bool IsOrdered() const { return !valid || (min.x <= max.x && min.y <= max.y); }
    QFGeoPoint2D Center() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }

    bool Contains(const QFGeoPoint2D& p) const
    {
        return valid && min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y;
    }
    bool ContainsHalfOpen(const QFGeoPoint2D& p) const
    {
        return valid && min.x <= p.x && p.x < max.x && min.y <= p.y && p.y < max.y;
    }
    bool ContainsBox(const QFGeoBoundingBox2D& o) const
    {
        return valid && Contains(o.min) && Contains(o.max);
    }
    bool ContainsValidBox(const QFGeoBoundingBox2D& o) const { return o.valid && ContainsBox(o); }
    // Boxes that only touch along an edge or at a corner are not disjoint.
    bool IsDisjoint(const QFGeoBoundingBox2D& o) const
    {
        if (!valid || !o.valid) return true;
        return (o.min.x < min.x && o.max.x < min.x) || (o.min.x > max.x && o.max.x > max.x) ||
               (o.min.y < min.y && o.max.y < min.y) || (o.min.y > max.y && o.max.y > max.y);
    }
    bool Intersects(const QFGeoBoundingBox2D& o) const { return !IsDisjoint(o); }
    QFGeoBoundingBox2D Intersection(const QFGeoBoundingBox2D& o) const
    {
        QFGeoBoundingBox2D c;
        c = o;
        if (valid && !IsDisjoint(c)) {
            c.min.x = c.min.x > min.x ? c.min.x : min.x;
            c.max.x = c.max.x < max.x ? c.max.x : max.x;
            c.min.y = c.min.y > min.y ? c.min.y : min.y;
            c.max.y = c.max.y < max.y ? c.max.y : max.y;
        } else {
            c.valid = false;
        }
        return c;
    }

    // Corners only: the valid flags are not compared.
    bool operator==(const QFGeoBoundingBox2D& o) const { return min == o.min && max == o.max; }
    bool operator!=(const QFGeoBoundingBox2D& o) const { return !(*this == o); }

    void Translate(const QFGeoVector2D& v)
    {
        min += v;
        max += v;
    }
    void TranslateBack(const QFGeoVector2D& v)
    {
        min -= v;
        max -= v;
    }
    QFGeoBoundingBox2D Offset(const QFGeoVector2D& v) const { return {min + v, max + v}; }
    QFGeoBoundingBox2D OffsetBack(const QFGeoVector2D& v) const { return {min.Minus(v), max.Minus(v)}; }

    // Against figures. The quick rejections are one-sided: true means certainly apart, false
    // means possibly meeting. The exact tests are closed on both sides.
    bool IsDisjointSegment(const QFGeoLine2D& figure) const;
    bool IsDisjointRay(const QFGeoRay2D& ray) const;
    bool IsDisjointLine(const QFGeoLine2D& line) const;
    bool IntersectsSegment(const QFGeoSegment2D& segment) const;
    bool IntersectsRay(const QFGeoRay2D& ray) const;
    bool IntersectsLine(const QFGeoLine2D& line) const;
    // The open chain point 0, point 1, ...
    bool IntersectsPolyline(const QFPointList2D& points) const;
    // The polygon's area or outline.
    bool IntersectsPolygon(const QFGeoVectorPolygon2D& polygon) const;
    // The part of the segment inside the box, in the segment's direction: kind 0 or kind 4.
    QFGeoIntersection ClipSegment(const QFGeoSegment2D& segment) const;
    // The part of the input inside the box into output; empty when fewer than three points remain.
    void ClipPolygon(QFGeoPolygon2D& input, QFGeoPolygon2D& output) const;

    // Value type: min.x, min.y, max.x, max.y, then the valid byte; 17 bytes, no class signature.
    bool Serialize(QFFile& archive);
};

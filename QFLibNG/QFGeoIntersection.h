#pragma once
// The result of an intersection or a clip. It owns a copy of the figure it found: set, duplicated
// by copy, handed on by move, dropped when cleared, reassigned or destroyed. Points, lines, rays
// and segments are held inside the result itself, so a hit allocates nothing; point lists and
// polygons are allocated.

#include <cstddef>
#include <cstdint>

class QFGeoPoint2D;
class QFGeoSegment2D;

class QFGeoIntersection {
public:
    enum Kind : uint16_t {
        None = 0,
        Point = 1,
        Line = 2,
        Ray = 3,
        Segment = 4,
        PointList = 5,
        Polygon = 6,
    };

    QFGeoIntersection() = default;
    explicit QFGeoIntersection(const QFGeoPoint2D& point);
    explicit QFGeoIntersection(const QFGeoSegment2D& segment);
    QFGeoIntersection(const QFGeoIntersection& other) { CopyFrom(other); }
    QFGeoIntersection(QFGeoIntersection&& other) noexcept { MoveFrom(other); }
    QFGeoIntersection& operator=(const QFGeoIntersection& other);
    QFGeoIntersection& operator=(QFGeoIntersection&& other) noexcept;
    ~QFGeoIntersection() { Release(); }

    void CopyFrom(const QFGeoIntersection& other);
    void Clear();
    void SetPoint(const QFGeoPoint2D& point);
    void SetSegment(const QFGeoSegment2D& segment);

    uint16_t Kind() const { return m_kind; }
    // The owned figure of the kind; null for kind 0.
    const void* Figure() const { return m_figure; }
    // The owned point or segment, or null when the result holds another kind.
    const QFGeoPoint2D* GetPoint() const;
    const QFGeoSegment2D* GetSegment() const;
    uint16_t Value1() const { return m_value1; }
    uint16_t Value2() const { return m_value2; }

    // Room for the largest figure held inside (a line, ray or segment: two points).
    static constexpr size_t kInlineBytes = 32;

private:
    // Ends the figure's life and leaves the kind: every caller sets a new figure and kind right
    // after.
    void Release() noexcept;
    // Takes other's figure and values; other is left empty. This result holds no figure.
    void MoveFrom(QFGeoIntersection& other) noexcept;

    uint16_t m_kind = None;
    uint16_t m_value1 = 0;
    uint16_t m_value2 = 0;
    void* m_figure = nullptr;  // m_inline for the figures held inside
    alignas(8) unsigned char m_inline[kInlineBytes];
};

#pragma once
// The result of an intersection or a clip. It owns a copy of the figure it found: allocated when
// set, duplicated by copy, freed when cleared, reassigned or destroyed.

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
    explicit QFGeoIntersection(const QFGeoSegment2D& segment);
    QFGeoIntersection(const QFGeoIntersection& other) { CopyFrom(other); }
    QFGeoIntersection& operator=(const QFGeoIntersection& other);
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

private:
    // Frees the figure and leaves the kind: every caller sets a new figure and kind right after.
    void Release();

    uint16_t m_kind = None;
    uint16_t m_value1 = 0;
    uint16_t m_value2 = 0;
    void* m_figure = nullptr;
};

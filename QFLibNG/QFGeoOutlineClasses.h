#pragma once
// The two cached classifications of a polygon's outline and their flags. A new outline is empty,
// convex and straight with both flags set; every change of the points clears both flags and
// leaves the stored classes as they were.

#include <cstdint>

class QFGeoOutlineClasses {
public:
    enum Convexity : uint16_t { Convex = 3, Concave = 4 };
    // Positive: every turn that is not straight has a positive cross product (clockwise on the
    // screen, where y grows downwards). Unclassified: the outline is concave.
    enum Orientation : uint16_t { Unclassified = 0, Positive = 5, Negative = 6, Straight = 7 };

    uint16_t StoredConvexity() const { return m_convexity; }
    uint16_t StoredOrientation() const { return m_orientation; }
    bool IsConvexityValid() const { return m_convexityValid; }
    bool IsOrientationValid() const { return m_orientationValid; }

protected:
    void InvalidateClasses()
    {
        m_convexityValid = false;
        m_orientationValid = false;
    }
    void CopyClassesFrom(const QFGeoOutlineClasses& other)
    {
        m_convexity = other.m_convexity;
        m_orientation = other.m_orientation;
        m_convexityValid = other.m_convexityValid;
        m_orientationValid = other.m_orientationValid;
    }

    // Filled by reading operations, which stay const.
    mutable uint16_t m_convexity = Convex;
    mutable uint16_t m_orientation = Straight;
    mutable bool m_convexityValid = true;
    mutable bool m_orientationValid = true;
};

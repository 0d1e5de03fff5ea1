#pragma once
// A two-point figure in the slope-intercept form that the intersection routines work in: double
// precision on the float coordinates, vertical when the x difference is exactly zero, and
// extents widened by a tolerance so that a crossing computed at an end is not lost to rounding.

#include "QFLibNG/QFGeoLine2D.h"

class QFGeoSlopeForm {
public:
    // The float 1e-9 as a double, as the routines have always compared.
    static constexpr double kTolerance = static_cast<double>(1e-9f);

    explicit QFGeoSlopeForm(const QFGeoLine2D& f)
        : sx(f.start.x), sy(f.start.y), ex(f.end.x), ey(f.end.y), dx(ex - sx)
    {
        vertical = dx == 0.0;
        if (!vertical) {
            m = (ey - sy) / dx;
            c = sy - sx * m;
        }
    }

    bool ParallelTo(const QFGeoSlopeForm& o) const { return m == o.m; }
    bool WithinX(double v) const { return Within(v, sx, ex); }
    bool WithinY(double v) const { return Within(v, sy, ey); }
    double YAtX(double x) const { return m * x + c; }

    double sx, sy, ex, ey;
    double dx;
    bool vertical;
    double m = 0.0;
    double c = 0.0;

private:
    static bool Within(double v, double a, double b)
    {
        return (a - kTolerance <= v && v <= b + kTolerance) || (b - kTolerance <= v && v <= a + kTolerance);
    }
};

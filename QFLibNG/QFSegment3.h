#pragma once
// Two ends in 3-D; a segment has no direction as far as equality goes.

#include "QFLibNG/QFVector3.h"

class QFSegment3 {
public:
    QFSegment3() = default;
    QFSegment3(const QFVector3& first_, const QFVector3& second_) : first(first_), second(second_) {}

    bool operator==(const QFSegment3& o) const
    {
        return (first == o.first && second == o.second) || (first == o.second && second == o.first);
    }
    bool operator!=(const QFSegment3& o) const { return !(*this == o); }

    QFVector3 first, second;
};

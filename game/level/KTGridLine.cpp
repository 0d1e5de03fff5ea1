/*
 * Gives a grid line its id, end points and owner, passes crossings on to that owner, and draws
 * whatever part of a segment lies inside the view.
 */
#include "game/level/KTGridLine.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFGeoIntersection.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTSector.h"

KTGridLine::KTGridLine() : id(KTLevelCounters::lineId++) {}

void KTGridLine::Set(const QFGeoPoint2D& p1, const QFGeoPoint2D& p2, KTSector* owner_)
{
    segment.start = p1;
    segment.end = p2;
    owner = owner_;
}

void KTGridLine::OnCrossed(KTLevelElement* element)
{
    if (owner) owner->OnElementCrossed(element);
}

void KTGridLine::Draw(QFDrawManager& draw, const QFGeoBoundingBox2D& view, uint16_t colour)
{
    DrawClipped(draw, view, segment, colour);
}

void KTGridLine::DrawClipped(QFDrawManager& draw, const QFGeoBoundingBox2D& view,
                             const QFGeoSegment2D& segment, uint16_t colour)
{
    const QFGeoIntersection clip = view.ClipSegment(segment);
    const QFGeoSegment2D* piece = clip.GetSegment();
    if (!piece) return;
    // The surface counts from the view's corner: with view.min at (100, 50), map point (130, 70)
    // is drawn at (30, 20).
    const QFGeoVector2D shift(view.min.x, view.min.y);
    draw.DrawLine(0, piece->start.Minus(shift), piece->end.Minus(shift), colour);
}

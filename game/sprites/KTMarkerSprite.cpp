/*
 * Passes the level's marker calls on to a KTSprite, turning the level's point list and surface
 * number into the forms the sprite takes.
 */
#include "game/sprites/KTMarkerSprite.h"

void KTMarkerSprite::FillRow(uint32_t row, uint32_t first, uint32_t count, uint16_t duration, uint16_t step,
                             const QFPointList2D& offsets)
{
    // The ground marks fill their one row without making a table first.
    if (row >= m_sprite.RowCount() && !m_sprite.GetAnimationTable()) m_sprite.CreateAnimationTable(row + 1);
    std::vector<QFGeoPoint2D> points;
    points.reserve(offsets.Count());
    for (uint32_t i = 0; i < offsets.Count(); ++i) points.push_back(offsets.At(i));
    m_sprite.FillRow(row, first, count, duration, step, points);
}

void KTMarkerSprite::ApplyHeight()
{
    // The placement is brought up to date first, since the depth is taken from its 3-D position.
    m_sprite.placement.Update();
    m_sprite.SetDepth();
}

bool KTMarkerSprite::Draw(int32_t surface, bool /*drawFlag*/)
{
    KTRenderParams params;
    params.surface = static_cast<uint32_t>(surface);
    return m_sprite.Draw(params);
}

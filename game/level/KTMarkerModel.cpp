/*
 * The model is prepared once from a frame resource; after that every place is drawn by moving the
 * one sprite and redrawing the one surface. PrepareModel has to come before DrawToSurface, because
 * the surface id stays -1 until then. As the surface is shared, the caller blits the returned
 * rectangles before it asks for the next place.
 */
#include "game/level/KTMarkerModel.h"

#include "game/level/KTLevelSprite.h"

KTMarkerModel::KTMarkerModel(std::unique_ptr<KTLevelSprite> sprite, KTLevelCanvas& canvas,
                             KTLevelFrames& frames)
    : m_sprite(std::move(sprite)), m_canvas(canvas), m_frames(frames)
{
}

KTMarkerModel::~KTMarkerModel()
{
    if (m_surface != -1) m_canvas.DeleteSurface(m_surface);
}

void KTMarkerModel::PrepareModel(uint32_t resource, uint16_t frameCount)
{
    m_sprite->CreateAnimationTable(2);
    uint32_t states = 0;
    QFPointList2D offsets;
    const uint32_t first = m_frames.GetSurfaceFromResource(resource, states, offsets);
    m_sprite->FillRow(0, first, frameCount, 2, 0, offsets);
    const uint16_t w = m_sprite->GetFrameWidth(), h = m_sprite->GetFrameHeight();
    if (m_surface != -1) m_canvas.DeleteSurface(m_surface);
    m_surface = m_canvas.CreateSurface(w, h);
    // Centres the frame on the map point: a frame of 32 by 20 gets a footprint from (-16, -10) to
    // (16, 10) and its anchor at (16, 10).
    m_sprite->SetFootprint(QFGeoBoundingBox2D(-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f));
    m_sprite->SetAnchor(QFGeoPoint2D(w / 2.0f, h / 2.0f));
}

bool KTMarkerModel::DrawToSurface(const QFGeoBoundingBox2D& view, const QFGeoBoundingBox2D& screen,
                                  const QFGeoPoint2D& mapPoint, int16_t layer, uint16_t row, uint16_t frame,
                                  QFGeoBoundingBox2D& source, QFGeoBoundingBox2D& destination)
{
    m_sprite->SetMapPoint(mapPoint);
    m_sprite->ApplyScreenPosition();
    m_sprite->SetLayer(layer);
    // Tested once the sprite has its place and layer, so a marker out of view costs no drawing.
    if (!m_sprite->IsInView(view)) return false;
    m_sprite->ApplyHeight();
    m_sprite->SetFrame(row, frame);
    m_sprite->Draw(m_surface, true);
    return m_sprite->ClipToView(view, source, destination, screen.min);
}

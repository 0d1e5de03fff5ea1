// The world's background as the effects see it, the savegame thumbnail, the whole-level picture
// and the mission's side values.
#include <algorithm>
#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFPicture.h"
#include "game/data/KTSaveGameThumbnail.h"
#include "game/world/KTEngine.h"

namespace {

// The part of the map box the view holds, cut into the pieces of the wrapped background; each
// piece is handed over with its box in the source and in the background.
template <class Blit>
void ForEachPieceInBackground(const KTWorldView& view, const QFGeoBoundingBox2D& viewBox,
                              const QFGeoBoundingBox2D& source, const QFGeoBoundingBox2D& mapBox, Blit&& blit)
{
    // Overlap of map box and view, both in map coordinates. With a map box from x 100 to 300 and a
    // view from 200 to 840, the shown part runs from 200 to 300.
    const QFGeoBoundingBox2D shown(
        std::max(mapBox.min.x, viewBox.min.x), std::max(mapBox.min.y, viewBox.min.y),
        std::min(mapBox.max.x, viewBox.max.x), std::min(mapBox.max.y, viewBox.max.y));
    // Boxes that miss each other give a negative extent and boxes that merely touch give zero;
    // both end here with nothing drawn. The negated form also turns away NaN coordinates.
    if (!(shown.max.x > shown.min.x && shown.max.y > shown.min.y)) return;
    // The background lookup works from the view's corner, so the view's origin is taken off: 200
    // to 300 becomes 0 to 100.
    const QFGeoBoundingBox2D inView(shown.min.x - viewBox.min.x, shown.min.y - viewBox.min.y,
                                    shown.max.x - viewBox.min.x, shown.max.y - viewBox.min.y);
    view.ForEachBackgroundPiece(inView, [&](const QFGeoBoundingBox2D& piece,
                                            const QFGeoBoundingBox2D& background) {
        // The piece back in map coordinates, then in the source's.
        const float x = piece.min.x + viewBox.min.x - mapBox.min.x + source.min.x;
        // Continuing the x example with a source starting at 10: a piece at 0 gives 0 + 200 - 100
        // + 10 = 110, because the first 100 pixels of the map box lie left of the view.
        const float y = piece.min.y + viewBox.min.y - mapBox.min.y + source.min.y;
        // The piece's own size is kept, so source and map must have the same scale; nothing is
        // stretched here.
        const QFGeoBoundingBox2D from(x, y, x + (piece.max.x - piece.min.x), y + (piece.max.y - piece.min.y));
        blit(from, background);
    });
}

}  // namespace

void KTEngine::BlitIntoBackground(int32_t surface, const QFGeoBoundingBox2D& source,
                                  const QFGeoBoundingBox2D& mapBox, uint32_t flags)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    // Negative surface numbers stand for no surface, so a call before the background exists does
    // nothing.
    if (!draw || backgroundSurface < 0 || surface < 0) return;
    ForEachPieceInBackground(m_view, ViewBox(), source, mapBox,
                             [&](const QFGeoBoundingBox2D& from, const QFGeoBoundingBox2D& background) {
                                 draw->Blit(surface, &from, backgroundSurface, &background, flags);
                             });
}

void KTEngine::BlitShadedIntoBackground(int32_t surface, const QFGeoBoundingBox2D& source,
                                        const QFGeoBoundingBox2D& mapBox, uint16_t marker, uint16_t percent)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || backgroundSurface < 0 || surface < 0) return;
    ForEachPieceInBackground(m_view, ViewBox(), source, mapBox,
                             [&](const QFGeoBoundingBox2D& from, const QFGeoBoundingBox2D& background) {
                                 draw->BlitSoftware(surface, &from, backgroundSurface, &background, marker,
                                                    percent, QFBLIT_COLORKEY);
                             });
}

void KTEngine::PaintElementsIntoBackground()
{
    const QFGeoBoundingBox2D view = ViewBox();
    // The list is walked directly, so painting an effect must not add or remove elements. Effects
    // are painted in list order, later ones over earlier ones.
    for (KTWorldElement* element : m_elements)
        if (element && element->ClassCode() == KTElementClassCode::Effect &&
            element->IsFreeStandingGroundEffect())
            element->PaintIntoBackground(view);
}

// Reports true on every path, so a missing picture does not count as a failure for the caller. The
// old thumbnail is replaced only once both the capture and the resize have worked.
bool KTEngine::CaptureThumbnail()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return true;
    auto picture = std::make_unique<QFPicture>();
    if (picture->CaptureSurface(*draw, 0) &&
        picture->Resize(QFGeoVector2D(KTSaveGameThumbnail::kWidth, KTSaveGameThumbnail::kHeight), 1))
        thumbnail = std::move(picture);
    return true;
}

bool KTEngine::RenderLevelToPicture(QFPicture& picture)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return false;
    const float levelW = std::floor(levelSize.x), levelH = std::floor(levelSize.y);
    // The surface size is passed as 16-bit numbers, hence the limit of 65535; a larger level would
    // wrap round in the casts. NaN sizes fail this test too.
    if (!(levelW >= 1.0f && levelH >= 1.0f && levelW <= 65535.0f && levelH <= 65535.0f)) {
        return ReportError(false, "KTengine", __LINE__, "VERBOTEN : A level of %g x %g has no picture !",
                           static_cast<double>(levelSize.x), static_cast<double>(levelSize.y));
    }
    const int32_t level = draw->CreateSurface(static_cast<uint16_t>(levelW), static_cast<uint16_t>(levelH),
                                              QFSURFACE_SYSTEMMEMORY);
    if (level < 0) return false;
    // The tour below moves the real view, so its position is saved and put back afterwards.
    const QFGeoPoint2D kept = m_view.Position();
    QFGeoBoundingBox2D rect;
    GetViewRect(rect);
    // A step of at least 1 keeps both loops moving forward even when the view rectangle is empty.
    const float stepX = std::max(rect.max.x - rect.min.x, 1.0f),
                stepY = std::max(rect.max.y - rect.min.y, 1.0f);
    for (float y = 0.0f; y < levelH; y += stepY)
        for (float x = 0.0f; x < levelW; x += stepX) {
            QFGeoPoint2D at(x, y);
            // The last column and row may reach past the level. If a 640 wide view on a 1000 wide
            // level is clamped from 640 to 360, that tile overlaps the first; the target below
            // uses the clamped position, so the overlap lands on the same pixels.
            ClampViewPosition(at);
            SetViewPosition(at);
            // Each tile needs a background built for its own position, so the one left from the
            // previous tile is declared stale before the update.
            m_view.SetBackgroundValid(false);
            UpdateView();
            const QFGeoBoundingBox2D screen = PlayGroundBox();
            const QFGeoBoundingBox2D target(rect.min.x + at.x, rect.min.y + at.y, rect.max.x + at.x,
                                            rect.max.y + at.y);
            draw->Blit(0, &screen, level, &target, 0);
        }
    SetViewPosition(kept);
    // The background still shows the last tile at this point and has to be rebuilt for the
    // restored position.
    m_view.SetBackgroundValid(false);
    // The result is kept in a variable so that the temporary surface is released whether or not
    // the capture worked.
    const bool copied = picture.CaptureSurface(*draw, level);
    draw->DeleteSurface(level);
    return copied;
}

void KTEngine::StartMobileSounds()
{
    // Ids that no longer lead to an element are passed over.
    for (int32_t id : m_mobiles)
        if (KTWorldElement* mobile = FindById(id)) mobile->CreateSounds();
}

uint16_t KTEngine::GetMissionSideValue(uint8_t flag) const
{
    const size_t set = flag != 0 ? 1 : 0;
    // Four values in two pairs: variant 0 reads entries 2 and 3, any other variant 0 and 1. Any
    // nonzero flag takes the second of its pair, so flag 5 with variant 0 reads entry 3.
    return campaignSideVariant == 0 ? missionSideValues[2 + set] : missionSideValues[set];
}

// What every frame adds around the view once the background and the scene are drawn: the
// sound listener at the view's centre, the movie effect's bands, the centred picture, the
// group colour squares along the bottom of the screen, and the dragged picture of a drag and
// drop.
#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/sound/KTSound.h"
#include "game/world/KTEngine.h"

namespace {
// The centred picture is drawn keyed, with the marker colour pure blue darkening what lies
// under it to half.
constexpr uint16_t CentredPictureMarker = 31;
constexpr uint16_t CentredPictureShade = 50;
constexpr uint32_t CentredPictureKeyed = 1;
constexpr float GroupSquare = 50.0f;
}  // namespace

void KTEngine::SetGroupSlot(uint16_t index, uint16_t colour)
{
    if (index >= GroupSlotCount) {
        ReportError(false, "KTengine", __LINE__, "VERBOTEN : Group slot %u out of range 0-15 !",
                    static_cast<unsigned>(index));
        return;
    }
    groupSlots[index] = colour;
}

KTWorldMovieEffect* KTEngine::MovieEffect()
{
    if (!m_movieEffect) m_movieEffect = KTInterfaceServices::Get().CreateMovieEffect();
    return m_movieEffect.get();
}

void KTEngine::UpdateDragDrop()
{
    KTInterfaceServices& ui = KTInterfaceServices::Get();
    int32_t surface = 0;
    if (!ui.CurrentOverlaySurface(surface)) surface = ui.RootSurface();
    ui.DrawDragDrop(surface);
}

void KTEngine::UpdateListenerAndMovieEffect()
{
    const QFGeoPoint2D centre(viewPosition.x + 0.5f * viewSize.x, viewPosition.y + 0.5f * viewSize.y);
    if (KTSound* sound = KTSound::GetInstance()) sound->SetListener(centre, CoordinateToBand(centre.y));
    if (KTWorldMovieEffect* effect = MovieEffect()) effect->Draw(ViewBox());
}

void KTEngine::DrawCentredPictureAndExtras()
{
    DrawCentredPicture();
    DrawScreenExtras();
}

void KTEngine::DrawCentredPicture()
{
    if (centredPicture == -1) return;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    QFResourceManager* resources = QFResourceManager::GetInstance();
    if (!draw || !resources) return;
    int32_t surface = 0;
    // A state the resources do not hold draws nothing: its surface 0 would name the back buffer
    // itself.
    if (!resources->GetStateSurfaceUnchecked(CentredPictureResource, static_cast<uint32_t>(centredPicture),
                                             surface) ||
        surface <= 0)
        return;
    const QFGeoVector2D size = draw->GetSurfaceSize(surface);
    const float x = std::floor(screenOffset.x + 0.5f * (viewSize.x - size.x));
    const float y = std::floor(screenOffset.y + 0.5f * (viewSize.y - size.y));
    QFGeoBoundingBox2D target(x, y, x + size.x, y + size.y);
    QFGeoBoundingBox2D source(0.0f, 0.0f, size.x, size.y);
    draw->ClipToScreen(target, source);
    if (target.max.x <= target.min.x || target.max.y <= target.min.y) return;
    draw->BlitSoftware(surface, &source, 0, &target, CentredPictureMarker, CentredPictureShade,
                       CentredPictureKeyed);
}

void KTEngine::DrawScreenExtras()
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) {
        const float width = static_cast<float>(draw->GetWidth()),
                    bottom = static_cast<float>(draw->GetHeight());
        for (uint32_t i = 0; i < GroupSlotCount; ++i) {
            const float left = GroupSquare * static_cast<float>(i);
            // A screen narrower than the sixteen squares shows those that begin on it.
            if (left >= width) break;
            if (groupSlots[i] == 0) continue;
            const QFGeoBoundingBox2D square(left, bottom - GroupSquare, left + GroupSquare, bottom);
            draw->Fill(0, &square, groupSlots[i], 0);
        }
    }
    if (seekPointsSwitch) DrawSeekPoints();
}

// The seek points belong to the characters' AI, whose point list the world cannot reach yet:
// the switch is kept, and the view shows nothing.
void KTEngine::DrawSeekPoints() {}

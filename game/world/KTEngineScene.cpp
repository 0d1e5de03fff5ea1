// One frame of the mission's scene over the background that the view has just put on the back
// buffer: the display list back to front, the player characters' boxes and the overlays. Every
// draw goes to surface 0, the back buffer.
#include <algorithm>

#include "QFLibNG/QFDrawManager.h"
#include "game/world/KTEngine.h"

namespace {
KTEngine::SceneFrame g_frame;
// Player characters have no sprites yet: they are shown as boxes standing on their point.
constexpr float PcBoxWidth = 16.0f;
constexpr float PcBoxHeight = 40.0f;
constexpr uint16_t PcBoxColour = 0xFFE0;
constexpr uint32_t Phases = 6;
}  // namespace

const KTEngine::SceneFrame& KTEngine::CurrentSceneFrame() { return g_frame; }

void KTEngine::DrawScene(int32_t surface)
{
    g_frame.surface = surface;
    g_frame.viewBox = QFGeoBoundingBox2D(viewPosition.x, viewPosition.y, viewPosition.x + viewSize.x,
                                         viewPosition.y + viewSize.y);
    g_frame.screenOffset = screenOffset;
    g_frame.phase = m_ticks % Phases;

    // Back to front; equal depths keep their order.
    std::stable_sort(m_displayList.begin(), m_displayList.end(),
                     [](KTWorldElement* a, KTWorldElement* b) { return a->IsBehind(*b); });
    for (KTWorldElement* element : m_displayList)
        if (element->UpdateDisplayState() != 0) element->Display();

    if (QFDrawManager* draw = QFDrawManager::GetInstance()) {
        const QFGeoBoundingBox2D playGround(screenOffset.x, screenOffset.y, screenOffset.x + viewSize.x,
                                            screenOffset.y + viewSize.y);
        for (int32_t id : m_pcs) {
            KTWorldElement* pc = FindById(id);
            QFGeoPoint2D point;
            uint16_t floor = 0;
            QFGeoBoundingBox2D area;
            if (!pc || !pc->Standing(point, floor, area)) continue;
            const float x = point.x - viewPosition.x + screenOffset.x, y = point.y - viewPosition.y + screenOffset.y;
            QFGeoBoundingBox2D box(std::max(x - 0.5f * PcBoxWidth, playGround.min.x),
                                   std::max(y - PcBoxHeight, playGround.min.y),
                                   std::min(x + 0.5f * PcBoxWidth, playGround.max.x), std::min(y, playGround.max.y));
            if (box.max.x > box.min.x && box.max.y > box.min.y) draw->Fill(surface, &box, PcBoxColour, 0);
        }
    }
    TakePointer();
    if (sceneOverlay) sceneOverlay(surface);
}

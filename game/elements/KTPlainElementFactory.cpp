#include "game/elements/KTPlainElementFactory.h"

#include <algorithm>

#include "QFLibNG/QFDrawManager.h"
#include "game/elements/KTElement.h"
#include "game/world/KTEngine.h"

namespace {

class PlainElement : public KTElement {
public:
    using KTElement::KTElement;

    uint16_t GetPosture() const override { return Posture(); }
    KTSector* GetCurrentSector() const override { return m_placement.sector; }
    void ProjectThrowLine(QFSurfaceHost& host, int32_t surface, const QFGeoBoundingBox2D& view,
                          const QFGeoPoint2D& screenOffset, uint16_t colour, uint16_t brightness) override
    {
        Project(host, surface, view, screenOffset, colour, brightness);
    }

    void Display() override
    {
        if (!KTElementKind::IsPlayerCharacter(m_kind)) return;
        QFDrawManager* draw = QFDrawManager::GetInstance();
        if (!draw) return;
        const KTEngine::SceneFrame& frame = KTEngine::CurrentSceneFrame();
        const QFGeoBoundingBox2D box = BoxOnScreen(frame.viewBox, frame.screenOffset);
        const QFGeoPoint2D corner = frame.screenOffset;
        const QFGeoBoundingBox2D playGround(corner.x, corner.y,
                                            corner.x + frame.viewBox.max.x - frame.viewBox.min.x,
                                            corner.y + frame.viewBox.max.y - frame.viewBox.min.y);
        QFGeoBoundingBox2D shown(std::max(box.min.x, playGround.min.x), std::max(box.min.y, playGround.min.y),
                                 std::min(box.max.x, playGround.max.x),
                                 std::min(box.max.y, playGround.max.y));
        if (shown.max.x > shown.min.x && shown.max.y > shown.min.y)
            draw->Fill(frame.surface, &shown, KTPlainElementFactory::PcBoxColour, 0);
    }

    void UpdateScreenBox(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& screenOffset) override
    {
        if (KTElementKind::IsPlayerCharacter(m_kind)) m_screenBox = BoxOnScreen(view, screenOffset);
    }

private:
    // The box standing on the map point, in screen coordinates.
    QFGeoBoundingBox2D BoxOnScreen(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& screenOffset) const
    {
        const QFGeoPoint2D point = m_placement.mapPosition;
        const float x = point.x - view.min.x + screenOffset.x, y = point.y - view.min.y + screenOffset.y;
        using F = KTPlainElementFactory;
        return QFGeoBoundingBox2D(x - 0.5f * F::PcBoxWidth, y - F::PcBoxHeight, x + 0.5f * F::PcBoxWidth, y);
    }

    QFGeoBoundingBox2D m_screenBox;
};

}  // namespace

KTWorldElement* KTPlainElementFactory::Create(uint32_t kind, KTElementClassCode code, bool shown)
{
    auto* element = new PlainElement(kind, shown);
    element->SetClassCode(code);
    return element;
}

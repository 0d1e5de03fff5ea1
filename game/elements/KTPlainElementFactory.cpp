#include "game/elements/KTPlainElementFactory.h"

#include <algorithm>
#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "game/elements/KTElement.h"
#include "game/sprites/KTFrameHolder.h"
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

    ~PlainElement() override
    {
        if (m_figureSurface >= 0)
            if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->DeleteSurface(m_figureSurface);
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
        if (!(shown.max.x > shown.min.x && shown.max.y > shown.min.y)) return;
        const int32_t figure = RenderFigure(*draw);
        if (figure < 0) {
            draw->Fill(frame.surface, &shown, KTPlainElementFactory::PcBoxColour, 0);
            return;
        }
        const QFGeoBoundingBox2D source(shown.min.x - box.min.x, shown.min.y - box.min.y,
                                        shown.max.x - box.min.x, shown.max.y - box.min.y);
        draw->Blit(figure, &source, frame.surface, &shown, QFBLIT_COLORKEY);
    }

    void UpdateScreenBox(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& screenOffset) override
    {
        if (KTElementKind::IsPlayerCharacter(m_kind)) m_screenBox = BoxOnScreen(view, screenOffset);
    }

private:
    // The standing frame of the facing, when the bank has one.
    KTFrameHolder* Figures(uint32_t& frame) const
    {
        KTFrameHolder* frames = KTFrameHolder::Instance();
        frame = KTPlainElementFactory::StandingFrame(static_cast<uint32_t>(m_placement.direction));
        return frames && frame < frames->FrameCount() ? frames : nullptr;
    }

    // The standing frame drawn into the element's own surface (keyed transparent where the
    // figure is not); -1 without a figure.
    int32_t RenderFigure(QFDrawManager& draw)
    {
        uint32_t number = 0;
        KTFrameHolder* frames = Figures(number);
        if (!frames) return -1;
        const uint16_t w = frames->GetFrameWidth(number), h = frames->GetFrameHeight(number);
        // Coded frames write whole codes of four pixels.
        const uint16_t stride = static_cast<uint16_t>((w + 3) / 4 * 4);
        if (m_figureSurface >= 0 && (draw.GetSurfaceWidth(m_figureSurface) != stride ||
                                     draw.GetSurfaceHeight(m_figureSurface) != h)) {
            draw.DeleteSurface(m_figureSurface);
            m_figureSurface = -1;
        }
        if (m_figureSurface < 0) {
            m_figureSurface = draw.CreateSurface(stride, h, QFSURFACE_SYSTEMMEMORY);
            if (m_figureSurface < 0) return -1;
            draw.SetColorKey(m_figureSurface, frames->GetColourKey());
        }
        QFViewport view;
        if (!draw.LockViewport(m_figureSurface, view)) return -1;
        frames->BlitFrame(view, number, 0.5f, KTFrameHolder::NoDictionary);
        draw.UnlockViewport(view);
        return m_figureSurface;
    }

    // The figure (or the box, without one) standing on the map point, in screen coordinates.
    QFGeoBoundingBox2D BoxOnScreen(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& screenOffset) const
    {
        const QFGeoPoint2D point = m_placement.mapPosition;
        const float x = point.x - view.min.x + screenOffset.x, y = point.y - view.min.y + screenOffset.y;
        using F = KTPlainElementFactory;
        uint32_t number = 0;
        float w = F::PcBoxWidth, h = F::PcBoxHeight;
        if (const KTFrameHolder* frames = Figures(number)) {
            w = frames->GetFrameWidth(number);
            h = frames->GetFrameHeight(number);
        }
        return QFGeoBoundingBox2D(x - std::floor(0.5f * w), y - h, x - std::floor(0.5f * w) + w, y);
    }

    int32_t m_figureSurface = -1;
    QFGeoBoundingBox2D m_screenBox;
};

}  // namespace

KTWorldElement* KTPlainElementFactory::Create(uint32_t kind, KTElementClassCode code, bool shown)
{
    auto* element = new PlainElement(kind, shown);
    element->SetClassCode(code);
    return element;
}

#include "game/elements/KTPlainElementFactory.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTCodes.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTToolbox.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementBullet.h"
#include "game/elements/KTElementFx.h"
#include "game/elements/KTElementMobile.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/KTEngine.h"

namespace {

class PlainElement : public KTElement {
public:
    PlainElement(uint32_t kind, bool shown) : KTElement(kind, shown), m_figure(m_placement, Id()) {}

    uint16_t GetPosture() const override { return Posture(); }
    KTSector* GetCurrentSector() const override { return m_placement.sector; }
    void ProjectThrowLine(QFSurfaceHost& host, int32_t surface, const QFGeoBoundingBox2D& view,
                          const QFGeoPoint2D& screenOffset, uint16_t colour, uint16_t brightness) override
    {
        Project(host, surface, view, screenOffset, colour, brightness);
    }
    bool Update() override
    {
        if (KTElementKind::IsPlayerCharacter(m_kind)) m_figure.Step();
        return true;
    }
    void Display() override
    {
        if (KTElementKind::IsPlayerCharacter(m_kind)) m_figure.Display();
    }
    KTSprite* GetSprite() override { return m_figure.Sprite(); }
    void UpdateScreenBox(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& screenOffset) override
    {
        if (KTElementKind::IsPlayerCharacter(m_kind)) m_figure.UpdateScreenBox(view, screenOffset);
    }

private:
    KTPlainFigure m_figure;
};

}  // namespace

KTPlainFigure::KTPlainFigure(KTPositionInterface& placement, int32_t id, KTSprite* acting)
    : m_placement(placement), m_id(id), m_acting(acting)
{
}

KTPlainFigure::~KTPlainFigure()
{
    if (m_figureSurface >= 0)
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->DeleteSurface(m_figureSurface);
}

void KTPlainFigure::SetGraphics(const std::string& script, const std::string& profile,
                                const std::string& palette)
{
    m_script = script;
    m_profile = profile;
    m_palette = palette;
}

void KTPlainFigure::Step()
{
    if (!m_numberShown) {
        m_numberShown = true;
        KTTitbit::CreateMoving(KTTitbitType::RisingNumber, m_placement.worldPosition, m_id, m_id);
    }
    if (!m_shown && !m_noSprite) MakeSprite();
    // An acting sprite is played by its owner's actions.
    if (m_sprite) m_sprite->AdvanceAnimation(PlayMode::LoopEndless);
}

void KTPlainFigure::Display()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    const KTEngine::SceneFrame& frame = KTEngine::CurrentSceneFrame();
    const QFGeoBoundingBox2D box = BoxOnScreen(frame.viewBox, frame.screenOffset);
    const QFGeoPoint2D corner = frame.screenOffset;
    const QFGeoBoundingBox2D playGround(corner.x, corner.y,
                                        corner.x + frame.viewBox.max.x - frame.viewBox.min.x,
                                        corner.y + frame.viewBox.max.y - frame.viewBox.min.y);
    QFGeoBoundingBox2D shown(std::max(box.min.x, playGround.min.x), std::max(box.min.y, playGround.min.y),
                             std::min(box.max.x, playGround.max.x), std::min(box.max.y, playGround.max.y));
    if (!(shown.max.x > shown.min.x && shown.max.y > shown.min.y)) return;
    if (m_shown && DrawSprite(*draw, frame)) return;
    const int32_t figure = RenderFigure(*draw);
    if (figure < 0) {
        draw->Fill(frame.surface, &shown, KTPlainElementFactory::PcBoxColour, 0);
        return;
    }
    const QFGeoBoundingBox2D source(shown.min.x - box.min.x, shown.min.y - box.min.y, shown.max.x - box.min.x,
                                    shown.max.y - box.min.y);
    draw->Blit(figure, &source, frame.surface, &shown, QFBLIT_COLORKEY);
}

void KTPlainFigure::UpdateScreenBox(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& screenOffset)
{
    m_screenBox = BoxOnScreen(view, screenOffset);
}

bool KTPlainFigure::DrawSprite(QFDrawManager& draw, const KTEngine::SceneFrame& frame)
{
    KTSprite& sprite = *m_shown;
    if (!sprite.IsInView(frame.viewBox)) return true;
    const uint16_t w = sprite.GetAlignedWidth(), h = sprite.GetHeight();
    if (w == 0 || h == 0) return false;
    if (m_figureSurface >= 0 &&
        (draw.GetSurfaceWidth(m_figureSurface) != w || draw.GetSurfaceHeight(m_figureSurface) != h)) {
        draw.DeleteSurface(m_figureSurface);
        m_figureSurface = -1;
    }
    const uint16_t key = KTFrameHolder::Instance() ? KTFrameHolder::Instance()->GetColourKey() : 0;
    if (m_figureSurface < 0) {
        m_figureSurface = draw.CreateSurface(w, h, QFSURFACE_SYSTEMMEMORY);
        if (m_figureSurface < 0) return false;
        draw.SetColorKey(m_figureSurface, key);
    }
    draw.Fill(m_figureSurface, nullptr, key, 0);
    KTRenderParams params;
    params.surface = static_cast<uint32_t>(m_figureSurface);
    params.masking = 1;
    if (!sprite.Draw(params)) return false;
    QFGeoBoundingBox2D source, destination;
    if (sprite.ClipToView(frame.viewBox, source, destination, frame.screenOffset))
        draw.Blit(m_figureSurface, &source, frame.surface, &destination, QFBLIT_COLORKEY);
    return true;
}

void KTPlainFigure::MakeSprite()
{
    using F = KTPlainElementFactory;
    // Without graphics of its own the figure is one of the plain profiles, by its id.
    const size_t profiles = std::size(F::PlayerProfiles);
    const std::string scriptName = m_script.empty() ? F::PlayerScript : m_script;
    const std::string profile =
        m_script.empty() ? F::PlayerProfiles[static_cast<uint32_t>(m_id) % profiles] : m_profile;
    const std::string script = g_launchSettings.charactersFolder + "\\" + scriptName + ".lws";
    if (!KTFrameHolder::Instance() || !FileExists(ScrambleFileName(script))) {
        m_noSprite = true;
        return;
    }
    std::unique_ptr<KTSprite> own;
    KTSprite* sprite = m_acting;
    if (!sprite) {
        own = std::make_unique<KTSprite>(m_placement);
        sprite = own.get();
    }
    sprite->LoadGraphics(SpriteScriptKind::Character, scriptName, profile, m_script.empty() ? "" : m_palette);
    if (!sprite->SetAnimation(F::StandingAnimation, -1)) {
        m_noSprite = true;
        return;
    }
    m_sprite = std::move(own);
    m_shown = sprite;
}

KTFrameHolder* KTPlainFigure::Figures(uint32_t& frame) const
{
    KTFrameHolder* frames = KTFrameHolder::Instance();
    if (m_shown && m_shown->row < m_shown->RowCount() &&
        m_shown->frame < m_shown->GetFrameCount(m_shown->row))
        frame = m_shown->GetRowFrameNumber(m_shown->row, m_shown->frame);
    else
        frame = KTPlainElementFactory::StandingFrame(static_cast<uint32_t>(m_placement.direction));
    return frames && frame < frames->FrameCount() ? frames : nullptr;
}

int32_t KTPlainFigure::RenderFigure(QFDrawManager& draw)
{
    uint32_t number = 0;
    KTFrameHolder* frames = Figures(number);
    if (!frames) return -1;
    const uint16_t w = frames->GetFrameWidth(number), h = frames->GetFrameHeight(number);
    // Coded frames write whole codes of four pixels.
    const uint16_t stride = static_cast<uint16_t>((w + 3) / 4 * 4);
    if (m_figureSurface >= 0 &&
        (draw.GetSurfaceWidth(m_figureSurface) != stride || draw.GetSurfaceHeight(m_figureSurface) != h)) {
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

QFGeoBoundingBox2D KTPlainFigure::BoxOnScreen(const QFGeoBoundingBox2D& view,
                                              const QFGeoPoint2D& screenOffset) const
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
    // A sprite's frame hangs from its profile's origin; the bank's figure stands on its lowest row.
    const float left = m_shown ? std::floor(x - m_placement.anchor.x) : x - std::floor(0.5f * w);
    const float top = m_shown ? std::floor(y - m_placement.anchor.y) : y - h;
    return QFGeoBoundingBox2D(left, top, left + w, top + h);
}

KTWorldElement* KTPlainElementFactory::Create(uint32_t kind, KTElementClassCode code, bool shown)
{
    // The props that have their classes.
    if (code == KTElementClassCode::Effect) return new KTElementFx(kind);
    if (code == KTElementClassCode::MaskedEffect) return new KTElementFxMasked();
    if (code == KTElementClassCode::Mobile) return new KTElementMobile();
    if (code == KTElementClassCode::Target) return new KTElementTarget();
    if (code == KTElementClassCode::Object) return new KTElementObject(kind, shown);
    if (code == KTElementClassCode::PlayerCharacter) return new KTElementActorPC();
    if (code == KTElementClassCode::Civilian) return new KTElementActorCivilian(shown);
    if (code == KTElementClassCode::Soldier) return new KTElementActorSoldier(shown);
    if (code == KTElementClassCode::Bullet) return new KTElementBullet();
    auto* element = new PlainElement(kind, shown);
    element->SetClassCode(code);
    return element;
}

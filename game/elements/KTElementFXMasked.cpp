/*
 * Draws and steps an effect that belongs to another element, found anew through ownerId in the
 * running world at each call. Display stays silent and draws nothing while that owner is out of
 * the world; Update holds the frame while a mobile owner is stopped. An id that finds no element
 * blocks neither.
 */
#include "game/elements/KTElementFXMasked.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/elements/KTElementMobile.h"
#include "game/level/KTElementKind.h"
#include "game/world/KTEngine.h"

namespace {

constexpr const char* kSource = "KTelementfx";

bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, kSource, line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

}  // namespace

KTElementFXMasked::KTElementFXMasked() : KTElementFX(KTElementKind::MaskedEffect) { shadedDraw = 1; }

void KTElementFXMasked::Display(int32_t surface, const QFGeoBoundingBox2D& view, const QFGeoPoint2D& offset)
{
    if (!InWorld()) return;
    KTEngine* world = KTEngine::Current();
    KTWorldElement* mobile = world && ownerId >= 0 ? world->FindById(ownerId) : nullptr;
    if (mobile && !mobile->InWorld()) return;
    PlayFrameSound();
    // The frame is rendered with default parameters rather than SceneParams, so no grey zone tint
    // is applied.
    if (!m_sprite->IsInView(view) || !RenderFrame(true)) return;
    QFGeoBoundingBox2D source, destination;
    if (m_sprite->ClipToView(view, source, destination, offset))
        BlitFrame(source, surface, destination, false);
}

bool KTElementFXMasked::Update()
{
    if (!InWorld()) return true;
    KTEngine* world = KTEngine::Current();
    KTWorldElement* mobile = world && ownerId >= 0 ? world->FindById(ownerId) : nullptr;
    if (auto* owner = dynamic_cast<KTElementMobile*>(mobile); owner && owner->stopped) return true;
    // A rate of exactly 1 takes the ordinary step.
    if (animationRate != 1.0f)
        m_sprite->AdvanceAnimationBy(animationRate, PlayMode::Loop);
    else
        m_sprite->AdvanceAnimation(PlayMode::Loop);
    return true;
}

bool KTElementFXMasked::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTElementFXMasked");
    if (file.ReadWriteValue(animationRate) < 0) return Failed(file, __LINE__);
    // Skips KTElementFX's own part, so no patch reference or background flag is in this record.
    return KTElement::Serialize(file);
}

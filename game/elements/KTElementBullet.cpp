#include "game/elements/KTElementBullet.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTFrameSurface.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSightObstacle.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTEngine.h"

namespace {

constexpr const char* kSource = "KTElementBullet";
// The placement's owner flag while the bullet flies.
constexpr uint8_t kFlying = 2;
// The obstacles that stop a line of fire.
constexpr int kFireObstacles = static_cast<int>(KTSightObstacle::BlockTest1Flag);
constexpr int32_t kDamageGroup = 1;
// A bullet's damage comes from the direction it flew in.
constexpr int32_t kBulletDamage = static_cast<int32_t>(ActorCommand::HitFromDirection);

bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, kSource, line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

template <class T>
bool Transfer(QFFile& file, T& value)
{
    T read = value;
    if (file.ReadWriteValue(read) < 0) return false;
    value = read;
    return true;
}

QFVector3 Minus(const QFVector3& a, const QFVector3& b) { return QFVector3(a.x - b.x, a.y - b.y, a.z - b.z); }

float Length2(const QFVector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

uint16_t ColourKey()
{
    const KTFrameHolder* frames = KTFrameHolder::Instance();
    return frames ? frames->GetColourKey() : 0;
}

// What the weapon hands on to the damage: its impact value.
float DamageParameter(const KTObjectProfile* weapon)
{
    return weapon ? static_cast<float>(weapon->values14to18[0]) : 0.0f;
}

}  // namespace

KTElementBullet::KTElementBullet()
    : KTElement(KTElementKind::Bullet, true), m_sprite(std::make_unique<KTSprite>(m_placement))
{
    SetClassCode(KTElementClassCode::Bullet);
}

KTElementBullet::~KTElementBullet()
{
    if (m_frameSurface >= 0)
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->DeleteSurface(m_frameSurface);
}

void KTElementBullet::SetUpSprite()
{
    m_sprite->LoadGraphics(SpriteScriptKind::Carried, SpriteScript, SpriteProfile, "");
    FrameSurface();
    if (m_sprite->HasAnimation(FlightAnimation)) m_sprite->SetAnimation(FlightAnimation, -1);
}

void KTElementBullet::Fire(const KTElementActorHuman& shooter, KTEngine* world)
{
    m_prepared = 0;
    SetUpSprite();
    MoveLike(shooter, true, false, false);
    m_start = m_placement.worldPosition;
    m_weapon = shooter.HeldProfile();
    m_shooterId = shooter.Id();
    if (world) world->AddElement(this, false, true, -1);
}

void KTElementBullet::Prepare(const KTElement* model, KTEngine* world)
{
    m_prepared = 1;
    SetUpSprite();
    if (model) {
        MoveLike(*model, false, false, false);
        m_start = m_placement.worldPosition;
        m_weapon = model->GetObjectProfile();
        m_shooterId = model->GetThrowerId();
    }
    if (world) world->AddElement(this, false, true, -1);
}

void KTElementBullet::Launch(const QFVector3& from, const QFVector3& velocity, int32_t direction)
{
    KTPositionInterface& p = m_placement;
    p.worldPosition = from;
    p.worldMotionVector = velocity;
    p.placementFlags = KTPlacementValid::World;
    p.Update();
    p.previousWorldPosition = p.worldPosition;
    p.previousMapPosition = p.mapPosition;
    const int32_t facing = direction >= 0 ? direction : p.DirectionOf(QFGeoVector2D(velocity.x, velocity.y));
    p.direction = p.targetDirection = facing & 0xF;
    SetFlying(true);
    m_sprite->SetHeightOffset(nullptr, false);
}

bool KTElementBullet::Flying() const { return m_placement.spareFlag2 == kFlying; }

void KTElementBullet::SetFlying(bool flying) { m_placement.spareFlag2 = flying ? kFlying : 0; }

float KTElementBullet::GetDepth() { return m_placement.worldPosition.y; }

int32_t KTElementBullet::RollDamage(const KTObjectProfile* weapon)
{
    if (!weapon) return 0;
    const int32_t low = weapon->DamageMinimum(), high = weapon->DamageMaximum();
    const float r = static_cast<float>(QFRandom() % 101) * 0.01f;
    return low + static_cast<int32_t>(static_cast<float>(high - low) * r);
}

void KTElementBullet::Hit(KTWorldElement& element) const
{
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!manager) return;
    manager->CreateSequence(
        std::make_unique<KTSequenceElementDamage>(kDamageGroup, kBulletDamage, element.Id(), m_shooterId,
                                                  Id(), RollDamage(m_weapon), 0, DamageParameter(m_weapon)));
}

bool KTElementBullet::Update()
{
    if (!InWorld()) return true;
    if (!Flying()) {
        // The impact plays to its end, then the bullet goes.
        return m_sprite->AdvanceAnimation(PlayMode::Loop) != PlayResult::CycleEnd;
    }
    KTPositionInterface& p = m_placement;
    p.previousWorldPosition = p.worldPosition;
    p.previousMapPosition = p.mapPosition;
    const QFVector3 from = p.worldPosition;
    QFVector3 to(from.x + p.worldMotionVector.x, from.y + p.worldMotionVector.y,
                 from.z + p.worldMotionVector.z);
    bool impact = false;
    if (const KTFastFindGrid* grid = KTFastFindGrid::GetInstance()) {
        QFVector3 hit = to;
        KTSightObstacle* obstacle = nullptr;
        if (!grid->CastRay(from, to, hit, obstacle, kFireObstacles)) {
            to = hit;
            impact = true;
        }
    }

    KTEngine* world = KTEngine::Current();
    const KTWorldElement* shooter = world && m_shooterId >= 0 ? world->FindById(m_shooterId) : nullptr;
    const bool sparePlayers = KTDifficulty::GetCurrent() == KTDifficulty::kEasy && shooter &&
                              KTElementKind::IsPlayerCharacter(shooter->Kind());
    KTWorldElement* met =
        world ? world->FindFirstElementOnLine(from, to, sparePlayers ? SparesPlayers : HitsAll) : nullptr;
    // The shooter stands at the start of its own bullet's line: the bullet flies on.
    if (met && met->Id() != m_shooterId) {
        Hit(*met);
        return false;
    }

    const float range = m_weapon ? m_weapon->range : 0.0f;
    if (!(Length2(Minus(to, m_start)) <= range * range)) return false;
    p.worldPosition = to;
    p.placementFlags = KTPlacementValid::World;
    p.Update();
    m_sprite->SetHeightOffset(nullptr, false);
    m_sprite->AdvanceAnimation(PlayMode::Loop);
    if (impact) {
        SetFlying(false);
        if (m_sprite->HasAnimation(ImpactAnimation)) m_sprite->SetAnimation(ImpactAnimation, 0);
    }
    return true;
}

int32_t KTElementBullet::FrameSurface() { return FitFrameSurface(*m_sprite, m_frameSurface, ColourKey()); }

void KTElementBullet::Display()
{
    if (m_prepared || !InWorld()) return;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    const KTEngine::SceneFrame& scene = KTEngine::CurrentSceneFrame();
    if (!m_sprite->IsInView(scene.viewBox)) return;
    const int32_t surface = FrameSurface();
    if (surface < 0) return;
    draw->Fill(surface, nullptr, ColourKey(), 0);
    KTRenderParams params;
    params.surface = static_cast<uint32_t>(surface);
    params.masking = 1;
    params.brightness = lightLevel;
    // In flight, or off every floor, the masks come from the 3-D position.
    if (Flying() || m_placement.layer == KTPositionInterface::InFlight) params.maskSource = 1;
    if (!m_sprite->Draw(params)) return;
    QFGeoBoundingBox2D source, destination;
    if (!m_sprite->ClipToView(scene.viewBox, source, destination, scene.screenOffset)) return;
    const uint8_t percent = UpdateDisplayState();
    if (percent < 100)
        draw->BlitTranslucent(surface, &source, scene.surface, &destination, percent, QFBLIT_COLORKEY);
    else if (softBlit == 1)
        draw->BlitSoftware(surface, &source, scene.surface, &destination, shadeColour,
                           KTFrameHolder::ShadowAlpha, QFBLIT_COLORKEY);
    else
        draw->Blit(surface, &source, scene.surface, &destination, QFBLIT_COLORKEY);
}

bool KTElementBullet::Serialize(QFFile& file)
{
    if (!Transfer(file, m_start.x) || !Transfer(file, m_start.y) || !Transfer(file, m_start.z))
        return Failed(file, __LINE__);
    if (!KTProfileManager::GetInstance()->SerializeObjectProfile(file, m_weapon)) return false;
    if (!Transfer(file, m_prepared)) return Failed(file, __LINE__);
    // The element: its shooter, the element part, and the sprite that holds the flight.
    const KTEngine* world = KTEngine::Current();
    int32_t shooter = world && world->FindById(m_shooterId) ? m_shooterId : -1;
    if (!Transfer(file, shooter)) return Failed(file, __LINE__);
    if (file.IsReading()) m_shooterId = shooter >= 0 && world && world->FindById(shooter) ? shooter : -1;
    if (!KTElement::Serialize(file)) return false;
    return m_sprite->Serialize(file);
}

/*
 * Flies a projectile in straight steps and settles what each step meets. Fire or Prepare gives the
 * bullet its sprite, start point, weapon and shooter, and Launch then sets position and velocity
 * and marks it as flying. Each Update tests the step against the scenery first, then against the
 * elements on what is left of the line, then against the weapon's range, and returns false when
 * the bullet must leave the world. The flying mark in the placement chooses between moving and
 * playing the impact animation. Damage is not applied directly but goes out as a sequence.
 */
#include "game/elements/KTElementBullet.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSightObstacle.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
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

// Takes the caller's line, so each failed field is reported at its own place.
bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, kSource, line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// Works on a copy so that a failed read leaves the field as it was; when saving, the copy is
// written and assigned back unchanged.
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

// What the weapon hands on to the damage: its impact value.
float DamageParameter(const KTObjectProfile* weapon)
{
    return weapon ? static_cast<float>(weapon->values14to18[0]) : 0.0f;
}

}  // namespace

// The class code is set after the object part's constructor, so it replaces whatever that part
// chose.
KTElementBullet::KTElementBullet(uint32_t kind, bool shown) : KTElementObject(kind, shown)
{
    SetClassCode(KTElementClassCode::Bullet);
}

// Needed before any use of Sprite(), which indexes sprites by spriteMode; the mode must therefore
// be set first.
void KTElementBullet::SetUpSprite()
{
    // The ground sprite the object part made is the bullet's.
    spriteMode = GroundMode;
    KTSprite& sprite = Sprite();
    sprite.LoadGraphics(SpriteScriptKind::Carried, SpriteScript, SpriteProfile, "");
    FitFrameSurfaceTo(sprite);
    if (sprite.HasAnimation(FlightAnimation)) sprite.SetAnimation(FlightAnimation, -1);
}

// The start point is copied after MoveLike has placed the bullet, because the range is measured
// from it. Launch may move the bullet to the muzzle later without changing that point.
void KTElementBullet::Fire(const KTElementActorHuman& shooter, KTEngine* world)
{
    profile = nullptr;
    m_prepared = 0;
    SetUpSprite();
    MoveLike(shooter, true, false, false);
    m_start = m_placement.worldPosition;
    m_weapon = shooter.HeldProfile();
    throwerId = shooter.Id();
    if (world) world->AddElement(this, false, true, -1);
}

// Without a model the start, weapon and thrower keep their present values, and no position is
// taken.
void KTElementBullet::Prepare(const KTElement* model, KTEngine* world)
{
    profile = nullptr;
    m_prepared = 1;
    SetUpSprite();
    if (model) {
        MoveLike(*model, false, false, false);
        m_start = m_placement.worldPosition;
        m_weapon = model->GetObjectProfile();
        throwerId = model->GetThrowerId();
    }
    if (world) world->AddElement(this, false, true, -1);
}

void KTElementBullet::Launch(const QFVector3& from, const QFVector3& velocity, int32_t direction)
{
    KTPositionInterface& p = m_placement;
    p.worldPosition = from;
    p.worldMotionVector = velocity;
    // Only the world position is declared valid, so Update works out the other coordinates from
    // it. It has to run before the map position is copied as the previous one.
    p.placementFlags = KTPlacementValid::World;
    p.Update();
    p.previousWorldPosition = p.worldPosition;
    p.previousMapPosition = p.mapPosition;
    const int32_t facing = direction >= 0 ? direction : p.DirectionOf(QFGeoVector2D(velocity.x, velocity.y));
    // The mask wraps the facing into 0 to 15: 16 becomes 0 and 17 becomes 1. Setting the target
    // direction as well leaves no turn to be made.
    p.direction = p.targetDirection = facing & 0xF;
    SetFlying(true);
    Sprite().SetHeightOffset(nullptr, false);
}

bool KTElementBullet::Flying() const { return m_placement.spareFlag2 == kFlying; }

void KTElementBullet::SetFlying(bool flying) { m_placement.spareFlag2 = flying ? kFlying : 0; }

float KTElementBullet::GetDepth() { return m_placement.worldPosition.y; }

int32_t KTElementBullet::RollDamage(const KTObjectProfile* weapon)
{
    if (!weapon) return 0;
    const int32_t low = weapon->DamageMinimum(), high = weapon->DamageMaximum();
    // With damage 10 to 20 a draw of 55 gives 10 + 5 = 15, the fraction being cut off. The maximum
    // comes up only on a draw of 100.
    const float r = static_cast<float>(QFRandom() % 101) * 0.01f;
    return low + static_cast<int32_t>(static_cast<float>(high - low) * r);
}

// Hands the hit to the sequence manager, with the shooter and this bullet named by id. Without a
// manager no damage is dealt.
void KTElementBullet::Hit(KTWorldElement& element) const
{
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!manager) return;
    manager->CreateSequence(
        std::make_unique<KTSequenceElementDamage>(kDamageGroup, kBulletDamage, element.Id(), throwerId, Id(),
                                                  RollDamage(m_weapon), 0, DamageParameter(m_weapon)));
}

bool KTElementBullet::Update()
{
    // A bullet outside the world does nothing but is kept.
    if (!InWorld()) return true;
    if (!Flying()) {
        // The impact plays to its end, then the bullet goes.
        return Sprite().AdvanceAnimation(PlayMode::Loop) != PlayResult::CycleEnd;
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
        // A false answer means the line was blocked. The step is cut at the hit point, so an
        // element behind the wall cannot be struck, while one in front of it still is.
        if (!grid->CastRay(from, to, hit, obstacle, kFireObstacles)) {
            to = hit;
            impact = true;
        }
    }

    KTEngine* world = KTEngine::Current();
    const KTWorldElement* shooter = world && throwerId >= 0 ? world->FindById(throwerId) : nullptr;
    // If the shooter can no longer be found, nobody is spared, even at the easiest difficulty.
    const bool sparePlayers = KTDifficulty::GetCurrent() == KTDifficulty::kEasy && shooter &&
                              KTElementKind::IsPlayerCharacter(shooter->Kind());
    KTWorldElement* met =
        world ? world->FindFirstElementOnLine(from, to, sparePlayers ? SparesPlayers : HitsAll) : nullptr;
    // The shooter stands at the start of its own bullet's line: the bullet flies on.
    if (met && met->Id() != throwerId) {
        // The bullet leaves at once, without moving or playing an impact, which is kept for
        // scenery.
        Hit(*met);
        return false;
    }

    const float range = m_weapon ? m_weapon->range : 0.0f;
    // Squares are compared, so no root is needed: with range 300 a step ending 310 from the start
    // gives 96100 against 90000 and the bullet goes. Scenery beyond the range thus shows no
    // impact, and without a weapon the range is 0.
    if (!(Length2(Minus(to, m_start)) <= range * range)) return false;
    p.worldPosition = to;
    p.placementFlags = KTPlacementValid::World;
    p.Update();
    KTSprite& sprite = Sprite();
    sprite.SetHeightOffset(nullptr, false);
    sprite.AdvanceAnimation(PlayMode::Loop);
    if (impact) {
        // From the next tick Update takes the impact branch. Without an impact animation the
        // current one plays to the end of its cycle instead.
        SetFlying(false);
        if (sprite.HasAnimation(ImpactAnimation)) sprite.SetAnimation(ImpactAnimation, 0);
    }
    return true;
}

void KTElementBullet::Display()
{
    if (m_prepared) return;
    // The impact's frames may outgrow the flight's.
    FitFrameSurfaceTo(Sprite());
    KTElementObject::Display();
}

// The order of the fields is the savegame's layout. The weapon passes through the profile tables
// because a raw pointer would mean nothing after loading.
bool KTElementBullet::Serialize(QFFile& file)
{
    if (!Transfer(file, m_start.x) || !Transfer(file, m_start.y) || !Transfer(file, m_start.z))
        return Failed(file, __LINE__);
    const KTProfileManager* profiles = KTProfileManager::GetInstance();
    if (!profiles)
        return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", "no profile tables");
    if (!profiles->SerializeObjectProfile(file, m_weapon)) return false;
    if (!Transfer(file, m_prepared)) return Failed(file, __LINE__);
    return KTElementObject::Serialize(file);
}

// What a human perceives and how it fires: the five detection lists brought up to date every
// tick (how well each element is seen, whether its noise is heard, and the events of that), the
// single sight, fire and hearing tests, the sight range, and the road of a shot from the hit
// chance of the weapon's table to the bullets. Distances on the map are measured with the y
// difference stretched back by SightYFactor; the weapon's range and point-blank distance are
// plain 3-D distances.

#include <algorithm>
#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementBullet.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSector.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/KTEngine.h"

namespace {
constexpr const char* kSource = "KTelementactorhuman";

// The grid's segment tests: sight lines, and the muzzle's line (which objects block too).
constexpr int kSightTest = 2;
constexpr int kFireLineTest = 1;
// Within this squared distance the eyes need neither light nor facing.
constexpr float kCloseSightNpc2 = 625.0f;
constexpr float kCloseSightOther2 = 2500.0f;
// Within this the line of fire needs no facing (NPC, other humans).
constexpr float kCloseFireNpc = 25.0f;
constexpr float kCloseFireOther = 50.0f;
// Where the widened half plane ends behind the eyes (facing . offset).
constexpr float kWideHalfPlane = -80.0f;
// Objects and targets are looked at this much above their position.
constexpr float kObjectRaise = 10.0f;
constexpr float kPcRangeFactor = 1.5f;
constexpr float kRangePerSightPoint = 50.0f;
constexpr float kLightPerStealthPoint = 0.1f;
// The character profile's values beside the weapon bonuses: how far it sees and how well it
// hides.
constexpr size_t kSightPoints = kBonusUnused2;
constexpr size_t kStealthPoints = kBonusUnused3;
constexpr float kDegree = 0.0174533f;
constexpr float kMuzzleLead = 10.0f;
constexpr int32_t kMaxSkillColumn = static_cast<int32_t>(KTObjectProfile::kRowValues) - 1;
constexpr int32_t kHitRows = 5;  // distance bands between the six rows of the hit table
constexpr int32_t kDamageGroup = 1;
// A shot's damage comes from the direction of the shooter.
constexpr int32_t kShotDamageCommand = static_cast<int32_t>(ActorCommand::HitFromDirection);
constexpr uint16_t kFullRounds = 100;
// The aiming animations, standing and crouched, by firearm.
constexpr uint32_t kAimRevolver = 87, kAimRevolverCrouched = 91;
constexpr uint32_t kKnuckleBlow = 353;

QFVector3 Minus(const QFVector3& a, const QFVector3& b) { return QFVector3(a.x - b.x, a.y - b.y, a.z - b.z); }

// The offset as the sight tests measure it.
QFVector3 Stretched(const QFVector3& a, const QFVector3& b)
{
    QFVector3 d = Minus(a, b);
    d.y *= KTElementActorHuman::SightYFactor;
    return d;
}

float Dot(const QFVector3& a, const QFVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

float Length2(const QFVector3& d) { return Dot(d, d); }

bool OutsideSquare(const QFVector3& d, float half) { return std::fabs(d.x) > half || std::fabs(d.y) > half; }

bool SightLine(const QFVector3& from, const QFVector3& to)
{
    const KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    return grid && grid->TestSegment(from, to, kSightTest);
}

bool FireLine(const QFVector3& from, const QFVector3& to)
{
    const KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    return grid && grid->TestSegment(from, to, kFireLineTest);
}

KTElementActorHuman* AsHuman(KTWorldElement* element)
{
    return element && KTElementKind::IsHuman(element->Kind()) ? dynamic_cast<KTElementActorHuman*>(element)
                                                              : nullptr;
}

// Where others aim at the element: a human's target point, else its sprite's position.
QFVector3 AimingPoint(KTWorldElement& element)
{
    QFVector3 out(0, 0, 0);
    if (const KTElementActorHuman* human = AsHuman(&element)) {
        human->GetTargetPoint3D(out);
    } else if (const KTElement* plain = element.AsElement()) {
        out = plain->Placement().worldPosition;
    }
    return out;
}

QFVector3 RaisedPosition(KTWorldElement& element)
{
    QFVector3 out(0, 0, 0);
    if (const KTElement* plain = element.AsElement()) out = plain->Placement().worldPosition;
    out.z += kObjectRaise;
    return out;
}

bool IsFirearm(const KTObjectProfile* profile)
{
    if (!profile || profile->type != KTObjectType::Gun) return false;
    const auto s = profile->subtype;
    return s == KTObjectSubtype::Revolver || s == KTObjectSubtype::Shotgun ||
           s == KTObjectSubtype::MachineGun || s == KTObjectSubtype::Rifle;
}

// The aiming animation of the firearm: the revolver's, 60 further along per firearm after it.
uint32_t AimAnimation(const KTObjectProfile* profile, bool crouched)
{
    uint32_t shift = 0;
    if (profile) {
        const int32_t step =
            static_cast<int32_t>(profile->subtype) - static_cast<int32_t>(KTObjectSubtype::Revolver);
        if (step > 0 && step <= 3) shift = static_cast<uint32_t>(step) * 60;
    }
    return (crouched ? kAimRevolverCrouched : kAimRevolver) + shift;
}

// The weapon's values a shot reads: the projectiles of one shot (column 12), the damage of a
// point-blank shot and the damage a bullet deals (between the two damage values), and the
// damage parameter the damage command carries (the first of columns 14 to 18).
int32_t ProjectileCount(const KTObjectProfile& weapon) { return weapon.value12; }
int32_t PointBlankDamage(const KTObjectProfile& weapon) { return weapon.DamageMaximum(); }
float DamageParameter(const KTObjectProfile& weapon) { return static_cast<float>(weapon.values14to18[0]); }

int32_t RandomBelow(int32_t n) { return QFRandom() % n; }

// The element is there to perceive: active, and not an object someone carries (out of the
// world's placement).
bool Perceivable(KTWorldElement& element) { return element.IsActivated() && element.InWorld(); }
}  // namespace

// ---- The lists ----

bool KTElementActorHuman::AddDetectable(int32_t elementId, uint32_t list)
{
    if (list >= DetectionListCount) return false;
    if (list == BodyList) {
        KTEngine* world = KTEngine::Current();
        const KTElementActorHuman* body = AsHuman(world ? world->FindById(elementId) : nullptr);
        if (body && body->introduced && IsInCategoryList(elementId, list)) return false;
    }
    KTDetectable record(elementId);
    record.category = list;
    detections[list].push_back(record);
    return true;
}

bool KTElementActorHuman::IsInCategoryList(int32_t elementId, uint32_t list) const
{
    if (list >= DetectionListCount) return false;
    const auto& records = detections[list];
    return std::any_of(records.begin(), records.end(),
                       [elementId](const KTDetectable& r) { return r.elementId == elementId; });
}

bool KTElementActorHuman::RemoveFromCategoryList(int32_t elementId, uint32_t list)
{
    if (list >= DetectionListCount) return false;
    auto& records = detections[list];
    const auto at = std::find_if(records.begin(), records.end(),
                                 [elementId](const KTDetectable& r) { return r.elementId == elementId; });
    if (at == records.end()) return false;
    records.erase(at);
    return true;
}

int32_t KTElementActorHuman::GetCategoryListEntry(uint32_t index) const
{
    const auto& records = detections[WatchList];
    return index < records.size() ? records[index].elementId : -1;
}

void KTElementActorHuman::ClearDetectionFlags()
{
    for (KTDetectable& record : detections[WatchList]) {
        record.seen = 0;
        record.heard = 0;
        record.level = 0;
    }
}

void KTElementActorHuman::RequestReaction(int32_t elementId, int32_t /*value*/)
{
    // A fresh record: the next update tells it as seen for the first time.
    while (RemoveFromCategoryList(elementId, WatchList)) {
    }
    AddDetectable(elementId, WatchList);
}

// ---- Visibility ----

float KTElementActorHuman::ComputeVisibility(const QFVector3& point, float rangeFactor, bool wideOpen) const
{
    QFVector3 eye;
    GetEyePosition(eye);
    const QFVector3 d = Stretched(point, eye);
    const float range = sightRange * rangeFactor;
    if (OutsideSquare(d, range)) return 0.0f;
    const float s = Length2(d);
    const bool npc = KTElementKind::IsNpc(Kind());
    if (s < (npc ? kCloseSightNpc2 : kCloseSightOther2)) return SightLine(eye, point) ? 1.0f : 0.0f;
    if (!wideOpen) {
        const QFGeoVector2D f = GetFacingVector();
        const QFVector3 facing(f.x, f.y * SightYFactor, 0.0f);
        // The level's areas carry no byte that widens the view: the half plane ends at the eyes.
        const bool widened = false;
        if (Dot(facing, d) < (widened ? kWideHalfPlane : 0.0f)) return 0.0f;
    }
    if (s > range * range) return 0.0f;
    if (!SightLine(eye, point)) return 0.0f;
    return std::min(1.0f, 1.0f - std::sqrt(s) / range);
}

float KTElementActorHuman::GetLightFactor(bool alreadySeen) const
{
    if (alreadySeen) return 1.5f;
    float light = lightLevel;
    if (!KTElementKind::IsCivilian(Kind()) && !IsDead() && !IsUnconscious()) {
        const KTCharacterProfile* profile = character ? character->GetProfile() : nullptr;
        if (profile) light -= kLightPerStealthPoint * static_cast<float>(profile->bonuses[kStealthPoints]);
    }
    if (light < 0.5f) return light * 2.0f * 0.7f + 0.3f;
    return 1.0f + 0.5f * (2.0f * light - 1.0f);
}

float KTElementActorHuman::GetVisibilityOf(const KTDetectable& record) const
{
    KTEngine* world = KTEngine::Current();
    KTWorldElement* element = world ? world->FindById(record.elementId) : nullptr;
    if (!aware || !element || !element->IsActivated()) return 0.0f;
    const bool pc = KTElementKind::IsPlayerCharacter(Kind());
    float v = 0.0f;
    switch (record.category) {
        case WatchList: {
            const KTElementActorHuman* target = AsHuman(element);
            if (!target) return 0.0f;
            if (world->soldierCalm && KTElementKind::IsSoldier(Kind()) && HasCharacterType2() &&
                KTElementKind::IsPlayerCharacter(target->Kind()) && target->GetSide() == 1)
                return 0.0f;
            QFVector3 point;
            target->GetTargetPoint3D(point);
            // A civilian this human escorts is watched all round.
            const auto* civilian = KTElementKind::IsCivilian(target->Kind())
                                       ? dynamic_cast<const KTElementActorNPC*>(target)
                                       : nullptr;
            const bool escorted = civilian && civilian->GetEscort() == Id();
            v = ComputeVisibility(point, target->GetLightFactor(record.seen != 0), escorted);
            break;
        }
        case BodyList:
            v = ComputeVisibility(AimingPoint(*element), 1.0f, false);
            break;
        case ObjectList:
            if (!element->InWorld()) return 0.0f;
            v = ComputeVisibility(RaisedPosition(*element), 1.0f, pc && record.seen) > 0.0f ? 1.0f : 0.0f;
            break;
        case TargetList: {
            const KTSprite* shown = element->GetSprite();
            if (!pc && (!shown || shown->animation == 0)) return 0.0f;
            v = ComputeVisibility(RaisedPosition(*element), 1.0f, pc && record.seen) > 0.0f ? 1.0f : 0.0f;
            break;
        }
        default:
            return 0.0f;
    }
    return std::min(v, 1.0f);
}

// ---- The tick's update ----

void KTElementActorHuman::UpdatePerception(bool force)
{
    if (!aware && !force) return;
    if (!IsActivated() && !(m_placement.sector && (m_placement.sector->kind & KTSectorKind::Building)))
        return;
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    // No class computes the range when it binds its character: the first update does.
    if (sightRange <= 0.0f) ComputeRange();
    const QFGeoPoint2D at = m_placement.mapPosition;
    const float reach = 2.0f * sightRange;
    const QFGeoBoundingBox2D search(at.x - reach, at.y - reach * GroundFactor, at.x + reach,
                                    at.y + reach * GroundFactor);
    const bool npc = KTElementKind::IsNpc(Kind());
    std::vector<int32_t> gained, lost;
    for (uint32_t list = 0; list < DetectionListCount; ++list) {
        if (list == WatchList && npc && world->invisibility) continue;
        auto& records = detections[list];
        for (size_t i = 0; i < records.size();) {
            KTDetectable& record = records[i];
            KTWorldElement* element = world->FindById(record.elementId);
            if (!element) {
                ReportError(false, kSource, __LINE__, "Detectable element is NULL!");
                records.erase(records.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            ++i;
            if (!Perceivable(*element)) continue;
            if (record.level == 0) {
                const KTElement* plain = element->AsElement();
                if (!plain || !search.Contains(plain->Placement().mapPosition)) continue;
            }
            const float v = aware ? GetVisibilityOf(record) : 0.0f;
            if (v <= 0.0f) {
                if (record.level == KTDetectable::FullLevel) {
                    lost.push_back(record.elementId);
                    record.seen = 0;
                }
                record.level = 0;
                continue;
            }
            if (record.level < KTDetectable::FullLevel) {
                const int32_t gain = static_cast<int32_t>(v * LevelGainPerVisibility) + LevelGainBase;
                const int32_t level = std::min<int32_t>(record.level + gain, KTDetectable::FullLevel);
                record.level = static_cast<uint16_t>(level);
                if (level == KTDetectable::FullLevel) {
                    gained.push_back(record.elementId);
                    record.seen = 1;
                }
            }
            // What a player character sees is told: a soldier notes it as a threat, which fills
            // its attention meter; an object keeps it as its watcher.
            if (KTElementKind::IsPlayerCharacter(Kind())) {
                if (auto* soldier = dynamic_cast<KTElementActorSoldier*>(element))
                    soldier->NoteThreat(Id());
                else if (auto* object = dynamic_cast<KTElementObject*>(element))
                    object->SetDetector(Id());
            }
        }
        // The operations may change the lists: each record is found again by its element.
        for (int32_t id : gained)
            if (KTDetectable* record = FindDetectable(id, list)) OnSightGained(*record);
        for (int32_t id : lost)
            if (KTDetectable* record = FindDetectable(id, list)) OnSightLost(*record);
        gained.clear();
        lost.clear();
    }
    CheckRaisedWeapons();
    for (KTDetectable& record : detections[WatchList]) {
        const KTElementActorHuman* source = AsHuman(world->FindById(record.elementId));
        const bool hears = aware && source && HearsNoiseOf(*source, HearingBonus());
        if (hears && !record.heard) {
            record.heard = 1;
            gained.push_back(record.elementId);
        } else if (!hears && record.heard) {
            record.heard = 0;
            lost.push_back(record.elementId);
        }
    }
    for (int32_t id : gained)
        if (KTDetectable* record = FindDetectable(id, WatchList)) OnNoiseStart(*record);
    for (int32_t id : lost)
        if (KTDetectable* record = FindDetectable(id, WatchList)) OnNoiseEnd(*record);
}

KTDetectable* KTElementActorHuman::FindDetectable(int32_t elementId, uint32_t list)
{
    if (list >= DetectionListCount) return nullptr;
    for (KTDetectable& record : detections[list])
        if (record.elementId == elementId) return &record;
    return nullptr;
}

// ---- Hearing ----

bool KTElementActorHuman::HearsNoiseOf(const KTElementActorHuman& source, float bonus) const
{
    if (IsDead() || IsUnconscious()) return false;
    KTEngine* world = KTEngine::Current();
    if (!world || world->CoordinateToBand(source.noiseSource.position.y) !=
                      world->CoordinateToBand(m_placement.mapPosition.y))
        return false;
    const QFVector3 d = Stretched(source.m_placement.worldPosition, m_placement.worldPosition);
    const float h = static_cast<float>(source.noiseSource.radius) - bonus;
    if (h < 0.0f || OutsideSquare(d, h)) return false;
    return Length2(d) <= h * h;
}

bool KTElementActorHuman::CanHearStimulus(const QFGeoPoint2D& point, float height, uint32_t kind,
                                          float range) const
{
    constexpr uint32_t kNeverHeard = 6;
    KTEngine* world = KTEngine::Current();
    if (!world || kind == kNeverHeard ||
        world->CoordinateToBand(point.y) != world->CoordinateToBand(m_placement.mapPosition.y))
        return false;
    const QFVector3 p(point.x, point.y + height, height);
    const QFVector3& own = m_placement.worldPosition;
    if (p.x == own.x && p.y == own.y && p.z == own.z) return false;
    const QFVector3 d = Stretched(p, own);
    if (OutsideSquare(d, range)) return false;
    return std::sqrt(Length2(d)) + HearingBonus() < range;
}

void KTElementActorHuman::ComputeRange()
{
    sightRange = BaseSightRange;
    if (KTElementKind::IsPlayerCharacter(Kind())) sightRange *= kPcRangeFactor;
    if (KTElementKind::IsCivilian(Kind())) return;
    const KTCharacterProfile* profile = character ? character->GetProfile() : nullptr;
    if (profile) sightRange += kRangePerSightPoint * static_cast<float>(profile->bonuses[kSightPoints]);
}

// ---- Single tests ----

bool KTElementActorHuman::CanSeeElement(KTWorldElement& element) const
{
    if (!aware || !element.IsActivated()) return false;
    QFVector3 eye;
    GetEyePosition(eye);
    const QFVector3 point = AimingPoint(element);
    const QFVector3 d = Stretched(point, eye);
    if (OutsideSquare(d, TestReach) || Length2(d) > TestReach * TestReach) return false;
    return SightLine(eye, point);
}

bool KTElementActorHuman::CanHitElement(KTWorldElement& element)
{
    if (!aware || !element.IsActivated()) return false;
    QFVector3 eye;
    GetEyePosition(eye);
    const QFVector3 point = AimingPoint(element);
    const QFVector3 d = Stretched(point, eye);
    const float close = KTElementKind::IsNpc(Kind()) ? kCloseFireNpc : kCloseFireOther;
    if (Length2(d) < close * close) return SightLine(eye, point);
    const QFGeoVector2D f = GetFacingVector();
    if (Dot(QFVector3(f.x, f.y * SightYFactor, 0.0f), d) < 0.0f) return false;
    if (Length2(d) > TestReach * TestReach || OutsideSquare(d, TestReach)) return false;
    return SightLine(eye, point);
}

bool KTElementActorHuman::TestLineToElement(KTWorldElement& element) const
{
    if (!aware || !element.IsActivated()) return false;
    QFVector3 eye;
    GetEyePosition(eye);
    const QFVector3 point = RaisedPosition(element);
    const QFVector3 d = Stretched(point, eye);
    if (OutsideSquare(d, TestReach) || Length2(d) > TestReach * TestReach) return false;
    return SightLine(eye, point);
}

int32_t KTElementActorHuman::GetHeldWeaponClass(const KTElementActorNPC& observer) const
{
    const KTElement* held = HeldObject();
    const KTObjectProfile* profile = held && held->IsActivated() ? held->GetObjectProfile() : nullptr;
    if (!profile) return 0;
    if (profile->type == KTObjectType::Gun) return 2;
    if (profile->type != KTObjectType::Club) return 0;
    const int32_t state = observer.AI().state;
    const bool onDuty = state == KTAIState::Default || state == KTAIState::Wondering;
    if (profile->subtype == KTObjectSubtype::Knuckle && sprite.animation != kKnuckleBlow && onDuty) return 0;
    return 4;
}

bool KTElementActorHuman::CanAimAt(const QFVector3& point) const
{
    const KTElement* held = HeldObject();
    const KTObjectProfile* profile = held ? held->GetObjectProfile() : nullptr;
    if (!IsFirearm(profile) || held->GetObjectCount() == 0) return false;
    const QFVector3 d = Minus(point, m_placement.worldPosition);
    if (Length2(d) > profile->range * profile->range) return false;
    const auto direction = static_cast<int32_t>(QFGeoVector2D(d.x, d.y).Sector16(GroundFactor));
    const bool crouched = Posture() == KTHumanPosture::Crouched;
    QFVector3 muzzle, body;
    GetAnchorPoint(muzzle, direction, crouched ? kAimRevolverCrouched : kAimRevolver,
                   crouched ? KTHumanPosture::Crouched : KTHumanPosture::Standing);
    GetPosition3D(body);
    return FireLine(body, muzzle);
}

bool KTElementActorHuman::CanAimAtElement(KTWorldElement& element) const
{
    return CanAimAt(AimingPoint(element));
}

uint16_t KTElementActorHuman::ChooseFiringPosture(const QFVector3& point) const
{
    if (Posture() != KTHumanPosture::Crouched) return KTHumanPosture::Standing;
    const QFVector3 d = Minus(point, m_placement.worldPosition);
    const auto direction = static_cast<int32_t>(QFGeoVector2D(d.x, d.y).Sector16(GroundFactor));
    const KTObjectProfile* profile = HeldProfile();
    QFVector3 muzzle;
    GetAnchorPoint(muzzle, direction, AimAnimation(profile, true), KTHumanPosture::Crouched);
    if (FireLine(muzzle, point)) return KTHumanPosture::Crouched;
    GetAnchorPoint(muzzle, direction, AimAnimation(profile, false), KTHumanPosture::Standing);
    return FireLine(muzzle, point) ? KTHumanPosture::Standing : KTHumanPosture::Crouched;
}

uint16_t KTElementActorHuman::ChooseFiringPostureFor(KTWorldElement& element) const
{
    return ChooseFiringPosture(AimingPoint(element));
}

int32_t KTElementActorHuman::CanFireCrouchedAt(int32_t targetId, const QFGeoPoint2D& location)
{
    KTEngine* world = KTEngine::Current();
    if (KTWorldElement* target = world && targetId >= 0 ? world->FindById(targetId) : nullptr)
        return ChooseFiringPostureFor(*target);
    return ChooseFiringPosture(QFVector3(location.x, location.y, 0.0f));
}

// ---- The shot ----

int32_t KTElementActorHuman::HitChance(const KTObjectProfile& weapon, float distance,
                                       bool targetCrouched) const
{
    float f = weapon.range > 0.0f ? distance / weapon.range : 1.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    int32_t s = GetSkillValue(weapon);
    if (targetCrouched && s >= 1) --s;
    // The table has five skill columns; a higher skill reads the best one.
    s = std::clamp(s, 0, kMaxSkillColumn);
    int32_t k = 0;
    while (k < kHitRows - 1 && f >= 0.2f * static_cast<float>(k + 1)) ++k;
    const auto column = static_cast<size_t>(s);
    const float near = static_cast<float>(weapon.derived[static_cast<size_t>(k)][column]);
    const float far = static_cast<float>(weapon.derived[static_cast<size_t>(k) + 1][column]);
    return static_cast<int32_t>(near + (far - near) * 5.0f * (f - 0.2f * static_cast<float>(k)));
}

void KTElementActorHuman::ScatterAimPoint(QFVector3& aim) const
{
    // Across the line of fire: the horizontal perpendicular and the vertical.
    const QFVector3 line = Minus(aim, m_placement.worldPosition);
    float sideX = -line.y, sideY = line.x;
    const float side = std::hypot(sideX, sideY);
    if (side > 0.0f) {
        sideX /= side;
        sideY /= side;
    } else {
        sideX = 1.0f;
        sideY = 0.0f;
    }
    const float angle = static_cast<float>(RandomBelow(16)) * (2.0f * 3.14159265f / 16.0f);
    const float across = std::cos(angle) * MissScatter;
    aim.x += sideX * across;
    aim.y += sideY * across;
    aim.z += std::sin(angle) * MissScatter;
}

bool KTElementActorHuman::UseWeaponOn(int32_t targetId)
{
    KTEngine* world = KTEngine::Current();
    KTWorldElement* target = world && targetId >= 0 ? world->FindById(targetId) : nullptr;
    const KTObjectProfile* weapon = HeldProfile();
    if (!target || !weapon) return false;
    const bool spread = weapon->scatter != 0;
    KTElementActorHuman* human = AsHuman(target);
    QFVector3 aim(0, 0, 0);
    if (human)
        human->GetPosition3D(aim);
    else if (const KTElement* plain = target->AsElement())
        aim = plain->Placement().worldPosition;
    const float s = Length2(Minus(aim, m_placement.worldPosition));
    if (human && s >= PointBlank2 && !spread) {
        const bool hit =
            RandomBelow(100) < HitChance(*weapon, std::sqrt(s), human->Posture() == KTHumanPosture::Crouched);
        if (!hit) ScatterAimPoint(aim);
    }
    if (s < PointBlank2) {
        if (KTSequenceManager* manager = KTSequenceManager::Current())
            manager->CreateSequence(std::make_unique<KTSequenceElementDamage>(
                kDamageGroup, kShotDamageCommand, targetId, Id(), KTSequenceElement::NoElement,
                PointBlankDamage(*weapon), 0, DamageParameter(*weapon)));
    }
    Shoot(aim, spread);
    return true;
}

void KTElementActorHuman::Shoot(const QFVector3& aim, bool spread)
{
    KTElement* held = HeldObject();
    const KTObjectProfile* weapon = held ? held->GetObjectProfile() : nullptr;
    if (!weapon) return;
    const float W = spread ? std::tan(weapon->dispersion * kDegree) : 0.0f;
    const float w = W * 0.01f;
    QFVector3 muzzle;
    GetFrameAnchorPoint(muzzle, PostureHeight);
    QFVector3 u = Minus(aim, muzzle);
    const float length = std::sqrt(Length2(u));
    if (length > 0.0f) u = QFVector3(u.x / length, u.y / length, u.z / length);
    muzzle =
        QFVector3(muzzle.x + u.x * kMuzzleLead, muzzle.y + u.y * kMuzzleLead, muzzle.z + u.z * kMuzzleLead);
    const QFVector3 velocity(u.x * BulletSpeed, u.y * BulletSpeed, u.z * BulletSpeed);
    const int32_t n = ProjectileCount(*weapon);
    if (n > 0) {
        KTEngine* world = KTEngine::Current();
        if (world && KTElementKind::IsPlayerCharacter(Kind())) {
            const std::vector<int32_t>& selection = world->Selection();
            if (std::find(selection.begin(), selection.end(), Id()) != selection.end())
                world->JitterPointer();
        }
        for (int32_t i = 0; i < n; ++i) {
            QFVector3 v = velocity;
            if (spread) {
                const float h = n == 1
                                    ? static_cast<float>(RandomBelow(201) - 100) * w
                                    : (2.0f * static_cast<float>(i) / static_cast<float>(n - 1) - 1.0f) * W;
                const float vertical = static_cast<float>(RandomBelow(201) - 100) * w;
                v = QFVector3(v.x + v.y * h, v.y - v.x * h, v.z + 15.0f * vertical);
                const float factor = static_cast<float>(RandomBelow(40)) * 0.01f + 0.8f;
                v = QFVector3(v.x * factor, v.y * factor, v.z * factor);
            }
            FireBullet(muzzle, v);
            if (i == 0) {
                // The spent case flies off sideways: the facing turned a quarter and doubled.
                const QFGeoVector2D f = GetFacingVector();
                const float rx = static_cast<float>(RandomBelow(201) - 100) * 0.01f;
                const float ry = static_cast<float>(RandomBelow(201) - 100) * 0.01f;
                const float rz = static_cast<float>(RandomBelow(21)) * 0.01f;
                if (KTTitbitManager::Current())
                    KTTitbit::CreateAt(KTTitbitType::SpentBullet, muzzle,
                                       QFVector3(-f.y * 2.0f + rx, f.x * 2.0f + ry, rz), Id());
            }
        }
    }
    // An empty weapon stays empty: a count below 0 would read as loaded.
    const int32_t rounds = held->GetObjectCount();
    if (rounds > 0) held->SetObjectCount(rounds - 1);
    // The shot is heard by every NPC in reach, and by the player characters too when an NPC
    // fires.
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    world->DispatchStimulus(KTStimulusKind::Shot, MapPosition(), 0.0f, this,
                            KTElementKind::IsPlayerCharacter(Kind())
                                ? KTEngine::NpcMask
                                : KTEngine::NpcMask | KTEngine::PlayerMask);
    if (world->ammunition) held->SetObjectCount(kFullRounds);
}

void KTElementActorHuman::FireBullet(const QFVector3& muzzle, const QFVector3& velocity)
{
    // The world owns the bullet once it joins; without a world there is nothing to fly in.
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    auto* bullet = new KTElementBullet();
    bullet->Fire(*this, world);
    bullet->Launch(muzzle, velocity);
}

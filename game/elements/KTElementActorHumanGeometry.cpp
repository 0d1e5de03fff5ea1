// Points on a human's body (eyes, target point, hands), throwing range and weapon damage by
// skill, and whether a throw can start and reach its target. Heights are added to the 3-D
// position's z by posture; a hand point comes from the anchor of an animation's frame.

#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "game/data/KTCharacterProfile.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPatch.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/world/KTEngine.h"

namespace {
// Share of the span between a profile's minimum and maximum that one skill point is worth: level 0
// gives the minimum and level 5 the maximum. Levels are not capped here, so a higher one goes past
// the maximum.
constexpr float kSkillStep = 0.2f;
// How far the eyes of a standing human look over a cornered area's edge, and how far a lying
// human's head lies behind its position.
constexpr float kEyeForward = 30.0f;
// The eyes of a lying human are moved back by this and the low target point forward by it, so the
// two lie on opposite sides of the position.
constexpr float kLyingBack = 25.0f;
// The hand point the throw must reach from: the body raised by this.
constexpr float kThrowBodyRaise = 10.0f;
// The grid's segment test mode of throws.
constexpr int kThrowTestMode = 1;
constexpr uint32_t kKnifeThrowAnimation = 363;
constexpr uint32_t kThrowAnimation = 407;
constexpr uint32_t kCrouchedThrowAnimation = 409;

constexpr bool In(uint32_t p, uint32_t lo, uint32_t hi) { return p >= lo && p <= hi; }

// 5, 6 and 8 to 12: flat on the ground.
constexpr bool Flat(uint32_t p) { return p == 5 || p == 6 || In(p, 8, 12); }

// Height of the hand above the ground for the frame being shown. Postures 3 and 7 count as low
// here but get the full 40 in PostureHeightOfAnimation, so the two functions are not
// interchangeable.
float PostureHeightOfFrame(uint32_t p)
{
    if (p == 2 || p == 3 || p == 7 || p == 16) return 10.0f;
    if (Flat(p)) return 5.0f;
    return p == 14 ? 55.0f : 40.0f;
}

float PostureHeightOfAnimation(uint32_t p)
{
    if (p == 2 || p == 16) return 10.0f;
    if (Flat(p)) return 5.0f;
    return p == 14 ? 55.0f : 40.0f;
}

QFVector3 Minus(const QFVector3& a, const QFVector3& b) { return QFVector3(a.x - b.x, a.y - b.y, a.z - b.z); }

float LengthSquared(const QFVector3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

uint32_t DirectionOf(const QFVector3& d, float yWeight) { return QFGeoVector2D(d.x, d.y).Sector16(yWeight); }

// The character profile's bonus for the object's kind; the object types that take no skill
// (nothing but guns, clubs, stuff and throwables) have none.
bool BonusIndex(const KTObjectProfile& object, size_t& index)
{
    using S = KTObjectSubtype;
    // On a subtype without a bonus the index is left untouched, so callers must test the result
    // before they read the bonus table.
    switch (object.subtype) {
        case S::Revolver:
            index = kBonusRevolver;
            break;
        case S::Shotgun:
            index = kBonusShotgun;
            break;
        case S::MachineGun:
            index = kBonusMachineGun;
            break;
        case S::Rifle:
            index = kBonusRifle;
            break;
        case S::Knuckle:
            index = kBonusKnuckle;
            break;
        case S::Knife:
            index = kBonusKnife;
            break;
        case S::Bat:
        case S::Blackjack:
            index = kBonusBatAndBlackjack;
            break;
        case S::Chloroform:
            index = kBonusChloroform;
            break;
        case S::Plaster:
            index = kBonusPlaster;
            break;
        case S::Glass:
            index = kBonusGlass;
            break;
        case S::ThrowKnife:
            index = kBonusThrowingKnife;
            break;
        case S::Grenade:
            index = kBonusGrenade;
            break;
        default:
            return false;
    }
    return true;
}

// Gate for both skill getters. Any other type counts as level 0, which gives it the minimum damage
// and, where the range goes by the object's own skill, the minimum range.
bool TakesSkill(KTObjectType type)
{
    return type == KTObjectType::Gun || type == KTObjectType::Club || type == KTObjectType::Stuff ||
           type == KTObjectType::Throwable;
}
}  // namespace

QFGeoVector2D KTElementActorHuman::GetFacingVector() const
{
    QFGeoVector2D facing;
    // The mask keeps the direction within the sixteen sectors: 17 becomes 1 and -1 becomes 15.
    facing.FromDirection16(static_cast<uint32_t>(m_placement.direction & 15), GroundFactor);
    return facing;
}

void KTElementActorHuman::GetTargetPoint3D(QFVector3& out) const
{
    out = m_placement.worldPosition;
    const uint32_t p = Posture();
    // Posture 6 gets the middle height here although Flat counts it as lying, so Flat cannot stand
    // in for these lists. A posture in none of them leaves the point on the ground.
    if (p == 1 || p == 4 || In(p, 13, 15))
        out.z += 45.0f;
    else if (p == 2 || p == 3 || p == 6 || p == 7 || p == 16)
        out.z += 25.0f;
    else if (p == 5 || In(p, 8, 12))
        out.z += 10.0f;
}

void KTElementActorHuman::GetPosition3D(QFVector3& out) const
{
    out = m_placement.worldPosition;
    const uint32_t p = Posture();
    if (p == 2 || p == 3 || p == 7 || p == 16)
        out.z += 10.0f;
    else if (Flat(p))
        out.z += 5.0f;
    else
        out.z += 25.0f;
}

void KTElementActorHuman::GetEyePosition(QFVector3& out, uint16_t posture) const
{
    out = m_placement.worldPosition;
    // Posture 0 stands for the human's present one. Any other value asks where the eyes would be
    // in that posture, still with the present place, facing and cornered area.
    const uint32_t p = posture == 0 ? Posture() : posture;
    const QFGeoVector2D facing = GetFacingVector();
    if (p == 1 || p == 4 || In(p, 13, 15)) {
        out.z += 45.0f;
        if (OnCorneredArea()) {
            out.x += facing.x * kEyeForward;
            out.y += facing.y * kEyeForward;
        }
    } else if (p == 2 || p == 16) {
        // In these low postures only a player character's eyes are moved forward; other humans
        // look out from directly above their position.
        if ((Kind() & KTElementKind::CharacterMask) == KTElementKind::PlayerCharacter) {
            out.x += facing.x * kEyeForward;
            out.y += facing.y * kEyeForward;
        }
        out.z += 35.0f;
    } else if (p == 3 || p == 7) {
        out.z += 25.0f;
    } else if (Flat(p)) {
        out.x -= facing.x * kLyingBack;
        out.y -= facing.y * kLyingBack;
        out.z += 10.0f;
    }
}

void KTElementActorHuman::GetLowTargetPoint(QFVector3& out) const
{
    out = m_placement.worldPosition;
    out.z += 5.0f;
    if (Flat(Posture())) {
        const QFGeoVector2D facing = GetFacingVector();
        out.x += facing.x * kLyingBack;
        out.y += facing.y * kLyingBack;
    }
}

// Computes the hand point of an animation that need not be playing, for a direction the human need
// not face. Without a matching sprite row it returns false but still fills the point, from the map
// position with no anchor added; the throw tests rely on that and ignore the result.
bool KTElementActorHuman::GetAnchorPoint(QFVector3& out, int32_t direction, uint32_t animation,
                                         uint16_t posture) const
{
    const float h = m_placement.worldPosition.z;
    QFGeoPoint2D point = m_placement.mapPosition;
    const uint16_t first = sprite.FirstRow(animation);
    // An animation's directions occupy consecutive rows, so the row wanted is the first plus the
    // direction. The sum is taken in 32 bits and checked against the row count before the anchor
    // is read.
    const bool found = first != KTNoRow && first + static_cast<uint32_t>(direction & 15) < sprite.RowCount();
    if (found) point += sprite.GetRowAnchor(first + static_cast<uint32_t>(direction & 15));
    // Map y is world y less the height, so the height is added back. With map y 200, ground height
    // 30 and a standing posture, the point gets y 230 and z 70.
    out = QFVector3(point.x, point.y + h, h + PostureHeightOfAnimation(posture));
    return found;
}

void KTElementActorHuman::GetFrameAnchorPoint(QFVector3& out, float height) const
{
    const float h = m_placement.worldPosition.z;
    QFGeoPoint2D point = m_placement.mapPosition;
    if (sprite.row < sprite.RowCount()) point += sprite.GetRowAnchor(sprite.row);
    // A negative height asks for the posture's own; zero or more is used as given, measured from
    // the ground under the human.
    const float z = height >= 0.0f ? height : PostureHeightOfFrame(Posture());
    out = QFVector3(point.x, point.y + h, h + z);
}

int32_t KTElementActorHuman::GetSkillValue(const KTObjectProfile& object) const
{
    if (!character || !TakesSkill(object.type)) return 0;
    const auto skill = static_cast<size_t>(object.skill);
    // A skill number outside the table adds nothing, but the profile's bonus below still counts.
    int64_t value = skill < kSkillCount ? character->GetSkillLevel(object.skill) : 0;
    size_t bonus = 0;
    const KTCharacterProfile* profile = character->GetProfile();
    if (profile && BonusIndex(object, bonus)) value += profile->bonuses[bonus];
    // A penalty cannot push the value below zero: level 2 with a bonus of -3 gives 0, not -1.
    // There is no upper limit.
    return value < 0 ? 0 : static_cast<int32_t>(value);
}

// The profile's bonus alone, without the trained level. Unlike GetSkillValue it is not held at
// zero, so callers must expect negative numbers.
int32_t KTElementActorHuman::GetSkillModifier(const KTObjectProfile& object) const
{
    if (!character || !TakesSkill(object.type)) return 0;
    size_t bonus = 0;
    const KTCharacterProfile* profile = character->GetProfile();
    return profile && BonusIndex(object, bonus) ? profile->bonuses[bonus] : 0;
}

// With useSkillLevel the range follows the trained Throwing level alone; without it, the object's
// own skill plus the profile's bonus. The same human can therefore have two different ranges for
// one object.
float KTElementActorHuman::GetThrowRange(const KTObjectProfile& object, bool useSkillLevel) const
{
    float level = 0.0f;
    if (useSkillLevel)
        level = character ? static_cast<float>(character->GetSkillLevel(KTSkill::Throwing)) : 0.0f;
    else
        level = static_cast<float>(GetSkillValue(object));
    const auto lo = static_cast<float>(object.ThrowRangeMinimum());
    const auto hi = static_cast<float>(object.ThrowRangeMaximum());
    // Linear between the two limits: with 100 and 300 at level 3 the range is 100 + 200 * 0.6 =
    // 220.
    return lo + (hi - lo) * (level * kSkillStep);
}

float KTElementActorHuman::GetWeaponDamage(const KTObjectProfile& object) const
{
    const auto level = static_cast<float>(GetSkillValue(object));
    const auto lo = static_cast<float>(object.DamageMinimum());
    const auto hi = static_cast<float>(object.DamageMaximum());
    return lo + level * kSkillStep * (hi - lo);
}

bool KTElementActorHuman::CanThrowAt(const KTObjectProfile& object, const KTElement& target) const
{
    const QFVector3 d = Minus(target.Placement().worldPosition, m_placement.worldPosition);
    const float range = GetThrowRange(object, false);
    // Squares are compared to spare the root. A target at exactly the range is refused, and a
    // difference in height counts towards the distance.
    if (range * range <= LengthSquared(d)) return false;
    QFVector3 hand;
    // The hand is taken for a standing knife throw turned towards the target, whatever the object
    // and the thrower's present posture or facing.
    GetAnchorPoint(hand, static_cast<int32_t>(DirectionOf(d, GroundFactor)), kKnifeThrowAnimation,
                   KTHumanPosture::Standing);
    QFVector3 aim = target.Placement().worldPosition;
    // A human is aimed at by body height, which depends on its posture; any other element keeps
    // its plain world position.
    if (const auto* human = dynamic_cast<const KTElementActorHuman*>(&target)) human->GetPosition3D(aim);
    const KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    // Without a grid nothing can be tested, and the throw is refused.
    return grid && grid->TestSegment(hand, aim, kThrowTestMode);
}

bool KTElementActorHuman::CanThrowTo(const KTObjectProfile& object, const QFVector3& point) const
{
    const QFVector3 d = Minus(point, m_placement.worldPosition);
    const float range = GetThrowRange(object, true);
    if (range * range <= LengthSquared(d)) return false;
    const auto direction = static_cast<int32_t>(DirectionOf(d, 1.0f));
    QFVector3 hand;
    if (Posture() == KTHumanPosture::Crouched)
        GetAnchorPoint(hand, direction, kCrouchedThrowAnimation, KTHumanPosture::Crouched);
    else
        GetAnchorPoint(hand, direction, kThrowAnimation, KTHumanPosture::Standing);
    QFVector3 body = m_placement.worldPosition;
    body.z += kThrowBodyRaise;
    const KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    // The segment runs from the thrower's raised body to its hand, so it tells whether the throw
    // can start here. The way from the hand to the point is not tested.
    return grid && grid->TestSegment(body, hand, kThrowTestMode);
}

// Pulls a point that is too far back along the line from the thrower. The result is written to out
// even when the closing CanThrowTo check refuses it, so callers have to look at the return value.
bool KTElementActorHuman::ClampThrowTarget(QFVector3& out, const KTObjectProfile& object,
                                           const QFVector3& point) const
{
    const float range = GetThrowRange(object, false);
    const QFVector3& at = m_placement.worldPosition;
    const QFVector3 d = Minus(point, at);
    const float distance2 = LengthSquared(d);
    if (range * range > distance2) {
        out = point;
    } else {
        // One factor for all three axes keeps the direction: with range 200 and a point 400 away,
        // f is 0.5 and each offset is halved.
        const float f = range / std::sqrt(distance2);
        out = QFVector3(at.x + d.x * f, at.y + d.y * f, at.z + d.z * f);
    }
    return CanThrowTo(object, out);
}

KTDoor* KTElementActorHuman::CommandDoor(const KTSequenceElement& command)
{
    int32_t index = -1;
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    // The lower bound is tested before the cast, since a negative index would turn into a huge
    // unsigned one. Callers get null for a missing field, an index outside the gates or a gate
    // that is not a KTDoor.
    if (!grid || !command.FindField(KTCommandField::Door, index) || index < 0 ||
        static_cast<uint32_t>(index) >= grid->Gates().Count())
        return nullptr;
    return dynamic_cast<KTDoor*>(grid->Gates().At(static_cast<uint32_t>(index)));
}

void KTElementActorHuman::OnCommandEnded(KTSequenceElement& command)
{
    const int32_t code = command.type;
    if (code >= 43 && code <= 45) {
        KTDoor* door = CommandDoor(command);
        // The patch's link is cleared only while it still names this human, so a link since taken
        // by another element survives.
        if (door && door->patch && door->patch->linkedElement == Id()) door->patch->linkedElement = -1;
    } else if (code >= 60 && code <= 62) {
        // Codes 60 to 62 involve a second human, who is put back to idle when the command ends. A
        // partner that can no longer be found is skipped.
        if (KTElementActorHuman* partner = FindHuman(PartnerOf(command)))
            partner->StartIdleAction(KTActorAction::None);
    }
    // The base handling runs for every command, after the door and the partner have been released.
    KTElementActor::OnCommandEnded(command);
}

// The graphics must be loaded first, because the outline surface takes its size from the sprite. A
// repeated call loads the graphics again but keeps an outline surface that already exists.
void KTElementActorHuman::SetUpFigure(const KTCharacterProfile* profile, uint16_t outlineMargin)
{
    if (profile && !profile->spriteFile.empty())
        sprite.LoadGraphics(SpriteScriptKind::Character, profile->spriteFile, profile->spriteProfile,
                            profile->palette);
    // The frame surface is the drawing's own; the outline's is a little wider.
    if (QFDrawManager* draw = QFDrawManager::GetInstance(); draw && outlineSurface < 0) {
        // A sprite without a size counts as one pixel, so that no surface of zero height is
        // requested.
        const uint16_t w = sprite.width > 0 ? sprite.width : 1, h = sprite.height > 0 ? sprite.height : 1;
        outlineSurface =
            draw->CreateSurface(static_cast<uint16_t>(w + outlineMargin), h, QFSURFACE_SYSTEMMEMORY);
    }
    SetUpFootprint();
}

void KTElementActorHuman::SetUpFootprint()
{
    // The path graph's first size class is the human's: without a graph the body keeps the
    // contact radius and no search can be made for it.
    QFGeoPoint2D extent(ContactRadius, ContactRadius);
    if (KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
        grid && grid->SizeClassHalfExtents().Count() > 0) {
        extent = grid->SizeClassHalfExtents().At(0);
        m_placement.sizeClass = 0;
    }
    // The box is centred on the origin and holds half extents: an extent of 12 by 8 gives -12 to
    // 12 and -8 to 8. Users shift it to the place they want to test.
    m_placement.footprintBox = QFGeoBoundingBox2D(-extent.x, -extent.y, extent.x, extent.y);
    m_placement.Update();
    sprite.SetHeightOffset(nullptr, true);
    // Copied after the update, so that the previous and present positions agree and the setup does
    // not look like a movement.
    m_placement.previousWorldPosition = m_placement.worldPosition;
    m_placement.previousMapPosition = m_placement.mapPosition;
}

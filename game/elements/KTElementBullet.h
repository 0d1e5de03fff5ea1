#pragma once
// The projectile of a fired weapon, and a fragment of an explosion: a short-lived object that
// flies straight by its motion vector, one step a world tick, until it meets an element (which
// receives the rolled damage), meets the scenery (where it plays its impact and then goes) or
// would leave its weapon's range (it goes before it moves). A bullet made by Prepare (the
// fragments, and the savegame's bullets before they are read) is never drawn. Of the object it
// is, it has no profile, its current sprite is the bullet's sprite and its thrower is the
// shooter; it takes no interaction and repels no walker.

#include <cstdint>

#include "QFLibNG/QFVector3.h"
#include "game/elements/KTElementObject.h"

class KTElementActorHuman;
class KTEngine;
class KTObjectProfile;
class KTSprite;
class QFFile;

class KTElementBullet : public KTElementObject {
public:
    // The sprite script and profile of every bullet, and its two animations.
    static constexpr const char* SpriteScript = "Bullet";
    static constexpr const char* SpriteProfile = "Bullet";
    static constexpr uint32_t FlightAnimation = 531;
    static constexpr uint32_t ImpactAnimation = 530;
    // What the line of a step meets: every human and the targets, or, at the easiest
    // difficulty, all but the player characters when a player character fired.
    static constexpr uint32_t HitsAll = 0x3F;
    static constexpr uint32_t SparesPlayers = 0x3E;

    // Every bullet is of kind 7 and shown; not flying, nowhere yet.
    explicit KTElementBullet(uint32_t kind = KTElementKind::Bullet, bool shown = true);

    // Set up from the human who fires it: the flight graphics, placed at the shooter's frame
    // anchor (where its range is measured from), the weapon in the shooter's hands. With a world
    // the bullet joins it. The shooter then launches it from the muzzle.
    void Fire(const KTElementActorHuman& shooter, KTEngine* world);
    // The same without a shooter, and never drawn: with a model (an exploding object) the
    // bullet stands where the model stands and takes the model's profile for its weapon and the
    // model's thrower for its shooter. The world's savegame prepares one without a model and
    // then reads it.
    void Prepare(const KTElement* model, KTEngine* world);
    // Flying from the 3-D point with the velocity (map units a tick), facing the velocity's
    // direction (or the direction given, 0 to 15); the previous place is the start point.
    void Launch(const QFVector3& from, const QFVector3& velocity, int32_t direction = -1);

    // One step of the flight, or of the impact animation once it met the scenery; false when
    // the bullet leaves the world.
    bool Update() override;
    // The object's drawing of the sprite, never for a prepared bullet.
    void Display() override;
    // The start position, the weapon as a row of the object table, the prepared byte, then the
    // object part (the shooter as its thrower, the current sprite with its placement, which
    // keeps the flight, and the element part). No class signature of its own.
    bool Serialize(QFFile& file) override;
    bool AcceptsInteraction(uint32_t /*kind*/, const QFGeoPoint2D& /*point*/, int32_t /*actorId*/) override
    {
        return false;
    }
    void CollectShape(KTGridList<KTRepulsivePoint>&, KTGridList<KTSectorLine>&,
                      const KTPlacementElement&) override
    {
    }
    float GetDepth() override;

    // Flying: the placement's owner flag holds 2 while the bullet flies, and is saved with it.
    bool Flying() const;
    void SetFlying(bool flying);
    bool Prepared() const { return m_prepared != 0; }
    int32_t ShooterId() const { return throwerId; }
    const KTObjectProfile* Weapon() const { return m_weapon; }
    void SetWeapon(const KTObjectProfile* weapon) { m_weapon = weapon; }
    const QFVector3& StartPosition() const { return m_start; }
    KTSprite& Sprite() { return *sprites[spriteMode]; }
    const KTSprite& Sprite() const { return *sprites[spriteMode]; }

    // The damage of a hit: minimum + (maximum - minimum) x (a draw modulo 101) / 100, truncated;
    // 0 without a weapon.
    static int32_t RollDamage(const KTObjectProfile* weapon);

protected:
    bool DrawnInFlight() const override { return Flying(); }

private:
    // The graphics of the flight as the current sprite, the frame surface at its size, the
    // flight animation.
    void SetUpSprite();
    // The element met receives command 71 from the shooter with this bullet as its object.
    void Hit(KTWorldElement& element) const;

    QFVector3 m_start{0, 0, 0};
    const KTObjectProfile* m_weapon = nullptr;  // a row of the object table, not owned
    uint8_t m_prepared = 0;
};

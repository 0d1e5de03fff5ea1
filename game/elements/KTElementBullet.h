#pragma once
// The projectile of a fired weapon, and a fragment of an explosion: a short-lived element that
// flies straight by its motion vector, one step a world tick, until it meets an element (which
// receives the rolled damage), meets the scenery (where it plays its impact and then goes) or
// would leave its weapon's range (it goes before it moves). A bullet made by Prepare (the
// fragments, and the savegame's bullets before they are read) is never drawn.

#include <cstdint>
#include <memory>

#include "QFLibNG/QFVector3.h"
#include "game/elements/KTElement.h"

class KTElementActorHuman;
class KTEngine;
class KTObjectProfile;
class KTSprite;
class QFFile;

class KTElementBullet : public KTElement {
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

    // Kind 7, shown, not flying, nowhere yet.
    KTElementBullet();
    // The frame surface goes with the bullet.
    ~KTElementBullet() override;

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
    // element: the shooter by id, the element part and the sprite (with its placement, which
    // keeps the flight). No class signature of its own.
    bool Serialize(QFFile& file) override;
    // A bullet has no profile of its own; its weapon is Weapon().
    const KTObjectProfile* GetObjectProfile() const override { return nullptr; }
    int32_t GetThrowerId() const override { return m_shooterId; }
    KTSprite* GetSprite() override { return m_sprite.get(); }
    float GetDepth() override;

    // Flying: the placement's owner flag holds 2 while the bullet flies, and is saved with it.
    bool Flying() const;
    void SetFlying(bool flying);
    bool Prepared() const { return m_prepared != 0; }
    int32_t ShooterId() const { return m_shooterId; }
    const KTObjectProfile* Weapon() const { return m_weapon; }
    void SetWeapon(const KTObjectProfile* weapon) { m_weapon = weapon; }
    const QFVector3& StartPosition() const { return m_start; }
    KTSprite& Sprite() { return *m_sprite; }
    const KTSprite& Sprite() const { return *m_sprite; }

    // The damage of a hit: minimum + (maximum - minimum) x (a draw modulo 101) / 100, truncated;
    // 0 without a weapon.
    static int32_t RollDamage(const KTObjectProfile* weapon);

private:
    // The graphics of the flight, the frame surface at the sprite's size, the flight animation.
    void SetUpSprite();
    // The element met receives command 71 from the shooter with this bullet as its object.
    void Hit(KTWorldElement& element) const;
    int32_t FrameSurface();

    std::unique_ptr<KTSprite> m_sprite;  // shares the element's placement
    QFVector3 m_start{0, 0, 0};
    const KTObjectProfile* m_weapon = nullptr;  // a row of the object table, not owned
    uint8_t m_prepared = 0;
    int32_t m_shooterId = -1;
    int32_t m_frameSurface = -1;
};

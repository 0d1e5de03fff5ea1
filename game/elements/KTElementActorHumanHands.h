#pragma once
// What the human's command tables read of the hands: the held object's type and subtype, and
// the animation of a weapon variant. The variants of one action are spaced regularly: the
// firearms (revolver, shotgun, machinegun, rifle) 60 apart from the revolver's, the melee
// weapons from the bat's (blackjack as the bat, knife 20 above, knuckle 40 above).

#include <cstdint>

#include "game/data/KTObjectProfile.h"
#include "game/sequences/KTOrder.h"

struct KTHumanHands {
    static constexpr int32_t None = static_cast<int32_t>(KTOrder::NoAnimation);
    static constexpr int32_t NoRow = -1;

    bool held = false;
    KTObjectType type = KTObjectType::Nix;
    KTObjectSubtype subtype = KTObjectSubtype::Nix;

    static KTHumanHands Of(const KTObjectProfile* profile)
    {
        KTHumanHands hands;
        if (!profile) return hands;
        hands.held = true;
        hands.type = profile->type;
        hands.subtype = profile->subtype;
        return hands;
    }

    bool IsGun() const { return held && type == KTObjectType::Gun; }
    bool IsClub() const { return held && type == KTObjectType::Club; }
    // A weapon in hand: a held object of type gun or club.
    bool IsWeapon() const { return IsGun() || IsClub(); }
    bool Is(KTObjectSubtype s) const { return held && subtype == s; }
    bool IsFirearm() const { return IsWeapon() && FirearmIndex() >= 0; }
    bool IsMelee() const { return IsWeapon() && MeleeOffset() >= 0; }
    // Weapon-like: a gun, a club, a throwknife or a grenade.
    bool IsWeaponLike() const
    {
        return IsWeapon() || Is(KTObjectSubtype::ThrowKnife) || Is(KTObjectSubtype::Grenade);
    }
    // The subtype as the warnings give it, -1 with nothing held.
    int32_t SubtypeNumber() const { return held ? static_cast<int32_t>(subtype) : -1; }

    // 0 to 3 for revolver to rifle, else -1.
    int32_t FirearmIndex() const
    {
        const int32_t s = static_cast<int32_t>(subtype);
        const int32_t first = static_cast<int32_t>(KTObjectSubtype::Revolver);
        return s >= first && s <= static_cast<int32_t>(KTObjectSubtype::Rifle) ? s - first : -1;
    }
    // Above the bat's animation: knuckle 40, knife 20, bat and blackjack 0; else -1.
    int32_t MeleeOffset() const
    {
        switch (subtype) {
            case KTObjectSubtype::Knuckle:
                return 40;
            case KTObjectSubtype::Knife:
                return 20;
            case KTObjectSubtype::Bat:
            case KTObjectSubtype::Blackjack:
                return 0;
            default:
                return -1;
        }
    }

    // The weapon in hand's variant: a firearm's from the revolver's (NoRow: none), a melee
    // weapon's from the bat's (NoRow: none); anything else, or a row missing, gives other.
    int32_t Weapon(int32_t revolver, int32_t bat, int32_t other = None) const
    {
        if (!IsWeapon()) return other;
        if (const int32_t f = FirearmIndex(); f >= 0) return revolver == NoRow ? other : revolver + 60 * f;
        if (const int32_t m = MeleeOffset(); m >= 0) return bat == NoRow ? other : bat + m;
        return other;
    }
    int32_t Firearm(int32_t revolver, int32_t other = None) const { return Weapon(revolver, NoRow, other); }
};

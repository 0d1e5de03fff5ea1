#pragma once
// The kind word and class code every world element carries. The kind word's low bits hold
// nested categories, so each family is tested with its own mask; the class code is what a
// savegame stores to know which class to build again.

#include <cstdint>

// Bits 0-1 of the kind word.
enum class KTElementCategory : uint32_t { Human = 0, Effect = 1, Mobile = 2, Object = 3 };

namespace KTElementKind {
constexpr uint32_t Effect = 1;
constexpr uint32_t Mobile = 2;
constexpr uint32_t Object = 3;
constexpr uint32_t Civilian = 4;
constexpr uint32_t MaskedEffect = 5;
constexpr uint32_t Bullet = 7;
constexpr uint32_t Target = 9;
constexpr uint32_t PlayerCharacter = 12;
constexpr uint32_t Soldier = 20;

// The nested families: bits 0-1 the category, bits 0-2 humans, bits 0-3 player or non-player
// characters, bits 0-4 the element's class among them.
constexpr uint32_t CategoryMask = 0x3;
constexpr uint32_t HumanMask = 0x7;
constexpr uint32_t CharacterMask = 0xF;
constexpr uint32_t ClassMask = 0x1F;

constexpr KTElementCategory CategoryOf(uint32_t kind)
{
    return static_cast<KTElementCategory>(kind & CategoryMask);
}
// The element's class in its kind word's low five bits (what the interface groups by).
constexpr uint32_t ClassOf(uint32_t kind) { return kind & ClassMask; }
constexpr bool IsHuman(uint32_t kind) { return (kind & HumanMask) == Civilian; }
constexpr bool IsNpc(uint32_t kind) { return (kind & CharacterMask) == Civilian; }
constexpr bool IsPlayerCharacter(uint32_t kind) { return (kind & CharacterMask) == PlayerCharacter; }
constexpr bool IsCivilian(uint32_t kind) { return (kind & ClassMask) == Civilian; }
constexpr bool IsSoldier(uint32_t kind) { return (kind & ClassMask) == Soldier; }
constexpr bool IsTarget(uint32_t kind) { return (kind & CharacterMask) == Target; }
constexpr bool IsMaskedEffect(uint32_t kind) { return (kind & CharacterMask) == MaskedEffect; }
}  // namespace KTElementKind

enum class KTElementClassCode : uint16_t {
    None = 0,
    PlayerCharacter = 0x0001,
    Npc = 0x0101,
    Civilian = 0x0102,
    Soldier = 0x0103,
    Object = 0x0301,
    Target = 0x0800,
    Effect = 0x1001,
    MaskedEffect = 0x1002,
    Mobile = 0x1003,
    Bullet = 0x3001,
    MobileStepping = 0x00FF,  // a mobile element while it steps
};

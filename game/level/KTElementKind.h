#pragma once
// The kind word and class code every world element carries. The kind word's low bits hold
// nested categories, so each family is tested with its own mask; the class code is what a
// savegame stores to know which class to build again.

#include <cstdint>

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

// Bits 0-1.
enum class Category : uint32_t { Human = 0, Effect = 1, Mobile = 2, Object = 3 };

constexpr Category CategoryOf(uint32_t kind) { return static_cast<Category>(kind & 3); }
constexpr bool IsHuman(uint32_t kind) { return (kind & 7) == 4; }
constexpr bool IsNpc(uint32_t kind) { return (kind & 0xF) == 4; }
constexpr bool IsPlayerCharacter(uint32_t kind) { return (kind & 0xF) == 12; }
constexpr bool IsCivilian(uint32_t kind) { return (kind & 0x1F) == 4; }
constexpr bool IsSoldier(uint32_t kind) { return (kind & 0x1F) == 20; }
constexpr bool IsTarget(uint32_t kind) { return (kind & 0xF) == 9; }
constexpr bool IsMaskedEffect(uint32_t kind) { return (kind & 0xF) == 5; }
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

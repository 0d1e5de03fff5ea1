#pragma once
// A sprite with a table of its own for the motion and drawing tests: animation 10 in every
// direction (rows 0..15), its frames given by their steps, durations and frame numbers; an
// actor standing in for the element, whose placement the sprite shares.

#include <memory>
#include <vector>

#include "game/level/PlacementTestSetup.h"
#include "game/sprites/KTSprite.h"

namespace spritetest {

constexpr uint32_t kWalk = 10;

struct RowSpec {
    RowSpec(std::vector<uint16_t> s, std::vector<uint16_t> d = {}, std::vector<uint32_t> f = {})
        : steps(std::move(s)), durations(std::move(d)), frames(std::move(f))
    {
    }
    std::vector<uint16_t> steps;
    std::vector<uint16_t> durations;  // 0 each when empty
    std::vector<uint32_t> frames;     // 0 each when empty
};

inline void FillTable(KTSprite& sprite, KTAnimationIndex& index, const RowSpec& spec)
{
    index.fill(KTNoRow);
    index[kWalk] = 0;
    auto* table = new KTAnimationTable(16);
    const auto n = static_cast<uint32_t>(spec.steps.size());
    for (KTAnimationRow& row : *table) {
        row.Resize(n);
        for (uint32_t i = 0; i < n; ++i) {
            row.steps[i] = spec.steps[i];
            row.durations[i] = spec.durations.empty() ? 0 : spec.durations[i];
            row.frames[i] = spec.frames.empty() ? 0 : spec.frames[i];
        }
    }
    sprite.table = table;
    sprite.ownsTable = 1;
    sprite.index = &index;
}

// An actor at the point facing direction, with a sprite on its placement.
struct Walker {
    explicit Walker(const RowSpec& spec, QFGeoPoint2D at = QFGeoPoint2D(100, 100), int32_t direction = 4)
        : actor(1, 12, at)
    {
        actor.placement.direction = actor.placement.targetDirection = direction;
        actor.placement.Update();
        world.elements = {&actor};
        FillTable(sprite, index, spec);
    }
    leveltest::StandInPlacementWorld world;
    leveltest::StandInElement actor;
    KTAnimationIndex index{};
    KTSprite sprite{actor.placement};
};

}  // namespace spritetest

#pragma once
// What a script value that names a thing of the mission holds. Script values are 4 bytes and 0
// is none; element ids start at 0, so a handle is never the bare id: a kind tag in the top
// bits and an index below it. Elements are named by element id; gates, patches, buildings,
// ways, light zones and sound sources by their slot in the level's tables; the level's script
// locations by their table index, and the points that natives and savegames make by their
// index in the world's locations. What a handle resolves to is the script host's business:
// the folders below it only make element handles and read their ids back.

#include <cstdint>

namespace KTScriptHandle {

enum class Kind : uint32_t {
    None = 0,
    Element = 1,
    Gate = 2,
    Patch = 3,
    Building = 4,
    Way = 5,
    LightZone = 6,
    SoundSource = 7,
    LevelLocation = 8,  // an entry of the level's table of script locations
    PointLocation = 9,  // an entry of the world's locations
};

constexpr uint32_t kIndexBits = 28;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;

// The handle of kind and index; none when the index does not fit.
constexpr uint32_t Make(Kind kind, int64_t index)
{
    if (kind == Kind::None || index < 0 || index > kIndexMask) return 0;
    return (static_cast<uint32_t>(kind) << kIndexBits) | static_cast<uint32_t>(index);
}
constexpr Kind KindOf(uint32_t handle) { return static_cast<Kind>(handle >> kIndexBits); }
constexpr uint32_t IndexOf(uint32_t handle) { return handle & kIndexMask; }
constexpr bool Is(uint32_t handle, Kind kind) { return handle != 0 && KindOf(handle) == kind; }

// The handle of an element id; none for -1.
constexpr uint32_t Element(int32_t id) { return Make(Kind::Element, id); }
// The element id a handle names; -1 for none and for a handle of another kind.
constexpr int32_t ElementId(uint32_t handle)
{
    return Is(handle, Kind::Element) ? static_cast<int32_t>(IndexOf(handle)) : -1;
}

}  // namespace KTScriptHandle

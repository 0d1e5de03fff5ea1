#pragma once
// Builders of the sprite bank Data/Drybarrel.bks, its index Data/Drybarrel.dic and palette files
// (.pal): frames as packed streams or as codes into shared colour groups, laid out field by
// field as the frame holder reads them; and the demo's bank, whose figures the demo mission's
// player characters are drawn with.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tools/PictureFiles.h"

namespace fixtures {

inline constexpr uint16_t kFrameKey = 0x07C0;
inline constexpr uint16_t kShadowMarker = 0x001F;
inline constexpr uint16_t kNoGroup = 0xFFFF;

struct BankFrame {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> data;  // a packed stream, or ceil(width / 4) codes per row
    uint16_t group = kNoGroup;
    // Index fields that differ from the data on purpose (faults, an odd offset).
    std::optional<uint32_t> offset;
    std::optional<uint32_t> size;
};

struct SpriteBank {
    uint32_t stamp = 0x4B4E4142;
    // Each group: its entries, four 565 pixels each (4 x N values); empty for N = 0.
    std::vector<std::vector<uint16_t>> groups;
    std::vector<BankFrame> frames;

    // The bank: each frame's data at the next even offset (or where its offset says).
    std::string Bank() const;
    // The index, with the offsets Bank() gives.
    std::string Index() const;
};

// The picture as a packed stream: one record per row, transparent where the pixel is the key.
std::vector<uint16_t> PackStream(const Picture565& picture);
// The picture as codes: each four pixels of a row (key beyond the width) become an entry of the
// table, equal groups sharing one; the table grows by the new entries.
std::vector<uint16_t> CodePicture(const Picture565& picture, std::vector<uint16_t>& table);
// A palette file: the entries as they are, no header.
std::string PaletteFile(const std::vector<uint16_t>& table);

// Data/Drybarrel.bks and Data/Drybarrel.dic below root.
bool WriteSpriteBank(const std::filesystem::path& root, const SpriteBank& bank, std::string& error);

// ---- The demo's figures ----
// Frame numbers of the demo bank: the standing frame of each of the 16 directions, four walking
// frames per direction, then the standing frames again coded in group 0 (Data/Palette/Demo.pal
// holds the same table).
inline constexpr uint32_t kDemoDirections = 16;
inline constexpr uint32_t kDemoWalkSteps = 4;
inline constexpr uint32_t kDemoFigureWidth = 24;
inline constexpr uint32_t kDemoFigureHeight = 48;
inline constexpr uint32_t DemoStandingFrame(uint32_t direction) { return direction % kDemoDirections; }
inline constexpr uint32_t DemoWalkingFrame(uint32_t direction, uint32_t step)
{
    return kDemoDirections + (direction % kDemoDirections) * kDemoWalkSteps + step % kDemoWalkSteps;
}
inline constexpr uint32_t DemoCodedFrame(uint32_t direction)
{
    return kDemoDirections * (1 + kDemoWalkSteps) + direction % kDemoDirections;
}
inline constexpr const char* kDemoPalette = "Data/Palette/Demo.pal";
// After the coded frames: three more phases of the standing figure's breath per direction (its
// upper body lowered by 1, 2 and 1 pixels); phase 0 is the standing frame itself.
inline constexpr uint32_t kDemoIdlePhases = 4;
inline constexpr uint32_t DemoIdleFrame(uint32_t direction, uint32_t phase)
{
    return phase % kDemoIdlePhases == 0
               ? DemoStandingFrame(direction)
               : kDemoDirections * (2 + kDemoWalkSteps) +
                     (direction % kDemoDirections) * (kDemoIdlePhases - 1) + phase % kDemoIdlePhases - 1;
}

// After the breath phases: the titbits' frames, in the order of DemoTitbitFrame. Each picture
// that flies has its shadow (in shadow-marker pixels) as the frame after it.
enum class DemoTitbitFrame : uint32_t {
    Shard,
    ShardShadow,
    ShardTurned,
    ShardTurnedShadow,
    BloodDrop,
    BloodSplash,
    BloodPool,
    Grenade,
    GrenadeFlash,
    Casing,
    CasingShadow,
    Count
};
inline constexpr uint32_t DemoTitbitFrameNumber(DemoTitbitFrame frame)
{
    return kDemoDirections * (2 + kDemoWalkSteps) + kDemoDirections * (kDemoIdlePhases - 1) +
           static_cast<uint32_t>(frame);
}
Picture565 DemoTitbitPicture(DemoTitbitFrame frame);

// After the titbits' frames: the effects' frames. The ground glow's cycle starts at its 1 x 1
// frame (nothing drawn), then swells through four rings; the cart is one picture; the door
// patch's leaf closed, half open and open, and the hatch closed and open.
enum class DemoEffectFrame : uint32_t {
    GlowStart,
    Glow1,
    Glow2,
    Glow3,
    Glow4,
    Cart,
    DoorClosed,
    DoorHalf,
    DoorOpen,
    HatchClosed,
    HatchOpen,
    Count
};
inline constexpr uint32_t DemoEffectFrameNumber(DemoEffectFrame frame)
{
    return DemoTitbitFrameNumber(DemoTitbitFrame::Count) + static_cast<uint32_t>(frame);
}
Picture565 DemoEffectPicture(DemoEffectFrame frame);

// The objects' pictures after the effects' frames: each object lying on the ground, and the
// weapon in a figure's hand.
enum class DemoObjectFrame : uint32_t { Revolver, Ammo, Knife, Grenade, Upgrade, Held, Count };
inline constexpr uint32_t DemoObjectFrameNumber(DemoObjectFrame frame)
{
    return DemoEffectFrameNumber(DemoEffectFrame::Count) + static_cast<uint32_t>(frame);
}
Picture565 DemoObjectPicture(DemoObjectFrame frame);

// The kinds of figure the demo's humans are drawn as, each in its own colours: the gangsters in
// dark suits and hats, the police in blue with caps, the man in brown, the woman in a red dress
// with its skirt, the reporter in grey. The gangster's frames are the ones numbered above; each
// other kind's standing, walking and breathing frames follow the objects' frames, kind by kind,
// in the same order.
enum class DemoFigureKind : uint32_t { Gangster, Police, Man, Woman, Reporter, Count };
struct DemoFigureColours {
    uint16_t skin, hair, hat, coat, trousers, boots;
    uint16_t shirt;  // 0: none shows
    bool skirt;
};
DemoFigureColours DemoFigurePalette(DemoFigureKind kind);
inline constexpr uint32_t kDemoFramesPerKind = kDemoDirections * (1 + kDemoWalkSteps + kDemoIdlePhases - 1);
inline constexpr uint32_t DemoKindFirstFrame(DemoFigureKind kind)
{
    return DemoObjectFrameNumber(DemoObjectFrame::Count) +
           (static_cast<uint32_t>(kind) - 1) * kDemoFramesPerKind;
}
inline constexpr uint32_t DemoStandingFrame(uint32_t direction, DemoFigureKind kind)
{
    return kind == DemoFigureKind::Gangster ? DemoStandingFrame(direction)
                                            : DemoKindFirstFrame(kind) + direction % kDemoDirections;
}
inline constexpr uint32_t DemoWalkingFrame(uint32_t direction, uint32_t step, DemoFigureKind kind)
{
    return kind == DemoFigureKind::Gangster
               ? DemoWalkingFrame(direction, step)
               : DemoKindFirstFrame(kind) + kDemoDirections + (direction % kDemoDirections) * kDemoWalkSteps +
                     step % kDemoWalkSteps;
}
inline constexpr uint32_t DemoIdleFrame(uint32_t direction, uint32_t phase, DemoFigureKind kind)
{
    return kind == DemoFigureKind::Gangster ? DemoIdleFrame(direction, phase)
           : phase % kDemoIdlePhases == 0
               ? DemoStandingFrame(direction, kind)
               : DemoKindFirstFrame(kind) + kDemoDirections * (1 + kDemoWalkSteps) +
                     (direction % kDemoDirections) * (kDemoIdlePhases - 1) + phase % kDemoIdlePhases - 1;
}

// A figure facing the direction (0 up the screen, 4 right), standing (step < 0) or in a step of
// its walk, with its shadow on the ground in shadow-marker pixels and a one-pixel dark outline
// round it.
inline constexpr uint16_t kDemoFigureOutline = 0x0841;
Picture565 DemoFigure(uint32_t direction, int32_t step, DemoFigureKind kind = DemoFigureKind::Gangster);
// The standing figure in a phase of its breath (0 to 3).
Picture565 DemoIdleFigure(uint32_t direction, uint32_t phase, DemoFigureKind kind = DemoFigureKind::Gangster);

// After every kind's frames: each kind's crouching figure, kind by kind from the gangster's, still
// in each direction and then in the steps of its crouched walk. Its head and body sit lower by
// the drop, over bent legs.
inline constexpr uint32_t kDemoCrouchDrop = 12;
inline constexpr uint32_t kDemoCrouchedFramesPerKind = kDemoDirections * (1 + kDemoWalkSteps);
inline constexpr uint32_t DemoCrouchedFrame(uint32_t direction, int32_t step,
                                            DemoFigureKind kind = DemoFigureKind::Gangster)
{
    return DemoKindFirstFrame(DemoFigureKind::Count) +
           static_cast<uint32_t>(kind) * kDemoCrouchedFramesPerKind +
           (step < 0 ? direction % kDemoDirections
                     : kDemoDirections + (direction % kDemoDirections) * kDemoWalkSteps +
                           static_cast<uint32_t>(step) % kDemoWalkSteps);
}
Picture565 DemoCrouchedFigure(uint32_t direction, int32_t step,
                              DemoFigureKind kind = DemoFigureKind::Gangster);
SpriteBank DemoSpriteBank();
bool WriteDemoSpriteBank(const std::filesystem::path& root, std::string& error);

// ---- The frame holder's test cases, by name: "zero-group" (a group of N = 0),
// "duplicate-group" (two byte-equal groups), "green-and-shadow" (0x07E0 and 31 in a table),
// "rows" (an empty row and a row with first = 0), "odd-offset" (a frame offset with bit 0 set).
std::vector<std::string> SpriteBankCaseNames();
bool SpriteBankCase(const std::string& name, SpriteBank& bank);

}  // namespace fixtures

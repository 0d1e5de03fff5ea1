#pragma once
// The console's cheats on the characters of the running mission: revealing, stunning, killing,
// waking and sending away NPCs, putting player characters down, giving them weapons and
// ammunition, recolouring one, hiding its portrait; and the level's text requests. Each handler
// does nothing outside a mission (no world).

#include <cstdint>
#include <string>
#include <vector>

class KTCheatConsole;
class KTEngine;

// What CHROMA asks: the hues it changes (degrees, both ends in), how far it turns them, and
// the factors of saturation and value.
struct KTChromaShift {
    float startHue = 0.0f, endHue = 0.0f, rotation = 0.0f;
    float saturation = 1.0f, value = 1.0f;
};

class KTConsoleCheats {
public:
    using Words = std::vector<std::string>;
    // The damage the commands hand to the sequence manager.
    static constexpr int32_t KillDamage = 1000;
    static constexpr int32_t NapDamage = 100;
    static constexpr int32_t ParadiseDamage = 10000;

    // Recolours the 5-6-5 entries (5-5-5 with is555) whose hue lies in the shift's range, all
    // but the transparent colour and the colour key; the number of entries changed.
    static uint32_t Recolour(std::vector<uint16_t>& entries, uint16_t transparent, uint16_t colourKey,
                             bool is555, const KTChromaShift& shift);

    static void OnAware(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnTomblard(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnNuke(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnMisterSandman(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnHallowgate(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnMorpheus(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnHades(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnWakeUp(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnHonolulu(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnLastManStanding(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnFullHouse(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnWeapon(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnChroma(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnCall(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnMobert(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    static void OnLevelText(KTCheatConsole& console, uint32_t wordCount, const Words& words);
    // The commands registered with their help that do nothing.
    static void OnNothing(KTCheatConsole& console, uint32_t wordCount, const Words& words);
};

#pragma once
// Key-set files ("keyset1.cfg", "keyset2.cfg"): a 16-bit set number, then 16 DirectInput key
// codes, 2 bytes each, little-endian; 34 bytes in all.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

namespace fixtures {

using KeySet = std::array<uint16_t, 16>;

std::string KeySetBytes(uint16_t setNumber, const KeySet& keys);

// The demo tree's two presets: arrows or W/A/S/D to scroll, 1..5 for the units, F5 and F9 for
// quick save and load.
const KeySet& DemoKeySet(uint16_t preset);

// The first demo preset with key codes no key has: 0x0100 for scrolling up (entry 0) and
// 0xFFFF for the quick save (entry 14).
KeySet OutOfRangeKeySet();

// Writes both presets into <root>/Data/Configuration; false with a message on failure.
bool WriteDemoKeySets(const std::filesystem::path& root, std::string& error);

}  // namespace fixtures

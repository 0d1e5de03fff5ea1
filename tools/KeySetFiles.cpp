/*
 * Supplies two fixed key sets and writes them as binary files, the set's number first and its keys
 * after it in array order.
 */
#include "tools/KeySetFiles.h"

#include "tools/ByteWriter.h"
#include "tools/FileWriting.h"

namespace fixtures {

std::string KeySetBytes(uint16_t setNumber, const KeySet& keys)
{
    ByteWriter w;
    w.U16(setNumber);
    for (uint16_t key : keys) w.U16(key);
    return w.Str();
}

const KeySet& DemoKeySet(uint16_t preset)
{
    // Scroll up, down, left, right; units 0..4; select all, deselect all, crouch, stand; the
    // held command; quick save, quick load.
    static const KeySet arrows = {200, 208, 203, 205, 2, 3, 4, 5, 6, 30, 32, 46, 47, 42, 63, 67};
    static const KeySet letters = {17, 31, 30, 32, 2, 3, 4, 5, 6, 16, 18, 46, 45, 42, 63, 67};
    // A preset other than 0 selects the letters.
    return preset == 0 ? arrows : letters;
}

KeySet OutOfRangeKeySet()
{
    // A copy, so the shared static preset keeps its own codes.
    KeySet keys = DemoKeySet(0);
    keys[0] = 0x0100;
    keys[14] = 0xFFFF;
    return keys;
}

bool WriteDemoKeySets(const std::filesystem::path& root, std::string& error)
{
    const char* const names[] = {"keyset1.cfg", "keyset2.cfg"};
    for (uint16_t preset = 0; preset < 2; ++preset) {
        const std::filesystem::path path = root / "Data" / "Configuration" / names[preset];
        // Preset 0 goes out as set 2 and preset 1 as set 3. The first failure ends the loop, so a
        // file already written stays.
        if (!WriteFileBytes(path, KeySetBytes(uint16_t(preset + 2), DemoKeySet(preset)), error)) return false;
    }
    return true;
}

}  // namespace fixtures

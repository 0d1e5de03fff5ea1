#pragma once
// The player's 16 key bindings, as DirectInput key codes, with the two preset key sets. Entry i
// is the key of the input translator's slot i: 0..3 scroll up, down, left, right; 4..8 the PCs
// of unit slots 0..4; 9 select all; 10 deselect all; 11 crouch; 12 stand; 13 the held key
// (GameCommand::HeldKey); 14 quick save; 15 quick load (KeySlot in KTCodes.h).

#include <cstdint>
#include <memory>
#include <string>

class QFFile;

class KTKeyConfig {
public:
    static constexpr uint16_t kKeyCount = 16;
    static constexpr uint16_t kNotFound = 0xFFFF;
    // Key codes run from 1 to 255; 0 is no key. A stored code above that loads as unbound.
    static constexpr uint16_t kLastKeyCode = 255;

    // A zeroed table, then the preset 0 file.
    KTKeyConfig();
    KTKeyConfig(const KTKeyConfig& other);
    KTKeyConfig& operator=(const KTKeyConfig& other);
    ~KTKeyConfig() = default;

    const uint16_t* GetKeys() const { return m_keys.get(); }
    uint16_t& KeyAt(uint16_t index) { return m_keys[index]; }
    uint16_t KeyAt(uint16_t index) const { return m_keys[index]; }
    // The first entry holding the code, or kNotFound.
    uint16_t IndexOfKey(uint16_t keyCode) const;
    uint16_t SetNumber() const { return m_setNumber; }

    // The set number, then the 16 codes: 34 bytes without a class signature, by the file's
    // mode. On a failed field nothing is changed and the result is false.
    bool Serialize(QFFile& file);
    // "data\configuration\keyset1.cfg" for preset 0, "keyset2.cfg" for preset 1; after a
    // successful open the set number is preset + 2, whatever the file holds.
    bool SerializeSetFile(uint16_t preset, bool write);

    // The path of a preset's file; empty for a number that names none.
    static std::string SetFileName(uint16_t preset);

private:
    std::unique_ptr<uint16_t[]> m_keys;
    uint16_t m_setNumber = 2;
};

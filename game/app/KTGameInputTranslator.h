#pragma once
// Turns the keyboard into game messages. Once per frame it is handed the new state of the 256
// keys, compares it with the state of its previous call and dispatches, through the message
// bus, the messages of the keys bound to its 27 slots: on a press, a release or while held. It
// also sends the scroll commands while the pointer touches an edge of the screen. Slots 0..15
// come from the current player's key set; the others are fixed or set by the developer console.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTCodes.h"

class KTElement;
class KTKeyConfig;

class KTGameInputTranslator;
// Set while a translator exists.
extern KTGameInputTranslator* g_pKTGameInputTranslator;

class KTGameInputTranslator {
public:
    static constexpr int kSlotCount = KeySlot::Count;
    // Bits of TranslateKeys' flags: the key groups a caller lets through.
    enum Flags : uint8_t { QuickLoad = 1, QuickSave = 2, MenuKey = 4, Others = 8, AllGroups = 15 };

    KTGameInputTranslator();
    ~KTGameInputTranslator();
    KTGameInputTranslator(const KTGameInputTranslator&) = delete;
    KTGameInputTranslator& operator=(const KTGameInputTranslator&) = delete;

    static KTGameInputTranslator* GetInstance() { return g_pKTGameInputTranslator; }

    // Slots 0..15 from the current profile's key set again.
    void LoadKeyBindings();
    // The developer console's keys: Scroll Lock, Home, Numpad Enter and End.
    void SetAlternateDefaults();
    // No key counts as released on the next call; a key still down counts as pressed.
    void ClearKeys();
    // True when at least one message went out.
    bool TranslateKeys(const uint8_t* keys, uint8_t flags);
    void EdgeScroll(const QFGeoPoint2D& position);

    uint16_t Slot(int index) const { return m_slots[index]; }

    // Where the keys come from: the current player's key set. Until the player profiles are
    // built, a key configuration read from the first preset.
    static KTKeyConfig& CurrentKeyConfig();
    static void SetCurrentKeyConfig(KTKeyConfig* config);  // null: the preset one
    // The key set handed in, null while the preset one plays (never made here).
    static const KTKeyConfig* GetCurrentKeyConfig();
    // The PC shown in a unit slot of the running mission's interface, null for none.
    using UnitLookup = KTElement* (*)(uint16_t unitSlot);
    static void SetUnitLookup(UnitLookup lookup);

private:
    // A slot holding no key code of the 256 (0, or above 255) is unbound.
    bool Bound(int slot) const { return m_slots[slot] != 0 && m_slots[slot] < 256; }
    bool Down(const uint8_t* keys, int slot) const { return Bound(slot) && keys[m_slots[slot]] != 0; }
    bool WasDown(int slot) const { return Bound(slot) && m_previous[m_slots[slot]] != 0; }
    bool Pressed(const uint8_t* keys, int slot) const { return Down(keys, slot) && !WasDown(slot); }
    bool Released(const uint8_t* keys, int slot) const { return !Down(keys, slot) && WasDown(slot); }
    void Remember(const uint8_t* keys);

    uint8_t m_previous[256];
    uint16_t m_slots[kSlotCount];
};

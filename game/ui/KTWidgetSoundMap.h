#pragma once
// A control's menu sounds: the first record of the chain it answers that has an entry here
// plays that entry's sound of the bank, once for as long as the key the control passes (its
// interaction state) stays the same. So a control that reports the pointer over it in every
// frame sounds once when it enters that state; a new key or a forced reset re-arms the map.

#include <cstdint>
#include <map>

#include "QFLibNG/QFUIMessage.h"
#include "game/app/KTCodes.h"

// The id KTSound::PlayMenuSound takes: the bank in the high 16 bits, the sound in the low.
inline constexpr uint32_t KTMenuSoundId(int32_t bank, int32_t sound)
{
    return static_cast<uint32_t>(bank) * 65536u + static_cast<uint32_t>(sound);
}

class KTWidgetSoundMap {
public:
    explicit KTWidgetSoundMap(MenuSoundBank bank) : m_bank(static_cast<int32_t>(bank)) {}
    ~KTWidgetSoundMap() { m_events.clear(); }
    KTWidgetSoundMap(const KTWidgetSoundMap&) = delete;
    KTWidgetSoundMap& operator=(const KTWidgetSoundMap&) = delete;

    // The owner's entries, set once in its constructor.
    void Map(QFUIMessageCode code, int32_t sound) { m_events[static_cast<int32_t>(code)] = sound; }

    // The chain may be empty. A sound counts as played even when the sound system has no such
    // sample or is off.
    void Play(const QFUIMessage* first, int32_t key, bool forceReset);

    int32_t Bank() const { return m_bank; }
    bool Played() const { return m_played; }

private:
    int32_t m_bank;
    std::map<int32_t, int32_t> m_events;
    int32_t m_lastKey = 0;
    bool m_played = false;
};

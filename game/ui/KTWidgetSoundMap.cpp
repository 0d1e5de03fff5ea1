/*
 * Turns a control's answer chain into at most one menu sound per key.
 */
#include "game/ui/KTWidgetSoundMap.h"

#include "game/sound/KTSound.h"

void KTWidgetSoundMap::Play(const QFUIMessage* first, int32_t key, bool forceReset)
{
    if (key != m_lastKey || forceReset) {
        m_lastKey = key;
        m_played = false;
    }
    if (m_played) return;
    for (const QFUIMessage* message = first; message; message = message->next) {
        const auto entry = m_events.find(static_cast<int32_t>(message->code));
        // Records without an entry leave the map armed, so a later call with the same key can
        // still sound.
        if (entry == m_events.end()) continue;
        m_played = true;
        if (KTSound* sound = KTSound::GetInstance())
            sound->PlayMenuSound(KTMenuSoundId(m_bank, entry->second));
        return;
    }
}

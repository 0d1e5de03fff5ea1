// The channels' share of the sound system's modes and of the level's end: the streams are
// recorded in the channel table like the samples, the menu's own sounds play through a menu,
// and the slowed world changes the pitch of what plays.
#include "game/sound/KTSound.h"

void KTSound::RecordStreamChannel(int32_t channel, uint32_t kind)
{
    SetChannelUsage(channel, kind, nullptr, nullptr, -1, 0);
}

void KTSound::FreeChannelRecord(int32_t channel)
{
    KTSoundChannel* record = ChannelRecord(channel);
    // A record that another sound took over stays.
    if (record && record->handle == channel)
        SetChannelUsage(channel, KTSoundChannel::Free, nullptr, nullptr, -1, 0);
}

bool KTSound::IsMenuChannel(const KTSoundChannel& record) const
{
    return record.kind == KTSoundChannel::Menu ||
           (menuMusic.channel != -1 && record.handle == menuMusic.channel);
}

void KTSound::StopLevelChannels()
{
    if (!libraryUp) return;
    for (const KTSoundChannel& record : std::vector<KTSoundChannel>(m_channels))
        if (record.kind != KTSoundChannel::Free && !IsMenuChannel(record)) StopChannel(record.handle);
}

void KTSound::EndLevelSources(bool full)
{
    if (full) {
        m_sources->RemoveAll();
    } else {
        StopLoopingSounds();
    }
    m_requests.clear();
    // No record may name a sample the cache lets go of.
    for (KTSoundChannel& record : m_channels)
        if (!IsMenuChannel(record) && record.kind != KTSoundChannel::Free)
            SetChannelUsage(record.handle, KTSoundChannel::Free, nullptr, nullptr, -1, 0);
    if (!libraryUp) return;
    if (full)
        cache.ReleaseLevel(false);
    else
        cache.FreeAllLoaded();
}

void KTSound::PauseAllButMenuChannels()
{
    for (const KTSoundChannel& record : m_channels)
        if (record.kind != KTSoundChannel::Free && !IsMenuChannel(record))
            library.SetPaused(record.handle, true);
}

void KTSound::SetChannelSpeeds(bool slow)
{
    for (const KTSoundChannel& record : m_channels) {
        const bool sample = record.kind == KTSoundChannel::SourceSample ||
                            record.kind == KTSoundChannel::Effect ||
                            record.kind == KTSoundChannel::MaterialSet;
        if ((!sample && record.kind != KTSoundChannel::Speech) || !record.entry || !record.entry->IsLoaded())
            continue;
        int32_t frequency = 0, volume = 0, pan = 0, priority = 0;
        if (!library.SampleDefaults(record.entry->sample, frequency, volume, pan, priority)) continue;
        if (slow)
            frequency = record.kind == KTSoundChannel::Speech ? int32_t(frequency / 1.5) : frequency / 4;
        library.SetPaused(record.handle, true);
        library.SetFrequency(record.handle, frequency);
        library.SetPaused(record.handle, false);
    }
}

// The channel table: what each channel of the library plays, by whole handle.

#include "QFLibNG/QFErrorReporter.h"
#include "game/app/KTCodes.h"
#include "game/sound/KTSound.h"

namespace {

constexpr const char* kSource = "KTsound";

}  // namespace

// The table only grows; a smaller count leaves its size alone. Growing may move the records, so a
// pointer from ChannelRecord must not be kept across this call. The records are cleared in either
// case.
void KTSound::ResizeChannels(int32_t count)
{
    if (count > 0 && static_cast<size_t>(count) > m_channels.size())
        m_channels.resize(static_cast<size_t>(count));
    ClearChannels();
}

void KTSound::ClearChannels()
{
    for (KTSoundChannel& record : m_channels) {
        // Freeing an entry sets its count to 0 even while a record still names it. Without the
        // test the unsigned count would then wrap to 65535.
        if (record.entry && record.entry->references) --record.entry->references;
        record = KTSoundChannel{};
    }
}

// Only the index bits of the handle select the record, so an old and a new handle of the same
// channel lead to the same one. A caller that must not touch a successor's record compares
// record->handle with its own handle, as StopChannel does.
KTSoundChannel* KTSound::ChannelRecord(int32_t channel)
{
    if (channel < 0) return nullptr;
    const size_t index = static_cast<size_t>(channel & platform::audio::kIndexMask);
    return index < m_channels.size() ? &m_channels[index] : nullptr;
}

bool KTSound::ChannelFailed(bool ok, int32_t channel)
{
    // A handle whose sound has ended or given its channel to another acts on nothing.
    return !ok && library.IsPlaying(channel);
}

// Replaces the whole record and moves the reference count along with it: the old entry loses one
// before the new one gains one, so recording the same entry again leaves its count unchanged.
// Source, speaker and value are stored only for the kinds that use them and keep their defaults
// otherwise. A record set to Free still holds the handle, so its kind tells whether it is in use.
void KTSound::SetChannelUsage(int32_t channel, uint32_t kind, KTSoundCacheEntry* entry, KTSoundSource* source,
                              int32_t speaker, uint32_t value)
{
    KTSoundChannel* record = ChannelRecord(channel);
    if (!record) return;
    if (record->entry && record->entry->references) --record->entry->references;
    *record = KTSoundChannel{};
    record->kind = kind;
    record->handle = channel;
    if (kind == KTSoundChannel::SourceSample) record->source = source;
    if (kind == KTSoundChannel::Speech) {
        record->value = value;
        record->speaker = speaker;
    }
    if (entry) {
        record->entry = entry;
        ++entry->references;
    }
}

void KTSound::StopChannel(int32_t channel)
{
    if (channel < 0) return;
    if (ChannelFailed(library.StopSound(channel), channel))
        ReportError(true, kSource, __LINE__, "Unable to stop channel %d.\n",
                    channel & platform::audio::kIndexMask);
    KTSoundChannel* record = ChannelRecord(channel);
    // The record of a sound that took the channel over stays.
    if (record && record->handle == channel)
        SetChannelUsage(channel, KTSoundChannel::Free, nullptr, nullptr, -1, 0);
}

// A sound that ends by itself leaves its record and its entry's reference standing until this
// pass, or a new use of the channel, gives them back.
void KTSound::ReapChannels()
{
    for (KTSoundChannel& record : m_channels)
        if (record.kind != KTSoundChannel::Free && !library.IsPlaying(record.handle))
            SetChannelUsage(record.handle, KTSoundChannel::Free, nullptr, nullptr, -1, 0);
}

// Reads the converted fields, so ToLibraryValues must have run on the attributes first. In 3-D the
// position takes the place of the pan; volume and priority are sent in both cases.
void KTSound::SetChannelAttributes(int32_t channel, const KTSoundAttributes& a)
{
    if (threeD) {
        if (ChannelFailed(library.Set3DAttributes(channel, platform::AudioVector{a.x, a.y, a.z}, {}),
                          channel))
            ReportError(true, kSource, __LINE__, "Unable to set 3D position.\n");
    } else if (ChannelFailed(library.SetPan(channel, a.pan255), channel)) {
        ReportError(true, kSource, __LINE__, "Unable to set panning.\n");
    }
    if (ChannelFailed(library.SetVolume(channel, a.volume255), channel))
        ReportError(true, kSource, __LINE__, "Unable to set volume.\n");
    if (ChannelFailed(library.SetPriority(channel, a.priority), channel))
        ReportError(true, kSource, __LINE__, "Unable to set priority.\n");
}

void KTSound::ToLibraryValues(KTSoundAttributes& a) const
{
    if (threeD)
        KTSoundGeometry::ToChannel3D(a);
    else
        KTSoundGeometry::ToChannel2D(a);
}

int32_t KTSound::PlayOnChannel(const KTSoundRequest& request, KTSoundAttributes attributes, uint32_t offset)
{
    KTSoundCacheEntry* entry = ResolveRequest(request, true);
    if (!entry) return -1;
    ToLibraryValues(attributes);
    // Started paused, so that volume, position, offset and speed are in place before anything is
    // heard.
    const int32_t channel = library.PlaySound(platform::audio::kFreeChannel, entry->sample, true);
    if (channel < 0) return -1;
    SetChannelAttributes(channel, attributes);
    if (ChannelFailed(library.SetCurrentPosition(channel, offset), channel))
        ReportError(true, kSource, __LINE__, "Failed to set sample length !");
    if (mode == static_cast<int32_t>(SoundMode::SlowMotion)) {
        int32_t frequency = 0, volume = 0, pan = 0, priority = 0;
        // At a default rate of 22050, speech is slowed to 14700 and other sounds to 5512.
        // SetChannelSpeeds uses the same divisors for sounds already playing, so the two must stay
        // in step.
        if (library.SampleDefaults(entry->sample, frequency, volume, pan, priority))
            library.SetFrequency(channel, request.kind == KTSoundRequestKind::Speech
                                              ? static_cast<int32_t>(frequency / 1.5)
                                              : frequency / 4);
    }
    library.SetPaused(channel, false);
    // The request's kind is stored by its number as the record's kind, so the values of both
    // enumerations have to agree. From here on the entry counts as referenced.
    SetChannelUsage(channel, static_cast<uint32_t>(request.kind), entry, request.source, request.speaker,
                    request.id);
    return channel;
}

// A library that is not up counts as success, so silence is no failure to the caller. The sample
// must already be loaded: this method does not load it, and returns false instead.
bool KTSound::PlayMenuSound(uint32_t menuId)
{
    if (!libraryUp) return true;
    KTSoundCacheEntry* entry = cache.GetMenuSound(menuId);
    if (!entry || !entry->IsLoaded()) return false;
    const int32_t channel = library.PlaySound(platform::audio::kFreeChannel, entry->sample, false);
    if (channel < 0) return false;
    const int32_t index = channel & platform::audio::kIndexMask;
    if (ChannelFailed(library.SetVolume(channel, static_cast<int32_t>(geometry.effectsFactor * 255.0f)),
                      channel))
        ReportError(true, kSource, __LINE__, "Unable to set volume for channel %d !", index);
    if (ChannelFailed(library.SetPan(channel, platform::audio::kCentrePan), channel))
        ReportError(true, kSource, __LINE__, "Unable to set pan for channel %d !", index);
    if (ChannelFailed(library.SetPriority(channel, 255), channel))
        ReportError(true, kSource, __LINE__, "Unable to set priority for channel %d !", index);
    SetChannelUsage(channel, KTSoundChannel::Menu, entry, nullptr, -1, 0);
    return true;
}

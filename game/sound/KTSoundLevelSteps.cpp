// The channels' and the level sources' share of the sound system's start-up, modes, update
// and saved state. The channel table records the streams by their kind; the sources and the
// pending requests are not kept yet, so their steps have nothing to do and their saved parts
// are the empty ones.
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/sound/KTSound.h"

void KTSound::RecordStreamChannel(int32_t, uint32_t) {}
void KTSound::FreeChannelRecord(int32_t) {}
void KTSound::ResetChannelTable(int32_t count) { channelCount = count; }
void KTSound::UpdateSourceTimers() {}
void KTSound::ReapChannels() {}
void KTSound::PlayEffectsList() {}
bool KTSound::EffectsListEmpty() { return true; }
void KTSound::UpdatePendingRequests() {}
void KTSound::StartEnabledSources() {}

void KTSound::StopLevelChannels()
{
    // Everything but the menu's own sound: the menu music plays on.
    if (!libraryUp) return;
    const int32_t count = library.MaxChannels();
    for (int32_t channel = 0; channel < count; ++channel)
        if (menuMusic.channel == -1 || channel != (menuMusic.channel & platform::audio::kIndexMask))
            library.StopSound(channel);
}

void KTSound::EndLevelSources(bool full)
{
    if (!libraryUp) return;
    if (full)
        cache.ReleaseLevel(false);
    else
        cache.FreeAllLoaded();
}

void KTSound::PauseAllButMenuChannels()
{
    const int32_t count = library.MaxChannels();
    for (int32_t channel = 0; channel < count; ++channel) library.SetPaused(channel, true);
}

void KTSound::SetChannelSpeeds(bool) {}
void KTSound::RemoveAllSources() {}

bool KTSound::SerializeSources(QFFile& file)
{
    SerializeClassSignature(file, "KTSoundSourceManager");
    uint16_t slots = 0;
    if (file.ReadWriteValue(slots) < 0 || (file.IsReading() && slots != 0))
        return ReportError(false, "KTsoundsourcemanager", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    return true;
}

bool KTSound::SerializeRequests(QFFile& file)
{
    uint32_t count = 0;
    if (file.ReadWriteValue(count) < 0 || (file.IsReading() && count != 0))
        return ReportError(false, "KTsound", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    return true;
}

int32_t KTSound::PendingRequestCount() { return 0; }

// The level's sound sources as the sound system plays them: each through one pending source
// request, started when enabled, at activation, and again after a random pause.

#include <algorithm>

#include "QFLibNG/QFRandom.h"
#include "game/sound/KTSound.h"

// The sources are read even without the sound library, so that the manager holds them and their
// indexes; only the samples are then left out.
void KTSound::ReadLevelSounds(QFFile& file)
{
    std::vector<uint32_t> ids;
    m_sources->ReadLevelChunk(file, ids);
    if (!libraryUp) return;
    cache.LoadLevelSamples(ids);
    m_sources->MarkLoopingSamples();
    cache.ClearStats();
}

// The result is true in any case. Whether the source was taken shows in the caller's pointer:
// empty when the manager owns it now, unchanged when not.
bool KTSound::AddSource(std::unique_ptr<KTSoundSource>& source)
{
    if (levelActive && source && m_sources->Add(source.get())) source.release();
    return true;
}

// Only queues the request; UpdateRequests times it and starts the sample. The request keeps a
// plain pointer, which ForgetSource clears away before the source is deleted.
void KTSound::StartSource(KTSoundSource& source)
{
    if (!libraryUp) return;
    KTSoundRequest request;
    request.kind = KTSoundRequestKind::Source;
    request.source = &source;
    m_requests.push_back(request);
}

void KTSound::StartEnabledSources()
{
    // A source whose request came back with a savegame plays on through it; a second request
    // would play it twice.
    for (uint32_t i = 0; i < m_sources->SlotCount(); ++i)
        if (KTSoundSource* source = m_sources->GetSource(static_cast<int32_t>(i));
            source && source->enabled && !HasPendingRequest(*source))
            StartSource(*source);
}

void KTSound::EnableSource(KTSoundSource& source)
{
    // An enabled source is left alone, so enabling it twice doesn't queue a second request.
    if (source.enabled) return;
    source.enabled = 1;
    StartSource(source);
}

bool KTSound::HasPendingRequest(const KTSoundSource& source) const
{
    return std::any_of(m_requests.begin(), m_requests.end(), [&](const KTSoundRequest& r) {
        return r.kind == KTSoundRequestKind::Source && r.source == &source;
    });
}

// Called by UpdateRequests once the source's request has left the list. What follows depends on
// the kind; a continuous source needs nothing.
void KTSound::SourceFinished(KTSoundSource& source)
{
    switch (source.kind) {
        case KTSoundSource::Once:
            source.enabled = 0;
            break;
        case KTSoundSource::Repeat: {
            // One of steps + 1 pauses from the shortest to the longest.
            const int64_t steps = std::max<uint16_t>(source.steps, 1);
            // With steps 4, shortest 100 and longest 300, step 2 gives 2 * 200 / 4 + 100 = 200
            // frames. The highest random number reaches step 4 and so the full 300.
            const int64_t step = int64_t(QFRandom()) * steps / QF_RAND_MAX;
            const int64_t pause =
                step * (int64_t(source.maxPause) - source.minPause) / steps + source.minPause;
            source.countdown = static_cast<uint16_t>(std::clamp<int64_t>(pause, 0, 0xFFFF));
            break;
        }
        case KTSoundSource::OnceAndRemove:
            source.enabled = 0;
            // Deletes the source, so the reference must not be used after this line.
            m_sources->Remove(&source);
            break;
        default:
            break;
    }
}

// Counts down only while no request is pending, so the pause begins after the sound has ended. A
// countdown of 2 is used up by two calls and the third starts the source.
void KTSound::UpdateSources()
{
    for (uint32_t i = 0; i < m_sources->SlotCount(); ++i) {
        KTSoundSource* source = m_sources->GetSource(static_cast<int32_t>(i));
        if (!source || source->kind != KTSoundSource::Repeat || !source->enabled ||
            HasPendingRequest(*source))
            continue;
        if (source->countdown == 0)
            StartSource(*source);
        else
            --source->countdown;
    }
}

void KTSound::StopSourceChannels(KTSoundSource& source)
{
    for (auto it = m_requests.begin(); it != m_requests.end(); ++it)
        if (it->kind == KTSoundRequestKind::Source && it->source == &source) {
            StopChannel(it->channel);
            m_requests.erase(it);
            return;
        }
}

// The sources stay enabled, so RestartSources can bring them back. One-shot and repeating sources
// lose their requests here as well.
void KTSound::StopLoopingSounds()
{
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (it->kind != KTSoundRequestKind::Source) {
            ++it;
            continue;
        }
        StopChannel(it->channel);
        it = m_requests.erase(it);
    }
}

bool KTSound::RemoveSource(KTSoundSource* source)
{
    if (!levelActive || !source) return true;
    StopSourceChannels(*source);
    return m_sources->Remove(source);
}

void KTSound::RestartSources(const QFGeoPoint2D& point, int32_t band)
{
    // The listener is moved before the sources are queued, so their first evaluation uses the new
    // place. Sources with a pending request keep it and are not started twice.
    SetListener(point, band);
    for (uint32_t i = 0; i < m_sources->SlotCount(); ++i)
        if (KTSoundSource* source = m_sources->GetSource(static_cast<int32_t>(i));
            source && source->enabled && !HasPendingRequest(*source))
            StartSource(*source);
}

// Clears away every request for the source and its references in the channel records. The
// manager's Remove relies on this before it deletes the source.
void KTSound::ForgetSource(const KTSoundSource& source)
{
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (it->source != &source) {
            ++it;
            continue;
        }
        StopChannel(it->channel);
        it = m_requests.erase(it);
    }
    for (KTSoundChannel& record : m_channels)
        if (record.source == &source) record.source = nullptr;
}

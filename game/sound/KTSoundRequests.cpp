// Play requests: effects, footsteps and speech of the world's elements, timed, repositioned and
// started each frame, and their saved form.

#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/sound/KTSound.h"
#include "platform/PlatformClock.h"

namespace {

constexpr const char* kSource = "KTsound";

// Kind, duration, start, the unused word, x, y and id.
constexpr uint64_t kRequestHead = 28;

uint32_t Now() { return platform::GetClock().TickCount(); }

// A request of another kind, or one without a source, counts as not continuous and so ends when
// its duration is over.
bool IsContinuousSource(const KTSoundRequest& request)
{
    return request.kind == KTSoundRequestKind::Source && request.source && request.source->IsContinuous();
}

// The same call reads or writes according to the file's mode, so one SerializeRequests body serves
// both directions. A negative result is reported and comes back as false.
template <class T>
bool Field(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0 ||
           ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

}  // namespace

// One list shared by the whole program: QueueEffect fills it and PlayEffects empties it.
KTSound::EffectList& KTSound::EffectsToPlay()
{
    static EffectList list;
    return list;
}

// Each kind has its own lookup in the cache. With load false the callers only want the duration;
// with load true they are about to play the sample.
KTSoundCacheEntry* KTSound::ResolveRequest(const KTSoundRequest& request, bool load)
{
    KTSoundCacheEntry* entry = nullptr;
    switch (request.kind) {
        case KTSoundRequestKind::Source:
            if (request.source)
                entry = cache.GetLevelSample(load, static_cast<uint32_t>(request.source->sampleId),
                                             request.source->IsContinuous());
            break;
        case KTSoundRequestKind::Material:
            entry = cache.GetMaterialSetSound(load, request.id);
            break;
        case KTSoundRequestKind::Speech:
            entry = cache.GetSpeechVariant(load, request.id, request.variant);
            break;
        case KTSoundRequestKind::Effect:
            entry = cache.GetFxSound(load, request.id, request.variant);
            break;
    }
    // An entry whose sample did not load counts as none, so a caller that wants to play never gets
    // an unusable one.
    if (load && entry && !entry->IsLoaded()) return nullptr;
    return entry;
}

// Footsteps rank low, and so does an effect whose id the cache knows as a material group. Evaluate
// hands the answer to the geometry.
bool KTSound::IsLowPriority(const KTSoundRequest& request) const
{
    if (request.kind == KTSoundRequestKind::Material) return true;
    return request.kind == KTSoundRequestKind::Effect && cache.IsMaterialGroup(request.id);
}

// Returns false when the request can't be heard or its source is null; UpdateRequests then marks
// the request kNotAudible.
bool KTSound::Evaluate(const KTSoundRequest& request, KTSoundAttributes& out)
{
    KTSoundPlace place{request.kind, request.position, nullptr};
    if (request.kind == KTSoundRequestKind::Source) {
        if (!request.source) return false;
        KTSoundSourceShape& shape = request.source->shape;
        // Worked out at each evaluation, because SetPoints may have moved the source into another
        // band. A source without points gets band 0.
        shape.band = shape.points.empty() ? 0 : BandOf(shape.points.front().y);
        place.source = &shape;
    }
    return geometry.ComputeAttributes(place, IsLowPriority(request), out);
}

// Splits by length. A short sound is evaluated once, here, and waits for PlayEffects; a longer one
// becomes a request that UpdateRequests can reposition, silence and resume.
bool KTSound::QueueEffect(KTSoundRequest request)
{
    const KTSoundCacheEntry* entry = ResolveRequest(request, false);
    const uint32_t duration = entry ? entry->duration : 0;
    // No entry or no known length: nothing could be timed, so the caller is told that nothing was
    // queued.
    if (duration == 0) return false;
    if (duration < kPendingFrom) {
        KTSoundAttributes attributes;
        // A short sound that is out of hearing now is dropped for good, yet the result is still
        // true: it counts as dealt with.
        if (Evaluate(request, attributes)) EffectsToPlay().emplace_back(request, attributes);
        return true;
    }
    request.channel = KTSoundRequest::kToStart;
    // Duration 0 marks the request as not yet timed; the next UpdateRequests stamps its start and
    // looks up its length.
    request.start = request.duration = 0;
    m_requests.push_back(request);
    return true;
}

bool KTSound::PlayElementSound(uint16_t fxId, const QFGeoPoint2D& position, uint8_t variant)
{
    if (!Live()) return true;
    // Only sounds in the listener's own band are queued; for another band the answer is false.
    // When the sound system isn't live the answer is true, although nothing plays.
    if (BandOf(position.y) != geometry.band) return false;
    KTSoundRequest request;
    request.kind = KTSoundRequestKind::Effect;
    request.position = position;
    request.id = fxId;
    request.variant = variant;
    return QueueEffect(request);
}

bool KTSound::PlayFootstep(uint32_t materialSet, const QFGeoPoint2D& position)
{
    if (!Live()) return true;
    if (BandOf(position.y) != geometry.band) return false;
    KTSoundRequest request;
    request.kind = KTSoundRequestKind::Material;
    request.position = position;
    request.id = materialSet;
    return QueueEffect(request);
}

// The speaker is looked up by id at the moment of telling, so an element that has left the world
// meanwhile is simply not found. The low 16 bits of the id are the speech index that
// PlayPositionalSound put there.
void KTSound::TellSpeechEnded(int32_t speaker, uint32_t id)
{
    if (speaker < 0 || !m_world) return;
    if (KTSoundSpeaker* element = m_world->FindSpeaker(speaker))
        element->OnSpeechEnded(static_cast<uint16_t>(id & 0xFFFF));
}

void KTSound::PlayPositionalSound(bool atPoint, uint32_t highWord, uint16_t speechIndex, int32_t variant,
                                  const QFGeoPoint2D& position, KTSoundSpeaker* speaker)
{
    // Without the library nothing plays: the speech ends now, or its speaker waits for ever.
    if (!libraryUp || (!levelActive && BandOf(position.y) == geometry.band)) {
        if (speaker) speaker->OnSpeechEnded(speechIndex);
        return;
    }
    KTSoundRequest request;
    request.kind = KTSoundRequestKind::Speech;
    if (atPoint) {
        request.position = position;
    } else {
        // The listener's position is copied once, when the speech is queued; the request does not
        // follow the listener afterwards.
        request.position = geometry.position;
        if (threeD) {
            request.position.x -= 20.0f;
            request.position.y -= 20.0f;
        }
    }
    // Upper half from highWord, lower half from the index: 0x00031234 with index 5 gives
    // 0x00030005, from which TellSpeechEnded gets 5 back.
    request.id = (highWord & 0xFFFF0000u) + speechIndex;
    request.variant = variant;
    // The id is kept instead of the pointer, since the speaker may be gone before the speech ends;
    // -1 stands for no speaker.
    request.speaker = speaker ? speaker->SpeakerId() : -1;
    m_requests.push_back(request);
}

// True when a sounding channel was stopped. A speech that was still only a request is dropped too,
// but the result is then false.
bool KTSound::StopSoundsOf(const KTSoundSpeaker& speaker)
{
    if (!Live()) return true;
    const int32_t id = speaker.SpeakerId();
    bool found = false;
    for (const KTSoundChannel& record : m_channels)
        if (record.kind == KTSoundChannel::Speech && record.speaker == id) {
            StopChannel(record.handle);
            found = true;
            break;
        }
    for (auto it = m_requests.begin(); it != m_requests.end(); ++it)
        if (it->kind == KTSoundRequestKind::Speech && it->speaker == id) {
            // Without its request the speech can't run out in UpdateRequests, so the speaker gets
            // no OnSpeechEnded for it. Leaving the loop at once matters, as erase invalidates the
            // iterator.
            m_requests.erase(it);
            break;
        }
    return found;
}

void KTSound::PlayEffects()
{
    EffectList effects;
    // The shared list is emptied before playing starts, so an effect queued meanwhile lands in the
    // fresh list and can't disturb this loop.
    effects.swap(EffectsToPlay());
    for (const auto& [request, attributes] : effects) PlayOnChannel(request, attributes, 0);
}

// Works in three passes: time and finish requests, refresh the attributes of those left, then
// start what waits. The order lets a request that becomes audible in the second pass start in the
// third, within the same call.
void KTSound::UpdateRequests()
{
    const uint32_t now = Now();

    // Timing: finished requests leave the list before anyone is told, as the telling may add
    // requests or remove a source.
    std::vector<KTSoundRequest> finished;
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        KTSoundRequest& r = *it;
        // A request is timed from its first update, not from when it was queued. If no entry is
        // found the duration stays 0 and the request finishes in this same pass, so its speaker or
        // source is still told.
        if (r.duration == 0) {
            r.start = now;
            const KTSoundCacheEntry* entry = ResolveRequest(r, false);
            r.duration = entry ? entry->duration : 0;
        }
        // Start 1000 and duration 500 end at 1500, where elapsed is 500 and no longer below the
        // duration. The unsigned difference stays right when the tick counter wraps. A continuous
        // source keeps elapsed 0 and so doesn't run out.
        const uint32_t elapsed = r.duration == 0 || IsContinuousSource(r) ? 0 : now - r.start;
        if (elapsed < r.duration) {
            ++it;
            continue;
        }
        finished.push_back(r);
        it = m_requests.erase(it);
    }
    for (const KTSoundRequest& r : finished) {
        if (r.kind == KTSoundRequestKind::Source) {
            // An earlier turn of this loop may have deleted the source. IndexOf compares addresses
            // without following the pointer, so asking about a deleted one is harmless.
            if (r.source && m_sources->IndexOf(r.source) >= 0) SourceFinished(*r.source);
        } else if (r.kind == KTSoundRequestKind::Speech) {
            TellSpeechEnded(r.speaker, r.id);
        }
    }

    if (attributeRefresh) {
        for (KTSoundRequest& r : m_requests) {
            KTSoundAttributes a;
            // Out of hearing, the request gives up its channel but keeps its place and its clock;
            // back in hearing, it resumes at the offset reached by then.
            if (!Evaluate(r, a)) {
                StopChannel(r.channel);
                r.channel = KTSoundRequest::kNotAudible;
            } else if (r.channel == KTSoundRequest::kNotAudible) {
                r.channel = KTSoundRequest::kToStart;
            } else if (r.channel >= 0) {
                ToLibraryValues(a);
                SetChannelAttributes(r.channel, a);
            }
        }
        attributeRefresh = false;
    }

    for (KTSoundRequest& r : m_requests) {
        if (r.channel != KTSoundRequest::kToStart) continue;
        KTSoundAttributes a;
        if (!Evaluate(r, a)) {
            r.channel = KTSoundRequest::kNotAudible;
            continue;
        }
        const KTSoundCacheEntry* entry = ResolveRequest(r, true);
        // The request stays at kToStart, so loading is tried again at the next update. The same
        // holds when no channel is found below.
        if (!entry) continue;
        // With 500 of 2000 ms gone the fraction is 0.25, which starts an 88200-sample sound at
        // 22050. A loop after 5000 ms is at 2.5, reduced to 0.5.
        double fraction = r.duration ? static_cast<double>(now - r.start) / r.duration : 0.0;
        // A loop goes on where it would be by now.
        if (IsContinuousSource(r)) fraction -= std::floor(fraction);
        const uint32_t offset = static_cast<uint32_t>(
            std::floor(static_cast<double>(library.SampleLength(entry->sample)) * fraction));
        const int32_t channel = PlayOnChannel(r, a, offset);
        if (channel != -1) r.channel = channel;
    }
}

bool KTSound::SerializeRequests(QFFile& file)
{
    const uint32_t now = Now();
    uint32_t count = static_cast<uint32_t>(m_requests.size());
    if (!Field(file, count)) return false;
    const bool reading = file.IsReading();
    if (reading) {
        const uint32_t left = file.Size() > file.Position() ? file.Size() - file.Position() : 0;
        // Multiplied in 64 bits, so a huge count can't wrap round and pass. The old requests are
        // cleared only after this check.
        if (uint64_t(count) * kRequestHead > left)
            return ReportError(false, kSource, __LINE__,
                               "Serialize failed reason is %u play requests past the end of the file", count);
        m_requests.clear();
    }
    for (uint32_t i = 0; i < count; ++i) {
        KTSoundRequest r = reading ? KTSoundRequest{} : m_requests[i];
        uint32_t kind = static_cast<uint32_t>(r.kind);
        // Saved relative to now, because tick counts mean nothing in another session. Start 9000
        // saved at 10000 gives -1000; loaded at 50000 it becomes 49000, so 1000 ms have still gone
        // by.
        int32_t start = static_cast<int32_t>(r.start - now);
        uint32_t unused = 0;
        if (!Field(file, kind) || !Field(file, r.duration) || !Field(file, start) || !Field(file, unused) ||
            !Field(file, r.position.x) || !Field(file, r.position.y) || !Field(file, r.id))
            return false;
        r.kind = static_cast<KTSoundRequestKind>(kind);
        if (r.kind == KTSoundRequestKind::Source) {
            // A source is saved as its slot index, -1 for none. The source manager must therefore
            // be read before the requests, or the index finds nothing.
            int32_t index = reading ? -1 : m_sources->IndexOf(r.source);
            if (!Field(file, index)) return false;
            if (reading) r.source = index == -1 ? nullptr : m_sources->GetSource(index);
        } else if (r.kind == KTSoundRequestKind::Effect) {
            uint8_t variant = static_cast<uint8_t>(r.variant);
            if (!Field(file, variant)) return false;
            r.variant = variant;
        } else if (r.kind == KTSoundRequestKind::Speech) {
            // The speaking element as the world's element reference: an id the world does not
            // know is none.
            int32_t speaker = r.speaker;
            if (!reading && speaker >= 0 && m_world && !m_world->FindSpeaker(speaker)) speaker = -1;
            if (!Field(file, r.variant) || !Field(file, speaker)) return false;
            if (reading && speaker >= 0 && m_world && !m_world->FindSpeaker(speaker)) speaker = -1;
            r.speaker = speaker;
        }
        if (reading) {
            r.start = now + static_cast<uint32_t>(start);
            // Channel handles don't outlive the session. The request stays silent until the next
            // attribute refresh finds it audible and has it started at its offset.
            r.channel = KTSoundRequest::kNotAudible;
            m_requests.push_back(r);
        }
    }
    return true;
}

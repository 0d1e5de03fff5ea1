/*
 * Loads one sample file into the audio library on demand and gives it back again. Load builds the
 * path and picks the mode, then has ReadSampleInfo measure the sample unless its size is already
 * known. A stereo sample is freed at once and marks the entry refused, which turns later loads
 * away before the disk is touched. Free drops the sample and the counters but keeps size, duration
 * and the refusal, so a freed entry can be loaded again.
 */
#include "game/sound/KTSoundCacheEntry.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTLaunchSettings.h"
#include "platform/PlatformFiles.h"

bool IsSoundNameBelowFolder(const std::string& name)
{
    if (!name.empty() && (name[0] == '\\' || name[0] == '/')) return false;
    if (name.size() >= 2 && name[1] == ':') return false;
    size_t start = 0;
    // Whole components are compared, so "a..b" passes while "a\..\b" is refused at its second one.
    // Empty components, as in an empty name or after a trailing separator, pass.
    while (start <= name.size()) {
        size_t end = name.find_first_of("\\/", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return false;
        start = end + 1;
    }
    return true;
}

bool KTSoundCacheEntry::Load(platform::AudioLibrary& library, bool threeD, uint16_t keepAliveValue)
{
    if (refused) return false;
    std::string path = g_launchSettings.soundsFolder + "\\" + fileName;
    FindInSearchPaths(path, false);
    const bool looping = loop != 0;
    const uint32_t mode = threeD ? (looping ? 0x1032u : 0x1031u) : (looping ? 0x2032u : 0x2031u);
    sample = library.LoadSample(platform::audio::kFreeSampleSlot, platform::NativePath(path), mode);
    // A failed load leaves refused unset, so the next call tries the file again.
    if (!sample) return false;
    if (threeD) library.SetSampleMinMaxDistance(sample, 2.0f, 1000.0f);
    if (size == 0 && !ReadSampleInfo(library)) return false;
    keepAlive = keepAliveValue;
    return true;
}

bool KTSoundCacheEntry::ReadSampleInfo(platform::AudioLibrary& library)
{
    const uint32_t mode = library.SampleMode(sample);
    if (mode & platform::audio::kStereo) {
        library.FreeSample(sample);
        sample = 0;
        refused = true;
        ReportError(false, "KTsoundcacheentry", __LINE__,
                    "ERROR: Illegal stereo sample \"%s\" detected. Sample not loaded !", fileName.c_str());
        return false;
    }
    const uint64_t bytesPerSample = (mode & platform::audio::k16Bits) ? 2 : 1;
    const uint64_t length = library.SampleLength(sample);
    int32_t frequency = 0, volume = 0, pan = 0, priority = 0;
    // A rate of 0 would divide by zero below; the library never reports one for a sample it
    // took, so it counts as the same failure.
    if (!library.SampleDefaults(sample, frequency, volume, pan, priority) || frequency <= 0)
        ReportError(true, "KTsoundcacheentry", __LINE__, "Unable to get defaults for sample !");
    size = static_cast<uint32_t>(length * bytesPerSample);
    // 44100 samples of 16 bits at a rate of 22050 give a size of 88200 bytes and a duration of
    // 2000 ms. The product is taken in 64 bits, so a long sample does not wrap before the
    // division.
    duration = static_cast<uint32_t>(length * 1000 / static_cast<uint64_t>(frequency));
    return true;
}

void KTSoundCacheEntry::Free(platform::AudioLibrary& library)
{
    if (sample) library.FreeSample(sample);
    sample = 0;
    keepAlive = 0;
    references = 0;
}

#include "game/sound/KTSound.h"

namespace {

std::unique_ptr<KTSound> g_sound;

}  // namespace

KTSound::KTSound(platform::AudioLibrary& audio)
    : library(audio), cache(audio), m_sources(std::make_unique<KTSoundSourceManager>(*this))
{
}

KTSound::~KTSound()
{
    m_sources->RemoveAll();
    m_requests.clear();
    ClearChannels();
}

KTSound* KTSound::GetInstance() { return g_sound.get(); }

KTSound& KTSound::Create(platform::AudioLibrary& audio)
{
    g_sound = std::make_unique<KTSound>(audio);
    return *g_sound;
}

void KTSound::Destroy() { g_sound.reset(); }

void KTSound::SetListener(const QFGeoPoint2D& point, int32_t band)
{
    if (geometry.MoveListener(point, band)) attributeRefresh = true;
    if (levelActive && threeD)
        library.Set3DListener(platform::AudioVector{}, platform::AudioVector{},
                              platform::AudioVector{0, 0, -1}, platform::AudioVector{0, 1, 0});
}

int32_t KTSound::BandOf(float y) const { return m_world ? m_world->CoordinateToBand(y) : 0; }

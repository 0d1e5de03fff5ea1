// The sound system's view of the mission world: bands of map points and the speaking elements,
// found by id whenever a speech is reported.

#include "game/sound/KTSound.h"
#include "game/world/KTEngine.h"

namespace {

class KTEngineSoundLink final : public KTSoundWorld {
public:
    explicit KTEngineSoundLink(KTEngine& world) : m_world(world) {}
    ~KTEngineSoundLink() override
    {
        KTSound* sound = KTSound::GetInstance();
        if (sound && sound->World() == this) sound->SetWorld(nullptr);
    }
    int32_t CoordinateToBand(float y) const override
    {
        return static_cast<int32_t>(m_world.CoordinateToBand(y));
    }
    KTSoundSpeaker* FindSpeaker(int32_t id) override
    {
        KTWorldElement* element = m_world.FindById(id);
        return element ? element->AsSoundSpeaker() : nullptr;
    }

private:
    KTEngine& m_world;
};

}  // namespace

void KTEngine::LinkSound(KTSound& sound)
{
    if (!m_soundLink) m_soundLink = std::make_unique<KTEngineSoundLink>(*this);
    sound.SetWorld(m_soundLink.get());
}

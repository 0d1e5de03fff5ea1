#include "game/app/KTSoundServices.h"

#include "game/app/KTServicePointer.h"

namespace {

// A silent sound system that always starts.
class SoundStandIn : public KTSoundServices {
public:
    void CreateSound() override {}
    bool Initialize(std::string&) override { return true; }
    void StartMenuMusic() override {}
    void SetMode(int32_t, bool) override {}
    void DestroySound() override {}
    KTSoundOutput* GetOutputHandle() override { return nullptr; }
};

using Pointer = KTServicePointer<KTSoundServices, SoundStandIn>;

}  // namespace

KTSoundServices& KTSoundServices::Get() { return Pointer::Get(); }
void KTSoundServices::Set(KTSoundServices* services) { Pointer::Set(services); }

#pragma once
// The sound system as the world and the level loader reach it, over the recording fake
// library and not initialised: it becomes the instance for its lifetime. Doubles derive from
// it and replace the calls they watch (the shell's sound operations are virtual).

#include "game/sound/KTSound.h"
#include "platform/PlatformAudioFake.h"

namespace testsupport {

struct FakeSoundLibrary {
    platform::FakeAudioLibrary fakeLibrary;
};

class InstalledSound : private FakeSoundLibrary, public KTSound {
public:
    InstalledSound() : KTSound(fakeLibrary) { CreateSound(); }
    ~InstalledSound() override { DestroySound(); }
};

}  // namespace testsupport

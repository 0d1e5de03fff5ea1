#pragma once
// What the entry uses of the sound system: one instance for the whole run.

#include <cstdint>
#include <string>

#include "game/app/KTCodes.h"

class KTSoundOutput;

class KTSoundServices {
public:
    virtual ~KTSoundServices() = default;

    virtual void CreateSound() = 0;  // with the draw manager's window
    // False with the cause when no sound device can be used.
    virtual bool Initialize(std::string& cause) = 0;
    virtual void StartMenuMusic() = 0;
    virtual void SetMode(SoundMode mode, bool flag) = 0;
    virtual void DestroySound() = 0;
    // The device's output while the sound system is up, null otherwise.
    virtual KTSoundOutput* GetOutputHandle() = 0;

    static KTSoundServices& Get();
    static void Set(KTSoundServices* services);  // nullptr: the stand-in (KTStandIns.h)
};

#pragma once
// The sound system, one instance for the whole run: what the entry, the running mission and
// the mission world use of it. It is the one way to the sound: modes, jingles, the level's
// sounds and the 3-D listener all go through it.

#include <cstdint>
#include <string>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTCodes.h"

struct KTMissionEntry;
class KTSoundOutput;
class QFFile;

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

    // The running mission: the level's sound cache loaded and its sources started, everything
    // stopped at the end, and the per-frame update.
    virtual void Activate(KTMissionEntry* mission) = 0;
    virtual void Deactivate() = 0;
    virtual void Update() = 0;
    virtual void PlayJingle(Jingle jingle) = 0;
    // The mission world: the proto-level's "SND " chunk (the level's sound sources), read up to
    // its end, and the 3-D listener at the centre of the view in map coordinates with the
    // floor band it shows.
    virtual void ReadLevelSounds(QFFile& file) = 0;
    virtual void SetListener(const QFGeoPoint2D& point, uint32_t band) = 0;
    // The debug overlay: the cache's twelve counters (hits, loads, bytes of the effects, the
    // level's samples, speech and their sum) with the pending requests, the game music's
    // position in hundredths of its length, and the quiet, alert and fight levels (0 .. 256)
    // with the music mode.
    virtual void GetCacheState(uint32_t counters[12], int32_t& pending) = 0;
    virtual uint32_t GetMusicPosition() = 0;
    virtual void GetMusicLevels(uint32_t levels[3], int32_t& mode) = 0;

    static KTSoundServices& Get();
    // The program installs the sound system before it starts; a use without it is fatal.
    static void Set(KTSoundServices* services);
};

#pragma once
// The process-wide sound system, reached through its one instance: the sample cache and the
// listener's geometry. The mission's view moves the listener every frame.

#include <memory>

#include "game/sound/KTSoundCache.h"
#include "game/sound/KTSoundGeometry.h"

class KTSound {
public:
    explicit KTSound(platform::AudioLibrary& library);

    static KTSound* GetInstance();
    static KTSound& Create(platform::AudioLibrary& library);
    static void Destroy();

    // A new point moves the listener, takes its band and asks the channels to refresh their
    // attributes; with a level active and 3-D in use the library's listener is set at the
    // origin, as channel positions are given relative to it.
    void SetListener(const QFGeoPoint2D& point, int32_t band);

    platform::AudioLibrary& library;
    KTSoundCache cache;
    KTSoundGeometry geometry;
    bool levelActive = false;
    bool threeD = false;
    bool attributeRefresh = false;
};

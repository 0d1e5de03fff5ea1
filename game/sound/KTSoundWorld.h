#pragma once
// What the sound system reads of the running mission: the band (floor) of a map y, and the
// speaking elements, named by their element id and found again through the world whenever a
// speech has to be reported. The mission world sets its link when the level loads; without
// one every point lies on band 0 and no element is found.

#include <cstdint>

// An element that speaks: told when one of its speeches has ended (or could not play).
class KTSoundSpeaker {
public:
    virtual void OnSpeechEnded(uint16_t speechIndex) = 0;
    virtual int32_t SpeakerId() const = 0;

protected:
    ~KTSoundSpeaker() = default;
};

class KTSoundWorld {
public:
    virtual ~KTSoundWorld() = default;
    virtual int32_t CoordinateToBand(float y) const = 0;
    // Null for an id that names no speaking element of the world.
    virtual KTSoundSpeaker* FindSpeaker(int32_t id) = 0;
};

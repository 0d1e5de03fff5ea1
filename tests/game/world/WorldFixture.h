#pragma once
// A world without a screen and elements with just what the registry and the step look at.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/app/KTChunks.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/sequences/KTSequence.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldElement.h"
#include "support/InstalledSound.h"
#include "tools/MemorySurfaceHost.h"

namespace worldtest {

class TestElement : public KTWorldElement {
public:
    explicit TestElement(uint32_t kind, float z = 0.0f) : KTWorldElement(kind), depth(z) {}
    ~TestElement() override
    {
        // The counter belongs to the test and must outlive the element; with null, the deletion
        // goes uncounted.
        if (deleted) ++*deleted;
    }
    void Display() override {}
    float GetDepth() override { return depth; }
    bool Update() override
    {
        // The count goes up before the hook runs, so the hook already sees this step in it. The
        // hook can also clear keep and have that returned from the same call.
        ++updates;
        if (onUpdate) onUpdate();
        return keep;
    }
    KTElement* AsElement() override { return nullptr; }
    void SetTeamIndex(int32_t index) override { team = index; }
    uint32_t PartCount() const override { return static_cast<uint32_t>(parts.size()); }
    KTWorldElement* Part(uint32_t index) const override { return parts[index]; }
    void DropPart(KTWorldElement* part) override
    {
        // Takes out each entry equal to the pointer and does nothing if there is none. The part
        // itself is not deleted.
        parts.erase(std::remove(parts.begin(), parts.end(), part), parts.end());
    }
    void ClearPendingTarget() override { ++pendingCleared; }
    bool IsDead() const override { return dead; }
    bool IsUnconscious() const override { return unconscious; }
    // Shares its field with AfterLevelLoad, so a test sees the last value from either. The
    // starting 0xFF stands for neither having been called.
    void SetGraphicSwitch(uint8_t value) override { displaySwitch = value; }
    void AfterLevelLoad(uint8_t value) override { displaySwitch = value; }
    bool Standing(QFGeoPoint2D& point, uint16_t& floor, QFGeoBoundingBox2D& area) const override
    {
        // An element without a place leaves the three outputs untouched, so callers must check the
        // result before reading them.
        if (!placed) return false;
        point = at;
        floor = 0;
        area = QFGeoBoundingBox2D(at);
        return true;
    }
    bool SeparationBox(QFGeoBoundingBox2D& box) override
    {
        // The box is filled in even when the answer is false; only the return value says whether
        // it counts.
        box = ground;
        return separates;
    }
    bool separates = false;
    QFGeoBoundingBox2D ground;
    int pendingCleared = 0;
    bool dead = false, unconscious = false;
    uint8_t displaySwitch = 0xFF;
    bool placed = false;
    QFGeoPoint2D at;

    float depth;
    bool keep = true;
    int updates = 0;
    int32_t team = -1;
    int* deleted = nullptr;
    std::function<void()> onUpdate;
    std::vector<KTWorldElement*> parts;
};

// A player character in action: a world without one has lost its mission at its first step.
inline TestElement* AddGroup(KTEngine& world)
{
    auto* pc = new TestElement(KTElementKind::PlayerCharacter);
    world.AddElement(pc, true, true, -1);
    return pc;
}

// The sound system for its lifetime, recording what the world asks of it.
class RecordingSound : public testsupport::InstalledSound {
public:
    void SetMode(SoundMode asked, bool) override
    {
        calls.push_back("mode " + std::to_string(static_cast<int>(asked)));
    }
    void PlayJingle(Jingle played) override
    {
        calls.push_back("jingle " + std::to_string(static_cast<int>(played)));
    }
    void SetListener(const QFGeoPoint2D& point, uint32_t band) override
    {
        listeners.push_back({point, band});
    }
    // The chunk is skipped whole, and its place noted.
    void ReadLevelSounds(QFFile& file) override;
    // Kept apart from calls, so the order between a listener move and a mode change or jingle
    // cannot be read back.
    std::vector<std::pair<QFGeoPoint2D, uint32_t>> listeners;
    std::vector<std::string> calls;
};

inline void RecordingSound::ReadLevelSounds(QFFile& file)
{
    calls.push_back("level sounds");
    SkipChunk(file);
}

// The damage elements a sequence manager holds, each in a sequence of its own, in order.
struct Damages {
    // A snapshot taken on construction: damage registered later is not in it, so build it after
    // the step under test.
    explicit Damages(KTSequenceManager& manager)
    {
        for (uint32_t i = 0; i < manager.SequenceCount(); ++i) {
            KTSequence& sequence = manager.SequenceAt(i);
            // The count is tested first so that an empty sequence is never asked for element 0,
            // and the kind test is what makes the cast below valid. Damage inside a longer
            // sequence is passed over.
            if (sequence.ElementCount() != 1 || sequence.ElementAt(0).Kind() != KTSequenceKind::Damage)
                continue;
            const auto& damage = static_cast<const KTSequenceElementDamage&>(sequence.ElementAt(0));
            damages.push_back({damage.actorId, damage.type});
            // Filled in step with damages, so the same index in both lists means the same hit.
            values.push_back({damage.lifeDamage, damage.stunDamage});
        }
    }
    std::vector<std::pair<int32_t, int32_t>> damages;  // victim and command
    std::vector<std::pair<int32_t, int32_t>> values;   // life and stun damage
};

// The subsystems a mission start calls, as a log of calls.
class RecordingMissionStart : public KTWorldMissionStart {
public:
    void StepColourCycles() override { calls.push_back("cycles"); }
    void CenterViewOnElement(int32_t id) override { calls.push_back("centre " + std::to_string(id)); }
    // A fixed answer that is not logged, so a test comparing calls will not find this question
    // there.
    int32_t ViewBand() override { return 3; }
    void ResetMissionAggression() override { calls.push_back("aggression 0"); }
    void RatePCAggression(int32_t id) override { calls.push_back("rate " + std::to_string(id)); }
    void RunScriptInitialize() override { calls.push_back("Initialize"); }
    void UnregisterFrameSounds(int32_t id) override { calls.push_back("frame sounds " + std::to_string(id)); }
    void PlaceNpcsInitially() override { calls.push_back("AI"); }
    void CentreSoundListener() override { calls.push_back("listener"); }
    std::vector<std::string> calls;
};

class TimedElement : public KTTimedElement {
public:
    explicit TimedElement(int32_t count) : steps(count) {}
    int32_t StepsLeft() const override { return steps; }
    void SetStepsLeft(int32_t s) override { steps = s; }
    // Only counts: steps is left alone, so a test can tell being ended from being run down to 0.
    void End() override { ++ended; }
    int32_t steps;
    int ended = 0;
};

}  // namespace worldtest

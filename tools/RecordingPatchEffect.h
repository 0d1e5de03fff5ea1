#pragma once
// A patch effect for the level's tests: it reads and writes the effect record itself and records
// what the patch asks of it, in place of the world's effect element.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/level/KTPatchEffect.h"

namespace fixtures {

class RecordingPatchEffect : public KTPatchEffect {
public:
    // The sprite part of the record.
    std::string scriptFile, profile;
    int16_t x = 0, y = 0;
    uint16_t height = 0;
    // The effect's own fields.
    int32_t shadedDraw = 1;
    uint8_t inWorld = 1;
    uint8_t alwaysShown = 0;
    uint8_t backgroundDirty = 0;
    std::vector<QFGeoPoint2D> outline;
    KTSector* sector = nullptr;
    KTPatch* patch = nullptr;

    // What the sprite holds (ids below 600), and what the patch did.
    std::set<uint32_t> animations;
    bool active = true;
    uint32_t animation = NoAnimation;
    bool atLastFrame = false;
    int positionChecks = 0, bakes = 0, screenBoxes = 0;

    RecordingPatchEffect();

    void SetPatch(KTPatch* p) override { patch = p; }
    bool LoadEffect(QFFile& file, KTFastFindGrid& grid) override;
    bool HasAnimation(uint32_t id) const override { return animations.count(id) != 0; }
    void SetActive(bool on) override { active = on; }
    bool IsActive() const override { return active; }
    void ShowAnimation(uint32_t id, bool lastFrame) override
    {
        animation = id;
        atLastFrame = lastFrame;
    }
    void CheckPosition() override { ++positionChecks; }
    void BakeTransition(uint32_t) override { ++bakes; }
    void UpdateScreenBox() override { ++screenBoxes; }
    KTSector* Sector() const override { return sector; }
    bool Serialize(QFFile& file, KTFastFindGrid& grid) override;

    // The tick at the end of the shown animation: a switch under way completes.
    void EndOfAnimation();
};

}  // namespace fixtures

#pragma once
// The effect element that shows a patch, as the patch drives it: the world's effect element
// implements it. KTPatchEffectStandIn reads and writes the effect record itself and records
// what the patch asks of it, until the world's effect element takes its place.

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"

class KTFastFindGrid;
class KTPatch;
class KTSector;
class QFFile;

class KTPatchEffect {
public:
    static constexpr uint32_t NoAnimation = 600;

    virtual ~KTPatchEffect() = default;
    // Set before the record is read.
    virtual void SetPatch(KTPatch* patch) = 0;
    // The effect record of the level file; false when it is cut short.
    virtual bool LoadEffect(QFFile& file, KTFastFindGrid& grid) = 0;
    // Whether the sprite's animation map has the id.
    virtual bool HasAnimation(uint32_t id) const = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() const = 0;
    // The sprite takes the animation, its direction kept, at its first or last frame.
    virtual void ShowAnimation(uint32_t id, bool lastFrame) = 0;
    // The bake flag's position check.
    virtual void CheckPosition() = 0;
    // Draws the transition's last frame once through the masks, registers its frame sounds and
    // puts the sprite's row and frame back.
    virtual void BakeTransition(uint32_t transition) = 0;
    virtual void UpdateScreenBox() = 0;
    // The sector the record names.
    virtual KTSector* Sector() const = 0;
    // The element's savegame record.
    virtual bool Serialize(QFFile& file, KTFastFindGrid& grid) = 0;
};

// Makes the effect element of a patch (an effect of kind 1). The world installs its own; until
// then patches get the stand-in.
using KTPatchEffectFactory = std::function<std::unique_ptr<KTPatchEffect>()>;
void SetPatchEffectFactory(KTPatchEffectFactory factory);
std::unique_ptr<KTPatchEffect> MakePatchEffect();

class KTPatchEffectStandIn : public KTPatchEffect {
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

    KTPatchEffectStandIn();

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

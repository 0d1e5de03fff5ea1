#pragma once
// The effect element that shows a patch, as the patch drives it: the world's effect element
// implements it, and the world installs the factory that makes it while it reads patches.

#include <cstdint>
#include <functional>
#include <memory>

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

// Makes the effect element of a patch (an effect of kind 1); null when none is installed or it
// makes none (a patch then cannot be read).
using KTPatchEffectFactory = std::function<std::unique_ptr<KTPatchEffect>()>;
void SetPatchEffectFactory(KTPatchEffectFactory factory);
const KTPatchEffectFactory& PatchEffectFactory();
std::unique_ptr<KTPatchEffect> MakePatchEffect();

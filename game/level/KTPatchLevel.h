#pragma once
// The readers of the level chunks that hold patches and what depends on them: "PAT " (the
// patches, in the proto-level and in the mission file), GRYZ (the grey zones) and the mission
// file's RDOR (door data of the patches). Each reads exactly one chunk, header included, and
// can be called on its own, as the proto-level's other readers can.

#include <functional>
#include <memory>

class KTFastFindGrid;
class KTObjectProfile;
class KTPatchEffect;
class QFFile;

class KTPatchLevel {
public:
    // The mission world adds each patch's effect element; it may take it from the patch.
    using EffectSink = std::function<void(class KTPatch& patch)>;
    using ProfileLookup = std::function<const KTObjectProfile*(uint32_t id)>;

    explicit KTPatchLevel(KTFastFindGrid& grid) : m_grid(grid) {}

    void LoadPatches(QFFile& file, const EffectSink& addEffect = nullptr);
    void LoadGreyZones(QFFile& file, int32_t viewSurface = -1, int32_t levelSurface = -1);
    // Needs the patches: a record naming a patch the table lacks stops loading.
    void LoadDoors(QFFile& file, const ProfileLookup& findProfile);

private:
    KTFastFindGrid& m_grid;
};

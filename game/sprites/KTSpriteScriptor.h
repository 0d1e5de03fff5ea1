#pragma once
// Reads sprite profiles from sprite-script files (.lws) and keeps them for the rest of the
// mission. A profile is the whole animation set of one kind of sprite: one row per animation
// and direction, an index from animation id to its first row, the sprite's size and origin, and
// whether its frames are coded through a dictionary. Each file and profile is read once; every
// sprite of that profile shares the same table and index.
//
// The files are outside input: every field is length-checked, and a file that is cut short or
// names an animation id or a frame the bank cannot have is a fatal report naming the file and
// the profile.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"

class QFFile;

// Animation ids 0 to 599; 600 means no animation.
inline constexpr uint32_t KTAnimationCount = 600;
inline constexpr uint32_t KTNoAnimation = 600;
inline constexpr uint16_t KTNoRow = 0xFFFF;

struct KTAnimationRow {
    uint16_t keyFrame = 0;
    float speed = 0.0f;  // map units per tick
    QFGeoPoint2D anchor;
    uint16_t totalStep = 0;
    // One entry per frame each.
    std::vector<uint32_t> frames;
    std::vector<uint16_t> durations;  // a frame shows for its duration + 1 ticks
    std::vector<uint16_t> steps;
    std::vector<QFGeoPoint2D> offsets;
    std::vector<uint16_t> sounds;  // 0 for none

    uint32_t FrameCount() const { return static_cast<uint32_t>(frames.size()); }
    // All five per-frame vectors n entries long.
    void Resize(uint32_t n);
};

using KTAnimationTable = std::vector<KTAnimationRow>;
// Animation id -> first row of that animation (row + direction for a direction), KTNoRow for
// none.
using KTAnimationIndex = std::array<uint16_t, KTAnimationCount>;

// What a load hands out: copied by value, the table and index shared with the scriptor.
struct KTSpriteProfile {
    uint8_t coded = 0;
    KTAnimationTable* table = nullptr;
    KTAnimationIndex* index = nullptr;
    QFGeoVector2D size;
    QFGeoVector2D origin;
};

class KTSpriteScriptor {
public:
    // Kind 2 reads Data\Animations, any other kind Data\Characters.
    static constexpr uint32_t AnimationsKind = 2;
    static constexpr uint32_t HeaderBytes = 46;
    static constexpr uint32_t NameBytes = 32;
    static constexpr uint32_t AnimationHeaderBytes = 14;
    static constexpr uint32_t FrameBytes = 14;

    KTSpriteScriptor();
    virtual ~KTSpriteScriptor();
    KTSpriteScriptor(const KTSpriteScriptor&) = delete;
    KTSpriteScriptor& operator=(const KTSpriteScriptor&) = delete;

    // Made on first use.
    static KTSpriteScriptor* GetInstance();
    // The scriptor when there is one.
    static KTSpriteScriptor* Current();
    static void DeleteInstance();

    KTSpriteProfile LoadScript(uint32_t kind, const std::string& scriptFile, const std::string& profileName);
    // Moves the file to the named profile's header; false when no profile has that name. The
    // file's name and folder are for reports.
    bool ReadProfile(QFFile& file, const std::string& profileName);
    // Reads count animation records into the table and the index.
    void ReadAnimations(QFFile& file, uint16_t count, KTAnimationIndex& index, KTAnimationTable& table);

    // How many files were opened (a cached profile opens none).
    uint32_t FilesOpened() const { return m_filesOpened; }
    size_t CachedProfiles() const { return m_cache.size(); }

private:
    struct Cached {
        std::unique_ptr<KTAnimationTable> table;
        std::unique_ptr<KTAnimationIndex> index;
        KTSpriteProfile profile;
    };
    // A fatal report that the file ends inside what was being read; false.
    bool CutShort(const char* what) const;

    std::map<std::string, Cached> m_cache;
    uint32_t m_filesOpened = 0;
    // The file being read and its profile, for reports.
    std::string m_path;
    std::string m_profile;
};

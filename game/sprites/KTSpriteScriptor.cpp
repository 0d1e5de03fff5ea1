/*
 * Turns one named profile of a sprite-script file into an animation table and an index over it.
 * LoadScript answers from the cache when it can. Otherwise it opens the file, has the frame holder
 * check the index header, lets ReadProfile walk to the profile, reads the header there and passes
 * its record count to ReadAnimations. These steps share one file position, so their order is
 * fixed. m_path and m_profile are set before any reading, because the reports made further down
 * take their names from them.
 */
#include "game/sprites/KTSpriteScriptor.h"

#include <cstdlib>
#include <cstring>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTToolbox.h"
#include "game/sprites/KTFrameHolder.h"

namespace {

constexpr const char* kSource = "KTSpriteScriptor";

KTSpriteScriptor* g_scriptor = nullptr;

// The name field: characters up to the first zero, at most the field's width.
std::string NameOf(const char (&field)[KTSpriteScriptor::NameBytes])
{
    // A name that fills all 32 bytes has no zero after it, so the bound on strnlen is what ends
    // the read.
    return std::string(field, strnlen(field, sizeof field));
}

// As stored in the file the fields take 32 + 3 * 2 + 2 * 4 = 46 bytes, which is HeaderBytes.
// ReadProfile steps back by that amount, so a change to the fields must change the constant too.
struct ProfileHeader {
    char name[KTSpriteScriptor::NameBytes] = {};
    uint16_t count = 0;
    uint16_t width = 0;
    uint16_t height = 0;
    int32_t originX = 0;
    int32_t originY = 0;
};

// Reads field by field in file order, so padding inside the struct never matters. The chain stops
// at the first field that fails, leaving the later ones at zero in a fresh header.
bool ReadHeader(QFFile& file, ProfileHeader& header)
{
    return qffields::ReadBytes(file, header.name, sizeof header.name) && qffields::Read(file, header.count) &&
           qffields::Read(file, header.width) && qffields::Read(file, header.height) &&
           qffields::Read(file, header.originX) && qffields::Read(file, header.originY);
}

// Takes 2 + 2 + 4 + 4 + 2 = 14 bytes in the file, the AnimationHeaderBytes that ReadAnimations
// uses to check the record count.
struct AnimationHeader {
    uint16_t frames = 0;
    uint16_t keyFrame = 0;
    int32_t anchorX = 0;
    int32_t anchorY = 0;
    uint16_t id = 0;
};

bool ReadAnimationHeader(QFFile& file, AnimationHeader& header)
{
    return qffields::Read(file, header.frames) && qffields::Read(file, header.keyFrame) &&
           qffields::Read(file, header.anchorX) && qffields::Read(file, header.anchorY) &&
           qffields::Read(file, header.id);
}

}  // namespace

void KTAnimationRow::Resize(uint32_t n)
{
    frames.resize(n);
    durations.resize(n);
    steps.resize(n);
    offsets.resize(n);
    sounds.resize(n);
}

KTSpriteScriptor::KTSpriteScriptor() { g_scriptor = this; }

KTSpriteScriptor::~KTSpriteScriptor()
{
    // A scriptor made later takes over the registration, so an older one must not clear it when it
    // goes.
    if (g_scriptor == this) g_scriptor = nullptr;
}

KTSpriteScriptor* KTSpriteScriptor::GetInstance()
{
    // The result of new is not needed here: the constructor registers the object in g_scriptor.
    if (!g_scriptor) new KTSpriteScriptor;
    return g_scriptor;
}

KTSpriteScriptor* KTSpriteScriptor::Current() { return g_scriptor; }

// Harmless without a scriptor. The cache owns the tables and indexes, so the pointers in profiles
// handed out earlier are dead after this call.
void KTSpriteScriptor::DeleteInstance() { delete g_scriptor; }

bool KTSpriteScriptor::CutShort(const char* what) const
{
    return ReportError(true, kSource, __LINE__, "KTS file %s ends inside %s of profile %s", m_path.c_str(),
                       what, m_profile.c_str());
}

KTSpriteProfile KTSpriteScriptor::LoadScript(uint32_t kind, const std::string& scriptFile,
                                             const std::string& profileName)
{
    // Apart, so that no file name and profile name run into another pair's.
    const std::string key = scriptFile + '\n' + profileName;
    const auto cached = m_cache.find(key);
    if (cached != m_cache.end()) return cached->second.profile;

    const std::string& folder =
        kind == AnimationsKind ? g_launchSettings.animationsFolder : g_launchSettings.charactersFolder;
    const std::string path = ScrambleFileName(folder + "\\" + scriptFile + ".lws");
    // The reports get the plain name without its extension, since path has been through
    // ScrambleFileName.
    m_path = folder + "\\" + scriptFile;
    m_profile = profileName;

    QFFile file;
    if (kind == AnimationsKind && !FileExists(path)) {
        ReportError(true, kSource, __LINE__,
                    "STRENG VERBOTEN : Unable to find KTS file %s in directory %s, file error",
                    scriptFile.c_str(), folder.c_str());
        return {};
    }
    if (file.Open(path, QFFile::ModeRead) != 0) {
        if (kind == AnimationsKind)
            ReportError(true, kSource, __LINE__,
                        "VERBOTEN : Unable to read KTS file %s in directory %s, file error",
                        scriptFile.c_str(), folder.c_str());
        else
            ReportError(true, kSource, __LINE__, "Unable to read KTS file %s in directory %s, file error",
                        scriptFile.c_str(), folder.c_str());
        return {};
    }
    // Counted as soon as the open succeeds, so a file that is refused further down counts as well.
    ++m_filesOpened;

    KTFrameHolder* holder = KTFrameHolder::Instance();
    // The length test comes before CheckIndexHeader, so the holder is not asked to check a file
    // with fewer than four bytes left. ReadProfile then reads on from where that check leaves the
    // file.
    if (!holder || qffields::Remaining(file) < 4 || !holder->CheckIndexHeader(file)) {
        ReportError(true, kSource, __LINE__, "KTS file %s\\%s was not generated with the current bank",
                    folder.c_str(), scriptFile.c_str());
        return {};
    }
    // False covers both a name that is not there and a file that ended during the search.
    if (!ReadProfile(file, profileName)) {
        ReportError(true, kSource, __LINE__, "Unable to read profile named %s from the lws file",
                    profileName.c_str());
        return {};
    }
    ProfileHeader header;
    // ReadProfile has stepped back to the start of this header, so the same 46 bytes are read a
    // second time, now for their values.
    if (!ReadHeader(file, header)) {
        CutShort("the profile header");
        return {};
    }

    Cached entry;
    entry.table = std::make_unique<KTAnimationTable>();
    entry.index = std::make_unique<KTAnimationIndex>();
    // A fresh array holds zeros, and zero is a valid row number. Without the fill, an animation
    // missing from the profile would resolve to row 0.
    entry.index->fill(KTNoRow);
    ReadAnimations(file, header.count, *entry.index, *entry.table);
    file.Close();

    KTSpriteProfile& profile = entry.profile;
    profile.size = QFGeoVector2D(static_cast<float>(header.width), static_cast<float>(header.height));
    profile.origin = QFGeoVector2D(static_cast<float>(header.originX), static_cast<float>(header.originY));
    // A profile without a first frame has no dictionary to follow: it counts as packed streams.
    const KTAnimationTable& table = *entry.table;
    // The first frame of the first row decides for the whole profile.
    profile.coded = !table.empty() && !table[0].frames.empty() &&
                    holder->GetFramePalette(table[0].frames[0]) != KTFrameHolder::NoDictionary;
    // These raw pointers stay valid when entry is moved into the map: moving a unique_ptr hands
    // over ownership and leaves the object where it is on the heap.
    profile.table = entry.table.get();
    profile.index = entry.index.get();
    return m_cache.emplace(key, std::move(entry)).first->second.profile;
}

// Profiles vary in length and the file is read without a directory of them, so each one before the
// wanted one is walked record by record. A profile with two animations of 8 and 3 frames takes 46
// + 2 * 14 + 11 * 14 = 228 bytes.
bool KTSpriteScriptor::ReadProfile(QFFile& file, const std::string& profileName)
{
    uint16_t count = 0;
    if (!qffields::Read(file, count)) return CutShort("the profile count");
    // A file of no profiles holds none of the name.
    for (uint32_t skipped = 0; skipped < count; ++skipped) {
        ProfileHeader header;
        if (!ReadHeader(file, header)) return CutShort("a profile header");
        // Steps back over the header just read, for LoadScript to read it again. If two profiles
        // share a name, the first one is used.
        if (NameOf(header.name) == profileName) return file.Seek(-static_cast<int32_t>(HeaderBytes), 1) == 0;
        // Nothing follows the last profile that could match, so its records are not walked.
        if (skipped + 1 >= count) break;
        for (uint32_t i = 0; i < header.count; ++i) {
            AnimationHeader animation;
            if (!ReadAnimationHeader(file, animation)) return CutShort("an animation record");
            if (!qffields::Skip(file, uint32_t(animation.frames) * FrameBytes))
                return CutShort("a frame record");
        }
    }
    return false;
}

void KTSpriteScriptor::ReadAnimations(QFFile& file, uint16_t count, KTAnimationIndex& index,
                                      KTAnimationTable& table)
{
    // Every record takes at least its header: a count beyond the file is refused before the
    // table is made.
    if (uint64_t(count) * AnimationHeaderBytes > qffields::Remaining(file)) {
        CutShort("its animation records");
        return;
    }
    const KTFrameHolder* holder = KTFrameHolder::Instance();
    // The table gets its full size at once, so a row number is the record's place in the profile.
    // If reading stops early, the rows after that point stay empty.
    table.assign(count, KTAnimationRow{});
    for (uint32_t i = 0; i < count; ++i) {
        AnimationHeader header;
        if (!ReadAnimationHeader(file, header)) {
            CutShort("an animation record");
            return;
        }
        // The id is used as an array index just below, so it has to be checked first.
        if (header.id >= KTAnimationCount) {
            ReportError(true, kSource, __LINE__, "KTS file %s: animation id %u of profile %s is not below %u",
                        m_path.c_str(), header.id, m_profile.c_str(), KTAnimationCount);
            return;
        }
        // Only the first record of an id is entered; its other directions are reached by counting
        // on from it. If records 20 to 35 all have id 7, index[7] is 20 and direction 3 is row 23.
        // With a 16-bit count i is at most 65534, so it cannot be mistaken for KTNoRow.
        if (index[header.id] == KTNoRow) index[header.id] = static_cast<uint16_t>(i);
        KTAnimationRow& row = table[i];
        row.keyFrame = header.keyFrame;
        row.anchor = QFGeoPoint2D(static_cast<float>(header.anchorX), static_cast<float>(header.anchorY));
        // Checked before Resize, so a count larger than the file can hold does not allocate five
        // vectors.
        if (uint64_t(header.frames) * FrameBytes > qffields::Remaining(file)) {
            CutShort("a frame record");
            return;
        }
        row.Resize(header.frames);
        // Neither sum can overflow: 65535 frames of 65535 each make 4294836225, which still fits
        // in 32 bits.
        uint32_t stepSum = 0, durationSum = 0;
        for (uint32_t f = 0; f < header.frames; ++f) {
            uint32_t number = 0;
            uint16_t duration = 0, sound = 0;
            int16_t step = 0, x = 0, y = 0;
            if (!qffields::Read(file, number) || !qffields::Read(file, duration) ||
                !qffields::Read(file, step) || !qffields::Read(file, x) || !qffields::Read(file, y) ||
                !qffields::Read(file, sound)) {
                CutShort("a frame record");
                return;
            }
            if (holder && number >= holder->FrameCount()) {
                ReportError(true, kSource, __LINE__,
                            "KTS file %s: frame %u of profile %s is not in the sprite bank", m_path.c_str(),
                            number, m_profile.c_str());
                return;
            }
            row.frames[f] = number;
            row.durations[f] = duration;
            // Widened before abs, because -32768 has no positive counterpart in 16 bits; its 32768
            // does fit the unsigned entry.
            row.steps[f] = static_cast<uint16_t>(std::abs(int32_t(step)));
            row.offsets[f] = QFGeoPoint2D(static_cast<float>(x), static_cast<float>(y));
            row.sounds[f] = sound;
            // Steps add up as unsigned 16-bit values, so a negative step adds 65536 - |step|.
            stepSum += static_cast<uint16_t>(step);
            durationSum += duration == 0 ? 1 : duration;
        }
        // Steps 2, 2 and 4 with durations 0, 3 and 4 give 8 / (1 + 3 + 4) = 1.0. A row without
        // frames has a duration sum of zero and gets speed 0.
        row.speed = durationSum ? static_cast<float>(stepSum) / static_cast<float>(durationSum) : 0.0f;
        // Keeping the low 16 bits brings the sum of signed steps back: 5 and -3 add up as 5 +
        // 65533 = 65538, which is stored as 2.
        row.totalStep = static_cast<uint16_t>(stepSum);
    }
}

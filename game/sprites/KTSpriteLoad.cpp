// A sprite's animations: a profile through the scriptor, an effect element's record of a level
// file, or a table of its own made from runs of consecutive bank frames.

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"
#include "game/app/KTLaunchSettings.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"

namespace {

constexpr const char* kSource = "KTsprite";

// The negated comparison also sends NaN to 0, along with negative sizes. Fractions are cut off, so
// 31.9 gives 31, and anything from 65535 up is held at 0xFFFF.
uint16_t SizeOf(float value)
{
    if (!(value > 0.0f)) return 0;
    return value >= 65535.0f ? 0xFFFF : static_cast<uint16_t>(value);
}

// A length-prefixed name of the effect record.
bool ReadRecordName(QFFile& file, const char* what, std::string& out)
{
    uint16_t length = 0;
    if (!qffields::Read(file, length)) {
        return ReportError(true, kSource, __LINE__, "The effect sprite record ends before its %s", what);
    }
    // Checked before the string is allocated and read, so a damaged length cannot pull in a large
    // part of the file. The caller's string is replaced only after the whole name has been read.
    if (length > KTSprite::MaxRecordName) {
        return ReportError(true, kSource, __LINE__,
                           "The effect sprite record's %s of %u characters is over %u", what, length,
                           KTSprite::MaxRecordName);
    }
    std::string text(length, '\0');
    if (!qffields::ReadBytes(file, text.data(), length)) {
        return ReportError(true, kSource, __LINE__, "The effect sprite record ends inside its %s", what);
    }
    out = std::move(text);
    return true;
}

}  // namespace

// Never shrinks, so frames of 40 by 60 and 50 by 30 together leave 50 by 60, a size that holds
// either.
void KTSprite::GrowTo(uint16_t w, uint16_t h)
{
    width = std::max(width, w);
    height = std::max(height, h);
}

// If the profile is not found, the sprite keeps its present table, name and size. The size only
// grows here, whereas LoadFile replaces it.
void KTSprite::LoadGraphics(uint32_t kind, const std::string& scriptFile, const std::string& profileName,
                            const std::string& palette)
{
    if (!palette.empty() && frameHolder)
        colourTable = frameHolder->LoadGroupFile(g_launchSettings.paletteFolder + palette + ".pal");
    const KTSpriteProfile profile =
        KTSpriteScriptor::GetInstance()->LoadScript(kind, scriptFile, profileName);
    if (!profile.table) return;
    // Released while ownsTable still describes the old table; the flag is cleared afterwards
    // because the new one belongs to the scriptor's profile.
    ReleaseTable();
    ownsTable = 0;
    // Catches any colour table the sprite holds, including one set before this call.
    if (!profile.coded && colourTable != KTFrameHolder::NoDictionary) {
        colourTable = KTFrameHolder::NoDictionary;
        ReportError(
            false, kSource, __LINE__,
            "A custom palette was specified for an uncompressed sprite, the sprite file is %s. Custom color "
            "will be automatically disabled.",
            scriptFile.c_str());
    }
    name = profileName;
    table = profile.table;
    index = profile.index;
    placement.anchor = profile.origin;
    GrowTo(SizeOf(profile.size.x), SizeOf(profile.size.y));
}

// The order matters twice: the names precede the place in the record, and ReadPlacement adds the
// anchor that LoadFile takes from the profile.
bool KTSprite::Load(QFFile& file, uint32_t kind) { return LoadFile(file, kind) && ReadPlacement(file, kind); }

bool KTSprite::LoadFile(QFFile& file, uint32_t kind)
{
    std::string scriptFile, profileName;
    if (!ReadRecordName(file, "sprite-script file name", scriptFile)) return false;
    // Set before the profile is looked up, so that later error reports can name the script file.
    // It holds the script file's name here, not the profile's as after LoadGraphics.
    name = scriptFile;
    if (!ReadRecordName(file, "profile name", profileName)) return false;
    const KTSpriteProfile profile =
        KTSpriteScriptor::GetInstance()->LoadScript(kind, scriptFile, profileName);
    if (!profile.table) return false;
    ReleaseTable();
    ownsTable = 0;
    width = SizeOf(profile.size.x);
    height = SizeOf(profile.size.y);
    table = profile.table;
    index = profile.index;
    placement.anchor = profile.origin;
    return true;
}

bool KTSprite::ReadPlacement(QFFile& file, uint32_t /*kind*/)
{
    int16_t x = 0, y = 0;
    uint16_t h = 0;
    if (!qffields::Read(file, x) || !qffields::Read(file, y) || !qffields::Read(file, h))
        return ReportError(true, kSource, __LINE__, "The effect sprite record of %s ends inside its place",
                           name.c_str());
    const QFGeoVector2D origin = placement.anchor;
    // The height goes into y as well as z: x 100, y 200 and h 30 with an anchor of (5,10) give the
    // world point (105, 240, 30).
    placement.worldPosition = QFVector3(static_cast<float>(x) + origin.x,
                                        static_cast<float>(y) + origin.y + h, static_cast<float>(h));
    // Only the world position is marked valid before Update, since it is the one just written.
    placement.placementFlags = KTPlacementValid::World;
    placement.Update();
    // The effect is drawn in order of its own place until something it stands by gives one.
    SetDepth();
    return true;
}

bool KTSprite::CreateAnimationTable(uint32_t rows)
{
    ReleaseTable();
    // The new table is this sprite's whatever it held before, and a profile's index does not
    // number its rows.
    table = new KTAnimationTable(rows);
    ownsTable = 1;
    index = nullptr;
    // Start from nothing, so that the GrowTo calls in FillRow end at the largest frame of the new
    // table rather than of the old one.
    width = 0;
    height = 0;
    return true;
}

// All checks come before the first write, so a refused call leaves the row as it was. A count of 0
// is accepted and empties the row.
bool KTSprite::FillRow(uint32_t r, uint32_t first, uint32_t count, uint16_t duration, uint16_t step,
                       const std::vector<QFGeoPoint2D>& offsets)
{
    if (r >= RowCount()) {
        return ReportError(false, kSource, __LINE__, "FillRow: sprite %s has no row %u", name.c_str(), r);
    }
    // Added in 64 bits: in 32, a first of 0xFFFFFFFF with a count of 2 would wrap to 1 and pass
    // the check.
    const uint64_t end = uint64_t(first) + count;
    if (!frameHolder || end > frameHolder->FrameCount()) {
        return ReportError(false, kSource, __LINE__,
                           "FillRow: frames %u to %llu are not all in the sprite bank", first,
                           static_cast<unsigned long long>(end));
    }
    // Spare offsets are ignored; too few would be read past their end in the loop below.
    if (offsets.size() < count) {
        return ReportError(false, kSource, __LINE__, "FillRow: %u frames but %zu offsets", count,
                           offsets.size());
    }
    KTAnimationRow& target = (*table)[r];
    target.Resize(count);
    target.keyFrame = 0;
    target.anchor = QFGeoPoint2D(0, 0);
    for (uint32_t i = 0; i < count; ++i) {
        // Frames are consecutive in the bank: a first of 120 and a count of 3 give 120, 121 and
        // 122, each with the same duration and step but its own offset.
        target.frames[i] = first + i;
        target.durations[i] = duration;
        target.steps[i] = step;
        target.offsets[i] = offsets[i];
        target.sounds[i] = 0;
        GrowTo(frameHolder->GetFrameWidth(first + i), frameHolder->GetFrameHeight(first + i));
    }
    return true;
}

// The old table is gone before the arguments are checked, so on failure the sprite is left with a
// new table whose single row was not filled.
bool KTSprite::BuildSingleRowTable(uint32_t first, uint32_t count, uint16_t duration, uint16_t step,
                                   const std::vector<QFGeoPoint2D>& offsets)
{
    CreateAnimationTable(1);
    return FillRow(0, first, count, duration, step, offsets);
}

/*
 * Reads a patch effect's record from a level file, and carries its running state through a saved
 * game's file in either direction. Both paths move one field at a time through Transfer and stop
 * at the first failure, which is reported and returned as false. Fields taken before the failure
 * keep their new values, so an effect that failed to load is partly filled.
 */
#include "tools/RecordingPatchEffect.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSector.h"

namespace fixtures {

namespace {

bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, "KTelementfx", line, "Serialize failed reason is %s", file.ErrorText().c_str());
}

template <class T>
bool Transfer(QFFile& file, T& value)
{
    // A negative result is the failure; the line reported is this one, whichever field was being
    // moved.
    return file.ReadWriteValue(value) >= 0 || Failed(file, __LINE__);
}

constexpr size_t kMaxSpriteName = 131;

bool ReadName(QFFile& file, std::string& name)
{
    uint16_t length = 0;
    if (!Transfer(file, length)) return false;
    // Checked before the string is sized: 131 characters pass, 132 are refused.
    if (length > kMaxSpriteName) {
        return ReportError(false, "KTelementfx", __LINE__,
                           "Serialize failed reason is a sprite name of %u characters (at most %zu)", length,
                           kMaxSpriteName);
    }
    name.assign(length, '\0');
    return length == 0 || file.ReadWrite(name.data(), length) >= 0 || Failed(file, __LINE__);
}

}  // namespace

RecordingPatchEffect::RecordingPatchEffect() = default;

bool RecordingPatchEffect::LoadEffect(QFFile& file, KTFastFindGrid& grid)
{
    if (!ReadName(file, scriptFile) || !ReadName(file, profile)) return false;
    if (!Transfer(file, x) || !Transfer(file, y) || !Transfer(file, height)) return false;
    uint8_t shaded = 0, always = 0;
    if (!Transfer(file, shaded) || !Transfer(file, inWorld) || !Transfer(file, always)) return false;
    shadedDraw = shaded ? 1 : 0;
    alwaysShown = always;
    uint16_t count = 0;
    if (!Transfer(file, count)) return false;
    // A point takes four bytes, so a count of 10 needs 40 bytes left in the file. Testing first
    // keeps a bad count from filling the outline point by point.
    if (static_cast<uint64_t>(count) * 4 > file.Size() - file.Position()) {
        return ReportError(false, "KTelementfx", __LINE__,
                           "Serialize failed reason is an outline of %u points past the end of the file",
                           count);
    }
    outline.clear();
    for (uint32_t i = 0; i < count; ++i) {
        int16_t px = 0, py = 0;
        if (!Transfer(file, px) || !Transfer(file, py)) return false;
        outline.emplace_back(px, py);
    }
    int16_t unused16 = 0;
    uint16_t sectorIndex = 0, unused = 0;
    if (!Transfer(file, unused16) || !Transfer(file, unused16) || !Transfer(file, sectorIndex) ||
        !Transfer(file, unused)) {
        return false;
    }
    QFVector<KTSector*>& sectors = grid.Sectors();
    // An index past the last sector leaves the effect without a sector and does not fail the load.
    sector = sectorIndex < sectors.Count() ? sectors.At(sectorIndex) : nullptr;
    return true;
}

// The same calls serve reading and writing, so their order is the layout. The patch goes through a
// local and is taken over only when reading.
bool RecordingPatchEffect::Serialize(QFFile& file, KTFastFindGrid& grid)
{
    SerializeClassSignature(file, "KTElementFX");
    KTPatch* ref = patch;
    if (!grid.SerializePatchRef(file, ref)) return false;
    if (file.IsReading()) patch = ref;
    if (!Transfer(file, alwaysShown) || !Transfer(file, backgroundDirty)) return false;
    uint8_t on = active ? 1 : 0;
    if (!Transfer(file, on) || !Transfer(file, inWorld)) return false;
    active = on != 0;
    return true;
}

// Does nothing without a patch, or when the patch already is in its target state.
void RecordingPatchEffect::EndOfAnimation()
{
    if (patch && patch->currentState != patch->targetState) patch->NextAnimation(false);
}

}  // namespace fixtures

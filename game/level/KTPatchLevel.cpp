/*
 * Loads patches, grey zones and door data from their level chunks into one shared grid. Patches
 * are registered in the order they are read, and the door records later find them by index in the
 * grid's table, so the patches have to be loaded before the doors. A record that cannot be used is
 * reported as fatal and ends the reading of its chunk.
 */
#include "game/level/KTPatchLevel.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTChunks.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTPatch.h"

namespace {

constexpr uint32_t kPatchVersion = 12;
constexpr uint32_t kGreyZoneVersion = 1;
constexpr uint32_t kDoorVersion = 1;

using KTLevelChunkRead::Left;
using KTLevelChunkRead::Read;
using KTLevelChunkRead::ReadChunkRecords;
using KTLevelChunkRead::ReadCount;
using KTLevelChunkRead::RecordRead;

}  // namespace

void KTPatchLevel::LoadPatches(QFFile& file, const EffectSink& addEffect)
{
    BeginChunk(file, KTChunkTag("PAT "), kPatchVersion);
    // Registration must be possible before a patch is made (the motion chunk comes first): a
    // null patch only runs the grid's check.
    m_grid.RegisterPatch(nullptr, 0);
    uint16_t count = 0;
    if (ReadCount(file, count, 30, "\"PAT \"")) {
        for (uint32_t i = 0; i < count; ++i) {
            auto* patch = new KTPatch;
            bool read = false;
            try {
                read = patch->Load(file, m_grid);
            } catch (...) {
                // A fatal report that returns by throwing (tests) leaves the grid owning what
                // the record made.
                m_grid.RegisterPatch(patch, 0);
                throw;
            }
            // Registered even when cut short, so that the grid owns what the record made.
            m_grid.RegisterPatch(patch, patch->floor <= m_grid.FloorCount() ? patch->floor : 0);
            // The patch stays registered on this path; the records after it are not read and the
            // sink is not called for it.
            if (!read) {
                ReportError(true, "KTFastFindGrid", __LINE__,
                            "VERBOTEN : \"PAT \" : patch %u of %u is cut short !", i, count);
                return;
            }
            // The sink sees only patches that were read in full and already belong to the grid. An
            // empty sink, the default, is skipped.
            if (addEffect) addEffect(*patch);
        }
    }
    EndChunk(file);
}

void KTPatchLevel::LoadGreyZones(QFFile& file, int32_t viewSurface, int32_t levelSurface)
{
    ReadChunkRecords(file, "GRYZ", kGreyZoneVersion, 16, [&](uint32_t i, uint32_t count) {
        auto zone = std::make_unique<KTGreyZone>();
        if (!zone->Load(file, m_grid)) {
            ReportError(true, "KTFastFindGrid", __LINE__, "VERBOTEN : GRYZ : grey zone %u of %u is refused !",
                        i, count);
            // The zone is still held by the unique_ptr here, so a refused one is freed on return.
            return RecordRead::Abandon;
        }
        zone->SetSurfaces(viewSurface, levelSurface);
        // Ownership is given up only now, after the zone has loaded and has its surfaces.
        m_grid.AddGreyZone(zone.release());
        return RecordRead::Next;
    });
}

void KTPatchLevel::LoadDoors(QFFile& file, const ProfileLookup& findProfile)
{
    QFVector<KTPatch*>& patches = m_grid.Patches();
    // A record takes 14 bytes: 4 for the index, 4 for the profile id, 1 each for soldiers and
    // civilians, and 4 for the state.
    ReadChunkRecords(file, "RDOR", kDoorVersion, 14, [&](uint32_t, uint32_t) {
        uint32_t index = 0, profileId = 0, state = 0;
        uint8_t soldiers = 0, civilians = 0;
        if (!Read(file, index) || !Read(file, profileId) || !Read(file, soldiers) || !Read(file, civilians) ||
            !Read(file, state)) {
            return RecordRead::Stop;
        }
        // The index is unsigned, so the upper bound is enough: with 5 patches, 4 is the last one
        // accepted.
        if (index >= patches.Count()) {
            ReportError(true, "KTFastFindGrid", __LINE__, "VERBOTEN : RDOR : patch %u of %u does not exist !",
                        index, patches.Count());
            return RecordRead::Abandon;
        }
        KTPatch* patch = patches.At(index);
        patch->SetDoorKey(findProfile ? findProfile(profileId) : nullptr);
        int32_t restrictions = 0;
        // The record stores who may pass, the flags who is refused, so a zero byte sets a bit.
        // Soldiers 0 and civilians 1 give the Soldiers flag alone.
        if (soldiers == 0) restrictions |= KTDoorRefuse::Soldiers;
        if (civilians == 0) restrictions |= KTDoorRefuse::Civilians;
        // Only states 0 and 2 act on the patch; with any other value it stays as it was loaded.
        if (state == 0)
            patch->PlayAnimation(1, false);
        else if (state == 2)
            patch->SetLocked(1);
        patch->SetDoorFlags(restrictions);
        return RecordRead::Next;
    });
}

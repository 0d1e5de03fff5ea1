// The grid's registration of patches and grey zones, and the index lookups the patch records
// use.

#include "game/level/CKTMask.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPatchSector.h"
#include "game/level/KTSightObstacle.h"

// Enters patches and grey zones into the grid's tables and looks up masks and sight obstacles by
// index. Registration covers the patch, then the sectors of its states, then its trigger sector.
// The lookups read m_compiledFloors when it is set and m_floorRecords otherwise, and an index out
// of range yields null.
void KTFastFindGrid::RegisterPatch(KTPatch* patch, uint16_t floor)
{
    CheckRegistration(floor);
    if (!patch) return;
    AddPatch(patch, floor, true);
    for (uint32_t s = 0; s < patch->states.Count(); ++s) {
        const QFVector<KTPatchSector*>& sectors = patch->states.At(s).sectors;
        for (uint32_t i = 0; i < sectors.Count(); ++i) RegisterSector(sectors.At(i), floor, true);
    }
    if (patch->triggerSector) {
        RegisterSector(patch->triggerSector, floor, true);
        // Only the trigger sector has its lines registered here; the sectors of the states are
        // entered without theirs.
        RegisterSectorLines(patch->triggerSector, floor, true);
    }
    // The second sector is registered nowhere, but the table owns it like the others.
    if (KTSector* second = patch->secondSector) {
        while (m_sectors.Count() < second->id) m_sectors.Add(nullptr);
        // The table is indexed by sector id, so gaps are padded with null first: with 3 entries
        // and id 5, slots 3 and 4 become null and the sector is added as slot 5. An id already
        // covered has its slot overwritten.
        if (m_sectors.Count() == second->id)
            m_sectors.Add(second);
        else
            m_sectors.SetAt(second->id, second);
    }
}

void KTFastFindGrid::AddGreyZone(KTGreyZone* zone)
{
    if (zone) m_greyZones.Add(zone);
}

CKTMask* KTFastFindGrid::FloorMask(uint16_t floor, uint32_t index) const
{
    if (m_compiledFloors) {
        // The floor equal to m_floorCount is accepted, so the compiled array must hold
        // m_floorCount + 1 entries.
        if (floor > m_floorCount || index >= m_compiledFloors[floor].masks.count) return nullptr;
        return m_compiledFloors[floor].masks.items[index];
    }
    if (floor >= m_floorRecords.size() || index >= m_floorRecords[floor].masks.Count()) return nullptr;
    return m_floorRecords[floor].masks.At(index);
}

uint32_t KTFastFindGrid::FloorMaskCount(uint16_t floor) const
{
    if (m_compiledFloors) return floor <= m_floorCount ? m_compiledFloors[floor].masks.count : 0;
    return floor < m_floorRecords.size() ? m_floorRecords[floor].masks.Count() : 0;
}

KTSightObstacle* KTFastFindGrid::FloorSightObstacle(uint32_t index) const
{
    // Sight obstacles are read from floor 0 alone, whichever storage is in use.
    if (m_compiledFloors)
        return index < m_compiledFloors[0].obstacles.count ? m_compiledFloors[0].obstacles.items[index]
                                                           : nullptr;
    if (m_floorRecords.empty() || index >= m_floorRecords[0].obstacles.Count()) return nullptr;
    return m_floorRecords[0].obstacles.At(index);
}

uint32_t KTFastFindGrid::FloorSightObstacleCount() const
{
    if (m_compiledFloors) return m_compiledFloors[0].obstacles.count;
    return m_floorRecords.empty() ? 0 : m_floorRecords[0].obstacles.Count();
}

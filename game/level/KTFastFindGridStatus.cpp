// The level's part of a savegame: what changes while the mission runs. The counts come from the
// level both sides load, so only the static repulsive points, which the scripts make and
// remove, carry one.

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSector.h"

namespace {

bool Failed(QFFile& file, int32_t line)
{
    return ReportError(false, "KTFastFindGrid", line, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

}  // namespace

// One routine both saves and loads, with the direction taken from the file. The order patches,
// gates, sectors, grey zones, static points is the format itself, so moving a step here makes
// every later part read the wrong bytes. A false return during loading leaves the parts already
// read in place.
bool KTFastFindGrid::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTFastFindGrid");
    const bool reading = file.IsReading();
    // The floors run from 0 to m_floorCount inclusive: a count of 2 means floors 0, 1 and 2. With
    // no floors set, no patch is visited.
    const uint32_t floors = m_floorsSet ? static_cast<uint32_t>(m_floorCount) + 1 : 0;
    // Hides which of the two patch stores is in use; visit gets the number of patches and a
    // function that fetches one by index.
    auto floorPatches = [&](uint32_t f, auto visit) {
        if (m_compiledFloors) {
            const KTCompiledList<KTPatch>& list = m_compiledFloors[f].patches;
            return visit(list.count, [&](uint32_t i) { return list.items[i]; });
        }
        const QFVector<KTPatch*>& list = m_floorRecords[f].patches;
        return visit(list.Count(), [&](uint32_t i) { return list.At(i); });
    };
    if (reading) {
        // Every patch stops before any reads its state.
        for (uint32_t f = 0; f < floors; ++f) {
            floorPatches(f, [](uint32_t n, auto at) {
                // Counts down without the unsigned index passing zero: 3 patches give 2, 1, 0, and
                // an empty floor gives none.
                for (uint32_t i = n; i-- > 0;) at(i)->Stop();
                return true;
            });
        }
    }
    for (uint32_t f = 0; f < floors; ++f) {
        const bool ok = floorPatches(f, [&](uint32_t n, auto at) {
            for (uint32_t i = 0; i < n; ++i) {
                if (!at(i)->Serialize(file, *this)) return false;
            }
            return true;
        });
        if (!ok) return false;
    }
    for (uint32_t i = 0; i < m_gates.Count(); ++i) {
        // An empty slot writes nothing, not even a marker, so the same slots must be empty when
        // the game is loaded.
        if (m_gates.At(i) && !m_gates.At(i)->Serialize(file)) return false;
    }
    for (uint32_t i = 0; i < m_sectors.Count(); ++i) {
        if (m_sectors.At(i) && !m_sectors.At(i)->Serialize(file)) return false;
    }
    for (uint32_t i = 0; i < m_greyZones.Count(); ++i) {
        if (m_greyZones.At(i)) m_greyZones.At(i)->Serialize(file);
    }

    if (!reading) {
        uint32_t count = static_cast<uint32_t>(m_staticPoints.size());
        if (file.ReadWriteValue(count) < 0) return Failed(file, __LINE__);
        for (uint32_t i = 0; i < count; ++i) {
            m_staticPoints[i].Serialize(file);
            uint16_t floor = m_staticPointFloors[i];
            if (file.ReadWriteValue(floor) < 0) return Failed(file, __LINE__);
        }
        return true;
    }
    // Loading replaces the points, and both lists are emptied together because index i in one
    // belongs to index i in the other.
    m_staticPoints.clear();
    m_staticPointFloors.clear();
    uint32_t count = 0;
    if (file.ReadWriteValue(count) < 0) return Failed(file, __LINE__);
    for (uint32_t i = 0; i < count; ++i) {
        KTRepulsivePoint point;
        point.Serialize(file);
        uint16_t floor = 0;
        if (file.ReadWriteValue(floor) < 0) return Failed(file, __LINE__);
        // Added only once the floor has been read, so a failed read leaves the two lists equally
        // long.
        m_staticPoints.push_back(point);
        m_staticPointFloors.push_back(floor);
    }
    return true;
}

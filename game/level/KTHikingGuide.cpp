/*
 * Reads routes of way points from a mission stream, ties each point to a sector and, where it
 * names one, to a script, and saves the points' state. LoadChunk and LoadWays both replace the
 * guide's ways through LoadWay, which calls KTWayPoint::Load for each point; a result of 0 travels
 * up this chain and ends the load. The level grid must exist first, because a point reads its
 * sector through it. SnapWayPointsToDoors works on ways already loaded and on the gates the grid
 * holds by then.
 */
#include "game/level/KTHikingGuide.h"
#include "game/level/KTCurrentLevel.h"

#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTChunks.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTPathScriptProxy.h"

namespace {

// Not owned: the guide built last, unless KTSetCurrentWays has put another one here.
KTHikingGuide* g_current = nullptr;

using KTLevelChunkRead::Left;

template <class T>
bool Field(QFFile& file, T& value, const char* source)
{
    return file.ReadWriteValue(value) >= 0 ||
           ReportError(false, source, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

}  // namespace

uint32_t KTWayPoint::Load(QFFile& file)
{
    int16_t px = 0, py = 0;
    if (!Field(file, px, "KTpath") || !Field(file, py, "KTpath")) return 0;
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) {
        ReportError(false, "KTpath", __LINE__, "Serialize failed reason is %s",
                    "no level grid for a way point");
        return 0;
    }
    if (!grid->SerializeSectorIndex(file, sector)) return 0;
    if (!Field(file, layer, "KTpath") || !Field(file, hasScript, "KTpath") ||
        !Field(file, dataLength, "KTpath")) {
        return 0;
    }
    x = px;
    y = py;
    // Checked before the buffer is sized, so a damaged length cannot ask for more memory than the
    // file has bytes left.
    if (dataLength > Left(file)) {
        ReportError(false, "KTpath", __LINE__,
                    "Serialize failed reason is a way point's %u data bytes do not fit in the %u left",
                    dataLength, Left(file));
        return 0;
    }
    std::vector<uint8_t> data(dataLength);
    if (dataLength > 0 && file.ReadWrite(data.data(), dataLength) < 0) {
        ReportError(false, "KTpath", __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
        return 0;
    }
    commandData.clear();
    scriptName.clear();
    if (dataLength > 0) {
        if (hasScript) {
            // The name is stored zero-terminated; what follows a zero is not part of it.
            size_t n = 0;
            while (n < data.size() && data[n] != 0) ++n;
            scriptName.assign(reinterpret_cast<const char*>(data.data()), n);
            // With scripts off the name is kept but not bound, and the point still loads.
            if (ScriptsOn()) {
                if (!BindClass(scriptName)) {
                    ReportError(true, "KTpath", __LINE__,
                                "Structural error in KTD, a Waypoint has got a script reference that does "
                                "not exist !");
                    return 0;
                }
                KTPathScriptProxy(this).Initialize();
            }
        } else {
            commandData = std::move(data);
        }
    }
    return HeadBytes + dataLength;
}

bool KTWayPoint::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTWayPoint");
    return SerializeSavedState(file, ScriptsOn() && hasScript == 1);
}

KTHikingGuide::KTHikingGuide() { g_current = this; }

void KTSetCurrentWays(KTHikingGuide* guide) { g_current = guide; }

KTHikingGuide::~KTHikingGuide()
{
    m_ways.clear();
    // Another guide may have become current in the meantime, and it must stay so when this one
    // dies.
    if (g_current == this) g_current = nullptr;
}

KTHikingGuide* KTHikingGuide::Current() { return g_current; }

void KTHikingGuide::LoadChunk(QFFile& file)
{
    BeginChunk(file, KTChunkTag("PWAY"), 2);
    m_ways.clear();
    changed = true;
    uint16_t count = 0;
    if (Field(file, count, "KTHikingGuide")) {
        for (uint32_t i = 0; i < count; ++i) {
            // After a failed way the file no longer stands at the start of a way record, so
            // reading on would take stray bytes for a count. The ways read so far stay.
            if (LoadWay(file) == 0) break;
        }
    }
    EndChunk(file);
}

uint32_t KTHikingGuide::LoadWays(QFFile& file)
{
    uint32_t version = 0;
    if (!Field(file, version, "KTHikingGuide")) return 0;
    file.SetVersion(version);
    if (version != 1) {
        ReportError(true, "KTHikingGuide", __LINE__,
                    "Version Check Failed on %s (file version %u, expected version %u).", "Hunk Ways",
                    version, 1u);
        return 0;
    }
    m_ways.clear();
    uint16_t count = 0;
    // Only the four version bytes were read at this point.
    if (!Field(file, count, "KTHikingGuide")) return 4;
    uint32_t bytes = 4 + 2;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t n = LoadWay(file);
        if (n == 0) break;
        bytes += n;
    }
    return bytes;
}

uint32_t KTHikingGuide::LoadWay(QFFile& file)
{
    uint16_t count = 0;
    if (!Field(file, count, "KTHikingGuide")) return 0;
    // A point takes at least HeadBytes, so this is the smallest size the way can have. The product
    // is taken in 64 bits so that it cannot wrap.
    if (static_cast<uint64_t>(count) * KTWayPoint::HeadBytes > Left(file)) {
        ReportError(false, "KTHikingGuide", __LINE__,
                    "Serialize failed reason is PWAY : %u way points do not fit in the %u bytes left", count,
                    Left(file));
        return 0;
    }
    auto way = std::make_unique<Way>();
    uint32_t bytes = 2;
    for (uint32_t i = 0; i < count; ++i) {
        auto point = std::make_unique<KTWayPoint>();
        const uint32_t n = point->Load(file);
        if (n == 0) {
            // The points read before the failure are kept as a shorter, possibly empty way; the 0
            // still tells the caller to stop.
            m_ways.push_back(std::move(way));
            return 0;
        }
        bytes += n;
        way->push_back(std::move(point));
    }
    // 256 points use the indices 0 to 255, which fit in a byte; the last index of a way with 257
    // does not. Such a way is reported but still loaded.
    if (count > MaxSavedPoints) {
        // A traveller's cursor is saved as one byte per index.
        ReportError(false, "KTHikingGuide", __LINE__,
                    "ACHTUNG : PWAY : way %u has %u points, a way of more than %u points cannot be followed "
                    "across a save !",
                    static_cast<uint32_t>(m_ways.size()), count, MaxSavedPoints);
    }
    m_ways.push_back(std::move(way));
    return bytes;
}

void KTHikingGuide::SnapWayPointsToDoors(KTFastFindGrid& grid)
{
    QFVector<KTGateBase*>& gates = grid.Gates();
    for (const std::unique_ptr<Way>& way : m_ways) {
        for (const std::unique_ptr<KTWayPoint>& point : *way) {
            for (uint32_t i = 0; i < gates.Count(); ++i) {
                KTGateBase* gate = gates.At(i);
                if (!gate || gate->kind != KTGateKind::Door ||
                    static_cast<KTDoor*>(gate)->type != KTDoorType::Entrance)
                    continue;
                const float dx = std::fabs(gate->endB.x - point->x), dy = std::fabs(gate->endB.y - point->y);
                // The larger of the two axis distances counts, so the range is a square: offsets
                // (4, 5) snap, (6, 0) does not.
                if ((dx > dy ? dx : dy) > SnapRange) continue;
                point->x = gate->endA.x;
                point->y = gate->endA.y;
                point->layer = gate->endA.layer;
                point->sector = gate->endA.sector;
                // The first matching door in table order wins. Going on would test the moved point
                // against later doors from its new place and could move it again.
                break;
            }
        }
    }
}

int32_t KTHikingGuide::IndexOfWay(const Way* way) const
{
    for (size_t i = 0; i < m_ways.size(); ++i) {
        if (m_ways[i].get() == way) return static_cast<int32_t>(i);
    }
    return -1;
}

bool KTHikingGuide::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTHikingGuide");
    bool ok = true;
    for (const std::unique_ptr<Way>& way : m_ways) {
        // The call stands before ok, so a failure does not cut the remaining points out of the
        // stream. No counts are stored: reading needs the same ways, in the same order, already
        // loaded.
        for (const std::unique_ptr<KTWayPoint>& point : *way) ok = point->Serialize(file) && ok;
    }
    return ok;
}

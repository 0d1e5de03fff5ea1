#include "game/level/KTLevelZoneReader.h"

#include <memory>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTChunks.h"
#include "game/level/CKTMask.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTJumpGate.h"
#include "game/level/KTJumpLine.h"
#include "game/level/KTJumpZone.h"
#include "game/level/KTLevelChunkRead.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSectorScript.h"

namespace {

constexpr uint32_t kJumpVersion = 3;
constexpr uint32_t kMaskVersion = 1;
constexpr uint32_t kScriptVersion = 1;

using KTLevelChunkRead::Left;
using KTLevelChunkRead::Read;
using KTLevelChunkRead::ReadCount;
using KTLevelChunkRead::ReadCountInChunk;

}  // namespace

void KTLevelZoneReader::Adopt(KTSector* sector)
{
    QFVector<KTSector*>& table = m_grid.Sectors();
    while (table.Count() < sector->id) table.Add(nullptr);
    if (table.Count() == sector->id) {
        table.Add(sector);
    } else {
        table.SetAt(sector->id, sector);
    }
}

void KTLevelZoneReader::LoadJumpZones(QFFile& file)
{
    BeginChunk(file, KTChunkTag("JZ  "), kJumpVersion);
    QFVector<KTJumpZone*> zones;
    bool ok = true;
    uint16_t zoneCount = 0;
    ok = ReadCountInChunk(file, zoneCount, 7, "JZ  ");
    for (uint32_t i = 0; ok && i < zoneCount; ++i) {
        auto* zone = new KTJumpZone;
        Adopt(zone);  // the table owns it from here, read or not
        ok = zone->Load(file, m_grid, true);
        if (ok) zones.Add(zone);
    }
    uint16_t pairCount = 0;
    ok = ok && ReadCountInChunk(file, pairCount, 2 * KTJumpLine::RecordBytes + 1, "JZ  ");
    for (uint32_t i = 0; ok && i < pairCount; ++i) {
        auto a = std::make_unique<KTJumpLine>();
        auto b = std::make_unique<KTJumpLine>();
        uint8_t value = 0;
        if (a->Load(file, zones) == 0 || b->Load(file, zones) == 0 || !Read(file, value)) {
            // A line that joined its zone before the pair failed must leave it again.
            for (KTJumpLine* line : {a.get(), b.get()}) {
                if (line->zone && line->zone->jumpLines.Count() > 0 &&
                    line->zone->jumpLines.At(line->zone->jumpLines.Count() - 1) == line) {
                    line->zone->jumpLines.RemoveAt(line->zone->jumpLines.Count() - 1);
                }
            }
            ok = false;
            break;
        }
        a->partner = b.get();
        b->partner = a.get();
        a->pairValue = b->pairValue = value;
        a->landingFloor = b->zone->layer;
        a->area = b->zone->area;
        b->landingFloor = a->zone->layer;
        b->area = a->zone->area;
        if (a->landingFloor > m_grid.FloorCount() || b->landingFloor > m_grid.FloorCount()) {
            ReportError(true, "KTFastFindGrid", __LINE__,
                        "VERBOTEN : JZ   : a jump zone lies on floor %u of a level of %u floors !",
                        a->landingFloor > b->landingFloor ? a->landingFloor : b->landingFloor,
                        m_grid.FloorCount());
            return;
        }
        // Each line is handed over once the line table holds it (a refused registration is a
        // fatal report, which may throw), and only then does its landing area list it.
        m_grid.RegisterLine(a.get(), a->landingFloor, true);
        KTJumpLine* la = a.release();
        m_grid.RegisterLine(b.get(), b->landingFloor, true);
        KTJumpLine* lb = b.release();
        if (la->area) la->area->landingJumpLines.Add(la);
        if (lb->area) lb->area->landingJumpLines.Add(lb);
        m_grid.Gates().Add(new KTJumpGate(la, lb));
    }
    if (ok) {
        for (uint32_t i = 0; i < zones.Count(); ++i) {
            KTJumpZone* zone = zones.At(i);
            zone->ComputeHeights();
            m_grid.RegisterSector(zone, zone->layer, true);
            if (zone->jumpLines.Count() == 0) {
                const QFGeoPoint2D first =
                    zone->outline.PointCount() > 0 ? zone->outline.Point(0) : QFGeoPoint2D();
                ReportError(true, "KTFastFindGrid", __LINE__,
                            "AUF WIEDERSEHEN : Jump-zone (%f,%f) has no jump-line !",
                            static_cast<double>(first.x), static_cast<double>(first.y));
                return;
            }
        }
    }
    EndChunk(file);
}

void KTLevelZoneReader::LoadMasks(QFFile& file)
{
    BeginChunk(file, KTChunkTag("MASK"), kMaskVersion);
    uint16_t count = 0;
    if (ReadCount(file, count, 13, "MASK")) {
        for (uint32_t i = 0; i < count; ++i) {
            uint16_t floor = 0;
            if (!Read(file, floor)) break;
            auto mask = std::make_unique<CKTMask>();
            if (!mask->Load(file, m_grid)) break;
            if (floor > m_grid.FloorCount()) {
                ReportError(false, "KTFastFindGrid", __LINE__,
                            "VERBOTEN : MASK : mask %u lies on floor %u of a level of %u floors !", i, floor,
                            m_grid.FloorCount());
                break;
            }
            // A refused registration is a fatal report, which may throw: the mask is handed over
            // only once the floor's list holds it.
            m_grid.RegisterMask(mask.get(), floor, true);
            CKTMask* kept = mask.release();  // the floor's list owns it
            if (kept->kind & KTMaskFlags::Outline2) m_grid.RegisterMask(kept, m_grid.FloorCount(), false);
        }
    }
    EndChunk(file);
}

void KTLevelZoneReader::LoadScriptSectors(QFFile& file)
{
    BeginChunk(file, KTChunkTag("SCRP"), kScriptVersion);
    bool ok = true;
    uint16_t points = 0;
    ok = ReadCount(file, points, 8, "SCRP");
    for (uint32_t i = 0; ok && i < points; ++i) {
        auto point = std::make_unique<KTMapPointRef>();
        ok = point->Load(file);
        if (!ok) break;
        if (point->layer > m_grid.FloorCount()) {
            ReportError(false, "KTFastFindGrid", __LINE__,
                        "VERBOTEN : SCRP : script point %u lies on floor %u of a level of %u floors !", i,
                        point->layer, m_grid.FloorCount());
            ok = false;
            break;
        }
        m_grid.RegisterPoint(point.get(), point->layer, true);
        KTMapPointRef* kept = point.release();  // the floor's list owns it
        m_grid.ScriptObjects().Add(KTScriptObjectRef{&kept->script, nullptr, kept});
    }
    uint16_t sectors = 0;
    ok = ok && ReadCount(file, sectors, 7, "SCRP");
    for (uint32_t i = 0; ok && i < sectors; ++i) {
        auto* sector = new KTSectorScript;
        Adopt(sector);  // the table owns it while it is read
        ok = sector->LoadRecord(file, m_grid, false);
        if (!ok) break;
        if (!sector->hasScript) sector->kind &= ~KTSectorKind::Lined;
        // A sector left unregistered leaves the table again, its slot with it: the level's
        // savegame part holds the sectors of the table, and this one is in no cell to change. The
        // next sector takes its id, so that ids stay the table's positions; the grid still owns
        // it, and its script entry stays.
        const auto unlist = [&] {
            QFVector<KTSector*>& table = m_grid.Sectors();
            if (sector->id + 1 == table.Count() && sector->id + 1 == KTLevelCounters::sectorId) {
                table.RemoveAt(sector->id);
                --KTLevelCounters::sectorId;
            } else {
                table.SetAt(sector->id, nullptr);
            }
            m_grid.KeepUnlisted(sector);
        };
        if (sector->outline.PointCount() < 3) {
            ReportError(false, "KTFastFindGrid", __LINE__,
                        "ACHTUNG : Script sector with less than 3 points !");
            unlist();
        } else if (sector->layer > m_grid.FloorCount()) {
            ReportError(false, "KTFastFindGrid", __LINE__,
                        "VERBOTEN : SCRP : script sector %u lies on floor %u of a level of %u floors !", i,
                        sector->layer, m_grid.FloorCount());
            unlist();
        } else {
            m_grid.RegisterSector(sector, sector->layer, true);
            m_grid.RegisterSectorLines(sector, sector->layer, true);
        }
        m_grid.ScriptObjects().Add(KTScriptObjectRef{nullptr, sector});
    }
    EndChunk(file);
}

/*
 * Loads jump zones and their lines, joins two lines with a gate, and picks the line an actor
 * should jump from. Order matters: a zone is read after the area it names, a line after its zone,
 * and a gate is built once both lines have their area and landing floor. ComputeHeights compares
 * partners, so it needs the lines paired. FindJumpLine then filters through IsLineEligible, which
 * asks the line's gate.
 */
#include "game/level/KTJumpZone.h"

#include <limits>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTJumpGate.h"
#include "game/level/KTJumpLine.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTSectorMotionArea.h"

namespace {

template <class T>
bool Read(QFFile& file, T& value)
{
    return file.ReadWriteValue(value) >= 0 ||
           ReportError(false, "KTJumpZone", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}

}  // namespace

bool KTJumpZone::Load(QFFile& file, KTFastFindGrid& grid, bool clamp)
{
    if (!KTSector::Load(file, grid, clamp)) return false;
    uint16_t areaIndex = 0;
    if (!Read(file, areaIndex) || !Read(file, layer) || !Read(file, jumpFlag)) return false;
    QFVector<KTSector*>& table = grid.Sectors();
    // Only sectors already in the table can be named, so the walkable areas must come before the
    // jump zones.
    area = areaIndex < table.Count() ? AsMotionArea(table.At(areaIndex)) : nullptr;
    if (!area) {
        return ReportError(false, "KTJumpZone", __LINE__,
                           "VERBOTEN : JZ   : sector %u is no walkable area of the %u sectors read so far !",
                           areaIndex, table.Count());
    }
    return true;
}

void KTJumpZone::ComputeHeights()
{
    heightDifferences.Clear();
    for (uint32_t i = 0; i < jumpLines.Count(); ++i) {
        KTJumpLine* line = jumpLines.At(i);
        const float d = line->partner ? line->partner->startHeight - line->startHeight : 0.0f;
        // Added for lines without a partner too, so that index i means the same line in both
        // lists; HeightDifferenceOf relies on this.
        heightDifferences.Add(d);
        const bool partnerFlag = line->partner && line->partner->zone && line->partner->zone->jumpFlag;
        // The difference is negative when the partner lies lower: from height 100 to 20 it is -80.
        // The flag of either zone is enough. The value is only ever set here, not cleared.
        if (d < JumpDownHeight && (jumpFlag || partnerFlag)) line->usable = 1;
    }
}

float KTJumpZone::HeightDifferenceOf(const KTJumpLine* line) const
{
    // The second bound covers lines added since the last ComputeHeights, which get 0.
    for (uint32_t i = 0; i < jumpLines.Count() && i < heightDifferences.Count(); ++i) {
        if (jumpLines.At(i) == line) return heightDifferences.At(i);
    }
    return 0.0f;
}

bool KTJumpZone::IsLineEligible(const KTJumpLine* line, const KTLevelActor* actor, uint8_t flag) const
{
    if (!line || !line->gate || !actor) return false;
    // Jump lines are built without an owner sector: a line stands in the area its zone lies in.
    const KTSector* standing = line->owner ? line->owner : static_cast<const KTSector*>(area);
    if (actor->MapPosition().sector != standing) return false;
    return line->gate->CanPass(line == line->gate->lineB ? 1 : 0, actor, flag);
}

KTJumpLine* KTJumpZone::FindJumpLine(const KTLevelActor* actor, const QFGeoPoint2D& from,
                                     const QFGeoPoint2D& to, uint8_t flag) const
{
    KTJumpLine* best = nullptr;
    float bestCost = std::numeric_limits<float>::max();
    for (uint32_t i = 0; i < jumpLines.Count(); ++i) {
        KTJumpLine* line = jumpLines.At(i);
        if (!IsLineEligible(line, actor, flag) || !line->partner) continue;
        // Squared distances are summed, which favours a balanced route: legs of 3 and 4 cost 25
        // and beat legs of 0 and 6 at 36, though their plain sum is longer.
        const float cost = (line->partner->Midpoint() - to).LengthSquared(1.0f) +
                           (line->Midpoint() - from).LengthSquared(1.0f);
        // On equal cost the earlier line stays; with no eligible line the result is null.
        if (cost < bestCost) {
            bestCost = cost;
            best = line;
        }
    }
    return best;
}

uint32_t KTJumpLine::Load(QFFile& file, const QFVector<KTJumpZone*>& zones)
{
    int16_t x1 = 0, y1 = 0, h1 = 0, x2 = 0, y2 = 0, h2 = 0;
    uint16_t zoneIndex = 0;
    auto read = [&](auto& v) {
        return file.ReadWriteValue(v) >= 0 ||
               ReportError(false, "KTJumpLine", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    };
    if (!read(x1) || !read(y1) || !read(h1) || !read(x2) || !read(y2) || !read(h2) || !read(zoneIndex))
        return 0;
    // Tested before anything is stored, so a refused line joins no zone.
    if (zoneIndex >= zones.Count()) {
        ReportError(false, "KTJumpLine", __LINE__, "VERBOTEN : JZ   : jump line names zone %u of %u !",
                    zoneIndex, zones.Count());
        return 0;
    }
    Set(QFGeoPoint2D(x1, y1), QFGeoPoint2D(x2, y2), nullptr);
    startHeight = h1;
    endHeight = h2;
    zone = zones.At(zoneIndex);
    // The zone keeps the bare pointer, so the line must stay at this address while the zone uses
    // its list.
    zone->jumpLines.Add(this);
    return RecordBytes;
}

QFGeoPoint2D KTJumpLine::Midpoint() const
{
    return QFGeoPoint2D((P1().x + P2().x) * 0.5f, (P1().y + P2().y) * 0.5f);
}

KTJumpGate::KTJumpGate(KTJumpLine* a, KTJumpLine* b) : lineA(a), lineB(b)
{
    kind = KTGateKind::Jump;
    restricted = 1;
    const QFGeoPoint2D ma = a->Midpoint(), mb = b->Midpoint();
    // Floor and area are copied now; changing them on the line later does not move the gate's
    // ends.
    endA = KTMapPosition(ma.x, ma.y, a->landingFloor, a->area);
    endB = KTMapPosition(mb.x, mb.y, b->landingFloor, b->area);
    if (a->area) a->area->AddLink(this, false);
    if (b->area) b->area->AddLink(this, true);
    // The fixed surcharge makes even a short jump dear: midpoints 50 apart cost 250.
    crossingCost = (mb - ma).Length(1.0f) + JumpCost;
    a->gate = this;
    b->gate = this;
}

bool KTJumpGate::CanPass(uint8_t, const KTLevelActor* actor, uint8_t) const
{
    // Side and reinforcement flag play no part, so both directions are open to the same actors; a
    // null actor is refused.
    return actor && KTElementKind::IsPlayerCharacter(actor->KindWord());
}

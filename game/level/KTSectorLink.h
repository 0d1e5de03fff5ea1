#pragma once
// A gate as an actor crosses it: side A (end A) and side B (end B), each a point with its floor
// and area, a middle point the crossing walks through, and a kind (0 to 10) that says how it is
// walked. Areas keep their links as {gate, side} entries (KTAreaLink), so a crossing tells the
// areas through their gate operations. A door is a link whose middle is its door point and whose
// kind is its type.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/level/KTGateBase.h"

// How a link is walked, by its kind.
namespace KTLinkKind {
constexpr int32_t Last = 10;
// 1, 2, 8 and 9: a walk with a pause at the middle for player characters.
constexpr bool IsPausedWalk(int32_t kind) { return kind == 1 || kind == 2 || kind == 8 || kind == 9; }
// 4, 5 and 6: the lift's doors, walked with the command's crossing action.
constexpr bool IsLiftDoor(int32_t kind) { return kind >= 4 && kind <= 6; }
// 0, 3, 7 and 10: a plain walk (round the corner where an area has the corner flag).
constexpr bool IsPlain(int32_t kind) { return kind == 0 || kind == 3 || kind == 7 || kind == 10; }
}  // namespace KTLinkKind

class KTSectorLink : public KTGateBase {
public:
    QFGeoPoint2D middle;
    int32_t linkKind = 0;

    // side 0 stands at end A and crosses to end B; side 1 the other way.
    const KTMapPosition& NearSide(uint32_t side) const { return side ? endB : endA; }
    const KTMapPosition& FarSide(uint32_t side) const { return side ? endA : endB; }
    // A plain link lets everybody pass, whatever the reinforcement setting.
    bool CanPass(uint8_t side, const KTLevelActor* actor, uint8_t allowReinforcement) const override;
    virtual QFGeoPoint2D MiddlePoint() const { return middle; }
    virtual int32_t LinkKind() const { return linkKind; }
};

// The corner flag of an area: the level's corner records gave it loose corner lines.
class KTSector;
bool HasCornerFlag(const KTSector* sector);
// The lift state of an area: the lift's level value, 0 for an area that is no lift.
int32_t LiftStateOf(const KTSector* sector);

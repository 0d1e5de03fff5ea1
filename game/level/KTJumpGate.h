#pragma once
// The gate of a pair of jump lines: end A at line A's midpoint in its landing area, end B at
// line B's. Only player characters jump.

#include "game/level/KTGateBase.h"

class KTJumpLine;

class KTJumpGate : public KTGateBase {
public:
    static constexpr float JumpCost = 200.0f;

    KTJumpLine* lineA = nullptr;
    KTJumpLine* lineB = nullptr;

    // Links both landing areas to the gate (A side 0, B side 1) and points both lines at it.
    KTJumpGate(KTJumpLine* a, KTJumpLine* b);
    bool CanPass(uint8_t side, const KTLevelActor* actor, uint8_t allowReinforcement) const override;
};

/*
 * Holds the pointer to the running world and answers a proximity query by scanning that world's
 * actors until one qualifies.
 */
#include "game/level/KTLevelWorld.h"

#include "game/level/KTLevelActor.h"

namespace {
KTLevelWorld* g_world = nullptr;
}

KTLevelWorld* KTLevelWorld::Current() { return g_world; }
void KTLevelWorld::SetCurrent(KTLevelWorld* world) { g_world = world; }

bool KTLevelWorld::IsPlayerCharacterNear(const QFGeoPoint2D& point, float range) const
{
    constexpr float kSlant = 0.81915206f;
    for (uint32_t i = 0; i < ActorCount(); ++i) {
        const KTLevelActor* actor = Actor(i);
        if (!actor || !KTElementKind::IsPlayerCharacter(actor->KindWord()) || actor->IsDead() ||
            actor->IsUnconscious())
            continue;
        const KTMapPosition at = actor->MapPosition();
        const float dx = at.x - point.x;
        // With a range of 100, a y difference of 81 counts as about 98.9 and is near, while 82
        // counts as about 100.1 and is not.
        const float dy = (at.y - point.y) / kSlant;
        if (dx * dx + dy * dy <= range * range) return true;
    }
    return false;
}

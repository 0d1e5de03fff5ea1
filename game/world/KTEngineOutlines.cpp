// The outlines shown while the player holds the add modifier: every door that can be used, the
// jump zones and the patch areas in view; the patches learn that they are highlighted for this
// frame.
#include "game/level/KTDoor.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorDoor.h"
#include "game/world/KTEngine.h"

namespace {
constexpr uint32_t DoorColour = 0x0060D0;  // RGB (0, 96, 208)
constexpr uint32_t DoorMode = 96;
constexpr uint32_t JumpZoneColour = 0xA5FF50;  // RGB (165, 255, 80)
constexpr uint32_t JumpZoneMode = 64;
// A door's state is its patch's current state (a door without a patch stands in none); doors in
// these two states are not outlined, whatever their type.
bool IsOutlinedState(const KTDoor& door)
{
    const uint32_t state = door.patch ? door.patch->currentState : 0;
    return state != 4 && state != 5;
}
}  // namespace

void KTEngine::DrawInteractiveOutlines(const QFGeoBoundingBox2D& view)
{
    QFVector<KTGateBase*>& gates = m_grid.Gates();
    for (uint32_t i = 0; i < gates.Count(); ++i) {
        const auto* door = dynamic_cast<const KTDoor*>(gates.At(i));
        if (!door || door->kind != KTGateKind::Door || !IsOutlinedState(*door)) continue;
        if (door->doorSector && door->doorSector->outline.PointCount() >= 3)
            door->doorSector->DrawOutline(DoorColour, DoorMode);
    }

    QFVector<KTPatch*>& patches = m_grid.Patches();
    for (uint32_t i = 0; i < patches.Count(); ++i)
        if (KTPatch* patch = patches.At(i)) patch->highlight = 1;

    QFVector<KTSector*>& sectors = m_grid.Sectors();
    for (uint32_t i = 0; i < sectors.Count(); ++i) {
        const KTSector* sector = sectors.At(i);
        if (!sector || !sector->bounds.valid || !sector->bounds.Intersects(view)) continue;
        if (sector->kind & KTSectorKind::JumpZone)
            sector->DrawOutline(JumpZoneColour, JumpZoneMode);
        else if (sector->kind & KTSectorKind::PatchSector)
            sector->DrawOutline(DoorColour, DoorMode);
    }
}

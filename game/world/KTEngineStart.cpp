/*
 * Brings a mission into play in a fixed order: elements are linked to sectors, scripts initialised
 * if wanted, a refresh dispatched, then NPCs placed and the sound listener centred.
 */
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/world/KTEngine.h"

void KTEngine::StartMission(bool scriptsOn)
{
    m_grid.LinkElementsToSectors();
    KTWorldMissionStart* start = m_companions.start;
    if (scriptsOn && start) start->RunScriptInitialize();
    KTMessageCode refresh(GameCommand::Refresh);
    KTMessenger::GetInstance()->Dispatch(refresh);
    // Without a start companion, the sector links and the refresh have still been made.
    if (!start) return;
    // Effects start without the sounds of their frames.
    for (KTWorldElement* element : std::vector<KTWorldElement*>(m_elements))
        if (KTElementKind::CategoryOf(element->Kind()) == KTElementCategory::Effect)
            start->UnregisterFrameSounds(element->Id());
    start->PlaceNpcsInitially();
    start->CentreSoundListener();
}

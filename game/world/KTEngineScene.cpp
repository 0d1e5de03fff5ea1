// One frame of the mission's scene over the background that the view has just put on the back
// buffer: the highlights and markers under the characters, the ground marks, the display list
// back to front, the player characters' screen boxes, the throw line being aimed and the
// developer's views. Every draw goes to surface 0, the back buffer.
#include <algorithm>

#include "QFLibNG/QFDrawManager.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTStartupServices.h"
#include "game/level/KTDoor.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorDoor.h"
#include "game/world/KTEngine.h"

namespace {
KTEngine::SceneFrame g_frame;
constexpr uint32_t Phases = 6;
// Rooms and their doors are drawn in this 16-bit colour; outlines take 24-bit colours.
constexpr uint16_t RoomColour = 0xFDA0;
constexpr uint32_t DoorOutlineColour = 0x0060D0;  // RGB (0, 96, 208)
constexpr uint32_t DoorOutlineMode = 96;
constexpr uint16_t FallingPosture = 4;
constexpr uint8_t WeaponRaisedStance = 4;

bool IsRoom(const KTSector* sector) { return sector && (sector->kind & KTSectorKind::Building) != 0; }
}  // namespace

const KTEngine::SceneFrame& KTEngine::CurrentSceneFrame() { return g_frame; }

void KTEngine::SortDisplayList()
{
    std::stable_sort(m_displayList.begin(), m_displayList.end(),
                     [](IDisplayable* a, IDisplayable* b) { return a->IsBehind(*b); });
}

void KTEngine::TurnSelectionToCursor()
{
    const KTMessenger* messenger = KTMessenger::GetInstance();
    if (messenger->actionArmed || m_selection.empty() || messenger->stillFrames == 0) return;
    for (int32_t id : m_selection) {
        KTWorldElement* pc = FindById(id);
        if (pc && pc->GetStance() == WeaponRaisedStance && !pc->HasPendingTarget())
            pc->FaceTowards(m_view.CursorPoint3D());
    }
}

void KTEngine::DrawScene(int32_t surface)
{
    KTMessenger* messenger = KTMessenger::GetInstance();
    QFDrawManager* draw = QFDrawManager::GetInstance();

    // 1. The pointer's point and cursor for this view, and the raised weapons turned to it.
    if (m_view.TakesPointer()) {
        UpdatePointerCursor(GetPointerMapPoint());
        TurnSelectionToCursor();
    }

    // 2. Where this frame goes.
    const QFGeoBoundingBox2D view = ViewBox();
    const QFGeoBoundingBox2D playGround = PlayGroundBox();
    g_frame.surface = surface;
    g_frame.viewBox = view;
    g_frame.screenOffset = m_view.ScreenOffset();
    g_frame.phase = m_ticks % Phases;
    if (KTLevelDebugDraw* debug = KTLevelDebugDraw::Current()) debug->SetTarget(surface, view);

    // 3. The rooms the selected characters are in.
    if (draw) {
        for (int32_t id : m_selection) {
            KTWorldElement* element = FindById(id);
            KTSector* sector = element ? element->GetCurrentSector() : nullptr;
            if (IsRoom(sector)) sector->DrawLinks(*draw, surface, view, RoomColour);
        }
    }

    // 4. The marker at every non-player character whose mark is counting down.
    if (KTWorldMarker3D* worldMarker = m_view.WorldMarker()) {
        for (int32_t id : m_npcs) {
            KTWorldElement* npc = FindById(id);
            const uint16_t countdown = npc ? npc->GetMarkCountdown() : 0;
            QFGeoPoint2D point;
            uint16_t floor = 0;
            QFGeoBoundingBox2D area;
            if (countdown > 0 && npc->Standing(point, floor, area))
                worldMarker->Draw(surface, view, playGround, point, static_cast<int16_t>(floor), countdown);
        }
    }

    // 5. What the pointer would act on: every usable door and zone while the add modifier is
    // held, else the room behind a hovered door.
    if (messenger->alternateMode) {
        DrawInteractiveOutlines(view);
    } else if (KTSector* hoveredSector = m_view.HoveredSector(); !m_view.BoxDrag() &&
                                                                 !messenger->afterClick && hoveredSector &&
                                                                 KTStartupServices::Get().IsCursorOn()) {
        const auto* doorSector = (hoveredSector->kind & KTSectorKind::Door) != 0
                                     ? dynamic_cast<const KTSectorDoor*>(hoveredSector)
                                     : nullptr;
        const KTDoor* door = doorSector ? doorSector->door : nullptr;
        if (door && m_view.DoorHighlight() && !m_grid.FindBuildingOfRoom(door)) {
            if (door->type == KTDoorType::Entrance || door->type == KTDoorType::EntranceSetBack) {
                KTSector* room = IsRoom(door->endA.sector)   ? door->endA.sector
                                 : IsRoom(door->endB.sector) ? door->endB.sector
                                                             : nullptr;
                if (room && draw) room->DrawLinks(*draw, surface, view, RoomColour);
            } else {
                hoveredSector->DrawOutline(DoorOutlineColour, DoorOutlineMode);
            }
        }
    }

    // 6. The marker under every selected character that stands outside a room and is not
    // falling.
    if (KTBlinkMarker* blinkMarker = m_view.BlinkMarker()) {
        for (int32_t id : m_selection) {
            KTWorldElement* element = FindById(id);
            QFGeoPoint2D point;
            uint16_t floor = 0;
            QFGeoBoundingBox2D area;
            if (!element || IsRoom(element->GetCurrentSector()) || element->GetPosture() == FallingPosture)
                continue;
            if (element->Standing(point, floor, area))
                blinkMarker->Draw(surface, view, playGround, point, static_cast<int16_t>(floor),
                                  messenger->displayToggle ? 1 : 0);
        }
    }

    // 7. The ground marks.
    if (KTGroundMark* groundMarks = m_view.GroundMarks()) groundMarks->Draw(surface, view, playGround);

    // 8 and 9. Back to front, every object its display state lets through this frame.
    SortDisplayList();
    for (IDisplayable* displayable : m_displayList)
        if (displayable->UpdateDisplayState() != 0) displayable->Display();

    // 10. The player characters' screen rectangles for this view.
    for (int32_t id : m_pcs)
        if (KTWorldElement* pc = FindById(id)) pc->UpdateScreenBox(view, m_view.ScreenOffset());

    // 11. The throw line being aimed, unless a targeting mode takes the pointer.
    if (m_view.PendingDrop() >= 0 && !messenger->actionArmed && m_surfaces) {
        if (KTWorldElement* drop = FindById(m_view.PendingDrop()))
            drop->ProjectThrowLine(*m_surfaces, surface, view, m_view.ScreenOffset(),
                                   m_view.ThrowLineColour(), 0);
    }

    // 12. The patches' highlight lasts one frame.
    QFVector<KTPatch*>& patches = m_grid.Patches();
    for (uint32_t i = 0; i < patches.Count(); ++i)
        if (KTPatch* patch = patches.At(i)) patch->highlight = 0;

    // 13. Pointer input is taken again.
    TakePointer();

    // 14. The developer's views, each under its switch.
    DrawOverlays(surface);
}

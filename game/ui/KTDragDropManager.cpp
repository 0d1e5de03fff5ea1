#include "game/ui/KTDragDropManager.h"

#include <algorithm>
#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFSoftBlit.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/app/KTCodes.h"
#include "game/app/KTGame.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/ui/KTDropTarget.h"

namespace {

KTDragDropManager* g_instance = nullptr;

bool HasArea(const QFGeoBoundingBox2D& box) { return box.max.x > box.min.x && box.max.y > box.min.y; }

// A picture that names no surface has no size (and asks the draw manager nothing).
QFGeoVector2D SizeOf(QFDrawManager& dm, int32_t surface)
{
    return surface < 0 ? QFGeoVector2D(0, 0) : dm.GetSurfaceSize(surface);
}

}  // namespace

KTDragDropManager* KTDragDropManager::GetInstance()
{
    if (!g_instance) g_instance = new KTDragDropManager();
    KTMessenger* bus = KTMessenger::GetInstance();
    if (bus->Serial() != g_instance->m_busSerial) {
        bus->AddListener(g_instance);
        g_instance->m_busSerial = bus->Serial();
    }
    return g_instance;
}

void KTDragDropManager::DeleteInstance() { delete g_instance; }

KTDragDropManager::KTDragDropManager()
{
    // First, though the interface's controls are made before the world: the world refuses
    // every point off the play ground, so it never takes a drop meant for one of them.
    AddDropTarget(&m_world);
}

KTDragDropManager::~KTDragDropManager()
{
    if (g_instance == this) g_instance = nullptr;
    KTMessenger* bus = KTMessenger::Existing();
    if (bus && bus->Serial() == m_busSerial) bus->RemoveListener(this);
}

void KTDragDropManager::AddDropTarget(KTDropTarget* target)
{
    if (!target || std::find(m_targets.begin(), m_targets.end(), target) != m_targets.end()) return;
    m_targets.push_back(target);
}

void KTDragDropManager::RemoveDropTarget(KTDropTarget* target)
{
    const auto at = std::find(m_targets.begin(), m_targets.end(), target);
    if (at != m_targets.end()) m_targets.erase(at);
    if (target && target == m_source) ClearDrag();
}

void KTDragDropManager::BeginDrag(KTDropTarget* source, uint64_t object, uint64_t payload,
                                  const QFGeoVector2D& grabOffset, int32_t picture)
{
    m_object = object;
    m_source = source;
    m_payload = payload;
    m_picture = picture;
    m_grabOffset = QFGeoVector2D(std::trunc(grabOffset.x), std::trunc(grabOffset.y));
    // Until the first pointer move asks the targets, no cursor of the last drag lingers.
    m_cursorRequest = CursorId::NoPending;

    if (QFDrawManager* dm = QFDrawManager::GetInstance()) {
        const QFGeoVector2D size = SizeOf(*dm, picture);
        const QFGeoVector2D saved = SizeOf(*dm, m_save[0]);
        if (saved.x < size.x || saved.y < size.y) {
            const auto w = static_cast<uint16_t>(std::max(saved.x, size.x));
            const auto h = static_cast<uint16_t>(std::max(saved.y, size.y));
            for (int32_t& surface : m_save) {
                if (surface >= 0) dm->DeleteSurface(surface);
                surface = dm->CreateSurface(w, h, QFSURFACE_SYSTEMMEMORY);
            }
        }
    }

    KTMessageCode begins(GameCommand::DragBegins);
    KTMessenger::GetInstance()->Dispatch(begins);
}

void KTDragDropManager::CancelDrag() { ClearDrag(); }

void KTDragDropManager::ClearDrag()
{
    m_object = 0;
    m_payload = 0;
    m_source = nullptr;
}

bool KTDragDropManager::HandleEvent(KTMessage& message)
{
    if (message.category == MessageCategory::GameCommand) {
        auto* command = dynamic_cast<KTMessageCode*>(&message);
        if (command && command->code == GameCommand::Drop) HandleDrop();
    } else if (message.category == MessageCategory::Pointer) {
        auto* point = dynamic_cast<KTMessagePoint*>(&message);
        if (point && point->code == PointerCode::Move && m_source) HandlePointerMove(point->position);
    }
    return false;
}

void KTDragDropManager::HandleDrop()
{
    if (!IsDragging()) return;
    const QFGeoPoint2D position = m_pointer;
    const uint64_t object = m_object, payload = m_payload;
    const QFGeoVector2D grab = m_grabOffset;
    // By index: a target may register or leave while it is asked.
    for (size_t i = 0; i < m_targets.size(); ++i) {
        KTDropTarget* target = m_targets[i];
        uint16_t cursor = CursorId::NoPending;
        if (!target->AcceptDrop(position, object, payload, grab, cursor)) continue;
        target->Drop(position, object, payload, grab);
        ClearDrag();
        // The ones that refused learn that another took it (the world lets go of the pointer
        // it held for the drag). Without a taker they are not told: the world then swallows
        // the click of the release. Copied, as their answers may change the list.
        const auto asked = static_cast<std::ptrdiff_t>(std::min(i, m_targets.size()));
        const std::vector<KTDropTarget*> refused(m_targets.begin(), m_targets.begin() + asked);
        for (KTDropTarget* before : refused) before->RejectDrop(position, object, payload, grab);
        return;
    }
    // Nobody took it: back where it came from.
    if (m_source) m_source->Drop(position, object, payload, grab);
    ClearDrag();
}

void KTDragDropManager::HandlePointerMove(const QFGeoPoint2D& position)
{
    m_pointer = position;
    m_cursorRequest = CursorId::NoPending;
    for (size_t i = 0; i < m_targets.size(); ++i) {
        uint16_t cursor = CursorId::NoPending;
        m_targets[i]->AcceptDrop(m_pointer, m_object, m_payload, m_grabOffset, cursor);
        if (m_cursorRequest == CursorId::NoPending) m_cursorRequest = cursor;
    }
    PassCursorToMission();
}

void KTDragDropManager::PassCursorToMission()
{
    if (KTGame* game = KTGame::GetCurrent()) game->SetPendingCursor(m_cursorRequest);
}

void KTDragDropManager::UpdateDrag(uint8_t noSave, const QFGeoPoint2D& pointer)
{
    if (!IsDragging()) return;
    PassCursorToMission();
    QFDrawManager* dm = QFDrawManager::GetInstance();
    if (!dm) return;
    const QFGeoVector2D size = SizeOf(*dm, m_picture);
    QFGeoBoundingBox2D source(0, 0, size.x, size.y);
    const QFGeoVector2D shift = pointer - QFGeoPoint2D(m_grabOffset.x, m_grabOffset.y);
    QFGeoBoundingBox2D destination(source.min + shift, source.max + shift);
    dm->ClipToScreen(destination, source);

    const int pair = static_cast<int>(++m_frameCounter & 1);
    m_destination[pair] = destination;
    m_sourceBox[pair] = source;
    if (!noSave && HasArea(destination)) dm->Blit(0, &destination, m_save[pair], &source, 0);
}

void KTDragDropManager::DrawDrag()
{
    if (!IsDragging()) return;
    QFDrawManager* dm = QFDrawManager::GetInstance();
    const int pair = static_cast<int>(m_frameCounter & 1);
    if (!dm || !m_destination[pair].valid || !HasArea(m_destination[pair])) return;
    dm->BlitSoftware(m_picture, &m_sourceBox[pair], 0, &m_destination[pair], kShadeMarker, kShadePercent,
                     QFALPHA_TRANSPARENT);
}

void KTDragDropManager::RestoreUnder(QFUserInterface* ui, uint8_t front)
{
    const uint32_t flags = front == 1 ? uint32_t{QFBLIT_DESTPRIMARY} : 0u;
    const int other = static_cast<int>((m_frameCounter + 1) & 1);
    QFDrawManager* dm = QFDrawManager::GetInstance();
    if (dm && m_destination[other].valid && HasArea(m_destination[other]))
        dm->Blit(m_save[other], &m_sourceBox[other], 0, &m_destination[other], flags);
    if (!IsDragging() && m_frameCounter != 0) {
        m_frameCounter = 0;
        // Before the redraw: its own frame comes back here, and must find nothing to put back.
        m_destination[0].Invalidate();
        m_destination[1].Invalidate();
        if (ui) ui->RedrawAll(nullptr);
    }
}

void KTDragDropManager::Update(const QFGeoPoint2D& pointer)
{
    UpdateDrag(1, pointer);
    DrawDrag();
}

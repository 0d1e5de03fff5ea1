/*
 * Keeps the short text of one mission and moves a page along with the cursor. SetMission stores
 * the mission and has LoadDynamicResources fill the text; FollowCursor works on position alone and
 * needs no mission.
 */
#include "game/menus/KTMenuShortMissionDescription.h"

#include <algorithm>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/data/KTMission.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/ui/KTMenuManager.h"

KTMenuShortMissionDescription::KTMenuShortMissionDescription(KTMenuManager* manager)
    : KTMenuPage(0, manager, 0)
{
}

KTMenuShortMissionDescription::~KTMenuShortMissionDescription() = default;

bool KTMenuShortMissionDescription::Build()
{
    ReportError(true, "KTMenuShortMissionDescription", __LINE__, "Obsolete !");
    return false;
}

// Missions are compared by address. As the pointer starts out null, a first call with null returns
// early and leaves the text empty and the icon state at 0.
void KTMenuShortMissionDescription::SetMission(const KTMission* mission)
{
    if (mission == m_mission) return;
    m_mission = mission;
    LoadDynamicResources(m_text);
    m_iconState = 1;
}

// The output is set on each path. No description for the mission gives kNoDynamicResources; a
// description whose text cannot be fetched, or no resource manager, gives kInvalidResource.
void KTMenuShortMissionDescription::LoadDynamicResources(std::u16string& text)
{
    // Without a mission the id is 0, which stands for the campaign's current one.
    const uint32_t id = m_mission ? m_mission->GetId() : 0;
    const KTMissionResourceDescription* description =
        KTLocalizedResources::GetInstance().GetMissionResource(id);
    if (!description) {
        text = kNoDynamicResources;
        return;
    }
    QFResourceManager* resources = QFResourceManager::GetInstance();
    std::u16string found;
    if (resources && resources->GetText(description->textTable, 1, found))
        text = found;
    else
        text = KTLocalizedResources::kInvalidResource;
}

void KTMenuShortMissionDescription::FollowCursor()
{
    QFGeoPoint2D target(kCursorOffset, kCursorOffset);
    if (QFThreadedInput* input = QFThreadedInput::GetInstance()) {
        const QFGeoPoint2D cursor = input->GetCursorPosition();
        target = QFGeoPoint2D(cursor.x + kCursorOffset, cursor.y + kCursorOffset);
    }
    const QFGeoBoundingBox2D current = GetBox();
    QFGeoBoundingBox2D box(target.x, target.y, target.x + (current.max.x - current.min.x),
                           target.y + (current.max.y - current.min.y));
    if (!m_lastBox.IsValid() || box != m_lastBox) {
        float screenWidth = 800.0f, screenHeight = 600.0f;
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) {
            screenWidth = draw->GetSurfaceWidth(0);
            screenHeight = draw->GetSurfaceHeight(0);
        }
        // Only the right and bottom edges are held. On an 800 wide surface with the cursor at x
        // 700, a page 200 wide would span 725 to 925; right is 125, and the page moves back to 600
        // to 800.
        const float right = std::max(0.0f, box.max.x - screenWidth);
        const float down = std::max(0.0f, box.max.y - screenHeight);
        box = box.OffsetBack(QFGeoVector2D(right, down));
        // Grows the old box by both corners of the new one, so a single redraw covers the place
        // left and the place taken. The move comes first, so that the redraw finds the page in its
        // new position.
        QFGeoBoundingBox2D changed = current;
        changed.Extend(box.min);
        changed.Extend(box.max);
        MoveTo(box.min);
        if (KTMenuManager* manager = GetManager()) manager->RedrawRegion(changed);
        m_lastBox = box;
    }
    Invalidate();
}

/*
 * Keeps a copy of the interface's background surface while a page lives, paints the screen or a
 * picture into that background, and lays out the page's controls in rows and columns. The
 * constructors save before they paint, so the copy holds what was there before the page; the
 * destructor puts it back through RestoreBackground. The background is asked of the manager's root
 * each time, so the manager must still exist when the page goes. The layout methods work from the
 * boxes the controls have at that moment and only move them.
 */
#include "game/ui/KTMenuPage.h"

#include <algorithm>

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/ui/KTMenuManager.h"

namespace {

float Width(const QFControl* control) { return control->Box().max.x - control->Box().min.x; }
float Height(const QFControl* control) { return control->Box().max.y - control->Box().min.y; }

// One axis of the picture over the screen: its middle when it is larger, centred when smaller.
void PlaceAxis(float offset, float picture, float screen, float& srcMin, float& srcMax, float& dstMin,
               float& dstMax)
{
    // A negative offset is how far the picture overhangs the screen on each side, so that much is
    // cut from both ends. A picture 1000 wide on a screen 800 wide has offset -100: 100 to 900 is
    // taken and fills 0 to 800.
    if (offset < 0) {
        srcMin = -offset;
        srcMax = picture + offset;
        dstMin = 0;
        dstMax = screen;
    } else {
        // The picture fits, so all of it is taken: 600 wide on 800 has offset 100 and lands on 100
        // to 700.
        srcMin = 0;
        srcMax = picture;
        dstMin = offset;
        dstMax = offset + picture;
    }
}

}  // namespace

KTMenuPage::KTMenuPage(int32_t id, KTMenuManager* manager, uint8_t saveScreen)
    : m_drawManager(QFDrawManager::GetInstance()), m_manager(manager), m_pageId(id)
{
    // With 0 the background is neither kept nor painted, and m_savedBackground stays -1, so the
    // destructor has nothing to put back.
    if (!saveScreen) return;
    SaveBackground();
    CopyScreenToBackground();
}

KTMenuPage::KTMenuPage(int32_t id, KTMenuManager* manager, int32_t picture, uint8_t copyScreen)
    : m_drawManager(QFDrawManager::GetInstance()), m_manager(manager), m_pageId(id), m_picture(picture)
{
    // Without a picture there is nothing to hold in the resource manager.
    m_ownsPicture = picture != -1 ? 1 : 0;
    // This must come before the two paints below, or the copy would already hold this page's own
    // drawing.
    SaveBackground();
    if (copyScreen) CopyScreenToBackground();
    if (picture != -1) DrawPicture();
}

KTMenuPage::~KTMenuPage() { RestoreBackground(); }

int32_t KTMenuPage::Background() const { return m_manager->GetUIRoot()->GetBackgroundSurface(); }

void KTMenuPage::SaveBackground()
{
    if (!m_drawManager) return;
    const QFGeoVector2D screen = m_drawManager->GetSurfaceSize(0);
    m_savedBackground = m_drawManager->CreateSurface(uint16_t(screen.x), uint16_t(screen.y), 0);
    // Any negative answer is stored as -1, the one value RestoreBackground takes to mean that
    // nothing was kept.
    if (m_savedBackground < 0) {
        m_savedBackground = -1;
        return;
    }
    m_drawManager->Blit(Background(), nullptr, m_savedBackground, nullptr, 0);
}

void KTMenuPage::CopyScreenToBackground()
{
    if (m_drawManager) m_drawManager->Blit(0, nullptr, Background(), nullptr, 0);
}

void KTMenuPage::DrawPicture()
{
    QFResourceManager* resources = QFResourceManager::GetInstance();
    if (!m_drawManager || !resources) return;
    QFGeoPoint2D size;
    int32_t surface = -1;
    if (!resources->GetResourceSize(uint32_t(m_picture), size)) return;
    if (!resources->GetStateSurfaceUnchecked(uint32_t(m_picture), 0, surface)) return;
    const QFGeoVector2D screen = m_drawManager->GetSurfaceSize(0);
    // Half the space left over on each axis, negative where the picture is the larger. The axes
    // are placed separately, so a wide, low picture can be cropped across and centred down.
    const float ox = (screen.x - size.x) * 0.5f, oy = (screen.y - size.y) * 0.5f;
    QFGeoBoundingBox2D source, destination;
    PlaceAxis(ox, size.x, screen.x, source.min.x, source.max.x, destination.min.x, destination.max.x);
    PlaceAxis(oy, size.y, screen.y, source.min.y, source.max.y, destination.min.y, destination.max.y);
    source.valid = destination.valid = true;
    m_drawManager->Blit(surface, &source, Background(), &destination, QFBLIT_COLORKEY);
}

void KTMenuPage::RestoreBackground()
{
    // The flag and the surface number are each reset once handled, which makes a second call, such
    // as the destructor's after a runner's, do nothing.
    if (m_ownsPicture) {
        if (QFResourceManager* resources = QFResourceManager::GetInstance())
            resources->Release(uint32_t(m_picture));
        m_ownsPicture = 0;
    }
    if (m_savedBackground != -1) {
        if (m_drawManager) {
            // The copy has to be drawn back before its surface is deleted.
            m_drawManager->Blit(m_savedBackground, nullptr, Background(), nullptr, 0);
            m_drawManager->DeleteSurface(m_savedBackground);
        }
        m_savedBackground = -1;
    }
}

bool KTMenuPage::Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id)
{
    return QFWidget::Create(name, box, id);
}

void KTMenuPage::Open(uint8_t modal, uint8_t centre) { m_manager->OpenPage(this, modal, centre); }

void KTMenuPage::Close() { m_manager->ClosePage(this); }

QFFont* KTMenuPage::GetFont(const std::string& name) { return m_manager->GetFont(name); }

int32_t KTMenuPage::SetTextSurface(int32_t surface) { return m_manager->SetTextSurface(surface); }

void KTMenuPage::OnMessage(const QFUIMessage&) {}

void KTMenuPage::UpdateFrame() {}

void KTMenuPage::LayoutColumnBottomRight(const std::vector<QFControl*>& controls, uint32_t spacing,
                                         const QFGeoVector2D& inset)
{
    if (controls.empty()) return;
    uint32_t columnWidth = 0, columnHeight = 0;
    for (QFControl* c : controls) {
        columnWidth = std::max(columnWidth, uint32_t(Width(c)));
        // The sum is cut to whole pixels after each control, so two heights of 20.5 add up to 40,
        // not 41.
        columnHeight = uint32_t(float(columnHeight) + Height(c));
    }
    // One gap fewer than controls. The empty list was turned away above, as the unsigned count
    // minus 1 would wrap.
    columnHeight += spacing * uint32_t(controls.size() - 1);
    const QFGeoBoundingBox2D& box = GetBox();
    // The column's top left corner, measured back from the page's far edges: right edge 800,
    // column 100 wide and inset 20 give x 680.
    QFGeoPoint2D corner(box.max.x - (float(columnWidth) + inset.x),
                        box.max.y - (float(columnHeight) + inset.y));
    for (QFControl* c : controls) {
        c->MoveTo(QFGeoPoint2D(corner.x + (float(columnWidth) - Width(c)) / 2, corner.y));
        corner.y += Height(c) + float(spacing);
    }
}

uint32_t KTMenuPage::LayoutColumnFromFirst(const std::vector<QFControl*>& controls, uint32_t spacing)
{
    if (controls.empty()) return 0;
    // A copy, because the first pass of the loop moves the control it is read from.
    QFGeoPoint2D corner = controls.front()->Box().min;
    const auto rowWidth = uint32_t(Width(controls.front()));
    uint32_t height = 0;
    for (QFControl* c : controls) {
        const float h = Height(c);
        // A control wider than the first one sticks out evenly on both sides: 120 under a width of
        // 100 starts 10 to the left of the corner.
        c->MoveTo(QFGeoPoint2D(corner.x + (float(rowWidth) - Width(c)) / 2, corner.y));
        corner.y += h + float(spacing);
        height = uint32_t(float(height) + h);
    }
    // Summed apart from the corner, which ends one spacing too far: three controls 20 high with
    // spacing 5 give 70, while the corner has moved by 75.
    return height + spacing * uint32_t(controls.size() - 1);
}

// The list must not be empty, or the count minus 1 wraps; both callers check first. Three controls
// 50 wide with spacing 10 give 170.
uint32_t KTMenuPage::RowWidth(const std::vector<QFControl*>& controls, uint32_t spacing)
{
    uint32_t width = 0;
    for (QFControl* c : controls) width = uint32_t(float(width) + Width(c));
    return width + spacing * uint32_t(controls.size() - 1);
}

void KTMenuPage::PlaceRow(const std::vector<QFControl*>& controls, uint32_t spacing, float x)
{
    // The whole row takes the first control's top edge, so the list must hold at least one
    // control.
    const float y = controls.front()->Box().min.y;
    for (QFControl* c : controls) {
        const float w = Width(c);
        c->MoveTo(QFGeoPoint2D(x, y));
        x += w + float(spacing);
    }
}

void KTMenuPage::LayoutRowCentred(const std::vector<QFControl*>& controls, uint32_t spacing)
{
    if (controls.empty()) return;
    const QFGeoBoundingBox2D& box = GetBox();
    const uint32_t rowWidth = RowWidth(controls, spacing);
    // Half the free width, then shifted to the page's own left edge: a page from 100 to 900 with a
    // row of 300 starts it at 350.
    PlaceRow(controls, spacing, (box.max.x - box.min.x - float(rowWidth)) / 2 + box.min.x);
}

void KTMenuPage::LayoutRowInBand(const std::vector<QFControl*>& controls, uint32_t spacing, uint32_t left,
                                 uint32_t width)
{
    if (controls.empty()) return;
    const uint32_t rowWidth = RowWidth(controls, spacing);
    // Whole-pixel arithmetic: left 40, width 200 and a row of 150 start 65 from the page's edge,
    // and an odd remainder drops its half pixel. The subtraction is unsigned, hence the rule that
    // the band is no narrower than the row.
    PlaceRow(controls, spacing, float(left + ((width - rowWidth) >> 1)) + GetBox().min.x);
}

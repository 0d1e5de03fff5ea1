/*
 * Runs a framed panel that zooms over the mission and ends in a yes or no question. After Create
 * and SetText, StartAnimation picks the direction and starting scale, and each Update multiplies
 * the scale and draws the picture at that size. When an appearing zoom has shrunk far enough, Ask
 * opens a message box. A confirmed answer dispatches the stored message code, so the code must be
 * set before the zoom ends. Any other answer starts the leaving zoom.
 */
#include "game/menus/KTMissionStateWidget.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTToolbox.h"
#include "game/menus/KTGameRoot.h"
#include "game/menus/KTMessageBox.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTUserInterface.h"

namespace {

void ShowQuitMission(bool shown)
{
    if (KTUserInterface* root = KTGameInterfaceRoot()) root->ShowQuitMission(shown);
}

}  // namespace

KTMissionStateWidget::KTMissionStateWidget() = default;

KTMissionStateWidget::~KTMissionStateWidget()
{
    // The children are members and are destroyed before the QFWidget base, so they are unlinked
    // while both sides still exist.
    RemoveChild(&m_background);
    RemoveChild(&m_text);
    RemoveChild(&m_button);
}

bool KTMissionStateWidget::Create()
{
    QFResourceManager* resources = QFResourceManager::GetInstance();
    QFGeoPoint2D size;
    if (!resources || !resources->GetResourceSize(uint32_t(kPicture), size)) return false;
    // A 600 by 400 picture on this default screen gives the corner (100, 100), which puts the
    // button at (191, 430).
    float width = 800.0f, height = 600.0f;
    KTGameDataServices::Get().GetScreenSize(width, height);
    const QFGeoPoint2D corner((width - size.x) / 2, (height - size.y) / 2);
    if (!QFWidget::Create(kName, kBox.Offset(QFGeoVector2D(corner.x, corner.y)), 0)) return false;
    // A surface of -1 makes Draw do nothing; the phases still run and the question is still asked.
    if (!resources->GetStateSurface(uint32_t(kPicture), 0, m_surface)) m_surface = -1;

    m_textFont = KTFontManager::Instance().GetFont(kTextFont);
    m_buttonFont = KTFontManager::Instance().GetFont(kButtonFont);
    m_background.CreateWithResource(u"Background", QFGeoBoundingBox2D(corner, corner), 0, kPicture);
    m_text.CreateWithResource(m_message, kTextBox.Offset(QFGeoVector2D(corner.x, corner.y)), 0, -1);
    m_text.SetName(u"Text");
    QFFont* font = m_textFont.get();
    m_text.GetRenderer().SetFont(font);
    m_button.SetText(nullptr, GetMenuText(kButtonText), kButtonPicture);
    m_button.MoveTo(QFGeoPoint2D(corner.x + kButtonAt.x, corner.y + kButtonAt.y));
    AddChild(&m_background);
    AddChild(&m_text);
    AddChild(&m_button);
    return true;
}

void KTMissionStateWidget::SetText(const std::u16string& text)
{
    m_message = text;
    m_text.SetText(text);
}

void KTMissionStateWidget::StartAnimation(bool appearing)
{
    // Visibility is not touched here: the end of a leaving zoom and a confirmed answer both hide
    // the widget.
    m_phase = appearing ? Phase::Appearing : Phase::Leaving;
    m_scale = appearing ? kAppearingStart : kLeavingStart;
    if (appearing) ShowQuitMission(false);
}

void KTMissionStateWidget::Update()
{
    if (m_phase == Phase::Appearing) {
        m_scale *= kAppearingStep;
        // From 1.5 the scale goes 1.0, 0.67, 0.44 and so on; the tenth update reaches about 0.026
        // and asks. The phase is set to Still before Ask, because Ask may set it to Leaving and a
        // later write would undo that.
        if (m_scale < kAppearingEnd) {
            m_phase = Phase::Still;
            Ask();
            return;
        }
    } else if (m_phase == Phase::Leaving) {
        m_scale *= kLeavingStep;
        // From 0.05 the seventh update reaches about 0.85 and ends the zoom undrawn. An overshoot
        // to 1.0 or more is pulled back to the end value, which still passes the next test.
        if (m_scale >= 1.0f) m_scale = kLeavingEnd;
        if (m_scale >= kLeavingEnd) {
            m_phase = Phase::Still;
            SetVisible(false);
            ShowQuitMission(true);
            return;
        }
    } else {
        QFWidget::Update();
        return;
    }
    Draw();
}

void KTMissionStateWidget::Draw()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || m_surface < 0) return;
    const QFGeoVector2D size = draw->GetSurfaceSize(m_surface);
    const QFGeoPoint2D centre = GetBox().Center();
    const float halfWidth = size.x * m_scale / 2, halfHeight = size.y * m_scale / 2;
    const QFGeoBoundingBox2D to(centre.x - halfWidth, centre.y - halfHeight, centre.x + halfWidth,
                                centre.y + halfHeight);
    draw->Blit(m_surface, nullptr, 0, &to, 0);
}

void KTMissionStateWidget::Ask()
{
    KTMenuManager manager(0, 0, 1, 0, KTGameInterfaceRoot(), nullptr);
    bool confirmed = false;
    {
        KTMessageBox box(&manager, m_message, kPicture);
        box.Layout();
        box.ShowButton(2, false);
        box.SetButtonText(1, m_button.GetRenderer().Text());
        box.Open(1, 1);
        box.RestoreBackground();
        confirmed = box.GetResult() == 1;
    }
    if (!confirmed) {
        StartAnimation(false);
        return;
    }
    SetVisible(false);
    ShowQuitMission(false);
    KTMessageCode message(m_code);
    KTMessenger::GetInstance()->Dispatch(message);
}

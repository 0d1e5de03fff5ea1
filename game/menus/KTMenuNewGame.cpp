/*
 * Offers two side buttons, each with a picture above it, and starts a new campaign on the side
 * chosen. Run opens the page; a button's activation goes through OnMessage to ChooseSide, which
 * prepares the campaign and closes the page, and Run then plays the intro. Button, picture, text
 * and side share one index, 0 or 1, so their arrays must keep the same order.
 */
#include "game/menus/KTMenuNewGame.h"

#include <vector>

#include "QFLibNG/QFTextLayout.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMissionProfile.h"
#include "game/menus/KTMenuVideo.h"
#include "game/ui/KTMenuManager.h"

namespace {

const QFGeoBoundingBox2D kPageBox(0, 0, 600, 400);
const QFGeoBoundingBox2D kTitleBox(10, 0, 440, 100);
const QFGeoPoint2D kButtonAt[2] = {QFGeoPoint2D(38, 350), QFGeoPoint2D(248, 350)};
constexpr float kPictureTop = 59;

}  // namespace

KTMenuNewGame::KTMenuNewGame(KTMenuManager* manager) : KTMenuKeyboardPage(0, manager, 1, 0) {}

KTMenuNewGame::~KTMenuNewGame() { RemoveChild(nullptr); }

void KTMenuNewGame::Run(QFUserInterface* owner)
{
    KTMenuManager manager(0, kBackground, kFill, owner, nullptr);
    {
        KTMenuNewGame page(&manager);
        // A failed build skips the choice but not the intro, which plays while this page and its
        // manager still exist.
        if (page.Build()) page.Open(1, 1);
        page.RestoreBackground();
        // The intro follows the choice.
        PlayVideo(VideoPath(kIntroVideo), nullptr);
    }
}

bool KTMenuNewGame::Build()
{
    if (!Create(u"Map", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    QFFont* titleFont = GetFont("FloorTitle");
    m_title.CreateWithResource(GetMenuText(kTitleText), kTitleBox, 0, -1);
    m_title.GetRenderer().SetFonts(titleFont, titleFont, titleFont, titleFont);
    m_title.GetRenderer().SetLayoutFlags(int32_t(QFTextLayout::Centred));
    AddChild(&m_title);
    for (int32_t side = 0; side < 2; ++side) {
        m_buttons[side].SetText(manager, GetMenuText(kSideTexts[side]), kButtonPicture);
        m_buttons[side].MoveTo(kButtonAt[side]);
        m_pictures[side].CreateWithResource(u"", QFGeoBoundingBox2D(0, 0), 0, kSidePictures[side]);
        const QFGeoBoundingBox2D button = m_buttons[side].Box(), picture = m_pictures[side].Box();
        const float width = picture.max.x - picture.min.x;
        // Centres the picture over its button, whose box is final only after the MoveTo above. A
        // button from x 38 to 238 has its middle at 138, so a picture 120 wide starts at 78.
        m_pictures[side].MoveTo(QFGeoPoint2D((button.min.x + button.max.x) / 2 - width / 2, kPictureTop));
    }
    for (KTMenuValueWidget& picture : m_pictures) AddChild(&picture);
    KTFocusManager& focus = GetFocusManager();
    for (KTMenuTextButton& button : m_buttons) {
        AddChild(&button);
        focus.AddItem(&button, 1);
    }
    return true;
}

void KTMenuNewGame::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        for (int32_t side = 0; side < 2; ++side)
            if (message.source == static_cast<QFControl*>(&m_buttons[side])) return ChooseSide(side);
    }
    KTMenuKeyboardPage::OnMessage(message);
}

void KTMenuNewGame::UpdateFrame()
{
    for (int32_t side = 0; side < 2; ++side) {
        // Lit (under the pointer or focused) or pressed.
        const int32_t look = m_buttons[side].GetState();
        m_pictures[side].SetValue(look == 2 || look == 3 ? 1 : 0);
    }
    KTMenuKeyboardPage::UpdateFrame();
}

void KTMenuNewGame::ChooseSide(int32_t side)
{
    if (KTCampaign* campaign = KTCampaign::GetInstance()) {
        // The reset comes first because the missions collected next depend on the side it sets.
        campaign->Reset(side, false);
        std::vector<const KTMissionProfile*> open;
        campaign->CollectSideMissions(open, false);
        // With no open mission nothing is selected here, yet the new campaign is still started.
        if (!open.empty()) campaign->SelectMission(open.front()->id);
        campaign->StartNewCampaign();
    }
    Close();
}

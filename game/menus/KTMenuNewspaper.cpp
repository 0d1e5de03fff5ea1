/*
 * Shows a newspaper page for the current mission and waits for a press to close it. Run builds the
 * page in the given box and opens it; Build draws the paper, adds headline and photo, starts the
 * voice and last sets the earliest closing time. HandleInput compares the clock with that time
 * before it lets a press close the page. Headline, photo and voice all come from the campaign's
 * current mission, so that must still be set when the page is built.
 */
#include "game/menus/KTMenuNewspaper.h"

#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/sound/KTSound.h"
#include "game/ui/KTMenuManager.h"
#include "platform/PlatformClock.h"

namespace {

constexpr const char* kSource = "KTMenuNewspaper";
// The headline is the second string of the mission's result texts.
constexpr int32_t kHeadlineKind = 2;
constexpr uint32_t kKeys = 256;

// Null without a campaign or a current mission; both callers test for it.
const KTMissionProfile* CurrentMissionProfile()
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    KTMission* mission = campaign ? campaign->GetCurrentMission() : nullptr;
    return mission ? mission->GetProfile() : nullptr;
}

}  // namespace

KTMenuNewspaperPicture::~KTMenuNewspaperPicture() = default;

KTMenuNewspaper::KTMenuNewspaper(KTMenuManager* manager)
    : KTMenuKeyboardPage(0, manager, -1, 1, 0), m_draw(QFDrawManager::GetInstance())
{
}

KTMenuNewspaper::~KTMenuNewspaper()
{
    // Both controls are members and are destroyed before the base class destructor runs, so they
    // are taken off the page while they still exist.
    RemoveChild(&m_headline);
    RemoveChild(&m_photo);
    if (KTSound* sound = KTSound::GetInstance()) sound->StopDialogue();
}

bool KTMenuNewspaper::Run(QFUserInterface* root, const QFGeoBoundingBox2D& box)
{
    KTMenuManager manager(0, 0, 1, 1, root, nullptr);
    {
        KTMenuNewspaper page(&manager);
        page.Build(box);
        page.Open(1, 0);
        page.RestoreBackground();
    }
    // The result is true whether or not Build succeeded.
    return true;
}

std::string KTMenuNewspaper::VoicePath(uint32_t missionId)
{
    std::string path = kVoiceFolder;
    // Takes the lowest byte and shifts the rest down until nothing is left, so zero bytes at the
    // top add no characters. The id 0x00323141 yields 'A', '1', '2' and the path
    // "Data\Sounds\A12_newspaper.wav".
    for (uint32_t rest = missionId; rest != 0; rest >>= 8) path += char(rest & 0xFF);
    return path + kVoiceEnding;
}

bool KTMenuNewspaper::Build(const QFGeoBoundingBox2D& box)
{
    QFResourceManager* resources = QFResourceManager::GetInstance();
    int32_t paper = -1;
    if (!resources || !m_draw || !resources->GetStateSurfaceUnchecked(uint32_t(kPaperPicture), 0, paper) ||
        paper < 0)
        return false;
    const QFGeoVector2D size = m_draw->GetSurfaceSize(paper);
    // Truncated so that the paper starts on a whole pixel: in a box from 0 to 800, a paper 683
    // wide gives 58.5 and starts at 58.
    const float x = std::trunc((box.max.x - box.min.x - size.x) / 2 + box.min.x);
    const float y = std::trunc((box.max.y - box.min.y - size.y) / 2 + box.min.y);
    QFGeoBoundingBox2D page(x, y, x + size.x, y + size.y);
    QFGeoBoundingBox2D source(0, 0, size.x, size.y);
    m_draw->ClipToScreen(page, source);
    if (!Create(u"Newspaper", page, 0)) {
        resources->Release(uint32_t(kPaperPicture));
        return false;
    }
    // Drawn into the background the interface redraws from: the paper is no control, and stays
    // under the headline and the photo for as long as the page is open.
    const int32_t target = GetManager()->GetUIRoot()->GetBackgroundSurface();
    m_draw->BlitSoftware(paper, &source, target, &page, kShadowColour, kShadowPercent, QFBLIT_COLORKEY);
    // The paper's surface is needed until the blit above, so its release must stay after it.
    resources->Release(uint32_t(kPaperPicture));

    std::u16string headline;
    KTLocalizedResources::GetInstance().GetMissionTitle(headline, kHeadlineKind, 0);
    // The controls' boxes are the page's own: adding them places them on the screen.
    m_headline.CreateWithResource(
        headline, QFGeoBoundingBox2D(kHeadlineLeft, kHeadlineTop, kHeadlineRight, kHeadlineBottom), 0, -1);
    QFFont* font = GetFont(kFont);
    m_headline.GetRenderer().SetFont(font);
    AddChild(&m_headline);

    const QFGeoPoint2D corner(kPhotoLeft, kPhotoTop);
    m_photo.CreateWithResource(u"", QFGeoBoundingBox2D(corner, corner), 0, kPhotoPicture);
    const KTMissionProfile* mission = CurrentMissionProfile();
    // Without a current mission the photo shows state 0.
    m_photo.SetValue(mission ? mission->newspaperPicture : 0);
    AddChild(&m_photo);

    PlayVoice();
    // Taken after the drawing and the start of the voice, so the time they need does not use up
    // the grace. A build that gets here at tick 1000 lets input close the page from tick 1030.
    m_earliestClose = platform::GetClock().TickCount() + kCloseDelayMs;
    GetManager()->Redraw();
    return true;
}

void KTMenuNewspaper::PlayVoice()
{
    const KTMissionProfile* mission = CurrentMissionProfile();
    if (!mission) return;
    KTPlayMissionVoice(VoicePath(mission->id), kSource, "newspaper");
}

QFUIMessage* KTMenuNewspaper::HandleInput(const QFPointerEvent& event)
{
    // Unsigned, as the tick count runs.
    if (platform::GetClock().TickCount() >= m_earliestClose) {
        bool pressed = event.edges != 0;
        // The keys are tried only when no mouse edge was found, and the search stops at the first
        // new press; a key that is merely held does not count.
        for (uint32_t key = 0; key < kKeys && !pressed; ++key) pressed = IsKeyNewlyPressed(event, key);
        if (pressed) {
            Close();
            // The press that closes the page is used up here and not passed to the base class.
            return nullptr;
        }
    }
    return KTMenuKeyboardPage::HandleInput(event);
}

void KTMenuNewspaper::OnMessage(const QFUIMessage& message) { KTMenuKeyboardPage::OnMessage(message); }

/*
 * Builds a page of picture buttons that replay the campaign's videos. Run makes a manager and a
 * page on the stack, builds the page and opens it; activations then reach OnMessage, which closes
 * the page or plays the video of the button's index. That index ties the parts together: the
 * buttons, their pictures and the names from VideoName all follow the Movie enum.
 */
#include "game/menus/KTMenuMovies.h"

#include "QFLibNG/QFInput.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/menus/KTMenuVideo.h"
#include "game/ui/KTMenuManager.h"

namespace {

const QFGeoBoundingBox2D kPageBox(0, 0, 800, 600);
const QFGeoBoundingBox2D kTitleBox(0, 60, 660, 480);
const QFGeoPoint2D kFirstMovieAt(260, 100);
constexpr uint32_t kColumnGap = 2, kMovieGap = 30;
const QFGeoVector2D kColumnInset(30, 25);

}  // namespace

KTMenuMovies::KTMenuMovies(KTMenuManager* manager) : KTMenuKeyboardPage(0, manager, 0, 0) {}

KTMenuMovies::~KTMenuMovies() { RemoveChild(nullptr); }

void KTMenuMovies::Run(QFUserInterface* owner)
{
    KTMenuManager manager(0, kBackground, kFill, owner, nullptr);
    KTMenuMovies page(&manager);
    if (page.Build()) page.Open(1, 1);
    page.RestoreBackground();
}

const char* KTMenuMovies::VideoName(int32_t movie)
{
    switch (movie) {
        case Intro:
            return kIntroVideo;
        case Outro:
            return kOutroVideo;
        case SecondShort:
            return kSecondShortVideo;
        // FirstShort has no case of its own and lands here, as does a value outside the enum.
        default:
            return kFirstShortVideo;
    }
}

bool KTMenuMovies::Build()
{
    if (!Create(u"", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    m_back.SetText(manager, GetMenuText(kBackText), kButtonPicture);
    AddChild(&m_back);
    KTFocusManager& focus = GetFocusManager();
    focus.AddItem(&m_back, 1);
    // The back button is the one control entered in the focus manager here, so Return leaves the
    // page and does not start a movie.
    for (uint32_t key : {QFScanCode::Escape, QFScanCode::Return, QFScanCode::KeypadEnter})
        focus.SetShortcut(&m_back, uint16_t(key));
    LayoutColumnBottomRight({&m_back}, kColumnGap, kColumnInset);

    // The title goes in before the movie buttons that its box covers: a text clears its box
    // when drawn, and so must lie below them.
    QFFont* titleFont = GetFont("MissionTitle");
    m_title.CreateWithResource(GetMenuText(kTitleText), kTitleBox, 0, -1);
    m_title.GetRenderer().SetFonts(titleFont, titleFont, titleFont, titleFont);
    AddChild(&m_title);

    std::vector<QFControl*> column;
    for (int32_t movie = 0; movie < kMovies; ++movie) {
        m_movies[movie].SetText(manager, u"", kMoviePictures[movie]);
        AddChild(&m_movies[movie]);
        column.push_back(&m_movies[movie]);
    }
    // The column is laid out from this first button, before the locked ones are hidden, so a
    // locked movie keeps its place and leaves a gap.
    m_movies[Intro].MoveTo(kFirstMovieAt);
    LayoutColumnFromFirst(column, kMovieGap);

    KTCampaign* campaign = KTCampaign::GetInstance();
    // Without a campaign both flags are false and only the intro shows. With side 0 complete and
    // side 1 not, the first short is added, but not the second short or the outro.
    const bool first = campaign && campaign->IsSideCompleted(0);
    const bool second = campaign && campaign->IsSideCompleted(1);
    m_movies[FirstShort].SetVisible(first);
    m_movies[SecondShort].SetVisible(second);
    m_movies[Outro].SetVisible(first && second);
    return true;
}

void KTMenuMovies::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        if (message.source == static_cast<QFControl*>(&m_back)) {
            Close();
        } else {
            for (int32_t movie = 0; movie < kMovies; ++movie)
                if (message.source == static_cast<QFControl*>(&m_movies[movie])) {
                    PlayVideo(VideoPath(VideoName(movie)), GetManager());
                    // A played movie's message ends here, while the back button's still goes on to
                    // the base class.
                    return;
                }
        }
    }
    KTMenuKeyboardPage::OnMessage(message);
}

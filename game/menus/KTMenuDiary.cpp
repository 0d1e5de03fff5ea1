/*
 * Builds the in-game menu page, paints its map, journal or team view, and turns button presses
 * into a result code for the caller. Build lays out the controls and fetches the pictures; the
 * first Update or CollectDraw then copies the screen area behind the views, and each view painted
 * afterwards starts from that copy. The current view sits in a variable shared by the whole
 * program, which the buttons, the painting and the click handling read. View boxes are kept
 * relative to the page and shifted by PageOffset for painting and hit tests. KTDiaryMapScale
 * converts between level and map points, for markers in one direction and clicks in the other. A
 * nested adapter lets the briefing list put its widgets on the diary without knowing the diary's
 * type.
 */
#include "game/menus/KTMenuDiary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTServices.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTBriefingPage.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMission.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTShortBriefingList.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"
#include "game/menus/KTGameRoot.h"
#include "game/menus/KTMenuList.h"
#include "game/menus/KTMenuOptions.h"
#include "game/menus/KTMessageBox.h"
#include "game/sprites/KTSprite.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTUserInterface.h"
#include "game/ui/KTWidgetUpgradePanel.h"
#include "game/world/KTEngine.h"

namespace {

const QFGeoBoundingBox2D kPageBox(0, 0, 800, 600);
// Only the low four bits of an element's kind are compared: 0x29 matches 9, 0x28 does not.
constexpr uint32_t kTargetKindMask = 0xF, kTargetKind = 9;
constexpr const char16_t* kPanelName = u"ABC";

// The view last shown, kept for the next opening.
KTDiaryView g_view = KTDiaryView::Map;

// Without a resource manager the size stays 0 by 0, and the boxes built from it are empty.
QFGeoVector2D PictureSize(int32_t picture)
{
    QFGeoPoint2D size(0, 0);
    if (QFResourceManager* resources = QFResourceManager::GetInstance())
        resources->GetResourceSize(uint32_t(picture), size);
    return QFGeoVector2D(size.x, size.y);
}

// Folds every failure into -1, a surface number of 0 included, so callers need only test for a
// negative value.
int32_t StateSurface(int32_t picture, uint32_t state)
{
    QFResourceManager* resources = QFResourceManager::GetInstance();
    int32_t surface = -1;
    if (!resources || !resources->ResourceExists(uint32_t(picture)) ||
        !resources->GetStateSurface(uint32_t(picture), state, surface) || surface <= 0)
        return -1;
    return surface;
}

// Side 0 is also the answer when no campaign exists, so the result cannot tell the two cases
// apart.
int32_t CampaignSide()
{
    const KTCampaign* campaign = KTCampaign::GetInstance();
    return campaign ? campaign->GetSide() : 0;
}

float Height(const QFControl& control) { return control.Box().max.y - control.Box().min.y; }
float Width(const QFControl& control) { return control.Box().max.x - control.Box().min.x; }

}  // namespace

// ---- The map's scale ----

KTDiaryMapScale KTDiaryMapScale::For(uint32_t bandHeight, uint32_t bandGap, const QFGeoVector2D& levelSize,
                                     const QFGeoVector2D& mapSize)
{
    // A fresh scale is not valid, so each early return below hands back one that callers must
    // refuse to use.
    KTDiaryMapScale scale;
    scale.bandHeight = float(bandHeight);
    scale.bandGap = float(bandGap);
    const float period = scale.bandGap + scale.bandHeight;
    // Every divisor comes from data: a level without one has no map scale.
    if (period <= 0 || bandHeight == 0 || levelSize.x <= 0) return scale;
    // The last band has no gap under it, so one gap is added before dividing. With bands of 100,
    // gaps of 20 and a level 340 high, (20 + 340) / 120 gives 3 bands; without the added gap it
    // would give 2.
    const float bands = std::trunc((scale.bandGap + levelSize.y) / period);
    if (bands <= 0 || mapSize.x <= 0 || mapSize.y <= 0) return scale;
    // The map holds the bands only, so the gaps are left out of the divisor: 3 bands of 100 on a
    // map 150 high give a scale of 0.5.
    scale.scaleY = mapSize.y / (bands * scale.bandHeight);
    scale.scaleX = mapSize.x / levelSize.x;
    scale.valid = true;
    return scale;
}

// Finds the band by whole periods, then takes out the gaps above it. With bands of 100, gaps of 20
// and a scale of 0.5, world y 250 is in band 2, becomes 250 - 40 = 210 and lands on map y 105.
// Requires a valid scale, since the default band sizes would divide by zero.
QFGeoPoint2D KTDiaryMapScale::ToMap(const QFGeoPoint2D& world) const
{
    const float band = std::trunc(world.y / (bandHeight + bandGap));
    return QFGeoPoint2D(world.x * scaleX, (world.y - bandGap * band) * scaleY);
}

// The inverse of ToMap for points inside a band: map y 105 at scale 0.5 is 210, which is band 2 of
// height 100, so two gaps of 20 go back in and give 250. A point inside a gap does not survive the
// round trip: world y 110 maps to 55, which comes back as 130.
QFGeoPoint2D KTDiaryMapScale::ToWorld(const QFGeoPoint2D& map) const
{
    const float y = map.y / scaleY;
    const float band = std::trunc(y / bandHeight);
    return QFGeoPoint2D(map.x / scaleX, y + bandGap * band);
}

// ---- The page the short briefings draw on ----

class KTMenuDiary::BriefingPage : public KTBriefingPage {
public:
    // Keeps a reference to the diary, which must outlive this page: fonts are taken from it and
    // children are added to it.
    explicit BriefingPage(KTMenuDiary& diary) : m_diary(diary) {}

    // Hands out one wrapper per font name. The map owns the wrappers through pointers, so an
    // address given out stays good while further fonts are added. A font the diary cannot supply
    // gives null and is not remembered, so the next call asks again.
    const Font* GetFont(const std::string& name) override
    {
        auto it = m_fonts.find(name);
        if (it != m_fonts.end()) return it->second.get();
        QFFont* font = m_diary.GetFont(name);
        if (!font) return nullptr;
        return m_fonts.emplace(name, std::make_unique<PageFont>(*font)).first->second.get();
    }
    // The caller owns the returned button; adding it to the diary is a separate step through
    // AddChild.
    std::unique_ptr<TextButton> CreateTextButton(const std::u16string& text,
                                                 const QFGeoBoundingBox2D& box) override
    {
        auto line = std::make_unique<Line>();
        line->control.CreateWithResource(text, box, 0, -1);
        return line;
    }
    std::unique_ptr<ValueControl> CreateValueControl(uint32_t picture) override
    {
        auto value = std::make_unique<Value>();
        value->control.CreateWithResource(u"", QFGeoBoundingBox2D(0, 0, 0, 0), 0, int32_t(picture));
        return value;
    }
    void AddChild(Control& control) override
    {
        // Control and Widget are unrelated bases of the concrete classes, so reaching the real
        // control takes a dynamic cast. A control that was not made by this page fails the cast
        // and is ignored.
        if (auto* widget = dynamic_cast<Widget*>(&control)) m_diary.AddChild(&widget->Get());
    }
    void RemoveChild(Control& control) override
    {
        if (auto* widget = dynamic_cast<Widget*>(&control)) m_diary.RemoveChild(&widget->Get());
    }

private:
    class PageFont : public Font {
    public:
        explicit PageFont(QFFont& font) : m_font(font) {}
        float GetHeight() const override { return float(m_font.Height()); }
        QFFont& Get() const { return m_font; }

    private:
        // Not owned; the wrapper is only usable as long as the diary's font exists.
        QFFont& m_font;
    };
    // The common way from a briefing's abstract control to the QFControl the diary can take as a
    // child.
    class Widget {
    public:
        virtual ~Widget() = default;
        virtual QFControl& Get() = 0;
    };
    class Line : public TextButton, public Widget {
    public:
        void SetFont(const Font* font) override
        {
            // The static cast relies on the font having come from this page's GetFont, which
            // returns nothing but PageFont objects or null. Null is passed on as no font.
            QFFont* f = font ? &static_cast<const PageFont*>(font)->Get() : nullptr;
            control.GetRenderer().SetFont(f);
        }
        void SetLayout(int32_t layout) override { control.GetRenderer().SetLayoutFlags(layout); }
        float MeasureTextHeight() override { return float(control.GetRenderer().CaptionHeight()); }
        void SetBox(const QFGeoBoundingBox2D& box) override { control.SetBox(box); }
        QFControl& Get() override { return control; }
        KTMenuButton control;
    };
    class Value : public ValueControl, public Widget {
    public:
        float GetHeight() const override { return Height(control); }
        void MoveTo(const QFGeoPoint2D& topLeft) override { control.MoveTo(topLeft); }
        void SetValue(int32_t value) override { control.SetValue(value); }
        QFControl& Get() override { return control; }
        KTMenuValueWidget control;
    };

    KTMenuDiary& m_diary;
    std::map<std::string, std::unique_ptr<PageFont>> m_fonts;
};

// ---- The diary ----

KTDiaryView KTMenuDiary::GetView() { return g_view; }

// Changes the remembered view only. An open diary is not repainted and its widgets are not
// switched; the view buttons do that work themselves.
void KTMenuDiary::SetView(KTDiaryView view) { g_view = view; }

// Without a picture of its own and without a copy of the screen: the running mission's picture
// stays under it.
KTMenuDiary::KTMenuDiary(KTMenuManager* manager, uint8_t mode)
    : KTMenuKeyboardPage(0, manager, 1, 0),
      m_mode(mode),
      m_briefingPage(std::make_unique<BriefingPage>(*this))
{
    // Marks every state as having no surface, so DrawMapMarker skips those Build never reaches.
    m_markers.fill(-1);
    // In this mode the diary owns its list; otherwise it borrows the one held by the game's data
    // services. Both are used through m_briefings, which stays null when the service is absent or
    // its list is of another type.
    if (mode == FromEngine) {
        m_ownBriefings = std::make_unique<KTShortBriefingList>(true);
        m_briefings = m_ownBriefings.get();
    } else if (KTGameDataServices* data = KTServices::Current().gameData) {
        m_briefings = dynamic_cast<KTShortBriefingList*>(data->GetShortBriefings());
    }
}

KTMenuDiary::~KTMenuDiary()
{
    // The briefings' widgets go while the page they were added to still exists.
    if (m_briefings) m_briefings->DestroyWidgets();
    RemoveChild(nullptr);
    // The page was given raw pointers to these panels, so they are freed only after the
    // RemoveChild call.
    m_panels.clear();
    if (QFDrawManager* draw = QFDrawManager::GetInstance(); draw && m_savedSurface > 0)
        draw->DeleteSurface(m_savedSurface);
    if (QFResourceManager* resources = QFResourceManager::GetInstance()) {
        if (m_markersHeld) resources->Release(uint32_t(kMarkerPicture));
    }
}

void KTMenuDiary::Run()
{
    // Declared before the diary so that it is destroyed after it; the diary's destructor still
    // runs with its manager alive.
    KTMenuManager manager(0, 0, 1, 1, KTGameInterfaceRoot(), nullptr);
    KTMenuDiary diary(&manager, FromEngine);
    diary.Build();
    diary.Open(1, 1);
}

KTMenuPair KTMenuDiary::RunFromGame(QFUserInterface* root, bool& displayChanged)
{
    KTMenuManager manager(0, 0, 1, 1, root, nullptr);
    KTMenuDiary diary(&manager, FromGame);
    // A diary that failed to build still opens: its buttons work without the views.
    diary.Build();
    diary.Open(1, 1);
    // The flag and the result are read straight after Open, which relies on Open returning only
    // once the diary has closed, and before the diary is destroyed.
    displayChanged = diary.IsDirty();
    return diary.GetResult();
}

// Order matters here: the buttons get their pictures before their heights are used, the button row
// is placed before the saved area is measured against it, and the team panels exist before their
// visibility is set. Only a failed Create stops the work; a missing picture makes the result false
// but the remaining controls are still made.
bool KTMenuDiary::Build()
{
    if (!Create(u"", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    KTMenuTextButton* const row[] = {&m_resume, &m_load, &m_save, &m_options, &m_restart, &m_quit};
    const int32_t texts[] = {kResumeText, kLoadText, kSaveText, kOptionsText, kRestartText, kQuitText};
    for (size_t i = 0; i < 6; ++i) row[i]->SetText(manager, GetMenuText(texts[i]), kButtonPicture);
    m_mapButton.SetText(manager, u"", kMapButtonPicture);
    m_teamButton.SetText(manager, u"", kTeamButtonPicture);
    ShowView(g_view);

    for (QFControl* control : std::initializer_list<QFControl*>{
             &m_quit, &m_load, &m_save, &m_options, &m_restart, &m_resume, &m_mapButton, &m_teamButton})
        AddChild(control);
    KTFocusManager& focus = GetFocusManager();
    // Escape is tied to the resume button, so the key takes the same route as a press on it.
    focus.SetShortcut(&m_resume, uint16_t(QFScanCode::Escape));
    for (KTMenuTextButton* button :
         {&m_quit, &m_load, &m_save, &m_options, &m_restart, &m_resume, &m_teamButton, &m_mapButton})
        focus.AddItem(button, 1);

    const QFGeoBoundingBox2D page = GetBox();
    m_quit.MoveTo(QFGeoPoint2D(page.min.x, page.max.y - Height(m_quit)));
    LayoutRowCentred({&m_quit, &m_load, &m_save, &m_options, &m_restart, &m_resume}, 0);
    // Read only after the row has been laid out; it limits the saved area, so painting a view
    // never reaches the buttons below.
    const float rowTop = m_quit.Box().min.y;

    const QFGeoVector2D card = PictureSize(KTWidgetUpgradePanel::kCardPicture);
    KTCampaign* campaign = KTCampaign::GetInstance();
    const int32_t side = CampaignSide();

    QFGeoVector2D map(0, 0);
    QFDrawManager* draw = QFDrawManager::GetInstance();
    // Without a minimap the size stays zero. The map box is then empty, which makes ComputeScale
    // yield no valid scale.
    if (KTEngine* world = KTEngine::Current(); world && draw && world->minimapSurface > 0)
        map = draw->GetSurfaceSize(world->minimapSurface);
    m_mapBox = QFGeoBoundingBox2D(kViewLeft, 0, kViewLeft + map.x, map.y);

    bool built = true;
    // Side 0 takes the first picture and every other side the second, which keeps the index within
    // the two entries.
    m_journalPicture = kJournalPicture[side == 0 ? 0 : 1];
    QFGeoVector2D journal(0, 0);
    if (StateSurface(m_journalPicture, 0) < 0)
        built = false;
    else
        journal = PictureSize(m_journalPicture);
    m_journalBox = QFGeoBoundingBox2D(kViewLeft, 0, kViewLeft + journal.x, journal.y);
    // Wide enough for the widest of the three views, so restoring it wipes whichever was shown
    // before. With a map 400 wide, a journal 450, a card 380 and the row at 560, it spans 300 to
    // 750 across and 0 to 560 down.
    m_savedBox = QFGeoBoundingBox2D(kViewLeft, 0, kViewLeft + std::max({map.x, journal.x, card.x}),
                                    std::max(rowTop, 0.0f));

    // Markers are fetched only when the journal picture was found, and the loop stops at the first
    // missing state. States not reached keep -1 and are simply not drawn.
    if (built) {
        for (int32_t state = 0; state < kMarkerStates; ++state) {
            m_markers[size_t(state)] = StateSurface(kMarkerPicture, uint32_t(state));
            m_markersHeld = true;
            if (m_markers[size_t(state)] < 0) {
                built = false;
                break;
            }
        }
    }

    // Stacks the two view buttons at the right edge above the bottom row. On a page ending at 600
    // with a row 30 high and buttons 40 high, the map button starts at 490 and the team button at
    // 530, ending at 570 where the row begins.
    const float w = Width(m_mapButton), h = Height(m_mapButton), r = Height(m_quit);
    m_mapButton.MoveTo(QFGeoPoint2D(page.max.x - w, page.max.y - r - 2 * h));
    m_teamButton.MoveTo(QFGeoPoint2D(page.max.x - w, page.max.y - r - h));

    const float screenWidth = draw ? float(draw->GetWidth()) : page.max.x;
    m_journal.CreateWithResource(
        u"", QFGeoBoundingBox2D(m_mapBox.min.x, m_mapBox.min.y, screenWidth, m_mapButton.Box().min.y - 1), 0,
        kJournalScrollBar);
    AddChild(&m_journal);
    QFFont* diaryFont = GetFont(kJournalFont);
    m_journal.GetRenderer().SetFonts(diaryFont, diaryFont, diaryFont, false);
    // Replaces the box given at creation with the journal picture's box, inset at the left and top
    // only. A picture of 400 by 500 gives text from (310, 40) to (700, 500).
    m_journal.SetBox(QFGeoBoundingBox2D(m_journalBox.min.x + kJournalInsetX,
                                        m_journalBox.min.y + kJournalInsetY, m_journalBox.max.x,
                                        m_journalBox.max.y));
    FillJournal();

    m_emblem.CreateWithResource(u"", QFGeoBoundingBox2D(kEmblemAt, kEmblemAt, kEmblemAt, kEmblemAt), 0,
                                kEmblemPicture);
    m_emblem.SetValue(side);
    AddChild(&m_emblem);

    if (m_briefings) {
        QFGeoBoundingBox2D box(kBriefingsLeft, kBriefingsTop, kBriefingsRight, kBriefingsBottom);
        m_briefings->Draw(*m_briefingPage, box);
    }
    m_restart.SetVisible(true);

    // Cards are stacked downwards by the height of the card picture: with 120 they start at 0, 120
    // and 240.
    float y = 0;
    if (campaign) {
        for (KTStateHuman* member : campaign->GetGroup()) {
            auto panel = std::make_unique<KTWidgetUpgradePanel>();
            panel->Create(kPanelName, QFGeoBoundingBox2D(kViewLeft, y, kViewLeft, y), 0,
                          KTWidgetUpgradePanel::kCardPicture, nullptr, member,
                          KTWidgetUpgradePanel::NoDragPicture);
            // A member without a profile gets the portrait of id 0.
            const KTCharacterProfile* profile = member->GetProfile();
            panel->GetRenderer().Build(this, kCardFaceB, member, kCardSlots,
                                       KTUserInterface::GetMenuPortraitResource(profile ? profile->id : 0),
                                       false);
            AddChild(panel.get());
            // Moving the pointer does not move the panel, so the address just given to AddChild
            // stays right.
            m_panels.push_back(std::move(panel));
            y += card.y;
        }
    }

    // ShowView dressed the buttons earlier, but hiding or showing the widgets has to wait until
    // they have all been added.
    SetJournalShown(g_view == KTDiaryView::Journal);
    SetPanelsShown(g_view == KTDiaryView::Team);
    return built;
}

// Clears first, so it can be called again without doubling the text. A blank entry follows each
// line as spacing: 3 lines give 6 entries. With no game, or nothing in its history, a single fixed
// message is shown instead.
void KTMenuDiary::FillJournal()
{
    m_journal.Clear();
    KTGame* game = KTGame::GetCurrent();
    if (!game || game->GetHistory().Lines().empty()) {
        m_journal.AddEntry(GetMenuText(kEmptyJournalText), u"", 0);
        return;
    }
    for (const std::u16string& line : game->GetHistory().Lines()) {
        m_journal.AddEntry(line, u"", 0);
        m_journal.AddEntry(u"", u"", 0);
    }
}

// ---- The views ----

void KTMenuDiary::ShowView(KTDiaryView view)
{
    const bool onMap = view == KTDiaryView::Map;
    const bool onTeam = view == KTDiaryView::Team;
    m_mapButton.SetResource(onMap ? kMapButtonPicture : kJournalButtonPicture);
    m_mapButton.SetText(GetMenuText(onMap ? kMapButtonText : kJournalButtonText));
    m_teamButton.SetResource(onTeam ? kMapButtonPicture : kTeamButtonPicture);
    m_teamButton.SetText(GetMenuText(onTeam ? kMapButtonText : kTeamButtonText));
}

// Affects only the text control; the picture behind it is painted separately by DrawJournalView.
void KTMenuDiary::SetJournalShown(bool shown)
{
    if (shown)
        ShowChild(&m_journal);
    else
        HideChild(&m_journal);
    m_journal.Invalidate();
}

void KTMenuDiary::SetPanelsShown(bool shown)
{
    for (auto& panel : m_panels) {
        if (shown)
            ShowChild(panel.get());
        else
            HideChild(panel.get());
        panel->Invalidate();
    }
}

// Each branch starts from the saved background, which removes the previous view. The team view
// needs nothing more, because its cards are child widgets and not painted pictures.
void KTMenuDiary::PaintView(KTDiaryView view)
{
    if (view == KTDiaryView::Map)
        DrawMapView();
    else if (view == KTDiaryView::Journal)
        DrawJournalView();
    else
        DrawSavedBackground();
}

void KTMenuDiary::OnMapButton()
{
    // From the map this goes to the journal; from the journal or the team it goes to the map.
    const KTDiaryView to = g_view == KTDiaryView::Map ? KTDiaryView::Journal : KTDiaryView::Map;
    g_view = to;
    PaintView(to);
    SetJournalShown(to == KTDiaryView::Journal);
    // Neither target of this button is the team view, so the cards are hidden unconditionally.
    SetPanelsShown(false);
    ShowView(to);
    RedrawViews();
}

void KTMenuDiary::OnTeamButton()
{
    // From the team this goes to the journal; from the map or the journal it goes to the team.
    const KTDiaryView to = g_view == KTDiaryView::Team ? KTDiaryView::Journal : KTDiaryView::Team;
    g_view = to;
    PaintView(to);
    SetJournalShown(to == KTDiaryView::Journal);
    SetPanelsShown(to == KTDiaryView::Team);
    ShowView(to);
    // Comes last, so the region is redrawn with the new painting and the new widget states
    // together.
    RedrawViews();
}

void KTMenuDiary::RedrawViews() { GetManager()->RedrawRegion(m_savedBox.Offset(PageOffset())); }

// The stored boxes count from the page's own corner. With the page at (112, 84), a box starting at
// x 300 is painted from x 412.
QFGeoVector2D KTMenuDiary::PageOffset()
{
    const QFGeoBoundingBox2D& page = GetBox();
    return QFGeoVector2D(page.min.x, page.min.y);
}

// Returns 0 when the manager has no interface root.
int32_t KTMenuDiary::PaintSurface() const
{
    QFUserInterface* ui = GetManager()->GetUIRoot();
    if (!ui) return 0;
    return ui->GetBackgroundSurface() > 0 ? ui->GetBackgroundSurface() : ui->GetDrawTarget();
}

// Called from both Update and CollectDraw, so the copy is made whichever runs first. It has to be
// taken before the first PaintView, or the copy would contain a view and every later restore would
// bring it back.
void KTMenuDiary::SaveBackgroundOnce()
{
    if (m_drawn) return;
    // Set before the work, so a failed attempt is not repeated on each frame.
    m_drawn = 1;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const float width = m_savedBox.max.x - m_savedBox.min.x, height = m_savedBox.max.y - m_savedBox.min.y;
    // The sizes are cut to whole numbers for the surface, so anything below 1 would ask for a
    // surface of zero size.
    if (draw && width >= 1 && height >= 1) {
        m_savedSurface = draw->CreateSurface(uint16_t(width), uint16_t(height), 0);
        if (m_savedSurface > 0) {
            const QFGeoBoundingBox2D from = m_savedBox.Offset(PageOffset());
            draw->Blit(PaintSurface(), &from, m_savedSurface, nullptr, 0);
        } else {
            m_savedSurface = -1;
        }
    }
    PaintView(g_view);
    RedrawViews();
}

void KTMenuDiary::Update()
{
    SaveBackgroundOnce();
    KTMenuKeyboardPage::Update();
}

QFDrawRecord* KTMenuDiary::CollectDraw(uint32_t frame)
{
    SaveBackgroundOnce();
    return KTMenuKeyboardPage::CollectDraw(frame);
}

// Does nothing when no copy could be made; the views are then painted over whatever is already
// there.
void KTMenuDiary::DrawSavedBackground()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || m_savedSurface <= 0) return;
    const QFGeoBoundingBox2D to = m_savedBox.Offset(PageOffset());
    draw->Blit(m_savedSurface, nullptr, PaintSurface(), &to, 0);
}

void KTMenuDiary::DrawJournalView()
{
    // The journal picture is drawn with a colour key, so its keyed pixels leave the surface as it
    // was. Without this restore the previous view would show through them.
    DrawSavedBackground();
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const int32_t surface = StateSurface(m_journalPicture, 0);
    if (!draw || surface < 0) return;
    const QFGeoBoundingBox2D to = m_journalBox.Offset(PageOffset());
    draw->Blit(surface, nullptr, PaintSurface(), &to, QFBLIT_COLORKEY);
}

// Runs for each painting of the map and for each click on it, so the scale follows the current
// mission. With no world or no mission profile, the old scale is replaced by an invalid one
// instead of being kept.
void KTMenuDiary::ComputeScale()
{
    KTEngine* world = KTEngine::Current();
    KTCampaign* campaign = KTCampaign::GetInstance();
    KTMission* mission = campaign ? campaign->GetCurrentMission() : nullptr;
    const KTMissionProfile* profile = mission ? mission->GetProfile() : nullptr;
    if (!world || !profile) {
        m_scale = KTDiaryMapScale{};
        return;
    }
    // A negative field of the table is no band at all.
    const auto field = [](int32_t value) { return value > 0 ? uint32_t(value) : 0u; };
    m_scale =
        KTDiaryMapScale::For(field(profile->bandHeight), field(profile->bandGap), world->levelSize,
                             QFGeoVector2D(m_mapBox.max.x - m_mapBox.min.x, m_mapBox.max.y - m_mapBox.min.y));
}

void KTMenuDiary::DrawMapView()
{
    DrawSavedBackground();
    // Must precede DrawMapMarkers, which places its markers by this scale.
    ComputeScale();
    QFDrawManager* draw = QFDrawManager::GetInstance();
    KTEngine* world = KTEngine::Current();
    if (draw && world && world->minimapSurface > 0) {
        const QFGeoBoundingBox2D to = m_mapBox.Offset(PageOffset());
        draw->Blit(world->minimapSurface, nullptr, PaintSurface(), &to, QFBLIT_COLORKEY);
    }
    DrawMapMarkers();
}

int32_t KTMenuDiary::MarkerFor(KTWorldElement& element)
{
    // Both conditions have to hold, whatever the element's class.
    if (!element.IsDisplayed() || !element.IsEverDisplayed()) return NoMarker;
    switch (element.ClassCode()) {
        case KTElementClassCode::Civilian:
            return CivilianMarker;
        case KTElementClassCode::PlayerCharacter:
        case KTElementClassCode::Soldier:
            // Death is checked for characters and soldiers only; a civilian has already been given
            // its marker above.
            if (element.IsDead()) return NoMarker;
            switch (element.GetSide()) {
                case 0:
                    return Side0Marker;
                case 1:
                    return Side1Marker;
                case 2:
                    return Side2Marker;
                default:
                    return NoMarker;
            }
        case KTElementClassCode::Object: {
            auto* object = dynamic_cast<KTElementObject*>(&element);
            // Carried or in a hand: with its character, not on the map.
            if (object && (object->holderId != -1 || object->ownerId != -1)) return NoMarker;
            // An object without a profile still gets the general object marker; only a profile of
            // the key type changes it.
            const KTObjectProfile* profile = element.GetObjectProfile();
            return profile && profile->type == KTObjectType::Key ? KeyMarker : ObjectMarker;
        }
        case KTElementClassCode::Target: {
            auto* target = dynamic_cast<KTElementTarget*>(&element);
            if (!target || (element.Kind() & kTargetKindMask) != kTargetKind || !target->IsInactive())
                return NoMarker;
            // Animation 0 counts as intact, and any other number as used.
            return target->Sprite().animation == 0 ? IntactTargetMarker : UsedTargetMarker;
        }
        default:
            return NoMarker;
    }
}

void KTMenuDiary::DrawMapMarkers()
{
    // Cleared before the checks, so the list is empty when nothing can be drawn and never holds
    // markers of an earlier painting.
    m_drawnMarkers.clear();
    KTEngine* world = KTEngine::Current();
    if (!world || !m_scale.valid) return;
    // Every element, however many the level holds.
    for (KTWorldElement* element : world->Elements()) {
        if (!element) continue;
        const int32_t marker = MarkerFor(*element);
        if (marker == NoMarker) continue;
        // The point the element's sprite stands on.
        if (KTElement* placed = element->AsElement()) DrawMapMarker(marker, placed->Placement().mapPosition);
    }
}

void KTMenuDiary::DrawMapMarker(int32_t marker, const QFGeoPoint2D& world)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    // The range test comes before the array is indexed, so a marker number outside the 8 states is
    // ignored instead of read.
    if (!draw || marker < 0 || marker >= kMarkerStates || m_markers[size_t(marker)] < 0 || !m_scale.valid)
        return;
    const int32_t surface = m_markers[size_t(marker)];
    const QFGeoVector2D size = draw->GetSurfaceSize(surface);
    const QFGeoVector2D page = PageOffset();
    const QFGeoPoint2D at = m_scale.ToMap(world);
    // Shifts the picture so that its hot spot, not its corner, lies on the element. With the page
    // at (0, 0) and the map box at (300, 0), map point (100, 50) puts the top-left corner at (396,
    // 43).
    const float x = at.x - kMarkerHotX + m_mapBox.min.x + page.x;
    const float y = at.y - kMarkerHotY + m_mapBox.min.y + page.y;
    QFGeoBoundingBox2D to(x, y, x + size.x, y + size.y);
    QFGeoBoundingBox2D from(0, 0, size.x, size.y);
    // Both rectangles are passed so that the part copied still matches the part left on screen. A
    // marker entirely outside is neither drawn nor recorded.
    if (!draw->ClipToScreen(to, from)) return;
    // Records the corner from before clipping, so a marker cut by the screen edge keeps its true
    // position.
    m_drawnMarkers.push_back(DrawnMarker{marker, QFGeoPoint2D(x, y)});
    draw->Blit(surface, &from, PaintSurface(), &to, QFBLIT_COLORKEY);
}

// ---- Input and the buttons ----

QFUIMessage* KTMenuDiary::HandleInput(const QFPointerEvent& event)
{
    if (g_view == KTDiaryView::Map && (event.edges & QFUIPointer::LeftClick) && IsVisible() && IsEnabled()) {
        // The box is in screen coordinates like the event. A click at (412, 105) on a box starting
        // at (300, 0) is map point (112, 105), which ToWorld then turns into a level point.
        const QFGeoBoundingBox2D box = m_mapBox.Offset(PageOffset());
        // The right and bottom edges are outside: a box from 300 to 700 takes x 699 but not x 700.
        if (box.ContainsHalfOpen(event.position)) {
            Close();
            // The result stays as it is: the game resumes on the chosen spot.
            KTEngine* world = KTEngine::Current();
            // Without a valid scale the click still closes the diary, and only the centring is
            // left out.
            ComputeScale();
            if (world && m_scale.valid)
                world->CenterViewOn(m_scale.ToWorld(
                    QFGeoPoint2D(event.position.x - box.min.x, event.position.y - box.min.y)));
            // The click ends here; the base page does not get to handle it as well.
            return nullptr;
        }
    }
    return KTMenuKeyboardPage::HandleInput(event);
}

void KTMenuDiary::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        // The sender is known by address alone. The table stores each button as a QFControl
        // pointer, so it is that part's address the message has to carry.
        const void* source = message.source;
        const struct {
            const QFControl* button;
            void (KTMenuDiary::*handler)();
        } handlers[] = {
            {&m_resume, &KTMenuDiary::OnResume},       {&m_load, &KTMenuDiary::OnLoad},
            {&m_save, &KTMenuDiary::OnSave},           {&m_options, &KTMenuDiary::OnOptions},
            {&m_restart, &KTMenuDiary::OnRestart},     {&m_quit, &KTMenuDiary::OnQuit},
            {&m_mapButton, &KTMenuDiary::OnMapButton}, {&m_teamButton, &KTMenuDiary::OnTeamButton},
        };
        for (const auto& h : handlers) {
            if (source == static_cast<const void*>(h.button)) {
                (this->*h.handler)();
                // A press handled here is not passed to the base page; every other message falls
                // through to it.
                return;
            }
        }
    }
    KTMenuKeyboardPage::OnMessage(message);
}

// Sets the code alone and leaves the rest of the result pair as it was.
void KTMenuDiary::OnResume()
{
    m_result.code = Resume;
    Close();
}

// Shared by load and save: each names the list's mode and the one code that closes the diary. With
// any other code the diary stays open and is redrawn, since the list was shown over it.
void KTMenuDiary::RunList(uint8_t mode, int32_t closingCode)
{
    m_result = KTMenuList::Run(GetManager()->GetUIRoot(), mode);
    if (m_result.code == closingCode)
        Close();
    else
        GetManager()->Redraw();
}

void KTMenuDiary::OnLoad() { RunList(KTMenuList::Load, Load); }

void KTMenuDiary::OnSave() { RunList(KTMenuList::Save, Save); }

void KTMenuDiary::OnOptions()
{
    // Taken before the options run, because the comparison afterwards is the only sign of a new
    // screen size. A changed width or height closes the diary and sets the flag that RunFromGame
    // passes on; other option changes leave it open.
    const QFGeoPoint2D before = KTPlayerProfileManager::CurrentScreenSize();
    if (KTMenuOptions::Run(GetManager()->GetUIRoot())) {
        const QFGeoPoint2D after = KTPlayerProfileManager::CurrentScreenSize();
        if (after.x != before.x || after.y != before.y) {
            m_changed = 1;
            Close();
        }
    }
    GetManager()->Redraw();
}

void KTMenuDiary::OnRestart()
{
    m_result.code = Restart;
    Close();
}

void KTMenuDiary::OnQuit()
{
    // The quit code is set only after the question is confirmed. Otherwise the result is untouched
    // and the diary is redrawn where the box stood.
    if (KTMessageBox::Run(GetManager(), GetMenuText(kQuitQuestion), kQuestionPicture)) {
        m_result.code = Quit;
        Close();
        return;
    }
    GetManager()->Redraw();
}

/*
 * Shows the results of a mission and plays out what it brought the characters, one small change at
 * a time. Build borrows the interface's portraits, keeps the old misconduct counters for display,
 * lets the records take the new ones and lays out the controls. UpdateFrame then calls Step by the
 * clock, and Step works through the current portrait before selecting the next. Continue, Save and
 * Quit run the remaining steps at once through Finish, so the records end up as if the animation
 * had been watched. Run ties this together: build, open, put the portraits back, then hand out the
 * result the buttons left.
 */
#include "game/menus/KTMenuDebriefing.h"

#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFPicture.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTCodes.h"
#include "game/app/KTGraphicConfig.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "game/data/KTPlayerProfile.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/elements/KTElementActorPC.h"
#include "game/menus/KTGameRoot.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuList.h"
#include "game/menus/KTMenuMap.h"
#include "game/menus/KTMenuOptions.h"
#include "game/sound/KTSound.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTUIRendererAttributes.h"
#include "game/ui/KTUserInterface.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/world/KTEngine.h"
#include "platform/PlatformClock.h"

namespace {

constexpr const char* kSource = "KTMenuDebriefing";
const QFGeoBoundingBox2D kPageBox(0, 0, 800, 600);
// Where the columns of the page lie.
constexpr float kEmblemAt = 20;
constexpr float kSeparatorX = 250, kSeparatorY = 112;
constexpr float kFrameX = 672;
constexpr float kRowsTop = 5;
constexpr float kLabelLeft = 463, kLabelRight = 583, kPipsLeft = 588;
constexpr float kLinesLeft = 255, kLinesRight = 460;
constexpr float kRankX = 572, kRankY = 22;
// The debriefing text, then the five figures in rows of 20 pixels.
const QFGeoBoundingBox2D kTextBox(10, 260, 230, 450);
// Row k starts at 460 + 20 * k, so the fifth figure fills 540 to 560.
constexpr float kFiguresLeft = 10, kFiguresRight = 240, kFiguresTop = 460, kFigureHeight = 20;
// Above it a skill has earned its next level.
constexpr int32_t kLevelPoints = 100;

// A 32-bit count that wraps around; two readings may only be compared through their unsigned
// difference.
uint32_t Now() { return platform::GetClock().TickCount(); }

float Width(const QFControl& control) { return control.Box().max.x - control.Box().min.x; }
float Height(const QFControl& control) { return control.Box().max.y - control.Box().min.y; }

// Stays 0 by 0 when there is no resource manager; the pips of a row would then all lie at the same
// x.
QFGeoVector2D PictureSize(int32_t picture)
{
    QFGeoPoint2D size(0, 0);
    if (QFResourceManager* resources = QFResourceManager::GetInstance())
        resources->GetResourceSize(uint32_t(picture), size);
    return QFGeoVector2D(size.x, size.y);
}

// Null when the campaign or its current mission is missing; PlayVoice then stays silent.
const KTMissionProfile* CurrentMissionProfile()
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    KTMission* mission = campaign ? campaign->GetCurrentMission() : nullptr;
    return mission ? mission->GetProfile() : nullptr;
}

void PlayJingle(Jingle jingle)
{
    if (KTSound* sound = KTSound::GetInstance()) sound->PlayJingle(jingle);
}

// An empty box at the point: the picture gives the control its size.
QFGeoBoundingBox2D At(float x, float y) { return QFGeoBoundingBox2D(x, y, x, y); }

}  // namespace

// Accomplished stands for "no button has decided yet": OnContinue turns only this code into GoOn,
// and saving leaves it as it is.
KTMenuDebriefing::KTMenuDebriefing(KTMenuManager* manager)
    : KTMenuKeyboardPage(0, manager, uint8_t{1}, uint8_t{0})
{
    m_result.code = Accomplished;
}

KTMenuDebriefing::~KTMenuDebriefing()
{
    // The portraits are the interface's: they only leave the page.
    for (KTWidgetPortrait* portrait : m_portraits) RemoveChild(portrait);
    RemoveChild(nullptr);
    // The voice started by Build must not go on talking after the page is gone.
    if (KTSound* sound = KTSound::GetInstance()) sound->StopDialogue();
}

// The portraits stay the caller's; the page only borrows them. The inner block destroys the page
// while the manager it points to still exists, and the result is copied out before that.
KTMenuPair KTMenuDebriefing::Run(std::vector<KTWidgetPortrait*> portraits)
{
    KTMenuManager manager(0, 0, 1, 1, KTGameInterfaceRoot(), nullptr);
    KTMenuPair result;
    {
        KTMenuDebriefing page(&manager);
        if (page.Build(std::move(portraits))) page.Open(1, 1);
        // Has to come before the page is destroyed, since the home boxes are its members. After a
        // failed Build both lists are empty and nothing is moved.
        page.RestorePortraits();
        page.RestoreBackground();
        result = page.GetResult();
    }
    return result;
}

// The id is taken as packed characters, lowest byte first: 0x4241 gives "AB". The loop ends when
// only zero bits are left, so id 0 yields just folder and ending.
std::string KTMenuDebriefing::VoicePath(uint32_t missionId)
{
    std::string path = kVoiceFolder;
    for (uint32_t rest = missionId; rest != 0; rest >>= 8) path += char(rest & 0xFF);
    return path + kVoiceEnding;
}

// The portrait knows its character by id only, so it is looked up in the world on each call. Null
// for a slot past the list, an unbound portrait, no world, or an element of another kind; callers
// have to test for it.
KTElementActorPC* KTMenuDebriefing::PcOf(size_t slot) const
{
    if (slot >= m_portraits.size() || !m_portraits[slot]->IsBound()) return nullptr;
    KTEngine* world = KTEngine::Current();
    return world ? dynamic_cast<KTElementActorPC*>(world->FindById(m_portraits[slot]->BoundActor()))
                 : nullptr;
}

// An alignment of 0 leaves the renderer's layout flags untouched. The control is a member of the
// page and is only linked in as a child here.
void KTMenuDebriefing::MakeText(KTMenuButton& text, const std::u16string& caption,
                                const QFGeoBoundingBox2D& box, QFFont* font, int32_t alignment)
{
    text.CreateWithResource(caption, box, 0, -1);
    text.GetRenderer().SetFont(font);
    if (alignment != 0) text.GetRenderer().SetLayoutFlags(alignment);
    AddChild(&text);
}

// False only when the window cannot be created, and then nothing has been taken over or moved. The
// order inside matters: old counters are copied before the aggression is applied, and lines and
// pips exist before the first step changes them.
bool KTMenuDebriefing::Build(std::vector<KTWidgetPortrait*> portraits)
{
    if (!Create(u"Debriefing", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    const QFGeoBoundingBox2D page = GetBox();

    // The portraits: a column at the page's right edge, each of the first one's size. The page
    // has rows for five; the others stay in the interface's column.
    if (portraits.size() > kSlots) portraits.resize(kSlots);
    m_portraits = std::move(portraits);
    if (!m_portraits.empty()) {
        const float w = Width(*m_portraits.front()), h = Height(*m_portraits.front());
        // Right-aligned: on a page ending at x 800, portraits 70 wide start at 730, each one
        // directly below the last.
        QFGeoPoint2D at(page.max.x - w, page.min.y);
        for (size_t i = 0; i < m_portraits.size(); ++i) {
            KTWidgetPortrait* portrait = m_portraits[i];
            // Saved before the box is changed, with the same index as the portrait, which is how
            // RestorePortraits pairs them.
            m_homes.push_back(portrait->Box());
            portrait->SetBox(QFGeoBoundingBox2D(at, at + QFGeoVector2D(w, h)));
            AddChild(portrait);
            at.y += h;
            portrait->SetVisible(false);
            // The list was cut to kSlots above, so the index fits. This copy is what the page
            // counts up from; taken after the aggression is applied, it would equal the record and
            // there would be nothing to count.
            if (KTElementActorPC* pc = PcOf(i))
                if (const KTStateHuman* record = pc->CharacterRecord()) m_shown[i] = record->GetMisconduct();
        }
    }
    // The records take the mission's aggression: they hold the new counters, the page the old.
    if (KTEngine* world = KTEngine::Current()) world->ApplyAggressionToProfiles();
    // An index equal to the list's size means that no portrait is current, and Step does nothing
    // in that state.
    m_current = m_portraits.size();

    const struct {
        KTMenuTextButton* button;
        int32_t text;
    } buttons[] = {{&m_quit, kQuitText},
                   {&m_options, kOptionsText},
                   {&m_load, kLoadText},
                   {&m_save, kSaveText},
                   {&m_continue, kContinueText}};
    for (const auto& b : buttons) b.button->SetText(manager, GetMenuText(b.text), kButtonPicture);
    for (const auto& b : buttons) AddChild(b.button);
    KTFocusManager& focus = GetFocusManager();
    // Escape takes the way of Continue, not of Quit.
    focus.SetShortcut(&m_continue, uint16_t(QFScanCode::Escape));
    for (const auto& b : buttons) focus.AddItem(b.button, 1);
    // The button's bottom edge is put on the page's: with a page ending at 600 and a button 30
    // high, it starts at 570.
    m_quit.MoveTo(QFGeoPoint2D(page.min.x, page.max.y - Height(m_quit)));
    LayoutRowCentred({&m_quit, &m_options, &m_load, &m_save, &m_continue}, 0);

    KTCampaign* campaign = KTCampaign::GetInstance();
    m_emblem.CreateWithResource(u"", At(kEmblemAt, kEmblemAt), 0, kEmblemPicture);
    // Without a campaign the emblem falls back to side 0.
    m_emblem.SetValue(campaign ? campaign->GetSide() : 0);
    AddChild(&m_emblem);
    for (size_t k = 0; k < m_separators.size(); ++k) {
        m_separators[k].CreateWithResource(u"", At(kSeparatorX, kSeparatorY + kBand * float(k)), 0,
                                           kSeparatorPicture);
        AddChild(&m_separators[k]);
    }
    m_frame.CreateWithResource(u"", At(kFrameX, 0), 0, kFramePicture);
    AddChild(&m_frame);

    m_font = GetFont(kFont);
    std::u16string debriefing;
    KTLocalizedResources::GetInstance().GetMissionTitle(debriefing, kDebriefingKind, 0);
    MakeText(m_texts[0], debriefing, kTextBox, m_font, 0);
    const KTEngine* world = KTEngine::Current();
    // The order must match kFigureTexts, because figure k is put into text k. A missing campaign
    // or world shows as 0.
    const int64_t figures[5] = {
        campaign ? campaign->GetMissionScore() : 0, campaign ? campaign->GetSaveBonus() : 0,
        campaign ? campaign->GetTotalScore() : 0, world ? world->GetCivilianVictims() : 0,
        campaign ? campaign->GetReputation() : 0};
    for (size_t k = 0; k < 5; ++k) {
        const float top = kFiguresTop + kFigureHeight * float(k);
        MakeText(m_texts[k + 1], FormatWide(GetMenuText(kFigureTexts[k]), {figures[k]}),
                 QFGeoBoundingBox2D(kFiguresLeft, top, kFiguresRight, top + kFigureHeight), m_font, 0);
    }

    // The skill rows: a label and five pips per skill, in the slot's band.
    const float h = m_font ? float(m_font->Height()) : 0;
    const QFGeoVector2D pip = PictureSize(kPipPicture);
    // Centres a pip in its text row on whole pixels: a row of 17 and a pip of 12 give 2.5, cut to
    // 2. A pip taller than the row gives a negative offset and is moved up.
    const float d = std::trunc((h - pip.y) / 2);
    for (size_t i = 0; i < kSlots && i < m_portraits.size(); ++i) {
        const float y = kRowsTop + kBand * float(i);
        KTElementActorPC* pc = PcOf(i);
        const KTStateHuman* record = pc ? pc->CharacterRecord() : nullptr;
        // An empty slot or a dead character keeps its band but gets no rows; the flag set below
        // tells Step whether there are labels to mark.
        if (!record || pc->IsDead()) continue;
        m_hasRows[i] = true;
        for (size_t j = 0; j < kSkillRows; ++j) {
            const float top = y + float(j) * h;
            MakeText(m_labels[i][j], GetMenuText(KTUIRendererAttributes::GetSkillTextId(int32_t(j))),
                     QFGeoBoundingBox2D(kLabelLeft, top, kLabelRight, top + h), m_font, kAlignRight);
            const uint32_t level = record->GetSkillLevel(KTSkill(j));
            for (size_t k = 0; k < kPips; ++k) {
                KTMenuValueWidget& p = m_pips[i][j][k];
                p.CreateWithResource(u"", At(kPipsLeft + float(k) * pip.x, top + d), 0, kPipPicture);
                // A level of 2 lights pips 0 and 1, so the level itself is the index of the next
                // pip to gain.
                p.SetValue(k < level ? Owned : NotOwned);
                AddChild(&p);
            }
        }
    }

    // The experience lines of a character with a score: a line per counter it has, the score
    // under them.
    for (size_t i = 0; i < kSlots && i < m_portraits.size(); ++i) {
        const float y = kRowsTop + kBand * float(i);
        KTElementActorPC* pc = PcOf(i);
        const KTStateHuman* record = pc ? pc->CharacterRecord() : nullptr;
        // The record already holds the new counters here, so a character whose first misconduct
        // happened in this mission has a score and gets its lines, starting from 0.
        if (!record || pc->IsDead() || record->GetMisconductScore() == 0) continue;
        m_hasScore[i] = true;
        // Created before the counter lines, because UpdateCounterText below also writes the score
        // into it.
        MakeText(m_scoreLines[i], u"", QFGeoBoundingBox2D(kLinesLeft, y + 4 * h, kLinesRight, y + 5 * h),
                 m_font, kAlignLeft);
        // On side 0 the last counter gets no line.
        const size_t counters = pc->GetSide() != 0 ? kCounters : kCounters - 1;
        QFGeoBoundingBox2D line(kLinesLeft, y, kLinesRight, y + h);
        for (size_t m = 0; m < counters; ++m) {
            if (record->GetMisconduct()[m] != 0) {
                m_hasCounter[i][m] = true;
                MakeText(m_counterLines[i][m], u"", line, m_font, kAlignLeft);
                // Writes the old value from m_shown, not the record's, so that the counting starts
                // from what the player last saw.
                UpdateCounterText(i, m);
            }
            // Moves on for a counter without a line too, so a counter keeps its row: values 3, 0,
            // 1 fill the first and third rows and leave a gap between them.
            line.Translate(QFGeoVector2D(0, h));
        }
    }

    // The rank marks, hidden until a promotion: one under the other for the living only.
    QFGeoPoint2D mark(kRankX, kRankY);
    for (size_t i = 0; i < kSlots && i < m_portraits.size(); ++i) {
        KTElementActorPC* pc = PcOf(i);
        if (!pc || !pc->CharacterRecord() || pc->IsDead()) continue;
        m_hasRank[i] = true;
        m_rankMarks[i].CreateWithResource(u"", At(mark.x, mark.y), 0, kRankPicture);
        m_rankMarks[i].SetValue(pc->GetSide());
        AddChild(&m_rankMarks[i]);
        HideChild(&m_rankMarks[i]);
        mark.y += kBand;
    }

    PlayVoice();
    // With no portraits this leaves the index at 0, which equals the list's size: the animation is
    // over before it begins.
    SelectPortrait(0);
    // One period ahead: the unsigned difference wraps, and the first step runs with the first frame.
    m_lastStep = Now() + m_period;
    return true;
}

void KTMenuDebriefing::PlayVoice()
{
    const KTMissionProfile* mission = CurrentMissionProfile();
    if (!mission) return;
    KTPlayMissionVoice(VoicePath(mission->id), kSource, "debriefing");
}

// An index at or past the end selects nothing and is clamped to the list's size, the state in
// which Step reports that it is done.
void KTMenuDebriefing::SelectPortrait(size_t slot)
{
    if (slot < m_portraits.size()) {
        m_portraits[slot]->Activate();
        m_portraits[slot]->SetVisible(false);
    }
    m_current = std::min(slot, m_portraits.size());
}

// Both the counter and the score come from the shown counters, so the two numbers climb together
// while the record is already at its final value. The changed lines are marked and the countdown
// that clears the marks starts afresh.
void KTMenuDebriefing::UpdateCounterText(size_t slot, size_t counter)
{
    if (slot >= kSlots || counter >= kCounters) return;
    KTElementActorPC* pc = PcOf(slot);
    const int32_t side = pc && pc->GetSide() != 0 ? 1 : 0;
    const int32_t text = kCounterTexts[side][counter];
    // A counter may have no text on this side; then only the score line changes.
    if (text != kNoText) {
        m_counterLines[slot][counter].SetText(FormatWide(GetMenuText(text), {m_shown[slot][counter]}));
        m_counterLines[slot][counter].SetMarked(true);
    }
    m_markCountdown = kMarkFrames;
    const KTStateHuman* record = pc ? pc->CharacterRecord() : nullptr;
    const int32_t score = record ? record->GetMisconductScore(&m_shown[slot]) : 0;
    // The display stops at the promotion score even when the real score is higher; the promotion
    // itself is decided in Step on the uncapped value.
    m_scoreLines[slot].SetText(
        FormatWide(GetMenuText(kScoreText), {std::min(score, kPromotionScore), kPromotionScore}));
    m_scoreLines[slot].SetMarked(true);
}

// Buttons are told apart by address. A press on one of the five is used up here; other messages,
// including activations from elsewhere, go to the keyboard page.
void KTMenuDebriefing::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        const struct {
            const KTMenuTextButton* button;
            void (KTMenuDebriefing::*handler)();
        } handlers[] = {{&m_continue, &KTMenuDebriefing::OnContinue},
                        {&m_load, &KTMenuDebriefing::OnLoad},
                        {&m_save, &KTMenuDebriefing::OnSave},
                        {&m_options, &KTMenuDebriefing::OnOptions},
                        {&m_quit, &KTMenuDebriefing::OnQuit}};
        for (const auto& h : handlers) {
            if (message.source == static_cast<const void*>(h.button)) {
                (this->*h.handler)();
                return;
            }
        }
    }
    KTMenuKeyboardPage::OnMessage(message);
}

// Two measures of time run side by side: marks last a number of frames, steps are spaced in
// milliseconds. With a countdown of 2, two frames count it down and the third clears the marks.
void KTMenuDebriefing::UpdateFrame()
{
    if (m_markCountdown == 0) {
        for (size_t i = 0; i < kSlots; ++i) {
            for (KTMenuButton& line : m_counterLines[i]) line.SetMarked(false);
            for (KTMenuButton& label : m_labels[i]) label.SetMarked(false);
            m_scoreLines[i].SetMarked(false);
        }
    } else {
        --m_markCountdown;
    }
    const uint32_t now = Now();
    // The unsigned difference stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 gives 32.
    // A late frame makes one step only; missed periods are not caught up.
    if (uint32_t(now - m_lastStep) >= m_period) {
        // Set before the step. A new period chosen by Step therefore applies to the next wait,
        // measured from now.
        m_lastStep = now;
        Step(true);
    }
    KTMenuKeyboardPage::UpdateFrame();
}

// Makes at most one visible kind of change and returns true while there may be more, false at the
// end. The order for a character is inventory, health, skill levels, counters, promotion, next
// portrait; an early return brings the next call back to the same character. Finish loops on the
// result, so a branch that returns true must have moved something forward, or that loop would
// never end.
bool KTMenuDebriefing::Step(bool withSound)
{
    if (m_current >= m_portraits.size()) return false;
    const size_t i = m_current;
    KTElementActorPC* pc = PcOf(i);
    KTStateHuman* record = pc ? pc->CharacterRecord() : nullptr;
    // Only the first slot can be current without a character: there is nothing to show.
    if (!record) {
        SelectPortrait(m_portraits.size());
        return false;
    }

    if (pc->GetInventoryCount() > 0) {
        bool removed = false;
        // An object that will not go must not hold the animation up.
        while (pc->GetInventoryCount() > 0 && pc->RemoveInventoryAt(0, true)) removed = true;
        // The inventory goes in a single step, and true is returned only if at least one object
        // left.
        if (removed) return true;
    }

    // The fallen stay as they fell: healing the record would bring the character back to life.
    if (!pc->IsDead()) {
        record->SetKnockout(0);
        record->SetLifePoints(kHealthyLife);
    }

    for (size_t j = 0; j < kSkillRows; ++j) {
        const KTSkill skill = KTSkill(j);
        const uint32_t level = record->GetSkillLevel(skill);
        // Exactly 100 points are enough. At the highest level the points stay unspent, as there is
        // no level to trade them for.
        if (record->GetSkillValue(skill) < kLevelPoints || level >= KTState::kMaxSkillLevel) continue;
        if (withSound) PlayJingle(Jingle::PcSkillIncrease);
        // One level per step, with the remainder kept: 250 points become 150, then 50, if the
        // highest level is not reached before.
        record->AddSkillValue(skill, -kLevelPoints);
        // Uses the level read before the rise: going from 2 to 3 lights pip 2, the third one.
        if (i < kSlots) m_pips[i][j][level].SetValue(Gained);
        record->SetSkillLevel(skill, level + 1);
        return true;
    }

    // The shown counters catch up with the record by one per step: 2 shown and 5 booked take three
    // steps. The first counter that lags is finished before the next begins, and this only ever
    // changes the display copy.
    const KTStateHuman::Counters& booked = record->GetMisconduct();
    for (size_t m = 0; m < kCounters; ++m) {
        if (m_shown[i][m] >= booked[m]) continue;
        ++m_shown[i][m];
        UpdateCounterText(i, m);
        // The wait between steps switches to the counting period; this value is also the sign,
        // tested further down, that counting has just taken place.
        m_period = kCountingPeriodMs;
        return true;
    }

    KTCampaign* campaign = KTCampaign::GetInstance();
    const KTCharacterProfile* profile = record->GetProfile();
    // By now the shown counters have caught up, so this is the full score. The flag keeps the
    // promotion to one time, since the same character comes through here again after counting.
    if (record->GetMisconductScore(&m_shown[i]) >= kPromotionScore && !m_promoted[i]) {
        m_promoted[i] = true;
        QFFont* font = GetFont(kPromotionFont);
        for (size_t j = 0; j < kSkillRows; ++j) {
            if (withSound) PlayJingle(Jingle::PcJailed);
            if (m_hasRows[i]) {
                if (font) m_labels[i][j].GetRenderer().SetFont(font);
                m_labels[i][j].SetMarked(true);
                m_markCountdown = kMarkFrames;
            }
            // Pips not owned keep their look, so the level can still be read after the promotion.
            for (KTMenuValueWidget& p : m_pips[i][j])
                if (p.GetValue() == Owned || p.GetValue() == Gained) p.SetValue(Promoted);
        }
        if (m_hasRank[i]) ShowChild(&m_rankMarks[i]);
        if (campaign) campaign->RemoveFromFallen(record);
        // Such a promotion rules out saving: the button goes, and the result set here survives
        // Continue and makes OnSave turn back.
        if (profile && profile->campaignEnding) {
            HideChild(&m_save);
            m_result.code = CampaignEnded;
        }
    } else if (campaign && profile && campaign->GetReputation() < profile->minimumReputation) {
        // A reputation below the profile's minimum leads to the same call on the campaign, but
        // without the jingle, the marks or the rank.
        campaign->RemoveFromFallen(record);
    }

    // Counting has just ended: the same character is looked at once more after a full period.
    if (m_period == kCountingPeriodMs) {
        // Besides slowing the animation down again, this lets the next pass get beyond the test
        // above; left at the counting period, the step would return true for ever.
        m_period = kPeriodMs;
        return true;
    }

    const size_t next = i + 1;
    if (next >= m_portraits.size()) {
        SelectPortrait(m_portraits.size());
        return false;
    }
    // The animation stops at the first slot without a character.
    SelectPortrait(PcOf(next) ? next : m_portraits.size());
    return true;
}

// Plays the rest of the animation in one go. Only the jingles are left out: records, pips, lines
// and the result change as they would step by step. Does nothing once the animation is over.
void KTMenuDebriefing::Finish()
{
    while (Step(false)) {
    }
}

// The remaining steps come first because one of them may end the campaign, and that code must not
// be replaced by GoOn.
void KTMenuDebriefing::OnContinue()
{
    Finish();
    if (m_result.code == Accomplished) m_result.code = GoOn;
    Close();
}

// Choosing a savegame replaces the whole result, data included, and closes the page without
// running the remaining steps.
void KTMenuDebriefing::OnLoad()
{
    const KTMenuPair chosen = KTMenuList::Run(GetManager()->GetUIRoot(), KTMenuList::Load);
    if (chosen.code == KTMenuList::LoadSlot) {
        m_result = chosen;
        Close();
        return;
    }
    // Backing out keeps the result: a campaign-ending promotion is not forgotten by a look at
    // the savegames.
    GetManager()->Redraw();
}

// The steps are finished first so that the savegame holds the new levels and the spent points. If
// that ends the campaign, nothing is saved and the page stays open with the Save button hidden.
void KTMenuDebriefing::OnSave()
{
    Finish();
    if (m_result.code == CampaignEnded) return;
    // The screen as the finished animation left it.
    const std::unique_ptr<QFPicture> thumbnail = KTMenuMap::GrabThumbnail();
    const KTMenuPair chosen = KTMenuList::Run(GetManager()->GetUIRoot(), KTMenuList::Save);
    if (chosen.code == KTMenuList::SaveSlot) {
        // The data is a savegame only together with the SaveSlot code. The page then closes with
        // its result still at Accomplished, which tells the caller apart from Continue's GoOn.
        KTMenuMap::SerializeState(static_cast<KTSaveGame*>(chosen.data), false, thumbnail.get());
        Close();
        return;
    }
    GetManager()->Redraw();
}

// The page closes only when the options report true and the screen size really differs; the result
// is left as it stands. In the other cases it is redrawn and the animation goes on.
void KTMenuDebriefing::OnOptions()
{
    const QFGeoPoint2D before = KTPlayerProfileManager::CurrentScreenSize();
    if (KTMenuOptions::Run(GetManager()->GetUIRoot())) {
        const QFGeoPoint2D after = KTPlayerProfileManager::CurrentScreenSize();
        if (after.x != before.x || after.y != before.y) {
            Close();
            return;
        }
    }
    GetManager()->Redraw();
}

// Quitting settles the records too, but its code overrides whatever the steps left, the end of the
// campaign included.
void KTMenuDebriefing::OnQuit()
{
    Finish();
    m_result.code = QuitToTitle;
    Close();
}

// Positions only; the portraits leave the page in the destructor. Both lists limit the loop, and
// the home boxes are kept, so a second call gives the same outcome.
void KTMenuDebriefing::RestorePortraits()
{
    for (size_t i = 0; i < m_portraits.size() && i < m_homes.size(); ++i) m_portraits[i]->SetBox(m_homes[i]);
}

/*
 * Plays a mission dialogue as a modal page that steps through its sentences. Run builds the page
 * on the stack, and Build already shows the first sentence before Open hands over control. From
 * then on, NextSentence is reached either from the Next button or from a timer tick that finds the
 * voice finished; ticks in between move the mouth. NextSentence gets its data from PlaySentence
 * and its sound from PlayVoice, and m_voicePlaying carries the outcome to the next tick. The
 * speaker table is shared by every page.
 */
#include "game/menus/KTMenuDialogue.h"

#include <algorithm>
#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTToolbox.h"
#include "game/menus/KTGameRoot.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/sound/KTSound.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTUserInterface.h"

namespace {

constexpr const char* kSource = "KTMenuDialogue";

// Writable and shared by the pages, so a picture set through SetSpeakerPortrait stays for later
// dialogues until it is set again.
int32_t g_speakerPortraits[KTMenuDialogue::kSpeakers] = {
    KTMenuDialogue::kFirstSpeakerPicture + 0,  KTMenuDialogue::kFirstSpeakerPicture + 1,
    KTMenuDialogue::kFirstSpeakerPicture + 2,  KTMenuDialogue::kFirstSpeakerPicture + 3,
    KTMenuDialogue::kFirstSpeakerPicture + 4,  KTMenuDialogue::kFirstSpeakerPicture + 5,
    KTMenuDialogue::kFirstSpeakerPicture + 6,  KTMenuDialogue::kFirstSpeakerPicture + 7,
    KTMenuDialogue::kFirstSpeakerPicture + 8,  KTMenuDialogue::kFirstSpeakerPicture + 9,
    KTMenuDialogue::kFirstSpeakerPicture + 10, KTMenuDialogue::kFirstSpeakerPicture + 11,
    KTMenuDialogue::kFirstSpeakerPicture + 12, KTMenuDialogue::kFirstSpeakerPicture + 13,
    KTMenuDialogue::kFirstSpeakerPicture + 14, KTMenuDialogue::kFirstSpeakerPicture + 15,
};

// Speaker numbers come from mission data, so they are bounded before they index the table: 20
// becomes 15, the last entry.
uint32_t ClampSpeaker(uint32_t speaker) { return std::min<uint32_t>(speaker, KTMenuDialogue::kSpeakers - 1); }

// A voice is a file of the text folder: a name that leaves it is never looked for.
bool StaysInFolder(const std::string& name)
{
    if (name.empty() || name[0] == '\\' || name[0] == '/') return false;
    // A colon in second place marks a drive, as in C:voice.wav, which would not be relative to the
    // folder.
    if (name.size() > 1 && name[1] == ':') return false;
    // Two dots in a row are refused anywhere, so a plain name such as a..b.wav is turned down too.
    return name.find("..") == std::string::npos;
}

}  // namespace

int32_t KTMenuDialogue::SpeakerPortrait(uint32_t speaker)
{
    return g_speakerPortraits[ClampSpeaker(speaker)];
}

void KTMenuDialogue::SetSpeakerPortrait(uint32_t speaker, int32_t picture)
{
    // Reading clamps, but writing ignores a number out of range; clamping here would overwrite the
    // last speaker's picture.
    if (speaker < uint32_t(kSpeakers)) g_speakerPortraits[speaker] = picture;
}

int32_t KTMenuDialogue::MouthState(float level)
{
    // The bounds are exclusive and ascending, so the first one above the level wins: 0.02 is not
    // below 0.01 or 0.02 but is below 0.15, which gives state 2, and 0.30 gives 4.
    for (int32_t state = 0; state < 4; ++state)
        if (level < kMouthBounds[state]) return state;
    return 4;
}

void KTMenuDialogue::Run(KTMenuManager* manager, int32_t id)
{
    KTMenuDialogue page(manager, id);
    // A dialogue without sentences has already ended inside Build, so HasEnded is asked before
    // opening. The background is restored on either path.
    if (page.Build() && !page.HasEnded()) page.Open(1, 1);
    page.RestoreBackground();
}

void KTMenuDialogue::RunOverInterface(int32_t id)
{
    KTMenuManager manager(0, 0, 1, 1, KTGameInterfaceRoot(), nullptr);
    Run(&manager, id);
}

void KTMenuDialogue::PlayAll()
{
    const KTMissionResourceDescription* mission = KTLocalizedResources::GetInstance().GetMissionResource(0);
    std::vector<int32_t> ids;
    if (mission)
        for (size_t i = 0; i < mission->items.size(); ++i) ids.push_back(int32_t(i));
    PlayList(ids);
}

// No dialogue opens nothing, not even the darkened screen.
void KTMenuDialogue::PlayList(const std::vector<int32_t>& ids)
{
    if (ids.empty()) return;
    // One manager serves the whole list, while each dialogue gets its own page in turn.
    KTMenuManager manager(0, 0, 1, 1, KTGameInterfaceRoot(), nullptr);
    for (int32_t id : ids) Run(&manager, id);
}

const QFMissionItem* KTMenuDialogue::GetDialogue(int32_t id)
{
    KTMissionResourceDescription* mission = KTLocalizedResources::GetInstance().GetMissionResource(0);
    if (!mission) {
        ReportError(false, kSource, __LINE__, "Warning : Unable to get a dialogue.");
        return nullptr;
    }
    if (id < 0 || size_t(id) >= mission->items.size()) {
        ReportError(
            false, kSource, __LINE__,
            "Warning : Trying to play an invalid dialogue. The current level has no dialogue withe ID %i.",
            int(id));
        return nullptr;
    }
    // Points into the mission's own item list, so the caller does not own it and the list must
    // stay unchanged while a page holds the pointer.
    return &mission->items[size_t(id)];
}

KTMenuDialogue::KTMenuDialogue(KTMenuManager* manager, int32_t id)
    : KTMenuKeyboardPage(0, manager, kBackground, 1, 0),
      m_dialogue(GetDialogue(id)),
      m_sound(KTSound::GetInstance())
{
    // Paired with the destructor rather than with Build, so the volume is restored even when the
    // window could not be made.
    if (m_sound) m_sound->LowerGameVolume();
}

KTMenuDialogue::~KTMenuDialogue()
{
    if (m_sound) {
        m_sound->StopDialogue();
        m_sound->RestoreGameVolume();
    }
    // The controls are members and are destroyed before the base class, so they are taken out of
    // the page while they still exist.
    RemoveChild(&m_next);
    RemoveChild(&m_close);
    RemoveChild(&m_sentence);
    RemoveChild(&m_portrait);
    if (m_timer != -1) GetManager()->RemoveTimer(uint32_t(m_timer));
}

bool KTMenuDialogue::Build()
{
    if (!Create(u"", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    QFFont* font = GetFont(kFont);

    m_next.SetText(manager, u"", kNextPicture);
    m_close.SetText(manager, u"", kClosePicture);
    m_next.SetText(GetMenuText(kNextText));
    m_close.SetText(GetMenuText(kCloseText));

    m_sentence.CreateWithResource(u"", kSentenceBox, 0, -1);
    m_sentence.GetRenderer().SetFont(font);
    m_sentence.GetRenderer().SetLayoutFlags(kAlignment);
    m_sentence.GetRenderer().SetSize(kReservedWidth, kReservedHeight);

    m_portrait.CreateWithResource(u"", kPortraitBox, 0, 0);
    m_portrait.SetValue(0);

    AddChild(&m_next);
    AddChild(&m_close);
    AddChild(&m_sentence);
    AddChild(&m_portrait);

    m_next.MoveTo(kButtonsAt);
    LayoutRowCentred({&m_next, &m_close}, kButtonGap);

    KTFocusManager& focus = GetFocusManager();
    focus.AddItem(&m_next, 0);
    focus.AddItem(&m_close, 0);
    focus.SetShortcut(&m_next, uint16_t(QFScanCode::Return));
    focus.SetShortcut(&m_next, uint16_t(QFScanCode::KeypadEnter));
    focus.SetShortcut(&m_close, uint16_t(QFScanCode::Escape));
    focus.AddPointerControl(&m_portrait);

    // Without sound no voice ends: only the player moves the page on.
    if (g_launchSettings.soundOn) m_timer = int32_t(manager->AddTimer(kTimerMs));
    // Comes last because it fills the sentence and portrait controls set up above. For a dialogue
    // without sentences it ends the page right here.
    NextSentence();
    return true;
}

void KTMenuDialogue::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        if (message.source == static_cast<QFControl*>(&m_next)) {
            NextSentence();
            return;
        }
        // Unlike Next, a Close press is still passed on to the base class below.
        if (message.source == static_cast<QFControl*>(&m_close)) Close();
    } else if (message.code == QFUIMessageCode::MenuTimer && m_timer != -1 &&
               KTMenuTimerId(message) == uint32_t(m_timer)) {
        OnTimer();
        return;
    }
    KTMenuKeyboardPage::OnMessage(message);
}

bool KTMenuDialogue::PlaySentence(int32_t index, std::u16string& text, std::string& voice,
                                  uint32_t& speaker) const
{
    voice.clear();
    speaker = 0;
    // Without a dialogue every index succeeds with the error text, so the page stays open until
    // the player closes it.
    if (!m_dialogue) {
        text = kInvalidText;
        return true;
    }
    // The speaker list sets the length: with three speakers, indices 0 to 2 succeed and 3 returns
    // false, which ends the dialogue.
    if (index < 0 || size_t(index) >= m_dialogue->values.size()) return false;
    QFResourceManager* resources = QFResourceManager::GetInstance();
    if (!resources || !resources->GetText(m_dialogue->first, uint32_t(index), text)) text = kNoSentenceText;
    if (!resources || !resources->GetSoundName(m_dialogue->second, uint32_t(index), voice)) {
        // The notice is appended to the displayed text, so a missing sound shows on the page, and
        // the emptied name makes PlayVoice decline.
        text += kNoSentenceSound;
        voice.clear();
    }
    speaker = m_dialogue->values[size_t(index)];
    return true;
}

void KTMenuDialogue::NextSentence()
{
    // The index starts at -1, so the first call shows sentence 0.
    ++m_index;
    std::u16string text;
    std::string voice;
    uint32_t speaker = 0;
    if (!PlaySentence(m_index, text, voice, speaker)) {
        m_ended = true;
        Close();
        return;
    }
    m_sentence.SetText(text);
    m_portrait.GetRenderer().SetResource(SpeakerPortrait(speaker));
    m_portrait.SetValue(0);
    m_portrait.Invalidate();
    m_repeat = 0;
    // The player may press Next in mid-sentence; the old voice is stopped before the new one
    // starts.
    if (m_sound && !m_sound->IsDialogueDone()) m_sound->StopDialogue();
    GetManager()->Redraw();
    m_voicePlaying = PlayVoice(voice);
}

bool KTMenuDialogue::PlayVoice(const std::string& name)
{
    if (name.empty() || !m_sound) return false;
    const std::string folder = g_launchSettings.textFolder.empty()
                                   ? std::string(KTLocalizedResources::kTextFolder)
                                   : g_launchSettings.textFolder;
    const std::string path = folder + "\\" + name;
    std::string found = path;
    // The name is checked first, so one that leaves the folder never reaches the search.
    if (!StaysInFolder(name) || FindInSearchPaths(found, false) != 0) {
        ReportError(false, kSource, __LINE__,
                    "Warning : The voice \"%s\" of the sentence is missing: it is not played.", name.c_str());
        return false;
    }
    return m_sound->PlayDialogue(path);
}

// A sentence that plays nothing counts as spoken. An invalid dialogue shows the same text at
// every step: stepping it on each tick would only redraw the page ten times a second, and a
// redraw takes the keyboard focus from a key held down, so that Escape would hardly ever close it.
void KTMenuDialogue::OnTimer()
{
    if (!m_dialogue) return;
    if (!m_voicePlaying || !m_sound || m_sound->IsDialogueDone()) {
        NextSentence();
        return;
    }
    UpdateMouth();
}

void KTMenuDialogue::UpdateMouth()
{
    int32_t state = MouthState(m_sound ? m_sound->GetDialogueLevel() : 0.0f);
    if (state == m_portrait.GetValue())
        ++m_repeat;
    else
        m_repeat = 0;
    // Counts ticks whose state equals the one shown. In a silent stretch with the mouth shut, the
    // third such tick picks 0 or 1 at random; if it picks 1, the next silent tick differs, resets
    // the count and shuts the mouth again.
    if (m_repeat == kStillTicks) {
        m_repeat = 0;
        state = QFRandom() % 2;
    }
    // The random pick can match the state already shown, and then nothing is redrawn.
    if (state != m_portrait.GetValue()) {
        m_portrait.SetValue(state);
        m_portrait.Invalidate();
    }
}

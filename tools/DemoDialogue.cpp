/*
 * Draws the talking portraits and synthesises the voices of a short demo conversation, and
 * registers its texts, sounds and button words. One table of sentences drives the conversation:
 * its order gives the mission record's speakers, the level's text and wave lists, and the voice
 * files written to disk, so the three stay in step. Portraits are separate from that table: each
 * speaker number is turned into colours and headgear, then painted once per mouth opening.
 */
#include "tools/DemoDialogue.h"

#include <cmath>

#include "game/menus/KTMenuDialogue.h"
#include "game/menus/KTPopup.h"
#include "tools/DemoPictures.h"
#include "tools/PictureDrawing.h"
#include "tools/WavFiles.h"

namespace demo {

namespace {

using fixtures::FillEllipse;
using fixtures::FillPolygon;
using fixtures::FillRect;
using fixtures::Picture565;
using fixtures::Rgb565;

constexpr uint16_t kWidth = 120, kHeight = 160;

// The colours are RGB565. With neither flag set, hat stays 0 and is not painted.
struct Look {
    uint16_t skin, hair, coat, hat;
    bool hasHat, hasCap, longHair;
};

// Four kinds of speaker (a gangster in a hat, a policeman in a cap, a man, a woman), each in
// four shades: every entry of the table looks its own.
Look LookOf(uint32_t speaker)
{
    // Speaker 5, for example, gives kind 1 and shade 1, so s is 30: a policeman whose skin is
    // (215, 175, 145). For shades 0 to 3 every channel computed below stays within 0 to 255.
    const uint32_t kind = speaker % 4, shade = speaker / 4;
    const uint32_t s = 30 * shade;
    Look look{};
    look.skin = Rgb565(230 - s / 2, 190 - s / 2, 160 - s / 2);
    look.hair = Rgb565(60 + s, 40 + s / 2, 20);
    switch (kind) {
        case 0:
            look.coat = Rgb565(40 + s / 3, 40 + s / 3, 50 + s / 2);
            look.hat = Rgb565(30 + s, 30 + s, 35 + s);
            look.hasHat = true;
            break;
        case 1:
            look.coat = Rgb565(40, 60 + s / 2, 140 + s / 3);
            look.hat = Rgb565(20, 30 + s / 2, 90 + s / 2);
            look.hasCap = true;
            break;
        case 2:
            look.coat = Rgb565(120 + s / 2, 80 + s / 3, 40);
            break;
        default:
            look.coat = Rgb565(180 + s / 3, 30, 40 + s / 2);
            look.longHair = true;
            break;
    }
    return look;
}

// A voice of syllables: a vowel-like tone whose loudness rises and falls once per syllable, with
// short pauses, so that the speaker's mouth opens and shuts with it.
std::vector<int16_t> Voice(double pitch, uint32_t syllables, uint32_t rate)
{
    // A syllable lasts a fifth of a second and its pause a twentieth, so six syllables make 1.5
    // seconds.
    const uint32_t syllable = rate / 5, pause = rate / 20;
    std::vector<int16_t> samples;
    for (uint32_t n = 0; n < syllables; ++n) {
        for (uint32_t i = 0; i < syllable; ++i) {
            const double t = double(i) / double(rate);
            // Half a sine wave: the loudness starts at zero and returns almost to it, which avoids
            // clicks at the joins with the silence.
            const double envelope = std::sin(3.14159265 * double(i) / double(syllable));
            const double wave = 0.6 * std::sin(2 * 3.14159265 * pitch * t) +
                                0.3 * std::sin(2 * 3.14159265 * pitch * 2.0 * t) +
                                0.1 * std::sin(2 * 3.14159265 * pitch * 3.0 * t);
            // The second of every three syllables is stressed. The three partials' weights add up
            // to 1, so samples stay within 18000 and fit 16 bits.
            const double loud = (n % 3 == 1 ? 0.9 : 0.6) * envelope;
            samples.push_back(int16_t(20000.0 * loud * wave));
        }
        samples.insert(samples.end(), pause, 0);
    }
    return samples;
}

}  // namespace

const std::vector<DemoSentence>& DemoDialogueSentences()
{
    // A sentence's position is its index in the text, voice and speaker lists alike, so inserting
    // or reordering here moves all three together.
    static const std::vector<DemoSentence> sentences = {
        {u"Vinnie: The ledger is in the back rooms. The door between them is locked, but the lever by the "
         u"wall opens it.",
         "demo_dialogue_1.wav", 0, 150.0, 6},
        {u"Lou: And the man in room B? He does not look like he will let us walk past.",
         "demo_dialogue_2.wav", 5, 190.0, 5},
        {u"Vinnie: Keep your head down and stay quiet. We are out before the police come round.",
         "demo_dialogue_3.wav", 0, 150.0, 5},
    };
    return sentences;
}

std::vector<QFMissionItem> DemoDialogueRecords(size_t missionIndex)
{
    // Only the first mission has a conversation; the others get no record.
    if (missionIndex != 0) return {};
    QFMissionItem dialogue;
    dialogue.first = kDemoDialogueTexts;
    dialogue.second = kDemoDialogueVoices;
    // One speaker number per sentence, in table order: 0, 5, 0.
    for (const DemoSentence& s : DemoDialogueSentences()) dialogue.values.push_back(s.speaker);
    return {dialogue};
}

// Paints from back to front, so the order of the fills matters. The mouth runs from 0, shut, to 4
// in the pictures made here.
Picture565 SpeakerPortrait(uint32_t speaker, int32_t mouth)
{
    const Look look = LookOf(speaker);
    Picture565 p = fixtures::SolidPicture(kWidth, kHeight, Rgb565(70, 60, 50));
    fixtures::FillGradient(p, 3, 3, kWidth - 3, kHeight - 3, Rgb565(150, 140, 120), Rgb565(90, 80, 70));
    // Shoulders and collar.
    FillEllipse(p, 60, 160, 56, 38, look.coat);
    FillPolygon(p, {{48, 124}, {60, 142}, {72, 124}}, Rgb565(235, 235, 230));
    // Neck, head and ears.
    FillRect(p, 50, 104, 70, 128, look.skin);
    // Must come before the face, which covers its middle and leaves only a rim of hair showing.
    if (look.longHair) FillEllipse(p, 60, 72, 38, 48, look.hair);
    FillEllipse(p, 60, 70, 30, 38, look.skin);
    FillEllipse(p, 30, 72, 5, 8, look.skin);
    FillEllipse(p, 90, 72, 5, 8, look.skin);
    // The hair on top is left out under a hat or cap.
    if (!look.hasHat && !look.hasCap) FillEllipse(p, 60, 40, 30, 12, look.hair);
    if (look.hasHat) {
        FillEllipse(p, 60, 38, 42, 8, look.hat);
        FillRect(p, 36, 14, 84, 38, look.hat);
        FillRect(p, 36, 30, 84, 34, Rgb565(150, 30, 30));
    }
    if (look.hasCap) {
        FillRect(p, 32, 26, 88, 42, look.hat);
        FillEllipse(p, 60, 44, 34, 5, Rgb565(15, 15, 20));
        FillEllipse(p, 60, 33, 6, 5, Rgb565(230, 200, 60));
    }
    // Eyes and brows.
    for (float x : {48.0f, 72.0f}) {
        FillEllipse(p, x, 66, 6, 4, Rgb565(250, 250, 250));
        FillEllipse(p, x, 66, 3, 3, Rgb565(40, 30, 20));
        FillRect(p, int32_t(x) - 7, 56, int32_t(x) + 7, 59, look.hair);
    }
    FillPolygon(p, {{60, 70}, {55, 86}, {64, 86}}, fixtures::Mix565(look.skin, Rgb565(120, 70, 50), 0.3f));
    // The mouth, from a shut line to wide open.
    const float open = float(mouth) * 3.0f;
    if (mouth == 0) {
        FillRect(p, 50, 96, 70, 99, Rgb565(140, 50, 50));
    } else {
        // At mouth 4, open is 12: the outer ellipse has radii 13 and 13.5, and the darker inner
        // one, 10 by 6, sits 6 pixels lower.
        FillEllipse(p, 60, 97, 9.0f + float(mouth), 1.5f + open, Rgb565(120, 30, 30));
        FillEllipse(p, 60, 97 + open / 2, 6.0f + float(mouth), open / 2, Rgb565(60, 10, 10));
    }
    return p;
}

void AddDialoguePictures(fixtures::ResFileBuilder& interface)
{
    for (uint32_t speaker = 0; speaker < uint32_t(KTMenuDialogue::kSpeakers); ++speaker) {
        std::vector<std::string> mouths;
        // The position in the list is the mouth opening, so the shut mouth must come first. The
        // unqualified call paints the picture, while the KTMenuDialogue function of the same name
        // gives its id.
        for (int32_t mouth = 0; mouth < 5; ++mouth) mouths.push_back(Record(SpeakerPortrait(speaker, mouth)));
        interface.PictureList(uint32_t(KTMenuDialogue::SpeakerPortrait(speaker)), 0, mouths);
    }
}

void AddDialogueResources(fixtures::ResFileBuilder& level)
{
    // Both lists are filled in one pass, so entry n of the waves is the voice of text n.
    std::vector<std::u16string> texts;
    std::vector<std::string> voices;
    for (const DemoSentence& s : DemoDialogueSentences()) {
        texts.emplace_back(s.text);
        voices.emplace_back(s.voice);
    }
    level.Text(kDemoDialogueTexts, texts).Wave(kDemoDialogueVoices, voices);
}

void AddDialogueMenuTexts(std::vector<std::u16string>& menu)
{
    const struct {
        int32_t id;
        const char16_t* wording;
    } texts[] = {
        {KTPopup::kButtonText, u"Continue"},
        {KTMenuDialogue::kNextText, u"Next"},
        {KTMenuDialogue::kCloseText, u"Close"},
    };
    for (const auto& t : texts) fixtures::PlaceText(menu, size_t(t.id), t.wording);
}

bool WriteDemoDialogueVoices(const std::filesystem::path& root, std::string& error)
{
    const fixtures::WavFormat format;
    for (const DemoSentence& s : DemoDialogueSentences()) {
        const std::filesystem::path path = root / "Data/Text" / s.voice;
        // The file takes the name listed in the level's wave resource, and the voice is generated
        // at the format's own rate so that pitch and length come out right.
        fixtures::WriteWav(path.string(), format, Voice(s.pitch, s.syllables, format.rate));
        if (!std::filesystem::exists(path)) {
            // The first missing file ends the work; voices written before it stay on disk.
            error = path.string() + ": cannot be written";
            return false;
        }
    }
    return true;
}

}  // namespace demo

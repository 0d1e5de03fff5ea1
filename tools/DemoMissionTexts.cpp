/*
 * Holds the wording of the demo missions and turns it into files: a record per mission, an
 * exclamation file per character and the loading screen's three pictures. The records carry no
 * wording, only resource ids from MissionTextResource; the demo resources store the texts under
 * the same ids, so both must be written from the same list. A mission's index in DemoMissions
 * selects its ids, its picture and its sounds. The three pictures share one set of drawing
 * helpers, which keeps their outlines in register.
 */
#include "tools/DemoMissionTexts.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "QFLibNG/QFActorRecord.h"
#include "tools/DemoDialogue.h"
#include "tools/DemoMissionPrep.h"
#include "tools/DemoResources.h"
#include "tools/DemoTown.h"
#include "tools/FileWriting.h"
#include "tools/LocalizedTableFiles.h"
#include "tools/PakFiles.h"
#include "tools/PictureDrawing.h"

namespace demo {

using fixtures::WriteFileBytes;

namespace {

using fixtures::FillEllipse;
using fixtures::FillGradient;
using fixtures::Mix565;
using fixtures::Picture565;
using fixtures::Rgb565;

constexpr int32_t kWidth = kTownWidth, kHeight = kTownHeight;
// The order map measures its distances from this point, so it must be where the night sky has its
// moon.
constexpr float kMoonX = kTownMoonX, kMoonY = kTownMoonY;

// Packs up to four characters into a number, the first in the lowest byte: "MA" gives 0x414D.
// Shorter names leave the upper bytes 0 and further characters are ignored. The cast to uint8_t
// keeps a negative char from filling the higher bits.
uint32_t IdOf(const char* chars)
{
    uint32_t id = 0;
    for (int i = 0; i < 4 && chars[i]; ++i) id |= uint32_t(uint8_t(chars[i])) << (8 * i);
    return id;
}

std::vector<std::u16string> Texts(std::initializer_list<const char16_t*> list)
{
    std::vector<std::u16string> out;
    for (const char16_t* s : list) out.emplace_back(s);
    return out;
}

}  // namespace

// Built on the first call and kept, so references to it stay valid. Reordering the missions
// changes their resource ids, pictures and voices together; the case file also relies on the name
// being texts[0] and the goal texts[1].
const std::vector<DemoMissionTexts>& DemoMissions()
{
    static const std::vector<DemoMissionTexts> missions = {
        {"MA",
         Texts({u"The Grand Hotel", u"Take the ledger from the Grand Hotel's back rooms.",
                u"The Grand Hotel, eleven at night. Our man in the kitchen says the ledger lies in the back "
                u"rooms. Take it before the police come round."}),
         Texts({u"The ledger is ours", u"HOTEL LEDGER VANISHES"}), u"The hotel job went wrong",
         Texts({u"The door between the rooms is locked. Work the lever in room A to open it, then cross "
                u"into room B and walk out of the hotel by the way out."}),
         Texts({u"Find the ledger in the back rooms.", u"Leave before the police arrive."})},
        {"ML",
         Texts(
             {u"The Factory", u"Break the strike at the old factory.",
              u"The factory by the canal. The strikers hold the gate; the owner pays well to see it open."}),
         Texts({u"The gate is open", u"FACTORY GATE FORCED AT DAWN"}), u"The factory held out",
         Texts({u"The foreman keeps the gate key."}), Texts({u"Open the gate.", u"Keep the foreman alive."})},
        {"PB",
         Texts({u"The Port", u"Stop the night's shipment at the docks.",
                u"The docks, past midnight. A boat unloads crates nobody has declared. Stop it."}),
         Texts({u"The shipment is seized", u"CONTRABAND SEIZED AT THE DOCKS"}), u"The boat got away",
         Texts({u"The crates stand by the crane."}), Texts({u"Seize the crates.", u"Arrest the skipper."})},
        {"PA",
         Texts({u"The Brothel", u"Find the witness hidden upstairs.",
                u"The house on Rue Basse. A witness hides on the top floor; the gang wants her silent."}),
         Texts({u"The witness is safe", u"WITNESS FOUND ALIVE"}), u"The witness was lost",
         Texts({u"The stairs are watched."}), Texts({u"Reach the top floor.", u"Bring the witness out."})},
    };
    return missions;
}

// The index is not checked and must be below DemoMissions().size().
QFMissionRecord DemoMissionRecord(size_t index)
{
    const DemoMissionTexts& m = DemoMissions()[index];
    QFMissionRecord r;
    r.id = IdOf(m.id);
    // Each mission has a block of ten ids, of which tables 0 to 4 are used: mission 0 has 6000 to
    // 6004, mission 1 has 6010 to 6014.
    r.textTable = MissionTextResource(index, 0);
    r.value = MissionPictureOf(index);  // the mission's case file
    r.items = DemoDialogueRecords(index);
    r.groupHead = MissionTextResource(index, 3);
    r.group.assign(m.popups.size(), 0);
    // The group lists the popup texts by their index in the table that groupHead names, so one
    // popup gives {0}.
    for (size_t i = 0; i < r.group.size(); ++i) r.group[i] = uint32_t(i);
    r.words[0] = 1;
    r.words[1] = MissionTextResource(index, 1);
    r.words[2] = 1;
    r.words[3] = MissionTextResource(index, 2);
    // The number of short briefings goes with their table: the first mission, with two, gets 2 and
    // 6004.
    r.pair[0] = uint32_t(m.briefings.size());
    r.pair[1] = MissionTextResource(index, 4);
    return r;
}

Picture565 LoadingDuskPicture()
{
    Picture565 p = fixtures::SolidPicture(kWidth, kHeight, 0);
    FillGradient(p, 0, 0, kWidth, kTownHorizon, Rgb565(120, 150, 200), Rgb565(240, 170, 110));
    // Drawn before the houses and the harbour, so that they can cover it.
    FillEllipse(p, 150.0f, 300.0f, 45.0f, 45.0f, Rgb565(255, 210, 120));  // the setting sun
    // The last two colours are equal, so the windows that shine at night do not stand out yet.
    DrawHouses(p, Rgb565(120, 90, 70), Rgb565(90, 50, 40), Rgb565(60, 70, 90), Rgb565(60, 70, 90));
    DrawHarbour(p, Rgb565(110, 100, 90), Rgb565(120, 130, 160), Rgb565(50, 60, 90), Rgb565(120, 130, 160));
    DrawTitle(p, Rgb565(250, 240, 220), u"Loading the mission...");
    return p;
}

Picture565 LoadingNightPicture()
{
    Picture565 p = fixtures::SolidPicture(kWidth, kHeight, 0);
    DrawNightSky(p);
    // The same calls as at dusk with other colours: a shape changed for one picture alone would
    // jump when the screen turns from one to the other.
    DrawHouses(p, Rgb565(25, 22, 30), Rgb565(15, 12, 20), Rgb565(35, 35, 50), Rgb565(255, 200, 90));
    DrawHarbour(p, Rgb565(30, 28, 30), Rgb565(15, 20, 45), Rgb565(2, 4, 15), Rgb565(200, 160, 70));
    DrawTitle(p, Rgb565(255, 200, 90), u"Loading the mission...");
    return p;
}

Picture565 LoadingOrderPicture()
{
    // Grey levels: the brighter a place, the sooner it turns to night. The lit windows first,
    // then the sky from the moon outwards, the houses and the harbour last.
    Picture565 p = fixtures::SolidPicture(kWidth, kHeight, 0);
    // The distance from the moon to the bottom left corner counts as 1; anything farther away is
    // capped at 1 below.
    const float farthest = std::hypot(kMoonX, float(kHeight) - kMoonY);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const float d = std::hypot(float(x) - kMoonX, float(y) - kMoonY) / farthest;
            // Runs from 210 at the moon down to 40 at the farthest distance, with 125 halfway.
            // That keeps the sky below the lit windows at 255 and above the houses at 30, which
            // gives the order its three stages.
            const uint32_t grey = uint32_t(40.0f + 170.0f * (1.0f - std::min(d, 1.0f)));
            p.pixels[size_t(y) * kWidth + x] = Rgb565(grey, grey, grey);
        }
    const uint16_t houses = Rgb565(30, 30, 30);
    DrawHouses(p, houses, houses, houses, Rgb565(255, 255, 255));
    DrawHarbour(p, Rgb565(20, 20, 20), Rgb565(25, 25, 25), Rgb565(10, 10, 10), Rgb565(235, 235, 235));
    DrawTitle(p, Rgb565(120, 120, 120), u"Loading the mission...");
    // The one darkest place, which the stretched map gives 0 and so never turns: a corner pixel.
    p.pixels[0] = 0;
    return p;
}

bool WriteMissionSounds(const std::filesystem::path& root, const std::string& suffix,
                        const std::function<std::vector<int16_t>(size_t, const fixtures::WavFormat&)>& phrase,
                        std::string& error)
{
    // The same format goes to phrase and to WavBytes, so the samples are made at the rate the file
    // states.
    const fixtures::WavFormat format;
    for (size_t m = 0; m < DemoMissions().size(); ++m)
        if (!WriteFileBytes(root / "Data/Sounds" / (std::string(DemoMissions()[m].id) + suffix),
                            fixtures::WavBytes(format, phrase(m, format)), error))
            return false;
    return true;
}

bool WriteDemoMissionTexts(const std::filesystem::path& root, std::string& error)
{
    for (size_t i = 0; i < DemoMissions().size(); ++i) {
        const QFMissionRecord record = DemoMissionRecord(i);
        // Mission "MA" gives "LWLevelMA.lwd".
        const std::string name = std::string("LWLevel") + DemoMissions()[i].id + ".lwd";
        if (!WriteFileBytes(root / "Data/Text/1033" / name, fixtures::MissionFile(record), error))
            return false;
    }
    // Every demo character speaks the exclamations' two lines: "Hey!" alone, then either.
    for (const char* id :
         {"GAN1", "GAN2", "GAN3", "GAN4", "FED1", "FED2", "FED3", "FED4", "CIV1", "CIV2", "CIV3"}) {
        // The characters differ only in their id and file name; they share one sound list and one
        // text table.
        QFActorRecord actor;
        actor.id = IdOf(id);
        actor.wordB = kDemoExclamationSounds;
        actor.stringTable = kDemoExclamationTexts;
        // An index counts in the sounds and the texts alike: 0 is "hey.wav" with "Hey!", 1 is
        // "stop.wav" with "Stop right there!". The two lists must keep the same order.
        actor.lines = {{0}, {0, 1}};
        if (!WriteFileBytes(root / "Data/Sounds/Exclamations" / (std::string("actor") + id + ".dat"),
                            fixtures::ActorFile(actor), error))
            return false;
    }
    // Reached only when the files above were written. The pictures are told apart here by position
    // alone: dusk, night, then the order map.
    return WriteFileBytes(
        root / "Data/Interface/Loading.pak",
        fixtures::PakFile({LoadingDuskPicture(), LoadingNightPicture(), LoadingOrderPicture()}), error);
}

}  // namespace demo

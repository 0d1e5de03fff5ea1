#include "tools/DemoMissionTexts.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "QFLibNG/QFActorRecord.h"
#include "tools/DemoResources.h"
#include "tools/LocalizedTableFiles.h"
#include "tools/PakFiles.h"
#include "tools/PictureDrawing.h"

namespace demo {

namespace {

using fixtures::FillEllipse;
using fixtures::FillGradient;
using fixtures::FillRect;
using fixtures::Mix565;
using fixtures::Picture565;
using fixtures::Rgb565;

constexpr uint16_t kWidth = 800, kHeight = 600;
constexpr int32_t kHorizon = 430;  // where the quay meets the water

uint32_t IdOf(const char* chars)
{
    uint32_t id = 0;
    for (int i = 0; i < 4 && chars[i]; ++i) id |= uint32_t(uint8_t(chars[i])) << (8 * i);
    return id;
}

// The town's houses along the quay and the windows in them, the same in every picture.
struct House {
    int32_t x0, x1, top;
    bool roofPeak;
};
struct Window {
    int32_t x, y;
    bool lit;  // lit at night
};

struct Town {
    std::vector<House> houses;
    std::vector<Window> windows;
};

const Town& TheTown()
{
    static const Town town = [] {
        Town t;
        uint32_t seed = 12345;
        const auto next = [&seed](uint32_t range) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 16) % range;
        };
        for (int32_t x = 0; x < kWidth;) {
            const int32_t width = 60 + int32_t(next(70));
            const int32_t top = kHorizon - 90 - int32_t(next(170));
            t.houses.push_back({x, std::min<int32_t>(x + width, kWidth), top, next(3) == 0});
            for (int32_t wy = top + 18; wy + 16 < kHorizon - 10; wy += 30)
                for (int32_t wx = x + 12; wx + 10 < x + width - 8; wx += 22)
                    t.windows.push_back({wx, wy, next(5) < 3});
            x += width + 4;
        }
        return t;
    }();
    return town;
}

void DrawHouses(Picture565& p, uint16_t wall, uint16_t roof, uint16_t window, uint16_t litWindow)
{
    const Town& town = TheTown();
    for (const House& h : town.houses) {
        FillRect(p, h.x0, h.top, h.x1, kHorizon, wall);
        if (h.roofPeak)
            fixtures::FillPolygon(p,
                                  {{float(h.x0), float(h.top)},
                                   {float(h.x0 + h.x1) / 2.0f, float(h.top - 30)},
                                   {float(h.x1), float(h.top)}},
                                  roof);
        else
            FillRect(p, h.x0 - 2, h.top - 6, h.x1 + 2, h.top, roof);
    }
    for (const Window& w : town.windows)
        FillRect(p, w.x, w.y, w.x + 10, w.y + 16, w.lit ? litWindow : window);
}

// The quay and the water below the houses, with the reflection of the lights at night.
void DrawHarbour(Picture565& p, uint16_t quay, uint16_t waterTop, uint16_t waterBottom, uint16_t glint)
{
    FillRect(p, 0, kHorizon, kWidth, kHorizon + 14, quay);
    FillGradient(p, 0, kHorizon + 14, kWidth, kHeight, waterTop, waterBottom);
    if (glint != waterTop)
        for (const Window& w : TheTown().windows)
            if (w.lit && w.y > kHorizon - 140)
                FillRect(p, w.x, kHorizon + 20 + (kHorizon - w.y) / 3, w.x + 10,
                         kHorizon + 24 + (kHorizon - w.y) / 3, glint);
}

void DrawTitle(Picture565& p, uint16_t colour)
{
    fixtures::TextStyle title;
    title.face = "DejaVu Serif";
    title.height = 56;
    title.bold = true;
    title.centred = true;
    fixtures::DrawText(p, kWidth / 2, 470, u"Marrowgate", colour, title);
    fixtures::TextStyle line;
    line.height = 20;
    line.centred = true;
    fixtures::DrawText(p, kWidth / 2, 540, u"Loading the mission...", colour, line);
}

constexpr float kMoonX = 640.0f, kMoonY = 110.0f;

std::vector<std::u16string> Texts(std::initializer_list<const char16_t*> list)
{
    std::vector<std::u16string> out;
    for (const char16_t* s : list) out.emplace_back(s);
    return out;
}

bool WriteBytes(const std::filesystem::path& path, const std::string& bytes, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        error = path.string() + ": cannot be written";
        return false;
    }
    return true;
}

}  // namespace

const std::vector<DemoMissionTexts>& DemoMissions()
{
    static const std::vector<DemoMissionTexts> missions = {
        {"M1",
         Texts({u"The Grand Hotel", u"Take the ledger from the Grand Hotel's back rooms.",
                u"The Grand Hotel, eleven at night. Our man in the kitchen says the ledger lies in the back "
                u"rooms. Take it before the police come round."}),
         Texts({u"The ledger is ours", u"HOTEL LEDGER VANISHES"}), u"The hotel job went wrong",
         Texts({u"The kitchen door is open: the back rooms lie beyond it."}),
         Texts({u"Find the ledger in the back rooms.", u"Leave before the police arrive."})},
        {"M2",
         Texts(
             {u"The Factory", u"Break the strike at the old factory.",
              u"The factory by the canal. The strikers hold the gate; the owner pays well to see it open."}),
         Texts({u"The gate is open", u"FACTORY GATE FORCED AT DAWN"}), u"The factory held out",
         Texts({u"The foreman keeps the gate key."}), Texts({u"Open the gate.", u"Keep the foreman alive."})},
        {"P1",
         Texts({u"The Port", u"Stop the night's shipment at the docks.",
                u"The docks, past midnight. A boat unloads crates nobody has declared. Stop it."}),
         Texts({u"The shipment is seized", u"CONTRABAND SEIZED AT THE DOCKS"}), u"The boat got away",
         Texts({u"The crates stand by the crane."}), Texts({u"Seize the crates.", u"Arrest the skipper."})},
        {"P2",
         Texts({u"The Brothel", u"Find the witness hidden upstairs.",
                u"The house on Rue Basse. A witness hides on the top floor; the gang wants her silent."}),
         Texts({u"The witness is safe", u"WITNESS FOUND ALIVE"}), u"The witness was lost",
         Texts({u"The stairs are watched."}), Texts({u"Reach the top floor.", u"Bring the witness out."})},
    };
    return missions;
}

QFMissionRecord DemoMissionRecord(size_t index)
{
    const DemoMissionTexts& m = DemoMissions()[index];
    QFMissionRecord r;
    r.id = IdOf(m.id);
    r.textTable = MissionTextResource(index, 0);
    r.value = kDemoLogo;  // the mission's picture
    // One dialogue: the exclamations' voices, the mission's texts, its two sentences.
    QFMissionItem dialogue;
    dialogue.first = kDemoExclamationSounds;
    dialogue.second = MissionTextResource(index, 0);
    dialogue.values = {1, 2};
    r.items = {dialogue};
    r.groupHead = MissionTextResource(index, 3);
    r.group.assign(m.popups.size(), 0);
    for (size_t i = 0; i < r.group.size(); ++i) r.group[i] = uint32_t(i);
    r.words[0] = 1;
    r.words[1] = MissionTextResource(index, 1);
    r.words[2] = 1;
    r.words[3] = MissionTextResource(index, 2);
    r.pair[0] = uint32_t(m.briefings.size());
    r.pair[1] = MissionTextResource(index, 4);
    return r;
}

Picture565 LoadingDuskPicture()
{
    Picture565 p = fixtures::SolidPicture(kWidth, kHeight, 0);
    FillGradient(p, 0, 0, kWidth, kHorizon, Rgb565(120, 150, 200), Rgb565(240, 170, 110));
    FillEllipse(p, 150.0f, 300.0f, 45.0f, 45.0f, Rgb565(255, 210, 120));  // the setting sun
    DrawHouses(p, Rgb565(120, 90, 70), Rgb565(90, 50, 40), Rgb565(60, 70, 90), Rgb565(60, 70, 90));
    DrawHarbour(p, Rgb565(110, 100, 90), Rgb565(120, 130, 160), Rgb565(50, 60, 90), Rgb565(120, 130, 160));
    DrawTitle(p, Rgb565(250, 240, 220));
    return p;
}

Picture565 LoadingNightPicture()
{
    Picture565 p = fixtures::SolidPicture(kWidth, kHeight, 0);
    FillGradient(p, 0, 0, kWidth, kHorizon, Rgb565(5, 8, 30), Rgb565(30, 40, 80));
    uint32_t seed = 777;
    for (int i = 0; i < 120; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int32_t x = int32_t((seed >> 8) % kWidth);
        seed = seed * 1103515245u + 12345u;
        const int32_t y = int32_t((seed >> 8) % 260);
        FillRect(p, x, y, x + 2, y + 2, Rgb565(220, 220, 240));
    }
    FillEllipse(p, kMoonX, kMoonY, 40.0f, 40.0f, Rgb565(245, 240, 210));
    DrawHouses(p, Rgb565(25, 22, 30), Rgb565(15, 12, 20), Rgb565(35, 35, 50), Rgb565(255, 200, 90));
    DrawHarbour(p, Rgb565(30, 28, 30), Rgb565(15, 20, 45), Rgb565(2, 4, 15), Rgb565(200, 160, 70));
    DrawTitle(p, Rgb565(255, 200, 90));
    return p;
}

Picture565 LoadingOrderPicture()
{
    // Grey levels: the brighter a place, the sooner it turns to night. The lit windows first,
    // then the sky from the moon outwards, the houses and the harbour last.
    Picture565 p = fixtures::SolidPicture(kWidth, kHeight, 0);
    const float farthest = std::hypot(kMoonX, float(kHeight) - kMoonY);
    for (int32_t y = 0; y < kHeight; ++y)
        for (int32_t x = 0; x < kWidth; ++x) {
            const float d = std::hypot(float(x) - kMoonX, float(y) - kMoonY) / farthest;
            const uint32_t grey = uint32_t(40.0f + 170.0f * (1.0f - std::min(d, 1.0f)));
            p.pixels[size_t(y) * kWidth + x] = Rgb565(grey, grey, grey);
        }
    const uint16_t houses = Rgb565(30, 30, 30);
    DrawHouses(p, houses, houses, houses, Rgb565(255, 255, 255));
    DrawHarbour(p, Rgb565(20, 20, 20), Rgb565(25, 25, 25), Rgb565(10, 10, 10), Rgb565(235, 235, 235));
    DrawTitle(p, Rgb565(120, 120, 120));
    // The one darkest place, which the stretched map gives 0 and so never turns: a corner pixel.
    p.pixels[0] = 0;
    return p;
}

bool WriteDemoMissionTexts(const std::filesystem::path& root, std::string& error)
{
    for (size_t i = 0; i < DemoMissions().size(); ++i) {
        const QFMissionRecord record = DemoMissionRecord(i);
        const std::string name = std::string("LWLevel") + DemoMissions()[i].id + ".lwd";
        if (!WriteBytes(root / "Data/Text/1033" / name, fixtures::MissionFile(record), error)) return false;
    }
    // Every demo character speaks the exclamations' two lines: "Hey!" alone, then either.
    for (const char* id :
         {"GAN1", "GAN2", "GAN3", "GAN4", "FED1", "FED2", "FED3", "FED4", "CIV1", "CIV2", "CIV3"}) {
        QFActorRecord actor;
        actor.id = IdOf(id);
        actor.wordB = kDemoExclamationSounds;
        actor.stringTable = kDemoExclamationTexts;
        actor.lines = {{0}, {0, 1}};
        if (!WriteBytes(root / "Data/Sounds/Exclamations" / (std::string("actor") + id + ".dat"),
                        fixtures::ActorFile(actor), error))
            return false;
    }
    return WriteBytes(root / "Data/Interface/Loading.pak",
                      fixtures::PakFile({LoadingDuskPicture(), LoadingNightPicture(), LoadingOrderPicture()}),
                      error);
}

}  // namespace demo

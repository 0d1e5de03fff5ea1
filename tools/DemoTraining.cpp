#include "tools/DemoTraining.h"

#include "game/menus/KTMenuSpeakeasy.h"
#include "game/menus/KTMenuSportsclub.h"
#include "tools/DemoPictures.h"

namespace demo {

namespace {

using fixtures::FillEllipse;
using fixtures::FillGradient;
using fixtures::FillPolygon;
using fixtures::FillRect;
using fixtures::Rgb565;

// A plate of the gym's wall in its four looks (disabled, normal, lit, pressed): a painted
// board with a bevel, lighter when lit, pushed in when pressed.
fixtures::Picture565 Plate(uint16_t w, uint16_t h, int look, uint16_t paint)
{
    const uint16_t faces[4] = {Rgb565(80, 80, 80), paint,
                               fixtures::Mix565(paint, Rgb565(255, 255, 255), 0.3f),
                               fixtures::Mix565(paint, Rgb565(0, 0, 0), 0.35f)};
    auto p = fixtures::SolidPicture(w, h, 0);
    FillGradient(p, 0, 0, w, h, faces[look], fixtures::Mix565(faces[look], Rgb565(0, 0, 0), 0.3f));
    const uint16_t light = look == 3 ? Rgb565(30, 30, 30) : Rgb565(235, 225, 200);
    const uint16_t dark = look == 3 ? Rgb565(235, 225, 200) : Rgb565(30, 30, 30);
    FillRect(p, 0, 0, w, 2, light);
    FillRect(p, 0, 0, 2, h, light);
    FillRect(p, 0, h - 2, w, h, dark);
    FillRect(p, w - 2, 0, w, h, dark);
    return p;
}

enum class Badge { Shooting, Throwing, CloseCombat, Medicine, Charisma };

// The skill's badge in a disc on the plate's left, centred on (cx, cy).
void DrawBadge(fixtures::Picture565& p, Badge badge, float cx, float cy)
{
    FillEllipse(p, cx, cy, 17, 17, Rgb565(30, 24, 20));
    FillEllipse(p, cx, cy, 15, 15, Rgb565(236, 226, 196));
    switch (badge) {
        case Badge::Shooting:
            // A target: rings and the bull.
            for (float r : {12.0f, 8.0f, 4.0f}) {
                FillEllipse(p, cx, cy, r, r, Rgb565(180, 30, 30));
                FillEllipse(p, cx, cy, r - 2, r - 2, Rgb565(236, 226, 196));
            }
            FillEllipse(p, cx, cy, 2, 2, Rgb565(180, 30, 30));
            break;
        case Badge::Throwing:
            // A ball flying right, with its trail.
            for (int i = 0; i < 3; ++i)
                FillRect(p, int(cx) - 13, int(cy) - 5 + 5 * i, int(cx) - 3, int(cy) - 4 + 5 * i,
                         Rgb565(90, 90, 90));
            FillEllipse(p, cx + 4, cy, 7, 7, Rgb565(120, 70, 30));
            FillRect(p, int(cx) - 2, int(cy) - 1, int(cx) + 11, int(cy) + 1, Rgb565(236, 226, 196));
            break;
        case Badge::CloseCombat:
            // A fist: four knuckles over the palm, the thumb across.
            FillEllipse(p, cx, cy + 3, 9, 7, Rgb565(220, 170, 120));
            for (int i = 0; i < 4; ++i)
                FillEllipse(p, cx - 7.5f + 5 * float(i), cy - 4, 3, 4, Rgb565(200, 150, 100));
            FillRect(p, int(cx) - 8, int(cy) + 1, int(cx) + 3, int(cy) + 4, Rgb565(170, 120, 80));
            break;
        case Badge::Medicine:
            // The red cross.
            FillRect(p, int(cx) - 3, int(cy) - 10, int(cx) + 4, int(cy) + 11, Rgb565(200, 30, 30));
            FillRect(p, int(cx) - 10, int(cy) - 3, int(cx) + 11, int(cy) + 4, Rgb565(200, 30, 30));
            break;
        case Badge::Charisma:
            // A five-pointed star.
            FillPolygon(p,
                        {{cx, cy - 12},
                         {cx + 3.5f, cy - 4},
                         {cx + 12, cy - 4},
                         {cx + 5, cy + 2},
                         {cx + 8, cy + 11},
                         {cx, cy + 5.5f},
                         {cx - 8, cy + 11},
                         {cx - 5, cy + 2},
                         {cx - 12, cy - 4},
                         {cx - 3.5f, cy - 4}},
                        Rgb565(230, 170, 20));
            break;
    }
}

constexpr uint16_t kColumnWidth = 140;

// A pool: the plate in the skill's colour with its badge and name; the pool's count goes into
// the lower right corner.
std::vector<std::string> PoolStates(Badge badge, const char16_t* name, uint16_t paint)
{
    constexpr uint16_t h = 48;
    std::vector<std::string> states;
    for (int look = 0; look < 4; ++look) {
        auto p = Plate(kColumnWidth, h, look, paint);
        DrawBadge(p, badge, 24, 24);
        fixtures::TextStyle style;
        style.height = 14;
        style.bold = true;
        fixtures::DrawText(p, 46, 6, name, look == 0 ? Rgb565(160, 160, 160) : Rgb565(250, 240, 210), style);
        states.push_back(Record(p));
    }
    return states;
}

// The distribution buttons: a plain plate, labelled by the page.
std::vector<std::string> DistributionStates()
{
    std::vector<std::string> states;
    for (int look = 0; look < 4; ++look)
        states.push_back(Record(Plate(kColumnWidth, 34, look, Rgb565(60, 80, 60))));
    return states;
}

}  // namespace

void AddTrainingPictures(fixtures::ResFileBuilder& interface)
{
    const struct {
        Badge badge;
        const char16_t* name;
        uint16_t paint;
    } pools[KTMenuSportsclub::kPools] = {
        {Badge::Shooting, u"Shooting", Rgb565(110, 50, 40)},
        {Badge::Throwing, u"Throwing", Rgb565(50, 80, 110)},
        {Badge::CloseCombat, u"Close combat", Rgb565(100, 70, 40)},
        {Badge::Medicine, u"Medicine", Rgb565(40, 90, 70)},
        {Badge::Charisma, u"Charisma", Rgb565(90, 50, 100)},
    };
    interface.States("BTTN", KTMenuSportsclub::kDistributionPicture, 0, 0b1111, DistributionStates());
    for (int32_t i = 0; i < KTMenuSportsclub::kPools; ++i)
        interface.States("BTTN", uint32_t(KTMenuSportsclub::kPoolPictures[i]), 0, 0b1111,
                         PoolStates(pools[i].badge, pools[i].name, pools[i].paint));
}

void AddTrainingTexts(std::vector<std::u16string>& menu)
{
    static const struct {
        int32_t id;
        const char* wording;
    } texts[] = {
        {KTMenuSpeakeasy::kCaptionText,
         "The speakeasy. Whoever drinks here is looking for work: drag a card onto a free chair at the table "
         "to hire that one, or drag a new hand away again."},
        {KTMenuSportsclub::kCaptionText,
         "The sportsclub. Press a training to give it to the chosen card, drag it onto any card, or let the "
         "trainer share the points out. Done writes the training into the men."},
        {KTMenuSportsclub::kSpreadText, "Spread"},
        {KTMenuSportsclub::kConcentrateText, "Concentrate"},
        {KTMenuSportsclub::kConcentrateTip, "Every point to the best trained"},
        {KTMenuSportsclub::kSpreadTip, "Every point to the least trained"},
        {KTMenuSportsclub::kFirstPoolTip + 0, "Shooting training"},
        {KTMenuSportsclub::kFirstPoolTip + 1, "Throwing training"},
        {KTMenuSportsclub::kFirstPoolTip + 2, "Close combat training"},
        {KTMenuSportsclub::kFirstPoolTip + 3, "Medicine training"},
        {KTMenuSportsclub::kFirstPoolTip + 4, "Charisma training"},
    };
    for (const auto& t : texts) fixtures::PlaceText(menu, size_t(t.id), fixtures::Utf16(t.wording));
}

fixtures::BonusRecord TrainingUpgrade()
{
    // Room A, in sight of the arrival points (facing the room's right side), clear of the zone
    // (100..250), the lever and the other objects.
    fixtures::BonusRecord upgrade;
    upgrade.profile = "UPSH", upgrade.x = 410, upgrade.y = 215;
    return upgrade;
}

}  // namespace demo

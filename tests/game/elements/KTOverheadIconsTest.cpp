// The overhead icons over a headless screen: the shared table's shown pictures stacked upwards
// from above an object or a human's eyes, centred, cut to the view and shaded onto the screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/data/KTCharacterProfile.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementObject.h"
#include "game/world/KTEngine.h"
#include "game/world/PatternedWorld.h"
#include "support/HeadlessScreen.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"

#include "HumanFixture.h"

namespace {

constexpr uint16_t kBubble = 0xF800, kPaper = 0xFFE0, kEvidence = 0x07FF, kBlank = 0;
// The bubble's two states and the evidence mark, each of a size of its own.
constexpr uint16_t kBubbleW = 8, kBubbleH = 6, kEvidenceW = 10, kEvidenceH = 4;
constexpr uint16_t kStarsW = 6, kStarsH = 4;

std::string Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    return fixtures::PictureRecord({w, h, std::vector<uint16_t>(size_t(w) * h, colour)}, 2);
}

// The stun stars' state n is drawn in colour n + 1.
std::vector<std::string> StarStates()
{
    std::vector<std::string> states;
    for (uint16_t n = 0; n < KTElementActorHuman::StunStarsFrames; ++n)
        states.push_back(Solid(kStarsW, kStarsH, static_cast<uint16_t>(n + 1)));
    return states;
}

class OverheadIcons : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        fixtures::ResFileBuilder res;
        res.PictureList(KTElementObject::BubbleIcon, 0,
                        {Solid(kBubbleW, kBubbleH, kBubble), Solid(kBubbleW, kBubbleH, kPaper)})
            .PictureList(KTElementObject::EvidenceIcon, 0, {Solid(kEvidenceW, kEvidenceH, kEvidence)})
            .PictureList(KTElementActorHuman::StunStarsIcon, 0, StarStates());
        testsupport::WriteFile(dir.Path() / "icons.res", res.Build());
        resources = std::make_unique<QFResourceManager>(*host);
        ASSERT_TRUE(resources->AddResourceFile((dir.Path() / "icons.res").string()));
        // A 200 x 150 view of the level's top left corner, at (40, 30) on the screen.
        world = worldtest::MakePatternedWorld(*draw, *host, 200, 150, 400, 300);
        world->UpdateView();
        paper.type = KTObjectType::Stuff;
        paper.subtype = KTObjectSubtype::Document;
        gun.type = KTObjectType::Gun;
        gun.subtype = KTObjectSubtype::Revolver;
    }
    void TearDown() override
    {
        world.reset();
        resources.reset();
        KTEngine::bubbleDisplay = 0;
        HeadlessScreenTest::TearDown();
    }
    // The screen cleared, then the object's icons drawn with the bubbles on.
    std::vector<uint16_t> ObjectIcons(const KTObjectProfile& profile, const QFGeoPoint2D& at, bool evidence)
    {
        KTElementObject object;
        object.profile = &profile;
        object.evidenceFlag = evidence ? 1 : 0;
        object.Placement().SetMapPoint(at);
        KTEngine::bubbleDisplay = 1;
        draw->Fill(0, nullptr, kBlank, 0);
        object.DrawOverheadIcons();
        return Screen();
    }
    std::vector<uint16_t> Screen()
    {
        return testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(0, 0, 800, 600));
    }
    static uint16_t At(const std::vector<uint16_t>& screen, int x, int y)
    {
        return screen[size_t(y) * 800 + x];
    }
    // The screen's pixels of the colour, as a box (invalid when there are none).
    static QFGeoBoundingBox2D BoxOf(const std::vector<uint16_t>& screen, uint16_t colour)
    {
        QFGeoBoundingBox2D box;
        box.Invalidate();
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x)
                if (At(screen, x, y) == colour) {
                    box.Extend(QFGeoPoint2D(float(x), float(y)));
                    box.Extend(QFGeoPoint2D(float(x + 1), float(y + 1)));
                }
        return box;
    }
    static QFGeoBoundingBox2D Box(float x0, float y0, float x1, float y1) { return {x0, y0, x1, y1}; }

    testsupport::ScratchDir dir;
    std::unique_ptr<QFResourceManager> resources;
    std::unique_ptr<KTEngine> world;
    KTObjectProfile paper, gun;
    KTCharacterProfile figure;  // the world's humans outlive the test's body
};

bool SameBox(const QFGeoBoundingBox2D& a, const QFGeoBoundingBox2D& b)
{
    return a.IsValid() == b.IsValid() && (!a.IsValid() || (a.min.x == b.min.x && a.min.y == b.min.y &&
                                                           a.max.x == b.max.x && a.max.y == b.max.y));
}

TEST_F(OverheadIcons, AnObjectsIconsStackUpwardsFromAboveItsPointCentredInRecordOrder)
{
    // Map (100, 100) is screen (140, 130); the stack starts 15 above it. The bubble (record 1)
    // lies lowest, the evidence mark (record 3) 3 above it.
    const std::vector<uint16_t> screen = ObjectIcons(gun, QFGeoPoint2D(100, 100), true);
    EXPECT_TRUE(SameBox(BoxOf(screen, kBubble), Box(136, 109, 144, 115)));
    EXPECT_TRUE(SameBox(BoxOf(screen, kEvidence), Box(135, 102, 145, 106)));
    // Keys, key codes and documents show the bubble's second state.
    const std::vector<uint16_t> document = ObjectIcons(paper, QFGeoPoint2D(100, 100), false);
    EXPECT_TRUE(SameBox(BoxOf(document, kPaper), Box(136, 109, 144, 115)));
    EXPECT_FALSE(BoxOf(document, kBubble).IsValid());
    EXPECT_FALSE(BoxOf(document, kEvidence).IsValid());
}

TEST_F(OverheadIcons, IconsAreCutToTheViewAndNothingIsDrawnOutsideIt)
{
    struct Case {
        const char* name;
        QFGeoPoint2D at;
        QFGeoBoundingBox2D bubble, evidence;  // on the screen; invalid: not drawn
    };
    QFGeoBoundingBox2D none;
    none.Invalidate();
    const Case cases[] = {
        // Half the bubble and the mark lie left of the view.
        {"left edge", {2, 100}, Box(40, 109, 46, 115), Box(40, 102, 47, 106)},
        // The bubble's top rows lie above the view; the mark above it is gone.
        {"top edge", {100, 17}, Box(136, 30, 144, 32), none},
        // Below the view's bottom edge nothing shows.
        {"below", {100, 190}, none, none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint16_t> screen = ObjectIcons(gun, c.at, true);
        EXPECT_TRUE(SameBox(BoxOf(screen, kBubble), c.bubble));
        EXPECT_TRUE(SameBox(BoxOf(screen, kEvidence), c.evidence));
    }
}

TEST_F(OverheadIcons, AnUnconsciousHumansStarsShowAboveItsEyesInTheFrameOfTickAndId)
{
    auto* owned = new humantest::TestHuman(KTElementKind::Civilian, &figure);
    world->AddElement(owned, false, true, -1);
    humantest::TestHuman& human = *owned;
    human.PlaceAt(QFVector3(120, 140, 0));
    human.record->SetKnockout(100);
    ASSERT_FALSE(human.IsDead());
    QFVector3 eye;
    human.GetEyePosition(eye);
    draw->Fill(0, nullptr, kBlank, 0);
    human.DrawOverheadIcons();
    const std::vector<uint16_t> screen = Screen();
    const auto frame = static_cast<uint16_t>((world->TickCount() + uint32_t(human.Id())) %
                                             KTElementActorHuman::StunStarsFrames);
    const float left = eye.x - kStarsW / 2.0f + 40.0f, bottom = eye.y - eye.z - 15.0f + 30.0f;
    EXPECT_TRUE(SameBox(BoxOf(screen, static_cast<uint16_t>(frame + 1)),
                        Box(left, bottom - kStarsH, left + kStarsW, bottom)));
    // Awake, it shows none.
    human.record->SetKnockout(0);
    draw->Fill(0, nullptr, kBlank, 0);
    human.DrawOverheadIcons();
    EXPECT_FALSE(BoxOf(Screen(), static_cast<uint16_t>(frame + 1)).IsValid());
}

}  // namespace

// The attributes card: the slots a record's levels give, the pending levels the card takes and
// gives back, what the card shows with a bonus, a label or on its second face, when it builds
// again, and the pixels of a fixture card in both screen formats.
#include "game/ui/KTUIRendererAttributes.h"

#include <gtest/gtest.h>

#include "CardFixture.h"

using namespace cardtest;

namespace {

using Values = std::vector<int32_t>;

Values Row(const KTUIRendererAttributes& card, int32_t row)
{
    Values values;
    for (int32_t s = 0; s < 5; ++s) values.push_back(card.SlotValue(row, s));
    return values;
}

// The slot's centre on the screen.
QFGeoPoint2D SlotCentre(const KTUIRendererAttributes& card, int32_t row, int32_t slot)
{
    const QFGeoBoundingBox2D& box = card.SlotBox(row, slot);
    return {kCardAt.x + (box.min.x + box.max.x) / 2, kCardAt.y + (box.min.y + box.max.y) / 2};
}

uint64_t Digest(const std::vector<uint16_t>& px, int width, const QFGeoBoundingBox2D& box)
{
    uint64_t h = 1469598103934665603ull;
    for (int y = int(box.min.y); y < int(box.max.y); ++y)
        for (int x = int(box.min.x); x < int(box.max.x); ++x) {
            const uint16_t p = px[size_t(y) * size_t(width) + size_t(x)];
            h = (h ^ (p & 0xFF)) * 1099511628211ull;
            h = (h ^ (p >> 8)) * 1099511628211ull;
        }
    return h;
}

// Levels (2, 0, 5, 1, 0): that many owned slots, the rest free; the rows of level 0 are named in
// the closed font (read as zeros). Restricted, a row of level 0 takes nothing; a full row never.
TEST(KTUIRendererAttributes, TheLevelsGiveOwnedSlotsAndLevelZeroRowsAreClosed)
{
    CardScreen s;
    auto character = s.Character({2, 0, 5, 1, 0});
    KTUIRendererAttributes open, restricted;
    s.Build(open, character.get());
    s.Build(restricted, character.get(), true);
    const Values expected[5] = {
        {0, 0, 2, 2, 2}, {2, 2, 2, 2, 2}, {0, 0, 0, 0, 0}, {0, 2, 2, 2, 2}, {2, 2, 2, 2, 2}};
    const bool openRows[5] = {true, true, false, true, true};
    const bool restrictedRows[5] = {true, false, false, true, false};
    for (int32_t row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Row(open, row), expected[row]);
        EXPECT_EQ(open.CountFilledSlots(row), 5 - std::count(expected[row].begin(), expected[row].end(), 2));
        EXPECT_EQ(open.IsRowOpen(row), openRows[row]);
        EXPECT_EQ(restricted.IsRowOpen(row), restrictedRows[row]);
    }
    EXPECT_FALSE(open.IsRowOpen(5));
    EXPECT_FALSE(open.IsLocked());
    EXPECT_FALSE(open.HasMarker());

    ASSERT_TRUE(open.SetState(1));
    // The name, the experience (a score of 0 out of 10), the rows ending at slot 0's left edge.
    EXPECT_EQ(s.Glyphs(),
              "37: 84=ada 108=aa\n43: 108=00\n45: 84=e 92=0/10\n49: 108=cc\n55: 108=dd\n61: 108=00\n");
    // Each slot shows the picture of its value.
    const auto px = s.Pixels();
    for (int32_t row = 0; row < 5; ++row)
        for (int32_t slot = 0; slot < 5; ++slot) {
            const QFGeoPoint2D c = SlotCentre(open, row, slot);
            EXPECT_EQ(px[size_t(c.y) * 240 + size_t(c.x)],
                      s.Colour(kSlotColours[expected[row][size_t(slot)]]))
                << row << "," << slot;
        }
}

// Pending levels fill from the left after the owned ones and leave from the right; applying
// writes each row's filled slots as its level; a full row or one without pending slots stays.
TEST(KTUIRendererAttributes, PendingLevelsAreAddedRemovedCancelledAndApplied)
{
    CardScreen s;
    auto character = s.Character({2, 0, 5, 1, 0});
    KTUIRendererAttributes card;
    s.Build(card, character.get());
    card.AddPendingLevel(0);
    card.AddPendingLevel(0);
    EXPECT_EQ(Row(card, 0), (Values{0, 0, 1, 1, 2}));
    EXPECT_EQ(card.CountFilledSlots(0), 4);
    EXPECT_EQ(card.FindPendingRowAt(SlotCentre(card, 0, 3) - QFGeoVector2D(kCardAt.x, kCardAt.y)), 0);
    EXPECT_EQ(card.FindPendingRowAt(SlotCentre(card, 0, 1) - QFGeoVector2D(kCardAt.x, kCardAt.y)), 5);
    EXPECT_EQ(card.FindPendingRowAt({0, 0}), 5);
    card.RemovePendingLevel(0);
    EXPECT_EQ(Row(card, 0), (Values{0, 0, 1, 2, 2}));
    card.AddPendingLevel(2);
    EXPECT_EQ(Row(card, 2), (Values{0, 0, 0, 0, 0}));
    card.RemovePendingLevel(3);
    EXPECT_EQ(Row(card, 3), (Values{0, 2, 2, 2, 2}));
    card.AddPendingLevel(4);
    card.ApplyLevels();
    const uint32_t levels[5] = {3, 0, 5, 1, 1};
    for (int32_t row = 0; row < 5; ++row)
        EXPECT_EQ(character->GetSkillLevel(KTSkill(row)), levels[row]) << row;

    card.AddPendingLevel(1);
    ASSERT_TRUE(card.SetState(1));
    EXPECT_EQ(card.BuiltState(), 1);
    card.CancelPending();
    EXPECT_EQ(card.BuiltState(), -1);
    EXPECT_EQ(Row(card, 0), (Values{0, 0, 2, 2, 2}));
    EXPECT_EQ(Row(card, 1), (Values{2, 2, 2, 2, 2}));
    EXPECT_EQ(Row(card, 4), (Values{2, 2, 2, 2, 2}));
    // Nothing pending: nothing to build again.
    card.SetState(1);
    card.CancelPending();
    EXPECT_EQ(card.BuiltState(), 1);
}

// A character with a bonus is locked: state 1 shows the state 0 picture, with the marker in
// the middle, state 1 of it for a character not of kind 1.
TEST(KTUIRendererAttributes, ABonusLocksTheCardAndShowsTheMarkerOfTheKind)
{
    for (KTCharacterType type : {KTCharacterType::Cop, KTCharacterType::Gangster}) {
        SCOPED_TRACE(int(type));
        CardScreen s;
        s.soldier.characterType = type;
        auto character = s.Character({1, 1, 1, 1, 1});
        character->SetSuspension(2);
        KTUIRendererAttributes card;
        s.Build(card, character.get());
        EXPECT_TRUE(card.IsLocked());
        ASSERT_TRUE(card.HasMarker());
        ASSERT_TRUE(card.SetState(1));
        EXPECT_EQ(card.State(), 0);
        EXPECT_EQ(card.GetDrawnStateSurface(1), card.GetDrawnStateSurface(0));
        EXPECT_NE(card.GetDrawnStateSurface(0), -1);
        EXPECT_EQ(s.At(21, 31), s.Colour(kFaceColours[0]));
        // The marker's box is centred: (120 - 16) / 2, (44 - 8) / 2.
        const int32_t marker = type == KTCharacterType::Gangster ? 0 : 1;
        EXPECT_EQ(s.At(20 + 52, 30 + 18), s.Colour(kMarkerColours[marker]));
        EXPECT_EQ(s.At(20 + 51, 30 + 18), s.Colour(kFaceColours[0]));
        // Unlocked again, state 1 is itself.
        card.SetLocked(false);
        EXPECT_EQ(card.GetDrawnStateSurface(0), -1);
        ASSERT_TRUE(card.SetState(1));
        EXPECT_EQ(s.At(21, 31), s.Colour(kFaceColours[1]));
    }
}

// A label shows instead of the bonuses, the experience and the skill rows, beside the portrait;
// on face B the description shows under the rows, never with a label.
TEST(KTUIRendererAttributes, ALabelHidesTheSkillPartAndFaceBShowsTheDescription)
{
    CardScreen s;
    s.soldier.bonuses[1] = 2;
    auto character = s.Character({2, 0, 5, 1, 0});
    KTUIRendererAttributes card;
    s.Build(card, character.get());
    card.SetLabel(u"no", s.page->GetFont("Version"));
    EXPECT_EQ(card.BuiltState(), -1);
    ASSERT_TRUE(card.SetState(1));
    EXPECT_EQ(s.Glyphs(), "37: 84=ada\n60: 66=no\n");
    // No slot was drawn.
    EXPECT_EQ(s.At(int(SlotCentre(card, 2, 0).x), int(SlotCentre(card, 2, 0).y)), s.Colour(kFaceColours[1]));

    s.screen.Fill(0, s.Colour(kBack565));
    KTMenuValueWidget control;
    card.TurnOver(control);
    EXPECT_EQ(control.Box(), QFGeoBoundingBox2D(20, 30, 130, 80));
    ASSERT_TRUE(card.SetState(1));
    EXPECT_EQ(s.Glyphs(), "37: 84=ada\n60: 66=no\n");
    card.SetLabel(u"", nullptr);
    s.screen.Fill(0, s.Colour(kBack565));
    ASSERT_TRUE(card.SetState(1));
    EXPECT_EQ(s.Glyphs(),
              "37: 84=ada 108=aa\n43: 108=00\n45: 84=bc 96=+2\n49: 108=cc\n51: 84=e 92=0/10\n"
              "55: 48=hi 60=ho 108=dd\n61: 108=00\n");
    // Face A again: no description.
    card.TurnOver(control);
    EXPECT_EQ(control.Box(), QFGeoBoundingBox2D(20, 30, 140, 74));
}

// The same state twice copies the card's surface without building it again: what was written
// into the surface since stays; a pending level builds it again at the next draw.
TEST(KTUIRendererAttributes, TheSameStateTwiceCopiesWithoutBuilding)
{
    CardScreen s;
    auto character = s.Character({2, 0, 5, 1, 0});
    KTUIRendererAttributes card;
    s.Build(card, character.get());
    ASSERT_TRUE(card.SetState(1));
    const QFGeoBoundingBox2D corner(0, 0, 2, 2);
    s.screen->Fill(card.PanelSurface(), &corner, s.Colour(kSlotColours[1]), 0);
    ASSERT_TRUE(card.SetState(1));
    EXPECT_EQ(s.At(20, 30), s.Colour(kSlotColours[1]));
    card.AddPendingLevel(0);
    EXPECT_EQ(card.GetDrawnStateSurface(1), -1);
    ASSERT_TRUE(card.SetState(1));
    EXPECT_EQ(s.At(20, 30), s.Colour(kFaceColours[1]));
    const QFGeoPoint2D pending = SlotCentre(card, 0, 2);
    EXPECT_EQ(s.At(int(pending.x), int(pending.y)), s.Colour(kSlotColours[1]));
}

// A missing portrait fails after the built state is set: the next equal call does not build
// again. A missing face picture fails with nothing changed.
TEST(KTUIRendererAttributes, AMissingPortraitFailsOnceWithTheBuiltStateSet)
{
    CardScreen s;
    auto character = s.Character({2, 0, 5, 1, 0});
    KTUIRendererAttributes card;
    s.Build(card, character.get(), false, kNoPicture);
    EXPECT_EQ(card.BuiltState(), 1);
    EXPECT_FALSE(card.SetState(2));
    EXPECT_EQ(card.BuiltState(), 2);
    const QFGeoBoundingBox2D corner(0, 0, 2, 2);
    s.screen->Fill(card.PanelSurface(), &corner, s.Colour(kSlotColours[1]), 0);
    EXPECT_TRUE(card.SetState(2));
    EXPECT_EQ(s.At(20, 30), s.Colour(kSlotColours[1]));
    EXPECT_FALSE(card.SetState(7));
    EXPECT_EQ(card.BuiltState(), 2);
    EXPECT_FALSE(card.SetState(QFUIRenderer::NoState));
    EXPECT_EQ(card.Drawn(0), 0);
}

// The overlay's first state goes over the portrait at (24, 0), keyed; a missing overlay fails
// like a missing portrait, with the built state set.
TEST(KTUIRendererAttributes, TheOverlayCoversThePortraitAndAMissingOneFails)
{
    CardScreen s;
    auto character = s.Character({2, 0, 5, 1, 0});
    KTUIRendererAttributes card;
    s.Build(card, character.get());
    card.SetOverlayPicture(kMarker);
    ASSERT_TRUE(card.SetState(2));
    // The marker's 16 x 8 picture over the portrait's keyed half and its picture.
    EXPECT_EQ(s.At(20 + 26, 30 + 2), s.Colour(kMarkerColours[0]));
    EXPECT_EQ(s.At(20 + 38, 30 + 2), s.Colour(kMarkerColours[0]));
    EXPECT_EQ(s.At(20 + 38, 30 + 10), s.Colour(kPortraitColours[2]));
    card.SetOverlayPicture(kNoPicture);
    EXPECT_FALSE(card.SetState(1));
    EXPECT_EQ(card.BuiltState(), 1);
    EXPECT_TRUE(card.SetState(1));
    card.SetOverlayPicture(-1);
    card.AddPendingLevel(0);
    EXPECT_TRUE(card.SetState(1));
}

// The fixture card, a pending level and a bonus line on it, pixel for pixel in each format.
TEST(KTUIRendererAttributes, TheFixtureCardMatchesItsGoldenInEachFormat)
{
    const struct {
        PixelFormat16 format;
        uint64_t digest;
    } goldens[] = {{PixelFormat16::Rgb565, 0x7569735b159f2363ull},
                   {PixelFormat16::Rgb555, 0xd88a7f70d6cce7e3ull}};
    for (const auto& g : goldens) {
        SCOPED_TRACE(int(g.format));
        CardScreen s(g.format);
        s.soldier.bonuses[1] = 2;
        s.soldier.bonuses[13] = -1;
        auto character = s.Character({2, 0, 5, 1, 0});
        KTUIRendererAttributes card;
        s.Build(card, character.get());
        card.AddPendingLevel(3);
        ASSERT_TRUE(card.SetState(1));
        const auto px = s.Pixels();
        // The portrait's keyed half shows the face, its other half its picture at state 1.
        EXPECT_EQ(px[35 * 240 + 20 + 26], s.Colour(kFaceColours[1]));
        EXPECT_EQ(px[35 * 240 + 20 + 40], s.Colour(kPortraitColours[1]));
        const QFGeoPoint2D pending = SlotCentre(card, 3, 1);
        EXPECT_EQ(px[size_t(pending.y) * 240 + size_t(pending.x)], s.Colour(kSlotColours[1]));
        if (g.format == PixelFormat16::Rgb565) {
            EXPECT_EQ(s.Glyphs(),
                      "37: 84=ada 108=aa\n43: 108=00\n45: 84=bc 96=+2\n49: 108=cc\n"
                      "51: 84=bo 96=-1\n55: 108=dd\n57: 84=e 92=0/10\n61: 108=00\n");
        }
        EXPECT_EQ(Digest(px, 240, card.Box()), g.digest);
    }
}

TEST(KTUIRendererAttributes, TextIdsOfTheRowsAndTheBonuses)
{
    const int32_t rows[] = {336, 337, 335, 339, 338, -1};
    for (int32_t row = 0; row < 6; ++row) EXPECT_EQ(KTUIRendererAttributes::GetSkillTextId(row), rows[row]);
    const struct {
        int32_t bonus, text;
    } bonuses[] = {{0, -1}, {1, 321}, {5, 325}, {6, 320}, {7, 327}, {14, 334}, {15, -1}};
    for (const auto& b : bonuses)
        EXPECT_EQ(KTUIRendererAttributes::GetBonusTextId(b.bonus), b.text) << b.bonus;
}

}  // namespace

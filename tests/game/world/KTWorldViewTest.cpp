// The view on its own, without a world: the level size it keeps to, the scroll commands it
// takes from the bus, the ids it lets go of, the camera move's element, and the wrapped
// background's pieces.
#include <gtest/gtest.h>

#include <vector>

#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/world/KTWorldView.h"

namespace {

void Command(GameCommand code)
{
    KTMessageCode message(code);
    KTMessenger::GetInstance()->Dispatch(message);
}

TEST(KTWorldView, KeepsToTheLevelSizeAsItIsWhenAsked)
{
    // The level load sets the size after the view is made.
    QFGeoVector2D level(0.0f, 0.0f);
    KTWorldView view(level, 320, 240);
    level = QFGeoVector2D(2000.0f, 1000.0f);
    view.CenterOn(QFGeoPoint2D(1900.0f, 950.0f));
    EXPECT_EQ(view.Position(), QFGeoPoint2D(1680.0f, 760.0f));
    level = QFGeoVector2D(1000.0f, 1000.0f);
    QFGeoPoint2D p(900.0f, 100.0f);
    EXPECT_TRUE(view.ClampPosition(p));
    EXPECT_EQ(p, QFGeoPoint2D(680.0f, 100.0f));
}

TEST(KTWorldView, OneKeyStepAFrameFromTheBusThenOneStepOfDecayAFrame)
{
    const QFGeoVector2D level(2000.0f, 2000.0f);
    KTWorldView view(level, 320, 240);
    view.SetPosition(QFGeoPoint2D(500.0f, 500.0f));
    view.EndFrame();
    view.SetPendingDrop(7);
    Command(GameCommand::ScrollRight);
    EXPECT_EQ(view.ScrollState(), 2u);
    EXPECT_EQ(view.Scroll().vector.x, view.Scroll().firstSteps[1]);
    EXPECT_EQ(view.Scroll().horizontalSteps, 1u);
    EXPECT_EQ(view.PendingDrop(), -1);  // a scroll drops the aimed throw
    // The key counts once a frame.
    Command(GameCommand::ScrollRight);
    EXPECT_EQ(view.Scroll().horizontalSteps, 1u);
    // Let go: the next frame slows down by one step.
    view.EndFrame();
    EXPECT_EQ(view.ScrollState(), 1u);
    view.DecayKeyScroll();
    EXPECT_EQ(view.Scroll().horizontalSteps, 0u);
    EXPECT_EQ(view.Scroll().vector.x, view.Scroll().firstSteps[0]);
    EXPECT_EQ(view.ScrollState(), 2u);
    // A camera move takes the keys.
    view.EndFrame();
    view.SetCameraTarget(QFGeoPoint2D(100.0f, 100.0f), 0);
    Command(GameCommand::ScrollDown);
    EXPECT_EQ(view.Scroll().verticalSteps, 0u);
    EXPECT_EQ(view.ScrollState(), 1u);
}

TEST(KTWorldView, AnElementThatLeavesIsForgottenWhereverItIsNamed)
{
    const QFGeoVector2D level(2000.0f, 2000.0f);
    KTWorldView view(level, 320, 240);
    view.SetFollowedElement(4);
    view.SetInspectedElement(5);
    view.SetElementUnderPointer(4);
    view.SetPreviousElementUnderPointer(6);
    view.ForgetElement(4);
    EXPECT_EQ(view.FollowedElement(), -1);
    EXPECT_EQ(view.InspectedElement(), 5);
    EXPECT_EQ(view.ElementUnderPointer(), -1);
    EXPECT_EQ(view.PreviousElementUnderPointer(), 6);
    view.ForgetElement(5);
    view.ForgetElement(6);
    EXPECT_EQ(view.InspectedElement(), -1);
    EXPECT_EQ(view.PreviousElementUnderPointer(), -1);
}

struct EndCounter : KTTimedElement {
    int32_t StepsLeft() const override { return 0; }
    void SetStepsLeft(int32_t) override {}
    void End() override { ++ended; }
    int ended = 0;
};

TEST(KTWorldView, TheCameraMovesElementIsEndedOnceOrForgotten)
{
    const QFGeoVector2D level(2000.0f, 2000.0f);
    KTWorldView view(level, 320, 240);
    EndCounter mover, other;
    view.SetCameraElement(&mover);
    view.ForgetCameraElement(&other);
    EXPECT_EQ(view.CameraElement(), &mover);
    view.SetCameraTarget(QFGeoPoint2D(600.5f, 400.5f), 0);
    view.SetBackgroundValid(true);
    view.Scroll().vector = QFGeoVector2D(3.0f, 4.0f);
    view.EndCameraMove();
    view.EndCameraMove();
    EXPECT_EQ(mover.ended, 1);
    EXPECT_EQ(view.CameraElement(), nullptr);
    EXPECT_EQ(view.CameraTarget(), QFGeoPoint2D(-1.0f, -1.0f));
    EXPECT_EQ(view.CameraSpeed(), 1.0f);
    EXPECT_EQ(view.Scroll().vector, QFGeoVector2D(0.0f, 0.0f));
    EXPECT_FALSE(view.BackgroundValid());
    // A sequence element deleted while it moves the camera is never ended by the view.
    view.SetCameraElement(&other);
    view.ForgetCameraElement(&other);
    view.EndCameraMove();
    EXPECT_EQ(other.ended, 0);
}

TEST(KTWorldView, BackgroundPiecesSplitAtTheWrapPoint)
{
    const QFGeoVector2D level(2000.0f, 2000.0f);
    KTWorldView view(level, 320, 240);
    struct Piece {
        QFGeoBoundingBox2D view, background;
    };
    auto pieces = [&](const QFGeoBoundingBox2D& box) {
        std::vector<Piece> out;
        view.ForEachBackgroundPiece(box, [&](const QFGeoBoundingBox2D& v, const QFGeoBoundingBox2D& b) {
            out.push_back({v, b});
        });
        return out;
    };
    auto expectPieces = [&](const QFGeoBoundingBox2D& box, const std::vector<Piece>& expected) {
        const std::vector<Piece> got = pieces(box);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].view.min, expected[i].view.min) << i;
            EXPECT_EQ(got[i].view.max, expected[i].view.max) << i;
            EXPECT_EQ(got[i].background.min, expected[i].background.min) << i;
            EXPECT_EQ(got[i].background.max, expected[i].background.max) << i;
        }
    };
    const QFGeoBoundingBox2D whole(0.0f, 0.0f, 320.0f, 240.0f);
    expectPieces(whole, {{whole, whole}});
    expectPieces(QFGeoBoundingBox2D(5.0f, 5.0f, 5.0f, 9.0f), {});  // an empty box has none
    view.SetBackgroundWrap(QFGeoPoint2D(300.0f, 200.0f));
    expectPieces(whole, {{{0, 0, 20, 40}, {300, 200, 320, 240}},
                         {{20, 0, 320, 40}, {0, 200, 300, 240}},
                         {{0, 40, 20, 240}, {300, 0, 320, 200}},
                         {{20, 40, 320, 240}, {0, 0, 300, 200}}});
    // A box that starts past the wrap on both axes lies in one piece.
    expectPieces(QFGeoBoundingBox2D(30.0f, 50.0f, 60.0f, 70.0f), {{{30, 50, 60, 70}, {10, 10, 40, 30}}});
    // The wrap point moves with a scroll and stays inside the view, either way.
    view.MoveBackgroundWrap(QFGeoVector2D(-30.0f, 250.0f));
    EXPECT_EQ(view.BackgroundWrap(), QFGeoPoint2D(270.0f, 210.0f));
    view.MoveBackgroundWrap(QFGeoVector2D(-280.0f, -220.0f));
    EXPECT_EQ(view.BackgroundWrap(), QFGeoPoint2D(310.0f, 230.0f));
}

}  // namespace

// What the world takes from the player's graphic configuration when the options change.
#include <cmath>

#include "QFLibNG/QFErrorReporter.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTServices.h"
#include "game/data/KTPlayerProfile.h"
#include "game/world/KTEngine.h"

KTGraphicConfig KTEngine::GraphicConfig()
{
    KTGameDataServices* data = KTServices::Current().gameData;
    return data ? data->GetGraphicConfig() : KTGraphicConfig();
}

bool KTEngine::RefreshElementsConfig() { return RefreshElementsConfig(GraphicConfig().elementDisplaySwitch); }

bool KTEngine::ResizeView()
{
    QFGeoPoint2D size = GraphicConfig().screenSize;
    // The interface's play ground, when its layout names one, is where the map shows; a world
    // built without an interface (the tools, tests) takes the whole screen.
    KTInterfaceServices* ui = KTServices::Current().ui;
    const QFGeoBoundingBox2D ground = ui ? ui->GetPlayGround() : QFGeoBoundingBox2D();
    if (ground.IsValid()) {
        size = QFGeoPoint2D(ground.max.x - ground.min.x, ground.max.y - ground.min.y);
        m_view.SetScreenOffset(ground.min);
    }
    // The view's sides are 16-bit: a side outside what a profile may hold would not convert.
    auto fits = [](float side) {
        return std::isfinite(side) && side >= 1.0f &&
               side <= static_cast<float>(KTPlayerProfile::kMaxScreenSide);
    };
    if (!fits(size.x) || !fits(size.y)) {
        return ReportError(false, "KTengine", __LINE__,
                           "VERBOTEN : Screen size %g x %g cannot hold the view !",
                           static_cast<double>(size.x), static_cast<double>(size.y));
    }
    return ResizeView(static_cast<uint16_t>(size.x), static_cast<uint16_t>(size.y));
}

#pragma once
// A menu control's test ground: the menu sounds of MenuSoundTest, the renderers' headless screen
// and a user interface that owns the pointer events the control is handed (At).

#include <cstdint>
#include <memory>

#include "MenuSoundFixture.h"
#include "QFLibNG/QFPointerEvent.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "RendererFixture.h"

namespace menusound {

class MenuControlTest : public MenuSoundTest {
protected:
    void SetUp() override
    {
        MenuSoundTest::SetUp();
        screen = std::make_unique<renderertest::RendererScreen>();
    }
    void TearDown() override
    {
        screen.reset();
        MenuSoundTest::TearDown();
    }
    QFPointerEvent At(float x, float y, uint16_t edges)
    {
        QFPointerEvent event;
        event.position = QFGeoPoint2D(x, y);
        event.edges = edges;
        event.owner = &ui;
        return event;
    }

    std::unique_ptr<renderertest::RendererScreen> screen;
    QFUserInterface ui;
};

// The code of a control's one answer (-1 for none), which must be the control's own record with
// value 0 and nothing chained after it.
inline int32_t AnswerCode(QFUIMessage* answer, QFControl& control)
{
    if (!answer) return -1;
    EXPECT_EQ(answer->source, static_cast<void*>(&control));
    EXPECT_EQ(answer->value, 0);
    EXPECT_EQ(answer->next, nullptr);
    return static_cast<int32_t>(answer->code);
}

// Whether a chain of records holds one of this code from the control.
inline bool HasRecord(QFUIMessage* chain, QFControl& control, QFUIMessageCode code)
{
    for (; chain; chain = chain->next)
        if (chain->source == static_cast<void*>(&control) && chain->code == code) return true;
    return false;
}

}  // namespace menusound

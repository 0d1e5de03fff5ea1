#pragma once
// A level slider as the sound options page builds one: segments that are value pictures with a
// selected flag, linked in a ring, laid left to right from the slider's top-left corner, the
// slider's box ending at the last one's bottom-right corner. A segment is lit under the pointer,
// pressed while the left button is held on it, and a click on it selects it and unselects the
// rest of its ring.

#include <cstdint>
#include <string>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "game/ui/KTMenuFrameControl.h"
#include "game/ui/KTMenuRenderedControls.h"

namespace menutest {

class MenuTestSegment : public KTMenuValueWidgetBase {
public:
    enum Pointer : int32_t { Idle = 0, Over = 1, Pressed = 3 };
    // Pictures of the resource: normal, lit, pressed; a selected segment shows the pressed one.
    enum Look : int32_t { LookNormal = 0, LookLit = 1, LookSelected = 2 };

    int32_t GetState() override;
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
    // Selected, and the others of the ring not.
    void Select();

    bool selected = false;
    int32_t pointer = Idle;
    MenuTestSegment* link = nullptr;
};

class MenuTestSlider : public KTMenuFrameControl {
public:
    // count segments of the resource's picture size, each with the name and id.
    bool CreateSegments(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id,
                        int32_t resource, int32_t count);
    MenuTestSegment& At(int32_t index) { return *static_cast<MenuTestSegment*>(Segment(index)); }
    // The selected segment, -1 for none.
    int32_t Selected();
};

}  // namespace menutest

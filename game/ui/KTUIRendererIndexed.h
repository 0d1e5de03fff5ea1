#pragma once
// A menu button with a small corner picture and a number beside it: the training levels' widget
// shows how many levels a pool holds.

#include <cstdint>

#include "game/ui/KTUIRendererMenuButton.h"

class KTUIRendererIndexed : public KTUIRendererMenuButton {
public:
    // Picture resource of the corner picture (state 0).
    static constexpr int32_t kCornerPicture = 292;

    KTUIRendererIndexed() = default;
    ~KTUIRendererIndexed() override;

    // A new number forgets the drawn pictures, so the control draws it; the same one changes
    // nothing.
    void SetIndex(uint32_t number);
    uint32_t Index() const { return m_number; }
    // False when the button or the corner picture is missing.
    bool Draw(int32_t state);

private:
    uint32_t m_number = 0;
};

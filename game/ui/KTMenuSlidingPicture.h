#pragma once
// A picture that opens out from its centre when it is first shown: over a fixed number of
// drawing passes its picture is drawn in a box that grows from a point at the centre of the
// control's box to the full box; afterwards it is a plain KTMenuPicture. The about box's logo.

#include <cstdint>
#include <string>

#include "game/ui/KTMenuStateWidget.h"

class KTMenuSlidingPicture : public KTMenuPicture {
public:
    KTMenuSlidingPicture() = default;
    ~KTMenuSlidingPicture() override;

    // One opening step, then the picture's own collection.
    QFDrawRecord* CollectDraw(uint32_t frame) override;
    // The control over the resource, opening in `steps` passes; false when it cannot be made.
    virtual bool Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id,
                        int32_t resource, uint32_t steps);

    uint32_t Remaining() const { return m_remaining; }
    uint32_t Steps() const { return m_steps; }

private:
    void OpeningStep();

    uint32_t m_remaining = 100;
    uint32_t m_steps = 0;
};

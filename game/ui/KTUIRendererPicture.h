#pragma once
// The menus' picture renderer: the state picture of its resource, keyed, or a fixed surface
// handed in at run time (a savegame's thumbnail) that replaces it, drawn whole without key. The
// fixed surface stays its giver's: the renderer never frees it.

#include <cstdint>

#include "QFLibNG/QFUIRenderer.h"

class KTUIRendererPicture : public QFUIRendererBitmap {
public:
    KTUIRendererPicture() = default;
    ~KTUIRendererPicture() override;

    // The box keeps its top-left corner and takes the surface's size (with -1 the resource's);
    // the drawn pictures are forgotten.
    void SetPicture(int32_t surface);
    // Back to the state pictures; the box keeps its size.
    void ResetPicture();
    // The fixed picture whatever the state (255 still draws nothing); the drawn record is left
    // as it was, so a fixed picture is drawn at every update.
    bool SetState(int32_t state);

    int32_t FixedPicture() const { return m_fixedPicture; }

private:
    int32_t m_fixedPicture = -1;
};

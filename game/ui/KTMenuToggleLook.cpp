/*
 * Picks a toggle's look from its state and flags; a hidden one gives 0 before the state is looked
 * at.
 */
#include "game/ui/KTMenuToggleLook.h"

#include "QFLibNG/QFUIRenderer.h"

int32_t KTToggleLook(int32_t state, bool visible, bool enabled, bool active)
{
    if (!visible) return 0;
    int32_t look = QFUIRenderer::NoState;
    switch (state) {
        case 5:
            look = enabled ? 2 : 1;
            break;
        case 6:
        case 7:
            look = 1;
            break;
        case 8:
            look = enabled ? 4 : 3;
            break;
        case 9:
        case 10:
            look = 3;
            break;
        default:
            return QFUIRenderer::NoState;
    }
    // Inactive in state 5: enabled gives 2, which stays; disabled gives 1, which becomes NoState.
    if ((look == 1 || look == 3) && !active) return QFUIRenderer::NoState;
    return look;
}

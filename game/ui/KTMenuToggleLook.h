#pragma once
// The look of a toggle (the menus' check box and the interface's toggles) from its interaction
// state, which runs 5 to 10: off and hovered 5, off 6, off and pressed 7, on and hovered 8, on 9,
// on and pressed 10. Looks: 0 hidden, 1 off, 2 off lit, 3 on, 4 on lit; lit only while enabled.
// A control that is not active draws only its lit looks.

#include <cstdint>

// 255 (nothing) for a state a toggle does not have.
int32_t KTToggleLook(int32_t state, bool visible, bool enabled, bool active);

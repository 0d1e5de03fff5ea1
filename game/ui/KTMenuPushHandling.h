#pragma once
// How the clickable pictures take the pointer: over an opaque pixel of the control a click
// presses (Activated, or ActivatedAgain while presses follow each other) and resting reports
// PointerOver; elsewhere a tap of the hot key presses; otherwise the interaction state goes back
// to Normal and nothing is answered. A hidden control answers nothing and keeps its state.

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFPointerEvent.h"
#include "QFLibNG/QFUIMessage.h"
#include "QFLibNG/QFUIRenderer.h"

// Writes the control's own record and returns it, or null.
QFUIMessage* KTMenuPushHandling(QFControl& control, QFUIRenderer& renderer, const QFPointerEvent& event);

// The point on one of the renderer's opaque pixels inside the control's box (right and bottom
// edges outside).
bool KTMenuHitsPicture(QFControl& control, QFUIRenderer& renderer, const QFGeoPoint2D& point);

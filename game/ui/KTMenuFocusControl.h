#pragma once
// The focus layer of the menus' draggable items (stock items, training levels): the menus'
// focusable push button over the item's renderer. Its pointer machine, looks (the option is the
// hover mute), bank 2 sounds (the pointer over it sound 1, a click sound 0) and keyboard focus
// are the push button layer's own, so that every focusable control of the menus answers alike.

#include "QFLibNG/QFRenderedControl.h"
#include "game/ui/KTMenuPushButtonLayer.h"

template <class Renderer>
using KTMenuFocusControl = KTMenuPushButtonLayer<QFRenderedControl<Renderer>>;

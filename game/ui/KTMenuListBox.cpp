/*
 * Holds the list box's destructor, defined out of line here.
 */
#include "game/ui/KTMenuListBox.h"

KTMenuListBox::~KTMenuListBox() = default;

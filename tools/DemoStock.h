#pragma once
// The demo tree's pictures of the menus' item controls: the card list's scroll bar, the stock
// slots of mission preparation by size class, and each stock kind's item drawn as itself.

#include "tools/ResFileBuilder.h"

namespace demo {

// Pictures 247 (the scroll bar's six pieces), 248 to 250 (the slots) and 251 (the items, idle
// and lit), into the interface's resource file.
void AddStockPictures(fixtures::ResFileBuilder& interface);

}  // namespace demo

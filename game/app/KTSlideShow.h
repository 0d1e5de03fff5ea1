#pragma once
// Full-screen picture shows of the entry: the start picture while the game loads, and slide
// shows (".pak": packed picture records one after the other, no header, no count) that show
// each picture for some seconds or until a key or a click.

#include <cstdint>
#include <string>

// Shows the first picture of the file on the visible surface at once, its centre where it is
// larger than the screen; with wait set, returns after one input event. Failures are warnings.
// The picture's surface stays allocated; its id is returned (-1 when nothing was shown).
int32_t ShowPakPicture(const std::string& path, bool wait);

// Plays "Data\Interface\" + name; returns when every picture was shown or Escape was pressed.
// A missing file is fatal.
void PlaySlideShow(const std::string& name, uint16_t secondsPerPicture);

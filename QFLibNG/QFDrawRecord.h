#pragma once
// How a control tells whether it must be drawn in the current back buffer. Every control owns
// one record; a widget chains those of its shown children.

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"

class QFControl;

enum class QFDrawStatus : int32_t {
    UpToDate = 0,      // the picture of the current state is already in this back buffer
    Draw = 1,          // another picture is to be drawn
    Clear = 2,         // the current state draws nothing: the box goes back to the background
    ClearAndDraw = 3,  // the box goes back to the background and the control is drawn again
};

struct QFDrawRecord {
    QFDrawStatus status = QFDrawStatus::UpToDate;
    QFGeoBoundingBox2D box;  // on the screen
    QFControl* control = nullptr;
    QFDrawRecord* next = nullptr;
};

#pragma once
// The savegame dialog's list: entries with a value and a text, driven by the pointer and, while
// it has the keyboard focus, by Down, Up and Return.

#include "game/ui/KTMenuListControl.h"
#include "game/ui/KTMenuListKeys.h"

class KTMenuListBox : public KTMenuListKeys<KTMenuListBoxBase> {
public:
    KTMenuListBox() = default;
    ~KTMenuListBox() override;
};

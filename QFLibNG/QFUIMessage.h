#pragma once
// What widgets and controls report about an input event. Every widget and every control owns
// one record and hands out its address; the user-interface manager chains the answers, so a
// non-empty chain means that the interface took the event.

#include <cstdint>

// The codes of the records. The toolkit itself writes Widget and FocusChanged and reads
// PointerOver and PointerOverDisabled; the others belong to the game's controls and pages.
enum class QFUIMessageCode : int32_t {
    PointerOver = 0,  // the pointer is over a control (or it gained the keyboard focus)
    PointerLeft = 1,  // the pointer left a game control
    Activated = 2,    // activated, or a check box turned on
    DoubleClick = 3,
    FocusChanged = 4,
    RightClicked = 4,    // a game control right-clicked or hidden
    ActivatedAgain = 7,  // a check box turned off; also when a check box gains the focus
    EditStarted = 8,
    EditEnded = 9,  // or a key captured
    TextChanged = 10,
    Widget = 11,  // the pointer is inside a widget's box
    ScrolledDown = 12,
    ScrolledUp = 13,
    RowChanged = 14,  // the row under the pointer
    SelectionChanged = 15,
    SliderChanged = 16,
    PointerOverDisabled = 18,  // the pointer is over a control drawn disabled
    MenuTimer = 4096,          // a menu timer: the source holds the timer id
};

struct QFUIMessage {
    QFUIMessageCode code = QFUIMessageCode::PointerOver;
    // The widget or control that wrote the record (the timer id for a menu timer); the code
    // tells which.
    void* source = nullptr;
    int32_t value = 0;
    QFUIMessage* next = nullptr;
};

// The last record of a chain; null for an empty chain.
inline QFUIMessage* QFUIMessageTail(QFUIMessage* head)
{
    if (!head) return nullptr;
    while (head->next) head = head->next;
    return head;
}

#pragma once
// What the message bus asks of the drag-and-drop manager: whether it holds a dragged object.
// The bus obtains the manager at the start of every dispatch; the program installs the
// provider (the manager's GetInstance), which creates the manager on first use and registers it
// as a listener of the current bus. Without a provider (tests of the bus alone) there is no
// manager and nothing is being dragged.

#include <functional>

class KTMessengerDragDrop {
public:
    virtual ~KTMessengerDragDrop() = default;

    // The dragged object or its kind is set.
    virtual bool IsDragging() = 0;

    using Provider = std::function<KTMessengerDragDrop*()>;
    static void SetProvider(Provider provider);
    static KTMessengerDragDrop* Obtain();
};

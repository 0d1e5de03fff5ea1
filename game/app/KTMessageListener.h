#pragma once
// What the bus delivers to: the mission world, the running mission, the drag-and-drop manager
// and the character-card pages.

class KTMessage;

class KTMessageListener {
public:
    virtual ~KTMessageListener() = default;
    // The bus does not use the result.
    virtual bool HandleEvent(KTMessage& message) = 0;
};

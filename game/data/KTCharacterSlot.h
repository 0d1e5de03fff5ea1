#pragma once
// A character slot of a mission, as the mission world offers it to the campaign when the
// group is placed: the member it holds and whether it takes a given member.

class KTStateHuman;

class KTCharacterSlot {
public:
    virtual ~KTCharacterSlot() = default;

    virtual bool Accepts(const KTStateHuman& member) const = 0;

    KTStateHuman* member = nullptr;  // null while the slot is free
};

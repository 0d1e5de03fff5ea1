#pragma once
// The base of the level's animated patches. The grid owns them through its floor lists and
// saves them as their position in its patch table.

class KTPatch {
public:
    virtual ~KTPatch() = default;
};

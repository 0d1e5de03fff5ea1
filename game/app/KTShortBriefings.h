#pragma once
// The mission's short briefings: the ids of the briefings given so far, in an active and an
// inactive list, with the state of each. The game data subsystem keeps them and saves them with
// the mission; the running mission only adds and acknowledges.

#include <cstdint>

class QFFile;

class KTShortBriefings {
public:
    virtual ~KTShortBriefings() = default;

    // Adds the id to the active or inactive list unless it is in either already; a marked entry
    // starts in state 2, which an acknowledgement keeps.
    virtual void Add(int32_t id, bool active, bool marked) = 0;
    // A found entry whose state is not 2 gets state 0; false when there is none.
    virtual bool Acknowledge(int32_t id) = 0;
    // Tag "KTShortBriefings", then both lists.
    virtual bool Serialize(QFFile& file) = 0;
};

#pragma once
// The common base of the level's gates (doors, jump gates, reinforcement gates, the doors of
// patches). The grid owns its gates and saves them as their position in its gate table.

class KTGateBase {
public:
    virtual ~KTGateBase() = default;
};

#pragma once
// What the game data asks of the mission world: the object profile of an object element a
// character carries (records hold element ids, resolved here for each call), and how many
// civilians the player's characters harmed in the mission now ending.

#include <cstdint>

class KTObjectProfile;

class KTWorldQueries {
public:
    virtual ~KTWorldQueries() = default;

    // Null when the world has no object element with that id.
    virtual const KTObjectProfile* GetObjectProfile(int32_t elementId) = 0;
    virtual int32_t CountHarmedCivilians() = 0;

    static KTWorldQueries& Get();
    // nullptr puts the stand-in back.
    static void Set(KTWorldQueries* world);
};

// No world: no objects, nobody harmed.
class KTWorldQueriesStandIn : public KTWorldQueries {
public:
    const KTObjectProfile* GetObjectProfile(int32_t) override { return nullptr; }
    int32_t CountHarmedCivilians() override { return 0; }
};

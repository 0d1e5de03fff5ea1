/*
 * Lets tests put soldiers, player characters, civilians and objects into a world and read back
 * what the soldiers' minds did. The MalignityTest constructor installs MakeRecordingMind as the AI
 * factory, so soldiers added afterwards think with a RecordingMalignity, reached through
 * Soldier::Mind(). Its overrides note a call first and then run the real AI, except that searches
 * run only when plans is set. The Add methods fill in profile, character state and placement
 * before handing an element to the world. The profiles and states belong to the fixture, and the
 * elements only point to them.
 */
#pragma once
// The soldiers' AI tests' world: real soldiers of the three sides with the soldiers' AI, whose
// searches, decisions and attacks are recorded with every event that reaches it, player
// characters of a side, civilians and objects lying or carried.

#include <memory>
#include <vector>

#include "DutyFixture.h"
#include "game/ai/KTArtificialBonhomie.h"
#include "game/ai/KTArtificialMalignity.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementObject.h"

namespace aitest {

class RecordingMalignity : public KTArtificialMalignity {
public:
    using KTArtificialMalignity::KTArtificialMalignity;
    void SearchPosition(const KTMapPosition& centre, float radius, uint32_t flags, int32_t direction) override
    {
        // Flags and direction are stored as floats so that one search is a plain row of five
        // numbers: x, y, radius, flags, direction.
        searches.push_back(
            {centre.x, centre.y, radius, static_cast<float>(flags), static_cast<float>(direction)});
        // With plans false the real search is never entered, so a test sees the request without
        // the movement or state changes it would cause.
        if (plans) KTArtificialMalignity::SearchPosition(centre, radius, flags, direction);
    }
    void ComputeDecision() override
    {
        ++decisionsComputed;
        KTArtificialMalignity::ComputeDecision();
    }
    void Decide(int32_t entry) override
    {
        // Noted before the base call, so a decision that leads to another one stands ahead of it
        // in the list.
        decided.push_back(entry);
        KTArtificialMalignity::Decide(entry);
    }
    // The values of the log's entries of a kind.
    std::vector<int32_t> Logged(int32_t kind) const
    {
        std::vector<int32_t> values;
        for (const KTAILogEntry& entry : log)
            if (entry.kind == kind) values.push_back(entry.value);
        return values;
    }
    int32_t LastTimer() const
    {
        // Gives the delay of the newest launch in the log, or -1 when no timer has been launched
        // yet.
        const std::vector<int32_t> timers = Logged(KTAILogKind::TimerLaunched);
        return timers.empty() ? -1 : timers.back();
    }
    void AttackWith(int32_t element) override
    {
        attacked.push_back(element);
        KTArtificialMalignity::AttackWith(element);
    }
    bool HandleEvent(KTStimulus& stimulus) override
    {
        // A copy taken before the base class handles the event, so it shows the stimulus as it
        // arrived even if the handling changes it.
        received.push_back(stimulus);
        return KTArtificialMalignity::HandleEvent(stimulus);
    }
    using KTArtificialMalignity::SerializeDerived;

    std::vector<std::vector<float>> searches;
    std::vector<int32_t> attacked;
    std::vector<KTStimulus> received;
    // The search plans for real (else it is only recorded).
    bool plans = false;
    int32_t decisionsComputed = 0;
    std::vector<int32_t> decided;
};

// Only Bonhomie gets the plain AI; any other class gets the recording one, which is what the cast
// in Soldier::Mind() relies on.
inline std::unique_ptr<KTArtificialIntelligence> MakeRecordingMind(KTAIClass aiClass,
                                                                   KTElementActorNPC& owner)
{
    if (aiClass == KTAIClass::Bonhomie) return std::make_unique<KTArtificialBonhomie>(owner);
    return std::make_unique<RecordingMalignity>(owner);
}

class Soldier : public KTElementActorSoldier {
public:
    Soldier() : KTElementActorSoldier(true) {}
    // A cast to a reference, so a soldier whose AI is of another type throws std::bad_cast instead
    // of giving a null pointer.
    RecordingMalignity& Mind() { return dynamic_cast<RecordingMalignity&>(AI()); }
    KTPositionInterface& Where() { return m_placement; }
};

// A player character of a side.
class Pc : public humantest::TestHuman {
public:
    explicit Pc(int32_t playerSide) : TestHuman(KTElementKind::PlayerCharacter), side(playerSide) {}
    int32_t GetSide() const override { return side; }
    // Answers to bit 0 of the mask alone: a mask of 3 matches, a mask of 2 does not.
    bool MatchesClassMask(uint32_t mask) const override { return (mask & 1u) != 0; }
    int32_t side;
};

class Civilian : public KTElementActorCivilian {
public:
    Civilian() : KTElementActorCivilian(true) {}
    KTPositionInterface& Where() { return m_placement; }
};

class MalignityTest : public DutyTest {
protected:
    MalignityTest()
    {
        // Has to be in place before a soldier is added, or its AI would not be a
        // RecordingMalignity.
        KTArtificialIntelligence::SetFactory(&MakeRecordingMind, &KTArtificialIntelligenceBase::StartShared);
        gangsterProfile.characterType = KTCharacterType::Gangster;
        copProfile.characterType = KTCharacterType::Cop;
        hallickProfile.characterType = KTCharacterType::Hallick;
        man.characterType = KTCharacterType::Man;
        // Set here because AddSoldier builds the KTStateHuman from the profile, so the life must
        // be known by then.
        for (KTSoldierProfile* profile : {&gangsterProfile, &copProfile, &hallickProfile})
            profile->maximumLife = 100;
        gun.type = KTObjectType::Gun;
        gun.subtype = KTObjectSubtype::Revolver;
        gun.amount = 6;
        ammo.type = KTObjectType::Ammo;
        ammo.subtype = KTObjectSubtype::Revolver;
        club.type = KTObjectType::Club;
        club.subtype = KTObjectSubtype::Bat;
        grenade.type = KTObjectType::Throwable;
        grenade.subtype = KTObjectSubtype::Grenade;
        grenade.range = 100.0f;
        grenade.weight = 1;
        stuff.type = KTObjectType::Stuff;
    }

    const KTSoldierProfile& ProfileOfSide(int32_t side) const
    {
        // Side 0 is the gangsters and 2 the hallicks; 1 and any other number fall to the cops.
        return side == 0 ? gangsterProfile : side == 2 ? hallickProfile : copProfile;
    }
    // A soldier standing at the 3-D point, facing the direction.
    Soldier& AddSoldier(const QFVector3& at, int32_t side = 0, uint32_t attitude = 0, int32_t direction = 0)
    {
        auto* soldier = new Soldier;
        soldier->profile = &ProfileOfSide(side);
        // The soldier gets a raw pointer to the state. Growth of the vector moves the unique_ptrs
        // but not the states themselves, so earlier soldiers' pointers stay valid.
        records.push_back(std::make_unique<KTStateHuman>(soldier->profile));
        soldier->character = records.back().get();
        soldier->attitude = attitude;
        Place(*soldier, soldier->Where(), at, direction);
        World().AddElement(soldier, false, true, -1);
        return *soldier;
    }
    Pc& AddPc(const QFVector3& at, int32_t side = 0, int32_t direction = 0)
    {
        auto* pc = new Pc(side);
        // PlaceAt receives only the point and the direction, so sector and layer are filled in
        // beforehand.
        pc->Where().sector = world.level.Area();
        pc->Where().layer = 0;
        pc->PlaceAt(at, direction);
        World().AddElement(pc, false, true, -1);
        return *pc;
    }
    Civilian& AddCivilian(const QFVector3& at)
    {
        auto* civilian = new Civilian;
        civilian->profile = &man;
        records.push_back(std::make_unique<KTStateHuman>(civilian->profile));
        civilian->character = records.back().get();
        Place(*civilian, civilian->Where(), at, 0);
        World().AddElement(civilian, false, true, -1);
        return *civilian;
    }
    // An object of the profile lying at the 3-D point, or carried by the human.
    KTElementObject& AddObject(const KTObjectProfile& profile, const QFVector3& at)
    {
        auto* object = new KTElementObject();
        object->InitFromProfile(&profile, nullptr, nullptr, 0);
        object->Placement().sector = world.level.Area();
        object->Placement().layer = 0;
        object->Placement().worldPosition = at;
        // Marks the 3-D position as the valid one before Update() runs; the position has to be
        // written first.
        object->Placement().placementFlags = KTPlacementValid::World;
        object->Placement().Update();
        World().AddElement(object, false, true, -1);
        return *object;
    }
    KTElementObject& Carry(KTElementActorHuman& human, const KTObjectProfile& profile)
    {
        auto* object = new KTElementObject();
        object->InitFromProfile(&profile, nullptr, nullptr, 0);
        World().AddElement(object, false, true, -1);
        // The object joins the world like any other, is then taken out of view, and reaches the
        // inventory by its id rather than by pointer.
        object->SetInWorld(false);
        human.AddInventoryObject(object->Id(), false);
        return *object;
    }
    // The human stands at another 3-D point.
    static void MoveTo(KTElementActorHuman& human, const QFVector3& at)
    {
        // Sector, layer, direction and post stay as they were. The previous position is set to the
        // new one as well, so the jump does not look like a movement from the old place.
        KTPositionInterface& where = human.Placement();
        where.worldPosition = at;
        where.placementFlags = KTPlacementValid::World;
        where.Update();
        where.previousWorldPosition = at;
    }

    // Elements point to these profiles, so a test that changes a field also changes it for the
    // soldiers or objects already made from that profile.
    KTSoldierProfile gangsterProfile, copProfile, hallickProfile;
    KTCharacterProfile man;
    KTObjectProfile gun, ammo, club, grenade, stuff;
    std::vector<std::unique_ptr<KTStateHuman>> records;

private:
    // Direction and target direction get the same value, so the human has no turn left to make.
    // The post is set last, once position, direction and posture are final.
    void Place(KTElementActorHuman& human, KTPositionInterface& where, const QFVector3& at, int32_t direction)
    {
        where.sector = world.level.Area();
        where.layer = 0;
        where.worldPosition = at;
        where.placementFlags = KTPlacementValid::World;
        where.Update();
        where.previousWorldPosition = at;
        where.direction = where.targetDirection = direction;
        // The footprint of the smaller of the world's size classes.
        where.footprintBox = QFGeoBoundingBox2D(-12.0f, -10.0f, 12.0f, 10.0f);
        human.SetPosture(KTHumanPosture::Standing);
        if (auto* npc = dynamic_cast<KTElementActorNPC*>(&human)) npc->SetPostHere();
    }
};

}  // namespace aitest

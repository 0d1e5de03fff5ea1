#pragma once
// The duty tests' world: the AI tests' NPCs with a mind that runs the shared duty as both AI
// classes do, and ways of the world's network built from points and behaviour texts.

#include <string>
#include <utility>
#include <vector>

#include "AIFixture.h"
#include "game/level/KTHikingGuide.h"
#include "game/level/KTWayPoint.h"
#include "game/level/LevelTestSetup.h"
#include "game/sequences/KTSequenceElement.h"
#include "tools/LevelZoneFiles.h"
#include "tools/MacroAssembler.h"

namespace aitest {

// One point of a way: its place and its behaviour's text (none when empty).
struct WayPointText {
    float x, y;
    std::string behaviour;
};

class DutyMind : public KTArtificialIntelligenceBase {
public:
    using KTArtificialIntelligenceBase::KTArtificialIntelligenceBase;
    void SetState(int32_t newState, int32_t newSubstate) override
    {
        AddLogEntry(KTAILogKind::StateChange, newSubstate);
        state = newState;
        substate = newSubstate;
    }
    void RefreshGoalPoint() override {}
    bool StopsAfterMacro() override { return stopsAfterMacro; }
    void SearchPosition(const KTMapPosition& centre, float radius, uint32_t flags, int32_t direction) override
    {
        searches.push_back(
            {centre.x, centre.y, radius, static_cast<float>(flags), static_cast<float>(direction)});
    }

    std::vector<int32_t> dispatched;
    std::vector<std::vector<float>> searches;
    bool stopsAfterMacro = false;

protected:
    bool DispatchEvent(KTStimulus& stimulus) override
    {
        dispatched.push_back(stimulus.event);
        if (stimulus.event == KTAIEvent::ReturnToDuty) {
            ResumeDuty(0);
            return true;
        }
        return HandleDefaultEvent(stimulus);
    }
};

inline std::unique_ptr<KTArtificialIntelligence> MakeDutyMind(KTAIClass, KTElementActorNPC& owner)
{
    return std::make_unique<DutyMind>(owner);
}

class DutyTest : public AITest {
protected:
    DutyTest()
    {
        KTArtificialIntelligence::SetFactory(&MakeDutyMind, &KTArtificialIntelligenceBase::StartShared);
        World().levelSize = QFGeoVector2D(960.0f, 672.0f);
    }
    ~DutyTest() override { KTArtificialIntelligenceBase::eventDepth = 0; }

    using Point = WayPointText;
    // The world's network of ways becomes these, every point in the test area.
    void SetWays(const std::vector<std::vector<Point>>& ways)
    {
        // The ways replaced go with the routes on them.
        for (int32_t id : World().Npcs())
            if (auto* npc = dynamic_cast<KTElementActorNPC*>(World().FindById(id)))
                if (auto* mind = dynamic_cast<KTArtificialIntelligenceBase*>(&npc->AI()))
                    mind->route.SetWay(-1);
        std::vector<std::vector<fixtures::WayPointRecord>> records;
        for (const auto& way : ways) {
            records.emplace_back();
            for (const Point& p : way)
                records.back().push_back(
                    {{static_cast<int16_t>(p.x), static_cast<int16_t>(p.y), 0xFFFF, 0},
                     0,
                     p.behaviour.empty() ? "" : fixtures::AssembleBehaviour(p.behaviour)});
        }
        leveltest::RecordFile file(std::string("\x01\0\0\0", 4) + fixtures::WaysBody(records));
        World().Ways().LoadWays(file.File());
        for (uint32_t w = 0; w < World().Ways().WayCount(); ++w)
            for (auto& point : *World().Ways().WayAt(w)) {
                point->sector = world.level.Area();
                point->layer = 0;
            }
    }
    DutyMind& AddMind(uint32_t kind = KTElementKind::Soldier, QFGeoPoint2D at = QFGeoPoint2D(150, 150))
    {
        npctest::TestNpc& npc = world.Add(kind);
        npc.SetMapPoint(at);
        return dynamic_cast<DutyMind&>(npc.AI());
    }
    // The mind walks way w from its point i, forwards.
    void OnWay(DutyMind& mind, int32_t w, uint32_t i, int32_t substate = 14)
    {
        mind.route.SetWay(w);
        mind.route.current = i;
        mind.onRoute = 1;
        mind.state = KTAIState::Default;
        mind.substate = substate;
    }
    KTMapPosition At(float x, float y) const { return KTMapPosition(x, y, 0, world.level.Area()); }
    uint32_t Sent() { return world.manager.SequenceCount(); }
    KTSequence& Last() { return world.manager.SequenceAt(Sent() - 1); }
    KTSequenceElement& LastElement() { return Last().ElementAt(0); }
    uint32_t Now() { return World().WorldTime(); }
    // The macro timer runs out, as the NPC's tick has it.
    static void MacroTimerEnds(DutyMind& mind)
    {
        mind.macroTimerOn = 0;
        if (mind.substate == KTAISubstate::DefaultInMacro) mind.RunMacro(false);
    }
    static void Draw(KTArtificialIntelligenceBase& mind, uint8_t percent)
    {
        mind.cachedPercent = percent;
        mind.percentCached = 1;
    }
};

}  // namespace aitest

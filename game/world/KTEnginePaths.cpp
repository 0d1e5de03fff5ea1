// The world's side of the path hand-over: the search thread started and stopped with the
// mission, the finished searches collected once per step while the thread waits, the failed
// ones kept for a while before their movements are given up, and the doors switching the
// search graph with the thread stopped.

#include <algorithm>

#include "game/level/KTMotionArea.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorZone.h"
#include "game/navigation/KTPathFinder.h"
#include "game/sequences/KTSequence.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldPathActor.h"

namespace {
// The life and stun values of the damage command that moves an actor out of a changed zone.
constexpr int32_t kStepAsideValue = 1000;
}  // namespace

void KTEngine::StartPathFinder() { m_pathFinder->StartThread(); }

void KTEngine::StopPathFinder() { m_pathFinder->StopThread(); }

void KTEngine::DeliverPaths(const QFGeoBoundingBox2D& view)
{
    PathRequestPtr request;
    m_pathPoints.clear();
    if (m_pathFinder->FetchResult(request, m_pathPoints, view) && request) {
        if (m_pathPoints.empty()) {
            request->failureTick = m_ticks;
            m_failedPaths.push_back(std::move(request));
        } else {
            KTWorldElement* element = FindById(request->actorId);
            if (KTWorldPathActor* actor = element ? element->AsPathActor() : nullptr)
                actor->TakePath(*request, m_pathPoints);
        }
    }
    // A request taken but not delivered (its movement was cancelled) just goes.
    request.reset();

    for (size_t i = 0; i < m_failedPaths.size();) {
        if (m_failedPaths[i]->failureTick + FailedPathWait >= m_ticks) {
            ++i;
            continue;
        }
        // Out of the list first: what the actor does may drop its other failed requests.
        PathRequestPtr failed = std::move(m_failedPaths[i]);
        m_failedPaths.erase(m_failedPaths.begin() + static_cast<std::ptrdiff_t>(i));
        KTWorldElement* element = FindById(failed->actorId);
        if (KTWorldPathActor* actor = element ? element->AsPathActor() : nullptr) {
            if (KTElementKind::IsPlayerCharacter(element->Kind())) actor->SayVoiceLine(2);
            actor->GiveUpPath(*failed);
        }
        i = std::min(i, m_failedPaths.size());
    }
}

void KTEngine::DropFailedPathRequests(int32_t actorId)
{
    std::erase_if(m_failedPaths, [actorId](const PathRequestPtr& r) { return r->actorId == actorId; });
}

void KTEngine::CancelPathRequests(int32_t actorId)
{
    m_pathFinder->CancelRequests(actorId);
    DropFailedPathRequests(actorId);
}

void KTEngine::SetSectorPathMask(int16_t floor, uint16_t sector, uint32_t mask, bool silent)
{
    if (floor < 0) return;
    const bool running = m_pathFinder->State() != KTPathFinder::Stopped;
    if (running) m_pathFinder->StopThread();
    KTMotionArea changed;
    m_pathFinder->SetSectorMaskById(static_cast<uint16_t>(floor), sector, mask, changed);
    if (running) m_pathFinder->StartThread();
    if (silent) return;

    // By id: stepping aside queues sequences, which may change what the list holds.
    for (const int32_t id : std::vector<int32_t>(m_actors)) {
        KTWorldElement* element = FindById(id);
        KTWorldPathActor* actor = element ? element->AsPathActor() : nullptr;
        if (!actor) continue;
        const KTSector* standing = actor->PathSector();
        if (actor->PathLayer() != static_cast<uint16_t>(floor) || !standing || standing->id != sector)
            continue;
        actor->RestartSuspendedAction();
        const QFGeoBoundingBox2D footprint = actor->PathFootprint();
        for (int32_t z = 0; z < static_cast<int32_t>(changed.zones.Count()); ++z) {
            const KTSectorZone* zone = changed.zones.At(z);
            if (!zone || !zone->bounds.Intersects(footprint) || !zone->outline.IntersectsBox(footprint))
                continue;
            actor->SetSteppingAside();
            m_sequenceManager.CreateSequence(std::make_unique<KTSequenceElementDamage>(
                1, static_cast<int32_t>(ActorCommand::SeparateOverlap), id, KTSequenceElement::NoElement,
                KTSequenceElement::NoElement, kStepAsideValue, kStepAsideValue, 0.0f));
        }
    }
}

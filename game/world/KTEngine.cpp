/*
 * Runs the mission world: it files the elements, steps them and saves the script values that refer
 * to them. m_elements holds the pointers and m_byId finds them by id, while the lists by kind, the
 * selection and the script objects hold ids that are resolved on use, so an element that went is
 * met as null. Update is the heart: it sorts, runs every element, then deletes those that
 * finished, which wait in m_removed until no update is running. A new world makes itself the
 * current one behind several interfaces, and its destructor gives up those it still holds.
 */
#include "game/world/KTEngine.h"
#include "game/world/KTWorldGlobals.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFSurfaceHost.h"
#include "QFLibNG/QFWideLine.h"
#include "QFLibNG/VMCore.h"
#include "game/app/KTMessage.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/level/KTBlinkMarker.h"
#include "game/level/KTGroundMark.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTLevelMobile.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTPositionInterface.h"
#include "game/level/KTProtoLevel.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorScript.h"
#include "game/level/KTWorldMarker3D.h"
#include "game/navigation/KTPathFinder.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sound/KTSound.h"
#include "game/world/KTAlertCounters.h"

namespace {
KTEngine* g_world = nullptr;
// The placement bit of a surface in video memory, as the draw manager numbers it.
constexpr uint32_t VideoMemory = 0x02;

bool Failed(QFFile& file)
{
    return ReportError(false, "KTengine", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}
}  // namespace

uint16_t KTEngine::voicePause = 0;

// The counters are static, so constructing one resets them for every world there is, a running one
// included.
KTEngine::CountersReset::CountersReset()
{
    KTWorldElement::ResetIds(0);
    KTLevelCounters::ResetForMission();
    KTAlertCounters::Reset();
}

// The sequence manager is given a lookup by id instead of pointers. The lookup answers null both
// for an unknown id and for an element that is no sequence actor.
KTEngine::KTEngine(QFSurfaceHost* surfaces, uint16_t viewWidth, uint16_t viewHeight,
                   const KTWorldCompanions& companions)
    : m_view(levelSize, viewWidth, viewHeight),
      m_surfaces(surfaces),
      m_companions(companions),
      m_sequenceManager([this](int32_t id) { return dynamic_cast<KTSequenceActor*>(FindById(id)); }),
      m_protoLevel(std::make_unique<KTProtoLevel>(m_grid)),
      m_pathFinder(std::make_unique<KTPathFinder>(m_grid)),
      m_ownOrders(std::make_unique<KTEngineOrders>(*this)),
      m_orders(m_ownOrders.get())
{
    // Set before the rest of the body, so that code reached from here finds this world through
    // Current(). The member initialisers above still ran with the previous world current.
    g_world = this;
    m_sequenceManager.SetPathCanceller([this](int32_t id) { CancelPathRequests(id); });
    if (m_surfaces) backgroundSurface = m_surfaces->CreateSurface(viewWidth, viewHeight, VideoMemory);
    // The sound listener at the centre of the play ground.
    const QFGeoPoint2D centre =
        m_view.Position() + QFGeoVector2D(0.5f * m_view.Size().x, 0.5f * m_view.Size().y);
    if (KTSound* sound = KTSound::GetInstance()) sound->SetListener(centre, CoordinateToBand(centre.y));
    voicePause = 0;
    m_view.LeaveScrollKeysToOwner();
    m_view.SetOverlayCanvas(m_overlayCanvas);
    KTMessenger::GetInstance()->AddListener(this);
    // Actor and Scroll values are both saved as an element id. A location need not belong to an
    // element, so it has a record of its own.
    VMCore::RegisterTypeSerializer("Actor", &KTEngine::SerializeScriptValue);
    VMCore::RegisterTypeSerializer("Location", &KTEngine::SerializeLocation);
    VMCore::RegisterTypeSerializer("Scroll", &KTEngine::SerializeScriptValue);
    KTLevelWorld::SetCurrent(this);
    KTPlacementWorld::SetCurrent(this);
    KTMissionView::SetCurrent(this);
    KTPatchWorld::SetCurrent(this);
    KTShadowWorld::SetCurrent(this);
    IWorldFrameClock::SetInstance(this);
    const QFDrawManager* draw = QFDrawManager::GetInstance();
    // Packed in the draw manager's pixel format; without one, for the bit depth of the surfaces,
    // taken as 16 when there are none either.
    shadowColour = draw ? draw->PackRGB(45, 45, 35)
                        : QFWideLine::PackRGB(m_surfaces ? m_surfaces->BitDepth() : 16, 45, 45, 35);
    KTSpriteWorld::SetCurrent(this);
    m_titbits = std::make_unique<KTTitbitManager>();
}

KTEngine::~KTEngine()
{
    // Told first, while the elements can still be looked up.
    if (KTScriptHost* host = KTScriptHost::Get()) host->WorldEnded();
    // No titbit outlives the world: they leave its display list before the elements go.
    m_titbits.reset();
    KTMessenger::GetInstance()->RemoveListener(this);
    // Each interface is given up only while it still names this world. Another world may have
    // taken it since, and clearing it then would cut that one off.
    if (KTLevelWorld::Current() == this) KTLevelWorld::SetCurrent(nullptr);
    if (KTPlacementWorld::Current() == this) KTPlacementWorld::SetCurrent(nullptr);
    if (KTMissionView::Current() == this) KTMissionView::SetCurrent(nullptr);
    if (KTPatchWorld::Current() == this) KTPatchWorld::SetCurrent(nullptr);
    if (KTShadowWorld::Current() == this) KTShadowWorld::SetCurrent(nullptr);
    if (IWorldFrameClock::GetInstance() == this) IWorldFrameClock::SetInstance(nullptr);
    if (KTSpriteWorld::Current() == this) KTSpriteWorld::SetCurrent(nullptr);
    // These have already left m_elements, so the loop below would miss them.
    DeleteRemoved();
    // The parts of compound elements are entries of their own in this list, so they are deleted
    // here and not through their whole.
    for (KTWorldElement* element : m_elements) delete element;
    m_elements.clear();
    m_byId.clear();
    m_idOrder.clear();
    m_displayList.clear();
    if (m_surfaces) {
        // The scroll may use the background surface too. It is skipped here because the next loop
        // deletes it, and it must not be deleted twice.
        for (uint32_t id : m_view.Scroll().surfaces)
            if (id != 0 && static_cast<int32_t>(id) != backgroundSurface)
                m_surfaces->DeleteSurface(static_cast<int32_t>(id));
        for (int32_t id : {mapSurface, minimapSurface, backgroundSurface})
            if (id >= 0) m_surfaces->DeleteSurface(id);
    }
    if (g_world == this) g_world = nullptr;
}

KTEngine* KTEngine::Current() { return g_world; }

// Changes only what Current() answers; the interfaces claimed by the constructor stay as they are.
void KTSetCurrentWorld(KTEngine* world) { g_world = world; }

// Files the element under every list its flags and kind call for. A negative index, or one past
// the last entry, appends; any other inserts before that entry. With three elements, index 1 makes
// the new one second and index 3 appends it.
void KTEngine::AddElement(KTWorldElement* element, bool script, bool world, int32_t index)
{
    if (!element) return;
    // Without the world flag the element stays out of the element list and the display list
    // (and its owner keeps it); the script-object entry and the lists by kind still take it.
    if (world) {
        if (index < 0 || static_cast<size_t>(index) >= m_elements.size())
            m_elements.push_back(element);
        else
            m_elements.insert(m_elements.begin() + index, element);
        FileNear(element);
        m_byId.emplace(element->Id(), element);
        m_idOrderStale = true;
        AddToDisplayList(element);
    }
    if (script) m_scriptObjects.push_back(element->Id());

    const uint32_t kind = element->Kind();
    const int32_t id = element->Id();
    switch (KTElementKind::CategoryOf(kind)) {
        case KTElementCategory::Human:
            m_actors.push_back(id);
            if (KTElementKind::IsPlayerCharacter(kind)) {
                // The count before the push is the index: the first player character gets 0, the
                // second 1.
                element->SetTeamIndex(static_cast<int32_t>(m_pcs.size()));
                m_pcs.push_back(id);
            } else if (KTElementKind::IsNpc(kind)) {
                // The lists by kind overlap: a soldier's id stands in m_actors, m_npcs and
                // m_soldiers, and RemoveElement has to clear all of them.
                m_npcs.push_back(id);
                if (KTElementKind::IsSoldier(kind)) m_soldiers.push_back(id);
            }
            break;
        case KTElementCategory::Mobile:
            m_mobiles.push_back(id);
            // The parts are elements of their own, owned by the list, but drawn through the whole.
            for (uint32_t i = 0; i < element->PartCount(); ++i)
                if (KTWorldElement* part = element->Part(i)) {
                    // Parts go to the end of the list, whatever index their whole was given.
                    m_elements.push_back(part);
                    FileNear(part);
                    m_byId.emplace(part->Id(), part);
                    m_idOrderStale = true;
                }
            break;
        default:
            break;
    }
}

// Deletes nothing: the element still has to be disposed of by the caller. With displayOnly it
// merely stops being drawn, and stays in the element list, updated and found by id.
bool KTEngine::RemoveElement(KTWorldElement* element, bool unregister, bool displayOnly)
{
    element->SetInWorld(false);
    RemoveFromDisplayList(element);
    if (displayOnly) return true;
    auto erase = [](std::vector<int32_t>& list, int32_t id) {
        list.erase(std::remove(list.begin(), list.end(), id), list.end());
    };
    const int32_t id = element->Id();
    auto forget = [this](KTWorldElement* gone) {
        auto at = std::find(m_elements.begin(), m_elements.end(), gone);
        if (at != m_elements.end()) m_elements.erase(at);
        m_idOrderStale = true;
        UnfileNear(gone);
        // Erased only if the entry names this very element, so that another one registered under
        // the same id stays findable.
        auto entry = m_byId.find(gone->Id());
        if (entry != m_byId.end() && entry->second == gone) m_byId.erase(entry);
    };
    forget(element);
    // The parts leave the world's lists but stay in their whole's part list, which DeleteRemoved
    // walks to delete them.
    if (KTElementKind::CategoryOf(element->Kind()) == KTElementCategory::Mobile)
        for (uint32_t i = 0; i < element->PartCount(); ++i)
            if (KTWorldElement* part = element->Part(i)) forget(part);
    for (auto* list : {&m_actors, &m_pcs, &m_npcs, &m_soldiers, &m_mobiles}) erase(*list, id);
    // Erasing moves the later script objects down by one. Without unregister the entry keeps its
    // place, and ForgetId later sets it to -1.
    if (unregister) erase(m_scriptObjects, id);
    return true;
}

// Takes the element out of the lists now but keeps it allocated in m_removed until DeleteRemoved
// runs. A second call for the same element does nothing, so it is not queued for deletion twice.
void KTEngine::RemoveAndDeleteAfterStep(KTWorldElement* element)
{
    // An element its own update took out (a death fall) may still answer false afterwards.
    if (!element || std::find(m_removed.begin(), m_removed.end(), element) != m_removed.end()) return;
    // A part that its own update finished leaves its compound element's part list too, or the
    // compound's removal would walk a deleted part.
    if (KTElementKind::CategoryOf(element->Kind()) != KTElementCategory::Mobile)
        for (int32_t mobileId : m_mobiles)
            if (KTWorldElement* mobile = FindById(mobileId))
                for (uint32_t p = 0; p < mobile->PartCount(); ++p)
                    if (mobile->Part(p) == element) {
                        // The part list has just changed under the loop, so the walk of this
                        // compound stops here.
                        mobile->DropPart(element);
                        break;
                    }
    RemoveElement(element, false, false);
    m_removed.push_back(element);
}

void KTEngine::AddToDisplayList(IDisplayable* displayable)
{
    // Appended and the whole list sorted by the scene's own order, so that equal depths come out
    // of an insertion as they come out of the next frame's sort.
    m_displayList.push_back(displayable);
    SortDisplayList();
}

void KTEngine::RemoveFromDisplayList(IDisplayable* displayable)
{
    m_displayList.erase(std::remove(m_displayList.begin(), m_displayList.end(), displayable),
                        m_displayList.end());
}

KTSprite* KTEngine::ElementSprite(int32_t id) const
{
    KTWorldElement* element = FindById(id);
    return element ? element->GetSprite() : nullptr;
}

KTSpriteWorld::Scene KTEngine::CurrentScene() const
{
    const SceneFrame& frame = CurrentSceneFrame();
    return Scene{frame.surface, frame.viewBox, frame.screenOffset};
}

// Negative ids stand for no element. An id whose element has gone also gives null, so code that
// keeps ids has to test the answer.
KTWorldElement* KTEngine::FindById(int32_t id) const
{
    if (id < 0) return nullptr;
    auto entry = m_byId.find(id);
    return entry == m_byId.end() ? nullptr : entry->second;
}

// The index counts in id order, because positions in m_elements change with each depth sort and
// could not be saved.
KTWorldElement* KTEngine::ElementAtSavedIndex(uint32_t index) const
{
    const std::vector<KTWorldElement*>& byId = InIdOrder();
    return index < byId.size() ? byId[index] : nullptr;
}

// Compares pointers without following them, so it can also serve as a test of membership. The
// position holds only until the list is next sorted or changed.
int32_t KTEngine::IndexOf(const KTWorldElement* element) const
{
    auto at = std::find(m_elements.begin(), m_elements.end(), element);
    return at == m_elements.end() ? -1 : static_cast<int32_t>(at - m_elements.begin());
}

// Switching off also clears the pending target of every player character. Update calls this itself
// once the reserve is used up.
void KTEngine::SetSlowMotion(bool on)
{
    m_slowed = on ? 1 : 0;
    KTSound* sound = KTSound::GetInstance();
    if (on) {
        if (sound) {
            sound->SetMode(SoundMode::SlowMotion, false);
            // Update plays the ending jingle only when the reserve stands at exactly 25. A start
            // from 20 would never pass that value, so the ending jingle is played straight away.
            sound->PlayJingle(m_reserve < 25 ? Jingle::SlowMotionEnd : Jingle::SlowMotionStart);
        }
        return;
    }
    if (sound) sound->SetMode(SoundMode::NormalSpeed, false);
    for (int32_t id : m_pcs)
        if (KTWorldElement* pc = FindById(id)) pc->ClearPendingTarget();
    if (sound) sound->PlayJingle(Jingle::SlowMotionAbort);
}

bool KTEngine::PrepareMarkers()
{
    m_view.PrepareMarkers();
    Titbits().Prepare();
    return true;
}

bool KTEngine::RefreshElementsConfig(uint8_t displaySwitch)
{
    for (KTWorldElement* element : m_elements) element->SetGraphicSwitch(displaySwitch);
    return true;
}

// A negative id ends the following. An element that is gone, dead, unconscious or standing nowhere
// changes nothing: whatever was followed before stays followed.
void KTEngine::FollowElement(int32_t id)
{
    if (id < 0) {
        m_view.SetFollowMode(0);
        return;
    }
    KTWorldElement* element = FindById(id);
    QFGeoPoint2D point;
    uint16_t floor = 0;
    QFGeoBoundingBox2D area;
    if (!element || element->IsDead() || element->IsUnconscious() || !element->Standing(point, floor, area))
        return;
    m_view.SetFollowedElement(id);
    if (!ViewBox().Contains(point)) CenterViewOnElement(id);
    // Read after the possible centring, so the stored point is where the element appears on the
    // screen now. An element at (500, 300) with the view at (400, 250) is held at (100, 50).
    const QFGeoPoint2D& view = m_view.Position();
    m_view.SetFollowScreenPoint(QFGeoPoint2D(point.x - view.x, point.y - view.y));
    m_view.SetFollowMode(1);
    m_view.SetFollowCountdown(0);
}

uint16_t KTEngine::GetSizeClassCount()
{
    return static_cast<uint16_t>(m_grid.SizeClassHalfExtents().Count());
}

// m_timed holds plain pointers, so a timed element must be forgotten here before it goes, or the
// next step would count down a deleted one.
void KTEngine::ForgetSequenceElement(const KTTimedElement* element)
{
    m_timed.erase(std::remove(m_timed.begin(), m_timed.end(), element), m_timed.end());
    m_view.ForgetCameraElement(element);
}

void KTEngine::SortElementsByDepth()
{
    std::sort(m_elements.begin(), m_elements.end(),
              [](KTWorldElement* a, KTWorldElement* b) { return KTDrawsBefore(*a, *b); });
    // The near index orders its elements by their position in this list, which the sort has just
    // changed.
    m_nearOrderStale = true;
}

void KTEngine::FileNear(KTWorldElement* element)
{
    // The order 0 is provisional: the stale flag makes RefreshNear put in the real position before
    // the next query. Elements without a placement are not filed.
    if (KTPlacementElement* placed = element->AsPlacement()) m_near.Add(*placed, 0);
    m_nearOrderStale = true;
}

void KTEngine::UnfileNear(KTWorldElement* element)
{
    if (KTPlacementElement* placed = element->AsPlacement()) m_near.Remove(*placed);
    m_nearOrderStale = true;
}

// Works on demand: any number of insertions, removals and sorts between two queries costs a single
// renumbering pass.
void KTEngine::RefreshNear() const
{
    if (!m_near.Covers(levelSize.x, levelSize.y)) m_near.Resize(levelSize.x, levelSize.y);
    if (m_nearOrderStale) {
        for (uint32_t i = 0; i < m_elements.size(); ++i)
            if (KTPlacementElement* placed = m_elements[i]->AsPlacement()) m_near.SetOrder(*placed, i);
        m_nearOrderStale = false;
    }
}

void KTEngine::ElementsNear(const QFGeoBoundingBox2D& box, std::vector<KTPlacementElement*>& out) const
{
    RefreshNear();
    m_near.Collect(box, out);
}

// Script entries are overwritten rather than erased, so the other entries keep their positions:
// {4, 7, 9} without 7 becomes {4, -1, 9}, and FindById answers null for the -1.
void KTEngine::ForgetId(int32_t id)
{
    m_view.ForgetElement(id);
    m_selection.erase(std::remove(m_selection.begin(), m_selection.end(), id), m_selection.end());
    for (int32_t& entry : m_scriptObjects)
        if (entry == id) entry = -1;
}

// The id is forgotten while the element can still be asked for it. A part that finished on its own
// has left its whole through DropPart, so it is not met again in the part list here.
void KTEngine::DeleteRemoved()
{
    for (KTWorldElement* element : m_removed) {
        ForgetId(element->Id());
        // A compound element's parts were owned by the list with it.
        if (KTElementKind::CategoryOf(element->Kind()) == KTElementCategory::Mobile)
            for (uint32_t i = 0; i < element->PartCount(); ++i)
                if (KTWorldElement* part = element->Part(i)) {
                    ForgetId(part->Id());
                    delete part;
                }
        delete element;
    }
    m_removed.clear();
}

// Each flag is cleared before its display is called, so a request raised during the call is kept
// for the next step. Without text displays a request is dropped.
void KTEngine::RunTextRequests()
{
    KTWorldTextDisplays* texts = m_companions.texts;
    const std::pair<bool*, void (KTWorldTextDisplays::*)()> requests[] = {
        {&showDialoguesRequest, &KTWorldTextDisplays::ShowAllDialogues},
        {&showDebriefingsRequest, &KTWorldTextDisplays::ShowAllDebriefings},
        {&showPopupTextsRequest, &KTWorldTextDisplays::ShowAllPopupTexts},
        {&showShortBriefingsRequest, &KTWorldTextDisplays::OpenDiaryOnShortBriefings},
    };
    for (const auto& [flag, show] : requests) {
        if (!*flag) continue;
        *flag = false;
        if (texts) (texts->*show)();
    }
}

// One call is one tick. In slow motion the reserve drains on every tick, but only each
// SlowedStepEvery-th tick goes on to the full step; the others return early, without advancing the
// world time.
EndCode KTEngine::Update()
{
    ++m_ticks;
    if (m_slowed) {
        if (m_reserve != 0) {
            if (infiniteReserve) {
                m_reserve = FullReserve;
            } else {
                // Tested before the decrement, so the jingle sounds once on the way down, with 25
                // ticks of reserve left.
                if (KTSound* sound = KTSound::GetInstance(); sound && m_reserve == 25)
                    sound->PlayJingle(Jingle::SlowMotionEnd);
                --m_reserve;
            }
        }
        // The tick that uses up the reserve still follows the slowed rhythm, since its branch is
        // already taken; full speed begins with the next call.
        if (m_reserve == 0) SetSlowMotion(false);
        if (m_ticks % SlowedStepEvery != 0) return EndCode::None;
        ++m_worldTime;
    } else {
        ++m_worldTime;
        if (m_reserve < FullReserve) ++m_reserve;
    }

    m_grid.Tick();
    if (voicePause > 0) --voicePause;

    // The code is cleared before the message goes out, so that one won mission asks to leave only
    // once.
    if (m_endCode != 0 && m_won) {
        m_endCode = 0;
        KTMessageCode leave(GameCommand::LeaveMission);
        KTMessenger::GetInstance()->Dispatch(leave);
    }
    // A lost mission ends before anything moves: the return below skips the sort, the element
    // updates and the sequences.
    if (m_lost) m_endNow = 1;
    if (m_endNow) return ComputeMissionEndCode();

    SortElementsByDepth();

    RunTextRequests();

    // The end test answers only that the mission ended: the step gives code 1 for it.
    if (CheckMissionEnd() != 0) return EndCode::FailedToTitle;

    // By id, since the reinforcements a message calls may change the list.
    for (const int32_t id : std::vector<int32_t>(m_pcs)) {
        // A character removed through an earlier message of this loop is found as null and
        // skipped.
        KTWorldElement* pc = FindById(id);
        if (!pc || !pc->TickReinforcementCountdown()) continue;
        KTMessageData call(ElementCommand::CallReinforcements, pc->AsElement());
        KTMessenger::GetInstance()->Dispatch(call);
    }

    if (m_ticks % RemoveFinishedEvery == 0) m_sequenceManager.RemoveFinished();

    DeliverPaths(ViewBox());

    if (m_ticks % SeparationEvery == 0) SeparateOverlappingActors();

    // Backwards, so that a removal leaves the indexes still to visit in place. An element that
    // answers false leaves the lists now and is deleted once every update of the step has run,
    // since its own update may still be on the stack of a later one's call.
    for (size_t i = m_elements.size(); i-- > 0;) {
        // One update may remove several elements. If ten shrink to seven during the visit to index
        // 9, indexes 8 and 7 no longer exist and are passed over.
        if (i >= m_elements.size()) continue;
        KTWorldElement* element = m_elements[i];
        if (!element->Update()) RemoveAndDeleteAfterStep(element);
    }
    // Done before the sequences run: they look up their actors by id, and so meet null instead of
    // a deleted element.
    DeleteRemoved();

    m_sequenceManager.RunQueue();
    m_titbits->Update();

    // From the last, on a copy: the deselection changes the selection. Only a character with no
    // health left or unconscious leaves it: one tied, handcuffed or carried stays selected.
    const std::vector<int32_t> selection = m_selection;
    for (size_t i = selection.size(); i-- > 0;) {
        KTWorldElement* element = FindById(selection[i]);
        if (!element || !(element->IsDead() || element->IsUnconscious())) continue;
        KTMessageData deselect(ElementCommand::Deselect, element->AsElement());
        KTMessenger::GetInstance()->Dispatch(deselect);
    }

    // An erased entry brings the next one into its place, so the index advances only when nothing
    // was erased. A count of 3 goes to 2, then to 1, and ends in the third step.
    for (size_t i = 0; i < m_timed.size();) {
        KTTimedElement* timed = m_timed[i];
        // Only a count of 1 ends: one recorded as 0 counts on below zero, as saved missions
        // have it.
        if (timed->StepsLeft() == 1) {
            timed->End();
            m_timed.erase(m_timed.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            timed->SetStepsLeft(timed->StepsLeft() - 1);
            ++i;
        }
    }
    DropEndedHolds();
    return EndCode::None;
}

// Tests each pair once, the second index always below the first: of A, B and C the pairs are C-B,
// C-A and B-A. For every overlap one of the two, picked at random, is given a sequence with the
// separation command. Elements without a separation box take no part.
void KTEngine::SeparateOverlappingActors()
{
    QFGeoBoundingBox2D a, b;
    for (size_t i = m_elements.size(); i-- > 1;) {
        if (!m_elements[i]->SeparationBox(a)) continue;
        for (size_t j = i; j-- > 0;) {
            if (!m_elements[j]->SeparationBox(b) || !a.Intersects(b)) continue;
            const int32_t victim = (QFRandom() & 1) ? m_elements[i]->Id() : m_elements[j]->Id();
            m_sequenceManager.CreateSequence(std::make_unique<KTSequenceElementDamage>(
                1, static_cast<int32_t>(ActorCommand::SeparateOverlap), victim, KTSequenceElement::NoElement,
                KTSequenceElement::NoElement, 0, 0, 0.0f));
        }
    }
}

// A handle is saved as the element's id and made anew from that id on reading. A value whose
// element is not found becomes 0.
void KTEngine::SerializeScriptValue(QFFile& file, uint32_t* value)
{
    KTEngine* world = Current();
    // On reading, the value holds nothing to look up yet, so only writing resolves it.
    KTWorldElement* element =
        world && !file.IsReading() ? world->FindById(KTScriptHandle::ElementId(*value)) : nullptr;
    if (!world || !world->SerializeScriptElement(file, element)) return;
    if (file.IsReading()) *value = element ? KTScriptHandle::Element(element->Id()) : 0;
}

namespace {
// The point a saved location records: where it is, its layer, flag and sector.
struct SavedPoint {
    float x = 0, y = 0;
    uint16_t layer = 0;
    uint8_t flag = 0;
    KTSector* sector = nullptr;
};
}  // namespace

// The record is a presence byte, then, if that is 1, a reserved byte, x, y, layer, flag and
// sector; both directions must keep this order. Point and level locations are written alike, so on
// reading each comes back as a new point location in the world's own list.
void KTEngine::SerializeLocation(QFFile& file, uint32_t* value)
{
    KTEngine* world = Current();
    if (!world || !value) return;
    std::vector<std::unique_ptr<KTMapPointRef>>& list = world->m_locations;
    if (!file.IsReading()) {
        std::optional<SavedPoint> point;
        const uint32_t index = KTScriptHandle::IndexOf(*value);
        const auto fromPoint = [&point](const KTMapPointRef& p) {
            point = SavedPoint{p.x, p.y, p.layer, p.active, p.sector};
        };
        if (KTScriptHandle::Is(*value, KTScriptHandle::Kind::PointLocation)) {
            if (index < list.size() && list[index]) fromPoint(*list[index]);
        } else if (KTScriptHandle::Is(*value, KTScriptHandle::Kind::LevelLocation) &&
                   index < world->m_grid.ScriptObjects().Count()) {
            const KTScriptObjectRef& entry = world->m_grid.ScriptObjects().At(index);
            if (entry.place) {
                fromPoint(*entry.place);
            } else if (entry.sector) {
                // A zone has no point of its own: the middle of its bounds, inside it.
                KTSectorScript& zone = *entry.sector;
                // Bounds from (100, 40) to (300, 80) give the point (200, 60).
                const QFGeoBoundingBox2D& b = zone.bounds;
                point = SavedPoint{0.5f * (b.min.x + b.max.x), 0.5f * (b.min.y + b.max.y), zone.layer,
                                   zone.active, &zone};
            }
        }
        uint8_t present = point ? 1 : 0;
        if (file.ReadWriteValue(present) < 0 || !point) return;
        uint8_t reserved = 0;
        if (file.ReadWriteValue(reserved) < 0 || file.ReadWriteValue(point->x) < 0 ||
            file.ReadWriteValue(point->y) < 0 || file.ReadWriteValue(point->layer) < 0 ||
            file.ReadWriteValue(point->flag) < 0)
            return;
        world->m_grid.SerializeSectorRef(file, point->sector);
        return;
    }
    *value = 0;
    uint8_t present = 0;
    // The value was set to 0 above, so every early return from here on leaves the script without a
    // location.
    if (file.ReadWriteValue(present) < 0 || !present) return;
    SavedPoint point;
    uint8_t reserved = 0;
    // A cut record gives no location rather than a half-read one.
    if (file.ReadWriteValue(reserved) < 0 || file.ReadWriteValue(point.x) < 0 ||
        file.ReadWriteValue(point.y) < 0 || file.ReadWriteValue(point.layer) < 0 ||
        file.ReadWriteValue(point.flag) < 0 || !world->m_grid.SerializeSectorRef(file, point.sector)) {
        ReportError(false, "KTengine", __LINE__, "VERBOTEN : A script location ends inside its record !");
        return;
    }
    auto location = std::make_unique<KTMapPointRef>();
    location->x = point.x;
    location->y = point.y;
    location->layer = point.layer;
    location->active = point.flag;
    location->sector = point.sector;
    *value = KTScriptHandle::Make(KTScriptHandle::Kind::PointLocation, static_cast<int64_t>(list.size()));
    // The handle was made from the size before this push, which is the new entry's index: with
    // three entries already there it is 3. Handles are indexes, so entries must not be taken out
    // or moved while scripts hold them.
    list.push_back(std::move(location));
}

bool KTEngine::SerializeScriptElement(QFFile& file, KTWorldElement*& element)
{
    int32_t id = -1;
    // Only an element still in the list is asked for its id. Any other pointer is saved as -1,
    // which reads back as null.
    if (!file.IsReading() && element && IndexOf(element) >= 0) id = element->Id();
    if (file.ReadWriteValue(id) < 0) return Failed(file);
    if (file.IsReading()) element = FindById(id);
    return true;
}

// The index counts within the list of mobiles and is not an element id. Null means out of range,
// gone, or not a level mobile.
KTLevelMobile* KTEngine::Mobile(uint32_t index) const
{
    if (index >= m_mobiles.size()) return nullptr;
    KTWorldElement* element = FindById(m_mobiles[index]);
    return element ? element->AsLevelMobile() : nullptr;
}

// Only the first entry of m_pcs is asked. On false the box is left as the caller had it.
bool KTEngine::FirstPlayerFootprint(QFGeoBoundingBox2D& footprint) const
{
    if (m_pcs.empty()) return false;
    KTWorldElement* pc = FindById(m_pcs.front());
    KTPlacementElement* placed = pc ? pc->AsPlacement() : nullptr;
    if (!placed) return false;
    footprint = placed->Placement().GetFootprintBox(0);
    return true;
}

// Counts in the depth-sorted list, so an index is good only until the next sort. Null also comes
// back for an element without a placement, and so does not mark the end of the list.
KTPlacementElement* KTEngine::ElementAt(uint32_t index) const
{
    return index < m_elements.size() ? m_elements[index]->AsPlacement() : nullptr;
}

KTLevelActor* KTEngine::FindActor(int32_t id) const
{
    KTWorldElement* element = FindById(id);
    return element ? element->AsLevelActor() : nullptr;
}

// Takes a position in the list of actors, where FindActor takes an id.
KTLevelActor* KTEngine::Actor(uint32_t index) const
{
    return index < m_actors.size() ? FindActor(m_actors[index]) : nullptr;
}

KTPlacementElement* KTEngine::FindElement(int32_t id) const
{
    KTWorldElement* element = FindById(id);
    return element ? element->AsPlacement() : nullptr;
}

// Searches by address through the level-mobile side of each element; -1 if the mobile does not
// belong to this world.
int32_t KTEngine::MobileElementId(const KTLevelMobile& mobile) const
{
    for (int32_t id : m_mobiles)
        if (KTWorldElement* element = FindById(id); element && element->AsLevelMobile() == &mobile) return id;
    return -1;
}

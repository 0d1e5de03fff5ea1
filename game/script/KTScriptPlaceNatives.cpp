/*
 * Moves the view, computes with map points, and reads or corrects who is listed inside script
 * zones and buildings. Location handles go through checking helpers that test the kind before
 * fetching the object and warn about a wrong one, so the natives go on only with a usable pointer.
 * The two gliding natives share one routine and differ only in speed. The zone natives rest on
 * each zone's list of element ids, which the code here searches and removes from but does not add
 * to.
 */
#include "game/script/KTScriptPlaceNatives.h"

#include <memory>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldElement.h"

namespace KTScriptPlaceNatives {

using KTScriptNatives::Warn;

namespace {

// What KTScript::LocationKind gives for a point and for a script zone; a script line has its own
// kind and passes neither test.
constexpr int32_t kPointKind = 0;
constexpr int32_t kZoneKind = 2;
constexpr float kGlideSpeed = 2.0f;
// The postures of a soldier lying unconscious and lying tied up.
constexpr uint16_t kLyingPosture = 6;
constexpr uint16_t kTiedPosture = 11;

const char* const kNoCamera = "JETZT GEHT'S LOS ! Script error : Trying to move the camera to NULL !";

// The point a camera native shows, or null with its warning: none, and a line or a zone, whose
// place to show is no one point.
const KTMapPointRef* CameraPoint(uint32_t location, int32_t line)
{
    // Tested apart from the kind so that no location at all and a location of the wrong kind get
    // different texts.
    if (location == 0) {
        Warn(line, "%s", kNoCamera);
        return nullptr;
    }
    const KTMapPointRef* point =
        KTScript::LocationKind(location) == kPointKind ? KTScript::Point(location) : nullptr;
    if (!point) Warn(line, "Script Error: Trying to move the camera using a wrong location type.");
    return point;
}

// Serves both gliding natives. The line comes from the caller, so a warning points to the native
// that was called and not to this shared helper. True tells that the move was ordered, not that
// the view has arrived.
bool Glide(uint32_t location, float speed, int32_t line)
{
    const KTMapPointRef* point = CameraPoint(location, line);
    KTEngine* world = KTScript::World();
    if (!point || !world) return false;
    const QFGeoPoint2D place(point->x, point->y);
    KTWorldView& view = world->View();
    // The view gets two different points: the origin that brings the place into the middle, and
    // the place itself as the target.
    view.StartCameraMove(KTScript::ComputeCameraOrigin(place), 0);
    view.SetCameraTargetPoint(place);
    view.SetCameraSpeed(speed);
    return true;
}

// The point a location names, or null with the text; none is no point either.
const KTMapPointRef* CheckedPoint(uint32_t location, int32_t line, const char* text)
{
    const KTMapPointRef* point =
        KTScript::LocationKind(location) == kPointKind ? KTScript::Point(location) : nullptr;
    if (!point) Warn(line, "%s", text);
    return point;
}

// The script zone a location names, or null with the text; none is no zone either.
KTSectorScript* CheckedZone(uint32_t location, int32_t line, const char* text)
{
    KTSectorScript* zone = KTScript::LocationKind(location) == kZoneKind ? KTScript::Zone(location) : nullptr;
    if (!zone) Warn(line, "%s", text);
    return zone;
}

// Find gives a position, so 0 is a hit and only a negative result means absent. Negative ids are
// refused before the search.
bool Lists(KTSectorScript& zone, int32_t id) { return id >= 0 && zone.occupants.Find(id, 1) >= 0; }

// A registered human, or null with the text.
KTWorldElement* CheckedHuman(uint32_t actor, int32_t line, const char* text)
{
    // Only the category of the kind word decides; no cast to the human class is made, so callers
    // get the general element type.
    KTWorldElement* element = KTScript::Element(actor);
    if (element && KTElementKind::CategoryOf(element->Kind()) == KTElementCategory::Human) return element;
    Warn(line, "%s", text);
    return nullptr;
}

const char* const kNotASector =
    "Script Error: trying to check if a character is inside a location which is not a sector.";

}  // namespace

bool ScrollCameraTo(uint32_t location) { return Glide(location, kGlideSpeed, __LINE__); }

bool MoveCameraTo(uint32_t location, float speed) { return Glide(location, speed, __LINE__); }

bool JumpCameraTo(uint32_t location)
{
    const KTMapPointRef* point = CameraPoint(location, __LINE__);
    KTEngine* world = KTScript::World();
    if (!point || !world) return false;
    KTWorldView& view = world->View();
    view.SetPosition(KTScript::ComputeCameraOrigin(QFGeoPoint2D(point->x, point->y)));
    view.SetBackgroundValid(false);
    // The band is read after SetPosition, so the announced floor belongs to the view at its new
    // place and not to the one it left.
    KTMessageCode floor(GameCommand::SetFloorFromView, static_cast<int32_t>(view.GetViewBand()));
    KTMessenger::GetInstance()->Dispatch(floor);
    return true;
}

int32_t GetDistance(uint32_t from, uint32_t to)
{
    const KTMapPointRef* p =
        CheckedPoint(from, __LINE__,
                     "GRANDE FOIRE AU POINTEUR NUL ! Script Error : 1st argument of GetDistance is no point");
    // Returning at the first bad argument keeps it to one warning per call and never reads through
    // a null point.
    if (!p) return 0;
    const KTMapPointRef* q =
        CheckedPoint(to, __LINE__,
                     "GRANDE FOIRE AU POINTEUR NUL ! Script Error : 2nd argument of GetDistance is no point");
    if (!q) return 0;
    // From (10, 20) to (13, 24) the difference measured is (3, 4). The cast cuts the fraction off,
    // so a length of 7.9 gives 7, and points less than one unit apart give 0, the same as a
    // refused argument.
    return static_cast<int32_t>(QFGeoPoint2D(q->x - p->x, q->y - p->y).Length(1.0f));
}

uint32_t ComputeLocationBetween(uint32_t a, uint32_t b, float fraction)
{
    const KTMapPointRef* p =
        CheckedPoint(a, __LINE__, "Script Error: 1st argument of ComputeLocationBetween is no point");
    if (!p) return 0;
    const KTMapPointRef* q =
        CheckedPoint(b, __LINE__, "Script Error: 2nd argument of ComputeLocationBetween is no point");
    if (!q) return 0;
    // The new point takes its layer and sector from the first one, which fits a place between the
    // two only when both share them.
    if (p->layer != q->layer || p->sector != q->sector) {
        Warn(__LINE__,
             "Script Error: 1st and 2nd arguments of ComputeLocationBetween must have same sector / layer");
        return 0;
    }
    auto between = std::make_unique<KTMapPointRef>();
    // Between x 100 and x 200 a fraction of 0.25 gives 125. The fraction is not clamped, so 1.5
    // gives 250, beyond the second point.
    between->x = p->x + (q->x - p->x) * fraction;
    between->y = p->y + fraction * (q->y - p->y);
    between->layer = p->layer;
    between->sector = p->sector;
    // Ownership of the point moves to KTScript. Each successful call makes a new point, even for
    // arguments used before.
    return KTScript::AddLocation(std::move(between));
}

bool IsCharacterInside(uint32_t element, uint32_t zone)
{
    // A zero handle is an ordinary case here, so it leaves before CheckedZone could warn about it.
    if (element == 0 || zone == 0) return false;
    KTSectorScript* sector = CheckedZone(zone, __LINE__, kNotASector);
    if (!sector) return false;
    // The element is looked up only to turn away an object that is out of the world although its
    // id is listed. A handle that resolves to nothing still goes on to the search by id.
    const KTWorldElement* listed = KTScript::AnyElement(element);
    if (listed && KTElementKind::CategoryOf(listed->Kind()) == KTElementCategory::Object &&
        !listed->InWorld())
        return false;
    return Lists(*sector, KTScriptHandle::ElementId(element));
}

// Unlike AreAllLivingPCsInside this does not skip the dead: one dead character missing from the
// zone's list makes the answer false. A zone of 0 is reported here because IsCharacterInside would
// pass over it quietly.
bool AreAllPCsInside(uint32_t zone)
{
    KTEngine* world = KTScript::World();
    if (zone == 0) {
        Warn(__LINE__, "%s", kNotASector);
        return false;
    }
    if (!world) return false;
    for (int32_t id : world->PlayerCharacters())
        if (!IsCharacterInside(KTScriptHandle::Element(id), zone)) return false;
    return true;
}

uint32_t IsAnyCharacterInside(uint32_t zone)
{
    KTSectorScript* sector = CheckedZone(
        zone, __LINE__,
        "Script Error: trying to check if any character is inside a location which is not a sector.");
    if (!sector || sector->occupants.Count() == 0) return 0;
    // The id becomes a handle without the element being looked up, so the result may be any kind
    // of element the zone lists.
    return KTScriptHandle::Element(sector->occupants.At(0));
}

// Only soldiers listed in this zone are looked at, wherever others may be. The first one still fit
// to fight ends the walk with false, so a zone without soldiers gives true.
bool AreAllEnemiesInsideHS(uint32_t zone)
{
    KTSectorScript* sector =
        CheckedZone(zone, __LINE__,
                    "Script Error: trying to call AreAllEnemiesInsideHS for location which is not a sector.");
    KTEngine* world = KTScript::World();
    if (!sector || !world) return false;
    for (uint32_t i = 0; i < sector->occupants.Count(); ++i) {
        const KTWorldElement* element = world->FindById(sector->occupants.At(static_cast<int32_t>(i)));
        if (!element || !KTElementKind::IsSoldier(element->Kind())) continue;
        const auto* soldier = dynamic_cast<const KTElementActorHuman*>(element);
        if (!soldier) continue;
        const uint16_t posture = soldier->Posture();
        // Any single failed test takes the soldier out of the count. The two postures are tested
        // beside IsUnconscious, so a soldier in posture 6 or 11 is passed over even when that call
        // says false.
        if (soldier->InWorld() && !soldier->IsDead() && !soldier->IsUnconscious() &&
            posture != kLyingPosture && posture != kTiedPosture && !soldier->IsCarried())
            return false;
    }
    return true;
}

bool CleanActorFromBuilding(uint32_t actor)
{
    KTWorldElement* element =
        CheckedHuman(actor, __LINE__, "Script Error: You tried to clean an illegal actor from a building");
    if (!element) return false;
    KTSector* sector = element->GetCurrentSector();
    // No sector and a sector without the building flag both leave this null and share the open-air
    // warning.
    KTSectorMotionArea* building =
        sector && (sector->kind & KTSectorKind::Building) ? AsMotionArea(sector) : nullptr;
    if (!building || !element->AsLevelActor()) {
        Warn(__LINE__, "Script Error: You tried to clean an actor from a building who was on open air");
        return false;
    }
    // The building's own handler takes the actor out, whereas RemoveActorFromScriptZone edits the
    // zone's list itself.
    building->OnLeave(element->AsLevelActor(), nullptr);
    return true;
}

bool RemoveActorFromScriptZone(uint32_t actor, uint32_t zone)
{
    if (zone == 0) return false;
    KTSectorScript* sector =
        CheckedZone(zone, __LINE__, "Script Error: You tried to clean an actor from an illegal script zone");
    if (!sector) return false;
    const KTWorldElement* element =
        CheckedHuman(actor, __LINE__, "Script Error: You tried to clean an illegal actor from a script zone");
    if (!element) return false;
    const int32_t at = sector->occupants.Find(element->Id(), 1);
    if (at < 0) {
        Warn(__LINE__, "Script Error: You tried to clean an actor from a script zone who wasn't inside");
        return false;
    }
    // Only the list entry goes; the actor is not moved. IsCharacterInside therefore answers false
    // afterwards even if the actor still stands there.
    sector->occupants.RemoveAt(at);
    return true;
}

// Cannot undo RemoveActorFromScriptZone: it inserts nothing, and an actor whose entry was removed
// is refused like any other unlisted one.
bool AddActorToScriptZone(uint32_t actor, uint32_t zone)
{
    if (zone == 0) return false;
    KTSectorScript* sector =
        CheckedZone(zone, __LINE__, "Script Error: You tried to add an actor to an illegal script zone");
    if (!sector) return false;
    const KTWorldElement* element =
        CheckedHuman(actor, __LINE__, "Script Error: You tried to add an illegal actor to a script zone");
    if (!element) return false;
    // An actor the zone lists already stays listed once: a second entry would outlast its exit.
    if (!Lists(*sector, element->Id())) {
        Warn(__LINE__, "Script Error: You tried to add an actor to a script zone who wasn't inside");
        return false;
    }
    return true;
}

}  // namespace KTScriptPlaceNatives

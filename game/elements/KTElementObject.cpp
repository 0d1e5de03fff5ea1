/*
 * Runs the life of a small object that lies on the ground, travels with a character or flies
 * through the air. Its sprites are built over one shared placement, and a sprite mode picks which
 * of them is drawn. A level record or a profile sets the object up and joins it to the world;
 * clicks on it become a walk followed by a use or a pick-up. Each tick then counts the fuse, moves
 * a flight, or copies light and visibility from the holder, and a fuse that runs out ends in a
 * blast. Drawing goes through a private surface that is sized to the largest sprite loaded.
 */
#include "game/elements/KTElementObject.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFFileFields.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFWideLine.h"
#include "game/app/KTArchive.h"
#include "game/app/KTArchiveVersions.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementBullet.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridList.h"
#include "game/level/KTSightObstacle.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"

namespace {

constexpr const char* kSource = "KTelementobject";
// A projection area an object may lie on: a walkable one.
constexpr uint32_t kWalkableAreaFlag = 4;
// In a level record this index means that the object lies on no projection area, so the lookup is
// left out.
constexpr uint16_t kNoArea = 0xFFFF;
// An object on this layer is in no place a walker could reach, so clicks on it start nothing.
constexpr uint16_t kNoLayer = 0xFFFF;
// The stimuli of a landing and of a blast, and who hears them.
constexpr uint32_t kLandingStimulus = 5;
constexpr uint32_t kLandingHearers = 6;
constexpr uint32_t kBlastStimulus = 4;
constexpr uint32_t kBlastHearers = 31;
// The NPCs' detection of a lit grenade, and the player characters' of a lying object.
constexpr uint32_t kObjectCategory = 2;
// Bits 1 to 4, which leaves out bit 0, the one kPcMask sets. Landing registers a burning object
// under this mask and the blast withdraws it under the same one, so the two uses must stay equal.
constexpr uint32_t kNpcMask = 30;
constexpr uint16_t kPcMask = 1;
constexpr int32_t kDamageGroup = 1;
constexpr int32_t kHit = static_cast<int32_t>(ActorCommand::Hit);
constexpr float kLandingSoundValue = 10.0f;
// The overhead records the object uses.
constexpr uint32_t kBubbleRecord = 1;
constexpr uint32_t kEvidenceRecord = 3;
// The overhead icons stack from this far above the object's map point.
constexpr float kIconsRaise = 15.0f;
// The held sprites' loading order, as modes.
constexpr uint32_t kHeldLoadOrder[] = {2, 4, 5, 3, 6, 7, 8};

// Hands back ReportError's result, so a caller can report and leave in one statement. The reported
// line number is the one in this helper, not the caller's.
bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// The argument names the group of fields being read when the record ran out.
bool Short(const char* what)
{
    return ReportError(false, kSource, __LINE__, "The BONU record ends inside its %s", what);
}

// An element reference: the id, -1 for none and for an element the world does not have.
bool SerializeElementRef(QFFile& file, int32_t& id)
{
    return KTEngine::SerializeCurrentElementPointer(file, id);
}

// Compares without regard to case, so a profile's spelling of a figure need not match the table's
// capitals.
bool SameText(const std::string& a, const char* b)
{
    const std::string other(b);
    // The lengths are compared first because std::equal walks the length of a through other, and
    // would run past a shorter one. The casts matter too: tolower is undefined for a negative
    // char.
    return a.size() == other.size() && std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

KTElementActorHuman* HumanById(int32_t id) { return KTElementActorHuman::FindHuman(id); }

// Gives null for a negative id, for no current world, for an id the world does not know and for a
// world element that is not a KTElement. Callers must test the result.
KTElement* ElementById(int32_t id)
{
    KTEngine* world = KTEngine::Current();
    KTWorldElement* found = world && id >= 0 ? world->FindById(id) : nullptr;
    return found ? found->AsElement() : nullptr;
}

// The surface's transparent colour and the fills that clear it both come from here, so an
// untouched pixel stays transparent when the surface is copied to the scene.
uint16_t ColourKey()
{
    const KTFrameHolder* frames = KTFrameHolder::Instance();
    return frames ? frames->GetColourKey() : 0;
}

}  // namespace

KTElementObject::KTElementObject(uint32_t kind, bool shown) : KTElement(kind, shown)
{
    SetClassCode(KTElementClassCode::Object);
    SetInWorld(true);
    QFDrawManager* draw = QFDrawManager::GetInstance();
    // Without a draw manager the colour is still packed, through QFWideLine, so an object can be
    // made before or without a display.
    const uint16_t colour = draw ? draw->PackRGB(OutlineRed, OutlineGreen, OutlineBlue)
                                 : QFWideLine::PackRGB(16, OutlineRed, OutlineGreen, OutlineBlue);
    // Stores the 16 bit colour low byte first, at bytes 2 and 3 for i = 1 and bytes 4 and 5 for i
    // = 2. Bytes 0 and 1 are left as they were.
    for (uint32_t i = 1; i <= 2; ++i) {
        outlineColours[2 * i] = static_cast<uint8_t>(colour & 0xFF);
        outlineColours[2 * i + 1] = static_cast<uint8_t>(colour >> 8);
    }
    // The ground sprite exists from here on, even when no graphics are ever loaded. SetHolder and
    // Serialize rely on that when they fall back to GroundMode.
    sprites[GroundMode] = std::make_unique<KTSprite>(m_placement);
    repulsivePoint.SetRadii(RepulsionInner, RepulsionRing);
}

KTElementObject::~KTElementObject()
{
    // The object owns its frame surface; a negative handle means that none was made. The draw
    // manager may be absent by now, hence the second test.
    if (m_frameSurface >= 0)
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->DeleteSurface(m_frameSurface);
}

// ---- Making the object ----

void KTElementObject::BuildSprite(uint32_t mode, const std::string& file, const std::string& name)
{
    // Keeps a sprite that is already there, such as the ground sprite from the constructor, and
    // loads the graphics into it.
    if (!sprites[mode]) sprites[mode] = std::make_unique<KTSprite>(m_placement);
    KTSprite& sprite = *sprites[mode];
    sprite.LoadGraphics(SpriteScriptKind::Carried, file, name, profile->palette);
    // The sprites share one placement, so the anchor is copied before the next load can replace
    // it. SetSpriteMode puts the copy back.
    m_anchors[mode] = m_placement.anchor;
    // The frame size is a running maximum in each direction: sprites of 40 by 30 and 24 by 50 give
    // a surface of 40 by 50, which holds either.
    m_frameWidth = std::max(m_frameWidth, sprite.GetAlignedWidth());
    m_frameHeight = std::max(m_frameHeight, sprite.GetHeight());
}

void KTElementObject::ResetHeightOffset()
{
    if (KTSprite* sprite = GetSprite()) sprite->SetHeightOffset(nullptr, false);
}

void KTElementObject::ResetDepth()
{
    if (KTSprite* sprite = GetSprite()) sprite->SetDepth(nullptr);
}

// The placement is brought up to date first and then copied into the previous positions, so the
// object does not seem to have moved on its first tick.
void KTElementObject::JoinWorld(KTEngine& world, bool script, uint16_t detectionMask)
{
    UpdatePlacement();
    ResetHeightOffset();
    m_placement.previousWorldPosition = m_placement.worldPosition;
    m_placement.previousMapPosition = m_placement.mapPosition;
    // The index test keeps an object that is already in the world from being added twice. A
    // detection mask of 0 leaves the object out of the detectable list.
    if (world.IndexOf(this) < 0) world.AddElement(this, script, true, -1);
    if (detectionMask != 0) world.AddDetectable(*this, kObjectCategory, detectionMask);
}

// Without a world just the profile and the count are set, and no graphics are built. Without a
// holder the object is placed where its placement says; with one it takes over the holder's place
// and goes into the inventory.
bool KTElementObject::InitFromProfile(const KTObjectProfile* objectProfile, KTElementActorHuman* holder,
                                      KTEngine* world, uint16_t detectionMask)
{
    if (!objectProfile)
        return ReportError(false, kSource, __LINE__,
                           "VERBOTEN : An object is made without an object profile !");
    profile = objectProfile;
    count = profile->amount;
    if (!world) return true;
    BuildGraphics();

    if (!holder) {
        JoinWorld(*world, true, detectionMask);
        return true;
    }
    MoveLike(*holder, false, false, false);
    JoinWorld(*world, false, detectionMask);
    // The object has been added to the engine but is marked as out of the world, so Display skips
    // it. Its fuse can still burn, because Update counts the fuse before it tests InWorld.
    SetInWorld(false);
    holder->AddInventoryObject(Id(), true);
    return true;
}

void KTElementObject::BuildGraphics()
{
    spriteMode = GroundMode;
    // Without a sprite bank nothing can be drawn: the object goes without graphics.
    if (!KTFrameHolder::Instance() || !profile) return;
    BuildSprite(GroundMode, profile->spriteFile, profile->spriteProfile);
    m_placement.footprintBox = QFGeoBoundingBox2D(-1.0f, -1.0f, 1.0f, 1.0f);
    // A grenade alone gets a sprite of its own for flying. For other objects SetHolder finds this
    // slot empty and uses the ground sprite in the air as well.
    if (profile->subtype == KTObjectSubtype::Grenade) BuildSprite(ThrownMode, ThrownScript, ThrownProfile);
    // Each held sprite is looked up by figure name plus " Weapon". SetHolder turns the figure at
    // index i into mode FirstHeldMode + i, so the table's order must match the modes.
    for (uint32_t mode : kHeldLoadOrder)
        BuildSprite(mode, HeldScript, std::string(HeldFigures[mode - FirstHeldMode]) + " Weapon");
    spritesBuilt = true;
    // Needed although the mode is already GroundMode: the loads above left the last held sprite's
    // anchor in the shared placement, and this call restores the ground one.
    SetSpriteMode(GroundMode);
    // Made last, when the largest width and height are known, so the surface need not be rebuilt.
    FrameSurface();
}

// The mode indexes the sprite table unchecked, so the caller must pass one below SpriteCount. It
// is stored even when its slot is empty; the anchor then stays as it was.
void KTElementObject::SetSpriteMode(uint32_t mode)
{
    spriteMode = mode;
    if (!sprites[mode]) return;
    m_placement.anchor = m_anchors[mode];
    // The screen point follows the anchor wherever the map or world point is current.
    if (m_placement.placementFlags & (KTPlacementValid::World | KTPlacementValid::Map)) {
        // With the Screen bit cleared, the update has a reason to work the screen point out again
        // from the new anchor.
        m_placement.placementFlags &= ~KTPlacementValid::Screen;
        m_placement.Update();
    }
}

// Reads the whole record into locals before it touches the object, so a record that ends early
// leaves the object unchanged. The order and widths of the reads are the file's format and must
// not be altered.
bool KTElementObject::LoadFromLevel(QFFile& file, KTEngine& world)
{
    uint32_t profileId = 0, direction = 0, unused = 0, animation = 0;
    uint16_t keyValue = 0, areaIndex = 0, sectorIndex = 0, layer = 0;
    int16_t x = 0, y = 0;
    uint8_t record = 0, evidence = 0;
    if (!qffields::Read(file, profileId)) return Short("profile id");
    if (!qffields::Read(file, keyValue)) return Short("key value");
    if (!qffields::Read(file, x) || !qffields::Read(file, y)) return Short("position");
    // The second value is read just to keep the stream in step with the fields after it.
    if (!qffields::Read(file, direction) || !qffields::Read(file, unused)) return Short("direction");
    if (!qffields::Read(file, areaIndex) || !qffields::Read(file, sectorIndex) ||
        !qffields::Read(file, layer))
        return Short("area, sector and layer");
    if (!qffields::Read(file, animation)) return Short("animation");
    if (!qffields::Read(file, record) || !qffields::Read(file, evidence)) return Short("flags");

    const KTProfileManager* profiles = KTProfileManager::GetInstance();
    const KTObjectProfile* found = profiles ? profiles->FindObjectProfile(profileId) : nullptr;
    if (!found) {
        // An object without its profile cannot be made: the load stops with the record.
        KTLevelLoad::ReportMissingProfile("object", profileId);
        return false;
    }

    // Set before the area check, which tests this point against the area's box, and before
    // InitFromProfile, which updates the placement when it joins the world.
    m_placement.SetMapPoint(QFGeoPoint2D(x, y));
    // Keeps the direction within 0 to 15, the sixteen directions: 18 becomes 2.
    m_placement.direction = m_placement.targetDirection = static_cast<int32_t>(direction & 15);
    KTFastFindGrid& grid = world.Grid();
    KTSightObstacle* area = nullptr;
    if (areaIndex != kNoArea) {
        // An index past the end is reported and leaves the area null, but the load goes on.
        if (areaIndex < grid.ProjectionAreas().Count())
            area = grid.ProjectionAreas().At(areaIndex);
        else
            ReportError(false, kSource, __LINE__, "VERBOTEN : Projection area index %u names no area !",
                        static_cast<unsigned>(areaIndex));
        // An area that is not walkable, or whose box does not contain the point, is reported and
        // still used.
        if (area && (!(area->flags & kWalkableAreaFlag) || !area->mapBox.Contains(m_placement.mapPosition)))
            ReportError(false, kSource, __LINE__, "ALARM ! Bonus (%d,%d) not lying on projection area !", x,
                        y);
        m_placement.SetProjectionArea(area);
    }
    SetSectorByIndex(sectorIndex);
    m_placement.layer = layer;
    recordFlag = record;
    evidenceFlag = evidence;

    if (!InitFromProfile(found, nullptr, &world, kPcMask)) return false;
    // Comes after InitFromProfile because the animation table is loaded there. An animation the
    // sprite does not have leaves the present one running.
    if (KTSprite* sprite = GetSprite();
        sprite && sprite->GetAnimationTable() && sprite->HasAnimation(animation))
        sprite->SetAnimation(animation, static_cast<int32_t>(direction & 15));
    // For keys and key codes the count carries the key value. InitFromProfile has just set the
    // count from the profile, so this must follow it.
    if (profile->type == KTObjectType::Key || profile->type == KTObjectType::KeyCode) count = keyValue;
    return true;
}

// A null human means the object was put down or thrown, and thrown chooses between those two
// sprites. A human selects the held sprite that fits the human's figure.
void KTElementObject::SetHolder(KTElementActorHuman* human, bool thrown)
{
    holderId = human ? human->Id() : -1;
    // Targets left over from an earlier flight would otherwise be followed the next time the
    // object is thrown.
    m_placement.motionTargets.clear();
    if (!human) {
        SetSpriteMode(thrown && sprites[ThrownMode] ? ThrownMode : GroundMode);
        return;
    }
    // An object made outside a mission has no held sprites to choose among.
    if (!spritesBuilt) {
        SetSpriteMode(GroundMode);
        return;
    }
    // The human may have no character, or the character no profile. A figure that matches no table
    // entry is reported and the sprite mode stays as it was.
    const KTStateHuman* record = human->character;
    const KTCharacterProfile* character = record ? record->GetProfile() : nullptr;
    const std::string figure = character ? character->spriteFile : std::string();
    for (uint32_t i = 0; i < HeldFigureCount; ++i)
        if (SameText(figure, HeldFigures[i])) {
            SetSpriteMode(FirstHeldMode + i);
            return;
        }
    ReportError(true, kSource, __LINE__, "STRENG VERBOTEN ! Missing holded object sprite %s !",
                figure.c_str());
}

void KTElementObject::SetDetector(int32_t humanId)
{
    // The same detector reporting again must not restart the count, since seenTicks decides how
    // long the bubble shows. A new detector starts it from zero.
    if (humanId == detectorId) return;
    detectorId = humanId;
    seenTicks = 0;
}

// ---- What the world asks ----

void KTElementObject::CollectShape(KTGridList<KTRepulsivePoint>& points, KTGridList<KTSectorLine>& /*lines*/,
                                   const KTPlacementElement& /*mover*/)
{
    // The point is refreshed from the placement at the moment of asking. The list receives the
    // address of this member, so it must not be used after the object is gone.
    repulsivePoint.x = m_placement.mapPosition.x;
    repulsivePoint.y = m_placement.mapPosition.y;
    points.Append(&repulsivePoint);
}

bool KTElementObject::AcceptsInteraction(uint32_t kind, const QFGeoPoint2D& point, int32_t /*actorId*/)
{
    // The object must lie free in the world: not flying, not held, displayed and with a profile.
    if (IsThrown() || !InWorld() || holderId >= 0 || !IsDisplayed() || !profile) return false;
    if (kind != static_cast<uint32_t>(ActorInteraction) || m_placement.layer == kNoLayer) return false;
    const QFGeoPoint2D& at = m_placement.mapPosition;
    // The clickable box is 20 wide and 20 high and stands on the object's point, as y grows
    // downwards. For a point at (100, 200) it covers x from 90 to 110 and y from 180 to 200.
    return point.x >= at.x - 10.0f && point.x <= at.x + 10.0f && point.y >= at.y - 20.0f && point.y <= at.y;
}

void KTElementObject::SetInteractionCursor(int32_t kind, int32_t actorId)
{
    if (kind != ActorInteraction) return;
    KTElementActorHuman* pc = HumanById(actorId);
    KTEngine* world = KTEngine::Current();
    if (!pc || !world) return;
    uint16_t cursor = NoCollectCursor;
    // Evidence is tested before collecting, in the same order as in Interact, so the cursor
    // foretells what the click will do.
    if (pc->GetSide() == 1 && evidenceFlag)
        cursor = SecureCursor;
    else if (pc->CanCollect(Id()))
        cursor = CollectCursor;
    world->SetPointerCursor(cursor);
}

// Returns false in two cases, when the click is of another kind and when this character is not the
// nearest collector. Clicks that can lead to nothing, such as one without a known character, still
// return true.
bool KTElementObject::Interact(int32_t kind, const QFGeoPoint2D& /*point*/, int32_t actorId, uint16_t flags)
{
    KTMessenger* bus = KTMessenger::GetInstance();
    KTElementActorHuman* pc = HumanById(actorId);
    // The second click of a double click only makes the walk a run.
    if ((flags & 8) && bus && !bus->actionArmed) {
        if (pc) pc->SetMovementStyle(true, false);
        return true;
    }
    if (kind != ActorInteraction) return false;
    if (m_placement.layer == kNoLayer || !pc) return true;
    KTEngine* world = KTEngine::Current();
    KTSequenceManager* manager = KTSequenceManager::Current();
    if (!world || !manager) return true;

    // The walker must find room where the object lies.
    const auto roomAtObject = [&]() {
        KTFastFindGrid& grid = world->Grid();
        // Takes the walker's footprint in its present posture and shifts it to the object's point,
        // so a standing and a crawling character may get different answers.
        QFGeoBoundingBox2D room = pc->Placement().GetFootprintBox(pc->Placement().posture);
        room = room.Offset(QFGeoVector2D(m_placement.mapPosition.x, m_placement.mapPosition.y));
        return grid.ClampAreaIntoLevel(room, m_placement.layer);
    };
    // The act is moved into the walk as its follow-up and is not started by itself, so using or
    // picking up waits on the walk.
    const auto walkThere = [&](std::unique_ptr<KTSequence> act) {
        auto walk = std::make_unique<KTSequenceElementMovement>(
            kDamageGroup, static_cast<int32_t>(ActorCommand::Follow), actorId, 0u, 1.0f);
        walk->targetElement = Id();
        walk->targetPosition = MapPosition();
        walk->stopDistance = pc->GetAnchorDistance(406);
        walk->followUp = std::move(act);
        manager->CreateSequence(std::move(walk));
    };

    // This branch comes before the CanCollect test, so a character of side 1 can act on evidence
    // that it could not collect.
    if (pc->GetSide() == 1 && evidenceFlag) {
        if (!roomAtObject()) return true;
        auto act = std::make_unique<KTSequence>();
        act->AddElement(std::make_unique<KTSequenceElementDerived>(
            kDamageGroup, static_cast<int32_t>(ActorCommand::UseObject), actorId, Id()));
        walkThere(std::move(act));
        return true;
    }
    if (!pc->CanCollect(Id())) return true;
    // Only the nearest selected character that can take it goes for it.
    KTWorldElement* nearest = world->NearestSelectedCollector(m_placement.worldPosition, *this, false);
    if (nearest != pc) return false;
    if (!roomAtObject()) return true;
    auto act = std::make_unique<KTSequence>();
    auto pickUp = std::make_unique<KTSequenceElementGeneric>(
        kDamageGroup, static_cast<int32_t>(ActorCommand::PickUp), actorId);
    pickUp->AddField(KTCommandField::Item, Id());
    act->AddElement(std::move(pickUp));
    walkThere(std::move(act));
    return true;
}

void KTElementObject::PrepareOverheadIcons(bool& /*skip*/)
{
    auto& icons = KTElementActorHuman::OverheadIcons();
    if (evidenceFlag) icons[kEvidenceRecord] = {0, EvidenceIcon, 0};
    // An owned object shows no bubble. The evidence icon set just above does not depend on this
    // and stays.
    if (!profile || ownerId >= 0) return;
    // Unless bubbles are switched on for the whole game, the bubble shows for the first
    // BubbleTicks ticks of being seen. A count of 0 means not seen at present.
    if (!KTEngine::bubbleDisplay && !(seenTicks >= 1 && seenTicks <= BubbleTicks)) return;
    const bool paper =
        profile->type == KTObjectType::Key || profile->type == KTObjectType::KeyCode ||
        (profile->type == KTObjectType::Stuff && profile->subtype == KTObjectSubtype::Document);
    icons[kBubbleRecord] = {0, BubbleIcon, paper ? 1u : 0u};
}

void KTElementObject::DrawOverheadIcons()
{
    // The records are the shared table: hidden, then filled for this object, and drawn as the
    // human draws its own, from above the object's point.
    for (auto& icon : KTElementActorHuman::OverheadIcons()) icon.hidden = 1;
    bool skip = false;
    PrepareOverheadIcons(skip);
    if (skip) return;
    const QFGeoPoint2D& at = m_placement.mapPosition;
    KTElementActorHuman::DrawOverheadIconStack(QFGeoPoint2D(at.x, at.y - kIconsRaise));
}

// ---- Drawing ----

int32_t KTElementObject::FrameSurface()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || m_frameWidth == 0 || m_frameHeight == 0) return -1;
    // Made on first use and kept. If creation fails the handle stays negative, so the next call
    // tries again and callers must accept a negative result.
    if (m_frameSurface < 0) {
        m_frameSurface = draw->CreateSurface(m_frameWidth, m_frameHeight, QFSURFACE_SYSTEMMEMORY);
        if (m_frameSurface >= 0) draw->SetColorKey(m_frameSurface, ColourKey());
    }
    return m_frameSurface;
}

// For drawing a sprite that was not among those loaded here. The size grows and does not shrink: a
// 40 by 30 surface asked to fit a 32 by 50 sprite is remade at 40 by 50.
void KTElementObject::FitFrameSurfaceTo(const KTSprite& sprite)
{
    const uint16_t width = std::max(m_frameWidth, sprite.GetAlignedWidth());
    const uint16_t height = std::max(m_frameHeight, sprite.GetHeight());
    if (m_frameSurface >= 0 && (width > m_frameWidth || height > m_frameHeight))
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) {
            draw->DeleteSurface(m_frameSurface);
            // The handle is cleared along with the surface, so that the FrameSurface call below
            // makes a new one at the new size.
            m_frameSurface = -1;
        }
    m_frameWidth = width;
    m_frameHeight = height;
    FrameSurface();
}

// Draws the sprite into the object's own surface and then copies the visible part to the scene.
// The surface is shared with DrawShadow, so it must be cleared before each use.
void KTElementObject::DrawFrame(KTSprite& sprite)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const int32_t surface = FrameSurface();
    if (!draw || surface < 0) return;
    const KTEngine::SceneFrame& frame = KTEngine::CurrentSceneFrame();
    if (!sprite.IsInView(frame.viewBox)) return;
    draw->Fill(surface, nullptr, ColourKey(), 0);
    KTRenderParams params;
    params.surface = static_cast<uint32_t>(surface);
    params.masking = 1;
    params.silhouetteColour = OutlineColour();
    params.brightness = lightLevel;
    // As a signed value a layer of 0xFFFF is -1, so an object without a layer is masked like one
    // in flight. The conditional applies to the whole or-expression.
    params.maskSource = DrawnInFlight() || static_cast<int16_t>(m_placement.layer) < 0 ? 1 : 0;
    if (!sprite.Draw(params)) return;
    QFGeoBoundingBox2D source, destination;
    if (!sprite.ClipToView(frame.viewBox, source, destination, frame.screenOffset)) return;
    // Below 100 percent the picture is blended and shadeColour is not applied; at 100 the software
    // blit applies it.
    const uint8_t percent = UpdateDisplayState();
    if (percent < 100)
        draw->BlitTranslucent(surface, &source, frame.surface, &destination, percent, QFBLIT_COLORKEY);
    else
        draw->BlitSoftware(surface, &source, frame.surface, &destination, shadeColour,
                           KTFrameHolder::ShadowAlpha, QFBLIT_COLORKEY);
}

void KTElementObject::DrawShadow(KTSprite& sprite)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    const int32_t surface = FrameSurface();
    if (!draw || !grid || surface < 0) return;
    // The shadow is the frame after the picture's, drawn on the floor under the flight.
    if (sprite.row >= sprite.RowCount() || sprite.frame + 1 >= sprite.GetFrameCount(sprite.row)) return;
    const KTSpritePlaceKeeper keep(sprite);
    // The index is remembered before the sprite is moved and put back by hand at the end. Display
    // draws the picture next and would otherwise show the shadow frame.
    const uint32_t frameIndex = sprite.frame;
    sprite.PlaceOnFloorBelow(*grid);
    sprite.frame = frameIndex + 1;
    const KTEngine::SceneFrame& frame = KTEngine::CurrentSceneFrame();
    if (sprite.IsInView(frame.viewBox)) {
        draw->Fill(surface, nullptr, ColourKey(), 0);
        KTRenderParams params;
        params.surface = static_cast<uint32_t>(surface);
        params.masking = 1;
        params.maskSource = 1;
        QFGeoBoundingBox2D source, destination;
        if (sprite.Draw(params) &&
            sprite.ClipToView(frame.viewBox, source, destination, frame.screenOffset)) {
            if (softBlit == 1)
                draw->BlitSoftware(surface, &source, frame.surface, &destination, shadeColour,
                                   KTFrameHolder::ShadowAlpha, QFBLIT_COLORKEY);
            else
                draw->Blit(surface, &source, frame.surface, &destination, QFBLIT_COLORKEY);
        }
    }
    sprite.frame = frameIndex;
}

void KTElementObject::Display()
{
    if (!InWorld()) return;
    if (holderId >= 0) {
        const KTElement* holder = ElementById(holderId);
        // A held object disappears together with a holder that is out of the world. If the
        // holder's id finds no element, the object is drawn anyway.
        if (holder && !holder->InWorld()) return;
    }
    KTSprite* sprite = GetSprite();
    if (!sprite || !sprite->GetAnimationTable()) return;
    if (const uint16_t sound = sprite->GetFrameSoundEvent())
        if (KTSound* sounds = KTSound::GetInstance())
            sounds->PlayElementSound(sound, m_placement.mapPosition, 0);
    // The slowed world steps once in several frames: between two steps a flight is drawn part
    // of the way from its last point, and not at all when it did not move.
    KTPositionInterface& p = m_placement;
    const KTEngine* world = KTEngine::Current();
    const bool between = world && world->SlowedWorld() && IsThrown();
    // Declared outside the block so that, once filled, it lives until the function returns and
    // covers the shadow, the picture and the icons.
    std::optional<KTSpritePlaceKeeper> keep;
    if (between) {
        const QFVector3& from = p.previousWorldPosition;
        const QFVector3& truePosition = p.worldPosition;
        if (truePosition.x == from.x && truePosition.y == from.y && truePosition.z == from.z) return;
        keep.emplace(*sprite);
        // The share of the step already shown. With a phase of 1 and a SlowedStepEvery of 4 it is
        // 0.25, so a flight from x = 100 with a motion of 8 is drawn at x = 102.
        const float share = static_cast<float>(KTEngine::CurrentSceneFrame().phase) /
                            static_cast<float>(KTEngine::SlowedStepEvery);
        const QFVector3& v = p.worldMotionVector;
        p.worldPosition = QFVector3(from.x + v.x * share, from.y + v.y * share, from.z + v.z * share);
        // The other derived points belong to the true position, so just the world point is left
        // marked as valid before the screen point is worked out.
        p.placementFlags = KTPlacementValid::World;
        p.ApplyScreenPosition();
    }
    // The shadow goes first so that the object's picture lies over it.
    if (IsThrown() && profile) DrawShadow(*sprite);
    DrawFrame(*sprite);
    DrawOverheadIcons();
}

// ---- The tick ----

void KTElementObject::Launch(const QFVector3& start, const QFVector3& target, float apex, float gravity,
                             float bounce)
{
    // Previous and current position both start at the launch point, so the flight has no leftover
    // movement. The trajectory's records then become the motion targets that FlightStep consumes.
    KTPositionInterface& p = m_placement;
    p.previousWorldPosition = start;
    p.worldPosition = start;
    // Marks the world point as the one to trust, so that the update derives the others from it.
    p.placementFlags = KTPlacementValid::World;
    p.Update();
    p.motionTargets.clear();
    if (KTFastFindGrid::GetInstance()) p.ComputeTrajectoryTo(start, target, apex, gravity, bounce);
    for (const KTTrajectoryRecord& record : p.trajectory)
        p.motionTargets.push_back(KTMotionTarget{record.x, record.y, record.z, 1, 0});
    // A flight the grid cannot work out lands on its target.
    if (p.motionTargets.empty())
        p.motionTargets.push_back(KTMotionTarget{target.x, target.y, target.z, 1, 0});
    // A motion vector from an earlier movement does not belong to this flight.
    p.motionFlags &= ~KTMotionValid::World;
    motionMode = ThrownBit;
    PlayAnimation(FlightAnimation);
}

void KTElementObject::PlayAnimation(uint32_t id)
{
    // An animation the sprite lacks is skipped without a report. The -1 stands where LoadFromLevel
    // passes a direction.
    if (KTSprite* sprite = GetSprite(); sprite && sprite->GetAnimationTable() && sprite->HasAnimation(id))
        sprite->SetAnimation(id, -1);
}

// Sets the object flying without a trajectory. Update steers it with KnifeStep as long as the
// profile is a throwing knife and the target is a known NPC; otherwise FlightStep takes over. The
// motion vector is a starting value that the first step replaces.
void KTElementObject::HomeAt(int32_t targetId)
{
    m_placement.targetElement = targetId;
    m_placement.worldMotionVector = QFVector3(1.0f, 0.0f, 0.0f);
    m_placement.motionTargets.clear();
    motionMode = ThrownBit;
}

bool KTElementObject::FlightStep()
{
    // Returns true on the tick of the landing, which is when Update sends out the noise.
    KTPositionInterface& p = m_placement;
    KTSprite* sprite = GetSprite();
    bool landed = false;
    if (sprite && sprite->GetAnimationTable()) {
        landed = sprite->FollowMotionTargets(FlightAnimation, LandingAnimation, PlayMode::OnceHold, false) ==
                 PlayResult::CycleEnd;
    } else {
        // Without graphics the flight is walked all the same, one record a tick.
        p.previousWorldPosition = p.worldPosition;
        if (!p.motionTargets.empty()) {
            // A copy, not a reference, because the erase on the next line removes the element.
            // With three targets the first two calls move on and the third call lands.
            const KTMotionTarget t = p.motionTargets.front();
            p.motionTargets.erase(p.motionTargets.begin());
            p.worldMotionVector =
                QFVector3(t.x - p.worldPosition.x, t.y - p.worldPosition.y, t.z - p.worldPosition.z);
            p.worldPosition = QFVector3(t.x, t.y, t.z);
            p.placementFlags = KTPlacementValid::World;
            p.Update();
        }
        landed = p.motionTargets.empty();
    }
    // With this bit cleared, Update treats the object as lying from the next tick on.
    if (landed) motionMode &= ~ThrownBit;
    return landed;
}

void KTElementObject::KnifeStep(KTWorldElement& target)
{
    QFVector3 aim = target.AsElement() ? target.AsElement()->Placement().worldPosition : QFVector3(0, 0, 0);
    // A human supplies its own aim point, which replaces the placement's position.
    if (auto* human = dynamic_cast<KTElementActorHuman*>(&target)) human->GetPosition3D(aim);
    const QFVector3 at = m_placement.worldPosition;
    const QFVector3 v(aim.x - at.x, aim.y - at.y, aim.z - at.z);
    const float length2 = v.x * v.x + v.y * v.y + v.z * v.z;
    KTSprite* sprite = GetSprite();
    // Squared lengths are compared, and the same constant is both the hit range and the step
    // length. Testing before moving also keeps the division below away from zero, since length2 is
    // then larger than the constant.
    if (length2 <= KnifeHitDistance2) {
        if (KTSequenceManager* manager = KTSequenceManager::Current())
            manager->CreateSequence(std::make_unique<KTSequenceElementDamage>(kDamageGroup, kHit, target.Id(),
                                                                              throwerId, Id(), 100, 0, 0.0f));
        // The knife takes over the target's place, then stops flying and forgets its target.
        if (KTElement* element = target.AsElement()) MoveLike(*element, false, true, false);
        motionMode &= ~ThrownBit;
        m_placement.targetElement = -1;
        PlayAnimation(LandingAnimation);
        return;
    }
    // Scales the way to the target down to one step. If KnifeHitDistance2 were 100, a target 30
    // away would give a scale of 1/3 and a step of 10, so the knife cannot overshoot. The aim is
    // taken anew each tick, so a moving target is followed.
    const float scale = std::sqrt(KnifeHitDistance2 / length2);
    m_placement.previousWorldPosition = at;
    m_placement.previousMapPosition = m_placement.mapPosition;
    m_placement.worldMotionVector = QFVector3(v.x * scale, v.y * scale, v.z * scale);
    m_placement.worldPosition = QFVector3(at.x + v.x * scale, at.y + v.y * scale, at.z + v.z * scale);
    m_placement.placementFlags = KTPlacementValid::World;
    m_placement.Update();
    const auto direction =
        static_cast<int32_t>(QFGeoVector2D(v.x, v.y).Sector16(KTPositionInterface::GroundFactor));
    m_placement.direction = m_placement.targetDirection = direction;
    if (sprite && sprite->GetAnimationTable()) sprite->AdvanceAnimation(PlayMode::Loop);
}

// The result tells whether keptOffMap is set, except on the tick of the blast, when it is false
// regardless.
bool KTElementObject::Update()
{
    if (IsForced() || IsShown() || IsDisplayed()) {
        // The count stops at SeenTicksLimit, so it can neither wrap round nor fall back to a value
        // that shows the bubble again.
        if (seenTicks < SeenTicksLimit) ++seenTicks;
    } else {
        seenTicks = 0;
        detectorId = -1;
    }

    // A counter of 0 means that no fuse burns. This stands before the InWorld test so that a lit
    // object in an inventory goes on burning.
    if (fuseCounter != 0) {
        if (--fuseCounter == 0) {
            Explode();
            return false;
        }
        // Shows the whole seconds left. If FuseTicksPerSecond were 25, a counter of 75 would raise
        // a 3 and one of 25 a 1; at 0 the blast has already returned.
        if (fuseCounter % FuseTicksPerSecond == 0) {
            const KTElement* owner = ElementById(ownerId);
            // The number rises over the owner when there is one, since a carried object is not
            // drawn in a place of its own.
            const KTElement& shown = owner ? *owner : *this;
            KTTitbit::CreateMoving(KTTitbitType::RisingNumber, shown.Placement().worldPosition,
                                   fuseCounter / FuseTicksPerSecond, shown.Id());
        }
    }

    if (!InWorld()) return keptOffMap != 0;

    KTSprite* sprite = GetSprite();
    if (holderId < 0) {
        if (IsThrown()) {
            KTEngine* world = KTEngine::Current();
            KTWorldElement* target = world && m_placement.targetElement >= 0
                                         ? world->FindById(m_placement.targetElement)
                                         : nullptr;
            if (profile && profile->subtype == KTObjectSubtype::ThrowKnife && target &&
                KTElementKind::IsNpc(target->Kind())) {
                KnifeStep(*target);
            } else if (FlightStep()) {
                // An object that lands with its fuse still burning becomes something NPCs can
                // notice. Explode withdraws the entry.
                if (fuseCounter != 0 && world) world->AddDetectable(*this, kObjectCategory, kNpcMask);
                KTMapPosition at;
                m_placement.GetMapPosition(at);
                if (world)
                    world->DispatchStimulus(kLandingStimulus, at, m_placement.worldPosition.z, this,
                                            kLandingHearers);
                if (profile && profile->soundId != 0)
                    if (KTSound* sounds = KTSound::GetInstance())
                        sounds->PlayElementSound(static_cast<uint16_t>(profile->soundId),
                                                 m_placement.mapPosition,
                                                 static_cast<uint8_t>(kLandingSoundValue));
            }
            // Light is sampled along the flight. Once the object lies still it keeps the value
            // taken on the landing tick.
            if (KTFastFindGrid* grid = KTFastFindGrid::GetInstance())
                lightLevel = grid->GetLightAt(m_placement.worldPosition);
        } else if (sprite && sprite->GetAnimationTable()) {
            sprite->AdvanceAnimation(PlayMode::Loop);
        }
    } else if (const KTElement* holder = ElementById(holderId)) {
        // A held object is as visible and as lit as its holder. If the holder is not found, both
        // values stay as they were.
        SetDisplayed(holder->IsDisplayed(), false);
        lightLevel = holder->lightLevel;
    }
    return keptOffMap != 0;
}

void KTElementObject::LaunchExplosionFragments(const QFVector3& at)
{
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    const auto draw = [] { return static_cast<float>(QFRandom()) / 32767.0f; };
    for (uint32_t i = 0; i < BlastFragments; ++i) {
        QFGeoPoint2D d;
        d.FromDirection16(i, FragmentYFactor);
        // Four separate declarations draw in a fixed order. Drawing inside the constructor's
        // arguments would leave the order to the compiler and could change the random sequence.
        const float r1 = draw(), r2 = draw(), r3 = draw(), r4 = draw();
        // The speed runs from 20 to 70 for draws between 0 and 1. With four draws of 0.5 it is 45,
        // the sideways scatter is 0 and the upward part is 0.5 * 0.5 * 45 = 11.25.
        const float speed = 20.0f + 50.0f * r4;
        const QFVector3 velocity((0.2f * r1 - 0.1f + d.x) * speed, (0.2f * r2 - 0.1f + d.y) * speed,
                                 0.5f * r3 * speed);
        auto* fragment = new KTElementBullet();
        fragment->Prepare(this, world);
        fragment->Launch(at, velocity, static_cast<int32_t>(i));
    }
}

void KTElementObject::Explode()
{
    KTEngine* world = KTEngine::Current();
    QFVector3 at = m_placement.worldPosition;
    // A grenade still carried goes off where its owner stands, so it is moved there first and then
    // taken out of the inventory.
    if (KTElementActorHuman* owner = HumanById(ownerId)) {
        MoveLike(*owner, false, false, false);
        at = owner->Placement().worldPosition;
        owner->RemoveInventoryObject(Id(), true);
    }
    // Without a profile the radius is 0 and nothing is collected, which is why the loop below can
    // use the profile without a test and divide by the radius.
    const float radius = profile ? profile->range : 0.0f;
    std::vector<KTWorldElement*> hit;
    if (world && radius > 0.0f) world->CollectVisibleElementsInRadius(hit, at, BlastReach * radius);
    KTSequenceManager* manager = KTSequenceManager::Current();
    for (KTWorldElement* element : hit) {
        KTElement* e = element->AsElement();
        if (!e || e == this) continue;
        const QFVector3& p = e->Placement().worldPosition;
        const float d = std::sqrt((p.x - at.x) * (p.x - at.x) + (p.y - at.y) * (p.y - at.y) +
                                  (p.z - at.z) * (p.z - at.z));
        // The share of the damage falls with distance, from 1 at the centre to 0.5 at the radius.
        // With a radius of 100 and a distance of 50 it is 0.75, so a maximum of 40 gives 30 and a
        // minimum of 20 gives 15.
        const float f = (radius - 0.5f * d) / radius;
        const int32_t value = d < FullDamageShare * radius ? 100 : 0;
        // Rounded down, but at least 1, so an element that was collected does not get a whole
        // value of 0.
        const auto whole =
            static_cast<int32_t>(std::max(1.0f, static_cast<float>(profile->DamageMaximum()) * f));
        const float damage = static_cast<float>(profile->DamageMinimum()) * f;
        if (manager)
            manager->CreateSequence(std::make_unique<KTSequenceElementDamage>(
                kDamageGroup, kHit, e->Id(), throwerId, Id(), value, whole, damage));
        if (KTElementKind::CategoryOf(e->Kind()) == KTElementCategory::Human)
            if (auto* actor = dynamic_cast<KTElementActor*>(e))
                actor->lightOverrideTicks = LightOverrideTicks;
    }
    for (uint32_t i = 0; i < BlastFragments; ++i) KTTitbit::Launch(KTTitbitType::GrenadeSplinters, at, -1);
    LaunchExplosionFragments(at);
    KTTitbit::Launch(KTTitbitType::Grenade, at, -1);
    // Without a layer there is no map position to hear the blast from. A stored 0xFFFF reads as -1
    // here.
    if (world && static_cast<int16_t>(m_placement.layer) != -1) {
        KTMapPosition position;
        m_placement.GetMapPosition(position);
        // No source element is passed, unlike at the landing, where the object names itself.
        world->DispatchStimulus(kBlastStimulus, position, at.z, nullptr, kBlastHearers);
    }
    if (world) world->RemoveDetectable(*this, kObjectCategory, kNpcMask);
}

// ---- The record ----

bool KTElementObject::Serialize(QFFile& file)
{
    // The same calls read and write, so their order is the archive's format. Moving one would put
    // existing archives out of step.
    SerializeClassSignature(file, ClassName);
    const KTProfileManager* profiles = KTProfileManager::GetInstance();
    if (!profiles)
        return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", "no profile tables");
    if (!profiles->SerializeObjectProfile(file, profile)) return Failed(file);
    if (!SerializeElementRef(file, ownerId) || !SerializeElementRef(file, holderId) ||
        !SerializeElementRef(file, throwerId))
        return false;
    if (file.ReadWriteValue(vanish) < 0 || file.ReadWriteValue(count) < 0 ||
        file.ReadWriteValue(fuseCounter) < 0 || file.ReadWriteValue(recordFlag) < 0 ||
        file.ReadWriteValue(evidenceFlag) < 0)
        return Failed(file);
    if (!repulsivePoint.Serialize(file) || !throwStart.Serialize(file)) return Failed(file);
    // Goes through a local so that a mode read from the file is checked against SpriteCount before
    // it can index the sprite table.
    uint32_t mode = spriteMode;
    if (file.ReadWriteValue(mode) < 0) return Failed(file);
    if (file.IsReading()) {
        // A mode without its sprite (an object made without graphics) keeps the ground sprite.
        if (mode >= SpriteCount)
            return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s",
                               "a sprite mode past the nine");
        // SetSpriteMode also restores the anchor that goes with the mode, which a plain assignment
        // would not do.
        SetSpriteMode(sprites[mode] ? mode : GroundMode);
    }
    // Written only at the versions that read them: an older archive written with them would
    // read out of step from here on.
    if (file.Version() >= KTArchiveVersion::ObjectSeenTicks) {
        if (file.ReadWriteValue(seenTicks) < 0) return Failed(file);
        if (!SerializeElementRef(file, detectorId)) return false;
    }
    return KTElement::Serialize(file);
}

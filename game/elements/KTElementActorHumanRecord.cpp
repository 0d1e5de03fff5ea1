// The human's saved record, its posture changes with the pairing of lying humans, and what
// keeps its placement: the noise others hear, the repulsive shape, the reach of a command, the
// movement flags of a walk, the object in its hands and where it leaves a passage or a lift.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTArchive.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorDoor.h"
#include "game/level/KTSectorLift.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSightObstacle.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/world/KTEngine.h"

namespace {
constexpr const char* kSource = "KTelementactorhuman";

bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// The bytes left to read: a count read from the file must fit in them before anything is made.
uint64_t BytesLeft(const QFFile& file)
{
    return file.Size() > file.Position() ? uint64_t(file.Size()) - file.Position() : 0;
}

// A fixed-width field, taken only when it was read whole: a field cut short leaves the value.
template <class T>
bool Field(QFFile& file, T& value)
{
    T read = value;
    if (file.ReadWriteValue(read) < 0) return false;
    value = read;
    return true;
}

bool CountFits(QFFile& file, uint32_t count, uint64_t bytesEach)
{
    if (!file.IsReading() || uint64_t(count) * bytesEach <= BytesLeft(file)) return true;
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s",
                       "a count runs past the end of the file");
}

// An element reference: the id, -1 for none and for an element the world does not have; read
// back as the id of the element the world has under it, else none.
bool SerializeElementRef(QFFile& file, int32_t& id)
{
    return KTEngine::SerializeCurrentElementPointer(file, id);
}

template <class T>
void Put(uint8_t* image, uint32_t at, T value)
{
    std::memcpy(image + at, &value, sizeof value);
}

template <class T>
T Take(const uint8_t* image, uint32_t at)
{
    T value;
    std::memcpy(&value, image + at, sizeof value);
    return value;
}

// The noise source image's fields; the slots at 0 (nothing), 16 (the sector) and 32 (the owner)
// are written as 0 and never read, and the bytes after the layer and the radius are padding.
constexpr uint32_t kImageX = 4, kImageY = 8, kImageLayer = 12, kImageKind = 20, kImageRadius = 24,
                   kImageArea = 28;

// Noise radius factors by ground material; other materials leave the radius.
float MaterialFactor(int32_t material)
{
    switch (material) {
        case 1:
            return 1.5f;
        case 3:
            return 0.5f;
        case 4:
        case 6:
            return 2.0f;
        case 5:
            return 5.0f;
        default:
            return 1.0f;
    }
}

bool IsLying(uint32_t posture)
{
    return posture == KTHumanPosture::Unconscious || posture == KTHumanPosture::Dead;
}

// The area's flag that locks positions in it: buildings.
bool LocksPositions(const KTSector* area) { return area && (area->kind & KTSectorKind::Building); }
}  // namespace

// ---- The record ----

bool KTElementActorHuman::Serialize(QFFile& file)
{
    SerializeClassSignature(file, ClassName);
    if (!KTElementActor::Serialize(file)) return false;
    if (!Field(file, introduced) || !Field(file, reserved) || !Field(file, invisible) ||
        !Field(file, initialAction))
        return Failed(file);
    if (!SerializeElementRef(file, captorId) || !SerializeElementRef(file, heldObjectId)) return false;
    if (!repulsiveShape.Serialize(file)) return false;
    if (!Field(file, paired)) return Failed(file);

    // The noise source as a fixed image: its pointer slots carry nothing and are never read.
    uint8_t image[NoiseImageSize] = {};
    if (!file.IsReading()) {
        Put(image, kImageX, noiseSource.position.x);
        Put(image, kImageY, noiseSource.position.y);
        Put(image, kImageLayer, noiseSource.position.layer);
        Put(image, kImageKind, noiseSource.kind);
        Put(image, kImageRadius, noiseSource.radius);
        Put(image, kImageArea, noiseSource.areaIndex);
    }
    if (file.ReadWrite(image, sizeof image) < 0) return Failed(file);
    if (file.IsReading()) {
        noiseSource.position.x = Take<float>(image, kImageX);
        noiseSource.position.y = Take<float>(image, kImageY);
        noiseSource.position.layer = Take<uint16_t>(image, kImageLayer);
        noiseSource.kind = Take<uint32_t>(image, kImageKind);
        noiseSource.radius = Take<uint16_t>(image, kImageRadius);
        noiseSource.areaIndex = Take<uint32_t>(image, kImageArea);
    }

    if (!character)
        return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", "no character record");
    if (!character->Serialize(file)) return false;

    uint32_t count = static_cast<uint32_t>(sequenceReferences.size());
    if (file.ReadWriteValue(count) < 0) return Failed(file);
    if (!CountFits(file, count, sizeof(int32_t))) return false;
    if (file.IsReading()) sequenceReferences.assign(count, KTSequenceElement::NoElement);
    for (int32_t& reference : sequenceReferences)
        if (!Field(file, reference)) return Failed(file);

    KTEngine* world = KTEngine::Current();
    for (std::vector<KTDetectable>& list : detections) {
        count = static_cast<uint32_t>(list.size());
        if (file.ReadWriteValue(count) < 0) return Failed(file);
        // A record holds at least its signature and its fixed fields.
        if (!CountFits(file, count, 16 + 4 + 1 + 1 + 2 + 2)) return false;
        if (!world && count > 0)
            return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", "no world");
        if (file.IsReading()) {
            list.clear();
            for (uint32_t i = 0; i < count; ++i) {
                KTDetectable record;
                if (!record.Serialize(file, *world)) return false;
                list.push_back(record);
            }
        } else {
            for (KTDetectable& record : list)
                if (!record.Serialize(file, *world)) return false;
        }
    }

    if (!Field(file, aware) || !Field(file, sightRange)) return Failed(file);

    // The carried objects in inventory order; a load replaces whatever was carried.
    std::vector<int32_t> items = character->GetItems();
    count = static_cast<uint32_t>(items.size());
    if (file.ReadWriteValue(count) < 0) return Failed(file);
    if (!CountFits(file, count, sizeof(int32_t))) return false;
    if (file.IsReading()) items.assign(count, -1);
    for (int32_t& item : items)
        if (!SerializeElementRef(file, item)) return false;
    if (file.IsReading()) {
        while (!character->GetItems().empty()) character->RemoveItem(character->GetItems().front());
        // An object the world no longer has cannot be carried again.
        for (int32_t item : items)
            if (item >= 0) AddInventoryObject(item, true);
    }

    if (!Field(file, hitReactionCounter)) return Failed(file);
    UpdateLightZones();
    return true;
}

// ---- Noise and shape ----

void KTElementActorHuman::UpdateNoiseSource()
{
    m_placement.GetMapPosition(noiseSource.position);
    // The placement's size class for the path graph, kept as the record's signed word.
    noiseSource.areaIndex = static_cast<uint32_t>(int32_t{m_placement.GetSizeClass(Posture())});
    if (!InWorld()) {
        noiseSource.radius = 0;
        return;
    }
    float radius = 0.0f;
    if (stance == KTStance::Walking)
        radius = Posture() == KTHumanPosture::Crouched ? 10.0f : 50.0f;
    else if (stance == KTStance::Running)
        radius = 150.0f;
    if (radius > 0.0f) radius = std::trunc(radius * MaterialFactor(m_placement.material));
    if (KTElementKind::IsNpc(Kind())) radius = std::trunc(radius * NpcNoiseFactor);
    noiseSource.radius = static_cast<uint16_t>(std::min(radius, 65535.0f));
    const float x = noiseSource.position.x, y = noiseSource.position.y;
    const float ex = radius + 100.0f, ey = radius * GroundFactor + 100.0f;
    noiseBox = QFGeoBoundingBox2D(x - ex, y - ey, x + ex, y + ey);
}

void KTElementActorHuman::CollectShape(KTGridList<KTRepulsivePoint>& points,
                                       KTGridList<KTSectorLine>& /*lines*/,
                                       const KTPlacementElement& /*mover*/)
{
    const uint16_t posture = Posture();
    if ((posture >= 1 && posture <= 3) || (posture >= 13 && posture <= 16))
        repulsiveShape.SetRadii(RepulsionInner, RepulsionRing);
    else if (KTHumanPosture::IsOnGround(posture))
        repulsiveShape.SetRadii(paired ? 8.0f : 12.0f, paired ? 11.0f : 17.0f);
    else
        return;
    repulsiveShape.x = m_placement.mapPosition.x;
    repulsiveShape.y = m_placement.mapPosition.y;
    points.Append(&repulsiveShape);
}

// ---- Posture and pairing ----

void KTElementActorHuman::SetPosture(uint16_t posture)
{
    const bool wasLying = IsLying(Posture());
    KTElement::SetPosture(posture);
    const bool lying = IsLying(Posture());
    if (wasLying == lying) return;
    // The world pairs it with the humans lying beside it, or frees them of it.
    if (KTEngine* world = KTEngine::Current()) world->UpdateLyingNeighbours(*this, lying);
}

void KTElementActorHuman::MarkIfOnGate()
{
    if (gateFlag) return;
    gateFlag = 0;
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) return;
    for (uint32_t i = 0; i < grid->Gates().Count(); ++i) {
        const auto* door = dynamic_cast<const KTDoor*>(grid->Gates().At(i));
        if (door && door->kind == KTGateKind::Door && door->doorSector &&
            door->doorSector->layer == m_placement.layer &&
            door->doorSector->ContainsPoint(m_placement.mapPosition)) {
            gateFlag = 1;
            return;
        }
    }
}

// ---- Placement ----

bool KTElementActorHuman::IsPositionLocked() const
{
    return m_placement.crossingLink != nullptr || LocksPositions(m_placement.sector);
}

bool KTElementActorHuman::CanLeaveArea() const
{
    if (!InWorld()) return false;
    return !LocksPositions(m_placement.sector);
}

bool KTElementActorHuman::IsInFallAnimation() const
{
    const uint32_t a = sprite.animation;
    return a == 450 || a == 451 || a == 459 || a == 460;
}

void KTElementActorHuman::ReleaseHeldObject()
{
    if (KTElement* held = HeldObject()) held->SetInWorld(false);
    heldObjectId = -1;
}

void KTElementActorHuman::FollowCarrier()
{
    KTElement* held = HeldObject();
    const KTObjectProfile* profile = HeldProfile();
    if (!held || !profile) return;
    const int32_t type = HeldType();
    if (type != static_cast<int32_t>(KTObjectType::Gun) && type != static_cast<int32_t>(KTObjectType::Club))
        return;
    KTSprite* carried = held->GetSprite();
    if (!carried || !carried->HasAnimation(sprite.animation)) {
        heldObjectId = -1;
        return;
    }
    held->lightLevel = lightLevel;
    held->MoveLike(*this, false, false, true);
    carried->CopyAnimationFrom(sprite);
    carried->SetHeightOffset(this, true);
}

float KTElementActorHuman::GetAnchorDistance(uint32_t animation) const
{
    const uint16_t first = sprite.FirstRow(animation);
    if (first == KTNoRow || !sprite.GetAnimationTable()) return 0.0f;
    const uint32_t row = first + static_cast<uint32_t>(m_placement.direction & 15);
    if (row >= sprite.RowCount()) return 0.0f;
    const QFGeoPoint2D anchor = sprite.GetRowAnchor(row);
    return std::sqrt(anchor.x * anchor.x + anchor.y * anchor.y);
}

float KTElementActorHuman::GetMoveSpeed() const
{
    if (!sprite.GetAnimationTable() || sprite.row >= sprite.RowCount()) return 0.0f;
    return sprite.GetSpeed();
}

void KTElementActorHuman::SetArea(uint16_t floor, KTSector* area)
{
    KTElement::SetArea(floor, area);
    if (!KTElementKind::IsPlayerCharacter(Kind())) return;
    if (KTElementActorHuman* body = FindHuman(carriedBodyId)) body->KTElement::SetArea(floor, area);
}

// ---- Movement flags ----

void KTElementActorHuman::AdjustCommandFlags(KTSequenceElement& command)
{
    if (command.flags & KTSequenceElement::FromPositionsFlag) AlignPathEnd(command);
    if (command.type != 35 && command.type != 42) return;
    uint32_t posture = command.postureAtReception;
    int32_t commandStance = command.stanceAtReception;
    if (command.state == KTCommandState::Running && command.plannedOrderCount == 0) {
        posture = Posture();
        commandStance = stance;
    }
    constexpr uint32_t crouch = 0x80, upright = 0x2000, run = 0x40, walk = 0x4000;
    if (posture == KTHumanPosture::Crouched) {
        if (!(command.flags & upright)) command.flags |= crouch;
    } else if (posture != KTHumanPosture::Carrying && !(command.flags & crouch)) {
        command.flags |= upright;
    }
    if (commandStance == KTStance::Running) {
        if (!(command.flags & walk)) command.flags |= run;
    } else if (!(command.flags & run)) {
        command.flags |= walk;
    }
    // The first stretch of the way starts the walk, the last one (unless the way goes on)
    // stops it, each as long as the sprite moves in that motion; repeated orders merge.
    auto* movement = dynamic_cast<KTSequenceElementMovement*>(&command);
    if (!movement) return;
    const int32_t main = movement->motion;
    const auto length = [this](int32_t motion) {
        const auto id = static_cast<uint32_t>(motion);
        return sprite.GetAnimationTable() && sprite.HasAnimation(id) ? sprite.GetAnimationDistance(id) : 0.0f;
    };
    const QFGeoPoint2D at = m_placement.mapPosition;
    const int32_t starting = SelectAnimationB(command);
    if (starting != KTSequenceElementMovement::NoMotion)
        movement->RelabelStart(starting, main, length(starting), at);
    if (!(command.flags & KTSequenceElementMovement::IntermediateFlag) && !movement->IsFollowedByMove()) {
        const int32_t stopping = SelectAnimationC(command);
        if (stopping != KTSequenceElementMovement::NoMotion)
            movement->RelabelEnd(stopping, main, length(stopping), at);
    }
    movement->DropDuplicateOrders();
}

// ---- Exit placement ----

void KTElementActorHuman::GetExitPlacement(ExitPlacement& out) const
{
    const KTSectorLink* passage = m_placement.crossingLink;
    bool forward = true;
    if (IsCommandWaiting() && passage) {
        const KTMapPosition& end = m_placement.crossingSide ? passage->endA : passage->endB;
        out.point = end;
        out.layer = end.layer;
        out.area = end.sector;
        forward = m_placement.crossingSide != 0;
        const int32_t kind = passage->LinkKind();
        if (kind == 2 || kind == 4 || kind == 6) forward = !forward;
    } else {
        out.point = m_placement.mapPosition;
        out.layer = m_placement.layer;
        out.area = m_placement.sector;
        forward = m_placement.worldPosition.z > 0.0f;
    }
    if (const auto* lift = dynamic_cast<const KTSectorLift*>(out.area)) {
        // The lift's landings: its doors, first the one of the smallest y.
        const KTDoor* landing = forward ? lift->doorOfLargestY : lift->doorOfSmallestY;
        if (landing) {
            out.point = landing->endB;
            out.layer = landing->endB.layer;
            out.area = landing->endB.sector;
            QFGeoVector2D along = landing->endB - landing->endA;
            out.direction = m_placement.DirectionOf(along);
            return;
        }
    }
    if (LocksPositions(out.area) && m_placement.crossingSide) {
        const auto* area = dynamic_cast<const KTSectorMotionArea*>(out.area);
        // Drawn again while the draw is the current passage; an area whose records are all the
        // current one has none to draw.
        const auto other = [&] {
            for (uint32_t i = 0; i < area->links.Count(); ++i)
                if (area->links.At(i).gate && area->links.At(i).gate != passage) return true;
            return false;
        };
        if (area && area->links.Count() > 1 && other()) {
            const KTGateBase* chosen = nullptr;
            do {
                chosen = area->links.At(static_cast<uint32_t>(QFRandom()) % area->links.Count()).gate;
            } while (!chosen || chosen == passage);
            out.point = chosen->endB;
            out.layer = chosen->endB.layer;
            out.area = chosen->endB.sector;
            out.direction = m_placement.DirectionOf(chosen->endB - chosen->endA);
        }
        return;
    }
    out.direction = m_placement.direction;
}

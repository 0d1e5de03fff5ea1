/*
 * Holds a sprite's state: its table position, placement, trail and substitutions, and the ways to
 * snapshot, copy, save and load them. Serialize handles reading and writing with one sequence of
 * fields, so the order of its calls is the record's layout. After a read, CheckLoadedState
 * compares the loaded state with the table the sprite already has, because drawing indexes rows
 * and frames without further checks. Tables are either the sprite's own, deleted with it, or
 * borrowed from the scriptor.
 */
#include "game/sprites/KTSprite.h"

#include <cstring>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/level/KTFastFindGrid.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSpriteWorld.h"

namespace {

constexpr const char* kSource = "KTsprite";

float AllOnes()
{
    // As a float this bit pattern is a NaN, which compares unequal even to itself; that is why
    // IsEmpty tests the integer row. The memcpy keeps the bits, where a cast would convert the
    // number.
    const uint32_t bits = 0xFFFFFFFF;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// One field of the record: a read lands only when the whole field was there.
template <class T>
bool Field(QFFile& file, T& value)
{
    // The copy serves both directions: a write sends it out and assigning it back changes nothing,
    // while a failed read spoils only the copy.
    T moved = value;
    if (file.ReadWrite(&moved, sizeof moved) < 0) return false;
    value = moved;
    return true;
}

bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// A trail record: row, frame, tick, animation, four ignored bytes, map point, position.
bool SerializeTrailRecord(QFFile& file, KTSpriteAnimState& state)
{
    // Filled as a whole and assigned at the end, so a record cut short leaves the old one intact.
    // Its size is 16 bytes of counters, 4 ignored and 20 of floats, 40 in all.
    KTSpriteAnimState moved = state;
    uint32_t spare = 0xFFFFFFFF;
    float* floats[] = {&moved.mapPoint.x, &moved.mapPoint.y, &moved.position.x, &moved.position.y,
                       &moved.position.z};
    if (!Field(file, moved.row) || !Field(file, moved.frame) || !Field(file, moved.tick) ||
        !Field(file, moved.animation) || !Field(file, spare)) {
        return false;
    }
    for (float* value : floats)
        if (!Field(file, *value)) return false;
    state = moved;
    return true;
}

}  // namespace

KTSpriteAnimState KTSpriteAnimState::Empty()
{
    KTSpriteAnimState state;
    state.row = state.frame = state.tick = state.animation = 0xFFFFFFFF;
    const float ones = AllOnes();
    state.mapPoint = QFGeoPoint2D(ones, ones);
    state.position = QFVector3(ones, ones, ones);
    return state;
}

// The placement reference can bind to m_ownPlacement because that member is declared earlier and
// so is already built.
KTSprite::KTSprite(uint32_t ownerKind) : m_ownPlacement(std::in_place, ownerKind), placement(*m_ownPlacement)
{
    frameHolder = KTFrameHolder::Instance();
    grid = KTFastFindGrid::GetInstance();
    drawManager = QFDrawManager::GetInstance();
    for (KTSpriteAnimState& record : trail) record = KTSpriteAnimState::Empty();
}

// Here m_ownPlacement stays empty and the reference leads to the element's placement, so moving
// the sprite moves the element.
KTSprite::KTSprite(KTPositionInterface& shared) : placement(shared)
{
    frameHolder = KTFrameHolder::Instance();
    grid = KTFastFindGrid::GetInstance();
    drawManager = QFDrawManager::GetInstance();
    for (KTSpriteAnimState& record : trail) record = KTSpriteAnimState::Empty();
}

KTSprite::~KTSprite() { ReleaseTable(); }

void KTSprite::ReleaseTable()
{
    // A table from the scriptor belongs to its profile cache.
    if (ownsTable) delete table;
    table = nullptr;
}

uint16_t KTSprite::FirstRow(uint32_t id) const
{
    if (!index || id >= KTAnimationCount) return KTNoRow;
    return (*index)[id];
}

uint32_t KTSprite::GetFrameCount(uint32_t r) const { return Row(r).FrameCount(); }

uint16_t KTSprite::GetRowFrameWidth(uint32_t r, uint32_t f) const
{
    return frameHolder->GetFrameWidth(GetRowFrameNumber(r, f));
}

uint16_t KTSprite::GetRowFrameHeight(uint32_t r, uint32_t f) const
{
    return frameHolder->GetFrameHeight(GetRowFrameNumber(r, f));
}

KTFrameDictionary* KTSprite::GetCurrentColourTable() const
{
    // A sprite not yet loaded shows no frame, and so no table.
    if (!frameHolder || !IsInTable(row, frame)) return nullptr;
    return frameHolder->GetColourTable(GetRowFrameNumber(row, frame));
}

// Judged by size alone: true when the current frame measures 1 by 1 pixel, whatever its index.
bool KTSprite::IsAtFirstFrame() const { return GetFrameWidth() == 1 && GetFrameHeight() == 1; }

// The row is tested first, so Row is not reached with a bad index or without a table, for which
// RowCount is 0.
bool KTSprite::IsInTable(uint32_t r, uint32_t f) const { return r < RowCount() && f < Row(r).FrameCount(); }

bool KTSprite::RefuseAnimation(uint32_t id, const char* operation) const
{
    return ReportError(false, kSource, __LINE__, "%s: sprite %s has no animation %u", operation, name.c_str(),
                       id);
}

void KTSprite::GetAnimationState(KTSpriteAnimState& state) const
{
    state.row = row;
    state.frame = frame;
    state.tick = tick;
    state.animation = animation;
    state.mapPoint = placement.mapPosition;
    state.position = placement.worldPosition;
}

void KTSprite::SetAnimationState(const KTSpriteAnimState& state)
{
    row = state.row;
    frame = state.frame;
    tick = state.tick;
    animation = state.animation;
    placement.SetMapPoint(state.mapPoint);
    placement.worldPosition = state.position;
    // Set after SetMapPoint so that World is the only mark left when Update runs, which makes the
    // restored 3-D position the one that counts.
    placement.placementFlags = KTPlacementValid::World;
    placement.Update();
}

bool KTSprite::CopyAnimationFrom(const KTSprite& other)
{
    return CopyAnimationFromWithDirection(other, other.animation, true);
}

bool KTSprite::CopyAnimationFromWithDirection(const KTSprite& other, uint32_t id, bool takeDirection)
{
    // Looked up before anything is assigned, so a refusal leaves the sprite unchanged.
    const uint16_t first = FirstRow(id);
    if (first == KTNoRow) return RefuseAnimation(id, "CopyAnimationFrom");
    const int32_t direction = takeDirection ? other.placement.direction : placement.direction;
    animation = id;
    // An animation's rows follow each other by direction: first row 40 and direction 3 give row
    // 43.
    row = first + static_cast<uint32_t>(direction);
    frame = other.frame;
    tick = other.tick;
    return true;
}

bool KTSprite::Serialize(QFFile& file)
{
    SerializeClassSignature(file, "KTSprite");
    // Placeholders keep the record's layout: a write puts out 0, or -1 for the element, and what a
    // read brings in is dropped.
    uint8_t reserved8 = 0;
    uint32_t reserved32 = 0;
    int32_t element = -1;  // the reference the record keeps a place for
    if (!Field(file, row) || !Field(file, frame) || !Field(file, tick) || !Field(file, height) ||
        !Field(file, width) || !Field(file, animation) || !Field(file, drawn) || !Field(file, reserved8) ||
        !Field(file, masked)) {
        return Failed(file);
    }
    for (KTSpriteAnimState& record : trail)
        if (!SerializeTrailRecord(file, record)) return Failed(file);
    reserved8 = 0;
    if (!Field(file, depth) || !Field(file, reserved32) || !Field(file, reserved8) || !Field(file, element) ||
        !Field(file, endMarkFrame) || !Field(file, endMarkTick) || !Field(file, jumpSteps) ||
        !Field(file, lastFrameSound) || !Field(file, lastRequest)) {
        return Failed(file);
    }
    QFGeoBoundingBox2D box = screenBox;
    if (!box.Serialize(file)) return false;
    screenBox = box;

    uint32_t count = replacedIds.Count();
    if (!Field(file, count)) return Failed(file);
    if (file.IsReading()) {
        replacedIds.Clear();
        replacementIds.Clear();
        // A position at or past the end counts as nothing left; the bare subtraction would wrap to
        // a huge number.
        const uint64_t left = file.Size() > file.Position() ? file.Size() - file.Position() : 0;
        // Each pair takes 8 bytes. The product is made in 64 bits because a count of 0x20000000
        // would wrap to 0 in 32 and pass. On refusal both lists are already empty.
        if (static_cast<uint64_t>(count) * 8 > left) {
            return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s",
                               "more substitutions than the file holds");
        }
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t replaced = 0, replacement = 0;
            if (!Field(file, replaced) || !Field(file, replacement)) return Failed(file);
            // The two lists are parallel: entry i of one belongs to entry i of the other, so they
            // must grow together.
            replacedIds.Append(replaced);
            replacementIds.Append(replacement);
        }
    } else {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t replaced = replacedIds.At(static_cast<int32_t>(i));
            uint32_t replacement = replacementIds.At(static_cast<int32_t>(i));
            if (!Field(file, replaced) || !Field(file, replacement)) return Failed(file);
        }
    }
    const bool placed = placement.Serialize(file);
    // Runs even when the placement failed to load, since row and frame have been replaced by then;
    // a reset here does not change the returned answer.
    if (file.IsReading()) CheckLoadedState();
    return placed;
}

void KTSprite::CheckLoadedState()
{
    // With no table yet there is nothing to compare with, and the loaded values stay as read.
    if (!table) return;
    // A table without an index has no ids to look up, and having no animation is a valid state; in
    // both cases row and frame must still lie in the table.
    const bool known = !index || animation == KTNoAnimation || HasAnimation(animation);
    if (!known || !IsInTable(row, frame)) {
        ReportError(
            false, kSource, __LINE__,
            "Serialize: sprite %s was saved at animation %u, row %u, frame %u, which it does not have",
            name.c_str(), animation, row, frame);
        // All four are reset together, since a frame or tick means nothing without its row. Frame
        // 0 of row 0 is then shown as if just started.
        animation = KTNoAnimation;
        row = 0;
        frame = 0;
        tick = Restarted;
    }
    // Trail records are drawn later: one outside the table is dropped.
    for (KTSpriteAnimState& record : trail)
        if (!record.IsEmpty() && !IsInTable(record.row, record.frame)) record = KTSpriteAnimState::Empty();
}

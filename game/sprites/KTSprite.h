#pragma once
// The animated picture of one map element, together with that element's placement. The sprite
// shows frame `frame` of row `row` of its animation table: the row is the first row of the
// current animation plus the placement's direction, and each frame shows for its duration + 1
// ticks. Tables come from the sprite scriptor (shared by every sprite of a profile) or, for
// the markers, are built by the sprite itself from runs of consecutive bank frames.
//
// Ids and rows that enter from outside (callers, savegames) are checked where they enter: an id
// without an index entry, a row or frame outside the table, a frame the bank lacks is refused
// with a warning and leaves the sprite as it was.

#include <cstdint>
#include <optional>
#include <string>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFList.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTPositionInterface.h"
#include "game/sprites/KTSpriteScriptor.h"

class CKTMask;
class IDisplayable;
class KTFastFindGrid;
class KTFrameDictionary;
class KTMapPosition;
class KTOrder;
struct QFViewport;
class KTFrameHolder;
class QFDrawManager;
class QFFile;

// A snapshot of the animation state and where the sprite stood.
struct KTSpriteAnimState {
    uint32_t row = 0;
    uint32_t frame = 0;
    uint32_t tick = 0;
    uint32_t animation = 0;
    QFGeoPoint2D mapPoint;
    QFVector3 position{0, 0, 0};

    // Every field 0xFF: the empty trail record.
    static KTSpriteAnimState Empty();
    bool IsEmpty() const { return row == 0xFFFFFFFF; }
};

// The parameters of one draw into an element's own surface, filled by the element.
struct KTRenderParams {
    uint32_t surface = 0;  // 0: the back buffer
    uint8_t unread[2] = {0, 0};
    uint8_t nextFrame = 0;    // draws the frame after the current one
    uint32_t mode = 4;        // the frame holder's draw mode 0..4
    uint32_t maskSource = 0;  // 0: masks of the layer at the map point; 1, 2: from the 3-D position
    uint8_t masking = 0;      // hide what lies behind the level's masks
    uint8_t outline = 0;      // hidden parts keep an outline rather than a dither
    uint8_t unused = 1;
    uint16_t outlineColour = 0;
    uint16_t silhouetteColour = 0;  // mode 1
    uint16_t tintColour = 0;        // mode 2
    float brightness = 0.5f;        // modes 0 and 4
};

// Something that plays animations on a sprite and is known by a serial number: a request that
// comes again with the same number goes on with the animation it started.
class KTAnimationRequest {
public:
    virtual ~KTAnimationRequest() = default;
    virtual int32_t SerialNumber() const = 0;
};

class KTSprite {
public:
    static constexpr uint32_t TrailLength = 4;
    static constexpr uint32_t TrailRecordBytes = 40;
    static constexpr uint32_t NoEnd = 0xFFFFFFFF;
    static constexpr uint32_t Restarted = 0xFFFFFFFF;  // tick right after a (re)start
    // Effect records name files and profiles of at most this many characters.
    static constexpr uint16_t MaxRecordName = 131;
    // The end mark of a one-frame animation of at most two ticks: outside every row.
    static constexpr uint32_t UnreachedFrame = 761;
    static constexpr uint32_t UnreachedTick = 1984;
    // Mode 4 waits at its first tick until a random number falls below this.
    static constexpr int32_t WaitChance = 131;

    // The sprite's own placement, made with the owner's kind word (0 for titbits and marks).
    explicit KTSprite(uint32_t ownerKind);
    // The placement of an element, shared with its sprite; it must outlive the sprite.
    explicit KTSprite(KTPositionInterface& shared);
    virtual ~KTSprite();
    KTSprite(const KTSprite&) = delete;
    KTSprite& operator=(const KTSprite&) = delete;

    // ---- Tables and accessors (rows and frames unchecked: callers keep them in range) ----
    KTAnimationTable* GetAnimationTable() const { return table; }
    KTAnimationIndex* GetAnimationIndex() const { return index; }
    // The first row of the id, KTNoRow for none (also for ids of 600 and up, or no index).
    uint16_t FirstRow(uint32_t id) const;
    bool HasAnimation(uint32_t id) const { return FirstRow(id) != KTNoRow; }
    const KTAnimationRow& Row(uint32_t r) const { return (*table)[r]; }
    uint32_t RowCount() const { return table ? static_cast<uint32_t>(table->size()) : 0; }

    uint32_t GetFrameCount(uint32_t r) const;
    uint16_t GetKeyFrame(uint32_t r) const { return Row(r).keyFrame; }
    float GetSpeed() const { return Row(row).speed; }
    float GetAnimationDistance(uint32_t id) const { return Row(FirstRow(id)).totalStep; }
    float GetAnimationSpeed(uint32_t id) const { return Row(FirstRow(id)).speed; }
    QFGeoPoint2D GetRowAnchor(uint32_t r) const { return Row(r).anchor; }
    uint32_t GetRowFrameNumber(uint32_t r, uint32_t f) const { return Row(r).frames[f]; }
    uint16_t GetRowFrameWidth(uint32_t r, uint32_t f) const;
    uint16_t GetRowFrameHeight(uint32_t r, uint32_t f) const;
    uint16_t GetFrameDuration(uint32_t r, uint32_t f) const { return Row(r).durations[f]; }
    uint16_t GetFrameStep(uint32_t r, uint32_t f) const { return Row(r).steps[f]; }
    uint16_t GetFrameSound(uint32_t r, uint32_t f) const { return Row(r).sounds[f]; }
    QFGeoPoint2D GetFrameOffset(uint32_t r, uint32_t f) const { return Row(r).offsets[f]; }
    uint16_t GetFrameWidth() const { return GetRowFrameWidth(row, frame); }
    uint16_t GetFrameHeight() const { return GetRowFrameHeight(row, frame); }
    QFGeoPoint2D GetFrameOrigin() const { return GetFrameOffset(row, frame); }
    KTFrameDictionary* GetCurrentColourTable() const;
    uint16_t GetAlignedWidth() const { return static_cast<uint16_t>((width + 3u) & ~3u); }
    uint16_t GetHeight() const { return height; }
    bool IsAtFirstFrame() const;

    // ---- State records ----
    void GetAnimationState(KTSpriteAnimState& state) const;
    void SetAnimationState(const KTSpriteAnimState& state);
    void SaveAnimationState() { GetAnimationState(savedState); }
    void RestoreAnimationState() { SetAnimationState(savedState); }
    // Animation, frame and tick of the other sprite, in this sprite's rows: the other's
    // direction, or with the second form this sprite's unless takeDirection is set. False (with
    // a warning, nothing changed) when this sprite has no such animation.
    bool CopyAnimationFrom(const KTSprite& other);
    bool CopyAnimationFromWithDirection(const KTSprite& other, uint32_t id, bool takeDirection);

    // Reads or writes the record by the archive's direction; the placement's answer. A read
    // that fails leaves the fields after it as they were.
    bool Serialize(QFFile& file);

    // ---- Playing ----
    // Direction -1 keeps the current one; another sets current and target direction (AND 15).
    // False, with a warning, for an id the profile lacks.
    bool SetAnimation(uint32_t id, int32_t direction);
    // False when the id is already current. Sets the start position of the mode.
    bool SelectAnimation(uint32_t id, uint32_t mode);
    void ComputeEndMark(uint32_t id);
    // True on a cycle end.
    bool StepFrame(uint32_t mode);
    bool StepFrameScaled(float factor, uint32_t mode);
    // A PlayResult code.
    uint32_t AdvanceAnimation(uint32_t mode);
    uint32_t AdvanceAnimationBy(float factor, uint32_t mode);
    uint32_t PlayAnimation(const KTAnimationRequest* request, uint32_t id, uint32_t mode);
    bool SetToEnd(bool last);
    void SubstituteAnimation(uint32_t replaced, uint32_t replacement);
    void RemoveSubstitution(uint32_t replaced);
    // The id after the substitutions.
    uint32_t Substituted(uint32_t id);
    uint16_t GetFrameSoundEvent();
    bool ReleaseRowFrames();
    void FetchRowFrames();
    bool TurnTowardsTarget();
    bool TurnTowardsTargetFast();
    // Whether the world stands still.
    static bool IsWorldFrozen();

    // ---- Loading ----
    void LoadGraphics(uint32_t kind, const std::string& scriptFile, const std::string& profileName,
                      const std::string& palette);
    // An effect element's sprite record: names, then its place.
    bool Load(QFFile& file, uint32_t kind);
    bool LoadFile(QFFile& file, uint32_t kind);
    bool ReadPlacement(QFFile& file, uint32_t kind);
    bool CreateAnimationTable(uint32_t rows);
    // False, with a warning, when the row is not in the table or a frame is not in the bank.
    bool FillRow(uint32_t r, uint32_t first, uint32_t count, uint16_t duration, uint16_t step,
                 const std::vector<QFGeoPoint2D>& offsets);
    bool BuildSingleRowTable(uint32_t first, uint32_t count, uint16_t duration, uint16_t step,
                             const std::vector<QFGeoPoint2D>& offsets);

    // ---- Motion (KTSpriteMotion.cpp) ----
    // Motion kinds the elements pass to PlayMotion.
    static constexpr uint32_t DoubleStepKind = 3;  // two frame steps a tick, twice the distance
    static constexpr uint32_t WayKind = 5;         // along a chain of orders on a way
    static constexpr uint32_t TurnStepKind = 6;    // an extra frame step and twice the distance while turning
    static constexpr uint32_t NoAnticollisionKind = 7;
    static constexpr uint32_t NoAnticollisionKind2 = 8;
    static constexpr uint32_t WayNoAimKind = 9;  // on a way, without turning towards the walk
    // PlayMotion's answers beyond the play results: the move was given up.
    static constexpr uint32_t MotionBlocked = 4;
    // One tick of walking towards the order's target point; a PlayResult code or MotionBlocked.
    uint32_t PlayMotion(KTOrder& order, KTOrder* next, uint32_t id, uint32_t kind, float factor,
                        uint32_t mode, bool restart);
    // Works out the landing of a jump to target (moved by offset when given and free for the
    // shape), the jump target position, the step vector and the number of steps.
    void PrepareJump(uint32_t id, const KTMapPosition& target, const QFGeoVector2D* offset,
                     const QFGeoBoundingBox2D& shape, uint32_t countMode);
    uint32_t PlayJump(const KTAnimationRequest* request, uint32_t id, uint32_t mode, bool countSteps,
                      bool restart);
    // 2 while moving, 3 when the placement's motion target list is done.
    uint32_t FollowMotionTargets(uint32_t id, uint32_t finalId, uint32_t mode, bool face);
    void MoveAlongHeading(float distance);
    // The y of the 3-D position, or just before or behind the reference.
    void SetDepth(IDisplayable* reference = nullptr, bool before = false);
    // What the world and the elements call beyond these: the height recomputed from the
    // placement; a motion step and an animation on it (the knockdown push), the queue of one
    // animation, and the frame sound bookkeeping. Each does the least its callers rely on.
    void SetHeightOffset(IDisplayable* reference, bool recompute);
    void ComputeMotionStep(float distance, uint16_t ticks);
    uint32_t StartAnimationOnPath(const KTAnimationRequest* request, uint32_t id, uint32_t mode);
    void QueueAnimation(uint32_t id);
    void CancelAnimation();
    uint32_t QueuedAnimation() const { return m_queuedAnimation; }
    void RegisterFrameSounds() { lastFrameSound = 0; }
    void UnregisterFrameSounds() { lastFrameSound = 0; }

    // ---- Drawing (KTSpriteDraw.cpp) ----
    // Renders the current frame into the surface and hides it behind the level's masks; false
    // when the surface cannot be locked.
    bool Draw(const KTRenderParams& params);
    void DitherMask(const CKTMask& mask, const QFViewport& viewport, const QFGeoPoint2D& origin);
    void OutlineMask(const CKTMask& mask, const QFViewport& viewport, const QFGeoPoint2D& origin,
                     uint16_t colour);
    // Five alphas (current image, trail images 1..4; 0 not drawn, 100 full) and the order to
    // draw them in; either may be null.
    void GetTrailAlphas(uint8_t* alphas, uint8_t* order) const;
    void PushAnimationHistory();
    // Saves the state and, for i of 1..4, takes trail record i; RestoreSaved puts it back.
    void ApplyHistory(uint32_t i);
    void RestoreSaved() { RestoreAnimationState(); }
    void UpdateBounds();
    // The placement moved onto the floor below its point, where a shadow lies: the floor a ray
    // from just above the point meets (the ground at height 0 where it meets none), a little
    // above it.
    void PlaceOnFloorBelow(KTFastFindGrid& grid);
    bool IsInView(const QFGeoBoundingBox2D& view);
    bool ClipToView(const QFGeoBoundingBox2D& view, QFGeoBoundingBox2D& source,
                    QFGeoBoundingBox2D& destination, const QFGeoPoint2D& offset) const;
    void ComputeFramesBounds(QFGeoBoundingBox2D& box) const;
    void GetAnchorOnScreen(QFGeoPoint2D& point) const;
    bool HitTest(const QFGeoPoint2D& point, uint32_t surface, bool countShadow);
    // The rim of the pixels the frame covers (its shadow's too), rimWidth pixels deep, in colour
    // into the surface at its top-left corner; the rest of the frame's place becomes the surface's
    // colour key. The current frame, or the next one when current is false. box: the rim's pixels
    // (surface coordinates), invalid when there are none; false when nothing was drawn.
    bool DrawSpanMask(int32_t surface, uint16_t colour, uint16_t rimWidth, QFGeoBoundingBox2D& box,
                      bool current);
    // The frame a draw with nextFrame shows; false past the row's end.
    bool FrameToDraw(bool next, uint32_t& number) const;

private:
    uint32_t m_queuedAnimation = KTNoAnimation;

    // Width and height grown to the frame's.
    void GrowTo(uint16_t w, uint16_t h);
    // Whether the row and frame lie in the table.
    bool IsInTable(uint32_t r, uint32_t f) const;
    // The warning for an id without an index entry; false.
    bool RefuseAnimation(uint32_t id, const char* operation) const;
    bool StepLoop(uint32_t mode, float factor, bool scaled);
    void ReleaseTable();
    // After a record was read: a state the table cannot show is dropped with a warning.
    void CheckLoadedState();

    std::optional<KTPositionInterface> m_ownPlacement;

public:
    // ---- The fields, in the order of the saved state's owner ----
    KTPositionInterface& placement;
    KTSpriteAnimState savedState;
    int32_t lastRequest = -1;
    KTAnimationTable* table = nullptr;
    KTAnimationIndex* index = nullptr;  // null for own tables
    std::string name;
    uint32_t animation = KTNoAnimation;
    uint32_t row = 0;
    uint32_t frame = 0;
    uint32_t tick = Restarted;
    uint16_t lastFrameSound = 0;
    uint32_t endMarkFrame = NoEnd;
    uint32_t endMarkTick = NoEnd;
    int32_t jumpSteps = 0;
    uint8_t drawn = 0;
    uint8_t masked = 0;
    uint8_t ownsTable = 1;
    uint16_t colourTable = 0xFFFF;
    uint16_t width = 0;
    uint16_t height = 0;
    QFGeoBoundingBox2D screenBox{0, 0, 1, 1};
    float depth = 0.0f;
    KTFrameHolder* frameHolder = nullptr;
    KTFastFindGrid* grid = nullptr;
    QFDrawManager* drawManager = nullptr;
    KTSpriteAnimState trail[TrailLength];
    QFList<uint32_t> replacedIds;
    QFList<uint32_t> replacementIds;
};

// The sprite's place as it stands, put back with its bounds when the scope ends: a drawing may
// move the sprite for one picture (a shadow on the floor, a flight part of its way) and leaves it
// where it was.
class KTSpritePlaceKeeper {
public:
    explicit KTSpritePlaceKeeper(KTSprite& sprite)
        : m_sprite(sprite),
          m_world(sprite.placement.worldPosition),
          m_map(sprite.placement.mapPosition),
          m_screen(sprite.placement.screenPosition),
          m_flags(sprite.placement.placementFlags)
    {
    }
    ~KTSpritePlaceKeeper()
    {
        KTPositionInterface& p = m_sprite.placement;
        p.worldPosition = m_world;
        p.mapPosition = m_map;
        p.screenPosition = m_screen;
        p.placementFlags = m_flags;
        p.TellTracker();
        m_sprite.UpdateBounds();
    }
    KTSpritePlaceKeeper(const KTSpritePlaceKeeper&) = delete;
    KTSpritePlaceKeeper& operator=(const KTSpritePlaceKeeper&) = delete;

private:
    KTSprite& m_sprite;
    const QFVector3 m_world;
    const QFGeoPoint2D m_map, m_screen;
    const uint32_t m_flags;
};

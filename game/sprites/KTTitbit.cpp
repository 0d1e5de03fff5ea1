/*
 * Makes, moves, draws and saves the small effects of a mission: splinters, grenades, blood, rising
 * numbers and spent bullets. Create loads the graphics, makes a private surface and hands the
 * titbit to the manager; the other makers call it and then set place, motion and animation. Fly
 * turns a computed trajectory into motion targets, which Hourglass uses up tick by tick and
 * Display reads to decide on a shadow. The type selects the branch in nearly every step, so a new
 * type needs a case in ProfileOf, the makers, Hourglass and the drawing.
 */
#include "game/sprites/KTTitbit.h"

#include <algorithm>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelSprite.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTSpriteWorld.h"

namespace {

constexpr const char* kSource = "KTtitbit";
constexpr const char* kSplinterProfile = "Eclats d'objets";
// Every flight loses half its speed where it meets the ground or an obstacle; the launch's
// factor is the flight's gravity, so that the fast grenade splinters come down as quickly.
constexpr float kFlightBounce = 0.5f;
constexpr float kSplinterGravity = 0.5f;
constexpr float kGrenadeSplinterGravity = 2.0f;
constexpr float kBulletGravity = 1.0f;
constexpr uint32_t kNumberLayoutFlags = 2;

bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// Works for saving and loading alike, since ReadWriteValue goes in whichever direction the file is
// open for. It moves a copy, so a failed transfer leaves the caller's value as it was.
template <class T>
bool Field(QFFile& file, T& value)
{
    T moved = value;
    if (file.ReadWriteValue(moved) != 0) return false;
    value = moved;
    return true;
}

// A random number from 0 to 32767 scaled to the span and shifted by the offset.
float Spread(float span, float offset) { return static_cast<float>(QFRandom()) * span / 32767.0f + offset; }

// Types 0 and 6 have splinter graphics too but are left out, so Display draws no shadow for them.
bool IsFlyingSplinter(int32_t type) { return type >= 1 && type <= 11 && type != 6; }

}  // namespace

// The result tells whether the type has sprite graphics; known tells whether the type is
// recognised. An unknown type still gets graphics, so that something can be drawn for it.
bool KTTitbit::ProfileOf(int32_t type, std::string& scriptFile, std::string& profile, bool& known)
{
    static constexpr const char* splinters[] = {
        "splinter cement", "splinter ceramic",   "splinter feather",  "splinter glass",
        "splinter leaf",   "splinter newspaper", "splinter confetti", nullptr,
        nullptr,           "splinter window",    "splinter wood",     "splinter grenade"};
    known = true;
    profile = kSplinterProfile;
    // Types 7 and 8 have no entry here. They match no case of the switch either, so they end up as
    // unknown and are drawn with the window splinters.
    if (type >= 0 && type <= 11 && splinters[type]) {
        scriptFile = splinters[type];
        return true;
    }
    switch (type) {
        case KTTitbitType::Grenade:
            scriptFile = "grenade";
            profile = "Grenade";
            return true;
        case KTTitbitType::BloodFront:
        case KTTitbitType::BloodBack:
            scriptFile = "blood_red";
            profile = "Sang Rouge";
            return true;
        // A number is drawn as text, so there is nothing to load and Create makes no surface.
        case KTTitbitType::RisingNumber:
            scriptFile.clear();
            profile.clear();
            return false;
        case KTTitbitType::SpentBullet:
            scriptFile = "Bullet";
            profile = "Bullet";
            return true;
        default:
            // The profile is still the splinter one set at the top, which goes with this file.
            known = false;
            scriptFile = "splinter window";
            return true;
    }
}

// The manager is kept by reference and its canvas is needed again in the destructor, so it has to
// outlive the titbit.
KTTitbit::KTTitbit(KTTitbitManager& manager, int32_t type, int32_t element)
    : m_manager(manager), m_type(type), m_sprite(std::make_unique<KTSprite>(0u)), m_element(element)
{
    SetDisplayed(true, true);
}

KTTitbit::~KTTitbit()
{
    // The display list holds plain pointers, so the titbit must leave it before it is gone. The
    // world may already have ended, in which case there is no list to leave.
    if (KTSpriteWorld* world = KTSpriteWorld::Current()) world->RemoveFromDisplayList(this);
    if (m_surface >= 0) m_manager.Canvas().DeleteSurface(m_surface);
}

// Null only when there is no manager. An unknown type is reported but the titbit is made all the
// same. No position is set here; that is left to the calling maker.
KTTitbit* KTTitbit::Create(int32_t type, int32_t element)
{
    KTTitbitManager* manager = KTTitbitManager::Current();
    if (!manager) {
        ReportError(false, kSource, __LINE__, "No titbit manager: titbit type %d not made", type);
        return nullptr;
    }
    auto* titbit = new KTTitbit(*manager, type, element);
    std::string file, profile;
    bool known = true;
    const bool drawn = ProfileOf(type, file, profile, known);
    if (!known) ReportError(false, kSource, __LINE__, "Unknown titbit type %d (Create)", type);
    if (drawn) {
        KTSprite& sprite = *titbit->m_sprite;
        sprite.LoadGraphics(SpriteScriptKind::Character, file, profile, "");
        const uint16_t w = sprite.GetAlignedWidth(), h = sprite.GetHeight();
        // One surface is made for the whole life of the titbit and reused for every frame.
        // Graphics without a size get none, and the drawing methods return early when the surface
        // is negative.
        if (w > 0 && h > 0) titbit->m_surface = manager->Canvas().CreateSurface(w, h);
        // ClearSurface fills with this same colour, so the blits that pass QFBLIT_COLORKEY leave
        // out whatever the frame does not cover.
        if (titbit->m_surface >= 0)
            if (QFDrawManager* draw = QFDrawManager::GetInstance())
                if (const KTFrameHolder* frames = KTFrameHolder::Instance())
                    draw->SetColorKey(titbit->m_surface, frames->GetColourKey());
    }
    manager->AddTitbit(titbit);
    return titbit;
}

KTTitbit* KTTitbit::Launch(int32_t type, const QFVector3& start, int32_t element)
{
    KTTitbit* titbit = Create(type, element);
    if (!titbit) return nullptr;
    KTSprite& sprite = *titbit->m_sprite;
    KTPositionInterface& p = sprite.placement;
    p.worldPosition = start;
    // Marks the world position as the one that counts. Update has to run before the map position
    // is copied below, and copying both into the previous positions makes the titbit start without
    // an apparent jump.
    p.placementFlags = KTPlacementValid::World;
    p.Update();
    p.previousWorldPosition = start;
    p.previousMapPosition = p.mapPosition;
    // Where the titbit began: Hourglass measures a number's rise from here, and NumberPoint takes
    // the distance moved from it.
    titbit->m_start = start;
    sprite.SetDepth();
    switch (type) {
        case KTTitbitType::CementSplinters:
        case KTTitbitType::Confetti:
            titbit->m_animation = FlightAnimation;
            sprite.SetAnimation(titbit->m_animation, 0);
            break;
        case KTTitbitType::Grenade:
            titbit->m_animation = GrenadeAnimation;
            sprite.SetAnimation(titbit->m_animation, 0);
            break;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 8:
        case 10: {
            // Sideways speeds lie between -5 and 5. The negative span turns z round: a draw of 0
            // gives 5 and a draw of 32767 gives 0, so z is never below zero. Separate variables
            // also fix the order of the random draws, which call arguments would not.
            const float x = Spread(10, -5), y = Spread(10, -5), z = Spread(-5, 5);
            titbit->Fly(start, QFVector3(x, y, z), kSplinterGravity);
            break;
        }
        case KTTitbitType::GrenadeSplinters: {
            // Ten times the sideways spread of the other splinters, -50 to 50, with z between 0
            // and 10. The gravity factor is four times theirs.
            const float x = Spread(100, -50), y = Spread(100, -50), z = Spread(-10, 10);
            titbit->Fly(start, QFVector3(x, y, z), kGrenadeSplinterGravity);
            break;
        }
        case KTTitbitType::RisingNumber:
            // No trajectory here: Hourglass adds this vector to the position at every tick.
            p.worldMotionVector = QFVector3(0, 0, RiseStep);
            p.motionFlags = KTMotionValid::World;
            break;
        // Types 7 and 9 come here among others. They start level, with a z speed of 0.
        default: {
            const float x = Spread(10, -5), y = Spread(10, -5);
            titbit->Fly(start, QFVector3(x, y, 0), kSplinterGravity);
            break;
        }
    }
    return titbit;
}

KTTitbit* KTTitbit::CreateMoving(int32_t type, const QFVector3& start, int32_t value, int32_t element)
{
    KTTitbit* titbit = Launch(type, start, element);
    // Only a rising number has a use for the value; for other types it is dropped.
    if (titbit && type == KTTitbitType::RisingNumber) titbit->m_value = value;
    return titbit;
}

// Leaves the position unset. Blood takes its place from the element it follows, at each Hourglass.
KTTitbit* KTTitbit::CreateWithDirection(int32_t type, int32_t direction, int32_t element)
{
    KTTitbit* titbit = Create(type, element);
    if (!titbit) return nullptr;
    KTPositionInterface& p = titbit->m_sprite->placement;
    // Sixteen directions, wrapped by the mask: 18 becomes 2 and -1 becomes 15.
    p.direction = p.targetDirection = direction & 15;
    if (type == KTTitbitType::BloodFront || type == KTTitbitType::BloodBack) {
        titbit->m_animation = type == KTTitbitType::BloodFront ? BloodFrontAnimation : BloodBackAnimation;
        titbit->m_sprite->SetAnimation(titbit->m_animation, direction & 15);
    }
    return titbit;
}

// The second vector is a launch velocity and is used for spent bullets only; other types stay
// where they are put.
KTTitbit* KTTitbit::CreateAt(int32_t type, const QFVector3& position, const QFVector3& second,
                             int32_t element)
{
    KTTitbit* titbit = Create(type, element);
    if (!titbit) return nullptr;
    KTPositionInterface& p = titbit->m_sprite->placement;
    p.worldPosition = position;
    p.placementFlags = KTPlacementValid::World;
    p.Update();
    titbit->m_start = position;
    titbit->m_sprite->SetDepth();
    if (type == KTTitbitType::SpentBullet) {
        titbit->Fly(position, second, kBulletGravity);
        // Has to follow Fly, which picks a random flight animation and would overwrite this one.
        titbit->m_animation = BulletAnimation;
        if (titbit->m_sprite->HasAnimation(BulletAnimation))
            titbit->m_sprite->SetAnimation(BulletAnimation, -1);
    }
    return titbit;
}

// Computes the whole flight in advance. Clearing the targets first means that a second call
// replaces the earlier flight instead of adding to it.
void KTTitbit::Fly(const QFVector3& start, const QFVector3& velocity, float factor)
{
    m_launchVelocity = velocity;
    m_launchFactor = factor;
    KTPositionInterface& p = m_sprite->placement;
    p.ComputeTrajectory(start, velocity, factor, kFlightBounce);
    // One trajectory record a tick: the sprite walks the flight as its motion targets.
    p.motionTargets.clear();
    for (const KTTrajectoryRecord& record : p.trajectory)
        p.motionTargets.push_back(KTMotionTarget{record.x, record.y, record.z, 1, 0});
    // The targets now carry the movement, so a world motion vector left from before must no longer
    // count.
    p.motionFlags &= ~KTMotionValid::World;
    // Picks one of four neighbouring flight animations. Hourglass passes the number plus 5 as the
    // final one, so flight variant 2 ends in FlightAnimation + 7; the profile's numbering has to
    // keep that distance.
    m_animation = FlightAnimation + static_cast<uint32_t>(QFRandom() % 4);
    if (m_sprite->HasAnimation(m_animation)) m_sprite->SetAnimation(m_animation, -1);
}

// A negative element means the titbit follows nothing; the result is then null, as it is without a
// world.
IDisplayable* KTTitbit::ElementDisplayable() const
{
    KTSpriteWorld* world = KTSpriteWorld::Current();
    return world && m_element >= 0 ? world->ElementDisplayable(m_element) : nullptr;
}

bool KTTitbit::FlightStep(uint32_t finalAnimation, uint32_t mode)
{
    return m_sprite->FollowMotionTargets(m_animation, finalAnimation, mode, false) == PlayResult::CycleEnd;
}

// Advances the titbit by one tick. Looping types return false when their first cycle ends, and a
// number does so once it has risen far enough. Flights return true throughout and are only taken
// off display at their end.
bool KTTitbit::Hourglass()
{
    KTSprite& sprite = *m_sprite;
    KTPositionInterface& p = sprite.placement;
    // Asked at the call, not once per titbit: frames are played in pairs while targets remain,
    // picture and shadow, and singly after that.
    const auto flightMode = [&p]() {
        return p.motionTargets.empty() ? PlayMode::OnceHold : PlayMode::PairsOnceHold;
    };
    switch (m_type) {
        case KTTitbitType::CementSplinters:
        case KTTitbitType::Confetti:
        case KTTitbitType::Grenade:
            return sprite.AdvanceAnimation(PlayMode::Loop) != PlayResult::CycleEnd;
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
        case 10:
        case 11:
            if (FlightStep(m_animation + 5, flightMode())) SetDisplayed(false, false);
            return true;
        case KTTitbitType::BloodFront:
        case KTTitbitType::BloodBack: {
            KTSpriteWorld* world = KTSpriteWorld::Current();
            // When the element has no sprite any more, the blood stays at its last place and plays
            // on.
            if (KTSprite* followed = world && m_element >= 0 ? world->ElementSprite(m_element) : nullptr) {
                p.worldPosition = followed->placement.worldPosition;
                p.layer = followed->placement.layer;
                p.placementFlags = KTPlacementValid::World;
                p.Update();
            }
            // Directions 12 to 15 and 0 to 3 form the front half. The two blood types take
            // opposite sides: for direction 2 BloodFront is put before the element and BloodBack
            // behind it, for direction 6 the other way round.
            const bool front = p.direction < 4 || p.direction >= 12;
            const bool before = m_type == KTTitbitType::BloodFront ? front : !front;
            sprite.SetDepth(ElementDisplayable(), before);
            return sprite.AdvanceAnimation(PlayMode::Loop) != PlayResult::CycleEnd;
        }
        case KTTitbitType::RisingNumber:
            p.worldPosition = QFVector3(p.worldPosition.x + p.worldMotionVector.x,
                                        p.worldPosition.y + p.worldMotionVector.y,
                                        p.worldPosition.z + p.worldMotionVector.z);
            p.placementFlags = KTPlacementValid::World;
            p.Update();
            sprite.SetDepth(ElementDisplayable(), false);
            // The limit itself still counts as rising; the first tick beyond it returns false.
            return p.worldPosition.z - m_start.z <= RiseLimit;
        case KTTitbitType::SpentBullet: {
            uint32_t mode = PlayMode::OnceHold;
            if (!p.motionTargets.empty()) {
                // A bullet turns by one of the sixteen directions at each tick while targets
                // remain, going from 15 back to 0, and keeps its last direction once they are used
                // up.
                p.direction = p.targetDirection = (p.direction + 1) & 15;
                mode = PlayMode::PairsOnceHold;
            }
            // Unlike the splinters, a bullet has no separate final animation, so its flight
            // animation is passed for both.
            if (FlightStep(m_animation, mode)) SetDisplayed(false, false);
            return true;
        }
        default:
            ReportError(false, kSource, __LINE__, "Unknown titbit type %d (Hourglass)", m_type);
            FlightStep(m_animation + 5, flightMode());
            return true;
    }
}

float KTTitbit::GetDepth() { return m_sprite->depth; }

void KTTitbit::Display()
{
    const KTSpriteWorld* world = KTSpriteWorld::Current();
    // Without a world the default scene is used: surface 0 and a default view box.
    const KTSpriteWorld::Scene scene = world ? world->CurrentScene() : KTSpriteWorld::Scene{};
    Display(scene.surface, scene.view, scene.origin);
}

void KTTitbit::Display(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoPoint2D& origin)
{
    // Drawn first, so that the splinter covers its own shadow. Once the targets are used up there
    // is no shadow frame to draw.
    if (IsFlyingSplinter(m_type) && !m_sprite->placement.motionTargets.empty())
        DrawShadow(target, view, origin);
    if (m_type == KTTitbitType::RisingNumber) {
        DrawNumber(view, origin);
        return;
    }
    // Comes before DrawSprite and its view test, so a frame's sound is played for a titbit out of
    // view too.
    if (const uint16_t sound = m_sprite->GetFrameSoundEvent())
        if (KTTitbitSounds* sounds = m_manager.Sounds())
            sounds->PlayElementSound(sound, m_sprite->placement.mapPosition,
                                     static_cast<uint8_t>(m_sprite->placement.placementFlags));
    DrawSprite(target, view, origin);
}

namespace {

// The surface cleared to the colour key, so that only the new frame shows.
void ClearSurface(int32_t surface)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    const KTFrameHolder* frames = KTFrameHolder::Instance();
    if (draw && frames) draw->Fill(surface, nullptr, frames->GetColourKey(), 0);
}

KTRenderParams ParamsFor(int32_t type, int32_t surface)
{
    KTRenderParams params;
    params.surface = static_cast<uint32_t>(surface);
    params.masking = 1;
    params.maskSource = type == KTTitbitType::BloodFront || type == KTTitbitType::BloodBack ? 0 : 1;
    return params;
}

}  // namespace

// While in flight, a frame is followed by its shadow: with frame 4 showing, frame 5 is the shadow.
// It is drawn at the floor below the sprite. Nothing is drawn when the row has no such following
// frame, or when there is no grid to find the floor with.
void KTTitbit::DrawShadow(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoPoint2D& origin)
{
    KTSprite& sprite = *m_sprite;
    if (m_surface < 0 || !sprite.grid || sprite.row >= sprite.RowCount() ||
        sprite.frame + 1 >= sprite.GetFrameCount(sprite.row))
        return;
    const KTSpritePlaceKeeper keep(sprite);
    const uint32_t frame = sprite.frame;
    sprite.PlaceOnFloorBelow(*sprite.grid);
    // The sprite's frame is changed only for the drawing and put back on the last line, so nothing
    // in between may return early.
    sprite.frame = frame + 1;
    if (sprite.IsInView(view)) {
        // Shadow and picture share the one surface. The shadow has to be blitted to the target
        // before DrawSprite clears the surface for the picture.
        ClearSurface(m_surface);
        sprite.Draw(ParamsFor(m_type, m_surface));
        QFGeoBoundingBox2D source, destination;
        const KTSpriteWorld* w = KTSpriteWorld::Current();
        if (sprite.ClipToView(view, source, destination, origin))
            m_manager.Canvas().BlitSoftware(m_surface, source, target, destination,
                                            w ? w->GetShadowColour() : 0, ShadowAlpha, QFBLIT_COLORKEY);
    }
    sprite.frame = frame;
}

void KTTitbit::DrawSprite(int32_t target, const QFGeoBoundingBox2D& view, const QFGeoPoint2D& origin)
{
    KTSprite& sprite = *m_sprite;
    if (m_surface < 0 || !sprite.IsInView(view)) return;
    ClearSurface(m_surface);
    sprite.Draw(ParamsFor(m_type, m_surface));
    QFGeoBoundingBox2D source, destination;
    if (!sprite.ClipToView(view, source, destination, origin)) return;
    KTLevelCanvas& canvas = m_manager.Canvas();
    if (m_type >= 0 && m_type <= 11) {
        // UpdateDisplayState is called only here, so a splinter out of view does not reach it.
        canvas.BlitTranslucent(m_surface, source, target, destination, UpdateDisplayState(), QFBLIT_COLORKEY);
    } else if (m_type == KTTitbitType::Grenade) {
        canvas.AlphaBlit(m_surface, source, target, destination, m_surface, GrenadeAlphaValue);
    } else {
        canvas.BlitSoftware(m_surface, source, target, destination, SoftwareBlitValue, ShadowAlpha,
                            QFBLIT_COLORKEY);
    }
}

// The element's position now, plus the distance the number has moved since its start, so the
// number goes along with a moving element. Started at z 40 and now at 52, over an element at z 10,
// it is shown at 22. Without an element it uses its own position.
QFVector3 KTTitbit::NumberPoint() const
{
    const KTPositionInterface& p = m_sprite->placement;
    KTSpriteWorld* world = KTSpriteWorld::Current();
    const KTSprite* followed = world && m_element >= 0 ? world->ElementSprite(m_element) : nullptr;
    if (!followed) return p.worldPosition;
    const QFVector3& at = followed->placement.worldPosition;
    return QFVector3(at.x + p.worldPosition.x - m_start.x, at.y + p.worldPosition.y - m_start.y,
                     at.z + p.worldPosition.z - m_start.z);
}

void KTTitbit::DrawNumber(const QFGeoBoundingBox2D& view, const QFGeoPoint2D& origin)
{
    const QFVector3 point = NumberPoint();
    // Height moves a point up the screen, so z is taken from y. The point (300, 200, 50) in a view
    // starting at (100, 100) with origin (0, 0) lands at (200, 50), and the box is centred there.
    const float x = point.x - view.min.x + origin.x, y = point.y - point.z - view.min.y + origin.y;
    const QFGeoBoundingBox2D box(x - NumberBoxHalfWidth, y - NumberBoxHalfHeight, x + NumberBoxHalfWidth,
                                 y + NumberBoxHalfHeight);
    m_manager.DrawText(std::to_string(m_value), box, kNumberLayoutFlags, false);
}

// The order is the file format: the sprite, four 32-bit fields, then the base part. The fields go
// through locals, so if one of them fails, none of the four members has changed.
bool KTTitbit::Serialize(QFFile& file)
{
    if (!m_sprite->Serialize(file)) return false;
    int32_t element = m_element;
    // Value and type travel as unsigned and are cast back afterwards, which keeps negative
    // numbers: -1 is stored as 4294967295 and returns as -1.
    uint32_t animation = m_animation, value = static_cast<uint32_t>(m_value),
             type = static_cast<uint32_t>(m_type);
    if (!Field(file, element) || !Field(file, animation) || !Field(file, value) || !Field(file, type))
        return Failed(file);
    m_element = element;
    m_animation = animation;
    m_value = static_cast<int32_t>(value);
    m_type = static_cast<int32_t>(type);
    return IDisplayable::Serialize(file);
}

/*
 * Builds animation scripts in memory and writes them as files. A script holds profiles, a profile
 * its animations and an animation its frames; SpriteScript::Bytes flattens that tree and
 * WriteSpriteScript puts the bytes under a scrambled name. The demo builders take their frame
 * numbers from the sprite bank's numbering functions, so scripts and bank agree as long as both go
 * through those functions. The demo's animations come in runs of 16 with the same id, one per
 * direction. Each demo writer builds its scripts first, then writes file by file and stops at the
 * first failure, leaving earlier files in place.
 */
#include "tools/SpriteScriptFiles.h"

#include <system_error>
#include <utility>

#include "game/app/KTToolbox.h"
#include "tools/ByteWriter.h"
#include "tools/FileWriting.h"
#include "tools/SpriteBankFiles.h"

namespace fixtures {

namespace {

// Size of the name field in a profile: up to 31 characters and at least one zero.
constexpr size_t kNameField = 32;

// Writes one frame's fields in file order. The casts keep the bits of negative values, so a step
// of -3 goes out as 0xFFFD.
void Frame(ByteWriter& w, const ScriptFrame& f)
{
    w.U32(f.number).U16(f.duration).U16(uint16_t(f.step)).U16(uint16_t(f.x)).U16(uint16_t(f.y)).U16(f.sound);
}

}  // namespace

// Each count is written ahead of its list and no offsets are stored, so a reader can only find a
// profile by walking through everything before it. The counts are cut to 16 bits: no list may hold
// more than 65535 entries.
std::string SpriteScript::Bytes() const
{
    ByteWriter w;
    w.U32(stamp).U16(uint16_t(profiles.size()));
    for (const ScriptProfile& p : profiles) {
        // Cutting to 31 before padding to 32 guarantees the closing zero: a name of 40 characters
        // keeps its first 31, and an empty one becomes 32 zeros.
        std::string name = p.name.substr(0, kNameField - 1);
        name.resize(kNameField, '\0');
        w.Bytes(name).U16(uint16_t(p.animations.size())).U16(p.width).U16(p.height);
        w.U32(uint32_t(p.originX)).U32(uint32_t(p.originY));
        for (const ScriptAnimation& a : p.animations) {
            w.U16(uint16_t(a.frames.size()))
                .U16(a.keyFrame)
                .U32(uint32_t(a.anchorX))
                .U32(uint32_t(a.anchorY));
            // The id comes after the anchors, directly before the frames; the order of these
            // writes is the file format.
            w.U16(a.id);
            for (const ScriptFrame& f : a.frames) Frame(w, f);
        }
    }
    return w.Str();
}

// The extension is added before scrambling and so is scrambled with the name, while root and
// folder stay as given.
std::filesystem::path SpriteScriptPath(const std::filesystem::path& root, const std::string& folder,
                                       const std::string& name)
{
    return root / folder / ScrambleFileName(name + ".lws");
}

bool WriteSpriteScript(const std::filesystem::path& root, const std::string& folder, const std::string& name,
                       const SpriteScript& script, std::string& error)
{
    return WriteFileBytes(SpriteScriptPath(root, folder, name), script.Bytes(), error);
}

// An animation over consecutive frame numbers: first 4 and count 3 give frames 4, 5 and 6, all
// with the same duration and step and no offset or sound. A count of 0 gives an animation without
// frames. The key frame keeps its default, so callers that need one set it afterwards.
ScriptAnimation RunOfFrames(uint16_t id, uint32_t first, uint32_t count, uint16_t duration, int16_t step)
{
    ScriptAnimation a;
    a.id = id;
    for (uint32_t i = 0; i < count; ++i) a.frames.push_back(ScriptFrame{first + i, duration, step, 0, 0, 0});
    return a;
}

// Each name here needs its branch in SpriteScriptCase, which returns false for a name it doesn't
// know.
std::vector<std::string> SpriteScriptCaseNames()
{
    return {"two-profiles", "duplicate-id", "durations", "negative-step", "odd-even"};
}

// The script is emptied before the name is looked at, so an unknown name returns false and leaves
// an empty script, not the caller's old one.
bool SpriteScriptCase(const std::string& name, SpriteScript& script)
{
    script = SpriteScript{};
    ScriptProfile p;
    p.name = "case";
    p.width = 24;
    p.height = 48;
    p.originX = 12;
    p.originY = 44;
    if (name == "two-profiles") {
        p.name = "first";
        p.animations = {RunOfFrames(0, 0, 2, 1, 1)};
        // A copy, so the height of 48 and the origin (12, 44) carry over; name, width and
        // animations are replaced below.
        ScriptProfile second = p;
        second.name = "second";
        second.width = 40;
        second.animations = {RunOfFrames(0, 4, 3, 0, 2), RunOfFrames(1, 8, 1, 0, 0)};
        script.profiles = {p, second};
        // Returns here because the shared ending below would replace both profiles with p alone.
        return true;
    }
    if (name == "duplicate-id") {
        // Both have id 5 but differ in frames (0 to 2 against 3 to 5) and in key frame, which
        // shows which of the two a lookup has picked.
        ScriptAnimation a = RunOfFrames(5, 0, 3, 0, 0), b = RunOfFrames(5, 3, 3, 0, 0);
        a.keyFrame = 1;
        b.keyFrame = 2;
        p.animations = {a, b};
    } else if (name == "durations") {
        // The second frame gets its own duration and step, so the two frames differ in both: 0 and
        // 3, then 1 and 5.
        ScriptAnimation a = RunOfFrames(1, 0, 2, 0, 3);
        a.frames[1].duration = 1;
        a.frames[1].step = 5;
        p.animations = {a};
    } else if (name == "negative-step") {
        p.animations = {RunOfFrames(2, 0, 1, 0, -3)};
    } else if (name == "odd-even") {
        // One animation of three frames and one of four.
        p.animations = {RunOfFrames(3, 0, 3, 0, 0), RunOfFrames(4, 0, 4, 0, 0)};
    } else {
        return false;
    }
    script.profiles = {p};
    return true;
}

// The prefix of each name decides its kind of figure in DemoHumanKind; a new name with another
// prefix would be drawn as a gangster.
std::vector<std::string> DemoHumanProfiles()
{
    return {"gangster_2", "gangster_3", "gangster_4", "fed_2",     "fed_3",
            "fed_4",      "man_1",      "woman_1",    "reporter_1"};
}

DemoFigureKind DemoHumanKind(const std::string& profile)
{
    // rfind from position 0 can match only at the very start, so "woman_1" isn't taken for "man_".
    const auto starts = [&profile](const char* prefix) { return profile.rfind(prefix, 0) == 0; };
    if (starts("fed_")) return DemoFigureKind::Police;
    if (starts("man_")) return DemoFigureKind::Man;
    if (starts("woman_")) return DemoFigureKind::Woman;
    if (starts("reporter_")) return DemoFigureKind::Reporter;
    return DemoFigureKind::Gangster;
}

// Every profile gets the full set of animations in the same order: standing ids, door ids, then
// moving ids, each id with its 16 directions. Profiles of the same kind differ only in name.
SpriteScript DemoHumansScript()
{
    // Each animation's 16 rows follow one another, direction 0 first. The figure stands on its
    // feet: the origin is the middle of its lowest row. Each profile plays the frames of its
    // kind of figure.
    const auto animationsOf = [](DemoFigureKind kind) {
        std::vector<ScriptAnimation> animations;
        for (uint16_t id : kDemoStandingAnimations)
            for (uint32_t d = 0; d < kDemoDirections; ++d) {
                ScriptAnimation stand;
                stand.id = id;
                // A change of posture shows the figure standing, then crouching (or the other
                // way round) from its second frame.
                for (uint32_t phase = 0; phase < kDemoIdlePhases; ++phase) {
                    // Over phases 0 to 3, an id that gets down shows standing, then three
                    // crouching frames; one that stands up shows two crouching frames, then two
                    // standing. An id that DemoCrouches accepts is crouched throughout.
                    const bool crouched = DemoCrouches(id) || (DemoGetsDown(id) && phase > 0) ||
                                          (DemoStandsUp(id) && phase < 2);
                    // Crouching has no breath frames, so step -1 picks the same still frame in
                    // each crouched phase. Standing, the phase counts: a gangster in direction 4
                    // and phase 2 has frame 96 + 4 * 3 + 2 - 1 = 109.
                    const uint32_t number =
                        crouched ? DemoCrouchedFrame(d, -1, kind) : DemoIdleFrame(d, phase, kind);
                    stand.frames.push_back(ScriptFrame{number, 7, 0, 0, 0, 0});
                }
                animations.push_back(stand);
            }
        for (uint16_t id : kDemoDoorAnimations)
            for (uint32_t d = 0; d < kDemoDirections; ++d) {
                ScriptAnimation push;
                push.id = id;
                push.keyFrame = 2;
                for (uint32_t phase = 0; phase < kDemoIdlePhases; ++phase)
                    push.frames.push_back(ScriptFrame{DemoIdleFrame(d, phase, kind), 4, 0, 0, 0, 0});
                animations.push_back(push);
            }
        for (uint16_t id : kDemoMovingAnimations)
            for (uint32_t d = 0; d < kDemoDirections; ++d) {
                const bool run = DemoRuns(id);
                // Relies on the bank keeping the steps of one direction next to each other: a
                // gangster in direction 3 starts at 16 + 3 * 4 = 28 and walks through 28 to 31.
                // Running has shorter frames and a longer step than the other movements.
                ScriptAnimation a =
                    RunOfFrames(id, DemoWalkingFrame(d, 0, kind), kDemoWalkSteps, run ? 1 : 3, run ? 6 : 3);
                // Only the frame numbers change; duration and step stay those of the run built
                // above. For a gangster in direction 0 the numbers become 700 to 703.
                if (DemoCrouches(id))
                    for (uint32_t step = 0; step < kDemoWalkSteps; ++step)
                        a.frames[step].number = DemoCrouchedFrame(d, int32_t(step), kind);
                a.keyFrame = 2;
                animations.push_back(a);
            }
        return animations;
    };
    SpriteScript script;
    for (const std::string& name : DemoHumanProfiles()) {
        ScriptProfile p;
        p.name = name;
        p.width = uint16_t(kDemoFigureWidth);
        p.height = uint16_t(kDemoFigureHeight);
        p.originX = int32_t(kDemoFigureWidth / 2);
        // 48 - 4 = 44, so the origin (12, 44) lies inside the frame, not on its bottom edge.
        p.originY = int32_t(kDemoFigureHeight - 4);
        p.animations = animationsOf(DemoHumanKind(name));
        script.profiles.push_back(p);
    }
    return script;
}

// These names serve twice: as script files in WriteDemoHumans and, with " Weapon" added, as
// profiles in DemoObjectScripts. A name added here reaches both.
std::vector<std::string> DemoHumanFigures()
{
    return {"MAFIA Short", "MAFIA Tall", "MAFIA Elegant", "MAFIA Scarvo",
            "MAFIA Geant", "COP Geant",  "COP Velk"};
}

// Every figure's file holds the same complete script as the main one, with all the human profiles
// in it.
bool WriteDemoHumans(const std::filesystem::path& root, std::string& error)
{
    const SpriteScript humans = DemoHumansScript();
    if (!WriteSpriteScript(root, "Data/Characters", kDemoHumansScript, humans, error)) return false;
    for (const std::string& figure : DemoHumanFigures())
        if (!WriteSpriteScript(root, "Data/Characters", figure, humans, error)) return false;
    return true;
}

std::vector<DemoTitbitScript> DemoObjectScripts()
{
    using F = DemoObjectFrame;
    // Appends the same frames 16 times under one id, since these pictures look alike from every
    // direction.
    const auto rows = [](uint16_t id, std::vector<ScriptFrame> frames, std::vector<ScriptAnimation>& out) {
        for (uint32_t d = 0; d < kDemoDirections; ++d) {
            ScriptAnimation a;
            a.id = id;
            a.frames = frames;
            out.push_back(a);
        }
    };
    const auto frame = [](uint32_t number, uint16_t duration) {
        return ScriptFrame{number, duration, 0, 0, 0, 0};
    };
    const auto small = [](const std::string& name, std::vector<ScriptAnimation> animations, int32_t originY) {
        ScriptProfile p;
        p.name = name;
        p.width = 16;
        p.height = 16;
        p.originX = 8;
        p.originY = originY;
        p.animations = std::move(animations);
        return p;
    };
    // The casing's shadow serves all the lying objects and the thrown grenade.
    const uint32_t shadow = DemoTitbitFrameNumber(DemoTitbitFrame::CasingShadow);
    SpriteScript objects;
    const std::pair<const char*, F> lying[] = {{"Revolver", F::Revolver},
                                               {"Bullets", F::Ammo},
                                               {"Knife", F::Knife},
                                               {"Grenade", F::Grenade},
                                               {"Marksman", F::Upgrade}};
    for (const auto& [name, picture] : lying) {
        const uint32_t number = DemoObjectFrameNumber(picture);
        std::vector<ScriptAnimation> animations;
        rows(0, {frame(number, 0)}, animations);
        rows(530, {frame(number, 0)}, animations);
        // Animation 530 is the picture alone; 531 has the shadow as its second frame.
        rows(531, {frame(number, 0), frame(shadow, 0)}, animations);
        objects.profiles.push_back(small(name, animations, 8));
    }
    // In the hand: about the height of a figure's hand above its feet.
    std::vector<ScriptAnimation> held;
    const uint32_t inHand = DemoObjectFrameNumber(F::Held);
    // Frame count and duration repeat those of the standing animations in DemoHumansScript, as the
    // door and moving rows below repeat theirs. Change both together, or the weapon falls out of
    // step with the figure.
    for (uint16_t id : kDemoStandingAnimations)
        rows(id, std::vector<ScriptFrame>(kDemoIdlePhases, frame(inHand, 7)), held);
    rows(kDemoDoorWithRevolverAnimation, std::vector<ScriptFrame>(kDemoIdlePhases, frame(inHand, 4)), held);
    for (uint16_t id : kDemoMovingAnimations) {
        const bool run = DemoRuns(id);
        rows(id, std::vector<ScriptFrame>(kDemoWalkSteps, frame(inHand, run ? 1 : 3)), held);
    }
    for (ScriptAnimation& a : held) {
        a.keyFrame = a.frames.size() == kDemoWalkSteps ? 2 : 0;
        // A crouching figure's hand is lower by the crouch.
        if (DemoCrouches(a.id))
            for (ScriptFrame& f : a.frames) f.y = int16_t(kDemoCrouchDrop);
    }
    SpriteScript weapons;
    // An origin at row 28 lies below the 16-row frame, which raises the picture above the figure's
    // feet.
    for (const std::string& figure : DemoHumanFigures())
        weapons.profiles.push_back(small(figure + " Weapon", held, 28));
    std::vector<ScriptAnimation> flying;
    const uint32_t grenade = DemoObjectFrameNumber(F::Grenade);
    rows(530, {frame(grenade, 0)}, flying);
    rows(531, {frame(grenade, 0), frame(shadow, 0)}, flying);
    SpriteScript thrown;
    thrown.profiles.push_back(small("BONUS ThrowingGrenade", flying, 8));
    // Each entry pairs a file name with its script; WriteDemoObjects writes one file for each.
    return {{kDemoObjectsScript, objects}, {"Weapons", weapons}, {"Grenade", thrown}};
}

bool WriteDemoObjects(const std::filesystem::path& root, std::string& error)
{
    for (const DemoTitbitScript& s : DemoObjectScripts())
        if (!WriteSpriteScript(root, "Data/Characters", s.file, s.script, error)) return false;
    return true;
}

std::vector<DemoTitbitScript> DemoTitbitScripts()
{
    using F = DemoTitbitFrame;
    // Turns titbit pictures into frames of equal duration. Their offsets stay 0 here and are set
    // by the animation lambda below.
    const auto frames = [](std::initializer_list<F> list, uint16_t duration) {
        std::vector<ScriptFrame> out;
        for (F f : list) out.push_back(ScriptFrame{DemoTitbitFrameNumber(f), duration, 0, 0, 0, 0});
        return out;
    };
    // Every direction the same frames, each centred on the profile's origin (8, 8).
    const auto animation = [](uint16_t id, const std::vector<ScriptFrame>& row,
                              std::vector<ScriptAnimation>& out) {
        for (uint32_t d = 0; d < kDemoDirections; ++d) {
            ScriptAnimation a;
            a.id = id;
            a.frames = row;
            for (ScriptFrame& f : a.frames) {
                // Gets the picture back from the frame number, only to learn its size. That works
                // because titbit frames are numbered in enum order from Shard, so the row may hold
                // no frames from outside that enum.
                const Picture565 p = DemoTitbitPicture(
                    static_cast<DemoTitbitFrame>(f.number - DemoTitbitFrameNumber(DemoTitbitFrame::Shard)));
                // Half the size is rounded down: a picture 5 wide and 4 high would get the offset
                // (6, 6).
                f.x = int16_t(8 - int32_t(p.width) / 2);
                f.y = int16_t(8 - int32_t(p.height) / 2);
            }
            out.push_back(a);
        }
    };
    const auto profile = [](const std::string& name, std::vector<ScriptAnimation> animations) {
        SpriteScript script;
        ScriptProfile p;
        p.name = name;
        p.width = 16;
        p.height = 16;
        p.originX = 8;
        p.originY = 8;
        p.animations = std::move(animations);
        script.profiles.push_back(p);
        return script;
    };
    std::vector<ScriptAnimation> splinters, grenade, blood, bullet;
    // Ids 510 to 513 alternate between two shards, each followed by its shadow; 515 to 518 below
    // hold a single shard and shadow. Id 514 gets no animation.
    for (uint16_t id = 510; id < 514; ++id) {
        animation(id, frames({F::Shard, F::ShardShadow, F::ShardTurned, F::ShardTurnedShadow}, 1), splinters);
    }
    for (uint16_t id = 515; id < 519; ++id) animation(id, frames({F::Shard, F::ShardShadow}, 0), splinters);
    animation(535, frames({F::Grenade, F::Grenade, F::GrenadeFlash}, 4), grenade);
    animation(500, frames({F::BloodDrop, F::BloodSplash, F::BloodPool}, 3), blood);
    animation(501, frames({F::BloodDrop, F::BloodSplash, F::BloodPool}, 3), blood);
    animation(531, frames({F::Casing, F::CasingShadow}, 0), bullet);
    // A fired bullet's impact on the scenery: a puff of shards.
    animation(530, frames({F::Shard, F::ShardTurned, F::Shard}, kDemoImpactFrameTicks - 1), bullet);
    // The first string is the file name and the second the profile's name inside it. The splinters
    // go into two files, which works because the profile lambda takes its animations by value and
    // leaves the original intact.
    return {{"splinter window", profile("Eclats d'objets", splinters)},
            {"splinter grenade", profile("Eclats d'objets", splinters)},
            {"grenade", profile("Grenade", grenade)},
            {"blood_red", profile("Sang Rouge", blood)},
            {"Bullet", profile("Bullet", bullet)}};
}

bool WriteDemoTitbits(const std::filesystem::path& root, std::string& error)
{
    for (const DemoTitbitScript& s : DemoTitbitScripts())
        if (!WriteSpriteScript(root, "Data/Characters", s.file, s.script, error)) return false;
    return true;
}

namespace {
// Builds one animation and returns 16 copies of it, so that every direction has a row.
std::vector<ScriptAnimation> DemoEffectRows(uint16_t id, std::initializer_list<DemoEffectFrame> list,
                                            uint16_t duration)
{
    ScriptAnimation a;
    a.id = id;
    for (DemoEffectFrame f : list)
        a.frames.push_back(ScriptFrame{DemoEffectFrameNumber(f), duration, 0, 0, 0, 0});
    return std::vector<ScriptAnimation>(kDemoDirections, a);
}
}  // namespace

SpriteScript DemoEffectsScript()
{
    using F = DemoEffectFrame;
    const auto rows = [](std::initializer_list<F> list, uint16_t duration) {
        return DemoEffectRows(0, list, duration);
    };
    ScriptProfile glow;
    glow.name = "glow";
    glow.width = 24;
    glow.height = 24;
    // The cycle swells to Glow4 and shrinks back to Glow2. GlowStart isn't repeated at the end, so
    // a loop shows it once per round.
    glow.animations = rows({F::GlowStart, F::Glow1, F::Glow2, F::Glow3, F::Glow4, F::Glow3, F::Glow2}, 4);
    ScriptProfile cart;
    cart.name = "cart";
    cart.width = 40;
    cart.height = 24;
    cart.animations = rows({F::Cart}, 0);
    // The demo's lever: intact (row 0) as the closed hatch, worked as the open one.
    ScriptProfile target;
    target.name = "target";
    target.width = 24;
    target.height = 24;
    target.animations = rows({F::HatchClosed}, 0);
    const std::vector<ScriptAnimation> worked = DemoEffectRows(1, {F::HatchOpen}, 0);
    // Appended after the 16 rows of id 0, so the worked state takes up rows 16 to 31.
    target.animations.insert(target.animations.end(), worked.begin(), worked.end());
    SpriteScript script;
    script.profiles = {glow, cart, target};
    return script;
}

// Ids 1 and 2 hold the door closed and open, 3 opens it and 4 plays the same frames backwards; 5
// and 6 are the hatch closed and open. All share one profile, so the hatch uses the door's 24 x 32
// frame.
SpriteScript DemoPatchesScript()
{
    using F = DemoEffectFrame;
    ScriptProfile door;
    door.name = "door";
    door.width = 24;
    door.height = 32;
    const std::pair<uint16_t, std::vector<F>> animations[] = {
        {1, {F::DoorClosed}},
        {2, {F::DoorOpen}},
        {3, {F::DoorClosed, F::DoorHalf, F::DoorOpen}},
        {4, {F::DoorOpen, F::DoorHalf, F::DoorClosed}},
        {5, {F::HatchClosed}},
        {6, {F::HatchOpen}},
    };
    for (const auto& [id, frames] : animations) {
        ScriptAnimation a;
        a.id = id;
        for (F f : frames) a.frames.push_back(ScriptFrame{DemoEffectFrameNumber(f), 4, 0, 0, 0, 0});
        // Inserts 16 copies at the end, which keeps the rows grouped by id in the order of the
        // table.
        door.animations.insert(door.animations.end(), kDemoDirections, a);
    }
    SpriteScript script;
    script.profiles = {door};
    return script;
}

// The patches are written only if the effects were, so error describes the first failure.
bool WriteDemoEffects(const std::filesystem::path& root, std::string& error)
{
    return WriteSpriteScript(root, "Data/Animations", kDemoEffectsScript, DemoEffectsScript(), error) &&
           WriteSpriteScript(root, "Data/Animations", "patches", DemoPatchesScript(), error);
}

}  // namespace fixtures

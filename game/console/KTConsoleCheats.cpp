/*
 * Carries out the console's cheat commands on the running mission's world. Each handler that
 * touches the world fetches it from the console and returns when there is none; the helpers then
 * turn ids into elements of the wanted class, strike them, send them away or give them objects.
 * Ids rather than pointers are carried through the loops, because an action may change the world's
 * lists. Words arrive split and upper-cased by the console, with the command itself first, so
 * arguments are compared in upper case.
 */
#include "game/console/KTConsoleCheats.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "game/app/KTCodes.h"
#include "game/app/KTToolbox.h"
#include "game/console/KTCheatConsole.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTArtificialIntelligence.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTFastFindGrid.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sprites/KTFrameDictionary.h"
#include "game/world/KTEngine.h"

namespace {

using Words = KTConsoleCheats::Words;

constexpr const char* kNoViewCone = "Please enable view cone of a NPC before using this command.";
// The commands' own sequence elements: a damage command, and the idle command that follows a
// knock-out, each in the first group of a sequence of its own.
constexpr int32_t kGroup = 1;
constexpr int32_t kNone = KTSequenceElement::NoElement;
// What the console's knock-outs and killings hit with, and the NPCs' detection of a new object.
constexpr int32_t kStun = 100;
constexpr int32_t kHadesLife = 200;
constexpr uint32_t kObjectCategory = 2;
constexpr uint32_t kEveryNpc = 31;
constexpr int32_t kFullMagazine = 100;
// Packed with the first letter in the lowest byte, the layout TagFromString gives for "GREN".
constexpr uint32_t kGrenade = uint32_t('G') | uint32_t('R') << 8 | uint32_t('E') << 16 | uint32_t('N') << 24;

// The world's element of that id as the class it is, null when it is none of it.
template <class Element>
Element* As(KTEngine& world, int32_t id)
{
    // An unknown id and an element of another class both give null, so callers need a single
    // check.
    KTWorldElement* element = world.FindById(id);
    return element ? dynamic_cast<Element*>(element->AsElement()) : nullptr;
}

void Damage(KTEngine& world, int32_t id, int32_t life, int32_t stun)
{
    // The blow is handed to the sequence manager as an element of its own, unlike in StrikeDown,
    // which calls OnHit directly.
    world.SequenceManager().CreateSequence(std::make_unique<KTSequenceElementDamage>(
        kGroup, static_cast<int32_t>(ActorCommand::Hit), id, kNone, kNone, life, stun, 0.0f));
}

// The blow at once, the posture, and the idle command that leaves the human lying.
void StrikeDown(KTEngine& world, KTElementActorHuman& human, int32_t life, int32_t stun, uint16_t posture)
{
    // The posture is set after the hit, so it replaces whatever posture the hit itself leaves.
    human.OnHit(life, stun, kNone, kNone);
    human.SetPosture(posture);
    world.SequenceManager().CreateSequence(
        std::make_unique<KTSequenceElement>(kGroup, static_cast<int32_t>(ActorCommand::Idle), human.Id()));
}

// The NPC whose view cone the world shows, null for none.
KTElementActorNPC* ViewConeNpc(KTEngine& world)
{
    return As<KTElementActorNPC>(world, world.View().InspectedElement());
}

// Ids are copied first: what the commands do may change the world's lists.
template <class Element, class Each>
void ForEach(KTEngine& world, std::vector<int32_t> ids, Each each)
{
    // Each id is looked up again on its turn, so an element that an earlier step removed, or one
    // of another class, is passed over.
    for (int32_t id : ids)
        if (Element* element = As<Element>(world, id)) each(*element);
}

void SendAway(KTElementActorNPC& npc)
{
    // Leaving takes both the deactivation and the flag; OnHonolulu has to undo the two together.
    npc.SetActivated(false);
    npc.AI().SetMoveResultFlags(KTArtificialIntelligence::AwayFlag);
}

// A new object of the profile lying at the origin, in the world; null when it cannot be made.
KTElementObject* NewObject(KTEngine& world, const KTObjectProfile* profile)
{
    auto* object = new KTElementObject(KTElementKind::Object, false);
    // Success needs a completed initialisation and a place in the world's list. After a failure
    // the object is deleted only if the world does not list it, since deleting a listed one would
    // leave the world with a dangling pointer.
    if (!object->InitFromProfile(profile, nullptr, &world, 0) || world.IndexOf(object) < 0) {
        if (world.IndexOf(object) < 0) delete object;
        return nullptr;
    }
    return object;
}

void Discard(KTEngine& world, KTElementObject* object)
{
    // Taken out of the world before it is freed, so that the list does not keep a pointer to freed
    // memory. The caller must not use the object afterwards.
    world.RemoveElement(object, true, false);
    delete object;
}

// The player character takes the object when it may collect it.
bool Offer(KTElementActorHuman& pc, KTElementObject& object)
{
    // CollectObject runs only after CanCollect agrees, and a negative result from it counts as a
    // refusal.
    return pc.CanCollect(object.Id()) && pc.CollectObject(object.Id()) >= 0;
}

const KTObjectProfile* ObjectProfile(uint32_t id)
{
    const KTProfileManager* profiles = KTProfileManager::GetInstance();
    // Id 0 is what TagFromString makes of "NONE", so it finds no profile.
    return profiles && id != 0 ? profiles->FindObjectProfile(id) : nullptr;
}

// Text that does not begin with a number reads as 0.
float Number(const std::string& text) { return std::strtof(text.c_str(), nullptr); }

uint32_t Clamped(float channel, float scale, uint32_t limit)
{
    const float scaled = channel * scale;
    // Written as a negated comparison so that a NaN also gives 0. The limit is applied before the
    // cast, because converting a float too large for the integer type is undefined. With scale 32
    // and limit 31, a channel of 0.5 gives 16 and 1.0 gives 31 instead of 32.
    if (!(scaled > 0.0f)) return 0;
    return std::min(static_cast<uint32_t>(std::min(scaled, float(limit))), limit);
}

}  // namespace

// Shifts the colours of a 16-bit table in place and returns how many entries fell within the hue
// range, even if their value came out the same. In 5-6-5, pure red 0xF800 reads as 31/32 red with
// hue 0; turned by 120 degrees with factors of 1 it becomes 31/32 green, which is 62 of 64 steps,
// or 0x07C0.
uint32_t KTConsoleCheats::Recolour(std::vector<uint16_t>& entries, uint16_t transparent, uint16_t colourKey,
                                   bool is555, const KTChromaShift& shift)
{
    // 5-6-5 keeps six bits of green, 5-5-5 five; the channels are read as fractions below 1.
    const uint32_t greenBits = is555 ? 5 : 6;
    const uint32_t redShift = is555 ? 10 : 11;
    const float greenScale = float(1u << greenBits);
    const uint32_t greenLimit = (1u << greenBits) - 1;
    uint32_t patched = 0;
    for (uint16_t& entry : entries) {
        // These two values mark special pixels instead of colours, so they must keep their exact
        // bits.
        if (entry == transparent || entry == colourKey) continue;
        const float red = float((entry >> redShift) & 31u) / 32.0f;
        const float green = float((entry >> 5) & greenLimit) / greenScale;
        const float blue = float(entry & 31u) / 32.0f;
        float hue = 0.0f, saturation = 0.0f, value = 0.0f;
        RgbToHsv(red, green, blue, hue, saturation, value);
        // Both ends belong to the range, and the test uses the hue before rotation. A start above
        // the end matches nothing, so a range across red, such as 350 to 10, has to be entered as
        // two commands.
        if (hue < shift.startHue || hue > shift.endHue) continue;
        // A turn of any size, either way, lands inside the circle.
        hue = std::fmod(hue + shift.rotation, 360.0f);
        // fmod keeps the sign: hue 30 turned by -90 gives -60, which becomes 300.
        if (hue < 0.0f) hue += 360.0f;
        saturation = std::clamp(saturation * shift.saturation, 0.0f, 1.0f);
        value = std::clamp(value * shift.value, 0.0f, 1.0f);
        float r = red, g = green, b = blue;
        HsvToRgb(hue, saturation, value, r, g, b);
        entry = static_cast<uint16_t>(Clamped(r, 32.0f, 31) << redShift |
                                      Clamped(g, greenScale, greenLimit) << 5 | Clamped(b, 32.0f, 31));
        ++patched;
    }
    return patched;
}

void KTConsoleCheats::OnAware(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    if (!world) return;
    console.Print(" Be aware!");
    ForEach<KTElement>(*world, world->Npcs(), [](KTElement& npc) { npc.PushSeen(); });
    // The ids are gathered before anything is marked, so the element list is not being walked
    // while PushSeen runs.
    std::vector<int32_t> objects;
    for (KTWorldElement* element : world->Elements())
        if (KTElementKind::ClassOf(element->Kind()) == KTElementKind::Object)
            objects.push_back(element->Id());
    ForEach<KTElement>(*world, objects, [](KTElement& object) { object.PushSeen(); });
    world->Grid().RevealAllGreyZones();
}

void KTConsoleCheats::OnTomblard(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    if (!world) return;
    // The NPC list holds more than soldiers, so the kind is tested for each; the others stay on
    // their feet.
    ForEach<KTElementActorNPC>(*world, world->Npcs(), [world](KTElementActorNPC& npc) {
        if (KTElementKind::IsSoldier(npc.Kind()))
            StrikeDown(*world, npc, 0, kStun, KTHumanPosture::Unconscious);
    });
    console.Print("NPCs knocked out !");
}

void KTConsoleCheats::OnNuke(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    if (!world) return;
    console.Print("Nuking ...");
    int32_t count = 0;
    // Walks a copy of the list, since the blows may change the original. The count is of soldiers
    // struck, not of confirmed deaths.
    for (int32_t id : std::vector<int32_t>(world->Soldiers())) {
        Damage(*world, id, KillDamage, KillDamage);
        ++count;
    }
    console.Print(KTCheatConsole::Format("Nuked %i soldiers", count));
}

void KTConsoleCheats::OnMisterSandman(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    if (!world) return;
    // The list is copied for the same reason as in OnNuke, and the closing line appears even when
    // it is empty.
    for (int32_t id : std::vector<int32_t>(world->PlayerCharacters())) Damage(*world, id, NapDamage, 0);
    console.Print("Sweet dreams !");
}

void KTConsoleCheats::OnHallowgate(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    if (!world) return;
    console.Print("Hallowgate");
    const std::vector<int32_t> selected = world->Selection();
    if (selected.empty()) {
        console.Print("You must select at least one PC.");
        return;
    }
    ForEach<KTElementActorPC>(*world, selected, [&](KTElementActorPC& pc) {
        Damage(*world, pc.Id(), ParadiseDamage, 0);
        // A character without a record is struck all the same and announced with an empty name.
        const KTStateHuman* record = pc.CharacterRecord();
        const std::string name = record ? ToNarrowString(record->GetName()) : std::string();
        console.Print(KTCheatConsole::Format("%s has been recalled by Hallowgate.", name.c_str()));
    });
}

void KTConsoleCheats::OnMorpheus(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    if (!world) return;
    console.Print("MORPHEUS");
    KTElementActorNPC* npc = ViewConeNpc(*world);
    if (!npc) {
        console.Print(kNoViewCone);
        return;
    }
    // Stun without life damage, together with the unconscious posture, is what OnWakeUp later
    // reverses.
    StrikeDown(*world, *npc, 0, kStun, KTHumanPosture::Unconscious);
    console.Print("Sleep well...");
}

void KTConsoleCheats::OnHades(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    if (!world) return;
    console.Print("HADES");
    KTElementActorNPC* npc = ViewConeNpc(*world);
    if (!npc) {
        console.Print(kNoViewCone);
        return;
    }
    // Here the whole blow goes to life, 200 points with no stun, and the posture is set to dead
    // whatever life the hit leaves.
    StrikeDown(*world, *npc, kHadesLife, 0, KTHumanPosture::Dead);
    console.Print("Sleep well... forever!");
}

void KTConsoleCheats::OnWakeUp(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    if (!world) return;
    console.Print("Wake up !");
    ForEach<KTElementActorNPC>(*world, world->Npcs(), [](KTElementActorNPC& npc) {
        // Gives back the same 100 points of stun that the knock-outs deal and no life; NPCs who
        // are awake are left alone.
        if (npc.IsUnconscious()) npc.Heal(0, kStun);
    });
}

void KTConsoleCheats::OnHonolulu(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    KTElementActorNPC* npc = world ? ViewConeNpc(*world) : nullptr;
    if (!npc) return;
    console.Print("Honolulu");
    // An active NPC under the view cone is sent away and its id remembered. If the one shown is
    // already inactive, the remembered one is brought back. Only one id is kept, so sending a
    // second NPC away makes the first unreachable for this command.
    if (npc->IsActivated()) {
        console.SetHolidayNpc(npc->Id());
        SendAway(*npc);
        console.Print("Bye, I'm on holiday.");
        return;
    }
    // The one brought back is the one sent away last, whichever NPC's view cone is shown.
    KTElementActorNPC* away = As<KTElementActorNPC>(*world, console.HolidayNpc());
    // Reached with nobody remembered, with an NPC that no longer exists, or with one that is
    // active again.
    if (!away || away->IsActivated()) {
        console.Print("Cheat couldn't be performed. There are two possibilities to do this cheat:");
        console.Print("(1) Enable a view cone, then use this cheat to send this guy to Honolulu");
        console.Print(
            "(2) If (1) already done: Disable view cone, use this cheat to get last guy back from Honolulu.");
        return;
    }
    away->SetActivated(true);
    KTArtificialIntelligence& ai = away->AI();
    // Clears only the away bit and keeps the other flags; the cast is needed because the bitwise
    // operators widen to int.
    ai.moveResultFlags = static_cast<uint8_t>(ai.moveResultFlags & ~KTArtificialIntelligence::AwayFlag);
    console.Print("I'm back!");
}

void KTConsoleCheats::OnLastManStanding(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    if (!world) return;
    console.Print("Last man standing");
    const int32_t hero = world->View().InspectedElement();
    // Any element found under that id will do as the one to spare; if it is not an NPC, all of the
    // world's NPCs are sent away. HONOLULU's remembered id is not touched, so that command cannot
    // bring them back one after another.
    if (!world->FindById(hero)) {
        console.Print(kNoViewCone);
        return;
    }
    ForEach<KTElementActorNPC>(*world, world->Npcs(), [hero](KTElementActorNPC& npc) {
        if (npc.Id() != hero) SendAway(npc);
    });
    console.Print("Lonely hero...");
}

void KTConsoleCheats::OnFullHouse(KTCheatConsole& console, uint32_t, const Words&)
{
    KTEngine* world = console.World();
    if (!world) return;
    console.Print("Ammunition !");
    // Each use flips the world's setting, but the magazines and grenades below are handed out
    // whichever way it goes.
    world->ammunition = world->ammunition ? 0 : 1;
    const KTObjectProfile* grenade = ObjectProfile(kGrenade);
    // Ids are collected first because NewObject adds elements to the world during the second loop;
    // the fresh grenades are thus not visited themselves.
    std::vector<int32_t> ids;
    for (KTWorldElement* element : world->Elements()) ids.push_back(element->Id());
    for (int32_t id : ids) {
        KTWorldElement* element = world->FindById(id);
        if (!element) continue;
        if (auto* object = dynamic_cast<KTElementObject*>(element->AsElement())) {
            const bool gun = object->profile && object->profile->type == KTObjectType::Gun;
            // Only guns whose owner is a player character are filled; guns of NPCs and guns
            // without such an owner keep their count.
            if (gun && As<KTElementActorPC>(*world, object->ownerId)) object->SetObjectCount(kFullMagazine);
            continue;
        }
        auto* pc = dynamic_cast<KTElementActorPC*>(element->AsElement());
        KTElementObject* offered = pc && grenade ? NewObject(*world, grenade) : nullptr;
        if (!offered) continue;
        // Every player character is offered a grenade of its own. One that is taken is made known
        // to the NPCs' detection, and one that is refused leaves the world again.
        if (Offer(*pc, *offered))
            world->AddDetectable(*offered, kObjectCategory, kEveryNpc);
        else
            Discard(*world, offered);
    }
}

void KTConsoleCheats::OnWeapon(KTCheatConsole& console, uint32_t wordCount, const Words& words)
{
    KTEngine* world = console.World();
    if (!world || wordCount < 2 || words.size() < 2) return;
    // Only the first four letters matter: "WEAPON GRENADE" looks up "GREN", the same profile that
    // OnFullHouse hands out. An unknown code ends the command without a message.
    const KTObjectProfile* profile = ObjectProfile(TagFromString(words[1].substr(0, 4)));
    KTElementObject* object = profile ? NewObject(*world, profile) : nullptr;
    if (!object) return;
    // One object is offered to the characters in list order and the first to accept keeps it, so
    // the loop must stop there. If nobody does, it is discarded below.
    for (int32_t id : std::vector<int32_t>(world->PlayerCharacters())) {
        KTElementActorPC* pc = As<KTElementActorPC>(*world, id);
        if (pc && Offer(*pc, *object)) {
            console.Print("Weapon !");
            return;
        }
    }
    console.Print("Nixda !");
    Discard(*world, object);
}

void KTConsoleCheats::OnChroma(KTCheatConsole& console, uint32_t wordCount, const Words& words)
{
    KTEngine* world = console.World();
    if (!world) return;
    // Six words are the command and its five values. A double or trailing blank adds an empty word
    // and so brings up the usage line.
    if (wordCount != 6 || words.size() != 6) {
        console.Print("USAGE: CHROMA <start hue> <end hue> <rotation> <saturation> <value>");
        return;
    }
    KTChromaShift shift;
    shift.startHue = Number(words[1]);
    shift.endHue = Number(words[2]);
    shift.rotation = Number(words[3]);
    // Saturation and value are entered as percentages: 150 becomes a factor of 1.5, and 100 leaves
    // the channel unchanged.
    shift.saturation = Number(words[4]) / 100.0f;
    shift.value = Number(words[5]) / 100.0f;
    // Nobody selected is a PC without a table.
    KTElementActorPC* pc =
        world->Selection().empty() ? nullptr : As<KTElementActorPC>(*world, world->Selection().front());
    KTFrameDictionary* table = pc ? pc->GetFrameColourTable() : nullptr;
    if (!table) {
        console.Print("Current sprite is not dico based");
        return;
    }
    // The recolouring works on a copy, which ReplaceTable then takes over in one piece.
    std::vector<uint16_t> entries = table->AsRead();
    const uint32_t patched =
        Recolour(entries, table->ShadowValue(), table->ColourKey(), table->Converted555(), shift);
    table->ReplaceTable(std::move(entries));
    console.Print(KTCheatConsole::Format("Patching finished : %d pixels patched", static_cast<int>(patched)));
}

void KTConsoleCheats::OnCall(KTCheatConsole& console, uint32_t wordCount, const Words& words)
{
    KTEngine* world = console.World();
    if (!world || wordCount < 3 || words.size() < 3 || words[1].empty()) return;
    // The handle is a player character's id as STATUS PC prints it: nothing but hexadecimal
    // digits, and one of the world's player characters.
    errno = 0;
    // strtoul reports overflow only through errno, hence the reset above. It would also accept a
    // sign, so signs are refused separately, and the upper limit keeps the cast to a signed id
    // from going negative. "1F" gives id 31.
    char* end = nullptr;
    const unsigned long handle = std::strtoul(words[1].c_str(), &end, 16);
    if (errno != 0 || *end != '\0' || words[1].front() == '-' || words[1].front() == '+' ||
        handle > 0x7FFFFFFFul)
        return;
    const auto id = static_cast<int32_t>(handle);
    const std::vector<int32_t>& pcs = world->PlayerCharacters();
    // The id must be in the player list before it is looked up, so the id of an NPC or an object
    // does nothing.
    KTElementActorPC* pc =
        std::find(pcs.begin(), pcs.end(), id) != pcs.end() ? As<KTElementActorPC>(*world, id) : nullptr;
    if (!pc) return;
    if (words[2] == "HIDEINTERFACE") {
        pc->HidePortrait();
        console.PrintMarkup(KTCheatConsole::Format(
            "Hiding interface for ActorPC(<COLOR=FF0000>%x<COLOR=FFFFFF>)", static_cast<uint32_t>(id)));
    } else if (words[2] == "DISPLAYINTERFACE") {
        pc->ShowPortrait();
        console.PrintMarkup(KTCheatConsole::Format(
            "Displaying interface for ActorPC(<COLOR=FF0000>%x<COLOR=FFFFFF>)", static_cast<uint32_t>(id)));
    }
}

void KTConsoleCheats::OnMobert(KTCheatConsole& console, uint32_t wordCount, const Words& words)
{
    KTEngine* world = console.World();
    if (!world) return;
    console.Print("PCs knocked out !");
    if (wordCount < 2 || words.size() < 2) return;
    // The words after MOBERT name the player characters: those whose character name, in upper
    // case, is the rest of the line.
    std::string named = words[1];
    // Joining with single blanks reverses SplitWords, so a name of several words matches again:
    // "MOBERT A B" looks for "A B".
    for (size_t i = 2; i < words.size(); ++i) named += " " + words[i];
    ForEach<KTElementActorPC>(*world, world->PlayerCharacters(), [&](KTElementActorPC& pc) {
        const KTStateHuman* record = pc.CharacterRecord();
        if (!record) return;
        std::string name = ToNarrowString(record->GetName());
        // Only a to z are raised, exactly as the console does with the typed line; any other rule
        // would keep names with accented letters from matching.
        for (char& c : name)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!name.empty() && name == named) Damage(*world, pc.Id(), NapDamage, kStun);
    });
}

void KTConsoleCheats::OnLevelText(KTCheatConsole& console, uint32_t wordCount, const Words& words)
{
    // The option is the third word, after the two of the command. With fewer words the help is
    // printed, which works without a world.
    if (wordCount < 3 || words.size() < 3) {
        for (const char* line :
             {"Displayes all texts of the current level. Possible options are:", " DG for dialogues",
              " DB for debriefings", " PT for popup texts", " SB for short berinfings"})
            console.Print(line);
        return;
    }
    KTEngine* world = console.World();
    if (!world) return;
    // Each option is tied to its request flag through a member pointer, so a single loop serves
    // all four. An option that is not in the table changes nothing and prints nothing.
    const struct {
        const char* option;
        bool KTEngine::*request;
        const char* line;
    } options[] = {
        {"DG", &KTEngine::showDialoguesRequest, "Displaying all dialogues..."},
        {"DB", &KTEngine::showDebriefingsRequest, "Displaying all debriefings..."},
        {"PT", &KTEngine::showPopupTextsRequest, "Displaying all popup texts..."},
        {"SB", &KTEngine::showShortBriefingsRequest, "Displaying all short briefings..."},
    };
    for (const auto& option : options) {
        if (words[2] != option.option) continue;
        // The request is flipped, not set: entering the same option again while it is still
        // pending withdraws it, though the printed line is the same.
        world->*option.request = !(world->*option.request);
        console.Print(option.line);
    }
}

// Lets a command be registered and recognised without having any effect.
void KTConsoleCheats::OnNothing(KTCheatConsole&, uint32_t, const Words&) {}

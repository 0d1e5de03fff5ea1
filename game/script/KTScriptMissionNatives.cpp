/*
 * Serves mission scripts with sound source control, script messages, random numbers, a screen
 * fade, group colours and a few mission queries. Sound calls pass through LiveSound, which gives
 * null while the library is down, and those that take a handle resolve it to a source on each
 * call. Messages become sequences of one element, handed to the world's sequence manager. The last
 * sound source is kept by KTScript, not here.
 */
#include "game/script/KTScriptMissionNatives.h"

#include <algorithm>
#include <memory>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFViewport.h"
#include "QFLibNG/QFWideLine.h"
#include "game/app/KTCodes.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTScriptable.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sound/KTSound.h"
#include "game/sound/KTSoundSourceManager.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldElement.h"

namespace KTScriptMissionNatives {

using KTScriptNatives::Warn;

namespace {

constexpr int32_t kNone = -1;
constexpr int32_t kMessageField = 10;  // and its two arguments after it
constexpr int32_t kGroupSlots = 16;

// The sound system while its library is up; null otherwise.
KTSound* LiveSound()
{
    KTSound* sound = KTSound::GetInstance();
    return sound && sound->libraryUp ? sound : nullptr;
}

// The source a handle names; null for none, another kind or an empty slot.
KTSoundSource* SourceOf(KTSound& sound, uint32_t handle)
{
    // The kind is tested before the index is used, because a handle of another kind could carry an
    // index that also fits a sound slot.
    if (!KTScriptHandle::Is(handle, KTScriptHandle::Kind::SoundSource)) return nullptr;
    KTSoundSourceManager& sources = sound.Sources();
    const uint32_t slot = KTScriptHandle::IndexOf(handle);
    return slot < sources.SlotCount() ? sources.GetSource(static_cast<int32_t>(slot)) : nullptr;
}

void Message(uint32_t actor, int32_t value, int32_t first, int32_t second)
{
    KTWorldElement* receiver = nullptr;
    // Handle 0 is allowed and means no human receiver. Any other handle must name a human, or the
    // call ends before a sequence is made.
    if (actor != 0) {
        receiver = KTScript::AnyElement(actor);
        if (!receiver || KTElementKind::CategoryOf(receiver->Kind()) != KTElementCategory::Human) {
            Warn(__LINE__, "Script Error : trying to send a message to non actor object.");
            return;
        }
    }
    KTEngine* world = KTScript::World();
    if (!world) return;
    auto element = std::make_unique<KTSequenceElementGeneric>(
        1, static_cast<int32_t>(WorldCommand::SendMessage), receiver ? receiver->Id() : kNone);
    // Fields 10, 11 and 12 carry the value and its two arguments. SendMessage fills both arguments
    // with 0, so a receiver cannot tell omitted arguments from zeros.
    element->AddField(kMessageField, value);
    element->AddField(kMessageField + 1, first);
    element->AddField(kMessageField + 2, second);
    // Ownership of the element moves into the call, so it must not be touched afterwards.
    world->SequenceManager().CreateSequence(std::move(element));
}

// The channels of a 16-bit pixel as the screen lays them out: 5-6-5, or 5-5-5 at depth 15.
struct PixelLayout {
    uint16_t red, green, blue;
    int32_t redShift;
};
// Only red's shift needs storing, since green starts at bit 5 and blue at bit 0 in both layouts.
// Every depth other than 15 is treated as 5-6-5.
PixelLayout LayoutOf(uint16_t bitDepth)
{
    if (bitDepth == 15) return {0x7C00, 0x03E0, 0x001F, 10};
    return {0xF800, 0x07E0, 0x001F, 11};
}

// Each channel is moved down, scaled, cut to a whole number and moved back, so that none spills
// into its neighbour. In 5-6-5, 0xFFFF at 0.5 becomes red 15, green 31 and blue 15, which is
// 0x7BEF. This holds for t from 0 to 1; a larger t could overflow a channel.
uint16_t Scale(uint16_t pixel, const PixelLayout& layout, float t)
{
    const auto channel = [&](uint16_t mask, int32_t shift) {
        const int32_t value = (pixel & mask) >> shift;
        return static_cast<uint16_t>(static_cast<int32_t>(static_cast<float>(value) * t) << shift);
    };
    return static_cast<uint16_t>(channel(layout.red, layout.redShift) | channel(layout.green, 5) |
                                 channel(layout.blue, 0));
}

// One step of the fade: every pixel of the saved picture scaled by t onto the screen, shown.
void FadeStep(QFDrawManager& draw, int32_t saved, float t)
{
    QFViewport from, to;
    // Each unlock sits inside the success branch of its own lock, in reverse order. The flip comes
    // after both, and happens even when a lock fails.
    if (draw.LockViewport(saved, from)) {
        if (draw.LockViewport(0, to)) {
            // The screen's depth decides how both pictures are read, so the saved surface has to
            // share the screen's pixel format.
            const PixelLayout layout = LayoutOf(to.bitDepth);
            // The smaller size of the two keeps the loops inside both surfaces.
            const int32_t width = std::min(from.width, to.width);
            const int32_t height = std::min(from.height, to.height);
            for (int32_t y = 0; y < height; ++y) {
                const uint16_t* source = from.Row(y);
                uint16_t* target = to.Row(y);
                for (int32_t x = 0; x < width; ++x) target[x] = Scale(source[x], layout, t);
            }
            draw.UnlockViewport(to);
        }
        draw.UnlockViewport(from);
    }
    draw.Flip();
}

}  // namespace

uint32_t GetSoundSource(int32_t index)
{
    KTSound* sound = LiveSound();
    if (!sound) return KTScript::LastSoundSource();
    const KTSoundSource* source = sound->Sources().GetSource(index);
    const uint32_t handle = source ? KTScriptHandle::Make(KTScriptHandle::Kind::SoundSource, index) : 0;
    // Stored for an empty slot as well, so a failed lookup replaces the last handle with 0.
    KTScript::SetLastSoundSource(handle);
    if (!source) Warn(__LINE__, "Trying to get a sound source that has already been destroyed !");
    return handle;
}

bool StopLoopingSounds()
{
    if (KTSound* sound = LiveSound()) sound->StopLoopingSounds();
    return true;
}

bool UpdateSoundListener()
{
    KTSound* sound = LiveSound();
    const KTEngine* world = KTScript::World();
    if (!sound || !world) return true;
    QFGeoBoundingBox2D view;
    world->GetViewRect(view);
    const QFGeoPoint2D centre = view.Center();
    // The centre is relative to the view, so the view's position is added: position (200, 100) and
    // centre (320, 240) give the map point (520, 340).
    const QFGeoPoint2D point(world->View().Position().x + centre.x, world->View().Position().y + centre.y);
    sound->SetListener(point, world->CoordinateToBand(point.y));
    return true;
}

bool EnableSoundSource(uint32_t source)
{
    // A handle that names no source is ignored, and the script still gets true.
    if (KTSound* sound = LiveSound())
        if (KTSoundSource* named = SourceOf(*sound, source)) sound->EnableSource(*named);
    return true;
}

bool StopSoundSource(uint32_t source)
{
    if (KTSound* sound = LiveSound())
        if (KTSoundSource* named = SourceOf(*sound, source)) sound->StopSourceChannels(*named);
    return true;
}

bool RemoveSoundSource(uint32_t source)
{
    if (KTSound* sound = LiveSound()) sound->RemoveSource(SourceOf(*sound, source));
    return true;
}

void SendMessage(uint32_t actor, int32_t value) { Message(actor, value, 0, 0); }

void SendMessageWithArguments(uint32_t actor, int32_t value, int32_t first, int32_t second)
{
    Message(actor, value, first, second);
}

uint32_t GetSelf()
{
    const int32_t self = KTScriptable::CurrentElement();
    // Element 0 is valid, so only a negative value means that no element's handler is running.
    return self >= 0 ? KTScriptHandle::Element(self) : 0;
}

int32_t Random(int32_t n)
{
    // Zero is caught first because a remainder by 0 is undefined. A generator value of 17 with n
    // of 5 gives 2.
    if (n == 0) return 0;
    return QFRandom() % n;
}

void PrintNumber(int32_t number)
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->ConsolePrint("%d\n", number);
}

void RequestVictoryCheck()
{
    // This only raises a flag, so several requests before the world acts on it count as one.
    if (KTEngine* world = KTScript::World()) world->victoryTestRequest = 1;
}

bool GetMessengerToggle() { return KTMessenger::GetInstance()->displayToggle; }

void SetMessengerToggle(bool wanted)
{
    KTMessenger* bus = KTMessenger::GetInstance();
    // The command flips the toggle rather than setting it, so sending it when the state already
    // matches would produce the opposite of what was asked.
    if (bus->displayToggle == wanted) return;
    KTMessageCode toggle(GameCommand::ToggleDisplay);
    bus->Dispatch(toggle);
}

int32_t GetNumberOfCivilianVictims()
{
    const KTEngine* world = KTScript::World();
    return world ? static_cast<int32_t>(world->GetCivilianVictims()) : 0;
}

void FadeOutIn(int32_t steps)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return;
    float width = 0, height = 0;
    KTGameDataServices::Get().GetScreenSize(width, height);
    // The screen is copied once and each step scales that copy, so rounding does not build up from
    // step to step. Without the surface there is no fade at all.
    const int32_t saved = draw->CreateSurface(static_cast<uint16_t>(width), static_cast<uint16_t>(height),
                                              QFSURFACE_SYSTEMMEMORY);
    if (saved < 0) return;
    draw->Blit(0, nullptr, saved, nullptr, 0);
    const float n = static_cast<float>(steps);
    // With 4 steps the factors run 1, 0.75, 0.5, 0.25 and then 0.25, 0.5, 0.75, 1, so the darkest
    // picture is 1/steps and not full black. For steps of 0 or less neither loop runs, and the
    // division by n is never reached.
    for (int32_t g = steps; g >= 1; --g) FadeStep(*draw, saved, static_cast<float>(g) / n);
    for (int32_t g = steps; g >= 1; --g) FadeStep(*draw, saved, static_cast<float>(steps - g + 1) / n);
    // The full picture is copied back on both sides of the flip, so the surface drawn to after the
    // flip holds it as well. The saved surface belongs to this call and is deleted only after the
    // last copy.
    draw->Blit(saved, nullptr, 0, nullptr, 0);
    draw->Flip();
    draw->Blit(saved, nullptr, 0, nullptr, 0);
    draw->DeleteSurface(saved);
}

void SetGroupColour(int32_t slot, int32_t red, int32_t green, int32_t blue)
{
    KTEngine* world = KTScript::World();
    if (!world || slot < 0 || slot >= kGroupSlots) return;
    const QFDrawManager* draw = QFDrawManager::GetInstance();
    // The casts keep the low 8 bits instead of clamping: 256 becomes 0 and 300 becomes 44.
    const auto r = static_cast<uint8_t>(red), g = static_cast<uint8_t>(green), b = static_cast<uint8_t>(blue);
    world->SetGroupSlot(static_cast<uint16_t>(slot),
                        draw ? draw->PackRGB(r, g, b) : QFWideLine::PackRGB(16, r, g, b));
}

// The results in this group are fixed, so a script that branches on one of them takes the same
// path each time.
bool ReservedNative52(uint32_t) { return false; }
bool ReservedNative57(uint32_t, uint32_t, uint32_t) { return false; }
uint32_t ReservedNative97() { return 0; }
void ReservedNative138(uint32_t) {}
uint32_t ReservedNative142() { return 0; }
void ReservedNative158(uint32_t, uint32_t, uint32_t) {}
bool ReservedNative169(uint32_t, uint32_t) { return false; }
bool ReservedNative170(uint32_t) { return false; }
uint32_t ReservedNative171() { return 0; }
bool ReservedNative195(uint32_t) { return false; }
void ReservedNative202(uint32_t, uint32_t) { Warn(__LINE__, "Va te faire voir chez les merrymen"); }
void ReservedNative220(uint32_t, uint32_t) {}

}  // namespace KTScriptMissionNatives

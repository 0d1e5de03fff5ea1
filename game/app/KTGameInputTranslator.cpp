/*
 * Turns key states and the pointer position into commands dispatched through KTMessenger.
 * TranslateKeys compares the state it is given with the snapshot in m_previous and replaces that
 * snapshot on every way out, so a press or release is always relative to the last call. The slot
 * table is filled at construction and refreshed from the key set only by LoadKeyBindings. The key
 * set and the unit lookup are file-wide pointers, independent of any translator's lifetime.
 */
#include "game/app/KTGameInputTranslator.h"

#include <cstring>
#include <memory>

#include "game/app/KTGameDataServices.h"
#include "game/app/KTKeyConfig.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"

KTGameInputTranslator* g_pKTGameInputTranslator = nullptr;

namespace {

// Borrowed, not deleted here: whoever sets it must keep it alive until it is replaced. Null
// selects the preset.
KTKeyConfig* g_keyConfig = nullptr;
KTGameInputTranslator::UnitLookup g_unitLookup = nullptr;

// The fixed keys, by their codes.
constexpr uint16_t kEscape = 1, kTab = 15, kLeftControl = 29, kLeftAlt = 56, kSpace = 57, kScrollLock = 70,
                   kF11 = 87, kNumpadEnter = 156, kRightControl = 157, kPrintScreen = 183, kHome = 199,
                   kEnd = 207;

void Command(GameCommand code, int32_t value = 0)
{
    KTMessageCode message(code, value);
    KTMessenger::GetInstance()->Dispatch(message);
}

// An element command with no element: the bus or the world applies it to every PC.
void ElementCommandToAll(ElementCommand code, int32_t value = 0)
{
    KTMessageData message(code, nullptr, value);
    KTMessenger::GetInstance()->Dispatch(message);
}

}  // namespace

// The preset is built on the first call that finds no key set, then kept for the rest of the
// process.
KTKeyConfig& KTGameInputTranslator::CurrentKeyConfig()
{
    if (g_keyConfig) return *g_keyConfig;
    static std::unique_ptr<KTKeyConfig> preset;
    if (!preset) preset = std::make_unique<KTKeyConfig>();
    return *preset;
}

// Slots hold copies of the codes, so a new key set takes effect only after LoadKeyBindings.
void KTGameInputTranslator::SetCurrentKeyConfig(KTKeyConfig* config) { g_keyConfig = config; }

const KTKeyConfig* KTGameInputTranslator::GetCurrentKeyConfig() { return g_keyConfig; }

void KTGameInputTranslator::SetUnitLookup(UnitLookup lookup) { g_unitLookup = lookup; }

KTGameInputTranslator::KTGameInputTranslator()
{
    g_pKTGameInputTranslator = this;
    // Code 0 means unbound, so a slot that nothing below fills stays silent.
    std::memset(m_slots, 0, sizeof m_slots);
    LoadKeyBindings();
    m_slots[KeySlot::InGameMenu] = kEscape;
    m_slots[KeySlot::Screenshot] = kPrintScreen;
    m_slots[KeySlot::CodeEntry] = kF11;
    m_slots[KeySlot::SlowedWorld] = kSpace;
    // m_previous has no initializer; it must be zeroed before the first comparison reads it.
    ClearKeys();
}

KTGameInputTranslator::~KTGameInputTranslator()
{
    // If a newer translator has registered itself meanwhile, destroying this one leaves that
    // registration alone.
    if (g_pKTGameInputTranslator == this) g_pKTGameInputTranslator = nullptr;
}

void KTGameInputTranslator::LoadKeyBindings()
{
    const KTKeyConfig& config = CurrentKeyConfig();
    for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i) m_slots[i] = config.KeyAt(i);
}

void KTGameInputTranslator::SetAlternateDefaults()
{
    m_slots[KeySlot::SlowFrames] = kScrollLock;
    m_slots[KeySlot::DeveloperKey] = kHome;
    m_slots[KeySlot::Recording] = kNumpadEnter;
    m_slots[KeySlot::DebugOverlay] = kEnd;
}

void KTGameInputTranslator::ClearKeys() { std::memset(m_previous, 0, sizeof m_previous); }

// Copies 256 bytes, so the caller's array must be at least that long.
void KTGameInputTranslator::Remember(const uint8_t* keys)
{
    std::memcpy(m_previous, keys, sizeof m_previous);
}

// Works from the least restricted keys to the most: slow frames and screenshot ignore the flags,
// the next three need their own bit, the rest need Others. A release in a group that is held back
// is dropped, not postponed: the snapshot already shows the key up on the next call.
bool KTGameInputTranslator::TranslateKeys(const uint8_t* keys, uint8_t flags)
{
    using G = GameCommand;
    namespace K = KeySlot;
    bool sent = false;
    const auto send = [&](GameCommand code, int32_t value = 0) {
        Command(code, value);
        sent = true;
    };
    if (Released(keys, K::SlowFrames)) send(G::ToggleSlowFrames);
    if (Released(keys, K::Screenshot)) send(G::Screenshot);
    if ((flags & MenuKey) && Released(keys, K::InGameMenu)) send(G::InGameMenu);
    if ((flags & QuickLoad) && Released(keys, K::QuickLoad)) send(G::QuickLoad);
    if ((flags & QuickSave) && Released(keys, K::QuickSave)) send(G::QuickSave);
    if (!(flags & Others)) {
        Remember(keys);
        return sent;
    }
    if (Released(keys, K::CodeEntry)) send(G::EnterCode);
    // The task-switch chords count while held.
    if (keys[kTab] && keys[kLeftAlt]) send(G::Minimise);
    // The chord does not consume Escape, so letting go of it can still send InGameMenu when
    // MenuKey is set.
    if (keys[kEscape] && keys[kLeftControl]) send(G::Minimise);
    if (keys[kEscape] && keys[kRightControl]) send(G::Minimise);
    if (Released(keys, K::Recording)) send(G::ToggleRecording);
    // The commands above still go out during an input block. Remembering the keys here keeps a
    // release made during the block from being reported after it.
    if (KTMessenger::GetInstance()->inputBlock) {
        Remember(keys);
        return sent;
    }
    if (Pressed(keys, K::HeldCommand)) send(G::HeldKey, 1);
    if (Released(keys, K::HeldCommand)) send(G::HeldKey, 0);
    const auto element = [&](ElementCommand code, int32_t value = 0) {
        ElementCommandToAll(code, value);
        sent = true;
    };
    if (Released(keys, K::DeveloperKey)) element(ElementCommand::DeveloperKey);
    if (Released(keys, K::Spare)) send(G::SpareKey);
    if (Released(keys, K::Crouch)) element(ElementCommand::Stance, 0);
    if (Released(keys, K::Stand)) element(ElementCommand::Stance, 1);
    if (Released(keys, K::DeselectAll)) element(ElementCommand::Deselect);
    if (Released(keys, K::SelectAll)) element(ElementCommand::SelectAlone);
    if (Released(keys, K::DebugOverlay)) send(G::ToggleDebugOverlay);
    if (Released(keys, K::SlowedWorld)) send(G::ToggleSlowedWorld);
    // Tests Down rather than an edge, so scrolling repeats on every call while the key is held.
    if (Down(keys, K::ScrollLeft)) send(G::ScrollLeft);
    if (Down(keys, K::ScrollRight)) send(G::ScrollRight);
    if (Down(keys, K::ScrollUp)) send(G::ScrollUp);
    if (Down(keys, K::ScrollDown)) send(G::ScrollDown);
    for (uint16_t unit = 0; unit < K::UnitCount; ++unit) {
        if (!Released(keys, K::FirstUnit + unit)) continue;
        KTElement* pc = g_unitLookup ? g_unitLookup(unit) : nullptr;
        // An empty unit slot sends nothing and does not count towards the return value.
        if (!pc) continue;
        KTMessageData message(ElementCommand::SelectAloneWithVoice, pc);
        KTMessenger::GetInstance()->Dispatch(message);
        sent = true;
    }
    Remember(keys);
    return sent;
}

// Sends on every call while the pointer stays at an edge; a corner sends two commands. On an 800 x
// 600 screen, right starts at x = 799 and down at y = 599, while left and up need exactly 0.
void KTGameInputTranslator::EdgeScroll(const QFGeoPoint2D& position)
{
    if (KTMessenger::GetInstance()->inputBlock) return;
    float w = 800.0f, h = 600.0f;
    KTGameDataServices::Get().GetScreenSize(w, h);
    if (position.x == 0.0f) Command(GameCommand::ScrollLeft);
    if (position.x >= w - 1.0f) Command(GameCommand::ScrollRight);
    if (position.y == 0.0f) Command(GameCommand::ScrollUp);
    if (position.y >= h - 1.0f) Command(GameCommand::ScrollDown);
}

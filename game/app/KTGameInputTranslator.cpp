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

KTKeyConfig* g_keyConfig = nullptr;
KTGameInputTranslator::UnitLookup g_unitLookup = nullptr;

// The fixed keys, by their codes.
constexpr uint16_t kEscape = 1, kTab = 15, kLeftControl = 29, kLeftAlt = 56, kSpace = 57, kScrollLock = 70,
                   kF11 = 87, kNumpadEnter = 156, kRightControl = 157, kPrintScreen = 183, kHome = 199, kEnd = 207;

void Command(int32_t code, int32_t value = 0)
{
    KTMessageCode message(code, value);
    KTMessenger::GetInstance()->Dispatch(message);
}

void ElementCommand(int32_t code, KTElement* element, int32_t value = 0)
{
    KTMessageData message(code, element, value);
    KTMessenger::GetInstance()->Dispatch(message);
}

}  // namespace

KTKeyConfig& KTGameInputTranslator::CurrentKeyConfig()
{
    if (g_keyConfig) return *g_keyConfig;
    static std::unique_ptr<KTKeyConfig> preset;
    if (!preset) preset = std::make_unique<KTKeyConfig>();
    return *preset;
}

void KTGameInputTranslator::SetCurrentKeyConfig(KTKeyConfig* config) { g_keyConfig = config; }

void KTGameInputTranslator::SetUnitLookup(UnitLookup lookup) { g_unitLookup = lookup; }

KTGameInputTranslator::KTGameInputTranslator()
{
    g_pKTGameInputTranslator = this;
    std::memset(m_slots, 0, sizeof m_slots);
    LoadKeyBindings();
    m_slots[18] = kEscape;
    m_slots[20] = kPrintScreen;
    m_slots[21] = kF11;
    m_slots[26] = kSpace;
    ClearKeys();
}

KTGameInputTranslator::~KTGameInputTranslator()
{
    if (g_pKTGameInputTranslator == this) g_pKTGameInputTranslator = nullptr;
}

void KTGameInputTranslator::LoadKeyBindings()
{
    const KTKeyConfig& config = CurrentKeyConfig();
    for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i) m_slots[i] = config.KeyAt(i);
}

void KTGameInputTranslator::SetAlternateDefaults()
{
    m_slots[22] = kScrollLock;
    m_slots[24] = kHome;
    m_slots[19] = kNumpadEnter;
    m_slots[23] = kEnd;
}

void KTGameInputTranslator::ClearKeys() { std::memset(m_previous, 0, sizeof m_previous); }

void KTGameInputTranslator::Remember(const uint8_t* keys) { std::memcpy(m_previous, keys, sizeof m_previous); }

bool KTGameInputTranslator::TranslateKeys(const uint8_t* keys, uint8_t flags)
{
    bool sent = false;
    const auto send = [&](int32_t code, int32_t value = 0) {
        Command(code, value);
        sent = true;
    };
    if (Released(keys, 22)) send(10);
    if (Released(keys, 20)) send(28);
    if ((flags & MenuKey) && Released(keys, 18)) send(31);
    if ((flags & QuickLoad) && Released(keys, 15)) send(6);
    if ((flags & QuickSave) && Released(keys, 14)) send(5);
    if (!(flags & Others)) {
        Remember(keys);
        return sent;
    }
    if (Released(keys, 21)) send(29);
    // The task-switch chords count while held.
    if (keys[kTab] && keys[kLeftAlt]) send(33);
    if (keys[kEscape] && keys[kLeftControl]) send(33);
    if (keys[kEscape] && keys[kRightControl]) send(33);
    if (Released(keys, 19)) send(17);
    if (KTMessenger::GetInstance()->inputBlock) {
        Remember(keys);
        return sent;
    }
    if (Pressed(keys, 13)) send(47, 1);
    if (Released(keys, 13)) send(47, 0);
    const auto element = [&](int32_t code, int32_t value = 0) {
        ElementCommand(code, nullptr, value);
        sent = true;
    };
    if (Released(keys, 24)) element(39);
    if (Released(keys, 25)) send(15);
    if (Released(keys, 11)) element(38, 0);
    if (Released(keys, 12)) element(38, 1);
    if (Released(keys, 10)) element(19);
    if (Released(keys, 9)) element(13);
    if (Released(keys, 23)) send(14);
    if (Released(keys, 26)) send(40);
    if (Down(keys, 2)) send(4);
    if (Down(keys, 3)) send(3);
    if (Down(keys, 0)) send(2);
    if (Down(keys, 1)) send(1);
    for (uint16_t unit = 0; unit < 5; ++unit) {
        if (!Released(keys, 4 + unit)) continue;
        KTElement* pc = g_unitLookup ? g_unitLookup(unit) : nullptr;
        if (!pc) continue;
        ElementCommand(14, pc);
        sent = true;
    }
    Remember(keys);
    return sent;
}

void KTGameInputTranslator::EdgeScroll(const QFGeoPoint2D& position)
{
    if (KTMessenger::GetInstance()->inputBlock) return;
    float w = 800.0f, h = 600.0f;
    KTGameDataServices::Get().GetScreenSize(w, h);
    if (position.x == 0.0f) Command(4);
    if (position.x >= w - 1.0f) Command(3);
    if (position.y == 0.0f) Command(2);
    if (position.y >= h - 1.0f) Command(1);
}

/*
 * Fills the list from a key set and turns clicks and key presses into new bindings. HandlePointer
 * does the work: the base list moves the selection, then the selected row is compared with the
 * capture row to start, drop or continue a capture. While a capture runs, the set holds 0 for that
 * row and m_captureKey keeps the old key, which has to be written back before EndCapture forgets
 * it. The set and the row texts are separate, so a change to one needs the matching change to the
 * other.
 */
#include "game/ui/KTWidgetKeyConfig.h"

#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFKeyState.h"
#include "game/app/KTToolbox.h"
#include "game/ui/KTFocusManager.h"

namespace {

// The keys named by a menu text.
struct KeyText {
    uint16_t key;
    int32_t text;
};
// Key 0, an unbound row, is found here too and gets text 155, the same as kNoKeyText, so a
// refilled list and a row that has just lost its key read alike.
constexpr KeyText kKeyTexts[] = {
    {0, 155},   {1, 112},   {14, 111},  {15, 147},  {28, 125},  {29, 108},  {42, 105},  {54, 106},
    {55, 128},  {56, 145},  {57, 110},  {58, 107},  {59, 113},  {60, 114},  {61, 115},  {62, 116},
    {63, 117},  {64, 118},  {65, 119},  {66, 120},  {67, 121},  {68, 122},  {69, 126},  {70, 153},
    {71, 132},  {72, 133},  {73, 134},  {74, 129},  {75, 135},  {76, 136},  {77, 137},  {78, 130},
    {79, 138},  {80, 139},  {81, 140},  {82, 141},  {83, 142},  {87, 123},  {88, 124},  {156, 131},
    {157, 109}, {181, 127}, {183, 152}, {184, 146}, {197, 154}, {199, 150}, {200, 101}, {201, 148},
    {203, 103}, {205, 104}, {207, 151}, {208, 102}, {209, 149}, {210, 143}, {211, 144},
};

// Escape, Space, F10, Scroll Lock, F11, keypad Enter, Print Screen, Home and the two Windows
// keys and the application key.
constexpr uint16_t kReservedKeys[] = {1, 57, 68, 70, 87, 156, 183, 199, 219, 220, 221};

// Up now, in the update after its release (the tap has fallen back to up).
bool JustReleased(const QFKeyState& keys, int32_t key)
{
    return keys.GetState(key) == QFKeyState::Up && keys.Changed(key);
}

}  // namespace

KTWidgetKeyConfig::KTWidgetKeyConfig() { m_sounds.Map(QFUIMessageCode::EditEnded, MenuSound::Activate); }

KTWidgetKeyConfig::~KTWidgetKeyConfig() = default;

void KTWidgetKeyConfig::SetKeySet(KTKeyConfig* keySet)
{
    if (keySet == m_keySet) return;
    // A capture left behind gives the set it came from its key back.
    if (m_keySet && m_captureRow != kNone && m_keySet->KeyAt(m_captureRow) == 0)
        m_keySet->KeyAt(m_captureRow) = m_captureKey;
    m_keySet = keySet;
    // Refill forgets the capture row and key, so the old set must have its key back by now.
    Refill();
}

void KTWidgetKeyConfig::Refill()
{
    m_captureRow = m_captureKey = kNone;
    Clear();
    for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i) {
        const std::u16string action = GetMenuText(kFirstActionText + i);
        const std::u16string key = m_keySet ? KeyName(m_keySet->KeyAt(i)) : std::u16string();
        // The action's name doubles as the row's key, from which SetRowKeyName rebuilds the text:
        // row key "Run" and key name "F1" give "Run|F1".
        AddRow(action + u"|" + key, action, 0);
    }
    MarkContentChanged();
    m_changed = false;
}

void KTWidgetKeyConfig::SetRowKeyName(uint16_t row, const std::u16string& keyName)
{
    if (row >= Count()) return;
    SetRowText(row, GetRowKey(row) + u"|" + keyName);
}

bool KTWidgetKeyConfig::GetKeyName(uint16_t keyCode, std::u16string& name)
{
    for (const KeyText& k : kKeyTexts)
        if (k.key == keyCode) {
            name = GetMenuText(k.text);
            return true;
        }
    char16_t typed[4] = {};
    const int32_t units = ScanCodeToChar(keyCode, typed, 4, 2);
    name = units >= 2 ? std::u16string(1, typed[0]) : std::u16string();
    return true;
}

bool KTWidgetKeyConfig::IsKeyReserved(uint16_t keyCode)
{
    for (uint16_t k : kReservedKeys)
        if (k == keyCode) return true;
    return false;
}

std::u16string KTWidgetKeyConfig::KeyName(uint16_t keyCode) const
{
    std::u16string name;
    GetKeyName(keyCode, name);
    return name;
}

void KTWidgetKeyConfig::SetNavigation(uint8_t enabled)
{
    if (KTFocusManager* focus = GetOwner()) focus->SetNavigationEnabled(enabled);
}

// Leaves navigation and the list's keys as they are, off; the next HandlePointer call that starts
// without a capture turns them on.
void KTWidgetKeyConfig::EndCapture() { m_captureRow = m_captureKey = kNone; }

void KTWidgetKeyConfig::CancelCapture()
{
    if (!m_keySet || m_captureRow == kNone) return;
    if (m_keySet->KeyAt(m_captureRow) == 0) {
        m_keySet->KeyAt(m_captureRow) = m_captureKey;
        SetRowKeyName(m_captureRow, KeyName(m_captureKey));
    }
    EndCapture();
    SetNavigation(1);
    m_keysEnabled = 1;
}

QFUIMessage* KTWidgetKeyConfig::HandlePointer(const QFPointerEvent& event)
{
    // Runs first because it may move m_selected, which is compared with the capture row below.
    QFUIMessage* chain = KTWidgetMenuList::HandlePointer(event);
    if (!m_keySet) return chain;

    if (m_captureRow == kNone) {
        SetNavigation(1);
        m_keysEnabled = 1;
    }
    const bool returnReleased = event.keys && JustReleased(*event.keys, QFScanCode::Return);
    // Without a capture m_captureRow is kNone, so a selected row differs from it and may start
    // one. After a move away, the same click that moved the selection can start the next capture
    // at once.
    if (m_selected != m_captureRow) {
        if (m_captureRow != kNone) {
            // The selection moved away: a row still without a key gets its old one back.
            if (m_keySet->KeyAt(m_captureRow) == 0) {
                m_keySet->KeyAt(m_captureRow) = m_captureKey;
                SetRowKeyName(m_captureRow, KeyName(m_captureKey));
            }
            EndCapture();
        }
        // Only the set's own rows capture a key.
        if (m_selected < KTKeyConfig::kKeyCount) {
            const bool clicked = (event.edges & QFUIPointer::LeftClick) && InItems(event.position);
            // Return starts a capture on its release, when its state is Up, so the loop below,
            // which wants keys going down, does not take that same Return as the new key.
            if (clicked || (returnReleased && !m_ignoreReturn && m_focused)) {
                m_captureRow = m_selected;
                m_captureKey = m_keySet->KeyAt(m_captureRow);
                SetRowKeyName(m_captureRow, u"");
                m_keySet->KeyAt(m_captureRow) = 0;
                SetNavigation(0);
                m_keysEnabled = 0;
            } else if (returnReleased && m_ignoreReturn) {
                m_ignoreReturn = false;
            }
        }
    }

    if (m_captureRow != kNone && event.keys) {
        for (int32_t k = 0; k < QFKeyState::kKeys; ++k) {
            // A key already held when the capture began has not changed and is passed over.
            if (event.keys->GetState(k) != QFKeyState::Down || !event.keys->Changed(k)) continue;
            const auto key = static_cast<uint16_t>(k);
            if (IsKeyReserved(key)) {
                SetRowKeyName(m_captureRow, GetMenuText(kReservedText));
            } else {
                const uint16_t holder = m_keySet->IndexOfKey(key);
                if (holder != KTKeyConfig::kNotFound && holder != m_captureRow) {
                    m_keySet->KeyAt(holder) = 0;
                    SetRowKeyName(holder, GetMenuText(kNoKeyText));
                }
                m_keySet->KeyAt(m_captureRow) = key;
                SetRowKeyName(m_captureRow, KeyName(key));
                m_changed = true;
                EndCapture();
                // A bound Return is still down, and its release would start a new capture on this
                // row; the flag makes that one release pass without effect.
                m_ignoreReturn = key == QFScanCode::Return;
            }
            // Sent for a refused key as well, while m_changed is set only for a binding. The
            // message is a member so that it outlives the call; the next key overwrites it.
            m_captureMessage =
                QFUIMessage{QFUIMessageCode::EditEnded, static_cast<QFControl*>(this), 0, chain};
            chain = &m_captureMessage;
            // Forced: the click or Return that started the capture spent the sound of this state,
            // and the key taken must still be heard.
            m_sounds.Play(chain, State(), true);
            break;
        }
    }
    m_sounds.Play(chain, State(), false);
    return chain;
}

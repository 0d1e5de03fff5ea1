/*
 * Turns SDL key, mouse and focus events into timed records that a program polls from a keyboard
 * and a mouse device, and turns key codes into typed characters. SDL events reach InputSystem
 * through a handler on the attached window, which injects them into the matching device; they
 * queue there only while it is acquired and buffered. A device needs a data format before Acquire,
 * and a buffer size and notification can be set only while it is unacquired. Where both mutexes
 * are held, the device's is taken before the system's, and code holding the system's does not call
 * into a device.
 */
#include "platform/PlatformInput.h"

#include <SDL.h>

#include <atomic>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/PlatformClock.h"
#include "platform/PlatformEvent.h"
#include "platform/PlatformWindow.h"

namespace platform {

namespace {

// SDL scan codes (USB usage ids) to the PC set-1 codes of the game's key tables; extended keys
// carry 0x80.
struct KeyPair {
    SDL_Scancode sdl;
    uint8_t code;
};
// The order of rows is free, but each code must stay unique, because the table is also searched
// backwards by code and the first match wins. Right Control shows the extended rule: Left Control
// is 0x1D, so the right one is 0x1D + 0x80 = 0x9D.
constexpr KeyPair kKeyTable[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},      {SDL_SCANCODE_1, 0x02},           {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},           {SDL_SCANCODE_4, 0x05},           {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},           {SDL_SCANCODE_7, 0x08},           {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},           {SDL_SCANCODE_0, 0x0B},           {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},      {SDL_SCANCODE_BACKSPACE, 0x0E},   {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},           {SDL_SCANCODE_W, 0x11},           {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},           {SDL_SCANCODE_T, 0x14},           {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},           {SDL_SCANCODE_I, 0x17},           {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},           {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},      {SDL_SCANCODE_LCTRL, 0x1D},       {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},           {SDL_SCANCODE_D, 0x20},           {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},           {SDL_SCANCODE_H, 0x23},           {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},           {SDL_SCANCODE_L, 0x26},           {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},  {SDL_SCANCODE_GRAVE, 0x29},       {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},   {SDL_SCANCODE_Z, 0x2C},           {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},           {SDL_SCANCODE_V, 0x2F},           {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},           {SDL_SCANCODE_M, 0x32},           {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},      {SDL_SCANCODE_SLASH, 0x35},       {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},        {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},    {SDL_SCANCODE_F1, 0x3B},          {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},          {SDL_SCANCODE_F4, 0x3E},          {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},          {SDL_SCANCODE_F7, 0x41},          {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},          {SDL_SCANCODE_F10, 0x44},         {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},  {SDL_SCANCODE_KP_7, 0x47},        {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},        {SDL_SCANCODE_KP_MINUS, 0x4A},    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},        {SDL_SCANCODE_KP_6, 0x4D},        {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},        {SDL_SCANCODE_KP_2, 0x50},        {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},        {SDL_SCANCODE_KP_PERIOD, 0x53},   {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},         {SDL_SCANCODE_F12, 0x58},         {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},       {SDL_SCANCODE_KP_DIVIDE, 0xB5},   {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},        {SDL_SCANCODE_PAUSE, 0xC5},       {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},          {SDL_SCANCODE_PAGEUP, 0xC9},      {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},       {SDL_SCANCODE_END, 0xCF},         {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},    {SDL_SCANCODE_INSERT, 0xD2},      {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},        {SDL_SCANCODE_RGUI, 0xDC},        {SDL_SCANCODE_APPLICATION, 0xDD},
};

// Scan codes the table leaves out stay 0 from the value initialisation, and 0 is what callers take
// as "no such key".
std::array<uint8_t, SDL_NUM_SCANCODES> BuildKeyMap()
{
    std::array<uint8_t, SDL_NUM_SCANCODES> map{};
    for (const KeyPair& pair : kKeyTable) map[pair.sdl] = pair.code;
    return map;
}

size_t CallIndex(InputCall call) { return size_t(call); }

// A US layout for the character keys, unshifted and shifted, by key code.
struct UsKey {
    uint8_t code;
    char plain;
    char shifted;
};
// Letters are left to kLetterRows. Keypad keys have the same character in both columns, so Shift
// does not alter them, and a character such as '-' appears twice under different codes (0x0C and
// 0x4A).
constexpr UsKey kUsKeys[] = {
    {0x02, '1', '!'},  {0x03, '2', '@'},   {0x04, '3', '#'},   {0x05, '4', '$'},   {0x06, '5', '%'},
    {0x07, '6', '^'},  {0x08, '7', '&'},   {0x09, '8', '*'},   {0x0A, '9', '('},   {0x0B, '0', ')'},
    {0x0C, '-', '_'},  {0x0D, '=', '+'},   {0x1A, '[', '{'},   {0x1B, ']', '}'},   {0x27, ';', ':'},
    {0x28, '\'', '"'}, {0x29, '`', '~'},   {0x2B, '\\', '|'},  {0x33, ',', '<'},   {0x34, '.', '>'},
    {0x35, '/', '?'},  {0x39, ' ', ' '},   {0x37, '*', '*'},   {0x4A, '-', '-'},   {0x4E, '+', '+'},
    {0x47, '7', '7'},  {0x48, '8', '8'},   {0x49, '9', '9'},   {0x4B, '4', '4'},   {0x4C, '5', '5'},
    {0x4D, '6', '6'},  {0x4F, '1', '1'},   {0x50, '2', '2'},   {0x51, '3', '3'},   {0x52, '0', '0'},
    {0x53, '.', '.'},  {0x0E, '\b', '\b'}, {0x0F, '\t', '\t'}, {0x1C, '\r', '\r'}, {0x01, 0x1B, 0x1B},
};
// Letters by key code, in the rows of the keyboard.
constexpr const char kLetterRows[][11] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
// The code of the first letter in each row; the letters that follow have consecutive codes.
constexpr uint8_t kLetterRowStart[] = {0x10, 0x1E, 0x2C};

// Gives the capital letter, or 0 when the code lies in none of the three runs. Code 0x20 falls in
// the second row, which starts at 0x1E, so index 2 gives 'D'.
char LetterOf(uint8_t code)
{
    for (size_t row = 0; row < 3; ++row) {
        const size_t length = std::char_traits<char>::length(kLetterRows[row]);
        if (code >= kLetterRowStart[row] && code < kLetterRowStart[row] + length)
            return kLetterRows[row][code - kLetterRowStart[row]];
    }
    return 0;
}

const UsKey* UsKeyOf(uint8_t code)
{
    for (const UsKey& key : kUsKeys)
        if (key.code == code) return &key;
    return nullptr;
}

// The reverse of BuildKeyMap, by linear search; needed because SDL's layout look-up takes its own
// scan codes.
SDL_Scancode SdlScancodeOf(uint8_t code)
{
    for (const KeyPair& pair : kKeyTable)
        if (pair.code == code) return pair.sdl;
    return SDL_SCANCODE_UNKNOWN;
}

std::atomic<KeyLayout> g_layout{nullptr};
// The spacing form of the accent of a dead key waiting for the next key; 0 when none waits.
thread_local char16_t t_pendingAccent = 0;

// The key's character in the current layout: the installed one, or the window's key map.
char32_t LayoutKey(uint8_t keyCode)
{
    // An installed layout answers alone, even when it returns 0. The window's key map is asked
    // only once SDL video is up; before that each key reads as 0, so KeyCharacter uses its US
    // table.
    if (const KeyLayout layout = g_layout.load()) return layout(keyCode);
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    const SDL_Scancode sdl = SdlScancodeOf(keyCode);
    return sdl == SDL_SCANCODE_UNKNOWN ? 0 : char32_t(SDL_GetKeyFromScancode(sdl));
}

// Dead keys by the combining mark the layout gives them: the spacing accent, the letters it
// combines with and what they become (Windows-1252 holds them all).
struct DeadAccent {
    char32_t combining;
    char16_t spacing;
    // The two strings run in parallel: the character at one index of bases becomes the one at the
    // same index of composed, so both must have the same length.
    const char16_t* bases;
    const char16_t* composed;
};
constexpr DeadAccent kDeadAccents[] = {
    {0x0300, u'`', u"AEIOUaeiou", u"\u00C0\u00C8\u00CC\u00D2\u00D9\u00E0\u00E8\u00EC\u00F2\u00F9"},
    {0x0301, 0x00B4, u"AEIOUYaeiouy",
     u"\u00C1\u00C9\u00CD\u00D3\u00DA\u00DD\u00E1\u00E9\u00ED\u00F3\u00FA\u00FD"},
    {0x0302, u'^', u"AEIOUaeiou", u"\u00C2\u00CA\u00CE\u00D4\u00DB\u00E2\u00EA\u00EE\u00F4\u00FB"},
    {0x0303, u'~', u"ANOano", u"\u00C3\u00D1\u00D5\u00E3\u00F1\u00F5"},
    {0x0308, 0x00A8, u"AEIOUaeiouy", u"\u00C4\u00CB\u00CF\u00D6\u00DC\u00E4\u00EB\u00EF\u00F6\u00FC\u00FF"},
    {0x030A, 0x00B0, u"Aa", u"\u00C5\u00E5"},
    {0x0327, 0x00B8, u"Cc", u"\u00C7\u00E7"},
};

const DeadAccent* DeadAccentOf(char32_t layoutKey)
{
    for (const DeadAccent& accent : kDeadAccents)
        if (accent.combining == layoutKey) return &accent;
    return nullptr;
}

// Finds the accent by its spacing form, since that is what waits in t_pendingAccent. For '`' and
// 'e' the base is at index 6 of "AEIOUaeiou", which gives U+00E8. Returns 0 when the pair has no
// composed form, and the caller then types both characters.
char16_t Compose(char16_t spacing, char16_t base)
{
    for (const DeadAccent& accent : kDeadAccents) {
        if (accent.spacing != spacing) continue;
        for (size_t i = 0; accent.bases[i]; ++i)
            if (accent.bases[i] == base) return accent.composed[i];
    }
    return 0;
}

// The control character of a key with Control held, as the US layout has them; 0 for none.
char16_t ControlCharacter(uint8_t keyCode, bool shift)
{
    // Letters map to 1 to 26 whatever Shift is: 'C' gives 'C' - 'A' + 1 = 3.
    if (const char letter = LetterOf(keyCode)) return char16_t(letter - 'A' + 1);
    switch (keyCode) {
        case 0x01:
            return 0x1B;  // Escape
        case 0x1A:
            return shift ? 0 : 0x1B;  // [
        case 0x1B:
            return shift ? 0 : 0x1D;  // ]
        case 0x2B:
            return shift ? 0 : 0x1C;  // backslash
        case 0x0E:
            return 0x7F;  // Backspace
        case 0x1C:
            return 0x0A;  // Enter
        case 0x39:
            return u' ';
        case 0x07:
            return shift ? 0x1E : 0;  // 6
        case 0x0C:
            return shift ? 0x1F : 0;  // -
        default:
            return 0;
    }
}

// Does not check the count against the size of the text array; the callers here pass one or two
// characters.
KeyCharacters Characters(std::initializer_list<char16_t> text)
{
    KeyCharacters out;
    for (char16_t c : text) out.text[out.count++] = c;
    return out;
}

char16_t ShiftedLatin(char16_t c)
{
    if (c >= u'a' && c <= u'z') return char16_t(c - u'a' + u'A');
    // In this block a capital lies 0x20 below its small letter: 0xE9 becomes 0xC9. 0xF7 is the
    // division sign and would turn into the multiplication sign, so it is left out. 0xFF stays as
    // it is because its capital lies outside Latin-1.
    if ((c >= 0xE0 && c <= 0xFE && c != 0xF7)) return char16_t(c - 0x20);
    return c;
}

}  // namespace

char16_t KeyCharacter(uint8_t keyCode, bool shift, bool capsLock)
{
    const char letter = LetterOf(keyCode);
    // Shift and Caps Lock cancel each other: either alone gives the capital, both together the
    // small letter. The US letter rows are answered here, before the layout is asked.
    if (letter) return char16_t((shift != capsLock) ? letter : letter - 'A' + 'a');
    // Keys the layout gives a character of its own (letters of other layouts); the others fall
    // back to the US table for their shifted forms.
    const char32_t key = LayoutKey(keyCode);
    // Only the upper half of Latin-1 is taken from the layout. SDL's codes for keys without a
    // character have a high bit set and so fall outside this range, as does the 0 of an unknown
    // key.
    if (key >= 0xA0 && key <= 0xFF) return shift != capsLock ? ShiftedLatin(char16_t(key)) : char16_t(key);
    const UsKey* us = UsKeyOf(keyCode);
    if (!us) return 0;
    return char16_t(uint8_t(shift ? us->shifted : us->plain));
}

// Gives Windows virtual-key codes, where letters and main-row digits equal their ASCII capitals
// and digits. Left and right Shift both give 0x10. Returns 0 for a key with no entry.
uint8_t VirtualKeyOf(uint8_t keyCode)
{
    if (const char letter = LetterOf(keyCode)) return uint8_t(letter);
    // The digit row runs 1 to 9 and then 0, so the last key needs its own case: 0x03 gives '1' + 1
    // = '2', while 0x0B gives '0'.
    if (keyCode >= 0x02 && keyCode <= 0x0B) return uint8_t(keyCode == 0x0B ? '0' : '1' + keyCode - 0x02);
    if (keyCode >= 0x3B && keyCode <= 0x44) return uint8_t(0x70 + keyCode - 0x3B);  // F1..F10
    if (keyCode == 0x57 || keyCode == 0x58) return uint8_t(0x7A + keyCode - 0x57);  // F11, F12
    switch (keyCode) {
        case 0x01:
            return 0x1B;
        case 0x0E:
            return 0x08;
        case 0x0F:
            return 0x09;
        case 0x1C:
            return 0x0D;
        case 0x1D:
            return 0x11;
        case 0x2A:
        case 0x36:
            return 0x10;
        case 0x38:
            return 0x12;
        case 0x39:
            return 0x20;
        case 0x3A:
            return 0x14;
        default:
            break;
    }
    // The navigation block and the arrows share their low seven bits with the keypad, which
    // gives the navigation keys as the layout does without Num Lock.
    switch (keyCode) {
        case 0x47:
            return 0x24;  // Home
        case 0x48:
            return 0x26;  // up
        case 0x49:
            return 0x21;  // Page Up
        case 0x4B:
            return 0x25;  // left
        case 0x4C:
            return 0x0C;  // Clear
        case 0x4D:
            return 0x27;  // right
        case 0x4F:
            return 0x23;  // End
        case 0x50:
            return 0x28;  // down
        case 0x51:
            return 0x22;  // Page Down
        case 0x52:
            return 0x2D;  // Insert
        case 0x53:
            return 0x2E;  // Delete
        default:
            break;
    }
    if (const UsKey* us = UsKeyOf(keyCode)) {
        switch (us->plain) {
            case ';':
                return 0xBA;
            case '=':
                return 0xBB;
            case ',':
                return 0xBC;
            // Both the main row and the keypad type this character, so only the key code tells
            // them apart: 0x0C gives 0xBD, the keypad's 0x4A gives 0x6D.
            case '-':
                return keyCode == 0x0C ? 0xBD : 0x6D;
            case '.':
                return keyCode == 0x34 ? 0xBE : 0x6E;
            case '/':
                return 0xBF;
            case '`':
                return 0xC0;
            case '[':
                return 0xDB;
            case '\\':
                return 0xDC;
            case ']':
                return 0xDD;
            case '\'':
                return 0xDE;
            case '*':
                return 0x6A;
            case '+':
                return 0x6B;
            default:
                if (us->plain >= '0' && us->plain <= '9') return uint8_t(0x60 + us->plain - '0');  // numpad
                return 0;
        }
    }
    return 0;
}

KeyModifierState CurrentKeyModifiers()
{
    // The shift, control and alt masks cover the left and right keys together, while the Caps Lock
    // bit is the toggled state and not whether the key is down. The initialisers follow the member
    // order of KeyModifierState.
    const SDL_Keymod mod = SDL_GetModState();
    return {(mod & KMOD_SHIFT) != 0, (mod & KMOD_CAPS) != 0, (mod & KMOD_CTRL) != 0, (mod & KMOD_ALT) != 0};
}

// Returns what one key press types: nothing, one character, or two when an accent could not be
// combined. The waiting accent lives per thread between calls, so the presses of one typing
// sequence must be translated on the same thread, in order.
KeyCharacters TranslateKey(uint8_t keyCode, const KeyModifierState& modifiers)
{
    char16_t& pending = t_pendingAccent;
    // Control with Alt types nothing, and returning here leaves a waiting accent untouched.
    if (modifiers.control && modifiers.alt) return {};
    char16_t c = 0;
    if (modifiers.control) {
        c = ControlCharacter(keyCode, modifiers.shift);
    } else if (const DeadAccent* accent = DeadAccentOf(LayoutKey(keyCode))) {
        // A second dead key gives both accents; the first waits.
        if (pending) {
            // The exchange also clears the waiting accent, so an acute followed by a circumflex
            // types both spacing forms and the next key starts with none waiting.
            const char16_t first = std::exchange(pending, char16_t(0));
            return Characters({first, accent->spacing});
        }
        // Nothing is typed yet; the dead flag tells the caller that this differs from a key
        // without a character.
        pending = accent->spacing;
        KeyCharacters out;
        out.dead = true;
        return out;
    } else {
        c = KeyCharacter(keyCode, modifiers.shift, modifiers.capsLock);
    }
    if (!c) return {};  // a key that types nothing leaves a waiting accent waiting
    if (!pending) return Characters({c});
    // The accent is used up whichever way the key resolves. After an acute, 'e' gives the single
    // character U+00E9, a space gives the accent alone, and 'x' gives the accent followed by 'x'.
    const char16_t accent = std::exchange(pending, char16_t(0));
    if (const char16_t composed = Compose(accent, c)) return Characters({composed});
    if (c == u' ') return Characters({accent});
    return Characters({accent, c});
}

// Null goes back to the window's own key map. The accent is dropped because it came from the
// layout being replaced; being thread-local, it is the calling thread's accent that is cleared.
void SetKeyLayout(KeyLayout layout)
{
    g_layout.store(layout);
    t_pendingAccent = 0;
}

uint8_t KeyCodeFromSdlScancode(int32_t scancode)
{
    static const std::array<uint8_t, SDL_NUM_SCANCODES> map = BuildKeyMap();
    // The range is checked before the value is used as an index, so negative or too large scan
    // codes give 0, like keys absent from the table.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return map[size_t(scancode)];
}

// --- InputDevice ---

int32_t InputDevice::TakeFault(InputCall call) { return InputSystem::Get().TakeFault(m_kind, call); }

int32_t InputDevice::SetDataFormat(InputDataFormat format)
{
    // An injected fault is returned before the device changes in any way; 0 means none was
    // waiting. The other calls that start with TakeFault follow the same pattern.
    if (const int32_t fault = TakeFault(InputCall::SetDataFormat)) return fault;
    const bool valid = m_kind == InputDeviceKind::Keyboard ? format == InputDataFormat::Keyboard
                                                           : format == InputDataFormat::Mouse4Buttons ||
                                                                 format == InputDataFormat::Mouse8Buttons;
    std::lock_guard guard(m_mutex);
    // An acquired device refuses before the format is judged, so a wrong format on an acquired
    // device reports kInputAcquired and not kInputInvalidParam.
    if (m_acquired) return kInputAcquired;
    if (!valid) return kInputInvalidParam;
    m_format = format;
    return kInputOk;
}

int32_t InputDevice::SetCooperativeLevel(uint32_t flags)
{
    if (const int32_t fault = TakeFault(InputCall::SetCooperativeLevel)) return fault;
    // Exactly one flag of each pair must be given. Exclusive with foreground passes; exclusive
    // with non-exclusive, or neither of them, is refused and the old level stays.
    const bool oneSharing = ((flags & kInputExclusive) != 0) != ((flags & kInputNonExclusive) != 0);
    const bool onePlace = ((flags & kInputForeground) != 0) != ((flags & kInputBackground) != 0);
    if (!oneSharing || !onePlace) return kInputInvalidParam;
    std::lock_guard guard(m_mutex);
    m_level = flags;
    return kInputOk;
}

int32_t InputDevice::SetBufferSize(uint32_t records)
{
    if (const int32_t fault = TakeFault(InputCall::SetBufferSize)) return fault;
    std::lock_guard guard(m_mutex);
    if (m_acquired) return kInputAcquired;
    // Shrinking the buffer drops the oldest records first. A size of 0 empties it and switches
    // buffering off: Inject then ignores events and GetDeviceData answers kInputNotBuffered.
    m_bufferSize = records;
    while (m_records.size() > m_bufferSize) m_records.pop_front();
    return kInputOk;
}

// Needs a data format, and for a foreground device also the focus. Acquiring twice returns
// kInputFalse and leaves the count of changes alone. Records still queued from an earlier
// acquisition are kept.
int32_t InputDevice::Acquire()
{
    if (const int32_t fault = TakeFault(InputCall::Acquire)) return fault;
    InputSystem& system = InputSystem::Get();
    {
        std::lock_guard guard(m_mutex);
        if (m_format == InputDataFormat::None) return kInputInvalidParam;
        if (m_acquired) return kInputFalse;
        if ((m_level & kInputForeground) && !system.IsForeground()) return kInputOtherAppHasPriority;
        m_acquired = true;
        m_lost = false;
        ++m_acquireCount;
    }
    // Called after the lock has ended, because RelativeMouseChanged locks this device's mutex
    // again to read its level and state.
    system.RelativeMouseChanged(*this);
    return kInputOk;
}

int32_t InputDevice::Unacquire()
{
    {
        std::lock_guard guard(m_mutex);
        if (!m_acquired) return kInputFalse;
        m_acquired = false;
        ++m_acquireCount;
    }
    InputSystem::Get().RelativeMouseChanged(*this);
    return kInputOk;
}

// Takes the device away when focus goes; one with background access keeps its acquisition. m_lost
// lets the next GetDeviceData tell this from a plain Unacquire.
void InputDevice::LoseAcquisition()
{
    std::lock_guard guard(m_mutex);
    if (!m_acquired || !(m_level & kInputForeground)) return;
    m_acquired = false;
    m_lost = true;
    ++m_acquireCount;
}

int32_t InputDevice::SetEventNotification(Event* event)
{
    if (const int32_t fault = TakeFault(InputCall::SetNotification)) return fault;
    std::lock_guard guard(m_mutex);
    if (m_acquired) return kInputAcquired;
    // Kept as a bare pointer and not deleted here, so the event must outlive its use by this
    // device. Null turns notification off.
    m_notification = event;
    return kInputOk;
}

// On entry count is the room in records, on success the number delivered: room for 8 with 3
// waiting copies 3 and sets count to 3. With peek the records stay queued, and a null array then
// just asks how many wait. Error returns leave count as it was.
int32_t InputDevice::GetDeviceData(InputRecord* records, uint32_t& count, bool peek)
{
    if (const int32_t fault = TakeFault(InputCall::GetData)) return fault;
    std::lock_guard guard(m_mutex);
    if (m_bufferSize == 0) return kInputNotBuffered;
    if (!m_acquired) {
        // The loss is reported once; later calls answer kInputNotAcquired until the device is
        // acquired again.
        const bool lost = m_lost;
        m_lost = false;
        return lost ? kInputLost : kInputNotAcquired;
    }
    const uint32_t waiting = uint32_t(m_records.size());
    if (peek && !records) {
        count = waiting;
    } else {
        const uint32_t moved = count < waiting ? count : waiting;
        for (uint32_t i = 0; i < moved; ++i) records[i] = m_records[i];
        if (!peek) m_records.erase(m_records.begin(), m_records.begin() + moved);
        count = moved;
    }
    // kInputFalse still delivers records; it adds that some were dropped since the last read. A
    // peek reports this without clearing it, so the following real read reports it too.
    const bool overflowed = m_overflow;
    if (!peek) m_overflow = false;
    return overflowed ? kInputFalse : kInputOk;
}

// A full buffer keeps its old records and drops the new one: with a size of 2, the third event
// only sets the overflow flag. The notification is still signalled then, so the reader wakes and
// makes room. Sequence numbers are taken before the checks, so dropped events leave gaps.
void InputDevice::Inject(uint32_t offset, uint32_t data)
{
    const uint32_t sequence = InputSystem::Get().NextSequence();
    Event* notify = nullptr;
    {
        std::lock_guard guard(m_mutex);
        if (!m_acquired || m_bufferSize == 0) return;
        if (m_records.size() >= m_bufferSize) {
            m_overflow = true;
        } else {
            m_records.push_back({offset, data, GetClock().TickCount(), sequence});
        }
        notify = m_notification;
    }
    // Signalled after the lock has ended, so a reader woken by it does not at once block on the
    // mutex still held here.
    if (notify) notify->Set();
}

bool InputDevice::IsAcquired() const
{
    std::lock_guard guard(m_mutex);
    return m_acquired;
}

uint32_t InputDevice::Waiting() const
{
    std::lock_guard guard(m_mutex);
    return uint32_t(m_records.size());
}

uint32_t InputDevice::CooperativeLevel() const
{
    std::lock_guard guard(m_mutex);
    return m_level;
}

InputDataFormat InputDevice::DataFormat() const
{
    std::lock_guard guard(m_mutex);
    return m_format;
}

uint32_t InputDevice::AcquireCount() const
{
    std::lock_guard guard(m_mutex);
    return m_acquireCount;
}

// Without a format Acquire refuses, so the device must be set up again from the start. This does
// not tell the window; an acquired exclusive mouse needs Unacquire first, while its level is still
// known.
void InputDevice::Reset()
{
    std::lock_guard guard(m_mutex);
    m_format = InputDataFormat::None;
    m_level = 0;
    m_bufferSize = 0;
    m_acquired = false;
    m_lost = false;
    m_overflow = false;
    m_notification = nullptr;
    m_records.clear();
    m_acquireCount = 0;
}

// --- InputSystem ---

InputSystem::InputSystem() = default;

InputSystem& InputSystem::Get()
{
    // Never destroyed: the window's thread may still deliver an event while the program exits.
    static InputSystem* system = new InputSystem;
    return *system;
}

// Reading a fault clears it, so an injected result fails one call and the next one goes through.
int32_t InputSystem::TakeFault(InputDeviceKind kind, InputCall call)
{
    std::lock_guard guard(m_mutex);
    int32_t& slot = m_faults[size_t(kind)][CallIndex(call)];
    const int32_t fault = slot;
    slot = 0;
    return fault;
}

void InputSystem::InjectFault(InputDeviceKind kind, InputCall call, int32_t result)
{
    // Creating the interface concerns no single device, so its fault is kept in the keyboard's
    // slot, where Create looks for it. Injecting again replaces a waiting fault, and a result of 0
    // cancels it.
    if (call == InputCall::CreateInterface) kind = InputDeviceKind::Keyboard;
    std::lock_guard guard(m_mutex);
    m_faults[size_t(kind)][CallIndex(call)] = result;
}

int32_t InputSystem::Create() { return TakeFault(InputDeviceKind::Keyboard, InputCall::CreateInterface); }

// There is one device object of each kind, so creating it again resets the same object and returns
// the same pointer. On a fault out is null. The reset comes before the exists flag, so on a first
// creation the event handler cannot find a device that is not yet reset.
int32_t InputSystem::CreateDevice(InputDeviceKind kind, InputDevice*& out)
{
    out = nullptr;
    if (const int32_t fault = TakeFault(kind, InputCall::CreateDevice)) return fault;
    InputDevice& device = kind == InputDeviceKind::Keyboard ? m_keyboard : m_mouse;
    device.Reset();
    std::lock_guard guard(m_mutex);
    (kind == InputDeviceKind::Keyboard ? m_keyboardExists : m_mouseExists) = true;
    out = &device;
    return kInputOk;
}

void InputSystem::ReleaseDevice(InputDeviceKind kind)
{
    InputDevice& device = kind == InputDeviceKind::Keyboard ? m_keyboard : m_mouse;
    {
        std::lock_guard guard(m_mutex);
        (kind == InputDeviceKind::Keyboard ? m_keyboardExists : m_mouseExists) = false;
    }
    // The flag is cleared first so that new events no longer find the device. Unacquire must
    // precede Reset: it reads the cooperative level to end relative mouse mode, and Reset sets
    // that level to 0.
    device.Unacquire();
    device.Reset();
}

InputDevice* InputSystem::Device(InputDeviceKind kind)
{
    std::lock_guard guard(m_mutex);
    if (kind == InputDeviceKind::Keyboard) return m_keyboardExists ? &m_keyboard : nullptr;
    return m_mouseExists ? &m_mouse : nullptr;
}

// Moves the event handler from the old window to the new one; null only detaches. The handler
// takes m_mutex itself, so the window is not called with it held. The window is kept as a bare
// pointer and must be detached before it is destroyed.
void InputSystem::AttachWindow(DisplayWindow* window)
{
    DisplayWindow* previous;
    uint64_t handler;
    {
        std::lock_guard guard(m_mutex);
        previous = m_window;
        handler = m_windowHandler;
        m_window = nullptr;
        m_windowHandler = 0;
    }
    if (previous) previous->RemoveEventHandler(handler);
    if (!window) return;
    handler = window->AddEventHandler([this](const SDL_Event& e) { HandleSdlEvent(e); });
    std::lock_guard guard(m_mutex);
    m_window = window;
    m_windowHandler = handler;
}

void InputSystem::RelativeMouseChanged(InputDevice& device)
{
    if (&device != &m_mouse) return;
    DisplayWindow* window;
    {
        std::lock_guard guard(m_mutex);
        window = m_window;
    }
    // An exclusive mouse owns the pointer: the window hides it and reports relative motion.
    if (window && (device.CooperativeLevel() & kInputExclusive))
        window->SetRelativeMouse(device.IsAcquired());
}

void InputSystem::SetForeground(bool foreground)
{
    {
        std::lock_guard guard(m_mutex);
        m_foreground = foreground;
    }
    // Gaining focus acquires nothing; the program must call Acquire again. On a loss the flag is
    // already false here, so a foreground Acquire is refused from this point on.
    if (foreground) return;
    for (InputDeviceKind kind : {InputDeviceKind::Keyboard, InputDeviceKind::Mouse}) {
        if (InputDevice* device = Device(kind)) {
            device->LoseAcquisition();
            RelativeMouseChanged(*device);
        }
    }
}

bool InputSystem::IsForeground() const
{
    std::lock_guard guard(m_mutex);
    return m_foreground;
}

// One counter serves both devices, so keyboard and mouse records read from separate buffers can be
// put back in the order they were injected.
uint32_t InputSystem::NextSequence()
{
    std::lock_guard guard(m_mutex);
    return ++m_sequence;
}

void InputSystem::ResetForTests()
{
    // Detaching first means the releases below find no window to switch out of relative mode. The
    // sequence counter keeps running across resets.
    AttachWindow(nullptr);
    ReleaseDevice(InputDeviceKind::Keyboard);
    ReleaseDevice(InputDeviceKind::Mouse);
    std::lock_guard guard(m_mutex);
    m_faults = {};
    m_foreground = true;
}

void InputSystem::HandleSdlEvent(const SDL_Event& event)
{
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The devices report changes of state, not the keyboard's auto-repeat.
            if (event.key.repeat) return;
            const uint8_t code = KeyCodeFromSdlScancode(event.key.keysym.scancode);
            if (code == 0) return;
            if (InputDevice* keyboard = Device(InputDeviceKind::Keyboard))
                keyboard->Inject(code, event.type == SDL_KEYDOWN ? 0x80 : 0);
            return;
        }
        case SDL_MOUSEMOTION: {
            InputDevice* mouse = Device(InputDeviceKind::Mouse);
            if (!mouse) return;
            // Each axis that moved becomes its own record. Negative motion is stored in two's
            // complement: -3 becomes 0xFFFFFFFD, and a reader gets the sign back by casting to a
            // signed 32-bit value.
            if (event.motion.xrel != 0) mouse->Inject(kMouseX, uint32_t(event.motion.xrel));
            if (event.motion.yrel != 0) mouse->Inject(kMouseY, uint32_t(event.motion.yrel));
            return;
        }
        case SDL_MOUSEWHEEL: {
            InputDevice* mouse = Device(InputDeviceKind::Mouse);
            int32_t notches = event.wheel.y;
            // SDL reports a flipped wheel with its sign reversed; negating it gives the same
            // direction for both settings.
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
            if (mouse && notches != 0) mouse->Inject(kMouseWheel, uint32_t(notches * kWheelStep));
            return;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            InputDevice* mouse = Device(InputDeviceKind::Mouse);
            if (!mouse) return;
            // Button 0 is the left button, 1 the right, 2 the middle, then the side buttons.
            int32_t index;
            switch (event.button.button) {
                case SDL_BUTTON_LEFT:
                    index = 0;
                    break;
                case SDL_BUTTON_RIGHT:
                    index = 1;
                    break;
                case SDL_BUTTON_MIDDLE:
                    index = 2;
                    break;
                case SDL_BUTTON_X1:
                    index = 3;
                    break;
                case SDL_BUTTON_X2:
                    index = 4;
                    break;
                default:
                    return;
            }
            // The first four buttons pass in either mouse format; the fifth (index 4) is reported
            // only when the eight-button format is set.
            if (index >= 4 && mouse->DataFormat() != InputDataFormat::Mouse8Buttons) return;
            mouse->Inject(kMouseButton0 + uint32_t(index), event.type == SDL_MOUSEBUTTONDOWN ? 0x80 : 0);
            return;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetForeground(false);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetForeground(true);
            return;
        default:
            return;
    }
}

}  // namespace platform

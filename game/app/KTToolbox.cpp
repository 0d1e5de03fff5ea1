/*
 * Converts and formats text, tags, hex numbers and colours, reads key states, and handles the
 * window's leaving and returning. FormatWide fills a printf-like pattern from its fields, with
 * NumberText writing the digits. The window part works through KTStartupServices: PumpMessages
 * notices a minimised window, HandleTaskSwitchKeys asks for one, and AskRetryMissingFile leaves
 * the screen for a system box and restores it. The one state kept here is g_switchedAway, which
 * belongs to the task-switch test.
 */
#include "game/app/KTToolbox.h"

#include <cmath>

#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFPointerEvent.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTApplication.h"
#include "game/app/KTMissionServices.h"
#include "game/app/KTStartupServices.h"
#include "platform/PlatformMessageBox.h"

namespace {

// Set when the program starts; cleared by the task-switch test, nothing sets it again.
bool g_switchedAway = true;

constexpr uint32_t kMenuTextTable = 1000000;

// Windows-1252 0x80..0x9F; the rest of the code page is Latin-1. Unassigned bytes keep their
// value, as the system's conversion does.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Gives the number in decimal, at least width characters wide; a longer one is not cut. With width
// 5, -42 becomes "-0042" zero-padded and "  -42" otherwise.
std::u16string NumberText(int64_t value, bool isUnsigned, size_t width, bool zeroPad)
{
    const bool negative = !isUnsigned && value < 0;
    // Only the low 32 bits count when unsigned, so -1 reads 4294967295. For a negative value,
    // adding 1 before the negation keeps the smallest int64_t from overflowing.
    uint64_t magnitude = isUnsigned ? uint64_t(uint32_t(value))
                         : negative ? uint64_t(-(value + 1)) + 1
                                    : uint64_t(value);
    std::u16string digits;
    do {
        digits.insert(digits.begin(), char16_t(u'0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    const size_t sign = negative ? 1 : 0;
    if (zeroPad && digits.size() + sign < width)
        digits.insert(digits.begin(), width - sign - digits.size(), u'0');
    if (negative) digits.insert(digits.begin(), u'-');
    if (digits.size() < width) digits.insert(digits.begin(), width - digits.size(), u' ');
    return digits;
}

}  // namespace

KTFormatField::KTFormatField(const std::string& text) : m_text(ToWideString(text)) {}

std::u16string GetMenuText(int32_t id)
{
    std::u16string text;
    QFResourceManager* resources = QFResourceManager::GetInstance();
    if (resources && id >= 0 && resources->GetText(kMenuTextTable, uint32_t(id), text)) return text;
    return u"Bad menu text ID...";
}

std::u16string ToWideString(const std::string& text)
{
    std::u16string wide;
    wide.reserve(text.size());
    for (const char c : text) {
        // char may be signed; without this step byte 0x80 could be negative and miss the table
        // instead of giving 0x20AC.
        const uint8_t byte = uint8_t(c);
        wide.push_back(byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : char16_t(byte));
    }
    return wide;
}

std::string ToNarrowString(const std::u16string& text)
{
    std::string narrow;
    narrow.reserve(text.size());
    for (const char16_t unit : text) narrow.push_back(char(uint8_t(unit & 0xFF)));
    return narrow;
}

std::u16string TrimWideString(const std::u16string& text)
{
    const size_t first = text.find_first_not_of(u' ');
    if (first == std::u16string::npos) return std::u16string();
    const size_t last = text.find_last_not_of(u' ');
    return text.substr(first, last - first + 1);
}

// Fills each %s, %S, %i, %d or %u with the next field, in order; fields left over are ignored. The
// field's own type decides how it is written: a number under %s still comes out as digits.
std::u16string FormatWide(const std::u16string& format, std::initializer_list<KTFormatField> fields)
{
    std::u16string out;
    const KTFormatField* next = fields.begin();
    size_t i = 0;
    while (i < format.size()) {
        const char16_t c = format[i];
        if (c != u'%') {
            out.push_back(c);
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out.push_back(u'%');
            i += 2;
            continue;
        }
        size_t j = i + 1;
        bool zeroPad = false;
        if (j < format.size() && format[j] == u'0') {
            zeroPad = true;
            ++j;
        }
        size_t width = 0;
        // Digits are taken in while the width is below 1000, so it cannot pass 9999; the next loop
        // steps over the rest.
        while (j < format.size() && format[j] >= u'0' && format[j] <= u'9' && width < 1000)
            width = width * 10 + size_t(format[j++] - u'0');
        while (j < format.size() && format[j] >= u'0' && format[j] <= u'9') ++j;
        if (j < format.size() && format[j] == u'l') ++j;
        const char16_t kind = j < format.size() ? format[j] : u'\0';
        // A narrow field is widened when it is made: %S reads like %s.
        const bool text = kind == u's' || kind == u'S';
        const bool known = text || kind == u'i' || kind == u'd' || kind == u'u';
        if (!known || next == fields.end()) {
            // Not a field we fill: the percent sign stands as written.
            out.push_back(u'%');
            // One step only: what follows the percent sign is then read as ordinary format text,
            // and no field is used up.
            ++i;
            continue;
        }
        const KTFormatField& field = *next++;
        std::u16string value;
        if (text)
            value = field.IsNumber() ? NumberText(field.Number(), false, 0, false) : field.Text();
        else
            value =
                field.IsNumber() ? NumberText(field.Number(), kind == u'u', width, zeroPad) : field.Text();
        // Text is padded with spaces even when the width starts with 0.
        if (text && value.size() < width) value.insert(value.begin(), width - value.size(), u' ');
        out += value;
        i = j + 1;
    }
    return out;
}

// 3725 seconds give "01:02", the remaining seconds dropped. From 100 hours on, the hour part grows
// wider.
std::u16string FormatHoursMinutes(uint32_t seconds)
{
    return FormatWide(u"%02i:%02i", {int64_t(seconds / 3600), int64_t((seconds % 3600) / 60)});
}

// Packs up to four characters, the first in the lowest byte: "SND " becomes 0x20444E53. Shorter
// text leaves the upper bytes zero, and further characters are ignored.
uint32_t TagFromString(const std::string& text)
{
    if (text.size() == 4) {
        bool none = true;
        // Setting bit 0x20 folds the letter case, so "NONE" and "None" also give tag 0.
        for (size_t i = 0; i < 4; ++i) none = none && (text[i] | 0x20) == "none"[i];
        if (none) return 0;
    }
    uint32_t tag = 0;
    for (size_t i = 0; i < 4 && i < text.size(); ++i) tag |= uint32_t(uint8_t(text[i])) << (8 * i);
    return tag;
}

std::string TagToString(uint32_t tag)
{
    std::string text;
    for (int i = 0; i < 4; ++i) {
        const char c = char((tag >> (8 * i)) & 0xFF);
        // A zero byte ends the text, so short tags come back at their own length; tag 0 gives an
        // empty text, not "none".
        if (c == '\0') break;
        text.push_back(c);
    }
    return text;
}

// Characters that are no hex digits are skipped and do not end the number: "0x1F" gives 31. Past
// eight digits the highest ones are shifted out.
uint32_t ParseHex(const std::string& text)
{
    uint32_t value = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            value = value * 16 + uint32_t(c - '0');
        else if (c >= 'a' && c <= 'f')
            value = value * 16 + uint32_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            value = value * 16 + uint32_t(c - 'A' + 10);
    }
    return value;
}

void PumpMessages()
{
    KTStartupServices& startup = KTStartupServices::Get();
    // Acts only on the change from active to minimised. SetActive(false) keeps the next pump from
    // entering again, which would raise the system cursor's display count once more.
    if (KTApplication::IsActive() && startup.IsWindowMinimised()) {
        KTApplication::SetActive(false);
        startup.UnacquireInput();
        startup.ShowSystemCursor();
    }
    startup.PumpWindowMessage(false);
}

void WaitAndDispatchMessage() { KTStartupServices::Get().PumpWindowMessage(true); }

// keys is indexed by scan code, non-zero meaning down, and is changed here. Alt+Tab and
// Ctrl+Escape return true; Ctrl+Alt+Delete minimises the window as well, but does not by itself
// return true.
bool HandleTaskSwitchKeys(uint8_t keys[256])
{
    constexpr int kTab = 15, kLeftAlt = 56, kRightAlt = 184, kEscape = 1, kLeftControl = 29,
                  kRightControl = 157, kDelete = 211, kNumpadDelete = 83;
    const bool alt = keys[kLeftAlt] || keys[kRightAlt];
    const bool control = keys[kLeftControl] || keys[kRightControl];
    const bool tabChord = keys[kTab] && alt;
    const bool escapeChord = keys[kEscape] && control;
    const bool deleteChord = control && alt && (keys[kDelete] || keys[kNumpadDelete]);
    if (tabChord || escapeChord || deleteChord) {
        for (int key :
             {kTab, kLeftAlt, kRightAlt, kLeftControl, kRightControl, kEscape, kDelete, kNumpadDelete})
            keys[key] = 0;
        // Inactive only once the window reports it minimised or without the focus.
        g_switchedAway = false;
        KTStartupServices::Get().MinimiseWindow();
    }
    // Reports an inactive application once; clearing the flag silences this report until
    // ResetSwitchedAwayFlag sets it again.
    if (g_switchedAway && !KTApplication::IsActive()) {
        g_switchedAway = false;
        return true;
    }
    return tabChord || escapeChord;
}

void ResetSwitchedAwayFlag() { g_switchedAway = true; }

// Accepts the first press and the repeat pulses of a held key; an event without key states gives
// false.
bool IsKeyPressed(const QFPointerEvent& event, uint32_t scanCode)
{
    if (!event.keys) return false;
    const auto key = static_cast<int32_t>(scanCode);
    const int32_t repeat = event.keys->RepeatState(key);
    return event.keys->GetState(key) == QFKeyState::Down &&
           (repeat == QFKeyState::NotHeld || repeat == QFKeyState::Pulse);
}

bool IsKeyNewlyPressed(const QFPointerEvent& event, uint32_t scanCode)
{
    if (!event.keys) return false;
    const auto key = static_cast<int32_t>(scanCode);
    return event.keys->GetState(key) == QFKeyState::Down &&
           event.keys->RepeatState(key) == QFKeyState::NotHeld;
}

bool AskRetryMissingFile(const std::string&)
{
    KTStartupServices& startup = KTStartupServices::Get();
    startup.UnacquireInput();
    startup.MinimiseWindow();
    std::u16string text;
    if (QFResourceManager* resources = QFResourceManager::GetInstance()) resources->GetText(37, 31, text);
    startup.ShowSystemCursor();
    const platform::MessageBoxAnswer answer = platform::ShowMessageBox(
        ToNarrowString(text), "", platform::MessageBoxButtons::RetryCancel, platform::MessageBoxIcon::Error);
    // The screen is taken back whatever the answer was: the window first, then its surfaces, then
    // the background marked as invalid, and input and cursor last.
    startup.RestoreWindow();
    startup.RestoreDisplay();
    KTMissionServices::Get().InvalidateWorldBackground();
    startup.AcquireInput();
    startup.HideSystemCursor();
    return answer == platform::MessageBoxAnswer::Retry;
}

// Hue is in degrees, saturation in 0..1, and the colours come out on the scale of value. Hue 90
// with both others at 1 falls in sector 1 with f 0.5, giving red 0.5, green 1, blue 0.
void HsvToRgb(float hue, float saturation, float value, float& red, float& green, float& blue)
{
    if (saturation == 0.0f) {
        red = green = blue = value;
        return;
    }
    const float sector = std::floor(hue / 60.0f);
    const float f = hue / 60.0f - sector;
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * f);
    const float t = value * (1.0f - saturation * (1.0f - f));
    switch (int(sector)) {
        case 0:
            red = value, green = t, blue = p;
            break;
        case 1:
            red = q, green = value, blue = p;
            break;
        case 2:
            red = p, green = value, blue = t;
            break;
        case 3:
            red = p, green = q, blue = value;
            break;
        case 4:
            red = t, green = p, blue = value;
            break;
        case 5:
            red = value, green = p, blue = q;
            break;
        default:
            break;  // outside 0..360: the outputs stay as they were
    }
}

void RgbToHsv(float red, float green, float blue, float& hue, float& saturation, float& value)
{
    const float max = std::fmax(red, std::fmax(green, blue));
    const float min = std::fmin(red, std::fmin(green, blue));
    value = max;
    // Black must leave before the division by max. HsvToRgb has no sector for hue 360, but
    // saturation 0 takes it through the grey branch first.
    if (max == 0.0f) {
        saturation = 0.0f;
        hue = 360.0f;
        return;
    }
    saturation = (max - min) / max;
    const float d = max - min;
    if (d == 0.0f) {
        hue = 0.0f;  // a grey has no hue
        return;
    }
    if (red == max)
        hue = (green - blue) / d;
    else if (green == max)
        hue = (blue - red) / d + 2.0f;
    else
        hue = (red - green) / d + 4.0f;
    hue *= 60.0f;
    // Hues between magenta and red come out negative: red 1, green 0, blue 0.5 gives -30, which
    // becomes 330.
    if (hue < 0.0f) hue += 360.0f;
}

std::string ScrambleFileName(const std::string& path)
{
    // The alphabet read backwards: each letter and its mirror trade places, keeping the case.
    std::string result = path;
    // Going from the end, the loop stops at the last backslash, so folders keep their names:
    // "Data\Abc.pak" becomes "Data\Zyx.kzp". A second call restores the name.
    for (size_t i = result.size(); i-- > 0;) {
        const char c = result[i];
        if (c == '\\') break;
        if (c >= 'a' && c <= 'z')
            result[i] = char('z' - (c - 'a'));
        else if (c >= 'A' && c <= 'Z')
            result[i] = char('Z' - (c - 'A'));
    }
    return result;
}

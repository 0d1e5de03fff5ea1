#pragma once
// Free functions the whole game shares: menu texts, conversions between narrow, wide and
// four-character-code strings, our own field substitution for texts, the window message pumps
// of every modal loop, the task-switch key chords, the retry box for a missing file, two
// colour-space conversions and the file-name scrambling of the sprite-script files.

#include <cstdint>
#include <initializer_list>
#include <string>

struct QFPointerEvent;

// One field of a formatted text: a wide string, a narrow string or a number.
class KTFormatField {
public:
    KTFormatField(const std::u16string& text) : m_text(text) {}
    KTFormatField(const char16_t* text) : m_text(text ? text : u"") {}
    KTFormatField(const std::string& text);
    KTFormatField(const char* text) : KTFormatField(std::string(text ? text : "")) {}
    KTFormatField(int32_t value) : m_number(value), m_isNumber(true) {}
    KTFormatField(uint32_t value) : m_number(value), m_isNumber(true) {}
    KTFormatField(int64_t value) : m_number(value), m_isNumber(true) {}

    bool IsNumber() const { return m_isNumber; }
    int64_t Number() const { return m_number; }
    const std::u16string& Text() const { return m_text; }

private:
    std::u16string m_text;
    int64_t m_number = 0;
    bool m_isNumber = false;
};

// Text lookup and strings.
// String id of the menu text table; "Bad menu text ID..." when it has none.
std::u16string GetMenuText(int32_t id);
// Windows-1252 to UTF-16, any length.
std::u16string ToWideString(const std::string& text);
// The low byte of each UTF-16 unit.
std::string ToNarrowString(const std::u16string& text);
// Without leading and trailing U+0020 (other white space stays).
std::u16string TrimWideString(const std::u16string& text);
// Substitutes the fields of format in order: %s, %S (a narrow string, as a wide format names
// it), %i, %d, %u (with an optional l, a width and a 0 flag) and %% for a percent sign. The format may come
// from a data file: any other % and a field with no value left stay as they stand, and nothing is read beyond
// the fields given.
std::u16string FormatWide(const std::u16string& format, std::initializer_list<KTFormatField> fields);
// "%02i:%02i" of hours and minutes.
std::u16string FormatHoursMinutes(uint32_t seconds);
// Four-character codes: "NONE" (any case) is 0, else the first four bytes, little-endian.
uint32_t TagFromString(const std::string& text);
std::string TagToString(uint32_t tag);
// Hexadecimal digits in any case; every other character is skipped.
uint32_t ParseHex(const std::string& text);

// Input and window.
// Releases the input devices and shows the system cursor when the window was minimised while
// active, then dispatches at most one waiting window message.
void PumpMessages();
// Waits for one window message and dispatches it.
void WaitAndDispatchMessage();
// Tests the task-switch chords on a key state (nonzero = down) and minimises the window for
// them; true when the loop must redraw or skip this pass.
bool HandleTaskSwitchKeys(uint8_t keys[256]);
// The switched-away flag starts set; tests set it again.
void ResetSwitchedAwayFlag();
// Whether a key (DirectInput scan code) strikes in this event: down, in the update of its press
// or on an auto-repeat pulse. False for an event without a key table.
bool IsKeyPressed(const QFPointerEvent& event, uint32_t scanCode);
// Whether the key went down in this event: its auto-repeat pulses do not count, so a key held
// from before never does. False for an event without a key table.
bool IsKeyNewlyPressed(const QFPointerEvent& event, uint32_t scanCode);

// Failure: the missing-file callback until the intro has played; true for a retry.
bool AskRetryMissingFile(const std::string& fileName);

// Other conversions.
void HsvToRgb(float hue, float saturation, float value, float& red, float& green, float& blue);
void RgbToHsv(float red, float green, float blue, float& hue, float& saturation, float& value);
// Scrambles the letters of the file name (after the last backslash); its own inverse.
std::string ScrambleFileName(const std::string& path);

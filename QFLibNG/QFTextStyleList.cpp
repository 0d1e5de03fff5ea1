/*
 * Cuts marked-up text into styled runs. Parse fills one working run, appends a copy of it whenever
 * a tag follows text, and lets ParseTag change the style and move the position on. Parse does not
 * empty the list first, so its count includes runs from earlier calls.
 */
#include "QFLibNG/QFTextStyleList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

void SetField(char* field, size_t size, std::string_view text)
{
    // Clearing the whole field and copying at most size - 1 bytes keeps a terminating 0.
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

QFTextStyle DefaultRun()
{
    QFTextStyle run;
    SetField(run.face, QFTextStyle::kFaceSize, QFTextStyleList::kDefaultFace);
    run.colour = 0xFFFFFF;
    run.size = 12;
    return run;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

bool QFTextStyle::operator==(const QFTextStyle& o) const
{
    return std::strcmp(text, o.text) == 0 && std::strcmp(face, o.face) == 0 && flags == o.flags &&
           colour == o.colour && pitchAndFamily == o.pitchAndFamily && size == o.size;
}

uint32_t ParseHexColour(std::string_view text)
{
    uint32_t value = 0;
    for (char c : text) {
        // Stays 0 for other characters, lower-case letters included, but they still take a place:
        // "1g" gives 0x10.
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        value = value * 16 + digit;
    }
    return value;
}

void QFTextStyleList::ParseTag(std::string_view text, size_t& position, QFTextStyle& run)
{
    // Without a closing > the tag runs to the end of the text.
    const size_t end = std::min(text.find('>', position), text.size());
    // The cut affects only the comparison; position still moves past the whole tag.
    const std::string_view tag = text.substr(position, std::min(end - position, kTagSize));
    position = end < text.size() ? end + 1 : end;
    if (tag == "BOLD")
        run.flags |= QFTextStyle::Bold;
    else if (tag == "/BOLD")
        run.flags &= ~QFTextStyle::Bold;
    else if (tag == "ITALIC")
        run.flags |= QFTextStyle::Italic;
    else if (tag == "/ITALIC")
        run.flags &= ~QFTextStyle::Italic;
    else if (tag == "UNDERLINE")
        run.flags |= QFTextStyle::Underline;
    else if (tag == "/UNDERLINE")
        run.flags &= ~QFTextStyle::Underline;
    else if (StartsWith(tag, "COLOR=")) {
        const uint32_t rgb = ParseHexColour(tag.substr(6));
        // Swaps red and blue: FF8000 becomes 0x0080FF.
        run.colour = ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
    } else if (StartsWith(tag, "FONTSIZE=")) {
        // strtol needs a terminated string, which the view does not give; text that is no number
        // yields 0.
        run.size = static_cast<int32_t>(std::strtol(std::string(tag.substr(9)).c_str(), nullptr, 10));
    } else if (StartsWith(tag, "FONT=")) {
        SetField(run.face, QFTextStyle::kFaceSize, tag.substr(5));
    }
}

uint16_t QFTextStyleList::Parse(std::string_view text)
{
    QFTextStyle run = DefaultRun();
    size_t length = 0;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i++];
        if (c != '<') {
            // Keeps the last byte 0; characters beyond that are dropped, not moved to a new run.
            if (length + 1 < QFTextStyle::kTextSize) run.text[length++] = c;
            continue;
        }
        // Tags in a row, or at the start, leave no empty run between them.
        if (length != 0) {
            m_runs.Append(run);
            // Only the text is cleared, so the style carries on: "a<BOLD>b" gives a plain "a" and
            // a bold "b".
            std::memset(run.text, 0, sizeof run.text);
            length = 0;
        }
        ParseTag(text, i, run);
    }
    m_runs.Append(run);
    return static_cast<uint16_t>(m_runs.Count());
}

std::string QFTextStyleList::FaceName(int32_t index)
{
    if (!m_runs.SeekTo(index)) return kFallbackFace;
    const QFTextStyle& run = m_runs.At(index);
    return run.face[0] ? std::string(run.face) : std::string(kFallbackFace);
}

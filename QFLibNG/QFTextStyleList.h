#pragma once
// The console's text mark-up: a line cut into runs of one style each. Tags between < and > set
// a current state (not a stack): BOLD, ITALIC, UNDERLINE and their closing forms, COLOR=RRGGBB,
// FONT=face and FONTSIZE=n; other tags vanish and change nothing. There is no escape for <.

#include <cstdint>
#include <string>
#include <string_view>

#include "QFLibNG/QFList.h"

struct QFTextStyle {
    static constexpr size_t kTextSize = 132;
    static constexpr size_t kFaceSize = 32;
    enum Flag : uint16_t { Bold = 1, Italic = 2, Underline = 4 };

    char text[kTextSize] = {};
    char face[kFaceSize] = {};
    uint16_t flags = 0;
    uint32_t colour = 0;  // 0x00BBGGRR
    uint32_t pitchAndFamily = 0;
    int32_t size = 0;

    bool operator==(const QFTextStyle& o) const;
};

// The text after "COLOR=" as hexadecimal: 0-9 and A-F count, every other character counts 0.
uint32_t ParseHexColour(std::string_view text);

class QFTextStyleList {
public:
    static constexpr size_t kTagSize = 255;
    static constexpr const char* kDefaultFace = "Lucida Sans Console";
    static constexpr const char* kFallbackFace = "Courrier New";

    QFTextStyleList() = default;
    virtual ~QFTextStyleList() = default;

    // The number of runs, at least 1 (the last run is kept even when its text is empty). A run's
    // text longer than 131 characters, a face longer than 31 and a tag longer than 255 are cut.
    uint16_t Parse(std::string_view text);
    // Reads the tag whose < lies just before position, moves position past its >, applies it.
    void ParseTag(std::string_view text, size_t& position, QFTextStyle& run);
    // The run's face, or the fallback face when the run names none.
    std::string FaceName(int32_t index);

    QFList<QFTextStyle>& Runs() { return m_runs; }

private:
    QFList<QFTextStyle> m_runs;
};

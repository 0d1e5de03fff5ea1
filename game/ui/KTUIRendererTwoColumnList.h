#pragma once
// The list renderer of the key-configuration list: each row is a left and a right part split at
// the first vertical bar, drawn as the left part and " : " in the left 70 % of the row and the
// right part in the rest.

#include <cstdint>
#include <string>

#include "QFLibNG/QFUIRendererListbox.h"

class KTUIRendererTwoColumnList : public QFUIRendererListbox {
public:
    // The share of the row's width that the left column takes.
    static constexpr float kLeftShare = 0.7f;

    KTUIRendererTwoColumnList() = default;
    ~KTUIRendererTwoColumnList() override;

    // One row of `lines` lines at the line cursor, which then moves on. Style 0x00 takes the set's
    // first font, 0x10 the third and 0x20 the second. True while a row of one line still fits in
    // the box below it.
    bool DrawTwoColumnRow(const std::u16string& text, uint32_t lines, uint32_t flags);

    // The left and right parts of a row text as drawn.
    static void SplitRow(const std::u16string& text, std::u16string& left, std::u16string& right);

private:
    QFFont* RowFont(uint32_t flags) const;
};

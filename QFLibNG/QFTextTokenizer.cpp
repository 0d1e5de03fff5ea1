/*
 * Splits in one pass; the piece after the last separator is added even when empty, so an empty
 * text yields one empty word.
 */
#include "QFLibNG/QFTextTokenizer.h"

QFTextTokenizer::QFTextTokenizer(std::u16string_view text, std::u16string_view separators)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (separators.find(text[i]) == std::u16string_view::npos) continue;
        m_words.emplace_back(text.substr(start, i - start));
        m_separators.emplace_back(1, text[i]);
        start = i + 1;
    }
    m_words.emplace_back(text.substr(start));
}

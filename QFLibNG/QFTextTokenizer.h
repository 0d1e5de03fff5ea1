#pragma once
// A text cut into words at a set of separator characters, the separators kept one by one:
// separator i stands between word i and word i + 1, so there is always one word more than
// separators and two separators in a row leave an empty word between them.

#include <string>
#include <string_view>
#include <vector>

class QFTextTokenizer {
public:
    QFTextTokenizer(std::u16string_view text, std::u16string_view separators);
    virtual ~QFTextTokenizer() = default;

    const std::vector<std::u16string>& Words() const { return m_words; }
    const std::vector<std::u16string>& Separators() const { return m_separators; }

private:
    std::vector<std::u16string> m_words;
    std::vector<std::u16string> m_separators;
};

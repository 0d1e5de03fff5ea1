#pragma once
// Splits a text at every separator character it is given. Two adjacent separators give an empty
// piece between them, a leading or trailing separator an empty first or last piece; the
// separators met are kept beside the pieces, each as a one-character text.

#include <string>
#include <vector>

class KTTokenizer {
public:
    KTTokenizer(const std::string& text, const std::string& separators);

    const std::vector<std::string>& Pieces() const { return m_pieces; }
    const std::vector<std::string>& Separators() const { return m_separators; }
    size_t Count() const { return m_pieces.size(); }
    const std::string& operator[](size_t index) const { return m_pieces.at(index); }

private:
    std::vector<std::string> m_pieces;
    std::vector<std::string> m_separators;
};

/*
 * Gathers characters into a piece in one pass and cuts at each separator.
 */
#include "game/data/KTTokenizer.h"

KTTokenizer::KTTokenizer(const std::string& text, const std::string& separators)
{
    std::string piece;
    for (const char c : text) {
        if (separators.find(c) != std::string::npos) {
            m_pieces.push_back(std::move(piece));
            // A moved-from string has unspecified content, so it is emptied.
            piece.clear();
            m_separators.emplace_back(1, c);
            continue;
        }
        piece += c;
    }
    m_pieces.push_back(std::move(piece));
}

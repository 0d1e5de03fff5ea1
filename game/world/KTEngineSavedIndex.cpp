#include <algorithm>

#include "game/world/KTEngine.h"

int32_t KTEngine::SavedIndexOf(const KTWorldElement* element) const
{
    if (!element || std::find(m_elements.begin(), m_elements.end(), element) == m_elements.end()) return -1;
    // Ids are unique, so the position in id order is the number of smaller ids.
    const auto below = std::count_if(m_elements.begin(), m_elements.end(),
                                     [element](const KTWorldElement* e) { return e->Id() < element->Id(); });
    return static_cast<int32_t>(below);
}

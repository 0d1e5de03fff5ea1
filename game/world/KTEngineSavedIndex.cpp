#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/world/KTEngine.h"

int32_t KTEngine::SavedIndexOf(const KTWorldElement* element) const
{
    if (!element || std::find(m_elements.begin(), m_elements.end(), element) == m_elements.end()) return -1;
    // Ids are unique, so the position in id order is the number of smaller ids.
    const auto below = std::count_if(m_elements.begin(), m_elements.end(),
                                     [element](const KTWorldElement* e) { return e->Id() < element->Id(); });
    return static_cast<int32_t>(below);
}

bool KTEngine::SerializeSavedIndex(QFFile& file, int32_t& id) const
{
    uint16_t index = NoSavedIndex;
    if (!file.IsReading()) {
        const int32_t at = SavedIndexOf(FindById(id));
        // Written as none it would come back as none: the element would be lost unseen.
        if (at >= NoSavedIndex)
            return ReportError(false, "KTengine", __LINE__, "Serialize failed reason is %s",
                               "an element's saved index does not fit its 16 bits");
        if (at >= 0) index = static_cast<uint16_t>(at);
    }
    if (file.ReadWriteValue(index) < 0)
        return ReportError(false, "KTengine", __LINE__, "Serialize failed reason is %s",
                           file.ErrorText().c_str());
    if (!file.IsReading()) return true;
    if (index == NoSavedIndex) {
        id = -1;
        return true;
    }
    const KTWorldElement* element = ElementAtSavedIndex(index);
    if (!element) return false;
    id = element->Id();
    return true;
}

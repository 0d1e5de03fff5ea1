#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/world/KTEngine.h"

const std::vector<KTWorldElement*>& KTEngine::InIdOrder() const
{
    // A savegame asks for every reference it holds: the order is sorted once, not per record.
    if (m_idOrderStale) {
        m_idOrder = m_elements;
        std::sort(m_idOrder.begin(), m_idOrder.end(),
                  [](const KTWorldElement* a, const KTWorldElement* b) { return a->Id() < b->Id(); });
        m_idOrderStale = false;
    }
    return m_idOrder;
}

int32_t KTEngine::SavedIndexOf(const KTWorldElement* element) const
{
    if (!element) return -1;
    const std::vector<KTWorldElement*>& byId = InIdOrder();
    // Ids are unique, so the position in id order is the number of smaller ids.
    const auto at = std::lower_bound(byId.begin(), byId.end(), element->Id(),
                                     [](const KTWorldElement* e, int32_t id) { return e->Id() < id; });
    for (auto e = at; e != byId.end() && (*e)->Id() == element->Id(); ++e)
        if (*e == element) return static_cast<int32_t>(at - byId.begin());
    return -1;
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

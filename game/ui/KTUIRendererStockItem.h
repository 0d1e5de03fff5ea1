#pragma once
// An item slot of the stock and of the mission preparation: the button, the item's picture (two
// states per item kind: idle and lit), the item's name and, below it, how many there are. The
// owning control writes the count.

#include <cstdint>

#include "QFLibNG/QFUIRenderer.h"

class KTMenuPage;
class QFFont;

class KTUIRendererStockItem : public QFUIRendererButton {
public:
    // Picture resource of the item pictures: state kind x 2, plus 1 when the slot is lit.
    static constexpr int32_t kItemPictures = 251;
    static constexpr int32_t kKinds = 20;
    static constexpr const char* kFont = "Version";
    // Counts from this on show no number.
    static constexpr uint32_t kNoCount = 1000;
    // The menu text of each kind's name.
    static constexpr int32_t kNames[kKinds] = {317, 308, 309, 312, 299, 316, 310, 313, 311, 307,
                                               315, 303, 305, 306, 304, 301, 318, 314, 302, 300};

    KTUIRendererStockItem() = default;
    ~KTUIRendererStockItem() override;

    // The page's font "Version" and the kind (0 to 19).
    void SetItem(KTMenuPage* page, int32_t kind);
    // False when the button picture is missing; a kind outside 0 to 19 draws the button only.
    bool Draw(int32_t state);

    uint32_t& Count() { return m_count; }
    int32_t Kind() const { return m_kind; }
    QFFont* Font() const { return m_font; }

protected:
    uint32_t m_count = 0;
    QFFont* m_font = nullptr;
    int32_t m_kind = kKinds;
};

#pragma once
// One kind of object in the stock that mission preparation offers: the item's picture, name and
// count. Dragging it hands a freshly made object of its kind (a full stack) to the drag and
// takes one off the count; a drop that nobody takes comes back to the item, which destroys the
// object and counts it again. At count 0 the item hides and its tooltip says the stock is out.
// A count of 1000 or more stands for an unlimited stock: it never changes and is not drawn.
//
// The object a drag carries stays the item's until the target that took the drop claims it
// (TakeDragged), so that nothing is lost while it is in flight. Main thread only.

#include <cstdint>
#include <vector>

#include "game/ui/KTMenuDragItem.h"
#include "game/ui/KTUIRendererStockItem.h"

class KTWidgetStockItem : public KTMenuDragItem<KTUIRendererStockItem> {
public:
    // Menu text of the tooltip of an item out of stock.
    static constexpr int32_t kOutOfStockTip = 422;
    static constexpr uint32_t kUnlimited = KTUIRendererStockItem::kNoCount;

    KTWidgetStockItem() = default;
    ~KTWidgetStockItem() override;

    // Without a profile the item has no template: it is hidden and never drags.
    bool Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id, int32_t resource,
                const KTObjectProfile* profile, KTStateHuman* state, int32_t dragPicture) override;
    void Update() override { m_renderer.Draw(GetState()); }

    void AddCount(int32_t delta);
    uint32_t Count() { return m_renderer.Count(); }
    // A new object of the template's kind, its count the profile's stack maximum; null without a
    // template.
    KTMenuObject CreateObject() const;
    // A fresh object is dragged in the template's place; then one less in stock.
    void StartDrag() override;

    // Stock items take no drops.
    bool AcceptDrop(const QFGeoPoint2D&, uint64_t, uint64_t, const QFGeoVector2D&, uint16_t&) override
    {
        return false;
    }
    // The drop nobody took: the object is destroyed and counted again.
    void Drop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
              const QFGeoVector2D& grabOffset) override;

    // The dragged object the value names, handed to the target that took it; null when it is
    // not one of this item's.
    KTMenuObject TakeDragged(uint64_t object);
    size_t DraggedCount() const { return m_dragged.size(); }

private:
    std::vector<KTMenuObject> m_dragged;
};

#pragma once
// A training pool of the sportsclub: a button with the pool's level drawn beside its corner
// picture, carrying a template object of the training it stands for. Dragging it takes a level
// off with the object; the object dropped back on it (or a card's character giving the training
// back) tells the page through game command WidgetValue, whose value is the training's subtype.
// Hidden at level 0 once the page says so. Main thread only.

#include <cstdint>

#include "game/ui/KTMenuDragItem.h"
#include "game/ui/KTUIRendererIndexed.h"

class KTWidgetLevel : public KTMenuDragItem<KTUIRendererIndexed> {
public:
    KTWidgetLevel() = default;
    ~KTWidgetLevel() override;

    void Update() override { m_renderer.Draw(GetState()); }

    // Shown while the level is not 0.
    void SetLevel(uint32_t level);
    uint32_t Level() const { return m_renderer.Index(); }
    // Neither changes whether the widget shows.
    void Increase();
    // False at level 0, where nothing changes.
    bool Decrease();
    // A level goes with the object; at level 0 no drag starts.
    void StartDrag() override;

    // An object dropped inside the box: from a character, or this widget's own drag.
    bool AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                    const QFGeoVector2D& grabOffset, uint16_t& cursor) override;
    void Drop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
              const QFGeoVector2D& grabOffset) override;
};

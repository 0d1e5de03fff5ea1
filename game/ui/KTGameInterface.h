#pragma once
// The running mission's in-game interface: it owns the mission's interface root, made by
// InitializeInterface and gone with DestroyInterface, and answers the shell's and the world's
// calls through it (the characters' through their portraits); the drag calls go to the
// drag-and-drop manager.

#include <memory>

#include "QFLibNG/QFFont.h"
#include "game/app/KTInterfaceServices.h"
#include "game/ui/KTUserInterface.h"

class KTWidgetPortrait;

class KTGameInterface : public KTInterfaceServices {
public:
    KTGameInterface();
    ~KTGameInterface() override;

    // Null outside a mission.
    KTUserInterface* Root() { return m_root.get(); }

    void InitializeInterface(const std::string& layout, const std::string& portraitBinding) override;
    bool RouteEvent(QFMouseRecord& mouse, uint8_t* keys, bool busy) override;
    QFGeoPoint2D GetPointerPosition() override;
    uint16_t GetPointerButtons() override;
    void SetPointerPosition(const QFGeoPoint2D& position) override;
    void SetPointerHotSpot(const QFGeoPoint2D& hotSpot) override;
    void ResetInterfaceInput() override;
    void SetTooltips(const std::string& fontName, uint32_t delay) override;
    void UpdateInterface() override;
    void UpdateClock(uint32_t value) override;
    void SetFloor(uint32_t band) override;
    QFGeoBoundingBox2D GetPlayGround() override;
    void ReconfigureInterface() override;
    void DestroyInterface() override;
    void SetSurrenderState(uint8_t state) override;
    void UnbindActor(KTElement* element) override;
    void SetPortraitFlag(KTElement* element, uint8_t flag) override;

    KTElement* GetPortraitActor(uint16_t index) override;
    bool HasPortrait(KTElement* element) override;
    void ActivatePortrait(KTElement* element) override;
    void DeactivatePortrait(KTElement* element) override;
    void BindFreePortrait(KTElement* pc) override;
    void RefreshPortrait(KTElement* element) override;
    void NotifySelectedInventories(void* value) override;
    bool IsPortraitVisible(KTElement* element) override;
    void SetPortraitVisible(KTElement* element, bool visible) override;
    void SetPortraitRating(KTElement* element, int32_t rating) override;
    int32_t GetPortraitRating(KTElement* element) override;
    void SetPortraitRatingDisplay(KTElement* element, int32_t countdown) override;
    void UpdatePortraitLifeGauge(KTElement* pc, int32_t lifePoints) override;
    void UpdatePortraitSkillGauge(KTElement* pc, KTElement* actor) override;
    void UpdatePortraitGaugeByIndex(KTElement* pc, int32_t skill) override;
    bool TakeStripPendingUse(KTElement* pc, KTElement*& target, KTElement*& object) override;
    // A character without a strip is not limited by one.
    bool InventoryHasItemFor(KTElement* pc, KTElement* object) override;
    void ResetInventoryItemFlag(KTElement* pc, KTElement* object) override;
    void ClearPortraitSelection(KTElement* pc) override;
    bool SerializePortrait(KTElement* pc, QFFile& file) override;
    int32_t RootSurface() override { return 0; }
    bool CurrentOverlaySurface(int32_t&) override { return false; }
    std::unique_ptr<KTWorldMovieEffect> CreateMovieEffect() override;

    bool IsDragging() override;
    void DrawDragDrop(int32_t surface) override;
    void DeleteDragDropManager() override;
    void CancelDrag() override;

private:
    // The portrait bound to the element in the running mission, or null.
    KTWidgetPortrait* PortraitOf(KTElement* element);

    std::unique_ptr<KTUserInterface> m_root;
    std::unique_ptr<QFFont> m_tooltipFont;
    uint32_t m_frame = 0;
};

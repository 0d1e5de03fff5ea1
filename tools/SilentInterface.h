#pragma once
// An interface for the tests of its callers: no widgets, so it takes no event and shows no
// portrait. Its plain toolkit interface keeps the pointer, which follows the mouse's moves
// inside the screen (so that the screen's edges scroll the view) and turns the buttons into
// the clicks, double clicks and held buttons the world reads. No drag ever starts and there is
// no play ground (the world takes the whole screen). Doubles that watch some calls derive from
// it and replace only those.

#include <memory>
#include <optional>
#include <string>

#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTServices.h"

namespace fixtures {

class SilentInterface : public KTInterfaceServices {
public:
    void InitializeInterface(const std::string&, const std::string&) override {}
    bool RouteEvent(QFMouseRecord& mouse, uint8_t* keys, bool busy) override
    {
        return m_interface.RouteEvent(mouse, keys, busy ? 1 : 0) != nullptr;
    }
    QFGeoPoint2D GetPointerPosition() override
    {
        const QFUIPointer* pointer = m_interface.GetPointer();
        return pointer ? pointer->Position() : QFGeoPoint2D();
    }
    uint16_t GetPointerButtons() override
    {
        const QFUIPointer* pointer = m_interface.GetPointer();
        return pointer ? pointer->Edges() : 0;
    }
    void SetPointerPosition(const QFGeoPoint2D& position) override
    {
        m_interface.SetPointerPosition(position);
    }
    void SetPointerHotSpot(const QFGeoPoint2D& hotSpot) override
    {
        m_interface.SetPointerHotSpot(QFGeoVector2D(hotSpot));
    }
    void ResetInterfaceInput() override { m_interface.Reset(); }
    void SetTooltips(const std::string&, uint32_t) override {}
    void UpdateInterface() override {}
    void UpdateClock(uint32_t) override {}
    void SetFloor(uint32_t) override {}
    QFGeoBoundingBox2D GetPlayGround() override { return QFGeoBoundingBox2D(); }
    void ReconfigureInterface() override {}
    void DestroyInterface() override {}
    KTElement* GetPortraitActor(uint16_t) override { return nullptr; }
    bool HasPortrait(KTElement*) override { return false; }
    void ActivatePortrait(KTElement*) override {}
    void DeactivatePortrait(KTElement*) override {}
    void RefreshPortrait(KTElement*) override {}
    void NotifySelectedInventories(void*) override {}
    void SetPortraitFlag(KTElement*, uint8_t) override {}
    bool IsPortraitVisible(KTElement*) override { return false; }
    void SetPortraitVisible(KTElement*, bool) override {}
    // Without portraits no inventory strip limits what a character carries.
    bool InventoryHasItemFor(KTElement*, KTElement*) override { return true; }
    void ResetInventoryItemFlag(KTElement*, KTElement*) override {}
    int32_t RootSurface() override { return 0; }
    bool CurrentOverlaySurface(int32_t&) override { return false; }
    // No effect: the world saves the record of one that shows nothing.
    std::unique_ptr<KTWorldMovieEffect> CreateMovieEffect() override { return nullptr; }
    bool IsDragging() override { return false; }
    void DrawDragDrop(int32_t) override {}
    void DeleteDragDropManager() override {}

protected:
    QFUserInterface m_interface;
};

// While alive, a silent interface is installed unless another one already is.
class SilentInterfaceScope {
public:
    SilentInterfaceScope()
    {
        if (KTServices::Current().ui) return;
        m_ui.emplace();
        KTInterfaceServices::Set(&*m_ui);
    }
    ~SilentInterfaceScope()
    {
        if (m_ui && KTServices::Current().ui == &*m_ui) KTInterfaceServices::Set(nullptr);
    }
    SilentInterfaceScope(const SilentInterfaceScope&) = delete;
    SilentInterfaceScope& operator=(const SilentInterfaceScope&) = delete;

private:
    std::optional<SilentInterface> m_ui;
};

}  // namespace fixtures

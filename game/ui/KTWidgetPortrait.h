#pragma once
// The control that stands for one player character in the interface: its face, life gauge,
// skill stars, name (or its aggression rating for a while after an act of aggression), the
// rating icon and, while the character is in a car, the car button. Built hidden and unbound
// from a layout's "Character" element; the character it shows is named by element id and
// found through the running world. It is also a drop target: the card pages drop characters on
// empty slots. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include <xercesc/dom/DOMElement.hpp>

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFRenderedControl.h"
#include "game/ui/KTDropTarget.h"
#include "game/ui/KTMenuPushHandling.h"
#include "game/ui/KTMenuRenderedControls.h"
#include "game/ui/KTPortraitSlot.h"
#include "game/ui/KTUIRendererLifeGauge.h"
#include "game/ui/KTWidgetButtons.h"

class KTElementActorPC;
class KTObjectProfile;
class KTWidgetInventory;
class QFFile;
class QFFont;
class QFPictureSurfaceCache;

// An icon button over a renderer of its own: drawn with its state index while visible, 255
// while hidden; the pointer as the push pictures take it.
template <class Renderer>
class KTPortraitPart : public QFRenderedControl<Renderer> {
public:
    int32_t GetState() override { return this->IsVisible() ? m_value : QFUIRenderer::NoState; }
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override
    {
        return KTMenuPushHandling(*this, this->m_renderer, event);
    }
    void SetValue(int32_t value) { m_value = value; }
    int32_t GetValue() const { return m_value; }

protected:
    int32_t m_value = 0;
};

class KTWidgetLifeGauge : public KTPortraitPart<KTUIRendererLifeGauge> {
public:
    void Update() override { m_renderer.SetState(GetState()); }
};

class KTWidgetStars : public KTPortraitPart<KTUIRendererStars> {
public:
    void Update() override { m_renderer.Draw(GetState()); }
};

class KTWidgetPortrait : public QFControl, public KTPortraitSlot, public KTDropTarget {
public:
    // The rating icon by the campaign's side, at this point of the portrait.
    static constexpr int32_t kRatingIconSideZero = 386;
    static constexpr int32_t kRatingIconOtherSide = 387;
    static constexpr float kRatingIconX = 100, kRatingIconY = 27;
    // The rating text (menu text with the rating and the scale's top) and the icon's threshold.
    static constexpr int32_t kRatingText = 366;
    static constexpr int32_t kRatingScale = 10;
    // Updates the rating shows after an aggression, and the one at which the world rates again.
    static constexpr int32_t kRatingShown = 75;
    static constexpr int32_t kRatingAsked = 50;
    static constexpr int32_t kRatingShownUntilReset = -1;
    // The script message the car button sends.
    static constexpr int32_t kCarMessage = 1876;
    // Pixels the pointer moves, button held, before a character is dragged off its portrait.
    static constexpr float kDragDistance = 10;
    static constexpr const char* NameFont = "PortraitName";

    // Frame origin: the corner of the frame the element lies in.
    KTWidgetPortrait(const xercesc::DOMElement* element, const QFGeoPoint2D& frameOrigin);
    ~KTWidgetPortrait() override;

    // The per cent the gauge shows for life points of a maximum: a living character never 0, a
    // wounded one never 100; a maximum of 0 gives 0.
    static uint16_t LifePercentage(uint32_t life, uint32_t maximum);
    // The stars of a skill total with its signed modifier: (base, bonus, malus).
    struct StarCounts {
        int32_t base, bonus, malus;
    };
    static StarCounts CountStars(int32_t total, int32_t modifier, bool medicine);

    // The character is kept by id; its face is the portrait table's picture of its profile.
    void Bind(const KTElementActorPC& pc, int32_t dragPicture);
    void Unbind() override;
    bool IsBound() const override { return m_pc >= 0; }
    int32_t BoundActor() const override { return m_pc; }
    void SelectItem(int32_t object) override;
    void SetCarFlag(uint8_t value) override { m_carFlag = value; }
    // The portrait's piece of the character's savegame record: the car flag, then the strip's.
    bool Serialize(QFFile& file);
    uint8_t CarFlag() const { return m_carFlag; }

    void Activate();
    void Deactivate();
    void ResetState() { m_redraw = 2; }
    void UpdateLifeGauge(uint32_t life);
    // Null hides the stars.
    void UpdateSkillGauge(const KTObjectProfile* object);
    void SetSkillCounts(int32_t base, int32_t bonus, int32_t malus);
    void UpdateGaugeByIndex(int32_t index);

    void SetDrawTarget(int32_t surface) override { m_drawTarget = surface; }
    void ReleaseResources() override {}
    void Update() override;
    void Invalidate() override { ResetState(); }
    QFDrawRecord* CollectDraw(uint32_t frame) override;
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
    void SetBox(const QFGeoBoundingBox2D& box) override;
    void SetVisible(bool visible) override;
    virtual void TrackDrag(const QFPointerEvent& event);

    bool AcceptDrop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
                    const QFGeoVector2D& grabOffset, uint16_t& cursor) override;
    void Drop(const QFGeoPoint2D& position, uint64_t object, uint64_t payload,
              const QFGeoVector2D& grabOffset) override;
    void RejectDrop(const QFGeoPoint2D&, uint64_t, uint64_t, const QFGeoVector2D&) override {}

    // Fields the world and the card pages write.
    int32_t ratingCountdown = 0;
    uint32_t rating = 0;
    int32_t slotMode = 0;

    // The pieces, for the interface and the tests; null when the layout named none.
    KTMenuIconButton* Background() { return m_background.get(); }
    KTWidgetLifeGauge* LifeGauge() { return m_life.get(); }
    KTWidgetStars* Stars() { return m_stars.get(); }
    KTWidgetButtonBase* Car() { return m_car.get(); }
    KTMenuIconButtonBase* RatingIcon() { return m_ratingIcon.get(); }
    KTWidgetInventory* Inventory() { return m_inventory.get(); }
    const QFGeoBoundingBox2D& NameBox() const { return m_nameBox; }
    int32_t FramePicture() const { return m_framePicture; }
    int32_t Redraws() const { return m_redraw; }
    bool IsTracking() const { return m_tracking != 0; }
    int32_t DrawTarget() const { return m_drawTarget; }
    // The text the last update wrote into the name box.
    const std::u16string& Text() const { return m_text; }

private:
    // The bound character in the running world, or null.
    KTElementActorPC* Pc() const;
    void DrawText(const std::u16string& text);
    // A one-command sequence hands the mission script the car button's message.
    void SendCarMessage();

    int32_t m_pc = -1;
    int32_t m_drawTarget = 0;
    std::unique_ptr<KTMenuIconButton> m_background;
    std::unique_ptr<KTWidgetLifeGauge> m_life;
    std::unique_ptr<KTWidgetStars> m_stars;
    std::unique_ptr<KTWidgetButtonBase> m_car;
    std::unique_ptr<KTWidgetInventory> m_inventory;
    std::unique_ptr<KTMenuIconButtonBase> m_ratingIcon;
    int32_t m_framePicture = -1;
    uint8_t m_carFlag = 0;
    std::unique_ptr<QFFont> m_nameFont;
    QFGeoBoundingBox2D m_nameBox;
    std::unique_ptr<QFPictureSurfaceCache> m_textCache;
    uint8_t m_tracking = 0;
    QFGeoPoint2D m_dragStart;
    int32_t m_dragPicture = -1;
    uint8_t m_hover = 0;
    // Where the last pointer event was: the hidden slot's hover look follows it.
    QFGeoPoint2D m_pointer{-1, -1};
    int32_t m_redraw = 0;
    std::u16string m_text;
};

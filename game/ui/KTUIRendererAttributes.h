#pragma once
// A character's card on the card pages: a two-faced background, the character's portrait and
// name, its bonuses and experience, and five skill rows of five level slots, or instead of the
// skill part a label (a character that cannot be chosen) or, on the second face, the character's
// description. The card is built in a surface of its own and only copied to the target while
// nothing on it changed; the slots are value pictures (0 owned, 1 pending, 2 free) drawn into
// that surface, read from the left: owned, then pending, then free. Main thread only.

#include <array>
#include <cstdint>
#include <string>

#include "QFLibNG/QFUIRenderer.h"
#include "game/ui/KTMenuRenderedControls.h"

class KTMenuPage;
class KTStateHuman;
class QFControl;
class QFFont;

class KTUIRendererAttributes : public QFUIRenderer {
public:
    static constexpr int32_t kRows = 5;
    static constexpr int32_t kSlots = 5;
    // FindPendingRowAt's answer for no pending slot there.
    static constexpr int32_t kNoRow = kRows;
    enum SlotKind : int32_t { Owned = 0, Pending = 1, Free = 2 };
    // The stamp over a card whose character has a bonus: state 1, else state 0 for kind 1.
    static constexpr int32_t kBonusMarker = 338;
    static constexpr int32_t kExperienceText = 366;
    static constexpr const char* kVersionFont = "Version";
    static constexpr const char* kSkillFont = "Attributs";
    static constexpr const char* kClosedSkillFont = "AttributDisabled";
    // Where the portrait and the name go, in the card.
    static constexpr float kPortraitX = 24, kPortraitY = 0;
    static constexpr float kNameX = 62, kNameY = 7;

    KTUIRendererAttributes();
    ~KTUIRendererAttributes() override;

    // Once per card, with the renderer's resource (face A) and box set: fonts of the page, the
    // card's own surface of the larger face, the slots at the character's levels, the lock and
    // the marker for a character with a bonus, then state 1 built. Restricted: a row of level 0
    // takes no level.
    void Build(KTMenuPage* page, int32_t faceB, KTStateHuman* character, int32_t slotResource,
               int32_t characterPicture, bool restricted);
    // The card for the state copied into the box; false for 255, without a resource or when the
    // card could not be built.
    bool SetState(int32_t state);
    // The card's surface rebuilt for the state unless it already holds it.
    bool Render(int32_t state);
    // The state's face picture when it is the one drawn into the current back buffer, else -1.
    int32_t GetDrawnStateSurface(int32_t state);
    // The other face; the new box goes to the control.
    void TurnOver(QFControl& control);
    void SetLocked(bool locked);
    void SetLabel(const std::u16string& text, QFFont* font);
    void SetOverlayPicture(int32_t resource) { m_overlayPicture = resource; }

    KTStateHuman* GetSubject() const { return m_character; }
    int32_t GetCharacterPicture() const { return m_characterPicture; }
    static int32_t GetSkillTextId(int32_t row);
    // Bonus 1 to 14; -1 for any other. Bonus 6 depends on the campaign's side.
    static int32_t GetBonusTextId(int32_t bonus);

    // Whether the row can take one more level.
    bool IsRowOpen(int32_t row) const;
    void AddPendingLevel(int32_t row);
    void RemovePendingLevel(int32_t row);
    void CancelPending();
    // Each row's owned and pending levels become the character's skill level.
    void ApplyLevels();
    // The row of the first pending slot whose box holds the point (card coordinates); kNoRow.
    int32_t FindPendingRowAt(const QFGeoPoint2D& point);
    int32_t CountFilledSlots(int32_t row) const;

    int32_t SlotValue(int32_t row, int32_t slot) const
    {
        return m_slots[size_t(row)][size_t(slot)].GetValue();
    }
    const QFGeoBoundingBox2D& SlotBox(int32_t row, int32_t slot) const
    {
        return m_slots[size_t(row)][size_t(slot)].Box();
    }
    bool IsLocked() const { return m_locked != 0; }
    bool IsRestricted() const { return m_restricted != 0; }
    int32_t BuiltState() const { return m_builtState; }
    int32_t PanelSurface() const { return m_panelSurface; }
    int32_t FaceA() const { return m_faceA; }
    int32_t FaceB() const { return m_faceB; }
    const std::u16string& Label() const { return m_label; }
    bool HasMarker() const;

private:
    static bool ValidRow(int32_t row) { return row >= 0 && row < kRows; }
    // The next SetState builds again and both back buffers take the copy.
    void ForceRebuild();
    void Forget();
    bool HasBonus() const;
    uint32_t Level(int32_t row) const;
    // The parts drawn with the page's text surface on the card.
    void DrawTexts(int32_t state);

    int32_t m_faceA = -1;
    int32_t m_faceB = -1;
    int32_t m_characterPicture = -1;
    int32_t m_overlayPicture = -1;
    QFFont* m_nameFont = nullptr;
    QFFont* m_bonusFont = nullptr;
    QFFont* m_skillFont = nullptr;
    QFFont* m_closedSkillFont = nullptr;
    QFFont* m_descriptionFont = nullptr;
    KTStateHuman* m_character = nullptr;
    uint8_t m_locked = 0;
    std::u16string m_label;
    QFFont* m_labelFont = nullptr;
    int32_t m_panelSurface = -1;
    int32_t m_builtState = -1;
    KTMenuPage* m_page = nullptr;
    uint8_t m_restricted = 0;
    std::array<std::array<KTMenuValueWidget, kSlots>, kRows> m_slots;
    KTMenuValueWidget m_marker;
    bool m_markerMade = false;
};

/*
 * Composes a two-faced character card on an off-screen panel and copies it to the target. Build
 * records the character and both faces, makes the panel and lays out the skill slots, so it comes
 * before the rest. SetState calls Render, which draws the panel anew only when m_builtState
 * differs from the state asked for; a change to the card's content therefore has to reset that
 * field. Levels not yet granted are held as Pending values in the slots until ApplyLevels hands
 * them to the character or CancelPending frees them.
 */
#include "game/ui/KTUIRendererAttributes.h"

#include <algorithm>
#include <cstdio>

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFTextLayout.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/ui/KTMenuPage.h"
#include "game/ui/KTUIRendererPictures.h"

namespace {

// The portrait's and the overlay's shadowed blit: pure blue at 50 %.
constexpr uint16_t kShadowColour = 31;
constexpr uint16_t kShadowStrength = 50;
constexpr int32_t kBonuses = 14;

int32_t FontHeight(const QFFont* font) { return font ? font->Height() : 0; }

// A state's picture without the range check of the faces: none (0) when it is not there.
int32_t AnyStatePicture(int32_t resource, int32_t state)
{
    QFResourceManager* resources = QFResourceManager::GetInstance();
    int32_t surface = 0;
    if (!resources || resource < 0 || state < 0 ||
        !resources->GetStateSurface(uint32_t(resource), uint32_t(state), surface))
        return 0;
    return surface;
}

// The page's text surface for as long as it lives.
class TextSurfaceScope {
public:
    TextSurfaceScope(KTMenuPage* page, int32_t surface) : m_page(page)
    {
        if (m_page) m_previous = m_page->SetTextSurface(surface);
    }
    ~TextSurfaceScope()
    {
        if (m_page) m_page->SetTextSurface(m_previous);
    }
    TextSurfaceScope(const TextSurfaceScope&) = delete;
    TextSurfaceScope& operator=(const TextSurfaceScope&) = delete;

private:
    KTMenuPage* m_page;
    int32_t m_previous = 0;
};

std::u16string Ascii(const char* text)
{
    // Widening char by char is right for the sign and digits passed here.
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

}  // namespace

KTUIRendererAttributes::KTUIRendererAttributes() = default;

KTUIRendererAttributes::~KTUIRendererAttributes()
{
    if (m_panelSurface != -1)
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->DeleteSurface(m_panelSurface);
}

void KTUIRendererAttributes::Build(KTMenuPage* page, int32_t faceB, KTStateHuman* character,
                                   int32_t slotResource, int32_t characterPicture, bool restricted)
{
    m_page = page;
    if (page) {
        m_nameFont = page->GetFont(kVersionFont);
        m_bonusFont = page->GetFont(kVersionFont);
        m_descriptionFont = page->GetFont(kVersionFont);
        m_skillFont = page->GetFont(kSkillFont);
        m_closedSkillFont = page->GetFont(kClosedSkillFont);
    }
    m_restricted = restricted ? 1 : 0;
    m_faceB = faceB;
    // Face A is the resource held at this moment, so it must be set before Build.
    m_faceA = m_resourceId;
    m_character = character;
    m_characterPicture = characterPicture;

    QFDrawManager* draw = QFDrawManager::GetInstance();
    const QFGeoVector2D a = ktui::PictureSize(ktui::StatePicture(m_faceA, 0));
    const QFGeoVector2D b = ktui::PictureSize(ktui::StatePicture(m_faceB, 0));
    // One panel serves both faces: 200 x 100 and 180 x 120 give 200 x 120, and turning over needs
    // no new one.
    const int32_t width = int32_t(std::max(a.x, b.x)), height = int32_t(std::max(a.y, b.y));
    if (draw && m_panelSurface == -1 && width > 0 && height > 0) {
        m_panelSurface = draw->CreateSurface(uint16_t(width), uint16_t(height), QFSURFACE_SYSTEMMEMORY);
        // A result of 0 is stored as -1, so that a single value means there is no panel.
        if (m_panelSurface == 0) m_panelSurface = -1;
    }

    const QFGeoVector2D slot = ktui::PictureSize(ktui::StatePicture(slotResource, 0));
    const int32_t cw = int32_t(slot.x), ch = int32_t(slot.y);
    const int32_t boxWidth = int32_t(m_box.max.x - m_box.min.x),
                  boxHeight = int32_t(m_box.max.y - m_box.min.y);
    // The slots end half a slot short of the right edge: in a box 200 wide, slots of 16 end at
    // 192.
    const float x0 = float(boxWidth - kSlots * cw - cw / 2);
    // Centres the slot in a line of the skill font: a font 20 high and a slot 12 high give 7 + 4 =
    // 11, and the next row is at 31.
    float y = float(7 + (FontHeight(m_skillFont) - ch) / 2);
    for (int32_t row = 0; row < kRows; ++row) {
        const uint32_t level = Level(row);
        float x = x0;
        for (int32_t s = 0; s < kSlots; ++s) {
            KTMenuValueWidget& w = m_slots[size_t(row)][size_t(s)];
            w.CreateWithResource(u"", QFGeoBoundingBox2D(x, y, x + float(cw), y + float(ch)), 0,
                                 slotResource);
            // Level 2 makes slots 0 and 1 Owned and leaves the rest Free.
            w.SetValue(uint32_t(s) < level ? Owned : Free);
            w.SetDrawTarget(m_panelSurface);
            x += float(cw);
        }
        y += float(FontHeight(m_skillFont));
    }

    // HasBonus means a suspension other than 0; such a card is locked and carries the marker in
    // its middle.
    if (HasBonus()) {
        SetLocked(true);
        const QFGeoVector2D size = ktui::PictureSize(ktui::StatePicture(kBonusMarker, 0));
        const float mx = float((boxWidth - int32_t(size.x)) / 2),
                    my = float((boxHeight - int32_t(size.y)) / 2);
        m_marker.CreateWithResource(u"", QFGeoBoundingBox2D(mx, my, mx + size.x, my + size.y), 0,
                                    kBonusMarker);
        const KTCharacterProfile* profile = character->GetProfile();
        const bool kindOne = profile && profile->characterType == KTCharacterType::Gangster;
        // Value 0 goes with a Gangster profile, 1 with other types and with no profile.
        m_marker.SetValue(kindOne ? 0 : 1);
        m_marker.SetDrawTarget(m_panelSurface);
        m_markerMade = true;
    }
    // Fills the panel ahead of time; the card's target is not touched, since only SetState copies
    // the panel there.
    Render(1);
}

bool KTUIRendererAttributes::SetState(int32_t state)
{
    // A locked card shows state 0 in place of state 1. GetDrawnStateSurface makes the same swap;
    // without it the two would disagree about what is drawn.
    if (m_locked && state == 1) state = 0;
    m_state = state;
    if (state == NoState || m_resourceId == -1) {
        CurrentDrawn() = 0;
        return false;
    }
    if (!Render(state)) return false;
    if (m_panelSurface != -1 && m_drawManager) {
        // The panel can be larger than the face now showing, so only the box's size is copied.
        const QFGeoBoundingBox2D source(0, 0, m_box.max.x - m_box.min.x, m_box.max.y - m_box.min.y);
        m_drawManager->Blit(m_panelSurface, &source, m_target, &m_box, 0);
    }
    return true;
}

bool KTUIRendererAttributes::Render(int32_t state)
{
    const int32_t face = ktui::StatePicture(m_resourceId, state);
    if (face == 0) return false;
    // Recorded before the shortcut below, so that a reused panel counts as drawn too.
    CurrentDrawn() = face;
    if (m_builtState == state) return true;
    m_builtState = state;
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || m_panelSurface == -1) return true;

    // The face covers what the last state left on the panel; from here on the order of calls is
    // the stacking order.
    draw->Blit(face, nullptr, m_panelSurface, nullptr, 0);
    // State 3 uses portrait picture 1; other states use their own number.
    const int32_t portrait = AnyStatePicture(m_characterPicture, state == 3 ? 1 : state);
    if (portrait == 0) return false;
    const QFGeoBoundingBox2D portraitBox = ktui::BoxAt({kPortraitX, kPortraitY}, ktui::PictureSize(portrait));
    draw->BlitSoftware(portrait, nullptr, m_panelSurface, &portraitBox, kShadowColour, kShadowStrength,
                       QFBLIT_COLORKEY);

    // The page's text surface is the panel until Render returns; the scope puts the previous one
    // back on the early return for a missing overlay as well.
    TextSurfaceScope text(m_page, m_panelSurface);
    const KTCharacterProfile* profile = m_character ? m_character->GetProfile() : nullptr;
    QFGeoPoint2D at(kNameX, kNameY);
    if (m_nameFont && profile)
        QFTextLayout().Layout(*m_nameFont, profile->displayName, at, QFTextLayout::Left);
    const QFGeoVector2D panel = draw->GetSurfaceSize(m_panelSurface);

    // A label takes the place of the bonuses, experience, skill rows, marker, overlay and
    // description; portrait and name remain.
    if (m_label.empty()) {
        at.y += float(FontHeight(m_nameFont) + 2);
        if (profile && m_bonusFont) {
            for (int32_t bonus = 1; bonus <= kBonuses; ++bonus) {
                const int32_t value = profile->bonuses[size_t(bonus - 1)];
                // Bonuses of zero take no line, so the others close up; 3 is shown as +3 and -2 as
                // -2.
                if (value == 0) continue;
                // The value is ours: the data's text never serves as a format.
                char digits[26];
                std::snprintf(digits, sizeof digits, " %+i", value);
                QFTextLayout().Layout(*m_bonusFont, GetMenuText(GetBonusTextId(bonus)) + Ascii(digits), at,
                                      QFTextLayout::Left);
                at.y += float(FontHeight(m_bonusFont));
            }
        }
        if (m_bonusFont && m_character) {
            const std::u16string experience =
                FormatWide(GetMenuText(kExperienceText), {m_character->GetMisconductScore(), int32_t(10)});
            QFTextLayout().Layout(*m_bonusFont, experience, at, QFTextLayout::Left);
        }
        for (int32_t row = 0; row < kRows; ++row) {
            for (KTMenuValueWidget& slot : m_slots[size_t(row)]) slot.Update();
            // Goes by the character's own level, so a Pending slot does not change the font before
            // ApplyLevels.
            QFFont* font = Level(row) == 0 ? m_closedSkillFont : m_skillFont;
            if (!font) continue;
            const QFGeoBoundingBox2D& first = m_slots[size_t(row)][0].Box();
            // Takes back the centring done in Build: slot top 11 less 4 gives line top 7. The
            // skill font's height is used for the closed font too, since Build spaced the rows by
            // it.
            const float top =
                first.min.y - float((FontHeight(m_skillFont) - int32_t(first.max.y - first.min.y)) / 2);
            QFTextLayout().Layout(*font, GetMenuText(GetSkillTextId(row)), {first.min.x, top},
                                  QFTextLayout::Right);
        }
        // The suspension is asked for again at each drawing, so a marker made in Build is left out
        // once it is over.
        if (m_markerMade && HasBonus()) m_marker.Update();
        if (m_overlayPicture != -1) {
            const int32_t overlay = AnyStatePicture(m_overlayPicture, 0);
            if (overlay == 0) return false;
            const QFGeoBoundingBox2D box = ktui::BoxAt({kPortraitX, kPortraitY}, ktui::PictureSize(overlay));
            draw->BlitSoftware(overlay, nullptr, m_panelSurface, &box, kShadowColour, kShadowStrength,
                               QFBLIT_COLORKEY);
        }
    } else if (m_labelFont) {
        // The label is wrapped in the space right of the portrait, between rows 30 and 100.
        const float right = kPortraitX + ktui::PictureSize(portrait).x;
        QFTextLayout().Wrap(*m_labelFont, m_label, QFGeoBoundingBox2D(right, 30, panel.x, 100),
                            QFTextLayout::Left, 0);
    }

    // The description goes on the lower half of face B, and only if the two faces differ. The cast
    // gives null for another kind of profile and for none.
    if (m_label.empty() && m_resourceId == m_faceB && m_faceB != m_faceA && m_descriptionFont) {
        const auto* soldier = dynamic_cast<const KTSoldierProfile*>(profile);
        if (soldier && soldier->displayTextId >= 0)
            QFTextLayout().Wrap(*m_descriptionFont, GetMenuText(soldier->displayTextId),
                                QFGeoBoundingBox2D(26, panel.y / 2, panel.x - 6, panel.y - 6),
                                QFTextLayout::Left, 0);
    }
    return true;
}

int32_t KTUIRendererAttributes::GetDrawnStateSurface(int32_t state)
{
    if (m_locked && state == 1) state = 0;
    const int32_t surface = ktui::StatePicture(m_resourceId, state);
    // The surface is returned only if it is the one recorded as drawn, so after Forget a state
    // with a picture gives -1.
    return surface == CurrentDrawn() ? surface : -1;
}

void KTUIRendererAttributes::TurnOver(QFControl& control)
{
    // The old face's size is dropped before the other resource is set; the control then takes over
    // the renderer's box.
    m_box.max = m_box.min;
    SetResource(m_resourceId == m_faceA ? m_faceB : m_faceA);
    // The state number may be the same on the other face, so by itself it would not bring a new
    // drawing.
    m_builtState = -1;
    control.SetBox(m_box);
}

void KTUIRendererAttributes::SetLocked(bool locked)
{
    m_locked = locked ? 1 : 0;
    // State 1 is the one that the lock replaces. Forget has to follow Render, which records a face
    // as drawn.
    if (m_builtState == 1) Render(0);
    Forget();
}

void KTUIRendererAttributes::SetLabel(const std::u16string& text, QFFont* font)
{
    // Empty text brings the bonuses and skills back at the next drawing.
    m_label = text;
    m_labelFont = font;
    m_builtState = -1;
}

int32_t KTUIRendererAttributes::GetSkillTextId(int32_t row)
{
    // The ids do not follow the row order: row 0 is 336, row 2 is 335.
    static constexpr int32_t kTexts[kRows] = {336, 337, 335, 339, 338};
    return ValidRow(row) ? kTexts[row] : -1;
}

int32_t KTUIRendererAttributes::GetBonusTextId(int32_t bonus)
{
    // Bonus 1 is text 321 and bonus 14 is text 334. Bonus 6 alone depends on the campaign: 326 for
    // a side other than 0, 320 for side 0 or without a campaign.
    if (bonus >= 1 && bonus <= 5) return 320 + bonus;
    if (bonus == 6) {
        const KTCampaign* campaign = KTCampaign::GetInstance();
        return campaign && campaign->GetSide() != 0 ? 326 : 320;
    }
    if (bonus >= 7 && bonus <= kBonuses) return 320 + bonus;
    return -1;
}

bool KTUIRendererAttributes::IsRowOpen(int32_t row) const
{
    if (!ValidRow(row)) return false;
    if (m_restricted && Level(row) == 0) return false;
    // Slots fill from the left, so a Free last slot means the row still has room.
    return m_slots[size_t(row)][kSlots - 1].GetValue() == Free;
}

void KTUIRendererAttributes::AddPendingLevel(int32_t row)
{
    if (!ValidRow(row)) return;
    // Takes the first Free slot from the left; a full row is left unchanged.
    for (KTMenuValueWidget& slot : m_slots[size_t(row)])
        if (slot.GetValue() == Free) {
            slot.SetValue(Pending);
            ForceRebuild();
            return;
        }
}

void KTUIRendererAttributes::RemovePendingLevel(int32_t row)
{
    if (!ValidRow(row)) return;
    // Searched from the right, so the level added last goes first and no gap opens between filled
    // slots.
    for (int32_t s = kSlots - 1; s >= 0; --s) {
        KTMenuValueWidget& slot = m_slots[size_t(row)][size_t(s)];
        if (slot.GetValue() == Pending) {
            slot.SetValue(Free);
            ForceRebuild();
            return;
        }
    }
}

void KTUIRendererAttributes::CancelPending()
{
    bool changed = false;
    for (auto& row : m_slots)
        for (KTMenuValueWidget& slot : row)
            if (slot.GetValue() == Pending) {
                slot.SetValue(Free);
                changed = true;
            }
    if (changed && m_builtState != -1) ForceRebuild();
}

void KTUIRendererAttributes::ApplyLevels()
{
    if (!m_character) return;
    for (int32_t row = 0; row < kRows; ++row) {
        // The index of the first Free slot is the number of filled ones: Owned, Owned, Pending,
        // Free gives 3. A row with no Free slot gives kSlots.
        uint32_t level = kSlots;
        for (int32_t s = 0; s < kSlots; ++s)
            if (m_slots[size_t(row)][size_t(s)].GetValue() == Free) {
                level = uint32_t(s);
                break;
            }
        m_character->SetSkillLevel(KTSkill(row), level);
    }
}

int32_t KTUIRendererAttributes::FindPendingRowAt(const QFGeoPoint2D& point)
{
    // Build places the slots from the card's own corner, so the point must be relative to that
    // corner and not to the screen.
    for (int32_t row = 0; row < kRows; ++row)
        for (KTMenuValueWidget& slot : m_slots[size_t(row)])
            if (slot.GetValue() == Pending && slot.Box().ContainsHalfOpen(point)) return row;
    return kNoRow;
}

int32_t KTUIRendererAttributes::CountFilledSlots(int32_t row) const
{
    if (!ValidRow(row)) return 0;
    // Pending slots count as filled here, unlike in Level, which asks the character.
    int32_t filled = 0;
    for (const KTMenuValueWidget& slot : m_slots[size_t(row)])
        if (slot.GetValue() != Free) ++filled;
    return filled;
}

bool KTUIRendererAttributes::HasMarker() const { return m_markerMade; }

void KTUIRendererAttributes::ForceRebuild()
{
    // Resetting the state makes Render draw the panel again; Forget voids both records of what was
    // drawn.
    m_builtState = -1;
    Forget();
}

void KTUIRendererAttributes::Forget()
{
    // -1 matches no picture, whereas 0 is what SetState records when there is nothing to draw.
    SetDrawn(0, -1);
    SetDrawn(1, -1);
}

bool KTUIRendererAttributes::HasBonus() const { return m_character && m_character->GetSuspension() != 0; }

uint32_t KTUIRendererAttributes::Level(int32_t row) const
{
    return m_character ? m_character->GetSkillLevel(KTSkill(row)) : 0;
}

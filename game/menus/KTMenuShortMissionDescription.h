#pragma once
// A small page with the short text of one mission, placed next to the mouse cursor. Nothing
// builds it any more: its Build ends the program with a fatal report. Until the menu toolkit's
// controls exist, its text control and icon are kept as the text and the icon's state index
// they would show.

#include <cstdint>
#include <string>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "game/ui/KTMenuPage.h"

class KTMenuManager;
class KTMission;

class KTMenuShortMissionDescription : public KTMenuPage {
public:
    static constexpr const char16_t* kNoDynamicResources = u"Unable to get the dynamic resouces...";
    // Where the page sits from the cursor.
    static constexpr float kCursorOffset = 25.0f;
    // Over the screen as it is, without keeping its background.
    explicit KTMenuShortMissionDescription(KTMenuManager* manager);
    ~KTMenuShortMissionDescription() override;

    // Obsolete: a fatal report.
    bool Build();
    // A new mission's short text, with the icon in state 1; the mission shown already changes
    // nothing.
    void SetMission(const KTMission* mission);
    // String 1 of the mission's text resource, or the fallbacks.
    void LoadDynamicResources(std::u16string& text);
    // The page moves to the cursor plus (25, 25), kept on the screen; its manager redraws
    // where it was and where it went.
    void FollowCursor();

    const std::u16string& Text() const { return m_text; }
    int32_t IconState() const { return m_iconState; }
    const KTMission* Mission() const { return m_mission; }

private:
    std::u16string m_text;
    int32_t m_iconState = 0;
    // Not valid until the first placement.
    QFGeoBoundingBox2D m_lastBox;
    const KTMission* m_mission = nullptr;
};

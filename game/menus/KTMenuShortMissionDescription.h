#pragma once
// A small page with the short text of one mission, placed next to the mouse cursor. Nothing
// builds it any more: its Build ends the program with a fatal report. Until the menu toolkit's
// page and controls exist it is a window of its own; its text control and icon are kept as
// the text and the icon's state index they would show.

#include <cstdint>
#include <functional>
#include <string>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFWidget.h"

class KTMission;

class KTMenuShortMissionDescription : public QFWidget {
public:
    static constexpr const char16_t* kNoDynamicResources = u"Unable to get the dynamic resouces...";
    // Where the page sits from the cursor.
    static constexpr float kCursorOffset = 25.0f;
    // Asked to redraw a box of the screen (the menu manager's place).
    using Redraw = std::function<void(const QFGeoBoundingBox2D& box)>;

    explicit KTMenuShortMissionDescription(Redraw redraw = {});
    ~KTMenuShortMissionDescription() override;

    // Obsolete: a fatal report.
    bool Build();
    // A new mission's short text, with the icon in state 1; the mission shown already changes
    // nothing.
    void SetMission(const KTMission* mission);
    // String 1 of the mission's text resource, or the fallbacks.
    void LoadDynamicResources(std::u16string& text);
    // The page moves to the cursor plus (25, 25), kept on the screen.
    void FollowCursor();

    const std::u16string& Text() const { return m_text; }
    int32_t IconState() const { return m_iconState; }
    const KTMission* Mission() const { return m_mission; }

private:
    Redraw m_redraw;
    std::u16string m_text;
    int32_t m_iconState = 0;
    // Not valid until the first placement.
    QFGeoBoundingBox2D m_lastBox;
    const KTMission* m_mission = nullptr;
};

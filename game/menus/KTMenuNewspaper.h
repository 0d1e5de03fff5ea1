#pragma once
// The newspaper of an accomplished mission, over the game's screen: the paper's picture drawn
// once into the page's background, centred in the box it is given, the mission's headline, the
// photo the mission chose and the mission's spoken newspaper line. The first mouse button or
// newly pressed key after a short grace closes it, so that a key still held from the mission
// does not throw it away unread; the voice ends with the page.

#include <cstdint>
#include <string>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuStateWidget.h"
#include "game/ui/KTMenuStaticText.h"

class QFDrawManager;
class QFUserInterface;

// The photo: picture 294 in the state its value names; hidden it shows nothing.
class KTMenuNewspaperPicture : public KTMenuStateWidget {
public:
    KTMenuNewspaperPicture() = default;
    ~KTMenuNewspaperPicture() override;

    void Update() override
    {
        if (IsVisible()) m_renderer.SetState(GetState());
    }
    int32_t GetState() override { return IsVisible() ? m_value : QFUIRenderer::NoState; }
    void SetValue(int32_t value) { m_value = value; }
    int32_t GetValue() const { return m_value; }

private:
    int32_t m_value = 0;
};

class KTMenuNewspaper : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kPaperPicture = 293;
    static constexpr int32_t kPhotoPicture = 294;
    static constexpr const char* kFont = "Newspaper";
    // The paper's shadow.
    static constexpr uint16_t kShadowColour = 31;
    static constexpr uint16_t kShadowPercent = 50;
    // The headline's box and the photo's corner, inside the paper.
    static constexpr float kHeadlineLeft = 40, kHeadlineTop = 94, kHeadlineRight = 642, kHeadlineBottom = 227;
    static constexpr float kPhotoLeft = 408, kPhotoTop = 229;
    // Input before this many milliseconds after the build is not taken as the player's.
    static constexpr uint32_t kCloseDelayMs = 30;
    // The voice: the sounds folder, the mission id's characters and this ending.
    static constexpr const char* kVoiceFolder = "Data\\Sounds\\";
    static constexpr const char* kVoiceEnding = "_newspaper.wav";

    explicit KTMenuNewspaper(KTMenuManager* manager);
    // The controls go and the voice stops.
    ~KTMenuNewspaper() override;

    // Over the game's interface root on a manager of its own, built in the box (the whole
    // screen), opened modally where it was placed; it opens even when its build failed.
    static bool Run(QFUserInterface* root, const QFGeoBoundingBox2D& box);

    // False without picture 293 or when the window cannot be made.
    bool Build(const QFGeoBoundingBox2D& box);
    QFUIMessage* HandleInput(const QFPointerEvent& event) override;
    void OnMessage(const QFUIMessage& message) override;

    // "Data\Sounds\" + the id's characters (lowest byte first, up to the first zero) + ending.
    static std::string VoicePath(uint32_t missionId);

    KTMenuButton& Headline() { return m_headline; }
    KTMenuNewspaperPicture& Photo() { return m_photo; }
    uint32_t GetEarliestClose() const { return m_earliestClose; }

private:
    void PlayVoice();

    QFDrawManager* m_draw = nullptr;
    KTMenuButton m_headline;
    KTMenuNewspaperPicture m_photo;
    uint32_t m_earliestClose = 0;
};

#pragma once
// The campaign map's announcement of an accomplished mission at a place: over a copy of the
// screen, a picture that grows from its centre, a line of text below it and a jingle, until the
// player presses a key or a mouse button. The map screen decides which kinds a place gives and
// runs one page for each, redrawing itself after every one. Main thread only.

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTCodes.h"
#include "game/ui/KTMenuPage.h"
#include "game/ui/KTMenuSlidingPicture.h"
#include "game/ui/KTMenuStaticText.h"

class KTMenuManager;
struct QFPointerEvent;

class KTMenuAnnouncement : public KTMenuPage {
public:
    // The map announcements' and the map notices' framed background.
    static constexpr int32_t kBackground = 339;
    static constexpr int32_t kKinds = 5;
    // Drawing passes over which the picture grows to its full size.
    static constexpr uint32_t kPictureSteps = 50;
    static constexpr const char* kFont = "Version";
    // Centred.
    static constexpr int32_t kTextAlignment = 2;
    inline static const QFGeoBoundingBox2D kPageBox{0, 0, 600, 400};
    inline static const QFGeoBoundingBox2D kTextBox{150, 300, 450, 400};
    inline static const QFGeoPoint2D kPictureAt{150, 50};

    struct KindEntry {
        int32_t picture;
        int32_t text;  // a menu text id
        Jingle jingle;
    };
    // Null for a kind outside 0 to kKinds - 1.
    static const KindEntry* FindKind(int32_t kind);

    // One announcement on the caller's manager, shown until the player closes it; a kind
    // outside the table shows nothing and warns naming it.
    static void Run(KTMenuManager* manager, int32_t kind);

    explicit KTMenuAnnouncement(KTMenuManager* manager);
    ~KTMenuAnnouncement() override;

    // False, with nothing added, when the window cannot be made or the kind is unknown (which
    // warns naming it).
    bool Build(int32_t kind);
    // The first frame shows the text and plays the kind's jingle, once.
    void UpdateFrame() override;
    // Any button edge or newly pressed key closes the page and goes no further.
    QFUIMessage* HandleInput(const QFPointerEvent& event) override;

    int32_t Kind() const { return m_kind; }
    KTMenuSlidingPicture& Picture() { return m_picture; }
    KTMenuButton& Text() { return m_text; }

private:
    KTMenuSlidingPicture m_picture;
    KTMenuButton m_text;
    int32_t m_kind = 0;
};

#pragma once
// A menu page: a window bound to one menu manager. It keeps the interface's background as it
// was before the page drew into it and puts it back when it goes, so that pages built one over
// the other nest their backgrounds like a stack. It forwards its requests to its manager and
// answers its controls' messages and its timers in OnMessage, once a frame in UpdateFrame.
//
// How a runner uses one: it makes a manager, builds the page over it (Create, the controls,
// the layouts), calls Open (1, 1), which returns when the page has closed itself from
// OnMessage, reads the page's result, then destroys the page and the manager.

#include <cstdint>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFUIMessage.h"
#include "game/ui/KTWindow.h"

class KTMenuManager;
class QFControl;
class QFDrawManager;
class QFFont;

class KTMenuPage : public KTWindow {
public:
    // Save screen: the interface's background is kept, and the screen becomes the background
    // the page is drawn over.
    KTMenuPage(int32_t id, KTMenuManager* manager, uint8_t saveScreen);
    // The background is always kept; copy screen puts the screen into it, and a picture other
    // than -1 is drawn centred over it (its middle when it is larger than the screen).
    KTMenuPage(int32_t id, KTMenuManager* manager, int32_t picture, uint8_t copyScreen);
    ~KTMenuPage() override;

    // The picture released and the kept background put back, each at most once: a runner may
    // call it before it destroys the page.
    void RestoreBackground();

    bool Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id) override;
    // With modal 1 this returns when the page has closed.
    void Open(uint8_t modal, uint8_t centre);
    void Close();
    QFFont* GetFont(const std::string& name);
    int32_t SetTextSurface(int32_t surface);

    // A record of a control of the page or a timer (code MenuTimer); not kept past the call.
    virtual void OnMessage(const QFUIMessage& message);
    // Once a frame of the modal loop.
    virtual void UpdateFrame();

    // A column in the page's bottom-right corner, inset from it, each control centred in it.
    void LayoutColumnBottomRight(const std::vector<QFControl*>& controls, uint32_t spacing,
                                 const QFGeoVector2D& inset);
    // A column from the first control's corner, each control centred on the first one's width;
    // the column's height, 0 without controls.
    uint32_t LayoutColumnFromFirst(const std::vector<QFControl*>& controls, uint32_t spacing);
    // A row centred across the page at the first control's height; nothing without controls.
    void LayoutRowCentred(const std::vector<QFControl*>& controls, uint32_t spacing);
    // A row centred in the band that starts left pixels from the page's left edge and is width
    // pixels wide (no narrower than the row); nothing without controls.
    void LayoutRowInBand(const std::vector<QFControl*>& controls, uint32_t spacing, uint32_t left,
                         uint32_t width);

    KTMenuManager* GetManager() const { return m_manager; }
    int32_t GetPageId() const { return m_pageId; }
    int32_t GetPicture() const { return m_picture; }
    // -1 once put back (or when none was kept).
    int32_t GetSavedBackground() const { return m_savedBackground; }
    bool OwnsPicture() const { return m_ownsPicture != 0; }

private:
    // A screen-size copy of the interface's background.
    void SaveBackground();
    void CopyScreenToBackground();
    void DrawPicture();
    int32_t Background() const;
    // The sum of the widths and the spacings between them.
    static uint32_t RowWidth(const std::vector<QFControl*>& controls, uint32_t spacing);
    void PlaceRow(const std::vector<QFControl*>& controls, uint32_t spacing, float x);

    QFDrawManager* m_drawManager = nullptr;
    KTMenuManager* m_manager = nullptr;
    int32_t m_pageId = 0;
    int32_t m_picture = -1;
    int32_t m_savedBackground = -1;
    uint8_t m_ownsPicture = 0;
};

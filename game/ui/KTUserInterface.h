#pragma once
// The interface over the map during a mission: windows and controls read from the layout
// files, the play ground (the screen box the world draws the map in), the floor title, and the
// messages its controls send. Also the reader of the layout files that the menus' root shares,
// and the owner of the global character-to-portrait table's filling.
//
// Controls are found again by name: every window in the order it was added, each window's
// controls in the order they were added, a control counting when its name begins with the
// wanted text. Main thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <xercesc/dom/DOMElement.hpp>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFList.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/ui/KTPortraitSlot.h"

class KTMessage;
class KTMenuIconButtonBase;
class KTWidgetActionButton;
class KTWidgetActionToggle;
class KTWidgetButton;
class KTWidgetToggle;
class QFControl;
class QFFont;
class QFPictureSurfaceCache;
class QFWidget;

class KTUserInterface : public QFUserInterface {
public:
    // The layout files the running mission reads.
    static constexpr const char* LayoutFile = "data\\configuration\\interface_configuration.xml";
    static constexpr const char* BindingFile = "data\\configuration\\interface_portrait_binding.xml";
    // The folder the layouts' "resource" names a file in.
    static constexpr const char* ResourceFolder = "Data\\Interface\\";
    static constexpr const char* TitleFont = "FloorTitle";
    static constexpr const char* TitleShadowFont = "FloorTitleBlack";

    // Tooltips of the layout's controls (menu texts).
    static constexpr int32_t kCrouchingTip = 191, kStandingTip = 192, kClockTip = 477, kBubbleTip = 478,
                             kSurrenderTip = 479, kFloorTip = 480;

    // Empty: no windows until Initialize.
    KTUserInterface();
    KTUserInterface(const char* layout, const char* binding);
    // The owned messages, the windows and their controls, then the character-to-portrait
    // table is emptied.
    ~KTUserInterface() override;

    // The layout file, then the binding file; then the floor-title fonts.
    void Initialize(const char* layout, const char* binding);
    // Null does nothing; the first file read is kept for Reconfigure.
    void Load(const char* file);
    // The kept file read again: windows move, a "Multiple" is built anew for the screen width.
    void Reconfigure();
    // Then the floor title over the windows.
    void Update(uint32_t frame);

    // The portraits ("Slot"), in search order.
    void CollectSlots(QFList<KTPortraitSlot*>& slots);
    KTPortraitSlot* FindFreePortrait();
    KTPortraitSlot* GetPortraitByIndex(uint32_t index);
    KTPortraitSlot* GetPortraitOf(int32_t actor);
    // Only the first portrait bound to the actor lets go.
    void UnbindActor(int32_t actor);
    // The strips of the bound portraits whose actor is selected mark the object (-1: none).
    void NotifySelectedInventories(int32_t object);
    void SetPortraitFlag(int32_t actor, uint8_t value);

    QFGeoBoundingBox2D GetPlayGround() const { return m_playGround; }
    // Sends nothing.
    void SetSurrenderState(bool checked);
    // 0 shown unchecked, 1 shown checked, 2 hidden; other modes nothing.
    void SetFloorSwitch(int32_t mode);
    // The floor switch and the floor title for the band in view.
    void SetFloor(uint32_t band);
    void ShowQuitMission(bool shown);
    QFControl* GetQuitMissionControl();
    // Every "Clock" shows the picture of that number.
    void UpdateClock(uint16_t value);

    // The character's in-game and menu portrait resources; an unknown tag takes "DEF", and
    // without "DEF" an entry (0, 0) is added for it.
    static int32_t GetPortraitResource(uint32_t tag);
    static int32_t GetMenuPortraitResource(uint32_t tag);

    const std::u16string& FloorTitle() const { return m_floorTitle; }
    const QFGeoPoint2D& FloorTitlePoint() const { return m_floorTitlePoint; }
    const std::string& ConfigurationPath() const { return m_configurationPath; }
    // Every control whose name begins with the text, window by window.
    void FindControls(const std::u16string& name, std::vector<QFControl*>& found);

    // The layout's pieces (the menus' root reads the same files).
    QFWidget* BuildFrame(const xercesc::DOMElement* element);
    QFWidget* BuildMultiple(const xercesc::DOMElement* element);
    void RebuildMultiple(const xercesc::DOMElement* element, uint32_t& index);
    void PlaceFrame(const xercesc::DOMElement* element, uint32_t& index);
    void ReadPlayGround(const xercesc::DOMElement* element);
    void UpdatePlayGround(const xercesc::DOMElement* element);
    void ReadCharacterBindings(const xercesc::DOMElement* element);
    // Anchored values: mark 1 "+" relative to the parent, 2 "-" from the screen's right or
    // bottom edge, 0 absolute. The result is relative to the parent corner.
    static QFGeoPoint2D MakeBox(const int32_t values[2], const int32_t marks[2], const QFGeoPoint2D& parent);
    static QFGeoBoundingBox2D MakeBoxFromBounds(const int32_t values[4], const int32_t marks[4],
                                                const QFGeoPoint2D& parent);
    KTWidgetButton* CreatePushButton(const xercesc::DOMElement* element, const QFGeoPoint2D& corner);
    KTWidgetToggle* CreateToggle(const xercesc::DOMElement* element, const QFGeoPoint2D& corner);
    KTMenuIconButtonBase* CreateSeparator(const xercesc::DOMElement* element, const QFGeoPoint2D& corner);
    KTWidgetActionButton* CreateActionButton(const xercesc::DOMElement* element, const QFGeoPoint2D& corner);
    KTWidgetActionToggle* CreateActionToggle(const xercesc::DOMElement* element, const QFGeoPoint2D& corner);
    KTMenuIconButtonBase* CreateDecoration(const xercesc::DOMElement* element, const QFGeoPoint2D& corner);
    void BuildClock(QFWidget* window, const xercesc::DOMElement* element);
    void ReadRadioGroup(QFWidget* window, const xercesc::DOMElement* element);

private:
    // A message kept until the root goes.
    template <class Message, class... Args>
    Message* Own(Args&&... args);
    // The portraits found by "Slot".
    std::vector<KTPortraitSlot*> Slots();

    QFGeoBoundingBox2D m_playGround;
    QFGeoPoint2D m_floorTitlePoint;
    std::u16string m_floorTitle;
    std::unique_ptr<QFFont> m_titleFont;
    std::unique_ptr<QFFont> m_titleShadowFont;
    std::unique_ptr<QFPictureSurfaceCache> m_fontTarget;
    std::vector<std::unique_ptr<KTMessage>> m_messages;
    std::string m_configurationPath;
};

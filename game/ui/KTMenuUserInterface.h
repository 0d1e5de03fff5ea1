#pragma once
// The interface root of the card pages (mission preparation, the speakeasy, the sportsclub):
// the in-game root read from the menu layout files, so that these pages get the same team
// slots ("Slot" portraits) and the same character-to-portrait table as the mission, whose frame
// also draws the picture being dragged over the page and under the cursor. The sportsclub's
// root reads no layout (a null name) and so has no slots. Main thread only.

#include <memory>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/ui/KTUserInterface.h"

// The seven calls of one menu frame, in the order the frame makes them. The root makes them
// on the drag-and-drop manager, the threaded input's cursor and the draw manager; a test hands
// in its own to see them.
class KTMenuFrameSteps {
public:
    virtual ~KTMenuFrameSteps() = default;
    // The drag picture placed at the pointer, what it will cover saved.
    virtual void UpdateDrag(const QFGeoPoint2D& pointer) = 0;
    virtual void SaveUnderCursor() = 0;
    virtual void DrawDrag() = 0;
    virtual void DrawCursorNow() = 0;
    virtual void Flip() = 0;
    // What the dragged picture covered put back; once a drag has ended, the root redrawn.
    virtual void RestoreUnder(QFUserInterface* root) = 0;
    virtual void RestoreUnderCursor() = 0;
};

class KTMenuUserInterface : public KTUserInterface {
public:
    // The layout that mission preparation and the speakeasy read.
    static constexpr const char* MenuLayoutFile = "data\\configuration\\interface_configuration_menu.xml";

    // A null layout reads none: the configuration path becomes the binding file.
    KTMenuUserInterface(const char* layout, const char* binding);
    // The root's, which empties the character-to-portrait table.
    ~KTMenuUserInterface() override;

    // The drag placed, the cursor's area saved, the drag then the cursor drawn, the flip, what
    // the drag covered put back (the whole root redrawn once after a drag ended), the cursor's
    // area put back; the cursor's steps under the threaded input's cursor lock, and left out
    // without a threaded input. Without a drag it is the toolkit's frame.
    void Frame() override;

    // Null goes back to the real calls.
    void SetFrameSteps(std::unique_ptr<KTMenuFrameSteps> steps);
    // The real calls.
    static std::unique_ptr<KTMenuFrameSteps> MakeFrameSteps();

private:
    std::unique_ptr<KTMenuFrameSteps> m_steps;
};

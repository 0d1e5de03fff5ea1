#pragma once
// The drag in progress: what is dragged (an object and a payload the source chose, 0 for
// none), from which drop target, with which picture, and the targets that may take it. It
// listens to the message bus: pointer moves (while a source is set) ask every target which
// cursor to show, and the drop asks them in registration order, hands the payload to the first
// that accepts and back to the source when none does, so a payload is never lost. It also
// draws the dragged picture half transparent under the pointer, saving what it covers, for
// screens that are not redrawn every frame. Made on first use; the world is its first target.
// Main thread only.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessengerDragDrop.h"
#include "game/ui/KTWorldDropTarget.h"

class KTDropTarget;
class QFUserInterface;

class KTDragDropManager final : public KTMessageListener, public KTMessengerDragDrop {
public:
    // What DrawDrag hands the software blit: pure blue of the picture darkens at 50 %.
    static constexpr uint16_t kShadeMarker = 0x001F;
    static constexpr uint16_t kShadePercent = 50;

    // Made, with the world as its first target, on the first call; registered with the current
    // bus on every call that finds a bus it has not registered with (a mission deletes its bus
    // at its end, forgetting its listeners).
    static KTDragDropManager* GetInstance();
    static void DeleteInstance();
    // The save surfaces are left to the draw manager.
    ~KTDragDropManager() override;
    KTDragDropManager(const KTDragDropManager&) = delete;
    KTDragDropManager& operator=(const KTDragDropManager&) = delete;

    // A target registered twice keeps one entry. Removing the drag's source cancels the drag:
    // there is nowhere left to hand the payload back to.
    void AddDropTarget(KTDropTarget* target);
    void RemoveDropTarget(KTDropTarget* target);

    // The grab offset (the picture's point under the pointer) is truncated to whole pixels; the
    // save surfaces grow to the picture when it is larger. Posts GameCommand::DragBegins.
    void BeginDrag(KTDropTarget* source, uint64_t object, uint64_t payload, const QFGeoVector2D& grabOffset,
                   int32_t picture);
    // Null when no drag is under way.
    KTDropTarget* GetDragSource() const { return m_source; }
    // Ends the drag: no target is asked, nothing is returned or drawn.
    void CancelDrag();
    // The object or the payload is set.
    bool IsDragging() override { return m_object != 0 || m_payload != 0; }

    bool HandleEvent(KTMessage& message) override;

    // Around a flip, for screens that are not redrawn every frame: the picture placed at the
    // pointer (and, unless noSave, what it covers saved), drawn, and after the flip what the
    // picture covered two frames before put back in the buffer now at the back; the first pass
    // without a drag redraws the whole interface.
    void UpdateDrag(uint8_t noSave, const QFGeoPoint2D& pointer);
    void DrawDrag();
    void RestoreUnder(QFUserInterface* ui, uint8_t front);
    // For a view redrawn whole every frame: placed without saving, and drawn.
    void Update(const QFGeoPoint2D& pointer);

    // What the drag holds; the pairs by index, 0 (A, even frames) and 1 (B, odd frames).
    uint64_t GetObject() const { return m_object; }
    uint64_t GetPayload() const { return m_payload; }
    const QFGeoPoint2D& GetPointerPosition() const { return m_pointer; }
    const QFGeoVector2D& GetGrabOffset() const { return m_grabOffset; }
    int32_t GetPicture() const { return m_picture; }
    uint16_t GetCursorRequest() const { return m_cursorRequest; }
    uint32_t GetFrameCounter() const { return m_frameCounter; }
    const QFGeoBoundingBox2D& GetDestinationBox(int pair) const { return m_destination[pair & 1]; }
    const QFGeoBoundingBox2D& GetSourceBox(int pair) const { return m_sourceBox[pair & 1]; }
    int32_t GetSaveSurface(int pair) const { return m_save[pair & 1]; }
    const std::vector<KTDropTarget*>& GetDropTargets() const { return m_targets; }

private:
    KTDragDropManager();
    void HandleDrop();
    void HandlePointerMove(const QFGeoPoint2D& position);
    void ClearDrag();
    void PassCursorToMission();

    std::vector<KTDropTarget*> m_targets;  // in registration order, not owned
    QFGeoPoint2D m_pointer;
    QFGeoVector2D m_grabOffset;
    uint64_t m_object = 0;
    uint64_t m_payload = 0;
    KTDropTarget* m_source = nullptr;
    int32_t m_picture = -1;
    uint16_t m_cursorRequest = 0;
    uint32_t m_frameCounter = 0;
    QFGeoBoundingBox2D m_destination[2];
    QFGeoBoundingBox2D m_sourceBox[2];
    int32_t m_save[2] = {-1, -1};
    // The bus registered with (KTMessenger::Serial), 0 for none.
    uint64_t m_busSerial = 0;
    KTWorldDropTarget m_world;
};

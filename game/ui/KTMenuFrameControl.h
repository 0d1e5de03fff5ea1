#pragma once
// The menus' level slider: a row of equally wide segment controls laid side by side without
// gaps, owned and driven by this one control. Every pointer event goes on to all segments (they
// draw themselves and keep their own selected look); the slider works out which segment lies
// under the pointer as its value and reports the pointer entering it (PointerOver), each change
// of that value (SliderChanged) and the end of a drag (Activated). The sound options' sliders are
// made of sound steps by CreateSteps, which also selects and reports the chosen step; other
// segment types come from AllocateSegments in a derived class, which extends the box over them.
//
// Interaction states: 0 idle, 1 pointer over it, 2 dragging (the left button held after a press
// on it; the slider holds the pointer meanwhile).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFControl.h"
#include "game/ui/KTWidgetSoundMap.h"

class KTMenuFrameControl : public QFControl {
public:
    enum SliderState : int32_t { Idle = 0, Over = 1, Dragging = 2 };

    KTMenuFrameControl();
    ~KTMenuFrameControl() override;

    void SetDrawTarget(int32_t surface) override;
    void ReleaseResources() override;
    // Draws the segments that are not up to date in the current back buffer, as their last
    // CollectDraw told.
    void Update() override;
    void Invalidate() override;
    // A record of the slider itself (no box) when any segment answered one: the largest of the
    // segments' statuses, at least Draw, so that the interface calls Update.
    QFDrawRecord* CollectDraw(uint32_t frame) override;
    QFUIMessage* HandlePointer(const QFPointerEvent& event) override;
    // Moves the slider and every segment by the offset of the box's top-left corner; the sizes
    // stay.
    void SetBox(const QFGeoBoundingBox2D& box) override;
    void MoveTo(const QFGeoPoint2D& point) override;

    // The index of the segment under the event's pointer, from the box and the first segment's
    // width (truncated toward zero): outside the box it lies below 0 or at count and above.
    void UpdateValue(const QFPointerEvent& event);

    // count sound steps in a ring, made left to right from the box's top-left corner, each with
    // the text, the id and the picture's size; the slider is created with the text and the id,
    // and its box ends at the last step's. False when a step cannot be made (the steps made
    // before it stay).
    bool CreateSteps(const std::u16string& text, const QFGeoBoundingBox2D& box, int32_t id, int32_t resource,
                     int32_t count);
    // Selects the sound step and unselects the others; an index that names no step leaves none
    // selected.
    void SelectStep(int32_t index);
    // The selected sound step's index, -1 for none.
    int32_t GetSelectedStep() const;

    int32_t Value() const { return m_value; }
    int32_t Count() const { return m_count; }
    QFControl* Segment(int32_t index) const;
    // What the segment's last CollectDraw answered (null: nothing to draw).
    QFDrawRecord* SegmentDraw(int32_t index) const;

protected:
    // count segments of the page's type, made as one array that the slider owns; the earlier
    // segments are deleted. Their draw records start empty.
    template <class SegmentType>
    SegmentType* AllocateSegments(int32_t count)
    {
        DeleteSegments();
        if (count <= 0) return nullptr;
        SegmentType* array = new SegmentType[size_t(count)];
        m_array = SegmentArray(array, [](void* p) { delete[] static_cast<SegmentType*>(p); });
        m_segments.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i) m_segments[size_t(i)] = &array[i];
        m_segmentDraws.assign(size_t(count), nullptr);
        m_count = count;
        return array;
    }
    void DeleteSegments();

    int32_t m_count = 0;
    int32_t m_value = 0;

private:
    using SegmentArray = std::unique_ptr<void, void (*)(void*)>;

    // A copy of the event without the right button's bits to every segment; their answers are
    // dropped.
    void Forward(const QFPointerEvent& event);
    QFUIMessage* Report(QFUIMessageCode code);
    float SegmentWidth(int32_t index) const;

    SegmentArray m_array{nullptr, [](void*) {}};
    std::vector<QFControl*> m_segments;
    std::vector<QFDrawRecord*> m_segmentDraws;
    KTWidgetSoundMap m_sounds{MenuSoundBank::Sliders};
};

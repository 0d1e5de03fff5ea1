/*
 * Lays segments side by side and runs them as one slider. AllocateSegments fills the segment list
 * and the list of draw records in parallel, and both must be dropped together with the array
 * behind them. Each frame CollectDraw stores what the segments answered, and Update reads those
 * records to decide which to draw, so it has to come after. HandlePointer moves between the three
 * states, forwards the event and recomputes the value from the pointer's distance to the box's
 * left edge.
 */
#include "game/ui/KTMenuFrameControl.h"

#include <algorithm>

#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "game/ui/KTMenuSoundStep.h"

namespace {

bool Held(const QFPointerEvent& event) { return (event.edges & QFUIPointer::LeftHeld) != 0; }

}  // namespace

KTMenuFrameControl::KTMenuFrameControl()
{
    m_sounds.Map(QFUIMessageCode::PointerOver, MenuSound::PointerOver);
    m_sounds.Map(QFUIMessageCode::SliderChanged, MenuSound::PointerOver);
    m_sounds.Map(QFUIMessageCode::Activated, MenuSound::Activate);
}

KTMenuFrameControl::~KTMenuFrameControl() { DeleteSegments(); }

void KTMenuFrameControl::DeleteSegments()
{
    // The lists point into the array, so they are emptied before the array's own deleter frees the
    // segments. The value is left as it was.
    m_segments.clear();
    m_segmentDraws.clear();
    m_array.reset();
    m_count = 0;
}

QFControl* KTMenuFrameControl::Segment(int32_t index) const
{
    // Value() can lie outside the row, so the check lets it be passed here directly and answers
    // null.
    return index >= 0 && index < m_count ? m_segments[size_t(index)] : nullptr;
}

QFDrawRecord* KTMenuFrameControl::SegmentDraw(int32_t index) const
{
    return index >= 0 && index < m_count ? m_segmentDraws[size_t(index)] : nullptr;
}

bool KTMenuFrameControl::CreateSteps(const std::u16string& text, const QFGeoBoundingBox2D& box, int32_t id,
                                     int32_t resource, int32_t count)
{
    Create(text, box, id);
    // The box starts empty at the corner and grows with each finished step; only the corner of the
    // given box counts.
    m_box = QFGeoBoundingBox2D(box.min.x, box.min.y, box.min.x, box.min.y);
    KTMenuSoundStep* steps = AllocateSegments<KTMenuSoundStep>(count);
    float x = box.min.x;
    for (int32_t i = 0; i < count; ++i) {
        KTMenuSoundStep& step = steps[i];
        // The links close the ring: with three steps 0 leads to 1, 1 to 2 and 2 back to 0, while a
        // single step links to itself.
        step.SetLink(&steps[(i + 1) % count]);
        if (!step.CreateWithResource(text, QFGeoBoundingBox2D(x, box.min.y, x, box.min.y), id, resource))
            return false;
        // The step's width is known only once it has been created, so the next position is taken
        // from its finished box.
        x += step.Box().max.x - step.Box().min.x;
        m_box.max = step.Box().max;
    }
    return true;
}

void KTMenuFrameControl::SelectStep(int32_t index)
{
    for (int32_t i = 0; i < m_count; ++i)
        if (auto* step = dynamic_cast<KTMenuSoundStep*>(m_segments[size_t(i)])) step->Select(i == index);
}

int32_t KTMenuFrameControl::GetSelectedStep() const
{
    for (int32_t i = 0; i < m_count; ++i) {
        const auto* step = dynamic_cast<const KTMenuSoundStep*>(m_segments[size_t(i)]);
        if (step && step->IsSelected()) return i;
    }
    return -1;
}

// The index is not checked; callers make sure that the row has segments first.
float KTMenuFrameControl::SegmentWidth(int32_t index) const
{
    const QFGeoBoundingBox2D& box = m_segments[size_t(index)]->Box();
    return box.max.x - box.min.x;
}

void KTMenuFrameControl::SetDrawTarget(int32_t surface)
{
    for (QFControl* segment : m_segments) segment->SetDrawTarget(surface);
}

void KTMenuFrameControl::ReleaseResources()
{
    for (QFControl* segment : m_segments) segment->ReleaseResources();
}

void KTMenuFrameControl::Update()
{
    for (size_t i = 0; i < m_segments.size(); ++i) {
        const QFDrawRecord* drawn = m_segmentDraws[i];
        if (!drawn || drawn->status != QFDrawStatus::UpToDate) m_segments[i]->Update();
    }
}

void KTMenuFrameControl::Invalidate()
{
    for (QFControl* segment : m_segments) segment->Invalidate();
}

QFDrawRecord* KTMenuFrameControl::CollectDraw(uint32_t frame)
{
    bool any = false;
    QFDrawStatus status = QFDrawStatus::Draw;
    for (size_t i = 0; i < m_segments.size(); ++i) {
        QFDrawRecord* record = m_segments[i]->CollectDraw(frame);
        m_segmentDraws[i] = record;
        if (!record) continue;
        any = true;
        // The larger status wins by the enum's numeric order, so reordering QFDrawStatus would
        // change the result.
        status = std::max(status, record->status);
    }
    if (!any) return nullptr;
    m_drawRecord.status = status;
    m_drawRecord.box = QFGeoBoundingBox2D(0, 0);
    m_drawRecord.control = this;
    m_drawRecord.next = nullptr;
    return &m_drawRecord;
}

void KTMenuFrameControl::UpdateValue(const QFPointerEvent& event)
{
    if (m_count <= 0) return;
    // A segment without a picture has no width to divide by; the value stays.
    const float width = SegmentWidth(0);
    if (!(width > 0)) return;
    // With the left edge at 100 and segments 20 wide, x 145 gives 2.25 and so value 2. Truncation
    // goes toward zero, so x 95 still gives 0 and x 75 gives -1.
    m_value = static_cast<int32_t>((event.position.x - m_box.min.x) / width);
}

void KTMenuFrameControl::Forward(const QFPointerEvent& event)
{
    QFPointerEvent copy = event;
    copy.edges &= static_cast<uint16_t>(~(QFUIPointer::RightClick | QFUIPointer::RightHeld));
    for (QFControl* segment : m_segments) segment->HandlePointer(copy);
}

QFUIMessage* KTMenuFrameControl::Report(QFUIMessageCode code)
{
    // The one message member is reused, so an answer holds only until the next report.
    m_message = QFUIMessage{code, static_cast<QFControl*>(this), 0, nullptr};
    return &m_message;
}

QFUIMessage* KTMenuFrameControl::HandlePointer(const QFPointerEvent& event)
{
    QFUIMessage* answer = nullptr;
    const bool inside = m_box.ContainsHalfOpen(event.position);
    const int32_t before = m_value;
    switch (State()) {
        case Idle:
            // A button already held when the pointer comes in does not start anything: the slider
            // stays idle until it is released, so a drag begun elsewhere cannot take hold here.
            if (inside && !Held(event)) {
                Forward(event);
                SetState(Over);
                UpdateValue(event);
                answer = Report(QFUIMessageCode::PointerOver);
            }
            break;
        case Over:
            if (!inside) {
                SetState(Idle);
            } else if (Held(event)) {
                SetState(Dragging);
                if (event.owner) event.owner->SetCapture(this);
            }
            // The event that leaves the row is forwarded as well, so the segments see the pointer
            // go.
            Forward(event);
            UpdateValue(event);
            if (m_value != before) answer = Report(QFUIMessageCode::SliderChanged);
            break;
        case Dragging: {
            // A quick second click releases as a double click alone; it ends the drag too.
            if (event.edges & (QFUIPointer::LeftClick | QFUIPointer::LeftDoubleClick)) {
                SetState(inside ? Over : Idle);
                if (event.owner) event.owner->SetCapture(nullptr);
                answer = Report(QFUIMessageCode::Activated);
            }
            // The segments keep seeing a point inside the row, however far the drag goes.
            QFPointerEvent pulled = event;
            if (m_count > 0) {
                // The point is pulled to the middle of the end segment, clear of the box's
                // half-open edge. In a row from 100 to 200 with five segments of 20, x 230 becomes
                // 190 and gives value 4, and x 80 becomes 110 and gives 0.
                if (pulled.position.x >= m_box.max.x)
                    pulled.position.x = m_box.max.x - SegmentWidth(m_count - 1) / 2;
                else if (pulled.position.x <= m_box.min.x)
                    pulled.position.x = m_box.min.x + SegmentWidth(0) / 2;
            }
            if (pulled.position.y >= m_box.max.y || pulled.position.y <= m_box.min.y)
                pulled.position.y = (m_box.min.y + m_box.max.y) / 2;
            Forward(pulled);
            UpdateValue(pulled);
            // One event gives one answer, so a change of value takes the place of an Activated set
            // above.
            if (m_value != before) answer = Report(QFUIMessageCode::SliderChanged);
            break;
        }
        default:
            break;
    }
    // Every change of the segment under the pointer sounds, though the state stays the same.
    const bool changed = answer && answer->code == QFUIMessageCode::SliderChanged;
    m_sounds.Play(answer, State(), changed);
    return answer;
}

void KTMenuFrameControl::SetBox(const QFGeoBoundingBox2D& box)
{
    if (!box.IsValid()) return;
    // Only the corner of the new box is used. Segments and box shift by the same offset, which
    // keeps the value's arithmetic true after a move.
    const QFGeoVector2D offset = box.min - m_box.min;
    for (QFControl* segment : m_segments) segment->MoveTo(segment->Box().min + offset);
    m_box.Translate(offset);
}

void KTMenuFrameControl::MoveTo(const QFGeoPoint2D& point)
{
    // The present size is passed along so that SetBox receives a complete box for its validity
    // check.
    const QFGeoPoint2D size(m_box.max.x - m_box.min.x, m_box.max.y - m_box.min.y);
    SetBox(QFGeoBoundingBox2D(point.x, point.y, point.x + size.x, point.y + size.y));
}

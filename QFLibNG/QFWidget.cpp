/*
 * Fans pointer events, draw requests, redraws and moves out to a list of child controls and joins
 * their answers into one linked chain. Hidden children stay in the child list and are noted in a
 * second list, which the event and drawing paths consult and the moves and the draw target ignore.
 * The chains are linked through the records' own next fields, so one from HandleInput holds only
 * until the next event.
 */
#include "QFLibNG/QFWidget.h"

#include "QFLibNG/QFControl.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFResourceManager.h"

QFWidget::QFWidget() : m_resources(QFResourceManager::GetInstance())
{
    m_message.code = QFUIMessageCode::Widget;
    m_message.source = this;
}

bool QFWidget::Create(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id)
{
    m_message = QFUIMessage{QFUIMessageCode::Widget, this, 0, nullptr};
    if (box.IsValid()) m_box = box;
    m_id = id;
    m_name = name;
    m_enabled = 1;
    m_hidden.Clear();
    return true;
}

void QFWidget::SetDrawTarget(int32_t surface)
{
    // AddChild hands the surface on only once this pointer is set; children added before that get
    // it from the loop below.
    m_drawManager = QFDrawManager::GetInstance();
    m_target = surface;
    for (uint32_t i = 0; i < m_children.Count(); ++i) m_children.At(i)->SetDrawTarget(surface);
}

QFUIMessage* QFWidget::HandleInput(const QFPointerEvent& event)
{
    if (!m_visible || !m_enabled) return nullptr;
    QFUIMessage* head = nullptr;
    QFUIMessage* tail = nullptr;
    if (m_box.Contains(event.position)) {
        // The record is reused for each event, so a link left from the last one would join old
        // answers to this chain.
        m_message.next = nullptr;
        head = tail = &m_message;
    }
    for (uint32_t i = 0; i < m_children.Count(); ++i) {
        QFControl* child = m_children.At(i);
        if (!IsShown(child)) continue;
        QFUIMessage* answer = child->HandlePointer(event);
        if (!answer) continue;
        if (tail)
            tail->next = answer;
        else
            head = answer;
        // An answer may be a chain itself; linking the next one anywhere but at its end would cut
        // off the rest.
        tail = QFUIMessageTail(answer);
    }
    return head;
}

QFDrawRecord* QFWidget::CollectDraw(uint32_t frame)
{
    if (!m_visible) return nullptr;
    QFDrawRecord* head = nullptr;
    QFDrawRecord* tail = nullptr;
    for (uint32_t i = 0; i < m_children.Count(); ++i) {
        QFControl* child = m_children.At(i);
        if (!IsShown(child)) continue;
        QFDrawRecord* record = child->CollectDraw(frame);
        if (!record) continue;
        if (tail)
            tail->next = record;
        else
            head = record;
        tail = record;
        while (tail->next) tail = tail->next;
    }
    return head;
}

void QFWidget::Update()
{
    if (!m_visible) return;
    for (uint32_t i = 0; i < m_children.Count(); ++i)
        if (IsShown(m_children.At(i))) m_children.At(i)->Update();
}

void QFWidget::InvalidateRect(const QFGeoBoundingBox2D& box)
{
    if (!m_visible) return;
    for (uint32_t i = 0; i < m_children.Count(); ++i) {
        QFControl* child = m_children.At(i);
        if (!IsShown(child)) continue;
        if (child->Box().ContainsValidBox(box) || child->Box().Intersects(box)) child->Invalidate();
    }
}

void QFWidget::Invalidate()
{
    if (!m_visible) return;
    for (uint32_t i = 0; i < m_children.Count(); ++i)
        if (IsShown(m_children.At(i))) m_children.At(i)->Invalidate();
}

void QFWidget::MoveTo(const QFGeoPoint2D& point)
{
    QFGeoBoundingBox2D moved = m_box;
    moved.Translate(point - m_box.min);
    // The widget may have had no valid box until now. Setting m_box is left to MoveChildren, which
    // still needs the old corner for its offset.
    moved.valid = true;
    MoveChildren(moved);
}

void QFWidget::MoveChildren(const QFGeoBoundingBox2D& box)
{
    const QFGeoVector2D offset = box.min - m_box.min;
    for (uint32_t i = 0; i < m_children.Count(); ++i) {
        QFControl* child = m_children.At(i);
        QFGeoBoundingBox2D moved = child->Box();
        moved.Translate(offset);
        child->SetBox(moved);
    }
    m_box = box;
}

bool QFWidget::AddChild(QFControl* control)
{
    m_children.Add(control);
    if (m_drawManager) control->SetDrawTarget(m_target);
    // A widget at (100, 50) puts a control given as (10, 5) at (110, 55); adding the same control
    // again would shift it once more.
    control->MoveTo(m_box.min + QFGeoVector2D(control->Box().min.x, control->Box().min.y));
    return true;
}

void QFWidget::ForgetHidden(QFControl* control)
{
    const int32_t index = m_hidden.Find(control, 1);
    if (index >= 0) m_hidden.RemoveAt(index);
}

bool QFWidget::RemoveChild(QFControl* control)
{
    if (!control) {
        m_children.Clear();
        m_hidden.Clear();
        return true;
    }
    const int32_t index = m_children.Find(control, 1);
    if (index < 0) return false;
    const uint32_t last = m_children.Count() - 1;
    // Filling the gap changes the child order, and with it the order of answers and draw records:
    // A, B, C, D without B is A, D, C.
    m_children.SetAt(static_cast<uint32_t>(index), m_children.At(last));
    m_children.RemoveAt(last);
    // A later control at the same address must not start hidden.
    ForgetHidden(control);
    return true;
}

bool QFWidget::HideChild(QFControl* control)
{
    // Refusing a second entry for a control lets ShowChild undo the hiding with a single removal.
    if (FindChild(control) < 0 || IsChildHidden(control)) return false;
    m_hidden.Append(control);
    return true;
}

bool QFWidget::ShowChild(QFControl* control)
{
    const int32_t index = m_hidden.Find(control, 1);
    if (index < 0) return false;
    m_hidden.RemoveAt(index);
    return true;
}

void QFWidget::DeleteChildren()
{
    // Each child must come from new and be listed once.
    for (uint32_t i = 0; i < m_children.Count(); ++i) delete m_children.At(i);
    m_children.Clear();
    m_hidden.Clear();
}

bool QFWidget::IsChildHidden(QFControl* control) { return m_hidden.Find(control, 1) >= 0; }

int32_t QFWidget::FindChild(QFControl* control) { return m_children.Find(control, 1); }

QFControl* QFWidget::ReplaceChild(int32_t index, QFControl* control)
{
    // A -1 from FindChild is refused here. The new control keeps its own box and surface, unlike
    // in AddChild.
    if (index < 0 || static_cast<uint32_t>(index) >= m_children.Count()) return nullptr;
    QFControl* previous = m_children.At(static_cast<uint32_t>(index));
    m_children.SetAt(static_cast<uint32_t>(index), control);
    return previous;
}

bool QFWidget::FindByName(const std::u16string& name, QFList<QFControl*>& found)
{
    bool any = false;
    for (uint32_t i = 0; i < m_children.Count(); ++i) {
        QFControl* child = m_children.At(i);
        // A child's name shorter than the prefix compares unequal and is skipped; found keeps what
        // it already held.
        if (child->Name().compare(0, name.size(), name) != 0) continue;
        found.Append(child);
        any = true;
    }
    return any;
}

/*
 * Builds a row of picture segments and lets the pointer choose one of them. CreateSegments links
 * the segments into a ring, HandlePointer steps a segment through idle, over and pressed, and a
 * click calls Select, which walks the ring to clear the others. GetState turns the same fields
 * into the picture to show.
 */
#include "support/MenuTestSlider.h"

#include "QFLibNG/QFUIPointer.h"

namespace menutest {

int32_t MenuTestSegment::GetState()
{
    if (!IsVisible()) return QFUIRenderer::NoState;
    if (selected || pointer == Pressed) return LookSelected;
    return pointer == Over ? LookLit : LookNormal;
}

QFUIMessage* MenuTestSegment::HandlePointer(const QFPointerEvent& event)
{
    if (!IsVisible()) return nullptr;
    const bool inside = Box().ContainsHalfOpen(event.position);
    const bool held = (event.edges & QFUIPointer::LeftHeld) != 0;
    // Leaving forgets a press, but coming back with the button still held goes straight from Idle
    // to Pressed.
    if (!inside) {
        pointer = Idle;
        return nullptr;
    }
    switch (pointer) {
        case Idle:
            pointer = held ? Pressed : Over;
            m_message = QFUIMessage{QFUIMessageCode::PointerOver, static_cast<QFControl*>(this), 0, nullptr};
            return &m_message;
        case Over:
            if (held) pointer = Pressed;
            return nullptr;
        case Pressed:
            if (!(event.edges & QFUIPointer::LeftClick)) return nullptr;
            pointer = Over;
            Select();
            m_message = QFUIMessage{QFUIMessageCode::Activated, static_cast<QFControl*>(this), 0, nullptr};
            return &m_message;
        default:
            return nullptr;
    }
}

void MenuTestSegment::Select()
{
    selected = true;
    // The walk ends back at this segment or at a null link, so an unlinked segment can be selected
    // too.
    for (MenuTestSegment* other = link; other && other != this; other = other->link) other->selected = false;
}

bool MenuTestSlider::CreateSegments(const std::u16string& name, const QFGeoBoundingBox2D& box, int32_t id,
                                    int32_t resource, int32_t count)
{
    Create(name, box, id);
    MenuTestSegment* segments = AllocateSegments<MenuTestSegment>(count);
    float x = box.min.x;
    for (int32_t i = 0; i < count; ++i) {
        MenuTestSegment& s = segments[i];
        // With three segments the links run 0, 1, 2, 0; a single one links to itself.
        s.link = &segments[(i + 1) % count];
        if (!s.CreateWithResource(name, QFGeoBoundingBox2D(x, box.min.y), id, resource)) return false;
        x = s.Box().max.x;
    }
    if (count > 0) m_box.max = segments[count - 1].Box().max;
    return true;
}

int32_t MenuTestSlider::Selected()
{
    for (int32_t i = 0; i < Count(); ++i)
        if (At(i).selected) return i;
    return -1;
}

}  // namespace menutest

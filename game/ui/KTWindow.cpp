/*
 * Keeps m_controls in step with the widget's own children, so that removing a control also
 * releases its drawing resources.
 */
#include "game/ui/KTWindow.h"

#include <algorithm>

#include "QFLibNG/QFControl.h"

bool KTWindow::AddChild(QFControl* control)
{
    const bool added = QFWidget::AddChild(control);
    if (added) m_controls.push_back(control);
    return added;
}

bool KTWindow::RemoveChild(QFControl* control)
{
    if (!control) {
        for (QFControl* c : m_controls) c->ReleaseResources();
        m_controls.clear();
        return QFWidget::RemoveChild(nullptr);
    }
    if (!QFWidget::RemoveChild(control)) return false;
    control->ReleaseResources();
    // Drops every entry of the control, so one added twice leaves no pointer behind.
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
    return true;
}

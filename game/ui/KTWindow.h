#pragma once
// A widget that remembers the controls added through it, so that removing them also releases
// their drawing resources. The controls stay their owners'.

#include <vector>

#include "QFLibNG/QFWidget.h"

class QFControl;

class KTWindow : public QFWidget {
public:
    KTWindow() = default;
    ~KTWindow() override = default;

    // Remembered only when the widget took it.
    bool AddChild(QFControl* control) override;
    // False, with nothing released, for a control that is not a child. Null releases every
    // control added through the window, then removes every child.
    bool RemoveChild(QFControl* control) override;

    const std::vector<QFControl*>& Controls() const { return m_controls; }

private:
    std::vector<QFControl*> m_controls;
};

/*
 * Defines the destructors that the header declares for the menus' rendered controls; all are
 * defaulted, so destruction does nothing beyond the usual teardown of members and bases.
 */
#include "game/ui/KTMenuRenderedControls.h"

KTMenuValueWidgetBase::~KTMenuValueWidgetBase() = default;
KTMenuButtonBase::~KTMenuButtonBase() = default;
KTMenuPortraitWidgetBase::~KTMenuPortraitWidgetBase() = default;
KTMenuListControlBase::~KTMenuListControlBase() = default;
KTMenuRenderedWidget::~KTMenuRenderedWidget() = default;
KTMenuPushButton::~KTMenuPushButton() = default;
KTMenuIconButtonBase::~KTMenuIconButtonBase() = default;
KTMenuPortraitWidget::~KTMenuPortraitWidget() = default;
KTMenuValueWidget::~KTMenuValueWidget() = default;
KTMenuIconButton::~KTMenuIconButton() = default;
KTMenuTextPanel::~KTMenuTextPanel() = default;

#pragma once
// Input as the platform delivers it: into the window system's queue, from
// where the window takes it when it next serves its input (not inside an
// exchange). Needs Qt's private GUI header (link Qt6::GuiPrivate).
#include <qpa/qwindowsysteminterface.h>

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include "app/main_window/tform1.h"

namespace tavro::test {

// A press and a release of the left button on `widget`, queued.
inline void QueueClick(QWidget* widget) {
  QWindow* window = widget->window()->windowHandle();
  ASSERT_NE(window, nullptr);
  const QPointF local = widget->mapTo(widget->window(), QPointF(widget->width() / 2.0, widget->height() / 2.0));
  const QPointF global = widget->mapToGlobal(QPointF(widget->width() / 2.0, widget->height() / 2.0));
  using Delivery = QWindowSystemInterface::AsynchronousDelivery;
  QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent<Delivery>(window, local, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
}

// Shows the page that holds `widget` (a click lands only on what shows).
inline void ShowPageOf(TForm1& form, QWidget* widget) {
  for (ClickableLabel* tab : form.build()->main_page->tab_captions) {
    if (widget->isVisible()) break;
    tab->click();
  }
  ASSERT_TRUE(widget->isVisible());
}

}  // namespace tavro::test

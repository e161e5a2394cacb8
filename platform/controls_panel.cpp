/*
 * Styled frame tagged with a control-type property whose resize handler runs only when a resize
 * really changes its size.
 */
#include "controls_panel.h"

#include <QResizeEvent>

namespace platform::controls {

Panel::Panel(QWidget* parent) : QFrame(parent) {
  setFrameShape(QFrame::StyledPanel);
  setProperty("controlType", QStringLiteral("SSPanel"));
}

void Panel::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  if (resized_ && event->size() != event->oldSize()) resized_();
}

}  // namespace platform::controls

// A top-level window that is un-maximised comes back inside the screen's
// free area, frame and all: the size it had before it was maximised may be
// as large as the screen, and the title bar the window manager adds then
// pushes its bottom (the status bar, the buttons) off the screen.
#pragma once

#include <QRect>

class QWidget;

namespace platform {

// `frame` moved inside `area`, and made smaller where it is larger.
QRect FitInside(const QRect& frame, const QRect& area);

// The geometry to give a window (its client area, `client`, inside its
// frame, `frame`) so that its frame lies inside `area`: the frame fitted
// (FitInside), less the margins the window system drew round the client.
QRect FitClientInside(const QRect& frame, const QRect& client, const QRect& area);

// From now on, each time `window` leaves the maximised or full-screen state
// for the normal one, its frame is fitted inside its screen's free area, as
// soon as the restored geometry comes and again at each resize until it is
// maximised again (the frame the window system adds to a normal window may
// differ from the one it had while maximised). The watch is a child of the
// window and goes with it.
void RestoreInsideScreen(QWidget& window);

}  // namespace platform

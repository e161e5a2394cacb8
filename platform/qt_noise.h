// Qt's warnings that tell the person using a program nothing: the offscreen
// platform cannot raise a window or pass on its size hints, and says so each
// time a window asks; the font engines note, font by font, each script they
// cannot shape (a Devanagari preface without its font gives some two hundred
// lines of it, a text of many scripts thousands); and QStandardPaths notes a
// missing runtime folder, for which it makes one of its own. Both programs
// (the window and the command-line report) leave them out of stderr.
#pragma once

#include <QString>
#include <QtGlobal>

namespace platform {

// True for the warnings above.
bool IsQtNoise(QtMsgType type, const QString& message);

// While it lives, Qt's messages go through a handler that drops the noise
// and hands every other message to the handler installed before it. One at
// a time; the handler before it comes back when it goes.
class ScopedQtNoiseFilter {
 public:
  ScopedQtNoiseFilter();
  ~ScopedQtNoiseFilter();
  ScopedQtNoiseFilter(const ScopedQtNoiseFilter&) = delete;
  ScopedQtNoiseFilter& operator=(const ScopedQtNoiseFilter&) = delete;

 private:
  QtMessageHandler previous_;
};

}  // namespace platform

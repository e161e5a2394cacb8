/*
 * Installs FilterQtNoise as Qt's handler for a ScopedQtNoiseFilter's lifetime, dropping what
 * IsQtNoise matches and passing the rest to the replaced handler, kept in a process-wide atomic.
 */
#include "platform/qt_noise.h"

#include <atomic>
#include <cstdio>

namespace platform {
namespace {

// Qt's handler is a plain function: the one it hands on to is kept here.
std::atomic<QtMessageHandler>& Next() {
  static std::atomic<QtMessageHandler> next{nullptr};
  return next;
}

void FilterQtNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (IsQtNoise(type, message)) return;
  if (const QtMessageHandler next = Next().load(); next != nullptr) {
    next(type, context, message);
  } else {
    // When no handler is stored, each message is formatted by Qt's message pattern and written as
    // one line to stderr.
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
  }
}

}  // namespace

bool IsQtNoise(QtMsgType type, const QString& message) {
  if (type != QtWarningMsg) return false;
  return message == QLatin1String("This plugin does not support raise()") ||
         message == QLatin1String("This plugin does not support propagateSizeHints()") ||
         message.trimmed().startsWith(QLatin1String("OpenType support missing for ")) ||
         message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set"));
}

ScopedQtNoiseFilter::ScopedQtNoiseFilter() : previous_(qInstallMessageHandler(FilterQtNoise)) {
  Next().store(previous_);
}

ScopedQtNoiseFilter::~ScopedQtNoiseFilter() {
  qInstallMessageHandler(previous_);
  Next().store(nullptr);
}

}  // namespace platform

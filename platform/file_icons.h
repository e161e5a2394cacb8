// The icons and types the file dialogs show, told from a file's name
// alone. Qt's own provider asks the MIME database about each file it
// lists or a person types, and the database reads a file whose name tells
// it nothing: a file whose reading never ends (/proc/kmsg, a device, a
// share that hangs) then freezes the dialog, and the program, for good.
#pragma once

#include <QFileIconProvider>
#include <QMimeDatabase>

class QObject;

namespace platform::ui {

class NameOnlyIconProvider final : public QFileIconProvider {
 public:
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;
  using QFileIconProvider::icon;

  // The one the dialogs share: it holds nothing of a dialog's.
  static const NameOnlyIconProvider& Shared();

 private:
  QMimeDatabase mimes_;
};

// Gives every file model within `root` (a file dialog's, the completer of
// a print dialog's file field) the shared provider.
void KeepFileModelsOffContent(QObject& root);

}  // namespace platform::ui

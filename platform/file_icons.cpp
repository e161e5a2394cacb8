/*
 * Gives file dialogs and file-system models icons and type names from a file's name: one shared
 * provider matches MIME types by extension, falling back from the theme icon to the generic icon
 * to the plain file icon, and KeepFileModelsOffContent installs it on a dialog and its models.
 */
#include "platform/file_icons.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QMimeType>

namespace platform::ui {

QIcon NameOnlyIconProvider::icon(const QFileInfo& info) const {
  if (info.isRoot()) return icon(Drive);
  if (info.isDir()) return icon(Folder);
  // MatchExtension judges by the name alone, so the file itself is not opened.
  const QMimeType mime = mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  return QIcon::fromTheme(mime.iconName(), QIcon::fromTheme(mime.genericIconName(), icon(File)));
}

QString NameOnlyIconProvider::type(const QFileInfo& info) const {
  // Folders, drives and links are told without reading anything.
  if (!info.isFile()) return QFileIconProvider::type(info);
  const QMimeType mime = mimes_.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
  // A type without a description shows its MIME name.
  return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

const NameOnlyIconProvider& NameOnlyIconProvider::Shared() {
  // One provider for the whole process, so each model can hold its address for as long as it
  // lives.
  static const NameOnlyIconProvider provider;
  return provider;
}

void KeepFileModelsOffContent(QObject& root) {
  // The models keep a pointer they never change through.
  auto* provider = const_cast<NameOnlyIconProvider*>(&NameOnlyIconProvider::Shared());
  if (auto* dialog = qobject_cast<QFileDialog*>(&root)) dialog->setIconProvider(provider);
  // Only models that are children at the time of this call get the provider.
  for (QFileSystemModel* model : root.findChildren<QFileSystemModel*>()) model->setIconProvider(provider);
}

}  // namespace platform::ui

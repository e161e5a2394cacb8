// Chart > Export of the chart shown, as a person does it: the file dialog is
// answered with `name` in `dir`, and the bytes written are read back.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "platform/ui_seam_scripted.h"
#include "shell/road/chart_commands.h"
#include "support/temp_dir.h"

namespace testing_support {

// The exported file's bytes; empty when nothing could be read back.
inline QByteArray ExportShownChart(const TempDir& dir, const char* name) {
  platform::ui::ScriptedSeam seam;
  platform::ui::ScopedSeam installed(seam);
  const QString path = QString::fromStdString((dir / name).string());
  seam.ChooseFilesAnswer(QStringList{path});
  shell::ChartExport(nullptr);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace testing_support

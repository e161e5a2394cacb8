#include "ui_seam.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>

#include "platform/file_icons.h"
#include "platform/file_names.h"

namespace platform::ui {
namespace {

Seam& FallbackSeam() {
  // Used only when nothing was installed: never blocks, never shows.
  static DefaultSeam seam;
  return seam;
}

thread_local Seam* gInstalled = nullptr;

QMessageBox::StandardButton ToStandard(int answer) {
  switch (answer) {
    case kOk: return QMessageBox::Ok;
    case kCancel: return QMessageBox::Cancel;
    case kAbort: return QMessageBox::Abort;
    case kRetry: return QMessageBox::Retry;
    case kIgnore: return QMessageBox::Ignore;
    case kYes: return QMessageBox::Yes;
    case kNo: return QMessageBox::No;
    default: return QMessageBox::NoButton;
  }
}

// While a person is asked, the pointer is the normal one, even when the
// command that asks shows the hourglass; the command's pointer comes back
// afterwards.
class NormalPointer {
 public:
  NormalPointer() : pushed_(QGuiApplication::overrideCursor() != nullptr) {
    if (pushed_) QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
  }
  ~NormalPointer() {
    if (pushed_) QGuiApplication::restoreOverrideCursor();
  }
  NormalPointer(const NormalPointer&) = delete;
  NormalPointer& operator=(const NormalPointer&) = delete;

 private:
  bool pushed_;
};

// The window a question stands over: the one that asks, while it is on the
// screen. A window that is not (the preview a PDF or a print is laid out
// in, never shown) hands the question to the window the person works in;
// else the dialog would stand where that hidden window would be, over
// whatever is there, and not over the window whose command asked.
QWidget* AskedOver(QWidget* asker) {
  if (!asker || asker->window()->isVisible()) return asker;
  QWidget* inUse = QApplication::activeWindow();
  return inUse && inUse->isVisible() ? inUse : asker;
}

// A dialog made by its caller over a window that is not on the screen
// stands over the window in use while it runs, and belongs to its own
// window again afterwards.
class StandOverTheWindowInUse {
 public:
  explicit StandOverTheWindowInUse(QDialog& dialog) : dialog_(dialog), own_(dialog.parentWidget()) {
    QWidget* over = AskedOver(own_);
    if (over == own_) return;
    dialog_.setParent(over, dialog_.windowFlags());
    moved_ = true;
  }
  ~StandOverTheWindowInUse() {
    if (moved_) dialog_.setParent(own_, dialog_.windowFlags());
  }
  StandOverTheWindowInUse(const StandOverTheWindowInUse&) = delete;
  StandOverTheWindowInUse& operator=(const StandOverTheWindowInUse&) = delete;

 private:
  QDialog& dialog_;
  QPointer<QWidget> own_;
  bool moved_ = false;
};

}  // namespace

QList<int> Buttons(int style) {
  switch (style & 7) {
    case kOkCancel: return {kOk, kCancel};
    case kAbortRetryIgnore: return {kAbort, kRetry, kIgnore};
    case kYesNoCancel: return {kYes, kNo, kCancel};
    case kYesNo: return {kYes, kNo};
    case kRetryCancel: return {kRetry, kCancel};
    default: return {kOk};
  }
}

int DefaultAnswer(int style) {
  const QList<int> buttons = Buttons(style);
  qsizetype index = 0;
  if (style & kDefaultButton3) {
    index = 2;
  } else if (style & kDefaultButton2) {
    index = 1;
  }
  return buttons.value(index < buttons.size() ? index : 0);
}

Seam& Current() { return gInstalled ? *gInstalled : FallbackSeam(); }

ScopedSeam::ScopedSeam(Seam& seam) : previous_(gInstalled) { gInstalled = &seam; }
ScopedSeam::~ScopedSeam() { gInstalled = previous_; }

QString SaveFileName(const QString& typed, const QString& chosenFilter, const QString& defaultExtension) {
  if (typed.isEmpty() || typed.endsWith('/') || !QFileInfo(typed).suffix().isEmpty()) return typed;
  QString extension = defaultExtension;
  const qsizetype open = chosenFilter.lastIndexOf('(');
  const qsizetype close = chosenFilter.lastIndexOf(')');
  if (open >= 0 && close > open) {
    const QStringList patterns =
        chosenFilter.mid(open + 1, close - open - 1).split(QRegularExpression(QStringLiteral("[ ;]")), Qt::SkipEmptyParts);
    if (patterns.size() == 1 && patterns.front().startsWith(QStringLiteral("*."))) {
      const QString named = patterns.front().mid(2);
      if (!named.isEmpty() && !named.contains('*') && !named.contains('?') && !named.contains('.')) extension = named;
    }
  }
  return extension.isEmpty() ? typed : typed + '.' + extension;
}

int MsgBox(const QString& text, int style, const QString& title, QWidget* parent) {
  return Current().Message(parent, MessageRequest{text, style, title});
}

QString UnconfirmedSaveText(const QString& path, const QString& reason) {
  return path + QStringLiteral(" was saved, but the disk reported an error while confirming it (") + reason +
         QStringLiteral("); the save may not survive a power failure.");
}

QString UnconfirmedSaveText(const QString& path, const std::error_code& error) {
  return UnconfirmedSaveText(path, QString::fromStdString(error.message()));
}

int WidgetSeam::Message(QWidget* parent, const MessageRequest& request) {
  QMessageBox box(AskedOver(parent));
  box.setTextFormat(Qt::PlainText);
  box.setText(request.text);
  box.setWindowTitle(request.title.isEmpty() ? QCoreApplication::applicationName() : request.title);
  switch (request.style & 0x70) {
    case kCritical: box.setIcon(QMessageBox::Critical); break;
    case kQuestion: box.setIcon(QMessageBox::Question); break;
    case kExclamation: box.setIcon(QMessageBox::Warning); break;
    case kInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  const int defaultAnswer = DefaultAnswer(request.style);
  for (int answer : Buttons(request.style)) {
    QPushButton* button = box.addButton(ToStandard(answer));
    if (answer == defaultAnswer) box.setDefaultButton(button);
    if (answer == kCancel || (answer == kOk && Buttons(request.style).size() == 1)) box.setEscapeButton(button);
  }
  const NormalPointer pointer;
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (int answer : Buttons(request.style)) {
    if (ToStandard(answer) == clicked) return answer;
  }
  // Closed from the title bar: the escape answer, as a person would expect.
  const QList<int> buttons = Buttons(request.style);
  return buttons.contains(kCancel) ? int{kCancel} : buttons.back();
}

std::optional<QStringList> WidgetSeam::ChooseFiles(QWidget* parent, const FileRequest& request) {
  const NormalPointer pointer;
  QStringList files;
  // Whatever name is typed or listed, the dialog reads no file to show it.
  QFileDialog dialog(AskedOver(parent), request.caption, request.directory, request.filter);
  KeepFileModelsOffContent(dialog);
  switch (request.mode) {
    case FileRequest::Mode::Open:
    case FileRequest::Mode::OpenMany:
      dialog.setAcceptMode(QFileDialog::AcceptOpen);
      dialog.setFileMode(request.mode == FileRequest::Mode::Open ? QFileDialog::ExistingFile
                                                                 : QFileDialog::ExistingFiles);
      if (dialog.exec() == QDialog::Accepted) files = dialog.selectedFiles();
      if (request.mode == FileRequest::Mode::Open && files.size() > 1) files = files.mid(0, 1);
      break;
    case FileRequest::Mode::Save: {
      // The extension follows the filter chosen, and the question about an
      // existing file is asked for the name with its extension: No opens
      // the dialog again.
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setFileMode(QFileDialog::AnyFile);
      dialog.setOption(QFileDialog::DontConfirmOverwrite);
      while (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString file =
            SaveFileName(dialog.selectedFiles().front(), dialog.selectedNameFilter(), request.defaultExtension);
        if (!QFileInfo::exists(file) ||
            Message(&dialog, {QStringLiteral("%1 already exists.\nDo you want to replace it?")
                                  .arg(QFileInfo(file).fileName()),
                              kYesNo | kExclamation | kDefaultButton2, request.caption}) == kYes) {
          files << file;
          break;
        }
        dialog.selectFile(file);
      }
      break;
    }
  }
  if (files.isEmpty()) return std::nullopt;
  // A dialog decodes the names it lists; a name whose bytes are not UTF-8
  // comes back without them.
  if (request.mode != FileRequest::Mode::Save) {
    for (QString& file : files) file = RecoverFileName(file);
  }
  return files;
}

int WidgetSeam::RunModal(QDialog& dialog) {
  const NormalPointer pointer;
  // A print dialog's file field completes names from a file model.
  KeepFileModelsOffContent(dialog);
  const StandOverTheWindowInUse over(dialog);
  return dialog.exec();
}

int DefaultSeam::Message(QWidget*, const MessageRequest& request) {
  messages_.push_back(request);
  return DefaultAnswer(request.style);
}

std::optional<QStringList> DefaultSeam::ChooseFiles(QWidget*, const FileRequest&) { return std::nullopt; }

int DefaultSeam::RunModal(QDialog& dialog) {
  dialog.accept();
  return dialog.result();
}

}  // namespace platform::ui

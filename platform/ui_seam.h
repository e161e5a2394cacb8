// The one road by which the programs ask a person something: message boxes,
// file dialogs and modal dialogs. The program installs the real seam, which
// shows widgets; tests install a scripted seam that answers from a script
// and records every call, and the command-line tools one that takes every
// default. Model code never shows a widget by itself.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <system_error>

class QDialog;
class QWidget;

namespace platform::ui {

// Message-box styles, combined with |: one button set, one icon, one default.
enum Style : int {
  kOkOnly = 0,
  kOkCancel = 1,
  kAbortRetryIgnore = 2,
  kYesNoCancel = 3,
  kYesNo = 4,
  kRetryCancel = 5,
  kCritical = 16,
  kQuestion = 32,
  kExclamation = 48,
  kInformation = 64,
  kDefaultButton2 = 256,
  kDefaultButton3 = 512,
};

// Message-box answers.
enum Answer : int { kOk = 1, kCancel = 2, kAbort = 3, kRetry = 4, kIgnore = 5, kYes = 6, kNo = 7 };

struct MessageRequest {
  QString text;
  int style = kOkOnly;
  QString title;  // empty: the application name (the program sets it to its title)
};

struct FileRequest {
  enum class Mode { Open, OpenMany, Save };
  Mode mode = Mode::Open;
  QString caption;
  QString directory;
  QString filter;  // "Name (*.dat);;All (*.*)"
  // Save mode: added to a name typed without an extension ("pdf"), unless
  // the filter chosen names one extension of its own.
  QString defaultExtension;
};

// The file a save dialog hands back for the name typed: a name without an
// extension takes the chosen filter's when that filter names exactly one
// ("SVG picture (*.svg)"), else `defaultExtension` (none when empty).
QString SaveFileName(const QString& typed, const QString& chosenFilter, const QString& defaultExtension);

// The answer a person gives by pressing Enter: the default button.
int DefaultAnswer(int style);
// The buttons of a style, in the order shown.
QList<int> Buttons(int style);

class Seam {
 public:
  virtual ~Seam() = default;
  virtual int Message(QWidget* parent, const MessageRequest& request) = 0;
  // The chosen files; nullopt when the dialog was cancelled.
  virtual std::optional<QStringList> ChooseFiles(QWidget* parent, const FileRequest& request) = 0;
  // Runs a dialog modally; returns its result code (QDialog::Accepted = 1, Rejected = 0).
  virtual int RunModal(QDialog& dialog) = 0;
};

// The seam in force on this thread. Until something is installed, calls go
// to a seam that takes every default (so library code never blocks without
// a window system).
Seam& Current();

// Installs a seam on this thread for the life of this object, then restores
// the previous one.
class ScopedSeam {
 public:
  explicit ScopedSeam(Seam& seam);
  ~ScopedSeam();
  ScopedSeam(const ScopedSeam&) = delete;
  ScopedSeam& operator=(const ScopedSeam&) = delete;

 private:
  Seam* previous_;
};

// Shorthands for callers.
int MsgBox(const QString& text, int style = kOkOnly, const QString& title = {}, QWidget* parent = nullptr);

// What every save says when its file is in place but the disk reported an
// error while the folder was flushed (WriteResult::Unconfirmed): "<path> was
// saved, but the disk reported an error while confirming it (<reason>); the
// save may not survive a power failure."
QString UnconfirmedSaveText(const QString& path, const QString& reason);
QString UnconfirmedSaveText(const QString& path, const std::error_code& error);

// Shows real widgets, each over the window that asks; a window that is not
// on the screen (a preview only laid out for a PDF or a print) has its
// questions stand over the window the person works in.
class WidgetSeam final : public Seam {
 public:
  int Message(QWidget* parent, const MessageRequest& request) override;
  std::optional<QStringList> ChooseFiles(QWidget* parent, const FileRequest& request) override;
  int RunModal(QDialog& dialog) override;
};

// Answers every message with its default button, cancels file dialogs and
// accepts modal dialogs as loaded; keeps the texts of the messages.
class DefaultSeam final : public Seam {
 public:
  int Message(QWidget* parent, const MessageRequest& request) override;
  std::optional<QStringList> ChooseFiles(QWidget* parent, const FileRequest& request) override;
  int RunModal(QDialog& dialog) override;

  const QList<MessageRequest>& messages() const { return messages_; }
  void clear() { messages_.clear(); }

 private:
  QList<MessageRequest> messages_;
};

}  // namespace platform::ui

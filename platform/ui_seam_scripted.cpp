/*
 * Plays a test script back to the three seam calls: the script methods queue steps at the back,
 * and Message, ChooseFiles and RunModal each record their call first, then take the front step
 * through Take. A step of another kind, or an empty queue, goes to the failure handler, which
 * throws UnscriptedCall by default. When a handler set by a test returns instead, the call gives a
 * quiet answer: the style's default button, no files, or Rejected. Each step is used once, in the
 * order added.
 */
#include "ui_seam_scripted.h"

#include <QDialog>
#include <QMetaObject>

namespace platform::ui {
namespace {

const char* KindName(ScriptedSeam::CallKind kind) {
  switch (kind) {
    case ScriptedSeam::CallKind::Message: return "message box";
    case ScriptedSeam::CallKind::ChooseFiles: return "file dialog";
    case ScriptedSeam::CallKind::Modal: return "modal dialog";
  }
  return "call";
}

}  // namespace

// Because the default handler throws, an unscripted call ends the test at that call, and it is
// already recorded in calls_.
ScriptedSeam::ScriptedSeam() : fail_([](const std::string& what) { throw UnscriptedCall(what); }) {}
ScriptedSeam::~ScriptedSeam() = default;

void ScriptedSeam::AnswerMessage(int answer, std::function<void(const MessageRequest&)> look) {
  steps_.push_back({CallKind::Message, answer, {}, {}, std::move(look)});
}

void ScriptedSeam::ChooseFilesAnswer(std::optional<QStringList> files) {
  steps_.push_back({CallKind::ChooseFiles, 0, std::move(files), {}, {}});
}

void ScriptedSeam::HandleModal(std::function<int(QDialog&)> handler) {
  steps_.push_back({CallKind::Modal, 0, {}, std::move(handler), {}});
}

// A mismatch pops nothing, so the step still waits at the front for a later call of its own kind.
bool ScriptedSeam::Take(CallKind kind, const std::string& what, Step& step) {
  if (steps_.empty() || steps_.front().kind != kind) {
    std::string expected = steps_.empty() ? "nothing" : KindName(steps_.front().kind);
    fail_(std::string("unscripted ") + KindName(kind) + " (" + what + "); the script expected " + expected);
    return false;
  }
  step = std::move(steps_.front());
  steps_.pop_front();
  return true;
}

int ScriptedSeam::Message(QWidget*, const MessageRequest& request) {
  calls_.push_back({CallKind::Message, request, {}, {}});
  Step step;
  if (!Take(CallKind::Message, request.text.toStdString(), step)) return DefaultAnswer(request.style);
  if (step.look) step.look(request);
  return step.answer;
}

std::optional<QStringList> ScriptedSeam::ChooseFiles(QWidget*, const FileRequest& request) {
  calls_.push_back({CallKind::ChooseFiles, {}, request, {}});
  Step step;
  if (!Take(CallKind::ChooseFiles, request.caption.toStdString(), step)) return std::nullopt;
  return step.files;
}

int ScriptedSeam::RunModal(QDialog& dialog) {
  const QString cls = QString::fromLatin1(dialog.metaObject()->className());
  calls_.push_back({CallKind::Modal, {}, {}, cls});
  Step step;
  if (!Take(CallKind::Modal, cls.toStdString(), step)) return QDialog::Rejected;
  // A modal step added with an empty handler rejects the dialog.
  return step.modal ? step.modal(dialog) : QDialog::Rejected;
}

QStringList ScriptedSeam::messageTexts() const {
  QStringList out;
  for (const auto& call : calls_) {
    if (call.kind == CallKind::Message) out << call.message.text;
  }
  return out;
}

}  // namespace platform::ui

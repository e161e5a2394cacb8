// A seam for tests: each call takes the next step of a script, in order, and
// is recorded. A call for which the script holds no matching step does not
// block: it is recorded as unexpected and reported through the failure
// handler (which throws UnscriptedCall unless a test sets another).
#pragma once

#include <deque>
#include <functional>
#include <stdexcept>
#include <string>

#include "ui_seam.h"

namespace platform::ui {

class UnscriptedCall : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ScriptedSeam final : public Seam {
 public:
  enum class CallKind { Message, ChooseFiles, Modal };
  struct Call {
    CallKind kind;
    MessageRequest message;  // for Message
    FileRequest file;        // for ChooseFiles
    QString dialogClass;     // for Modal: the dialog's class name
  };

  ScriptedSeam();
  ~ScriptedSeam() override;

  // Script steps, taken in the order they were added.
  // `look`, when given, runs while the message is up (what stands beside it).
  void AnswerMessage(int answer, std::function<void(const MessageRequest&)> look = {});
  void ChooseFilesAnswer(std::optional<QStringList> files);
  // The handler may set the dialog's controls and must return the result.
  void HandleModal(std::function<int(QDialog&)> handler);

  int Message(QWidget* parent, const MessageRequest& request) override;
  std::optional<QStringList> ChooseFiles(QWidget* parent, const FileRequest& request) override;
  int RunModal(QDialog& dialog) override;

  const std::vector<Call>& calls() const { return calls_; }
  QStringList messageTexts() const;
  std::size_t pendingSteps() const { return steps_.size(); }

  void setFailureHandler(std::function<void(const std::string&)> handler) { fail_ = std::move(handler); }

 private:
  struct Step {
    CallKind kind;
    int answer = 0;
    std::optional<QStringList> files;
    std::function<int(QDialog&)> modal;
    std::function<void(const MessageRequest&)> look;
  };
  bool Take(CallKind kind, const std::string& what, Step& step);

  std::deque<Step> steps_;
  std::vector<Call> calls_;
  std::function<void(const std::string&)> fail_;
};

}  // namespace platform::ui

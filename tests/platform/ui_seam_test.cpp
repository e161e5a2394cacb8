#include "platform/ui_seam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QCompleter>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QRect>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "platform/file_icons.h"
#include "platform/ui_seam_scripted.h"
#include "support/temp_dir.h"

namespace {

using namespace platform::ui;

TEST(UiSeamTest, DefaultAnswerFollowsStyleButtonsAndDefaultFlag) {
  struct Case {
    int style;
    int expected;
  } const cases[] = {
      {kOkOnly, kOk},
      {kOkOnly | kInformation, kOk},
      {kOkCancel, kOk},
      {kOkCancel | kDefaultButton2, kCancel},
      {kYesNo | kQuestion, kYes},
      {kYesNo | kQuestion | kDefaultButton2, kNo},
      {kYesNoCancel | kDefaultButton3, kCancel},
      {kAbortRetryIgnore | kDefaultButton2, kRetry},
      {kRetryCancel | kExclamation, kRetry},
      // A default past the last button falls back to the first.
      {kYesNo | kDefaultButton3, kYes},
  };
  for (const auto& c : cases) EXPECT_EQ(DefaultAnswer(c.style), c.expected) << c.style;
}

TEST(UiSeamTest, WithoutAnInstalledSeamNothingBlocks) {
  EXPECT_EQ(MsgBox("Anything?", kYesNo | kDefaultButton2), kNo);
}

TEST(UiSeamTest, ScriptedSeamAnswersInOrderAndRecords) {
  ScriptedSeam script;
  ScopedSeam installed(script);
  script.AnswerMessage(kNo);
  script.ChooseFilesAnswer(QStringList{"/data/a.dat", "/data/b.log"});
  script.ChooseFilesAnswer(std::nullopt);

  EXPECT_EQ(MsgBox("Overwrite?", kYesNo, "Lumivar"), kNo);
  auto files = Current().ChooseFiles(nullptr, {FileRequest::Mode::OpenMany, "Select", "", "*.dat", ""});
  ASSERT_TRUE(files);
  EXPECT_EQ(files->size(), 2);
  EXPECT_FALSE(Current().ChooseFiles(nullptr, {}));
  EXPECT_EQ(script.pendingSteps(), 0u);

  ASSERT_EQ(script.calls().size(), 3u);
  EXPECT_EQ(script.calls()[0].message.title, "Lumivar");
  EXPECT_EQ(script.calls()[1].file.caption, "Select");
  EXPECT_EQ(script.messageTexts(), QStringList{"Overwrite?"});
}

TEST(UiSeamTest, UnscriptedCallFailsInsteadOfBlocking) {
  ScriptedSeam script;
  ScopedSeam installed(script);
  EXPECT_THROW(MsgBox("Nobody answers this"), UnscriptedCall);
  script.ChooseFilesAnswer(std::nullopt);
  // The wrong kind of call for the next step fails too.
  EXPECT_THROW(MsgBox("Not a file dialog"), UnscriptedCall);
}

TEST(UiSeamTest, ScopedSeamRestoresThePreviousOne) {
  ScriptedSeam outer;
  ScopedSeam first(outer);
  {
    DefaultSeam inner;
    ScopedSeam second(inner);
    MsgBox("inner");
    EXPECT_EQ(inner.messages().size(), 1);
  }
  outer.AnswerMessage(kOk);
  MsgBox("outer");
  EXPECT_EQ(outer.messageTexts(), QStringList{"outer"});
}

TEST(UiSeamTest, ModalDialogsRunThroughTheScript) {
  int argc = 1;
  char name[] = "ui_seam_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  ScriptedSeam script;
  ScopedSeam installed(script);
  QDialog dialog;
  auto* edit = new QLineEdit(&dialog);
  script.HandleModal([&](QDialog& d) {
    edit->setText("typed");
    d.accept();
    return d.result();
  });
  EXPECT_EQ(Current().RunModal(dialog), QDialog::Accepted);
  EXPECT_EQ(edit->text(), "typed");
  EXPECT_EQ(script.calls().back().dialogClass, "QDialog");

  DefaultSeam defaults;
  ScopedSeam second(defaults);
  EXPECT_EQ(Current().RunModal(dialog), QDialog::Accepted);
}

TEST(UiSeamTest, APersonIsAskedWithTheNormalPointerWhileACommandIsBusy) {
  int argc = 1;
  char name[] = "ui_seam_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);

  // The pointer's shape at the moment of asking; -1 when nothing overrides it.
  std::vector<int> seen;
  const auto look = [&] {
    const QCursor* cursor = QGuiApplication::overrideCursor();
    seen.push_back(cursor ? static_cast<int>(cursor->shape()) : -1);
  };
  const auto answerSoon = [&] {
    QTimer::singleShot(0, &app, [&] {
      look();
      if (QWidget* shown = QApplication::activeModalWidget()) shown->close();
    });
  };
  WidgetSeam seam;
  QDialog dialog;

  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  answerSoon();
  seam.RunModal(dialog);
  answerSoon();
  EXPECT_EQ(seam.Message(nullptr, {"Busy", kOkOnly, "Test"}), kOk);
  look();  // the command's hourglass is back
  QGuiApplication::restoreOverrideCursor();
  // Not busy: the seam sets no pointer of its own.
  answerSoon();
  seam.RunModal(dialog);
  EXPECT_EQ(seen, (std::vector<int>{Qt::ArrowCursor, Qt::ArrowCursor, Qt::WaitCursor, -1}));
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(UiSeamTest, ASavedNameTakesTheChosenFiltersExtension) {
  const struct {
    const char* typed;
    const char* filter;
    const char* fallback;
    const char* saved;
  } cases[] = {
      {"/d/chart", "SVG picture (*.svg)", "png", "/d/chart.svg"},
      {"/d/chart", "PNG picture (*.png)", "png", "/d/chart.png"},
      {"/d/chart.png", "SVG picture (*.svg)", "png", "/d/chart.png"},  // an extension typed stays
      {"/d/notes", "Text(*.txt;*.rtf) (*.txt *.rtf)", "rtf", "/d/notes.rtf"},  // two extensions: the default
      {"/d/export", "All Files (*.*)", "lvf", "/d/export.lvf"},
      {"/d/export", "", "", "/d/export"},
      {"/d.x/chart", "SVG picture (*.svg)", "png", "/d.x/chart.svg"},
  };
  for (const auto& c : cases) EXPECT_EQ(SaveFileName(c.typed, c.filter, c.fallback), QString(c.saved)) << c.typed;
}

// The real save dialog, worked as a person does: each step acts on the
// modal window that is up and says whether it was the one it expected.
TEST(UiSeamTest, SaveDialogAsksAboutAnExistingFileUnderItsFinalName) {
  int argc = 1;
  char name[] = "ui_seam_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  testing_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.path().string());
  {
    QFile existing(folder + "/chart.svg");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("<svg/>");
  }
  QString asked;
  // The person clicks into the dialog's name box and types the name, key by
  // key, over what it holds: typing into the focused box (unlike selectFile
  // or setText) also ends the selection of the file the dialog was opened on.
  const auto type = [](QFileDialog& dialog, const QString& typed) {
    auto* box = dialog.findChild<QLineEdit*>("fileNameEdit");
    if (!box) return false;
    QApplication::setActiveWindow(&dialog);  // the person's clicks bring it to the front
    box->setFocus(Qt::MouseFocusReason);
    if (!box->hasFocus()) return false;
    box->selectAll();
    for (const QChar key : typed) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
      QApplication::sendEvent(box, &press);
    }
    return box->text() == typed;
  };
  std::deque<std::function<bool(QWidget*)>> steps = {
      // The SVG filter, a bare name: chart.svg exists.
      [&type](QWidget* up) {
        auto* dialog = qobject_cast<QFileDialog*>(up);
        if (!dialog) return false;
        dialog->selectNameFilter("SVG picture (*.svg)");
        if (!type(*dialog, "chart")) return false;
        static_cast<QDialog*>(dialog)->accept();  // OK, as the person presses it
        return true;
      },
      // Not replaced: the dialog comes back.
      [&asked](QWidget* up) {
        auto* box = qobject_cast<QMessageBox*>(up);
        if (!box) return false;
        asked = box->text();
        box->button(QMessageBox::No)->click();
        return true;
      },
      [&type](QWidget* up) {
        auto* dialog = qobject_cast<QFileDialog*>(up);
        if (!dialog || !type(*dialog, "other")) return false;
        static_cast<QDialog*>(dialog)->accept();  // OK, as the person presses it
        return true;
      },
  };
  QTimer person;
  int idle = 0;  // ticks with a window up and no step left: the person gives up
  QObject::connect(&person, &QTimer::timeout, [&steps, &idle] {
    QWidget* up = QApplication::activeModalWidget();
    if (!steps.empty()) {
      if (steps.front()(up)) steps.pop_front();
    } else if (auto* dialog = qobject_cast<QDialog*>(up); dialog && ++idle > 100) {
      dialog->reject();
    }
  });
  person.start(20);
  WidgetSeam seam;
  const std::optional<QStringList> saved = seam.ChooseFiles(
      nullptr, {FileRequest::Mode::Save, "Export Chart", folder, "PNG picture (*.png);;SVG picture (*.svg)", "png"});
  person.stop();
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(asked.startsWith("chart.svg already exists")) << asked.toStdString();
  ASSERT_TRUE(saved);
  EXPECT_EQ(*saved, QStringList{folder + "/other.svg"});
}

// Every kind of question stands over the window that asks, and a window
// that is not on the screen (as the preview a PDF is laid out in) has its
// questions stand over the window the person works in: over the report
// manager whose Create PDF asked, not at the screen's corner where the
// hidden preview would be, over whatever stands there. A dialog made over
// the hidden window belongs to it again once it has run.
TEST(UiSeamTest, AQuestionStandsOverAWindowOnTheScreen) {
  int argc = 1;
  char name[] = "ui_seam_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  QWidget inUse;
  inUse.setGeometry(300, 250, 480, 340);
  inUse.show();
  QWidget hidden;  // never shown
  hidden.setGeometry(0, 0, 300, 200);
  QWidget shown;  // on the screen, but not the window in use
  shown.setGeometry(20, 20, 500, 360);
  shown.show();

  WidgetSeam seam;
  std::optional<QRect> where;  // the question's place as it was up
  const auto lookSoon = [&] {
    where.reset();
    QTimer::singleShot(0, &app, [&] {
      if (auto* up = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        where = up->geometry();
        up->reject();
      }
    });
  };
  const struct {
    const char* kind;
    std::function<void(QWidget*)> ask;
  } questions[] = {
      {"message", [&](QWidget* asker) { seam.Message(asker, {"Asked", kOkOnly, "Test"}); }},
      {"file dialog",
       [&](QWidget* asker) { seam.ChooseFiles(asker, {FileRequest::Mode::Save, "Create PDF", {}, "PDF (*.pdf)", "pdf"}); }},
      {"dialog",
       [&](QWidget* asker) {
         QDialog dialog(asker);
         dialog.resize(200, 120);
         seam.RunModal(dialog);
         EXPECT_EQ(dialog.parentWidget(), asker);
       }},
  };
  const struct {
    const char* name;
    QWidget* asker;
    QWidget* over;
  } askers[] = {
      {"a window not on the screen", &hidden, &inUse},
      {"a window on the screen", &shown, &shown},
  };
  for (const auto& asker : askers) {
    for (const auto& question : questions) {
      SCOPED_TRACE(std::string(asker.name) + ", " + question.kind);
      QApplication::setActiveWindow(&inUse);
      lookSoon();
      question.ask(asker.asker);
      ASSERT_TRUE(where);
      // Centred over that window, as far as the screen lets it be.
      EXPECT_TRUE(asker.over->geometry().contains(where->center()))
          << where->center().x() << "," << where->center().y();
      if (asker.over != asker.asker) {
        EXPECT_FALSE(asker.asker->geometry().contains(where->center()));
      }
    }
  }
}

// A file dialog tells a file by its name alone, the file a person types as
// much as those it lists: it never reads one, so a file whose reading never
// ends (/proc/kmsg read by root) cannot freeze it. Here a file without an
// extension that holds a PDF: Qt's own provider reads it to call it one.
// The same holds for the file model of a dialog run through the seam (a
// print dialog's file field completes names from one).
TEST(UiSeamTest, FileDialogsTellAFileByItsNameAlone) {
  int argc = 1;
  char name[] = "ui_seam_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  testing_support::TempDir dir;
  const QString folder = QString::fromStdString(dir.path().string());
  const QString kmsg = folder + "/kmsg";
  {
    QFile file(kmsg);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< >>\nendobj\n");
  }
  const QString byContent = QFileIconProvider().type(QFileInfo(kmsg));
  const QMimeType byName = QMimeDatabase().mimeTypeForFile("kmsg", QMimeDatabase::MatchExtension);
  ASSERT_TRUE(byContent.contains("PDF")) << byContent.toStdString();
  ASSERT_FALSE(byName.comment().contains("PDF"));

  // What the dialog up shows of the file, listed and typed: what its name says.
  std::vector<QString> shown;
  const auto look = [&](QDialog& up) {
    for (QFileSystemModel* model : up.findChildren<QFileSystemModel*>()) {
      EXPECT_EQ(model->iconProvider(), &NameOnlyIconProvider::Shared());
      shown.push_back(model->type(model->index(kmsg)));
    }
    up.reject();
  };
  WidgetSeam seam;
  for (const FileRequest::Mode mode : {FileRequest::Mode::Open, FileRequest::Mode::OpenMany, FileRequest::Mode::Save}) {
    QTimer::singleShot(0, &app, [&] {
      if (auto* up = qobject_cast<QDialog*>(QApplication::activeModalWidget())) look(*up);
    });
    EXPECT_FALSE(
        seam.ChooseFiles(nullptr, {mode, "Print to File (PDF)", folder + "/chart.pdf", "PDF Files (*.pdf)", "pdf"}));
  }
  QDialog printDialog;
  auto* fileField = new QLineEdit(&printDialog);
  auto* files = new QFileSystemModel(fileField);
  files->setRootPath(folder);
  fileField->setCompleter(new QCompleter(files, fileField));
  QTimer::singleShot(0, &app, [&] { look(printDialog); });
  seam.RunModal(printDialog);
  ASSERT_EQ(shown.size(), 4u);
  for (const QString& type : shown) EXPECT_EQ(type, byName.comment());
}

}  // namespace

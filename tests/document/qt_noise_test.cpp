// Qt's notes that tell the person nothing stay out of the programs' stderr;
// every other message goes on to the handler installed before.
#include <QFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <vector>

#include "document_fixture.h"
#include "platform/qt_noise.h"
#include "support/unheld_script.h"

namespace {

using document_fixture::App;

// What reached the handler installed before the filter.
std::vector<QString>& Passed() {
  static std::vector<QString> passed;
  return passed;
}

void Keep(QtMsgType, const QMessageLogContext&, const QString& message) { Passed().push_back(message); }

// Installs Keep for a test, and the handler before it again afterwards.
class QtNoiseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    App();
    Passed().clear();
    before_ = qInstallMessageHandler(Keep);
  }
  void TearDown() override { qInstallMessageHandler(before_); }

 private:
  QtMessageHandler before_ = nullptr;
};

TEST_F(QtNoiseTest, TheNoiseIsDroppedAndEveryOtherMessageGoesOn) {
  {
    const platform::ScopedQtNoiseFilter quiet;
    qWarning("  OpenType support missing for \"Liberation Sans\", script 11");
    qWarning("OpenType support missing for \"\", script 9");
    qWarning("This plugin does not support raise()");
    qWarning("This plugin does not support propagateSizeHints()");
    qWarning("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '/tmp/runtime-user'");
    qWarning("The printer could not be started");
    qCritical("OpenType support missing for \"Liberation Sans\", script 11");
    qInfo("This plugin does not support raise()");
  }
  EXPECT_EQ(Passed(), (std::vector<QString>{"The printer could not be started",
                                           "OpenType support missing for \"Liberation Sans\", script 11",
                                           "This plugin does not support raise()"}));
  // Gone with the filter: the handler before it has every message again.
  qWarning("This plugin does not support raise()");
  EXPECT_EQ(Passed().back(), "This plugin does not support raise()");
}

// The font engines' own notes: a word of a script no installed font holds,
// laid out in a few sizes, says nothing through the filter (and does say
// something without it, so the filter is what keeps it quiet).
TEST_F(QtNoiseTest, TheFontEnginesNotesOnAScriptWithoutAFontAreDropped) {
  ASSERT_EQ(testing_support::FamiliesHoldingUnheldScript(), QStringList());
  const auto layOut = [](int pixels) {
    QFont font("Arial");
    font.setPixelSize(pixels);
    QTextLayout layout(testing_support::UnheldWord(), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
  };
  Passed().clear();  // the look-up above has its own notes
  {
    const platform::ScopedQtNoiseFilter quiet;
    layOut(31);
  }
  EXPECT_EQ(Passed(), std::vector<QString>{});
  layOut(37);
  EXPECT_FALSE(Passed().empty());
}

}  // namespace

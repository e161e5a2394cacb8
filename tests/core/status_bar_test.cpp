/*
 * Pins the status bar as seen through a recording sink. It has nine named panels in a fixed order,
 * and texts reach the sink only on a refresh or a clear. ScopedStatusSink attaches a sink and
 * restores the previous one when it goes. The say and unsay pair hides a command's message only
 * while the bar still holds exactly that message. UnsayAtNextInput, while it lives, unsays on the
 * next key or mouse press dispatched to any object.
 */
#include "core/status_bar.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using core::RecordingStatusSink;
using core::ScopedStatusSink;
using core::StatusPanel;

TEST(StatusBarTest, NinePanelsInOrder) {
  const char* keys[] = {"IconLeft", "Spacer12", "Text1", "Spacer2", "Text2", "Spacer3", "Text3", "Spacer4", "IconRight"};
  ASSERT_EQ(core::kStatusPanelKeys.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(core::kStatusPanelKeys[i], keys[i]);
  // A panel's enum value is its index into the key table.
  EXPECT_EQ(core::kStatusPanelKeys[static_cast<std::size_t>(StatusPanel::Text2)], "Text2");
}

TEST(StatusBarTest, ClearEmptiesEveryPanelAndShowsOrHides) {
  RecordingStatusSink sink;
  ScopedStatusSink attached(sink);
  for (std::size_t i = 0; i < core::kStatusPanelCount; ++i) {
    StatusBar1().SetText(static_cast<StatusPanel>(i), QString("panel %1").arg(i));
  }
  // An argument of -1 empties every panel and shows the bar, 0 empties them and hides it, and each
  // call paints once.
  ClearStatusBar1(-1);
  ASSERT_EQ(sink.painted().size(), 1u);
  EXPECT_TRUE(sink.painted()[0].visible);
  for (const QString& text : sink.painted()[0].texts) EXPECT_TRUE(text.isEmpty());

  ClearStatusBar1(0);
  ASSERT_EQ(sink.painted().size(), 2u);
  EXPECT_FALSE(sink.painted()[1].visible);
  EXPECT_FALSE(StatusBar1().Visible());
}

TEST(StatusBarTest, TextsReachTheSinkOnlyWithARefresh) {
  RecordingStatusSink sink;
  ScopedStatusSink attached(sink);
  ClearStatusBar1(-1);
  StatusBar1().SetText(StatusPanel::Text1, "Processing Log File - a.dat");
  // SetText alone paints nothing; the one painting counted is from the clear.
  EXPECT_EQ(sink.painted().size(), 1u);
  RefreshStatusBar1();
  ASSERT_EQ(sink.painted().size(), 2u);
  EXPECT_EQ(sink.painted().back().text(StatusPanel::Text1), "Processing Log File - a.dat");
}

TEST(StatusBarTest, ScopedSinkRestoresThePreviousOne) {
  RecordingStatusSink outer;
  {
    ScopedStatusSink a(outer);
    {
      RecordingStatusSink inner;
      ScopedStatusSink b(inner);
      RefreshStatusBar1();
      EXPECT_EQ(inner.painted().size(), 1u);
    }
    // Once b is gone, the refresh reaches outer again.
    RefreshStatusBar1();
  }
  // The single painting in outer is the one made after inner was detached.
  EXPECT_EQ(outer.painted().size(), 1u);
  RefreshStatusBar1();  // no sink: nothing to paint, nothing breaks
  EXPECT_EQ(outer.painted().size(), 1u);
}

// What a command said stands until it is taken back, and only while
// nothing else has written the bar: a report's progress written since
// stays.
TEST(StatusBarTest, WhatACommandSaidIsTakenBackOnlyWhileTheBarShowsJustThat) {
  RecordingStatusSink sink;
  ScopedStatusSink attached(sink);
  const struct {
    const char* what;
    std::function<void()> since;
    bool taken;
  } cases[] = {
      {"nothing since", [] {}, true},
      {"progress written since",
       [] {
         ClearStatusBar1(-1);
         StatusBar1().SetText(StatusPanel::Text1, "Processing Log File - a.dat");
         RefreshStatusBar1();
       },
       false},
      {"a second panel written beside it",
       [] {
         StatusBar1().SetText(StatusPanel::Text2, "Measurement: Vitals");
         RefreshStatusBar1();
       },
       false},
      {"said again", [] { SayInStatusBar1("PDF written: b.pdf"); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Saying shows the bar and records what was said, for UnsayStatusBar1 to compare against.
    SayInStatusBar1("PDF written: a.pdf");
    ASSERT_TRUE(StatusBar1().Visible());
    c.since();
    // This snapshot lets the untaken cases prove that unsay changed nothing at all.
    const core::StatusBarState before = StatusBar1().state();
    UnsayStatusBar1();
    if (c.taken) {
      EXPECT_FALSE(StatusBar1().Visible());
      EXPECT_EQ(StatusBar1().Text(StatusPanel::Text1), "");
      EXPECT_FALSE(sink.painted().back().visible);
    } else {
      EXPECT_EQ(StatusBar1().state(), before);
    }
    // Hides the bar between cases so each one starts from the same state.
    ClearStatusBar1(0);
  }
  // Once cleared, nothing is left to take back: a bar shown empty stays.
  SayInStatusBar1("Chart exported: c.png");
  // The clear discards what was said, so the later unsay leaves the empty, shown bar alone.
  ClearStatusBar1(-1);
  UnsayStatusBar1();
  EXPECT_TRUE(StatusBar1().Visible());
  ClearStatusBar1(0);
}

// The person's next key or mouse button, anywhere in the program, takes
// the word back; other events (a paint, a move, a button let go) do not.
TEST(StatusBarTest, ThePersonsNextPressTakesTheWordBack) {
  // Static storage, because QCoreApplication keeps argc and argv for its whole lifetime.
  static int argc = 1;
  static char name[] = "status_bar_test";
  static char* argv[] = {name, nullptr};
  std::optional<QCoreApplication> app;
  // Only one QCoreApplication may exist, so one is made only when no other test has made it.
  if (QCoreApplication::instance() == nullptr) app.emplace(argc, argv);
  const struct {
    QEvent::Type type;
    bool taken;
  } cases[] = {
      {QEvent::MouseButtonPress, true}, {QEvent::MouseButtonDblClick, true}, {QEvent::KeyPress, true},
      {QEvent::ShortcutOverride, true}, {QEvent::MouseButtonRelease, false}, {QEvent::KeyRelease, false},
      {QEvent::MouseMove, false},        {QEvent::Paint, false},              {QEvent::Timer, false},
  };
  // An unrelated object receives the events, showing that the watch reacts wherever input is
  // dispatched.
  QObject somewhere;
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.type));
    SayInStatusBar1("Report printed to a.pdf");
    {
      // The watch is scoped, so it stops acting once this block ends.
      const core::UnsayAtNextInput watch;
      QEvent event(c.type);
      QCoreApplication::sendEvent(&somewhere, &event);
      EXPECT_EQ(StatusBar1().Visible(), !c.taken);
    }
    // Without the watch, a press leaves it.
    SayInStatusBar1("Report printed to a.pdf");
    QEvent press(QEvent::MouseButtonPress);
    QCoreApplication::sendEvent(&somewhere, &press);
    // With no watch alive, the same press leaves the message shown.
    EXPECT_TRUE(StatusBar1().Visible());
    ClearStatusBar1(0);
  }
}

}  // namespace

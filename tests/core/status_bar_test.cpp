#include "core/status_bar.h"

#include <gtest/gtest.h>

namespace {

using core::RecordingStatusSink;
using core::ScopedStatusSink;
using core::StatusPanel;

TEST(StatusBarTest, NinePanelsInOrder) {
  const char* keys[] = {"IconLeft", "Spacer12", "Text1", "Spacer2", "Text2", "Spacer3", "Text3", "Spacer4", "IconRight"};
  ASSERT_EQ(core::kStatusPanelKeys.size(), 9u);
  for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(core::kStatusPanelKeys[i], keys[i]);
  EXPECT_EQ(core::kStatusPanelKeys[static_cast<std::size_t>(StatusPanel::Text2)], "Text2");
}

TEST(StatusBarTest, ClearEmptiesEveryPanelAndShowsOrHides) {
  RecordingStatusSink sink;
  ScopedStatusSink attached(sink);
  for (std::size_t i = 0; i < core::kStatusPanelCount; ++i) {
    StatusBar1().SetText(static_cast<StatusPanel>(i), QString("panel %1").arg(i));
  }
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
    RefreshStatusBar1();
  }
  EXPECT_EQ(outer.painted().size(), 1u);
  RefreshStatusBar1();  // no sink: nothing to paint, nothing breaks
  EXPECT_EQ(outer.painted().size(), 1u);
}

}  // namespace

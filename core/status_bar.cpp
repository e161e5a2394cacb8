/*
 * Implements the per-thread status bar, the sinks it paints into, and a temporary message cleared
 * by the next user input. SayInStatusBar1 clears every panel, writes Text1 and marks it said;
 * while an UnsayAtNextInput lives, mouse, key and touch input calls UnsayStatusBar1, which clears
 * the bar only while it reports a said text.
 */
#include "status_bar.h"

#include <QCoreApplication>
#include <QEvent>

namespace core {

std::vector<QString> RecordingStatusSink::Shown(StatusPanel panel) const {
  std::vector<QString> out;
  const QString* last = nullptr;
  for (const auto& state : painted_) {
    const QString& text = state.text(panel);
    // Collapses consecutive repeats, so one panel text painted three times in a row is listed
    // once.
    if (!last || *last != text) out.push_back(text);
    last = &text;
  }
  return out;
}

void StatusBar::Refresh() {
  // Without a sink, Refresh paints nothing.
  if (sink_) sink_->Paint(state_);
}

ScopedStatusSink::ScopedStatusSink(StatusSink& sink) : previous_(StatusBar1().sink()) { StatusBar1().set_sink(&sink); }

ScopedStatusSink::~ScopedStatusSink() { StatusBar1().set_sink(previous_); }

UnsayAtNextInput::UnsayAtNextInput() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

UnsayAtNextInput::~UnsayAtNextInput() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool UnsayAtNextInput::eventFilter(QObject*, QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:  // a key that runs a menu's shortcut comes as this alone
    case QEvent::TouchBegin:
      UnsayStatusBar1();
      break;
    default: break;
  }
  // Returning false passes every event on to its target.
  return false;
}

}  // namespace core

core::StatusBar& StatusBar1() {
  // Each thread has its own bar, so a sink installed on one thread sees none of another thread's
  // texts.
  thread_local core::StatusBar bar;
  return bar;
}

void ClearStatusBar1(std::int16_t mbShow) {
  core::StatusBar& bar = StatusBar1();
  for (std::size_t i = 0; i < core::kStatusPanelCount; ++i) bar.SetText(static_cast<core::StatusPanel>(i), {});
  bar.SetVisible(mbShow != 0);
  RefreshStatusBar1();
}

void RefreshStatusBar1() { StatusBar1().Refresh(); }

void SayInStatusBar1(const QString& text) {
  // Passing -1 makes the bar visible, as any nonzero value shows it.
  ClearStatusBar1(-1);
  StatusBar1().SetText(core::StatusPanel::Text1, text);
  StatusBar1().MarkSaid();
  RefreshStatusBar1();
}

void UnsayStatusBar1() {
  if (StatusBar1().ShowsSaid()) ClearStatusBar1(0);
}

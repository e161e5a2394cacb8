// The main window's status bar StatusBar1 as a model: nine panels addressed
// by key, of which only "Text1", "Text2" and "Text3" are ever written, and a
// shown/hidden state. Writers set a panel's text and then call
// RefreshStatusBar1, which hands the bar's state to the sink that paints it
// at once (the main window's widget; a recording sink in tests; none in
// tools). Texts written without a refresh reach the sink with the next one.
#pragma once

#include <QObject>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace core {

enum class StatusPanel : std::size_t {
  IconLeft,
  Spacer12,
  Text1,
  Spacer2,
  Text2,
  Spacer3,
  Text3,
  Spacer4,
  IconRight,
};
inline constexpr std::size_t kStatusPanelCount = 9;

// The panel keys, in panel order.
inline constexpr std::array<std::string_view, kStatusPanelCount> kStatusPanelKeys = {
    "IconLeft", "Spacer12", "Text1", "Spacer2", "Text2", "Spacer3", "Text3", "Spacer4", "IconRight"};

struct StatusBarState {
  bool visible = false;
  std::array<QString, kStatusPanelCount> texts;

  const QString& text(StatusPanel panel) const { return texts[static_cast<std::size_t>(panel)]; }
  bool operator==(const StatusBarState&) const = default;
};

// What paints the bar.
class StatusSink {
 public:
  virtual ~StatusSink() = default;
  virtual void Paint(const StatusBarState& state) = 0;
};

// Keeps every painted state, for tests.
class RecordingStatusSink final : public StatusSink {
 public:
  void Paint(const StatusBarState& state) override { painted_.push_back(state); }
  const std::vector<StatusBarState>& painted() const { return painted_; }
  // The texts a panel showed, one per paint in which it changed.
  std::vector<QString> Shown(StatusPanel panel) const;
  void clear() { painted_.clear(); }

 private:
  std::vector<StatusBarState> painted_;
};

class StatusBar {
 public:
  void SetText(StatusPanel panel, const QString& text) { state_.texts[static_cast<std::size_t>(panel)] = text; }
  const QString& Text(StatusPanel panel) const { return state_.text(panel); }
  void SetVisible(bool visible) { state_.visible = visible; }
  bool Visible() const { return state_.visible; }
  const StatusBarState& state() const { return state_; }
  // Takes every panel and the visibility of another bar's state (without painting).
  void SetState(const StatusBarState& state) { state_ = state; }

  // What a command said (SayInStatusBar1) is marked as such; the bar shows
  // it only while nothing else has written the bar since.
  void MarkSaid() { said_ = state_; }
  bool ShowsSaid() const { return said_ && *said_ == state_; }

  // Paints the current state on the sink, if one is attached.
  void Refresh();

  // The sink is not owned; ScopedStatusSink attaches one for a scope.
  StatusSink* sink() const { return sink_; }
  void set_sink(StatusSink* sink) { sink_ = sink; }

 private:
  StatusBarState state_;
  std::optional<StatusBarState> said_;
  StatusSink* sink_ = nullptr;
};

// Attaches a sink to StatusBar1 for the life of this object, then restores
// the previous one.
class ScopedStatusSink {
 public:
  explicit ScopedStatusSink(StatusSink& sink);
  ~ScopedStatusSink();
  ScopedStatusSink(const ScopedStatusSink&) = delete;
  ScopedStatusSink& operator=(const ScopedStatusSink&) = delete;

 private:
  StatusSink* previous_;
};

// While it lives, the person's next key or mouse button pressed in any of
// the program's windows takes back what the last command said
// (UnsayStatusBar1): the word of a print, a PDF or an export stands until
// the next command, and the bar's row goes back to the window. Installed
// on the application by the main window.
class UnsayAtNextInput final : public QObject {
 public:
  UnsayAtNextInput();
  ~UnsayAtNextInput() override;
  UnsayAtNextInput(const UnsayAtNextInput&) = delete;
  UnsayAtNextInput& operator=(const UnsayAtNextInput&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
};

}  // namespace core

// The main window's status bar, on the thread that runs the window. Each
// thread has a bar of its own: a logfile imported on a thread of its own
// paints that thread's bar, and the import replays those paints on the
// calling thread's bar.
core::StatusBar& StatusBar1();

// Empties every panel, shows (mbShow = -1) or hides (0) the bar and repaints it.
void ClearStatusBar1(std::int16_t mbShow);
// Repaints the bar at once.
void RefreshStatusBar1();
// Shows the bar with `text` alone in panel "Text1" and repaints it: what a
// command just did (a chart added to the printed report, a file written).
// It stands until the next command (UnsayAtNextInput), and never beside a
// failure: each command that says something takes the last word back first.
void SayInStatusBar1(const QString& text);
// Empties and hides the bar while it shows just what a command said; a bar
// written since (a report's progress) is left alone.
void UnsayStatusBar1();

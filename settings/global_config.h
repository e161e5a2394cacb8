// The configuration dialog's model: the preferences as the dialog shows
// them, the four profile pages (line speeds, channels, layouts, chart
// styles) with their lists, selections, Add / Edit / Delete and detail
// entries, Defaults, Set as Default, OK and Cancel. The window is a thin
// view over this class; tests drive it without one.
//
// All edits live in memory (the live lists gProfiles and this object) until
// OK, which writes the settings globals, the registry and the five profile
// files. Cancel reloads every profile file and puts back the chart style
// that was in effect when the dialog opened.
#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "profile_records.h"
#include "profiles.h"
#include "profiles_cs.h"

namespace settings {

// The small editor the model asks for one record at a time; the program
// installs one that shows the profile input dialog, tests a scripted one.
// Each call returns false when the person cancelled (the record then stays
// as it was given).
class ProfileInputRunner {
 public:
  virtual ~ProfileInputRunner() = default;
  // Mode 1 (line speed), 3 (channel; `action` not null), 5 (layout), 6 (chart style).
  virtual bool EditNames(int mode, QString& name, QString& description, std::int16_t* action) = 0;
  // Mode 2.
  virtual bool EditLineSpeedEntry(LineSpeedEntry& entry) = 0;
  // Mode 4. `others` are the profile's other entries, which the edit must not duplicate.
  virtual bool EditChannelEntry(ChannelEntry& entry, const std::vector<ChannelEntry>& others) = 0;
};

// A maximum box after it lost the focus: the number as plain decimal, or
// "1024" for a text that is no whole number, negative or above 1023.
QString ValidateMaxText(const QString& text);

// The validation of the profile input dialog: the UI text of the refusal,
// or 0 when the input passes.
std::int32_t ValidateProfileName(const QString& name);
std::int32_t ValidateLineSpeedUserRate(const QString& userRate, std::int16_t rateMode);
struct ChannelEntryInput {
  std::int16_t type = 0;
  QString id;
  QString vci;
  QString rate;
};
// Which box the refusal concerns: 0 rate, 1 id, 2 vci.
struct ChannelEntryRefusal {
  std::int32_t textId = 0;
  int box = -1;
};
ChannelEntryRefusal ValidateChannelEntry(const ChannelEntryInput& input);
// True when another entry has the same channel type and id (and VCI for VPI.VCI).
bool DuplicateChannelEntry(const ChannelEntry& entry, const std::vector<ChannelEntry>& others);

// Where the logo preview sits in its frame: `height` high, as wide as the
// picture's proportions give but at most the frame's width less `margin`,
// centred in the frame (x from the frame's left edge, y 0). Nothing (hide
// the preview) for a picture without area or a frame too small to show it.
std::optional<QRect> FitLogoPreview(QSize picture, int frameWidth, int height, int margin);

// One row of a list: up to four column texts.
using ListRow = std::array<QString, 4>;

class GlobalConfigModel {
 public:
  // Loads the preferences from the settings globals and reloads every
  // profile file, saying of each file that ends before the records it
  // announces that it does.
  GlobalConfigModel();

  // Preferences (page 1 and 3).
  std::array<QString, 5> maxTexts;
  int maxPrompt = 1;
  int plotBy = 0;
  double defaultLayoutID = 0;
  double defaultChartStyleID = 0;

  // Page 3 Defaults: all maxima "1024" and the prompt Off.
  void PrefilterDefaults();

  // Profile pages (kind 4 to 7).
  std::vector<ListRow> ProfileRows(std::int16_t kind) const;
  std::vector<ListRow> DetailRows(std::int16_t kind) const;  // of the selected profile; kinds 4, 5
  int selectedProfile(std::int16_t kind) const;
  int selectedDetail(std::int16_t kind) const;
  // Selecting a profile row of kind 7 loads that style into gCurrentChartStyle.
  void SelectProfile(std::int16_t kind, int row);
  void SelectDetail(std::int16_t kind, int row);
  bool CanEdit(std::int16_t kind) const { return selectedProfile(kind) >= 0; }
  bool CanAddDetail(std::int16_t kind) const { return kind == kChannels && selectedProfile(kind) >= 0; }
  bool CanEditDetail(std::int16_t kind) const { return selectedDetail(kind) >= 0; }
  bool CanDeleteDetail(std::int16_t kind) const { return kind == kChannels && selectedDetail(kind) >= 0; }

  // Add, Edit and Delete of a profile; Edit and Delete do nothing with no
  // row selected. After Add the last row is selected (the new one, or the
  // last one when the editor was cancelled); after Delete the new last row.
  void Add(std::int16_t kind, ProfileInputRunner& input);
  void Edit(std::int16_t kind, ProfileInputRunner& input);
  void Delete(std::int16_t kind);
  void AddDetail(std::int16_t kind, ProfileInputRunner& input);
  void EditDetail(std::int16_t kind, ProfileInputRunner& input);
  void DeleteDetail(std::int16_t kind);

  // Layouts and chart styles.
  bool IsDefault(std::int16_t kind, int row) const;
  void SetAsDefault(std::int16_t kind);
  // Page 6 or 7 Defaults: the selected profile's fields to the built-in ones.
  void ProfileDefaults(std::int16_t kind);
  // The selected layout (null when none), edited in place by the layout editor.
  LayoutProfile* selectedLayout();
  // The chart-style editor edits gCurrentChartStyle; this stores it back into
  // the selected style, keeping the font and plot constants in step.
  void StoreChartStyle();

  // OK: preferences into the globals and the registry, the palette of the
  // current chart style through `applyPalette`, then the embedded profiles
  // merged back and kinds 4, 5, 6, 7, 2 saved, but for a kind whose own file
  // the dialog could not read whole and whose list the person left as it
  // was (the file stays as it is). False when a save failed (its message was
  // shown by the store).
  bool Ok(const std::function<void(int)>& applyPalette);
  // Cancel (and closing the window): every profile file reloaded, the chart
  // style in effect put back, gCancelled set.
  void Cancel();

 private:
  void Reload();
  // The profiles as the dialog opened on them: Cancel puts back those of a
  // kind no file holds (reading a missing file leaves a list as it is).
  ProfileSet atOpen_;
  std::array<int, 8> selected_{-1, -1, -1, -1, -1, -1, -1, -1};
  std::array<int, 8> selectedDetail_{-1, -1, -1, -1, -1, -1, -1, -1};
  ChartStyle styleInEffect_;
};

}  // namespace settings

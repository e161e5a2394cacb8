/*
 * Implements the configuration dialog's model and the validation helpers its input dialog calls.
 * The model edits the live lists in gProfiles directly. Of its own it keeps per-kind row
 * selections, the preference texts, and two snapshots taken at construction: the profiles and the
 * chart style. Profile operations read their rows through selectedProfile or selectedDetail, which
 * turn a stale row into -1, so a shrunken list does not yield an out-of-range index. Records are
 * edited through a ProfileInputRunner; Ok writes the in-memory state to the globals and files, and
 * Cancel throws it away by reloading.
 */
#include "global_config.h"

#include <algorithm>
#include <cmath>

#include "core/report_road.h"
#include "core/text_lookup.h"
#include "registry_calls.h"
#include "settings_globals.h"

namespace settings {
namespace {

// These are the five kinds that own a profile file, in the order Reload loads them and Ok saves
// them.
constexpr std::array<std::int16_t, 5> kSavedKinds{kLineSpeeds, kChannels, kLayouts, kChartStyles, kAutoReports};

// Maps a kind to one of the eight selection slots. A kind below 0 or above 7 shares slot 0 or 7
// rather than indexing outside the arrays.
std::size_t Slot(std::int16_t kind) { return static_cast<std::size_t>(std::clamp<std::int16_t>(kind, 0, 7)); }

QString DefaultMark(double id, double defaultId) {
  // IDs are compared through their display text, so two doubles that print alike count as equal.
  // UI text 316 marks the default row and 317 every other row.
  return GetUIString(FormatIDText(id) == FormatIDText(defaultId) ? 316 : 317);
}

// Grows a list by one element that the caller fills.
template <typename List>
int AppendProfile(List& list) {
  // The new element gets a fresh ID here. The returned index is the old size, so a list of 3
  // returns 3.
  list.emplace_back();
  list.back().ID = NewProfileID();
  return static_cast<int>(list.size()) - 1;
}

}  // namespace

QString ValidateMaxText(const QString& text) {
  const auto value = ParseWholeNumber(text);
  // A parse failure, a negative value, or a value above kDefaultEntityLimit - 1 all yield
  // kDefaultEntityLimit itself. A limit of N therefore accepts 0 to N-1 as typed and maps
  // everything else to N.
  if (!value || *value < 0 || *value > kDefaultEntityLimit - 1) return QString::number(kDefaultEntityLimit);
  return QString::number(*value);
}

std::int32_t ValidateProfileName(const QString& name) { return name.isEmpty() ? 2314 : 0; }

std::int32_t ValidateLineSpeedUserRate(const QString& userRate, std::int16_t rateMode) {
  // A blank user rate is refused only in rate mode 1. A non-blank rate must parse as a whole
  // number of at least 0, and 2315 is the refusal text in both cases.
  if (userRate.trimmed().isEmpty()) return rateMode == 1 ? 2315 : 0;
  const auto value = ParseWholeNumber(userRate);
  return value && *value >= 0 ? 0 : 2315;
}

ChannelEntryRefusal ValidateChannelEntry(const ChannelEntryInput& input) {
  auto refused = [](const QString& text) {
    const auto value = ParseWholeNumber(text);
    return !value || *value < 0;
  };
  // Boxes are checked in the order rate, id, VCI, so only the first failing box is reported, and
  // the VCI is checked only for type 1. The default result (text 0, box -1) means the input
  // passes.
  if (refused(input.rate)) return {2315, 0};
  if (refused(input.id)) return {2316, 1};
  if (input.type == 1 && refused(input.vci)) return {2316, 2};
  return {};
}

bool DuplicateChannelEntry(const ChannelEntry& entry, const std::vector<ChannelEntry>& others) {
  return std::any_of(others.begin(), others.end(), [&](const ChannelEntry& other) {
    // Type 1 entries collide only when their Vci also matches. For other types Vci is ignored, so
    // two such entries with the same id but different Vci still count as duplicates.
    return other.ChannelType == entry.ChannelType && other.ChannelId == entry.ChannelId &&
           (entry.ChannelType != 1 || other.Vci == entry.Vci);
  });
}

std::optional<QRect> FitLogoPreview(QSize picture, int frameWidth, int height, int margin) {
  const int room = frameWidth - margin;
  if (picture.width() <= 0 || picture.height() <= 0 || height <= 0 || room <= 0) return std::nullopt;
  // Example: a 400x200 picture in a 300-wide frame, height 100, margin 20, gives room 280 and
  // scaled 200, so the result is QRect(50, 0, 200, 100). A 1000x100 picture is capped at width 280
  // at x 10, keeping the height, so its proportions are not kept.
  const double scaled = static_cast<double>(picture.width()) * height / picture.height();
  const int width = std::max(1, static_cast<int>(std::lround(std::min<double>(scaled, room))));
  return QRect((frameWidth - width) / 2, 0, width, height);
}

// styleInEffect_ is copied before Reload so Cancel can put back the style as it was at open.
// atOpen_ is taken after Reload, so it holds the freshly loaded lists.
GlobalConfigModel::GlobalConfigModel() : styleInEffect_(gCurrentChartStyle) {
  const std::array<std::int32_t, 5> maxima{gMaxChannels, gMaxNodes, gMaxProtocols, gMaxVoiceStreams, gMaxConnections};
  for (std::size_t i = 0; i < maxima.size(); ++i) maxTexts[i] = QString::number(maxima[i]);
  maxPrompt = gMaxPrompt;
  plotBy = gPlotBy;
  Reload();
  atOpen_ = gProfiles;
}

void GlobalConfigModel::Reload() {
  // Each load's result goes to ReportCutShort. Selections are cleared because the reloaded lists
  // may differ in length.
  for (std::int16_t kind : kSavedKinds) ReportCutShort(LoadProfiles(kind, false));
  defaultLayoutID = gDefaultLayoutID;
  defaultChartStyleID = gDefaultChartStyleID;
  selected_.fill(-1);
  selectedDetail_.fill(-1);
}

void GlobalConfigModel::PrefilterDefaults() {
  maxTexts.fill(QString::number(kDefaultEntityLimit));
  maxPrompt = 1;
}

std::vector<ListRow> GlobalConfigModel::ProfileRows(std::int16_t kind) const {
  std::vector<ListRow> rows;
  switch (kind) {
    case kLineSpeeds:
      for (const auto& p : gProfiles.LineSpeedProfiles) rows.push_back({p.Name, p.Description, {}, {}});
      break;
    case kChannels:
      for (const auto& p : gProfiles.ChannelProfiles)
        rows.push_back({p.Name, QString::number(p.EntryCount), FormatChannelAction(p.UndefinedAction), p.Description});
      break;
    case kLayouts:
      for (const auto& p : gProfiles.LayoutProfiles)
        rows.push_back({p.Name, DefaultMark(p.ID, defaultLayoutID), p.Description, {}});
      break;
    case kChartStyles:
      for (const auto& p : gProfiles.ChartStyles)
        rows.push_back({p.Name, DefaultMark(p.ID, defaultChartStyleID), p.Description, {}});
      break;
    default: break;
  }
  return rows;
}

std::vector<ListRow> GlobalConfigModel::DetailRows(std::int16_t kind) const {
  std::vector<ListRow> rows;
  const int p = selectedProfile(kind);
  if (p < 0) return rows;
  if (kind == kLineSpeeds) {
    for (const auto& e : gProfiles.LineSpeedProfiles[static_cast<std::size_t>(p)].Entries) {
      rows.push_back({FormatInterfaceType(e.InterfaceClass, e.InterfaceType),
                      FormatLineRate(e.InterfaceClass, e.TypicalRate), FormatLineRate(e.InterfaceClass, e.UserRate),
                      FormatRateMode(e.RateMode)});
    }
  } else if (kind == kChannels) {
    const auto& profile = gProfiles.ChannelProfiles[static_cast<std::size_t>(p)];
    // Shows the smaller of EntryCount (negative taken as 0) and the vector's size. EntryCount 3
    // with 5 elements shows 3 rows, and the extra elements stay hidden.
    const auto count = std::min<std::size_t>(static_cast<std::size_t>(std::max<std::int16_t>(profile.EntryCount, 0)),
                                             profile.Entries.size());
    for (std::size_t i = 0; i < count; ++i) {
      const auto& e = profile.Entries[i];
      rows.push_back({FormatChannelId(e), FormatChannelRate(e, e.Rate), e.DisplayName, {}});
    }
  }
  return rows;
}

int GlobalConfigModel::selectedProfile(std::int16_t kind) const {
  const int row = selected_[Slot(kind)];
  // The stored row is checked against the current count on every read, so callers see -1 once the
  // list has shrunk below it.
  return row >= 0 && row < ProfileCount(gProfiles, kind) ? row : -1;
}

int GlobalConfigModel::selectedDetail(std::int16_t kind) const {
  const int row = selectedDetail_[Slot(kind)];
  // Counting the rows rebuilds every detail row through DetailRows.
  return row >= 0 && static_cast<std::size_t>(row) < DetailRows(kind).size() ? row : -1;
}

void GlobalConfigModel::SelectProfile(std::int16_t kind, int row) {
  selected_[Slot(kind)] = row >= 0 && row < ProfileCount(gProfiles, kind) ? row : -1;
  // Any profile selection change clears that kind's detail selection.
  selectedDetail_[Slot(kind)] = -1;
  const int p = selectedProfile(kind);
  // For chart styles the chosen style is copied into gCurrentChartStyle, which the style editor
  // works on; an invalid row leaves that global as it was.
  if (kind == kChartStyles && p >= 0) gCurrentChartStyle = gProfiles.ChartStyles[static_cast<std::size_t>(p)];
}

void GlobalConfigModel::SelectDetail(std::int16_t kind, int row) {
  selectedDetail_[Slot(kind)] = row;
  // The row is stored first, because selectedDetail reads it from the slot, and then replaced by
  // selectedDetail's checked value, so an out-of-range row becomes -1.
  selectedDetail_[Slot(kind)] = selectedDetail(kind);
}

void GlobalConfigModel::Add(std::int16_t kind, ProfileInputRunner& input) {
  QString name;
  QString description;
  std::int16_t action = 0;
  // Any kind other than line speeds, channels or layouts asks with mode 6. For a kind that is none
  // of the four, the switch below returns before anything is selected.
  const int mode = kind == kLineSpeeds ? 1 : kind == kChannels ? 3 : kind == kLayouts ? 5 : 6;
  if (input.EditNames(mode, name, description, kind == kChannels ? &action : nullptr)) {
    switch (kind) {
      case kLineSpeeds: {
        const int i = AppendProfile(gProfiles.LineSpeedProfiles);
        DefaultLineSpeedEntries(static_cast<std::int16_t>(i));
        break;
      }
      case kChannels: AppendProfile(gProfiles.ChannelProfiles); break;
      case kLayouts: {
        const int i = AppendProfile(gProfiles.LayoutProfiles);
        auto& layout = gProfiles.LayoutProfiles[static_cast<std::size_t>(i)];
        layout = MakeDefaultLayout(static_cast<std::int16_t>(i));
        break;
      }
      case kChartStyles: {
        const int i = AppendProfile(gProfiles.ChartStyles);
        gProfiles.ChartStyles[static_cast<std::size_t>(i)] = MakeDefaultChartStyle(static_cast<std::int16_t>(i));
        break;
      }
      default: return;
    }
    // Names are set only after the defaults are written, because MakeDefaultLayout and
    // MakeDefaultChartStyle replace the whole element, Name included.
    auto setNames = [&](auto& profile) {
      profile.Name = name;
      profile.Description = description;
    };
    switch (kind) {
      case kLineSpeeds: setNames(gProfiles.LineSpeedProfiles.back()); break;
      case kChannels:
        setNames(gProfiles.ChannelProfiles.back());
        gProfiles.ChannelProfiles.back().UndefinedAction = action;
        break;
      case kLayouts: setNames(gProfiles.LayoutProfiles.back()); break;
      default: setNames(gProfiles.ChartStyles.back()); break;
    }
  }
  // Also reached when the editor was cancelled, so the last existing row is then selected; for
  // chart styles this also loads that row's style into gCurrentChartStyle.
  SelectProfile(kind, ProfileCount(gProfiles, kind) - 1);
}

void GlobalConfigModel::Edit(std::int16_t kind, ProfileInputRunner& input) {
  const int i = selectedProfile(kind);
  if (i < 0) return;
  const auto at = static_cast<std::size_t>(i);
  // Works on copies and writes back only when the editor confirms, so a cancel leaves name,
  // description and action unchanged.
  auto editNames = [&](int mode, auto& profile, std::int16_t* action) {
    QString name = profile.Name;
    QString description = profile.Description;
    std::int16_t newAction = action != nullptr ? *action : 0;
    if (!input.EditNames(mode, name, description, action != nullptr ? &newAction : nullptr)) return;
    profile.Name = name;
    profile.Description = description;
    if (action != nullptr) *action = newAction;
  };
  switch (kind) {
    case kLineSpeeds: editNames(1, gProfiles.LineSpeedProfiles[at], nullptr); break;
    case kChannels: {
      auto& profile = gProfiles.ChannelProfiles[at];
      editNames(3, profile, &profile.UndefinedAction);
      break;
    }
    case kLayouts: editNames(5, gProfiles.LayoutProfiles[at], nullptr); break;
    case kChartStyles:
      editNames(6, gProfiles.ChartStyles[at], nullptr);
      // Only the names are copied into gCurrentChartStyle, even after a cancel, so its other
      // fields are not reset from the stored style.
      gCurrentChartStyle.Name = gProfiles.ChartStyles[at].Name;
      gCurrentChartStyle.Description = gProfiles.ChartStyles[at].Description;
      break;
    default: break;
  }
}

void GlobalConfigModel::Delete(std::int16_t kind) {
  const int i = selectedProfile(kind);
  if (i < 0) return;
  DeleteProfile(kind, static_cast<std::int16_t>(i));
  // The selection moves to the new last row, or to -1 when the list is now empty.
  SelectProfile(kind, ProfileCount(gProfiles, kind) - 1);
}

void GlobalConfigModel::AddDetail(std::int16_t kind, ProfileInputRunner& input) {
  const int p = selectedProfile(kind);
  if (kind != kChannels || p < 0) return;
  auto& profile = gProfiles.ChannelProfiles[static_cast<std::size_t>(p)];
  const auto rows = DetailRows(kind).size();
  // `others` holds only the visible entries (see DetailRows), so an element beyond EntryCount is
  // neither compared against nor kept.
  const std::vector<ChannelEntry> others(profile.Entries.begin(),
                                         profile.Entries.begin() + static_cast<std::ptrdiff_t>(rows));
  ChannelEntry entry;
  // A cancelled editor or a duplicate of any visible entry adds nothing, with no message.
  if (!input.EditChannelEntry(entry, others) || DuplicateChannelEntry(entry, others)) return;
  // EntryCount is 16-bit, so no entry is added once it reaches 32767.
  if (profile.EntryCount >= 32767) return;
  profile.Entries = others;  // drops an element an earlier deletion left
  profile.Entries.push_back(entry);
  profile.EntryCount = static_cast<std::int16_t>(profile.Entries.size());
  // EntryCount now equals the vector's size, and the new entry, which is last, becomes the
  // selected detail.
  SelectDetail(kind, profile.EntryCount - 1);
}

void GlobalConfigModel::EditDetail(std::int16_t kind, ProfileInputRunner& input) {
  const int p = selectedProfile(kind);
  const int e = selectedDetail(kind);
  if (p < 0 || e < 0) return;
  const auto at = static_cast<std::size_t>(e);
  if (kind == kLineSpeeds) {
    auto& entry = gProfiles.LineSpeedProfiles[static_cast<std::size_t>(p)].Entries[at];
    LineSpeedEntry edited = entry;
    // The line-speed entry is edited on a copy and written back only on confirmation.
    if (input.EditLineSpeedEntry(edited)) entry = edited;
  } else if (kind == kChannels) {
    auto& profile = gProfiles.ChannelProfiles[static_cast<std::size_t>(p)];
    std::vector<ChannelEntry> others;
    const auto rows = DetailRows(kind).size();
    for (std::size_t i = 0; i < rows; ++i) {
      // The edited entry is left out of `others`, so keeping its own type and id is not a
      // duplicate.
      if (i != at) others.push_back(profile.Entries[i]);
    }
    ChannelEntry edited = profile.Entries[at];
    // A duplicate of another entry is dropped with no message, and the old entry stays.
    if (input.EditChannelEntry(edited, others) && !DuplicateChannelEntry(edited, others)) profile.Entries[at] = edited;
  }
}

void GlobalConfigModel::DeleteDetail(std::int16_t kind) {
  const int p = selectedProfile(kind);
  const int e = selectedDetail(kind);
  // Only channel entries can be deleted; line-speed entries can only be edited.
  if (kind != kChannels || p < 0 || e < 0) return;
  DeleteProfileDetail(kind, static_cast<std::int16_t>(p), static_cast<std::int16_t>(e));
  // The selection moves to the last remaining entry, or to -1 when none is left.
  SelectDetail(kind, static_cast<int>(DetailRows(kind).size()) - 1);
}

bool GlobalConfigModel::IsDefault(std::int16_t kind, int row) const {
  if (row < 0 || row >= ProfileCount(gProfiles, kind)) return false;
  const auto at = static_cast<std::size_t>(row);
  if (kind == kLayouts) return FormatIDText(gProfiles.LayoutProfiles[at].ID) == FormatIDText(defaultLayoutID);
  if (kind == kChartStyles) return FormatIDText(gProfiles.ChartStyles[at].ID) == FormatIDText(defaultChartStyleID);
  return false;
}

void GlobalConfigModel::SetAsDefault(std::int16_t kind) {
  const int i = selectedProfile(kind);
  if (i < 0) return;
  const auto at = static_cast<std::size_t>(i);
  // The new default lives only in this model until Ok copies it into the global.
  if (kind == kLayouts) defaultLayoutID = gProfiles.LayoutProfiles[at].ID;
  if (kind == kChartStyles) defaultChartStyleID = gProfiles.ChartStyles[at].ID;
}

void GlobalConfigModel::ProfileDefaults(std::int16_t kind) {
  const int i = selectedProfile(kind);
  if (i < 0) return;
  const auto at = static_cast<std::size_t>(i);
  // Replaces the whole element, names and ID included; for chart styles the current style follows
  // at once.
  if (kind == kLayouts) gProfiles.LayoutProfiles[at] = MakeDefaultLayout(static_cast<std::int16_t>(i));
  if (kind == kChartStyles) {
    gProfiles.ChartStyles[at] = MakeDefaultChartStyle(static_cast<std::int16_t>(i));
    gCurrentChartStyle = gProfiles.ChartStyles[at];
  }
}

LayoutProfile* GlobalConfigModel::selectedLayout() {
  const int i = selectedProfile(kLayouts);
  // The pointer aims into gProfiles.LayoutProfiles, so adding or deleting layouts can invalidate
  // it.
  return i < 0 ? nullptr : &gProfiles.LayoutProfiles[static_cast<std::size_t>(i)];
}

void GlobalConfigModel::StoreChartStyle() {
  // The constants are recomputed from the index fields before the copy, so the stored style's
  // constants always match its indices. With no style selected, only gCurrentChartStyle is
  // updated.
  gCurrentChartStyle.PlotConstant = MapChartStyleConstant(kMapPlotStyle, gCurrentChartStyle.PlotStyleIndex, kIndexToConstant);
  gCurrentChartStyle.FontConstant = MapChartStyleConstant(kMapFontSize, gCurrentChartStyle.FontSizeIndex, kIndexToConstant);
  const int i = selectedProfile(kChartStyles);
  if (i >= 0) gProfiles.ChartStyles[static_cast<std::size_t>(i)] = gCurrentChartStyle;
}

bool GlobalConfigModel::Ok(const std::function<void(int)>& applyPalette) {
  std::array<std::int32_t*, 5> maxima{&gMaxChannels, &gMaxNodes, &gMaxProtocols, &gMaxVoiceStreams, &gMaxConnections};
  // Every box is validated again here, so a text that never lost the focus is still stored as a
  // number within the limit.
  for (std::size_t i = 0; i < maxima.size(); ++i) *maxima[i] = ValidateMaxText(maxTexts[i]).toInt();
  gMaxPrompt = maxPrompt;
  gPlotBy = plotBy;
  gDefaultLayoutID = defaultLayoutID;
  gDefaultChartStyleID = defaultChartStyleID;
  // `saved` starts from SaveSettings. Each profile save below is called before the AND, so one
  // failure does not skip the later kinds.
  bool saved = SaveSettings();
  if (applyPalette) applyPalette(gCurrentChartStyle.PaletteIndex);
  // A kind whose own file could not be read whole, and whose list the
  // person left as that load left it, is not saved over its file (the
  // layouts and styles merged back below are no change of theirs).
  std::vector<std::int16_t> changed;
  for (std::int16_t kind : kSavedKinds) {
    if (!OwnProfilesLeftAsLoaded(kind)) changed.push_back(kind);
  }
  // The merge runs after the changed kinds are collected, so what it adds does not make an
  // untouched kind look changed.
  MergeEmbeddedProfiles();
  for (std::int16_t kind : changed) saved = SaveProfiles(kind, false) && saved;
  return saved;
}

void GlobalConfigModel::Cancel() {
  gCancelled = -1;
  // atOpen_ goes back first and every file is reloaded after it. A kind whose file loads gets the
  // file's contents, and a kind with no file keeps its lists from when the dialog opened.
  gProfiles = atOpen_;
  LoadAllProfiles();
  // The style is put back after the reload, and both selection arrays are cleared because the list
  // lengths may have changed.
  gCurrentChartStyle = styleInEffect_;
  selected_.fill(-1);
  selectedDetail_.fill(-1);
}

}  // namespace settings

#include "profile_io.h"

#include <algorithm>
#include <cmath>

#include "profiles.h"

namespace settings {
namespace {

// The list of `kind` in `set`.
template <typename Set, typename Fn>
void WithList(Set& set, std::int16_t kind, Fn&& fn) {
  switch (kind) {
    case kAutoReports: fn(set.AReports); break;
    case kLineSpeeds: fn(set.LineSpeedProfiles); break;
    case kChannels: fn(set.ChannelProfiles); break;
    case kLayouts: fn(set.LayoutProfiles); break;
    case kChartStyles: fn(set.ChartStyles); break;
    default: break;
  }
}

// The number of records in the list of `kind` in `set`.
std::size_t Count(const ProfileSet& set, std::int16_t kind) {
  std::size_t count = 0;
  WithList(set, kind, [&](const auto& list) { count = list.size(); });
  return count;
}

// IDs are equal as floats; a file may hold NaN IDs, which count as one ID so
// that merging the same record twice adds it once.
bool SameID(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Copies the chosen records of the working list into the list of the same
// kind in `target`, appending (merge: only IDs not there yet) or replacing it.
template <typename T>
void TakeRows(std::vector<T> ProfileSet::*list, const std::vector<std::size_t>& rows, ProfileSet& target,
              bool merge) {
  const std::vector<T>& from = gImportProfiles.*list;
  std::vector<T>& to = target.*list;
  if (!merge) to.clear();
  for (std::size_t r : rows) {
    const T& record = from[r];
    if (merge && std::any_of(to.begin(), to.end(), [&](const T& live) { return SameID(live.ID, record.ID); }))
      continue;
    to.push_back(record);
  }
}

void TakeRows(std::int16_t kind, const std::vector<std::size_t>& rows, ProfileSet& target, bool merge) {
  switch (kind) {
    case kAutoReports: TakeRows(&ProfileSet::AReports, rows, target, merge); break;
    case kLineSpeeds: TakeRows(&ProfileSet::LineSpeedProfiles, rows, target, merge); break;
    case kChannels: TakeRows(&ProfileSet::ChannelProfiles, rows, target, merge); break;
    case kLayouts: TakeRows(&ProfileSet::LayoutProfiles, rows, target, merge); break;
    case kChartStyles: TakeRows(&ProfileSet::ChartStyles, rows, target, merge); break;
    default: break;
  }
}

}  // namespace

void ProfileIOModel::Restore() {
  gImportProfiles = gProfiles;
  importShown_ = false;
  SelectFirstProfileType();
}

int ProfileIOModel::SelectFirstProfileType() {
  int chosen = 0;
  for (std::size_t i = 0; i < kProfileIOTypes.size(); ++i) {
    if (ProfileCount(gImportProfiles, kProfileIOTypes[i].kind) > 0) {
      chosen = static_cast<int>(i);
      break;
    }
  }
  SetType(chosen);
  return chosen;
}

void ProfileIOModel::SetType(int item) {
  type_ = item >= 0 && item < static_cast<int>(kProfileIOTypes.size()) ? item : 0;
}

QStringList ProfileIOModel::Names() const {
  QStringList names;
  WithList(gImportProfiles, kind(), [&](const auto& list) {
    for (const auto& record : list) names.push_back(record.Name);
  });
  return names;
}

void ProfileIOModel::ImportFile(const std::filesystem::path& path) {
  gImportProfiles = {};
  std::int16_t fileKind = 0;
  ReportCutShort(LoadProfiles(fileKind, true, path));
  SelectFirstProfileType();
  importShown_ = true;
}

QString ProfileIOModel::ExportFileName() const {
  return QStringLiteral("Exported ") + QString::fromLatin1(kProfileIOTypes[static_cast<std::size_t>(type_)].fileStem);
}

std::vector<std::size_t> ProfileIOModel::ValidRows(const std::vector<int>& rows) const {
  const int count = static_cast<int>(Names().size());
  std::vector<std::size_t> valid;
  for (int r : rows)
    if (r >= 0 && r < count) valid.push_back(static_cast<std::size_t>(r));
  std::sort(valid.begin(), valid.end());
  valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
  return valid;
}

ProfileIOModel::Outcome ProfileIOModel::Export(const std::vector<int>& rows, const std::filesystem::path& path) {
  const auto valid = ValidRows(rows);
  chosen_ = valid.size();
  taken_ = 0;
  if (valid.empty()) return Outcome::NothingSelected;
  // The rows as shown: the working copy equals the live lists unless an
  // import file is shown, and then the file's records are what was chosen.
  ClearProfiles(gExportProfiles, kind());
  TakeRows(kind(), valid, gExportProfiles, false);
  if (!SaveProfiles(kind(), true, path)) return Outcome::NotSaved;
  taken_ = valid.size();
  return Outcome::Done;
}

ProfileIOModel::Outcome ProfileIOModel::Merge(const std::vector<int>& rows) {
  const auto valid = ValidRows(rows);
  chosen_ = valid.size();
  taken_ = 0;
  if (valid.empty()) return Outcome::NothingSelected;
  const std::size_t before = Count(gProfiles, kind());
  TakeRows(kind(), valid, gProfiles, true);
  taken_ = Count(gProfiles, kind()) - before;
  return AfterImport() ? Outcome::Done : Outcome::NotSaved;
}

ProfileIOModel::Outcome ProfileIOModel::Replace(const std::vector<int>& rows) {
  const auto valid = ValidRows(rows);
  chosen_ = valid.size();
  taken_ = 0;
  if (valid.empty()) return Outcome::NothingSelected;
  TakeRows(kind(), valid, gProfiles, false);
  taken_ = valid.size();
  return AfterImport() ? Outcome::Done : Outcome::NotSaved;
}

bool ProfileIOModel::AfterImport() {
  bool saved = true;
  if (kind() == kAutoReports) {
    MergeEmbeddedProfiles();
    saved = SaveProfiles(kAutoReports, false);
  }
  Restore();
  return saved;
}

}  // namespace settings

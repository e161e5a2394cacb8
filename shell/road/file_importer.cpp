/*
 * Fills the report's eight logfile slots from chosen paths and turns the filled ones into log-file
 * entries. The constructor loads both profile kinds and builds the combo item lists, whose first
 * item stands for no profile. PlaceFiles writes paths into slots and marks which combos show.
 * ChooseFiles asks through the UI seam before placing and reports the names left over, and Accept
 * copies Entries into gLogFiles. Slot state lives in slots_ until Clear marks every slot unused.
 */
#include "file_importer.h"

#include <QFileInfo>

#include "core/report_road.h"
#include "core/text_lookup.h"
#include "platform/ui_seam.h"
#include "settings/profiles.h"
#include "shell/import/import_driver.h"

namespace shell {
namespace {

// The profile kinds LoadProfiles is called with, for the line-speed list and the channel list.
constexpr std::int16_t kLineSpeedKind = 4;
constexpr std::int16_t kChannelKind = 5;

template <typename Profiles>
QStringList ComboItems(const Profiles& profiles) {
  // Item 0 is the no-profile choice, so item k stands for the profile at index k - 1; Entries
  // recovers that index by subtracting one.
  QStringList items = {GetUIString(1411)};  // "<< No Profile >>"
  for (const auto& p : profiles) items << p.Name;
  return items;
}

}  // namespace

QString LogfileFilter() {
  return GetUIString(1404) + "(*.dat;*.log;*.csv) (*.dat *.log *.csv);;" + GetUIString(1407) + "(*.dat) (*.dat);;" +
         GetUIString(1408) + "(*.log;*.csv) (*.log *.csv);;" + GetUIString(1405) + "(*.*) (*)";
}

FileImporter::FileImporter() {
  std::int16_t kind = kLineSpeedKind;
  LoadProfiles(kind, false);
  kind = kChannelKind;
  LoadProfiles(kind, false);
  lineSpeedItems_ = ComboItems(gProfiles.LineSpeedProfiles);
  channelItems_ = ComboItems(gProfiles.ChannelProfiles);
  // Both report-wide options start off with each new selection.
  gFileOverlay = 0;
  gIfUserLabels = 0;
}

std::vector<std::size_t> FileImporter::PlaceFiles(std::size_t slot, const QStringList& paths) {
  std::vector<std::size_t> filled;
  std::size_t next = slot;
  for (const QString& path : paths) {
    // The first path goes to `slot` itself even when it is already used; later ones skip used
    // slots. So three files chosen from slot 2, with slot 3 used, fill slots 2, 4 and 5.
    if (filled.empty()) {
      // A starting slot of 8 or more places nothing.
      if (slot >= kFileSlotCount) break;
      next = slot;
    } else {
      ++next;
      while (next < kFileSlotCount && slots_[next].Used) ++next;
      // Once past the last slot, the remaining paths are dropped; the caller sees this as fewer
      // filled slots than paths.
      if (next >= kFileSlotCount) break;
    }
    FileSlot& s = slots_[next];
    s.Used = true;
    s.Path = path;
    s.FileName = QFileInfo(path).fileName();
    filled.push_back(next);
  }
  for (std::size_t i : filled) {
    // A combo is shown only when at least one profile exists beyond the no-profile item, and
    // nothing here hides it again.
    if (lineSpeedItems_.size() > 1) lineSpeedShown_[i] = true;
    if (channelItems_.size() > 1) channelShown_[i] = true;
  }
  return filled;
}

std::vector<std::size_t> FileImporter::ChooseFiles(std::size_t slot, const std::function<void()>& placed) {
  platform::ui::FileRequest request;
  request.mode = platform::ui::FileRequest::Mode::OpenMany;
  request.caption = GetUIString(1403);
  request.filter = LogfileFilter();
  const std::optional<QStringList> chosen = platform::ui::Current().ChooseFiles(nullptr, request);
  // Cancel or an empty choice returns no slots and does not call `placed`.
  if (!chosen || chosen->isEmpty()) return {};
  std::vector<std::size_t> filled = PlaceFiles(slot, *chosen);
  if (placed) placed();
  // Placing stops at the first path without a slot, so the unplaced names are exactly those after
  // the first filled.size() paths.
  if (filled.size() < static_cast<std::size_t>(chosen->size())) {
    // The names without a slot are not lost in silence.
    QStringList left;
    for (qsizetype i = static_cast<qsizetype>(filled.size()); i < chosen->size(); ++i) {
      left << QFileInfo((*chosen)[i]).fileName();
    }
    platform::ui::MsgBox(QStringLiteral("A report takes at most eight logfiles. These were not added:\n\n") +
                             left.join('\n'),
                         platform::ui::kOkOnly | platform::ui::kExclamation, GetUIString(101));
  }
  return filled;
}

void FileImporter::Clear() {
  for (FileSlot& s : slots_) s.Used = false;
}

std::vector<core::LogFileEntry> FileImporter::Entries() const {
  std::vector<core::LogFileEntry> entries;
  for (const FileSlot& s : slots_) {
    if (!s.Used) continue;
    core::LogFileEntry e = MakeLogFileEntry(s.Path);
    // Item 0 becomes -1, meaning no profile.
    e.LineSpeedProfile = static_cast<std::int16_t>(s.LineSpeedItem - 1);
    e.ChannelProfile = static_cast<std::int16_t>(s.ChannelItem - 1);
    entries.push_back(std::move(e));
  }
  return entries;
}

void FileImporter::Accept() const { gLogFiles = Entries(); }

}  // namespace shell

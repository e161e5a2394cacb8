// The logfile selection of a report: eight slots, each with a chosen file
// and the line-speed and channel profile picked for it, and the two options
// of the whole report. OK turns the filled slots into gLogFiles. The dialog
// (frmFileImporter) shows this model; tests drive it without a window.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/measurement_store.h"

namespace shell {

inline constexpr std::size_t kFileSlotCount = 8;

struct FileSlot {
  bool Used = false;
  QString Path;
  QString FileName;
  // Selected items of the slot's combos: 0 "<< No Profile >>", k profile k - 1.
  std::int32_t LineSpeedItem = 0;
  std::int32_t ChannelItem = 0;
};

class FileImporter {
 public:
  // Loads the line-speed and channel profiles (their files) and starts with
  // eight empty slots and both options off.
  FileImporter();

  const std::array<FileSlot, kFileSlotCount>& Slots() const { return slots_; }
  // The combo items: "<< No Profile >>" and the profiles' names.
  const QStringList& LineSpeedItems() const { return lineSpeedItems_; }
  const QStringList& ChannelItems() const { return channelItems_; }
  bool LineSpeedComboShown(std::size_t slot) const { return lineSpeedShown_.at(slot); }
  bool ChannelComboShown(std::size_t slot) const { return channelShown_.at(slot); }

  // Files chosen from slot i's button: the first goes to slot i, each
  // further one to the next empty slot after the last filled; names for
  // which no slot is left are ignored. Returns the slots filled.
  std::vector<std::size_t> PlaceFiles(std::size_t slot, const QStringList& paths);
  // Asks for files through the UI seam and places them; nothing on cancel.
  // Names left without a slot are listed in a message, shown after `placed`
  // has run (the dialog shows the filled slots with it).
  std::vector<std::size_t> ChooseFiles(std::size_t slot, const std::function<void()>& placed = {});
  void Clear();
  void SelectLineSpeed(std::size_t slot, std::int32_t item) { slots_.at(slot).LineSpeedItem = item; }
  void SelectChannel(std::size_t slot, std::int32_t item) { slots_.at(slot).ChannelItem = item; }

  // The entries OK makes, in slot order.
  std::vector<core::LogFileEntry> Entries() const;
  // OK: gLogFiles takes the entries.
  void Accept() const;

 private:
  std::array<FileSlot, kFileSlotCount> slots_{};
  QStringList lineSpeedItems_;
  QStringList channelItems_;
  std::array<bool, kFileSlotCount> lineSpeedShown_{};
  std::array<bool, kFileSlotCount> channelShown_{};
};

// The file dialog's filter: "All Log Files", "All Quorbit Files", "All
// Sonex Files", "All Files", each followed by its patterns.
QString LogfileFilter();

}  // namespace shell

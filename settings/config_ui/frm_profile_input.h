// The small editor of one record for the configuration dialog: the name and
// description of a profile (plus a channel profile's undefined-channel
// action), one line-speed entry, or one channel entry.
#pragma once

#include <QDialog>

#include <cstdint>
#include <vector>

#include "settings/global_config.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace settings {

class FrmProfileInput : public QDialog {
 public:
  // Modes 1, 3, 5, 6: the names of a profile; `action` only for mode 3.
  FrmProfileInput(int mode, const QString& name, const QString& description, std::int16_t action,
                  QWidget* parent = nullptr);
  // Mode 2.
  FrmProfileInput(const LineSpeedEntry& entry, QWidget* parent = nullptr);
  // Mode 4; `others` are the profile's other entries.
  FrmProfileInput(const ChannelEntry& entry, std::vector<ChannelEntry> others, QWidget* parent = nullptr);

  QLineEdit* txtProfileName = nullptr;
  QLineEdit* txtProfileDescription = nullptr;
  QComboBox* comboCDefAction = nullptr;
  QLineEdit* txtLSDUserRate = nullptr;
  QComboBox* comboLSDAction = nullptr;
  QComboBox* comboCDType = nullptr;
  QLineEdit* txtCDChannelID1 = nullptr;
  QLineEdit* txtCDChannelID2 = nullptr;
  QLabel* lblCDChannelIDDot = nullptr;
  QLineEdit* txtCDLabel = nullptr;
  QLineEdit* txtCDRate = nullptr;
  QLabel* lblCDRate = nullptr;

  // The edited values after OK.
  QString name() const;
  QString description() const;
  std::int16_t action() const { return action_; }
  const LineSpeedEntry& lineSpeedEntry() const { return lineSpeed_; }
  const ChannelEntry& channelEntry() const { return channel_; }

  void accept() override;  // validates, then copies back

 private:
  void Build();
  void ChannelTypeChanged();
  // Shows a refusal, empties and focuses the box; false.
  bool Refuse(std::int32_t textId, QLineEdit* box);

  int mode_ = 1;
  std::int16_t action_ = 0;
  LineSpeedEntry lineSpeed_;
  ChannelEntry channel_;
  std::vector<ChannelEntry> others_;
};

// Runs FrmProfileInput through the UI seam for the configuration model.
class DialogProfileInput final : public ProfileInputRunner {
 public:
  explicit DialogProfileInput(QWidget* parent) : parent_(parent) {}
  bool EditNames(int mode, QString& name, QString& description, std::int16_t* action) override;
  bool EditLineSpeedEntry(LineSpeedEntry& entry) override;
  bool EditChannelEntry(ChannelEntry& entry, const std::vector<ChannelEntry>& others) override;

 private:
  QWidget* parent_;
};

}  // namespace settings

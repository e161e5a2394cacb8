// frmIfUserLabels: lets the person replace the generated display name and
// the two direction labels of every interface while the model is built.
// The program installs it as the model build's InterfaceNamer.
#pragma once

#include <QDialog>

#include <utility>
#include <vector>

#include "core/report_model.h"
#include "ireport/model_build.h"

class QLabel;
class QLineEdit;

namespace ireport {

class FrmIfUserLabels final : public QDialog {
 public:
  explicit FrmIfUserLabels(std::vector<core::ReportInterface>& interfaces, QWidget* parent = nullptr);

  QLineEdit* txtIf(std::size_t row) const { return rows_.at(row).name; }
  QLineEdit* txtPort1(std::size_t row) const { return rows_.at(row).port1; }
  QLineEdit* txtPort2(std::size_t row) const { return rows_.at(row).port2; }

  void cmdReset_Click();
  // Takes the texts; refuses (with a message) an empty or repeated display
  // name, an empty port label, or two equal labels of one interface.
  void cmdOK_Click();

 private:
  std::pair<QString, QLineEdit*> Refusal() const;
  struct Row {
    QLabel* file = nullptr;
    QLineEdit* name = nullptr;
    QLineEdit* port1 = nullptr;
    QLineEdit* port2 = nullptr;
  };
  std::vector<core::ReportInterface>& interfaces_;
  std::vector<Row> rows_;
};

// Shows the dialog through the UI seam.
class DialogInterfaceNamer final : public InterfaceNamer {
 public:
  explicit DialogInterfaceNamer(QWidget* parent) : parent_(parent) {}
  void NameInterfaces(std::vector<core::ReportInterface>& interfaces) override;

 private:
  QWidget* parent_;
};

}  // namespace ireport
